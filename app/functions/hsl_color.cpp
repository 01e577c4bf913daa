/*
 * Converts colours between 8-bit RGB and HSL held in doubles, and measures luminance and contrast.
 * fromColor and toColor are the two halves of a round trip, and the with... methods change one
 * component on a copy in between. Rounding to bytes happens only at the end, in toColor.
 */
#include "functions/hsl_color.h"

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

double channel(int value)
{
    return value / 255.0;
}

int toByte(double value)
{
    return static_cast<int>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// Needs t between -1 and 2, since it wraps by one turn only; toColor passes -1/3 to 4/3. The
// result climbs from p to q, holds, falls back and rests at p.
double hueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 1.0 / 2)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

double linearised(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

} // namespace

HslColor HslColor::fromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    const double r = channel(rgb.red());
    const double g = channel(rgb.green());
    const double b = channel(rgb.blue());
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;
    HslColor hsl;
    hsl.alpha = channel(rgb.alpha());
    hsl.lightness = (max + min) / 2;
    // A grey keeps hue and saturation 0; going on would divide by zero.
    if (delta == 0)
        return hsl;
    hsl.saturation = hsl.lightness > 0.5 ? delta / (2 - max - min) : delta / (max + min);
    double hue = 0;
    // The largest channel picks the sector: for 2, 132, 199 blue leads, so (2 - 132) / 197 + 4 =
    // 3.34, or about 200 degrees.
    if (max == r)
        hue = (g - b) / delta + (g < b ? 6 : 0);
    else if (max == g)
        hue = (b - r) / delta + 2;
    else
        hue = (r - g) / delta + 4;
    hsl.hue = std::fmod(hue * 60, 360.0);
    return hsl;
}

QColor HslColor::toColor() const
{
    const double s = std::clamp(saturation, 0.0, 1.0);
    const double l = std::clamp(lightness, 0.0, 1.0);
    double r = l;
    double g = l;
    double b = l;
    if (s > 0) {
        // The second fmod brings negative hues into range: -30 becomes 330.
        const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0) / 360.0;
        const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
        const double p = 2 * l - q;
        r = hueToChannel(p, q, h + 1.0 / 3);
        g = hueToChannel(p, q, h);
        b = hueToChannel(p, q, h - 1.0 / 3);
    }
    return QColor(toByte(r), toByte(g), toByte(b), toByte(alpha));
}

// Stores the value unclamped; toColor limits it.
HslColor HslColor::withLightness(double value) const
{
    HslColor copy = *this;
    copy.lightness = value;
    return copy;
}

HslColor HslColor::withSaturation(double value) const
{
    HslColor copy = *this;
    copy.saturation = value;
    return copy;
}

HslColor HslColor::withHue(double value) const
{
    HslColor copy = *this;
    copy.hue = value;
    return copy;
}

QColor withLightness(const QColor &color, double lightness)
{
    return HslColor::fromColor(color).withLightness(lightness).toColor();
}

// Alpha plays no part in the result.
double relativeLuminance(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return 0.2126 * linearised(channel(rgb.red())) + 0.7152 * linearised(channel(rgb.green()))
        + 0.0722 * linearised(channel(rgb.blue()));
}

// Runs from 1 for white to 21 for black.
double contrastAgainstWhite(const QColor &color)
{
    return 1.05 / (relativeLuminance(color) + 0.05);
}

} // namespace kirt
