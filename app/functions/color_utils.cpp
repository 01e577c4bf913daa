/*
 * Reads a hex text as one number and takes the colour from its low 32 bits, giving the fallback
 * when any step fails.
 */
#include "functions/color_utils.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace kirt {

QColor hexToColor(const std::optional<QString> &text, const QColor &fallback)
{
    if (!text || text->isEmpty())
        return fallback;
    const QString digits = u"FF"_s + QString(*text).remove(u'#');
    // Checked by hand because toULongLong ignores surrounding whitespace and would accept such a
    // text.
    for (const QChar c : digits) {
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!hex)
            return fallback;
    }
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, 16);
    // A number beyond a signed 64-bit integer does not read.
    if (!ok || value > qulonglong(std::numeric_limits<qint64>::max()))
        return fallback;
    // "800284C7" was read as FF800284C7; the mask drops the added FF and leaves alpha 80.
    return QColor::fromRgba(QRgb(quint32(value & 0xFFFFFFFFu)));
}

QColor hexToAccentColor(const std::optional<QString> &text) { return hexToColor(text, defaultHexAccentColor); }

} // namespace kirt
