/*
 * Holds the fixed choices of the design settings and the small calculations on them, with no
 * access to the app state: callers pass in the current values and get a result back. Each table is
 * a function-local static, built on first use and returned by reference, and its order is the
 * order callers see. The glow functions share one convention: a count of up to three stops and an
 * array of three colours, of which the first count entries matter.
 */
#include "settings_design_rules.h"

#include <algorithm>
#include <cmath>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

// The presets are 0.15 apart, so with this reach a scale can match one of them at most.
constexpr double presetReach = 0.04;
constexpr double glowFadedAlpha = 0.15;
constexpr int maxGlowStops = 3;

} // namespace

// Each entry needs the FF alpha byte, since accentSwatchSelected() compares the whole value.
const QList<QRgb> &accentSwatchColors()
{
    static const QList<QRgb> colors {0xFF3E7C8A, 0xFF4B7F5E, 0xFF817338, 0xFFA16647, 0xFFA0607A, 0xFF7A62A0,
        0xFF5B6FA8, 0xFF0284C7, 0xFF0E6470, 0xFF1F3A6E, 0xFF06B6D4, 0xFF0D9488, 0xFF10B981, 0xFF84CC16,
        0xFFEAB308, 0xFFF59E0B, 0xFFF97316, 0xFFEF4444, 0xFFF43F5E, 0xFFEC4899, 0xFFD946EF, 0xFF8B5CF6,
        0xFF6366F1, 0xFF64748B};
    return colors;
}

// Each of these is also an accent swatch, but the lists are separate and a changed colour has to
// be edited in both.
const QList<QRgb> &glowSwatchColors()
{
    static const QList<QRgb> colors {0xFF0284C7, 0xFF06B6D4, 0xFF0D9488, 0xFF10B981, 0xFF84CC16, 0xFFEAB308,
        0xFFF59E0B, 0xFFF97316, 0xFFEF4444, 0xFFF43F5E, 0xFFEC4899, 0xFFD946EF, 0xFF8B5CF6, 0xFF6366F1,
        0xFF64748B};
    return colors;
}

// The stop count has to agree with the colours given; an empty colour is skipped when matching.
const QList<GlowCombination> &glowCombinations()
{
    static const QList<GlowCombination> combinations {
        {u"settings_glow_preset_mono_ocean"_s, 1, 0xFF0284C7, {}, {}},
        {u"settings_glow_preset_mono_amber"_s, 1, 0xFFF59E0B, {}, {}},
        {u"settings_glow_preset_mono_violet"_s, 1, 0xFF8B5CF6, {}, {}},
        {u"settings_glow_preset_ocean_cyan_2_tones"_s, 2, 0xFF0284C7, 0xFF06B6D4, {}},
        {u"settings_glow_preset_emerald_cyan_2_tones"_s, 2, 0xFF10B981, 0xFF06B6D4, {}},
        {u"settings_glow_preset_cyberpunk_violet_rose_2_tones"_s, 2, 0xFF8B5CF6, 0xFFF43F5E, {}},
        {u"settings_glow_preset_sunset_gradient_3_tones"_s, 3, 0xFFF59E0B, 0xFFF97316, 0xFFEF4444},
        {u"settings_glow_preset_aurora_trio_3_tones"_s, 3, 0xFF0284C7, 0xFF10B981, 0xFF8B5CF6},
    };
    return combinations;
}

// The family is the value handed to the state, the category is a translation key, and the sample
// is shown as written in either language.
const QList<FontChoice> &fontChoices()
{
    static const QList<FontChoice> fonts {
        {u"Onest"_s, u"settings_font_default_sans"_s, u"Klar, ruhig & gut lesbar"_s},
        {u"Hanken Grotesk"_s, u"settings_font_classic"_s, u"Schmal & zurückhaltend"_s},
        {u"Inter"_s, u"settings_font_classic"_s, u"Klar, präzise & neutral"_s},
        {u"Plus Jakarta Sans"_s, u"settings_font_geometric"_s, u"Modern & elegant"_s},
        {u"Poppins"_s, u"settings_font_friendly"_s, u"Offen & zeitgemäß"_s},
        {u"Outfit"_s, u"settings_font_tech_minimal"_s, u"Futuristisch & clean"_s},
        {u"Roboto"_s, u"settings_font_classic"_s, u"Ausgewogen & lesbar"_s},
        {u"Lora"_s, u"settings_font_serif_editorial"_s, u"Literarisch & stilvoll"_s},
        {u"JetBrains Mono"_s, u"settings_font_monospace_code"_s, u"Fokus & Entwickler-Look"_s},
    };
    return fonts;
}

// The ids are what the state stores and compares. Renaming one would leave a stored choice without
// a selected tile.
const QList<BackgroundChoice> &backgroundChoices()
{
    static const QList<BackgroundChoice> styles {
        {u"default"_s, u"settings_background_style_default"_s, u"settings_background_style_balanced_dark_light"_s},
        {u"true_black"_s, u"settings_background_style_oled_black"_s, u"settings_background_style_pure_pitch_black"_s},
        {u"tinted"_s, u"settings_background_style_tinted_harmony"_s, u"settings_background_style_subtle_seed_tint"_s},
        {u"slate"_s, u"settings_background_style_slate_grey"_s, u"settings_background_style_cool_slate_tone"_s},
    };
    return styles;
}

const QList<ScalePreset> &scalePresets()
{
    static const QList<ScalePreset> presets {
        {0.85, u"settings_scale_compact"_s},
        {1.0, u"settings_scale_default"_s},
        {1.15, u"settings_scale_large"_s},
        {1.3, u"settings_scale_max"_s},
    };
    return presets;
}

QString scalePercentText(double scale)
{
    // Rounding matters: 1.15 * 100 is slightly below 115 as a double, and cutting it off would
    // show 114%.
    return QString::number(std::lround(scale * 100)) + u'%';
}

// A scale of 0.97 selects the 1.0 preset, while 0.9 is 0.05 from 0.85 and selects none.
bool scalePresetSelected(double scale, double preset)
{
    return std::abs(scale - preset) < presetReach;
}

double scaleSliderPosition(double scale)
{
    return std::clamp(scale, scaleSliderMin, scaleSliderMax);
}

double snappedSliderScale(double value)
{
    const double step = (scaleSliderMax - scaleSliderMin) / scaleSliderSteps;
    // Clamping the stop number keeps a value beyond either end on the first or last stop. With a
    // minimum of 0.8 and a step of 0.05, say, 0.97 is 3.4 steps up, so stop 3, and the result is
    // (80 + 3 * 5) / 100 = 0.95. The step has to be a whole percent, or its rounding would shift
    // the stops.
    const long stop = std::clamp(std::lround((value - scaleSliderMin) / step), 0L, long(scaleSliderSteps));
    // In whole percent first, so the stop is the double nearest its decimal value.
    return double(std::lround(scaleSliderMin * 100) + stop * std::lround(step * 100)) / 100.0;
}

bool accentSwatchSelected(bool grayscale, const QColor &base, QRgb swatch)
{
    // The alpha is compared too, so a translucent base colour matches no swatch.
    return !grayscale && base.isValid() && base.rgba() == swatch;
}

bool glowCombinationMatches(const GlowCombination &combination, int count, const std::array<QColor, 3> &effective)
{
    if (count != combination.stops || effective[0].rgba() != combination.color1)
        return false;
    // Tests whether a second colour is present, not its value. A one-stop combination therefore
    // matches whatever the unused entries hold.
    if (combination.color2 && effective[1].rgba() != *combination.color2)
        return false;
    return !combination.color3 || effective[2].rgba() == *combination.color3;
}

// Stops count from 1. Going from three stops to two moves a selection of 3 to 2; a count of 0
// keeps the selection for when stops return.
int selectedStopAfterCount(int count, int selectedStop)
{
    if (count > 0 && count < selectedStop)
        return count;
    return selectedStop;
}

QStringList glowStopLabelKeys(int count)
{
    // Counts above three get the three-stop labels, and zero or less gets none.
    switch (std::clamp(count, 0, maxGlowStops)) {
    case 1:
        return {u"settings_glow_color"_s};
    case 2:
        return {u"settings_glow_start"_s, u"settings_glow_end"_s};
    case 3:
        return {u"settings_glow_start"_s, u"settings_glow_middle"_s, u"settings_glow_end"_s};
    default:
        return {};
    }
}

GlowPreview glowPreview(int count, const std::array<QColor, 3> &effective)
{
    // At least one stop, because a count of 0 would otherwise read the entry before the first
    // below.
    const int stops = std::clamp(count, 1, maxGlowStops);
    GlowPreview preview;
    QColor faded = effective[stops - 1];
    faded.setAlphaF(float(glowFadedAlpha));
    // All four slots get a value. Two stops give positions 0, 0.5, 1, 1: the two colours, then the
    // second one faded in both remaining slots. Three stops give 0, 1/3, 2/3, 1.
    for (int i = 0; i < 4; ++i) {
        if (i < stops) {
            preview.positions[i] = double(i) / stops;
            preview.colors[i] = effective[i];
        } else {
            preview.positions[i] = 1.0;
            preview.colors[i] = faded;
        }
    }
    return preview;
}

QString opaqueHex(const QColor &color)
{
    // Six hex digits cannot carry transparency, so a translucent colour gives an empty string
    // instead of a wrong opaque one.
    if (!color.isValid() || color.alpha() != 255)
        return {};
    return color.name(QColor::HexRgb).toUpper();
}

} // namespace kirt
