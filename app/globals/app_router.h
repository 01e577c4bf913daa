#pragma once

#include "integrations/backend_client.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace kirt {

// What the router's guard asks before a navigation. Every read is synchronous.
struct RouterGuardServices {
    // Whether a session exists; an exception counts as signed out.
    std::function<bool()> hasSession;
    // The session still owes its second factor.
    std::function<bool()> isChallengePending;
    std::function<void(const QString &authorizationId)> rememberConsent;
    std::function<std::optional<QString>()> peekConsent;
    std::function<void()> clearConsent;

    // The process's backend client, second-factor state and pending consent on the real clock.
    static RouterGuardServices process();
};

// Where the user must go instead of `location` (a path with its query), or none to let the
// navigation proceed: sign-in, the second-factor challenge, a consent request interrupted by
// sign-in, or the home page.
std::optional<QString> routerRedirect(const QString &location, const RouterGuardServices &services);

// Tells the router to run its guard again when the sign-in state changes: a new session or the
// end of one. A token refresh that keeps the session, and a password-recovery link (whose
// screen asks for the new password itself), do not.
class AuthRouterRefresh : public QObject {
    Q_OBJECT
public:
    // Without a client it never signals.
    explicit AuthRouterRefresh(BackendClient *client, QObject *parent = nullptr);

    bool hadSession() const { return _hadSession; }

signals:
    void refreshRequested();

private:
    void onAuthEvent(AuthChangeEvent event);

    QPointer<BackendClient> _client;
    bool _hadSession = false;
};

// The app's routes: maps its eight paths to their screens, runs the guard before every
// navigation (at most 5 chained redirects) and again when AuthRouterRefresh asks.
class AppRouter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The router is the process's one; read it from the app root")
    Q_PROPERTY(QString location READ location NOTIFY locationChanged)
    Q_PROPERTY(QString path READ path NOTIFY locationChanged)
    Q_PROPERTY(QString screen READ screen NOTIFY locationChanged)
public:
    static constexpr int redirectLimit = 5;

    // The router starts at initialLocation ("/home-page" when it is "/" or empty).
    explicit AppRouter(RouterGuardServices services, const QString &initialLocation = {}, QObject *parent = nullptr);

    // The process's router, created on first use with the process's services and listening to
    // the process's backend client.
    static AppRouter *instance();

    // The screen shown for a path, named as its view; empty for a path the router does not
    // know.
    static QString screenFor(const QString &path);

    QString location() const { return _location; }
    QString path() const;
    QString screen() const { return screenFor(path()); }
    // A query parameter of the current location, "" when absent.
    Q_INVOKABLE QString queryValue(const QString &name) const;

    // Replaces the current location, after the guard.
    Q_INVOKABLE void go(const QString &location);
    // Runs the guard for the current location again.
    Q_INVOKABLE void refresh();
    void listen(AuthRouterRefresh *refresh);

signals:
    void locationChanged();

private:
    RouterGuardServices _services;
    QString _location;
};

} // namespace kirt
