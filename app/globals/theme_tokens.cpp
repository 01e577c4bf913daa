/*
 * Holds the colours and fonts that the views read from one shared object, and moves them to a new
 * theme either at once or as a timed blend. The wanted look is kept in _target, while _theme,
 * _primary and their neighbours hold what is shown now, so a new change can start in the middle of
 * a blend. During a transition, step shows a mix of _from and _target for each animation value;
 * without one, changeAtOnce announces the jump. The remaining methods derive fills, fonts and
 * readable colours from the shown theme.
 */
#include "globals/theme_tokens.h"

#include "functions/hsl_color.h"
#include "globals/qml_singleton.h"
#include "support/scene_renderer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QScreen>
#include <QQmlEngine>

#include <algorithm>
#include <cmath>

namespace kirt {
namespace {

// Goes into the theme that setDarkMode builds. The accent pairs below are passed beside that
// theme, so they have to be changed together with it.
const QColor defaultSeed(0x0E, 0x64, 0x70);
// The accent colours that the default appearance derives from its base colour.
const QColor defaultPrimaryLight(0x0E, 0x64, 0x70);
const QColor defaultAccentLight(0x18, 0x7D, 0x8B);
const QColor defaultPrimaryDark(0x18, 0x7D, 0x8B);
const QColor defaultAccentDark(0x4F, 0xB3, 0xBF);

// An unknown name gives bodyMedium. The table holds pointers to members, so one copy serves every
// theme; the returned reference points into the theme passed in and is valid only as long as that
// theme.
const TextStyle &styleNamed(const AppTheme &theme, const QString &name)
{
    static const QHash<QString, TextStyle AppTheme::*> styles {
        {QStringLiteral("displayLarge"), &AppTheme::displayLarge},
        {QStringLiteral("displayMedium"), &AppTheme::displayMedium},
        {QStringLiteral("displaySmall"), &AppTheme::displaySmall},
        {QStringLiteral("headlineLarge"), &AppTheme::headlineLarge},
        {QStringLiteral("headlineMedium"), &AppTheme::headlineMedium},
        {QStringLiteral("headlineSmall"), &AppTheme::headlineSmall},
        {QStringLiteral("titleLarge"), &AppTheme::titleLarge},
        {QStringLiteral("titleMedium"), &AppTheme::titleMedium},
        {QStringLiteral("titleSmall"), &AppTheme::titleSmall},
        {QStringLiteral("bodyLarge"), &AppTheme::bodyLarge},
        {QStringLiteral("bodyMedium"), &AppTheme::bodyMedium},
        {QStringLiteral("bodySmall"), &AppTheme::bodySmall},
        {QStringLiteral("labelLarge"), &AppTheme::labelLarge},
        {QStringLiteral("labelMedium"), &AppTheme::labelMedium},
        {QStringLiteral("labelSmall"), &AppTheme::labelSmall},
    };
    return theme.*(styles.value(name, &AppTheme::bodyMedium));
}

} // namespace

ThemeTokens::ThemeTokens(QObject *parent)
    : QObject(parent)
    , _theme(lightTheme())
    , _primary(defaultPrimaryLight)
    , _primaryAccent(defaultAccentLight)
    , _success(QColor(0x16, 0xA3, 0x4A))
    , _warning(QColor(0xD9, 0x77, 0x06))
{
    // The target starts equal to what is shown, so that the first apply or setStatusColors with
    // these same values counts as no change.
    _target = look();
    _transition.setStartValue(0.0);
    _transition.setEndValue(1.0);
    _transition.setEasingCurve(QEasingCurve::Linear);
    connect(&_transition, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { step(value.toDouble()); });
    // The exact target replaces the last mix before the end is announced, so listeners find the
    // final colours when they hear of it.
    connect(&_transition, &QVariantAnimation::finished, this, [this] {
        show(_target);
        emit changed();
        emit transitioningChanged();
    });
}

ThemeTokens *ThemeTokens::instance()
{
    static ThemeTokens *tokens = new ThemeTokens;
    return tokens;
}

ThemeTokens *ThemeTokens::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

ThemeTokens::Look ThemeTokens::look() const
{
    // The same six values in the same order as the struct; show writes them back, so a new part of
    // the look has to be added in both places.
    return Look {_theme, _primary, _primaryAccent, _success, _warning, _grayscale};
}

void ThemeTokens::show(const Look &look)
{
    _theme = look.theme;
    _primary = look.primary;
    _primaryAccent = look.primaryAccent;
    _success = look.success;
    _warning = look.warning;
    _grayscale = look.grayscale;
}

namespace {

// An invalid colour on either side cannot be mixed, so the target is taken at once. Otherwise each
// channel, alpha included, moves in a straight line: from 0.2 to 0.6 at t 0.25 gives 0.3.
QColor mixed(const QColor &from, const QColor &to, double t)
{
    if (!from.isValid() || !to.isValid() || t >= 1.0)
        return to;
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

// Starts as a copy of the target, so font family, sizes and the dark flag switch with the first
// step and only the listed colours blend. A colour missing from these lists would jump.
AppTheme mixedTheme(const AppTheme &from, const AppTheme &to, double t)
{
    AppTheme theme = to;
    for (QColor AppTheme::*colour : {&AppTheme::text, &AppTheme::secondaryText, &AppTheme::mutedText, &AppTheme::page,
                                     &AppTheme::surface, &AppTheme::outline, &AppTheme::primary, &AppTheme::onPrimary,
                                     &AppTheme::secondary, &AppTheme::onSecondary, &AppTheme::error, &AppTheme::onError,
                                     &AppTheme::background, &AppTheme::onBackground, &AppTheme::hover,
                                     &AppTheme::highlight})
        theme.*colour = mixed(from.*colour, to.*colour, t);
    for (TextStyle AppTheme::*style : {&AppTheme::displayLarge, &AppTheme::displayMedium, &AppTheme::displaySmall,
                                       &AppTheme::headlineLarge, &AppTheme::headlineMedium, &AppTheme::headlineSmall,
                                       &AppTheme::titleLarge, &AppTheme::titleMedium, &AppTheme::titleSmall,
                                       &AppTheme::bodyLarge, &AppTheme::bodyMedium, &AppTheme::bodySmall,
                                       &AppTheme::labelLarge, &AppTheme::labelMedium, &AppTheme::labelSmall})
        (theme.*style).color = mixed((from.*style).color, (to.*style).color, t);
    return theme;
}

} // namespace

void ThemeTokens::step(double progress)
{
    // A value that arrives outside a transition must not overwrite the look on show.
    if (!transitioning())
        return;
    // The grayscale flag cannot be mixed, so it comes from the target from the first step on.
    Look blend = _target;
    blend.theme = mixedTheme(_from.theme, _target.theme, progress);
    blend.primary = mixed(_from.primary, _target.primary, progress);
    blend.primaryAccent = mixed(_from.primaryAccent, _target.primaryAccent, progress);
    blend.success = mixed(_from.success, _target.success, progress);
    blend.warning = mixed(_from.warning, _target.warning, progress);
    show(blend);
    emit changed();
}

void ThemeTokens::apply(const AppTheme &theme, const QColor &primaryColor,
                        const QColor &primaryAccentColor, bool isGrayscale, int transitionMs)
{
    // Compares with the target and not with what is shown, so repeating a request during its own
    // transition does not start it again.
    if (theme == _target.theme && primaryColor == _target.primary && primaryAccentColor == _target.primaryAccent
        && isGrayscale == _target.grayscale)
        return;
    // A transition starts from what is shown now, even in the middle of another one.
    _from = look();
    // Stopping early does not emit finished, so the old target is not shown in between.
    _transition.stop();
    _target.theme = theme;
    _target.primary = primaryColor;
    _target.primaryAccent = primaryAccentColor;
    _target.grayscale = isGrayscale;
    if (transitionMs > 0) {
        _transition.setDuration(transitionMs);
        _transition.start();
        // Told before any colour moves, so that whatever animates a colour of its own stands
        // aside from the first step.
        emit transitioningChanged();
        // Shows the starting mix without waiting for the first animation value: colours are still
        // those of _from, while fonts and flags are already the new ones.
        step(0.0);
        return;
    }
    // Also reached when a transition was under way and the new change has no duration; the stop
    // above keeps that one from going on.
    show(_target);
    changeAtOnce();
}

void ThemeTokens::changeAtOnce()
{
    // A colour's own animation would otherwise take its time to follow a theme that is
    // already there.
    _changingAtOnce = true;
    // The flag is announced before changed and withdrawn after it, so whoever reacts directly to
    // changed still finds it raised.
    emit transitioningChanged();
    emit changed();
    _changingAtOnce = false;
    emit transitioningChanged();
}

void ThemeTokens::setStatusColors(const QColor &success, const QColor &warning)
{
    if (success == _target.success && warning == _target.warning)
        return;
    // During a transition only the target moves: the next steps mix towards the new pair and the
    // end shows it. Setting the shown colours here would be undone by the next step.
    _target.success = success;
    _target.warning = warning;
    if (transitioning())
        return;
    _success = success;
    _warning = warning;
    changeAtOnce();
}

bool ThemeTokens::effects()
{
    // The renderer is chosen for the whole process before its first window.
    return !drawsWithRasterRenderer();
}

void ThemeTokens::setDarkMode(bool dark)
{
    // Asks the target, so a second call while the switch is still blending does nothing.
    if (dark == _target.theme.dark)
        return;
    // Only the font family is carried over. Seed, accents and the grayscale flag go back to the
    // default look, whatever was applied before.
    apply(buildAppTheme(QStringLiteral("default"), dark, defaultSeed, _theme.fontFamily),
          dark ? defaultPrimaryDark : defaultPrimaryLight, dark ? defaultAccentDark : defaultAccentLight, false);
}

QColor ThemeTokens::hoverFill() const { return withAlpha(_theme.text, _theme.dark ? 0.07 : 0.05); }

QColor ThemeTokens::selectedFill() const { return withAlpha(_theme.text, _theme.dark ? 0.12 : 0.08); }

QColor ThemeTokens::accentFill() const { return withAlpha(_primary, _theme.dark ? 0.24 : 0.12); }

QColor ThemeTokens::modalCard() const
{
    return _theme.dark ? QColor(0x10, 0x14, 0x15) : QColor(Qt::white);
}

QColor ThemeTokens::dialogBarrier() const { return withAlpha(Qt::black, _theme.dark ? 0.35 : 0.20); }

QColor ThemeTokens::footerBackground() const
{
    return _theme.dark ? withAlpha(QColor(0x13, 0x15, 0x22), 0.70) : withAlpha(QColor(0xF7, 0xF7, 0xF4), 0.80);
}

QColor ThemeTokens::footerDivider() const { return withAlpha(_theme.outline, 0.80); }

QColor ThemeTokens::onPrimaryButton() const
{
    return _grayscale && _theme.dark ? QColor(0x1B, 0x23, 0x25) : QColor(Qt::white);
}

QColor ThemeTokens::alpha(const QColor &color, double alpha) const { return withAlpha(color, alpha); }

void ThemeTokens::setTextScale(double scale)
{
    // Zero, negative numbers and NaN all fail the comparison and give the neutral scale of 1.
    const double next = scale > 0 ? scale : 1.0;
    if (next == _textScale)
        return;
    _textScale = next;
    emit changed();
}

QColor ThemeTokens::menuShadow() const
{
    return withAlpha(Qt::black, _theme.dark ? 0.5 : 0.18);
}

QFont ThemeTokens::textFont(const QString &style) const
{
    const TextStyle &text = styleNamed(_theme, style);
    QFont font(_theme.fontFamily);
    // QFont takes no pixel size below 1. A size of 14 at scale 1.2 is 16.8 and is set as 17; the
    // letter spacing below is not scaled.
    font.setPixelSize(qMax(1, qRound(text.size * _textScale)));
    font.setWeight(QFont::Weight(text.weight));
    if (text.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, text.letterSpacing);
    return font;
}

QColor ThemeTokens::textColor(const QString &style) const
{
    const QColor color = styleNamed(_theme, style).color;
    // A style without a valid colour of its own takes the theme's text colour.
    return color.isValid() ? color : _theme.text;
}

namespace {

// The resolution Qt's text layout turns points into pixels with, for fonts drawn on screen.
double layoutDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen the answer is 96, where 72 points make 96 pixels.
    return screen ? double(qRound(screen->logicalDotsPerInchY())) : 96.0;
}

// QFont takes whole pixel sizes only. A size with a fraction goes in as points, which the layout
// turns back into pixels at two decimals, so a 17.92 px heading is drawn at 17.92 px, not 18.
void setPixelSizeOf(QFont &font, double pixels)
{
    // Sizes within 0.005 of a whole number count as whole, since two decimals could not tell them
    // apart. At 96 dpi, 17.92 pixels go in as 17.92 × 72 / 96 = 13.44 points.
    const double whole = std::round(pixels);
    if (std::abs(pixels - whole) < 0.005)
        font.setPixelSize(int(whole));
    else
        font.setPointSizeF(pixels * 72.0 / layoutDpi());
}

} // namespace

double ThemeTokens::pixelSizeOf(const QFont &font)
{
    // A font set in points reports -1 pixels and is converted back: 13.44 points at 96 dpi give
    // 17.92. Rounding to two decimals removes the remainder of the division.
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return std::round(font.pointSizeF() * layoutDpi() / 72.0 * 100) / 100;
}

QFont ThemeTokens::styled(const QFont &style, const QVariantMap &changes) const
{
    QFont font = style;
    // The map runs in the order of its keys, not as written. The result does not depend on it,
    // because the scale is taken from the style passed in and not from the half-changed font.
    // Unknown keys, a scale of zero or less and an empty family are passed over.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString &key = it.key();
        const QVariant &value = it.value();
        if (key == u"weight")
            font.setWeight(QFont::Weight(value.toInt()));
        else if (key == u"letterSpacing")
            font.setLetterSpacing(QFont::AbsoluteSpacing, value.toDouble());
        else if (key == u"strikeout")
            font.setStrikeOut(value.toBool());
        else if (key == u"italic")
            font.setItalic(value.toBool());
        else if (key == u"underline")
            font.setUnderline(value.toBool());
        else if (key == u"capitalization")
            font.setCapitalization(QFont::Capitalization(value.toInt()));
        else if (key == u"scale" && value.toDouble() > 0)
            setPixelSizeOf(font, std::max(1.0, pixelSizeOf(style) * value.toDouble()));
        // Only for a text that shows a family itself (the font choice draws each family in its
        // own face); every other text keeps the theme's.
        else if (key == u"family" && !value.toString().isEmpty())
            font.setFamily(value.toString());
    }
    return font;
}

namespace {

double channel(double c)
{
    // Undoes the sRGB curve, so that the weighted sum in luminance adds up amounts of light.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &color)
{
    // The weights add up to 1, which puts black at 0 and white at 1. Alpha plays no part.
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

double ThemeTokens::contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour is always on top, so the order of the arguments does not matter. The
    // result runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white, and the added
    // 0.05 avoids a division by zero.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ThemeTokens::readableOn(const QColor &color, const QColor &background)
{
    // The usual minimum contrast for normal text. The luminance limit of 0.18 used below lies
    // about where black and white contrast equally with a background, at roughly 4.6 each, so the
    // chosen direction can reach it.
    constexpr double wanted = 4.5;
    // An invalid colour and one that is already readable come back unchanged.
    if (!color.isValid() || !background.isValid() || contrast(color, background) >= wanted)
        return color;
    // Towards black on a light background, towards white on a dark one, in small steps of
    // lightness, keeping hue and saturation.
    const bool darken = luminance(background) > 0.18;
    float h = 0, s = 0, l = 0, a = 0;
    color.getHslF(&h, &s, &l, &a);
    QColor step = color;
    // A hundred steps of 0.01 cover the whole range of lightness, so at worst the colour ends at
    // black or white, and the count ends the loop in any case.
    for (int i = 0; i < 100 && contrast(step, background) < wanted; ++i) {
        l = std::clamp(l + (darken ? -0.01f : 0.01f), 0.0f, 1.0f);
        step = QColor::fromHslF(h, s, l, a);
    }
    return step;
}

} // namespace kirt
