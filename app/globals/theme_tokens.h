#pragma once

#include "globals/app_theme.h"
#include "globals/kirt_shadow.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The current theme and the design tokens, as the views read them: colour roles, the kit's
// fills, shadows, radii and timings. One instance for the whole run; whoever owns the appearance
// pushes each new theme and its derived accent colours in, and every binding follows.
class ThemeTokens : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON

    Q_PROPERTY(bool isDarkMode READ isDarkMode WRITE setDarkMode NOTIFY changed)
    Q_PROPERTY(bool isGrayscale READ isGrayscale NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    // The user's UI scale, by which every text style is enlarged.
    Q_PROPERTY(double textScale READ textScale NOTIFY changed)
    // The shadow under popup menus.
    Q_PROPERTY(QColor menuShadow READ menuShadow NOTIFY changed)

    Q_PROPERTY(QColor textPrimary READ textPrimary NOTIFY changed)
    Q_PROPERTY(QColor textSecondary READ textSecondary NOTIFY changed)
    Q_PROPERTY(QColor textMuted READ textMuted NOTIFY changed)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed)
    Q_PROPERTY(QColor card READ card NOTIFY changed)
    Q_PROPERTY(QColor page READ page NOTIFY changed)
    Q_PROPERTY(QColor hoverFill READ hoverFill NOTIFY changed)
    Q_PROPERTY(QColor selectedFill READ selectedFill NOTIFY changed)
    Q_PROPERTY(QColor accentFill READ accentFill NOTIFY changed)
    Q_PROPERTY(QColor primary READ primary NOTIFY changed)
    Q_PROPERTY(QColor primaryAccent READ primaryAccent NOTIFY changed)
    Q_PROPERTY(QColor danger READ danger NOTIFY changed)
    Q_PROPERTY(QColor success READ success NOTIFY changed)
    Q_PROPERTY(QColor warning READ warning NOTIFY changed)

    // Colours of the dialog frames.
    Q_PROPERTY(QColor modalCard READ modalCard NOTIFY changed)
    Q_PROPERTY(QColor dialogBarrier READ dialogBarrier NOTIFY changed)
    Q_PROPERTY(QColor footerBackground READ footerBackground NOTIFY changed)
    Q_PROPERTY(QColor footerDivider READ footerDivider NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryButton READ onPrimaryButton NOTIFY changed)
    Q_PROPERTY(double backdropStrength READ backdropStrength NOTIFY changed)

    Q_PROPERTY(kirt::Shadow overlayShadow READ overlayShadow NOTIFY changed)
    Q_PROPERTY(kirt::Shadow modalShadow READ modalShadow NOTIFY changed)
    Q_PROPERTY(kirt::Shadow raisedShadow READ raisedShadow NOTIFY changed)

    // Shapes and timings.
    Q_PROPERTY(int radiusControl MEMBER radiusControl CONSTANT)
    Q_PROPERTY(int radiusCard MEMBER radiusCard CONSTANT)
    Q_PROPERTY(int radiusModal MEMBER radiusModal CONSTANT)
    Q_PROPERTY(int radiusPill MEMBER radiusPill CONSTANT)
    Q_PROPERTY(int hoverMs MEMBER hoverMs CONSTANT)
    Q_PROPERTY(int unfoldMs MEMBER unfoldMs CONSTANT)
    Q_PROPERTY(int tooltipDelayMs MEMBER tooltipDelayMs CONSTANT)

public:
    static constexpr int radiusControl = 8;
    static constexpr int radiusCard = 12;
    static constexpr int radiusModal = 16;
    static constexpr int radiusPill = 999;
    static constexpr int hoverMs = 120;
    static constexpr int unfoldMs = 200;
    static constexpr int tooltipDelayMs = 800;

    static ThemeTokens *instance();
    static ThemeTokens *create(QQmlEngine *, QJSEngine *);

    const AppTheme &theme() const { return _theme; }

    // Installs a new theme with the accent colours derived from the same appearance.
    void apply(const AppTheme &theme, const QColor &primaryColor, const QColor &primaryAccentColor,
               bool isGrayscale);
    void setStatusColors(const QColor &success, const QColor &warning);
    // Switches between the light and dark theme of the default appearance.
    void setDarkMode(bool dark);

    bool isDarkMode() const { return _theme.dark; }
    bool isGrayscale() const { return _grayscale; }
    QString fontFamily() const { return _theme.fontFamily; }
    QColor textPrimary() const { return _theme.text; }
    QColor textSecondary() const { return _theme.secondaryText; }
    QColor textMuted() const { return _theme.bodySmall.color.isValid() ? _theme.bodySmall.color : _theme.text; }
    QColor divider() const { return _theme.outline; }
    QColor card() const { return _theme.surface; }
    QColor page() const { return _theme.page; }
    QColor hoverFill() const;
    QColor selectedFill() const;
    QColor accentFill() const;
    QColor primary() const { return _primary; }
    QColor primaryAccent() const { return _primaryAccent; }
    QColor danger() const { return _theme.error; }
    QColor success() const { return _success; }
    QColor warning() const { return _warning; }
    QColor modalCard() const;
    QColor dialogBarrier() const;
    QColor footerBackground() const;
    QColor footerDivider() const;
    QColor onPrimaryButton() const;
    double backdropStrength() const { return _theme.dark ? 0.32 : 0.14; }
    Shadow overlayShadow() const { return KirtShadow::overlay(_theme.dark); }
    Shadow modalShadow() const { return KirtShadow::modal(_theme.dark); }
    Shadow raisedShadow() const { return KirtShadow::raised(_theme.dark); }

    double textScale() const { return _textScale; }
    // Scales every text style; a scale that is not positive counts as 1.
    void setTextScale(double scale);
    QColor menuShadow() const;
    // A named text style of the theme ("displayLarge" to "labelSmall") as a font: the theme's
    // family, the style's weight and letter spacing and its size times the text scale, in
    // pixels, so that the system's text scale does not enter. An unknown name gives
    // "bodyMedium".
    Q_INVOKABLE QFont textFont(const QString &style) const;
    Q_INVOKABLE QColor textColor(const QString &style) const;

    Q_INVOKABLE kirt::Shadow ringShadow(const QColor &color) const { return KirtShadow::ring(color); }
    // `color` at `alpha`: for tints that the views lay over a surface.
    Q_INVOKABLE QColor alpha(const QColor &color, double alpha) const;

signals:
    void changed();

private:
    explicit ThemeTokens(QObject *parent = nullptr);

    AppTheme _theme;
    QColor _primary;
    QColor _primaryAccent;
    QColor _success;
    QColor _warning;
    bool _grayscale = false;
    double _textScale = 1.0;
};

} // namespace kirt
