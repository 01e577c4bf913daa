/*
 * Gives the views their translated texts through one shared object, turns the JavaScript
 * placeholders into an ordered list for AppTranslations, and emits changed when the language or
 * the overrides change.
 */
#include "globals/text_lookup.h"

#include "app_translations.h"

#include "globals/qml_singleton.h"

#include <QJSValueIterator>
#include <QQmlEngine>

#include <cmath>

namespace kirt {

TextLookup::TextLookup(QObject *parent)
    : QObject(parent)
{
}

TextLookup *TextLookup::instance()
{
    // Never deleted, since every engine that was handed it keeps using it.
    static TextLookup *lookup = new TextLookup;
    return lookup;
}

TextLookup *TextLookup::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

void TextLookup::setGerman(bool german)
{
    // An unchanged flag must not make every text binding run again.
    if (german == _german)
        return;
    _german = german;
    emit changed();
}

void TextLookup::notifyOverridesChanged() { emit changed(); }

QString TextLookup::t(const QString &key, bool isGerman, const QJSValue &params) const
{
    TextParams values;
    if (params.isObject()) {
        QJSValueIterator it(params);
        while (it.hasNext()) {
            it.next();
            const QJSValue value = it.value();
            // JavaScript has one number type; a whole number is shown as one ("3", not "3.0").
            const double number = value.toNumber();
            // NaN, the infinities and numbers from 9.0e15 upwards stay doubles; below that limit a
            // whole double converts to qint64 exactly.
            if (value.isNumber() && std::isfinite(number) && number == std::trunc(number) && std::abs(number) < 9.0e15)
                values.append({it.name(), QVariant::fromValue(qint64(number))});
            else
                values.append({it.name(), value.toVariant()});
        }
    }
    return AppTranslations::t(key, isGerman, values);
}

} // namespace kirt
