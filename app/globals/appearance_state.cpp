/*
 * Derives the accent, status, glow and node-kind colours from one base colour and the dark, preset
 * and vivid settings. Setters store a value and empty the caches; the const getters for primary,
 * accent and kind colours refill them on the next read. Greyscale overrides the vivid flag, and
 * outside the primary colour it returns fixed greys. buildTheme finally hands the derived primary
 * to buildAppTheme as its seed.
 */
#include "globals/appearance_state.h"

#include "functions/hsl_color.h"
#include "globals/app_theme.h"

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double minimumContrast = 4.5;
constexpr double vividSaturationBoost = 0.32;
constexpr double maxVividSaturation = 0.95;
constexpr double lightnessStep = 0.01;
constexpr double darkestVividLightness = 0.1;
constexpr double vividLightTarget = 0.3;
constexpr double vividDarkTarget = 0.36;
constexpr double darkMinLightness = 0.36;
constexpr double glowHueTurn2 = 35;
constexpr double glowHueTurn3 = 70;

// Serves twice: as the primary in dark mode and as the accent in light mode.
const QColor petrolDarkPrimary {0x18, 0x7D, 0x8B};
const QColor petrolDarkAccent {0x4F, 0xB3, 0xBF};

// The rules compare the base colour with the petrol default exactly, alpha included.
bool isPetrol(const QColor &color)
{
    return color.rgba() == AppearanceState::petrolBase.rgba();
}

QColor hex(const char *text)
{
    return QColor::fromString(QLatin1StringView(text));
}

// The remainder keeps the hue within one turn: 340 plus 35 degrees is 375 and wraps to 15.
QColor turnedHue(const QColor &color, double degrees)
{
    const HslColor hsl = HslColor::fromColor(color);
    return hsl.withHue(std::fmod(hsl.hue + degrees, 360.0)).toColor();
}

} // namespace

const QColor AppearanceState::petrolBase {0x0E, 0x64, 0x70};
const QColor AppearanceState::grayscaleBase {0x71, 0x71, 0x7A};

void AppearanceState::setIsDarkMode(bool value)
{
    _isDarkMode = value;
    _dropCache();
}

void AppearanceState::setPrimaryBaseColor(const QColor &value)
{
    _primaryBaseColor = value;
    _dropCache();
}

void AppearanceState::setThemePreset(const QString &value)
{
    _themePreset = value;
    _dropCache();
}

void AppearanceState::setVividColors(bool value)
{
    _vividColors = value;
    _dropCache();
}

// Writes the fields directly so the caches are dropped once. The previous base colour is
// overwritten, so setting another preset later does not bring it back. The vivid flag stays set
// but has no effect while the preset is greyscale.
void AppearanceState::applyPreset()
{
    _themePreset = u"grayscale"_s;
    _primaryBaseColor = grayscaleBase;
    _dropCache();
}

bool AppearanceState::isGrayscale() const
{
    return _themePreset == u"grayscale"_s;
}

// The kind cache is keyed by kind and brightness only, so a change of base colour, preset or vivid
// flag relies on this clearing. A new setting that feeds a cached colour needs a setter that calls
// it.
void AppearanceState::_dropCache()
{
    _cachedPrimaryColor.reset();
    _cachedPrimaryAccentColor.reset();
    _facetColorCache.clear();
}

QColor AppearanceState::vividTone(const QColor &color, double target)
{
    const HslColor hsl = HslColor::fromColor(color);
    // Adds 0.32 up to a cap of 0.95, so 0.5 becomes 0.82 and 0.8 becomes 0.95. The outer max keeps
    // a colour already above the cap, such as 0.98, from losing saturation.
    const double saturation = std::max(hsl.saturation, std::clamp(hsl.saturation + vividSaturationBoost, 0.0, maxVividSaturation));
    const HslColor saturated = hsl.withSaturation(saturation);
    // Walks down from the target, so the lightest tone that reaches the contrast wins. From
    // lightness 0.22 with target 0.30 it tries 0.30, 0.29 and so on, staying above 0.22. A colour
    // already at or above the target skips the loop.
    for (double lightness = target; hsl.lightness < lightness; lightness -= lightnessStep) {
        const QColor lifted = saturated.withLightness(lightness).toColor();
        if (contrastAgainstWhite(lifted) >= minimumContrast)
            return lifted;
    }
    // A colour that starts below 4.5 only has to keep its own contrast: a pale one at 1.5 is
    // darkened just enough to make up for the added saturation, not turned into a dark tone.
    const double goal = std::min(minimumContrast, contrastAgainstWhite(color));
    double lightness = hsl.lightness;
    QColor candidate = saturated.toColor();
    // The lightness floor ends the loop even if the goal is not met.
    while (contrastAgainstWhite(candidate) < goal && lightness > darkestVividLightness) {
        lightness -= lightnessStep;
        candidate = saturated.withLightness(lightness).toColor();
    }
    return candidate;
}

// Uses the light target in dark mode too, because the accent and kind colours add their own
// dark-mode lift on top of this base.
QColor AppearanceState::_baseForDerivation() const
{
    if (_vividColors && !isGrayscale())
        return vividTone(_primaryBaseColor, vividLightTarget);
    return _primaryBaseColor;
}

QColor AppearanceState::primaryColor() const
{
    if (!_cachedPrimaryColor)
        _cachedPrimaryColor = _computePrimaryColor();
    return *_cachedPrimaryColor;
}

QColor AppearanceState::_computePrimaryColor() const
{
    if (_vividColors && !isGrayscale())
        return _isDarkMode ? vividTone(_primaryBaseColor, vividDarkTarget) : _baseForDerivation();
    if (!_isDarkMode)
        return _primaryBaseColor;
    // Has to come before the lightness floor: petrol's lightness is (112 + 14) / 510 = 0.247, so
    // the floor of 0.36 would otherwise catch it and replace the fixed tone.
    if (isPetrol(_primaryBaseColor))
        return petrolDarkPrimary;
    if (HslColor::fromColor(_primaryBaseColor).lightness < darkMinLightness)
        return withLightness(_primaryBaseColor, darkMinLightness);
    return _primaryBaseColor;
}

QColor AppearanceState::primaryAccentColor() const
{
    if (!_cachedPrimaryAccentColor)
        _cachedPrimaryAccentColor = _computeAccentColor();
    return *_cachedPrimaryAccentColor;
}

QColor AppearanceState::_computeAccentColor() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#E2E8F0") : hex("#1E293B");
    if (_isDarkMode) {
        if (!_vividColors && isPetrol(_primaryBaseColor))
            return petrolDarkAccent;
        const HslColor base = HslColor::fromColor(_baseForDerivation());
        // Lightness 0.5 becomes 0.66 without vivid colours; a vivid base at 0.30 reaches only 0.46
        // and is raised to 0.58. Saturation has a lower bound as well, so even a nearly neutral
        // base gives a clearly coloured accent.
        const double lightness = _vividColors ? std::clamp(base.lightness + 0.16, 0.58, 0.70)
                                              : std::clamp(base.lightness + 0.16, 0.55, 0.75);
        const double saturation = _vividColors ? std::clamp(base.saturation, 0.85, 0.95)
                                               : std::clamp(base.saturation, 0.6, 0.95);
        return base.withLightness(lightness).withSaturation(saturation).toColor();
    }
    if (_vividColors) {
        const QColor base = _baseForDerivation();
        // The limit lies just under the 0.30 target, so a tone that vividTone lowered slightly for
        // contrast passes as it is and only a darker one is set to 0.33.
        return HslColor::fromColor(base).lightness >= 0.28 ? base : withLightness(base, 0.33);
    }
    if (isPetrol(_primaryBaseColor))
        return petrolDarkPrimary;
    if (HslColor::fromColor(_primaryBaseColor).lightness >= 0.3)
        return _primaryBaseColor;
    return withLightness(_primaryBaseColor, 0.33);
}

// In greyscale these are the accent's greys, so danger cannot be told from the accent by colour
// there; warning and success likewise share one pair.
QColor AppearanceState::dangerColor() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#E2E8F0") : hex("#1E293B");
    return _isDarkMode ? hex("#F87171") : hex("#DC2626");
}

QColor AppearanceState::warningColor() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#94A3B8") : hex("#64748B");
    return _isDarkMode ? hex("#FBBF24") : hex("#D97706");
}

QColor AppearanceState::successColor() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#94A3B8") : hex("#64748B");
    const QColor plain = _isDarkMode ? hex("#7FBF97") : hex("#3B7550");
    if (!_vividColors)
        return plain;
    // Doubling takes the light green from a saturation of about 0.33 to 0.66, below the cap of
    // 0.8, and its lightness from about 0.345 to 0.295.
    HslColor hsl = HslColor::fromColor(plain);
    hsl.saturation = std::clamp(hsl.saturation * 2, 0.0, 0.8);
    if (!_isDarkMode)
        hsl.lightness = std::max(0.0, hsl.lightness - 0.05);
    return hsl.toColor();
}

QColor AppearanceState::effectiveGlowColor1() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#3F3F46") : hex("#CBD5E1");
    return glowColor1.value_or(_primaryBaseColor);
}

QColor AppearanceState::effectiveGlowColor2() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#27272A") : hex("#E4E4E7");
    // Glow 2 and glow 3 both turn from glow 1, not from each other, so a custom glow 1 moves both
    // while a custom glow 2 leaves glow 3 alone.
    return glowColor2 ? *glowColor2 : turnedHue(effectiveGlowColor1(), glowHueTurn2);
}

QColor AppearanceState::effectiveGlowColor3() const
{
    if (isGrayscale())
        return _isDarkMode ? hex("#18181B") : hex("#F4F4F5");
    return glowColor3 ? *glowColor3 : turnedHue(effectiveGlowColor1(), glowHueTurn3);
}

QColor AppearanceState::facetColor(const QString &kind) const
{
    // Normalised before the lookup, so " Note " and "note" share one entry and the greyscale
    // tables need only lowercase keys.
    const QString normalized = kind.trimmed().toLower();
    const QString key = normalized + (_isDarkMode ? u"|true"_s : u"|false"_s);
    const auto cached = _facetColorCache.constFind(key);
    if (cached != _facetColorCache.constEnd())
        return *cached;
    const QColor color = _computeFacetColor(normalized);
    _facetColorCache.insert(key, color);
    return color;
}

// The kind matters only in greyscale, where unlisted kinds such as "task" get the fallback grey.
// Otherwise every kind gets the same tone of the base: plain petrol's lightness of 0.247 is raised
// to 0.32 in light mode, and in dark mode 0.427 is raised to 0.58.
QColor AppearanceState::_computeFacetColor(const QString &kind) const
{
    if (isGrayscale()) {
        if (_isDarkMode) {
            static const QHash<QString, QColor> dark {{u"note"_s, hex("#CBD5E1")}, {u"link"_s, hex("#94A3B8")},
                                                      {u"goal"_s, hex("#A1A1AA")}, {u"file"_s, hex("#8B8B93")}};
            return dark.value(kind, hex("#E2E8F0"));
        }
        static const QHash<QString, QColor> light {{u"note"_s, hex("#475569")}, {u"link"_s, hex("#64748B")},
                                                   {u"goal"_s, hex("#52525B")}, {u"file"_s, hex("#71717A")}};
        return light.value(kind, hex("#334155"));
    }
    HslColor hsl = HslColor::fromColor(_baseForDerivation());
    hsl.alpha = 1;
    hsl.saturation = std::clamp(hsl.saturation, 0.42, _vividColors ? 1.0 : 0.72);
    hsl.lightness = _isDarkMode ? std::clamp(hsl.lightness + 0.18, 0.58, 0.72) : std::clamp(hsl.lightness, 0.32, 0.46);
    return hsl.toColor();
}

// Passing the derived primary instead of the raw base lets the dark and vivid adjustments reach
// the tinted surfaces too.
AppTheme AppearanceState::buildTheme() const
{
    return buildAppTheme(bgStyle, _isDarkMode, primaryColor(), fontFamily, isGrayscale());
}

} // namespace kirt
