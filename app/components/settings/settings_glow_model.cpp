/*
 * Turns the app state's glow settings into the values a settings page shows, and the page's picks
 * into state calls. Count and colours are read from the state at each getter call, while the
 * translated texts are rebuilt in refresh(), which runs on the state's changed signal and passes
 * it on. The selected stop, numbered from 1, lives here and not in the state, so moving it emits
 * changed directly. Swatch picks go to the colour of that stop. Without a state the count reads 0
 * and every pick returns without effect.
 */
#include "settings_glow_model.h"

#include "settings_design_rules.h"

#include "app_translations.h"
#include "globals/app_state.h"

#include <optional>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

const QStringList textKeys {
    u"settings_glow_background_colors"_s,
    u"settings_glow_gradient_preview"_s,
    u"settings_glow_select_tone_configure"_s,
    u"settings_glow_curated_color_combinations"_s,
};

// In the order of countValues(), so the label at index 2 belongs to the value 2.
const QStringList countLabelKeys {
    u"settings_glow_count_off_flat"_s,
    u"settings_glow_count_1_color"_s,
    u"settings_glow_count_2_colors"_s,
    u"settings_glow_count_3_colors"_s,
};

// Leaves out the alpha and uses capitals, so 0xff12ab34 becomes "#12AB34". swatches() and
// markedSwatch() both go through here, which lets their strings be compared.
QString hexOf(QRgb rgb)
{
    return QColor::fromRgba(rgb).name(QColor::HexRgb).toUpper();
}

std::optional<QColor> colorOf(const std::optional<QRgb> &rgb)
{
    return rgb ? std::optional(QColor::fromRgba(*rgb)) : std::nullopt;
}

} // namespace

SettingsGlowModel::SettingsGlowModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsGlowModel::refresh);
    // Fills the texts once, as no signal has arrived yet.
    refresh();
}

bool SettingsGlowModel::german() const
{
    return _state && _state->isGerman();
}

void SettingsGlowModel::refresh()
{
    QVariantMap texts;
    for (const QString &key : textKeys)
        texts.insert(key, AppTranslations::t(key, german()));
    _texts = texts;
    emit changed();
}

std::array<QColor, 3> SettingsGlowModel::effective() const
{
    if (!_state)
        return {QColor(Qt::transparent), QColor(Qt::transparent), QColor(Qt::transparent)};
    return {_state->effectiveGlowColor1(), _state->effectiveGlowColor2(), _state->effectiveGlowColor3()};
}

int SettingsGlowModel::count() const
{
    return _state ? _state->appearance().glowStopsCount : 0;
}

QString SettingsGlowModel::badge() const
{
    const int stops = count();
    if (stops <= 0)
        return {};
    return AppTranslations::plural(u"settings_glow_tone_count"_s, stops, german(), {{u"count"_s, stops}});
}

QVariantList SettingsGlowModel::countValues() const
{
    return {0, 1, 2, 3};
}

QStringList SettingsGlowModel::countLabels() const
{
    QStringList labels;
    for (const QString &key : countLabelKeys)
        labels << AppTranslations::t(key, german());
    return labels;
}

QVariantList SettingsGlowModel::previewPositions() const
{
    const GlowPreview preview = glowPreview(count(), effective());
    QVariantList positions;
    for (const double position : preview.positions)
        positions << position;
    return positions;
}

QVariantList SettingsGlowModel::previewColors() const
{
    const GlowPreview preview = glowPreview(count(), effective());
    QVariantList colors;
    for (const QColor &color : preview.colors)
        colors << color;
    return colors;
}

QVariantList SettingsGlowModel::stopTiles() const
{
    const std::array<QColor, 3> colors = effective();
    const QStringList keys = glowStopLabelKeys(count());
    QVariantList tiles;
    // The number of keys decides the number of tiles. It must not exceed three, the size of the
    // colour array indexed below.
    for (int i = 0; i < keys.size(); ++i) {
        tiles << QVariantMap {{u"stop"_s, i + 1}, {u"label"_s, AppTranslations::t(keys.at(i), german())},
            {u"color"_s, colors[i]}, {u"selected"_s, i + 1 == _selectedStop}};
    }
    return tiles;
}

QStringList SettingsGlowModel::swatches() const
{
    QStringList hexes;
    for (const QRgb rgb : glowSwatchColors())
        hexes << hexOf(rgb);
    return hexes;
}

QString SettingsGlowModel::markedSwatch() const
{
    if (count() <= 0)
        return {};
    const QColor stopColor = effective()[_selectedStop - 1];
    for (const QRgb rgb : glowSwatchColors()) {
        // Compares the alpha too, so a colour that differs from a swatch in its opacity alone
        // marks none.
        if (stopColor.rgba() == rgb)
            return hexOf(rgb);
    }
    return {};
}

QVariantList SettingsGlowModel::combinations() const
{
    const std::array<QColor, 3> colors = effective();
    const int stops = count();
    QVariantList list;
    for (const GlowCombination &combination : glowCombinations()) {
        QVariantList dots {QColor::fromRgba(combination.color1)};
        if (combination.color2)
            dots << QColor::fromRgba(*combination.color2);
        if (combination.color3)
            dots << QColor::fromRgba(*combination.color3);
        list << QVariantMap {{u"name"_s, AppTranslations::t(combination.nameKey, german())}, {u"colors"_s, dots},
            {u"selected"_s, glowCombinationMatches(combination, stops, colors)}};
    }
    return list;
}

QColor SettingsGlowModel::selectedFill() const
{
    return _state ? _state->selectedFillColor() : QColor();
}

void SettingsGlowModel::pickCount(int count)
{
    if (!_state)
        return;
    _state->setGlowStopsCount(count);
    // Reads the count back from the state, so the stop follows what the state kept and not what
    // was asked for. The parameter hides the method, hence this->.
    const int stop = selectedStopAfterCount(this->count(), _selectedStop);
    if (stop != _selectedStop) {
        _selectedStop = stop;
        emit changed();
    }
}

void SettingsGlowModel::pickStop(int stop)
{
    // With a count of 2, stops 1 and 2 pass and 3 is dropped. Picking the current stop again emits
    // nothing.
    if (stop < 1 || stop > count() || stop == _selectedStop)
        return;
    _selectedStop = stop;
    emit changed();
}

void SettingsGlowModel::pickSwatch(const QString &hex)
{
    // Text that is no colour gives an invalid QColor, which the check below turns away.
    const QColor color = QColor::fromString(hex);
    if (!_state || !color.isValid())
        return;
    switch (_selectedStop) {
    case 1:
        _state->setGlowColor1(color);
        break;
    case 2:
        _state->setGlowColor2(color);
        break;
    default:
        _state->setGlowColor3(color);
        break;
    }
}

void SettingsGlowModel::pickCombination(int index)
{
    if (!_state || index < 0 || index >= glowCombinations().size())
        return;
    const GlowCombination &combination = glowCombinations().at(index);
    // Colours the combination lacks are passed on as empty optionals, together with its own stop
    // count.
    _state->setGlowPreset(QColor::fromRgba(combination.color1), colorOf(combination.color2),
        colorOf(combination.color3), combination.stops);
}

} // namespace kirt
