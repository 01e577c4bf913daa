/*
 * Turns a palette, an optional leading colour and the selected colour into an ordered list of
 * swatches. Colours are matched as text without regard to case, and the list is built anew on each
 * read. The model adds a change signal and lets empty values stand for a missing leading colour or
 * palette.
 */
#include "components/kit/color_swatch_picker_model.h"

#include "functions/color_utils.h"

#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace kirt {

const QStringList &swatchPalette()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QStringList palette {
        u"#0E6470"_s, u"#1F3A6E"_s, u"#3E7C8A"_s, u"#4B7F5E"_s, u"#817338"_s, u"#A16647"_s,
        u"#A0607A"_s, u"#7A62A0"_s, u"#5B6FA8"_s, u"#6B7275"_s, u"#0284C7"_s, u"#06B6D4"_s,
        u"#14B8A6"_s, u"#10B981"_s, u"#84CC16"_s, u"#F59E0B"_s, u"#EF4444"_s, u"#F43F5E"_s,
        u"#EC4899"_s, u"#8B5CF6"_s, u"#6366F1"_s, u"#64748B"_s,
    };
    return palette;
}

QList<ColorSwatch> colorSwatches(const QString &selected, const std::optional<QString> &leading)
{
    return colorSwatches(selected, leading, swatchPalette());
}

QList<ColorSwatch> colorSwatches(
    const QString &selected, const std::optional<QString> &leading, const QStringList &palette)
{
    QStringList texts;
    if (leading)
        texts << *leading;
    for (const QString &hex : palette) {
        // A leading "#ef4444" comes first in its own spelling and "#EF4444" drops out, leaving 22
        // swatches; a leading colour from outside the shared palette makes 23.
        if (!leading || hex.compare(*leading, Qt::CaseInsensitive) != 0)
            texts << hex;
    }
    QList<ColorSwatch> swatches;
    swatches.reserve(texts.size());
    // A selected text that is not in the list marks nothing; one listed twice in a caller's
    // palette is marked twice.
    for (const QString &hex : texts)
        swatches << ColorSwatch {hex, hexToColor(hex), hex.compare(selected, Qt::CaseInsensitive) == 0};
    return swatches;
}

ColorSwatchPickerModel::ColorSwatchPickerModel(QObject *parent)
    : QObject(parent)
{
}

void ColorSwatchPickerModel::setSelected(const QString &selected)
{
    // Case counts here, so a new spelling of the same colour still emits.
    if (_selected == selected)
        return;
    _selected = selected;
    emit changed();
}

void ColorSwatchPickerModel::setPalette(const QStringList &palette)
{
    if (_palette == palette)
        return;
    _palette = palette;
    emit changed();
}

void ColorSwatchPickerModel::setLeading(const QString &leading)
{
    if (_leading == leading)
        return;
    _leading = leading;
    emit changed();
}

QVariantList ColorSwatchPickerModel::swatches() const
{
    // An empty text passed on as a leading colour would become a swatch of its own at the front.
    const std::optional<QString> leading = _leading.isEmpty() ? std::nullopt : std::optional(_leading);
    QVariantList list;
    for (const ColorSwatch &swatch : colorSwatches(_selected, leading, _palette.isEmpty() ? swatchPalette() : _palette))
        list << QVariantMap {{u"hex"_s, swatch.hex}, {u"color"_s, swatch.color}, {u"selected"_s, swatch.selected}};
    return list;
}

} // namespace kirt
