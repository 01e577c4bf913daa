#pragma once

#include "globals/app_theme.h"
#include "globals/kirt_shadow.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QVariantAnimation>
#include <QVariantMap>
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
    // The theme's text styles as fonts (family, weight, spacing and the size times the UI scale):
    // every text of the views takes its font from one of them.
    Q_PROPERTY(QFont displayLarge READ displayLarge NOTIFY changed)
    Q_PROPERTY(QFont displayMedium READ displayMedium NOTIFY changed)
    Q_PROPERTY(QFont displaySmall READ displaySmall NOTIFY changed)
    Q_PROPERTY(QFont headlineLarge READ headlineLarge NOTIFY changed)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium NOTIFY changed)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall NOTIFY changed)
    Q_PROPERTY(QFont titleLarge READ titleLarge NOTIFY changed)
    Q_PROPERTY(QFont titleMedium READ titleMedium NOTIFY changed)
    Q_PROPERTY(QFont titleSmall READ titleSmall NOTIFY changed)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge NOTIFY changed)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium NOTIFY changed)
    Q_PROPERTY(QFont bodySmall READ bodySmall NOTIFY changed)
    Q_PROPERTY(QFont labelLarge READ labelLarge NOTIFY changed)
    Q_PROPERTY(QFont labelMedium READ labelMedium NOTIFY changed)
    Q_PROPERTY(QFont labelSmall READ labelSmall NOTIFY changed)
    // A change of theme is under way, at once or over a transition: every colour moves from the
    // old theme to the new one. Colours that animate on their own stand aside meanwhile.
    Q_PROPERTY(bool transitioning READ transitioning NOTIFY transitioningChanged)
    // Whether the windows' renderer draws shader effects: the blur behind dialogs and the masks
    // of rounded cards and pictures. Qt Quick's raster renderer ignores them, and a layer with
    // such an effect would then show nothing; the views then draw their plain forms instead.
    Q_PROPERTY(bool effects READ effects CONSTANT)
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
    // The warning colour for small text: darkened (lightened in dark mode) just enough to stand
    // at 4.5:1 against the card colour.
    Q_PROPERTY(QColor warningText READ warningText NOTIFY changed)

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

    // Installs a new theme with the accent colours derived from the same appearance. With
    // `transitionMs` above 0 every colour moves to the new one over that time (linearly), so a
    // switch of theme changes the whole screen together; otherwise at once.
    void apply(const AppTheme &theme, const QColor &primaryColor, const QColor &primaryAccentColor,
               bool isGrayscale, int transitionMs = 0);
    void setStatusColors(const QColor &success, const QColor &warning);
    bool transitioning() const { return _changingAtOnce || _transition.state() == QAbstractAnimation::Running; }
    static bool effects();
    // The theme being moved to (the current one when none is under way).
    const AppTheme &targetTheme() const { return _target.theme; }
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
    QColor warningText() const { return readableOn(_warning, _theme.surface); }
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
    // A style's font with a few of its traits changed: "weight", "letterSpacing", "strikeout",
    // "italic", "underline", "capitalization", and "scale", a factor on the scaled size for the
    // few texts that grow with their tile. Family and UI scale stay the style's.
    // A scale that gives a size with a fraction keeps it (a heading at 14 × 1.28 is 17.92 px).
    Q_INVOKABLE QFont styled(const QFont &style, const QVariantMap &changes) const;
    // The size of a font in pixels, with the fraction a scaled style may have.
    static double pixelSizeOf(const QFont &font);
    QFont displayLarge() const { return textFont(QStringLiteral("displayLarge")); }
    QFont displayMedium() const { return textFont(QStringLiteral("displayMedium")); }
    QFont displaySmall() const { return textFont(QStringLiteral("displaySmall")); }
    QFont headlineLarge() const { return textFont(QStringLiteral("headlineLarge")); }
    QFont headlineMedium() const { return textFont(QStringLiteral("headlineMedium")); }
    QFont headlineSmall() const { return textFont(QStringLiteral("headlineSmall")); }
    QFont titleLarge() const { return textFont(QStringLiteral("titleLarge")); }
    QFont titleMedium() const { return textFont(QStringLiteral("titleMedium")); }
    QFont titleSmall() const { return textFont(QStringLiteral("titleSmall")); }
    QFont bodyLarge() const { return textFont(QStringLiteral("bodyLarge")); }
    QFont bodyMedium() const { return textFont(QStringLiteral("bodyMedium")); }
    QFont bodySmall() const { return textFont(QStringLiteral("bodySmall")); }
    QFont labelLarge() const { return textFont(QStringLiteral("labelLarge")); }
    QFont labelMedium() const { return textFont(QStringLiteral("labelMedium")); }
    QFont labelSmall() const { return textFont(QStringLiteral("labelSmall")); }

    // `color` moved in lightness, away from `background`, until the two stand at 4.5:1 or more;
    // a colour that already does is returned as it is.
    static QColor readableOn(const QColor &color, const QColor &background);
    // The contrast ratio of two opaque colours, 1 to 21.
    static double contrast(const QColor &a, const QColor &b);

    Q_INVOKABLE kirt::Shadow ringShadow(const QColor &color) const { return KirtShadow::ring(color); }
    // `color` at `alpha`: for tints that the views lay over a surface.
    Q_INVOKABLE QColor alpha(const QColor &color, double alpha) const;

signals:
    void changed();
    void transitioningChanged();

private:
    explicit ThemeTokens(QObject *parent = nullptr);

    // Everything a colour of the views is derived from.
    struct Look {
        AppTheme theme;
        QColor primary;
        QColor primaryAccent;
        QColor success;
        QColor warning;
        bool grayscale = false;
    };
    Look look() const;
    void show(const Look &look);
    void step(double progress);
    // Tells the views of a change that takes effect at once.
    void changeAtOnce();

    Look _from;
    Look _target;
    QVariantAnimation _transition;
    bool _changingAtOnce = false;

    // What the views read now: the target, or a blend on the way to it.
    AppTheme _theme;
    QColor _primary;
    QColor _primaryAccent;
    QColor _success;
    QColor _warning;
    bool _grayscale = false;
    double _textScale = 1.0;
};

} // namespace kirt
