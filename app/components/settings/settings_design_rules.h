#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kirt {

// The choices of the design page and the rules that mark the current one: which swatch, font,
// background, scale chip, glow swatch and glow combination shows as chosen.

// The accent swatches of the palette card, in their order.
const QList<QRgb> &accentSwatchColors();
// The swatches a glow stop can take, in their order.
const QList<QRgb> &glowSwatchColors();

struct GlowCombination {
    QString nameKey;
    int stops = 1;
    QRgb color1 = 0;
    std::optional<QRgb> color2;
    std::optional<QRgb> color3;
};
const QList<GlowCombination> &glowCombinations();

struct FontChoice {
    // Also the family's name as shown and the font its tile is drawn in.
    QString family;
    QString categoryKey;
    // The same in both languages.
    QString sample;
};
const QList<FontChoice> &fontChoices();

struct BackgroundChoice {
    QString id;
    QString titleKey;
    QString descriptionKey;
};
const QList<BackgroundChoice> &backgroundChoices();

struct ScalePreset {
    double value;
    QString labelKey;
};
const QList<ScalePreset> &scalePresets();

// The scale slider: 0.8 to 1.35 in 11 steps of 0.05, narrower than what the state keeps.
inline constexpr double scaleSliderMin = 0.8;
inline constexpr double scaleSliderMax = 1.35;
inline constexpr int scaleSliderSteps = 11;

// The scale as a whole percentage, "115%".
QString scalePercentText(double scale);
// A preset chip is chosen while the scale lies less than 0.04 from it.
bool scalePresetSelected(double scale, double preset);
// Where the slider stands for a stored scale: a scale beyond its ends stands at that end.
double scaleSliderPosition(double scale);
// The slider stop nearest a dragged value, as an exact hundredth (1.15, not 1.1500000000000001).
double snappedSliderScale(double value);

// A swatch is chosen while the preset is not greyscale and the base colour is exactly its colour.
bool accentSwatchSelected(bool grayscale, const QColor &base, QRgb swatch);
// A combination is chosen while the count is its stop count and every colour it names is the
// effective colour of that stop.
bool glowCombinationMatches(const GlowCombination &combination, int count, const std::array<QColor, 3> &effective);
// The stop the swatches change after the count changed: it always names an existing stop, and
// switching the glow off keeps it for later.
int selectedStopAfterCount(int count, int selectedStop);
// The label keys of the stop tiles for a count.
QStringList glowStopLabelKeys(int count);

// The preview's gradient from left to right: the effective colours, then the last at 15 %.
// Always four stops (the faded end repeated), so that a view can bind a fixed gradient.
struct GlowPreview {
    std::array<double, 4> positions {};
    std::array<QColor, 4> colors {};
};
GlowPreview glowPreview(int count, const std::array<QColor, 3> &effective);

// "#RRGGBB" of an opaque colour; empty for one that is not, which then matches no swatch.
QString opaqueHex(const QColor &color);

} // namespace kirt
