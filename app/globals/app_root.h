#pragma once

#include "globals/app_theme.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace kirt {

class AppRouter;
class AppState;
class ThemeTokens;

// The locale every screen gets for the app's language: de_DE for "de", en_GB for any other
// language, an unset one included.
QString appLocaleName(const QString &language);

// The app root's model: follows the application state's language, UI scale, font and theme,
// and names the screen the router shows. A change takes effect on the next frame, without a
// restart.
class AppRoot : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("globals/app_router.h")
    QML_ELEMENT
    Q_PROPERTY(kirt::AppRouter *router READ router CONSTANT)
    Q_PROPERTY(QString localeName READ localeName NOTIFY changed)
    Q_PROPERTY(double textScale READ textScale NOTIFY changed)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY changed)
    Q_PROPERTY(int basePixelSize READ basePixelSize NOTIFY changed)
    Q_PROPERTY(QUrl screenSource READ screenSource NOTIFY changed)
    Q_PROPERTY(int themeTransitionMs MEMBER themeTransitionMs CONSTANT)
public:
    // The body text size at a UI scale of 1.
    static constexpr int baseTextPixels = 15;
    static constexpr int themeTransitionMs = 200;

    // On the process's state, router and design tokens.
    explicit AppRoot(QObject *parent = nullptr);
    AppRoot(AppState *state, AppRouter *router, ThemeTokens *tokens, QObject *parent = nullptr);

    AppRouter *router() const { return _router; }
    QString localeName() const { return _localeName; }
    double textScale() const { return _textScale; }
    QString fontFamily() const { return _fontFamily; }
    // Text sizes are pixel sizes scaled by the UI scale alone: the system's text scale does not
    // enter.
    int basePixelSize() const { return scaledPixels(baseTextPixels); }
    Q_INVOKABLE int scaledPixels(int pixels) const;
    QUrl screenSource() const;

    // The QML file of a routed screen; an empty page for a screen the app does not have.
    static QUrl screenSourceFor(const QString &screen);

signals:
    void changed();

private:
    void follow();

    QPointer<AppState> _state;
    QPointer<AppRouter> _router;
    QPointer<ThemeTokens> _tokens;
    QString _localeName;
    double _textScale = 1.0;
    QString _fontFamily;
    AppTheme _theme;
    bool _themeApplied = false;
};

} // namespace kirt
