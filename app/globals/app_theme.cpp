/*
 * Turns the appearance settings into one complete set of colours and text styles. buildAppTheme
 * works in a fixed order: text colours first, since the hover and highlight washes and the text
 * styles read them, then page, surface and outline from one of two style tables, then the accent
 * and error colours. Greyscale picks the table that takes no seed and a fixed primary, so the
 * chosen colour has no influence there. Nothing is kept between calls apart from the one theme
 * lightTheme holds.
 */
#include "globals/app_theme.h"

#include "functions/hsl_color.h"

#include <cmath>

namespace kirt {
namespace {

struct Surfaces {
    QColor page;
    QColor surface;
    QColor outline;
};

QColor hex(const char *text) { return QColor(QLatin1String(text)); }

// Styles match by exact text, case included; whatever matches no branch reaches the last return,
// the "default" colours. The seed matters only to "tinted".
Surfaces colourSurfaces(const QString &style, bool dark, const QColor &seed)
{
    // Black applies to dark mode only. In light mode page and surface are both white, so the
    // outline alone separates a card from the page.
    if (style == u"true_black")
        return dark ? Surfaces{Qt::black, hex("#0E0F14"), hex("#20222D")}
                    : Surfaces{Qt::white, Qt::white, hex("#E2E8F0")};
    if (style == u"tinted")
        return dark ? Surfaces{blendOver(seed, 0.12, hex("#07080E")), blendOver(seed, 0.16, hex("#111420")),
                               blendOver(seed, 0.25, hex("#202436"))}
                    : Surfaces{blendOver(seed, 0.06, hex("#F8FAFC")), Qt::white,
                               blendOver(seed, 0.14, hex("#E2E8F0"))};
    if (style == u"slate")
        return dark ? Surfaces{hex("#0F172A"), hex("#1E293B"), hex("#334155")}
                    : Surfaces{hex("#F1F5F9"), Qt::white, hex("#CBD5E1")};
    return dark ? Surfaces{hex("#0E1213"), hex("#161B1C"), hex("#283133")}
                : Surfaces{hex("#F5F4EF"), Qt::white, hex("#DCDBD3")};
}

Surfaces grayscaleSurfaces(const QString &style, bool dark)
{
    if (style == u"true_black")
        return dark ? Surfaces{Qt::black, hex("#101012"), hex("#222226")}
                    : Surfaces{Qt::white, Qt::white, hex("#E4E4E7")};
    if (style == u"tinted")
        return dark ? Surfaces{hex("#090A0E"), hex("#14151B"), hex("#24252D")}
                    : Surfaces{hex("#F4F4F5"), Qt::white, hex("#E4E4E7")};
    // The same six colours as in the colour table, so "slate" keeps its surfaces when greyscale is
    // switched on; a change to one table needs the other.
    if (style == u"slate")
        return dark ? Surfaces{hex("#0F172A"), hex("#1E293B"), hex("#334155")}
                    : Surfaces{hex("#F1F5F9"), Qt::white, hex("#CBD5E1")};
    return dark ? Surfaces{hex("#0E0E10"), hex("#18181B"), hex("#27272A")}
                : Surfaces{hex("#F4F4F5"), Qt::white, hex("#E4E4E7")};
}

TextStyle style(double size, int weight, double spacing, double height, const QColor &color)
{
    return TextStyle{size, weight, spacing, height, color};
}

} // namespace

// Mixes each channel by weight and rounds it: red 2 at 6 % over 248 gives 0.12 + 233.12 = 233.24,
// so 233. The alpha of both inputs is ignored and the result is opaque. Opacity has to lie between
// 0 and 1 to keep the channels in range.
QColor blendOver(const QColor &color, double opacity, const QColor &base)
{
    const auto mix = [opacity](double top, double bottom) {
        return int(std::lround((top * opacity + bottom * (1 - opacity)) * 255));
    };
    return QColor(mix(color.redF(), base.redF()), mix(color.greenF(), base.greenF()),
                  mix(color.blueF(), base.blueF()));
}

AppTheme buildAppTheme(const QString &backgroundStyle, bool dark, const QColor &seed,
                       const QString &fontFamily, bool isGrayscale)
{
    AppTheme t;
    t.dark = dark;
    t.fontFamily = fontFamily;
    t.text = dark ? hex("#EDF0EF") : hex("#1B2325");
    t.secondaryText = dark ? hex("#C9D1D1") : hex("#3B4648");
    t.mutedText = dark ? hex("#93A0A1") : hex("#5E696B");

    const Surfaces s = isGrayscale ? grayscaleSurfaces(backgroundStyle, dark)
                                   : colourSurfaces(backgroundStyle, dark, seed);
    t.page = s.page;
    t.surface = s.surface;
    t.outline = s.outline;

    // The greyscale primary turns pale in dark mode, so the colour on it has to turn dark with it.
    // A seeded primary gets white in both modes, which leaves it to the caller to pass a seed dark
    // enough for white text.
    if (isGrayscale) {
        t.primary = dark ? hex("#E2E8F0") : hex("#1E293B");
        t.onPrimary = dark ? hex("#0F172A") : QColor(Qt::white);
    } else {
        t.primary = seed;
        t.onPrimary = Qt::white;
    }
    t.secondary = hex("#03DAC6");
    t.onSecondary = Qt::black;
    t.error = dark ? hex("#F87171") : hex("#DC2626");
    t.onError = dark ? QColor(Qt::black) : QColor(Qt::white);
    t.background = dark ? hex("#121212") : QColor(Qt::white);
    t.onBackground = dark ? QColor(Qt::white) : QColor(Qt::black);

    // Washes of the text colour darken a light theme and lighten a dark one, so one rule serves
    // both. t.text must be set by now.
    t.hover = withAlpha(t.text, dark ? 0.07 : 0.05);
    t.highlight = withAlpha(t.text, dark ? 0.12 : 0.08);

    t.displayLarge = style(28, 500, -0.5, 1.1, t.text);
    t.displayMedium = style(24, 500, -0.5, 1.15, t.text);
    t.displaySmall = style(18, 600, -0.2, 1.25, t.text);
    t.headlineLarge = style(24, 500, -0.5, 1.15, t.text);
    t.headlineMedium = style(18, 600, -0.2, 1.25, t.text);
    t.headlineSmall = style(15, 600, 0, 0, t.text);
    t.titleLarge = style(18, 600, -0.2, 1.25, t.text);
    t.titleMedium = style(15, 600, 0, 0, t.text);
    t.titleSmall = style(14, 600, 0, 0, t.text);
    t.bodyLarge = style(15, 400, 0, 0, t.text);
    t.bodyMedium = style(14, 400, 0, 0, t.secondaryText);
    t.bodySmall = style(12, 400, 0.1, 0, t.mutedText);
    t.labelLarge = style(14, 600, 0, 0, t.text);
    t.labelMedium = style(13, 500, 0, 0, t.secondaryText);
    t.labelSmall = style(11, 500, 0.1, 0, t.mutedText);
    return t;
}

const AppTheme &lightTheme()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The seed repeats AppearanceState::petrolBase; change both together.
    static const AppTheme theme = buildAppTheme(QStringLiteral("default"), false, hex("#0E6470"));
    return theme;
}

} // namespace kirt
