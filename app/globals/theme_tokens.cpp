#include "globals/theme_tokens.h"

#include "functions/hsl_color.h"
#include "globals/qml_singleton.h"

#include <QHash>
#include <QQmlEngine>

namespace kirt {
namespace {

const QColor defaultSeed(0x0E, 0x64, 0x70);
// The accent colours that the default appearance derives from its base colour.
const QColor defaultPrimaryLight(0x0E, 0x64, 0x70);
const QColor defaultAccentLight(0x18, 0x7D, 0x8B);
const QColor defaultPrimaryDark(0x18, 0x7D, 0x8B);
const QColor defaultAccentDark(0x4F, 0xB3, 0xBF);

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
}

ThemeTokens *ThemeTokens::instance()
{
    static ThemeTokens *tokens = new ThemeTokens;
    return tokens;
}

ThemeTokens *ThemeTokens::create(QQmlEngine *, QJSEngine *) { return sharedWithQml(instance()); }

void ThemeTokens::apply(const AppTheme &theme, const QColor &primaryColor,
                        const QColor &primaryAccentColor, bool isGrayscale)
{
    if (theme == _theme && primaryColor == _primary && primaryAccentColor == _primaryAccent
        && isGrayscale == _grayscale)
        return;
    _theme = theme;
    _primary = primaryColor;
    _primaryAccent = primaryAccentColor;
    _grayscale = isGrayscale;
    emit changed();
}

void ThemeTokens::setStatusColors(const QColor &success, const QColor &warning)
{
    if (success == _success && warning == _warning)
        return;
    _success = success;
    _warning = warning;
    emit changed();
}

void ThemeTokens::setDarkMode(bool dark)
{
    if (dark == _theme.dark)
        return;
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
    font.setPixelSize(qMax(1, qRound(text.size * _textScale)));
    font.setWeight(QFont::Weight(text.weight));
    if (text.letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, text.letterSpacing);
    return font;
}

QColor ThemeTokens::textColor(const QString &style) const
{
    const QColor color = styleNamed(_theme, style).color;
    return color.isValid() ? color : _theme.text;
}

} // namespace kirt
