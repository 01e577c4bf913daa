#include "globals/app_theme.h"

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

struct Surfaces {
    QColor page;
    QColor surface;
    QColor outline;
};

QColor hex(const char *text)
{
    return QColor::fromString(QLatin1StringView(text));
}

// The seed colour at the given opacity over an opaque colour.
QColor over(const QColor &seed, double opacity, const char *under)
{
    const QColor base = hex(under);
    const auto mix = [opacity](double top, double bottom) { return top * opacity + bottom * (1 - opacity); };
    return QColor::fromRgbF(float(mix(seed.redF(), base.redF())), float(mix(seed.greenF(), base.greenF())),
        float(mix(seed.blueF(), base.blueF())));
}

Surfaces colourSurfaces(const QString &style, bool dark, const QColor &seed)
{
    const QColor white(Qt::white);
    if (style == u"true_black"_s)
        return dark ? Surfaces {QColor(Qt::black), hex("#0E0F14"), hex("#20222D")} : Surfaces {white, white, hex("#E2E8F0")};
    if (style == u"tinted"_s) {
        return dark ? Surfaces {over(seed, 0.12, "#07080E"), over(seed, 0.16, "#111420"), over(seed, 0.25, "#202436")}
                    : Surfaces {over(seed, 0.06, "#F8FAFC"), white, over(seed, 0.14, "#E2E8F0")};
    }
    if (style == u"slate"_s)
        return dark ? Surfaces {hex("#0F172A"), hex("#1E293B"), hex("#334155")} : Surfaces {hex("#F1F5F9"), white, hex("#CBD5E1")};
    return dark ? Surfaces {hex("#0E1213"), hex("#161B1C"), hex("#283133")} : Surfaces {hex("#F5F4EF"), white, hex("#DCDBD3")};
}

Surfaces greySurfaces(const QString &style, bool dark)
{
    const QColor white(Qt::white);
    if (style == u"true_black"_s)
        return dark ? Surfaces {QColor(Qt::black), hex("#101012"), hex("#222226")} : Surfaces {white, white, hex("#E4E4E7")};
    if (style == u"tinted"_s)
        return dark ? Surfaces {hex("#090A0E"), hex("#14151B"), hex("#24252D")} : Surfaces {hex("#F4F4F5"), white, hex("#E4E4E7")};
    if (style == u"slate"_s)
        return dark ? Surfaces {hex("#0F172A"), hex("#1E293B"), hex("#334155")} : Surfaces {hex("#F1F5F9"), white, hex("#CBD5E1")};
    return dark ? Surfaces {hex("#0E0E10"), hex("#18181B"), hex("#27272A")} : Surfaces {hex("#F4F4F5"), white, hex("#E4E4E7")};
}

} // namespace

AppTheme buildAppTheme(const QString &bgStyle, bool isDark, const QColor &seed, bool isGrayscale, const QString &fontFamily)
{
    const Surfaces surfaces = isGrayscale ? greySurfaces(bgStyle, isDark) : colourSurfaces(bgStyle, isDark, seed);
    AppTheme theme;
    theme.isDark = isDark;
    theme.primary = isGrayscale ? hex(isDark ? "#E2E8F0" : "#1E293B") : seed;
    theme.onPrimary = isGrayscale && isDark ? hex("#0F172A") : QColor(Qt::white);
    theme.page = surfaces.page;
    theme.surface = surfaces.surface;
    theme.outline = surfaces.outline;
    theme.text = hex(isDark ? "#EDF0EF" : "#1B2325");
    theme.secondaryText = hex(isDark ? "#C9D1D1" : "#3B4648");
    theme.mutedText = hex(isDark ? "#93A0A1" : "#5E696B");
    theme.fontFamily = fontFamily.isEmpty() ? u"Onest"_s : fontFamily;
    return theme;
}

const AppTheme &lightTheme()
{
    static const AppTheme theme = buildAppTheme(u"default"_s, false, hex("#0E6470"));
    return theme;
}

} // namespace kirt
