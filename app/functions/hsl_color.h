#pragma once

#include <QColor>

namespace kirt {

// A colour in the HSL model, in doubles: the derived accent colours must come out to the hex
// digit, and QColor's own HSL works in whole steps that drift by one.
struct HslColor {
    double hue = 0;        // degrees, 0 to 360
    double saturation = 0; // 0 to 1
    double lightness = 0;  // 0 to 1
    double alpha = 1;      // 0 to 1

    static HslColor fromColor(const QColor &color);
    // The sRGB colour, each channel rounded to the nearest of 256 steps (halves away from 0).
    QColor toColor() const;

    HslColor withLightness(double value) const;
    HslColor withSaturation(double value) const;
    HslColor withHue(double value) const;
};

// The same colour at this opacity (0 to 1).
inline QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// The colour with the same hue, saturation and alpha and this lightness.
QColor withLightness(const QColor &color, double lightness);

// WCAG 2 relative luminance of the colour's sRGB channels.
double relativeLuminance(const QColor &color);
// The WCAG 2 contrast ratio of the colour against white: 1.05 / (L + 0.05).
double contrastAgainstWhite(const QColor &color);

} // namespace kirt
