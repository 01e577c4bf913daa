/*
 * Looks texts up in the language TextLookup holds at the moment of each call.
 */
#include "chrome_texts.h"

#include "globals/text_lookup.h"

namespace kirt {

bool chromeIsGerman()
{
    return TextLookup::instance()->isGerman();
}

QString chromeText(const QString &key, const TextParams &params)
{
    return AppTranslations::t(key, chromeIsGerman(), params);
}

} // namespace kirt
