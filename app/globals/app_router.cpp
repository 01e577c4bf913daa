/*
 * Decides which screen the user may reach. A navigation enters through go(), which asks
 * routerRedirect() about the target, follows the answer and asks again until the guard lets a
 * target through, then stores that location and signals it. The guard keeps no state of its own:
 * session, second factor and pending consent are read through the functions in
 * RouterGuardServices. AuthRouterRefresh watches the backend client and, when a session appears or
 * ends, has refresh() send the current location through the same loop.
 */
#include "globals/app_router.h"

#include "globals/pending_oauth_consent.h"
#include "integrations/mfa_service.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"

#include <QDebug>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Paths are compared exactly by both the table and the guard, so "/auth/" does not count as
// "/auth".
const QString homePath = u"/home-page"_s;
const QString authPath = u"/auth"_s;
const QString mfaPath = u"/mfa"_s;
const QString demoPath = u"/demo"_s;
const QString googleLoginPath = u"/google-login"_s;
const QString consentPath = u"/oauth-consent"_s;
const QString authorizationIdParameter = u"authorization_id"_s;

struct Route {
    QString path;
    QString screen;
};

const QList<Route> &routes()
{
    static const QList<Route> table {
        {homePath, u"HomePage"_s},
        {authPath, u"AuthScreen"_s},
        {mfaPath, u"MfaChallengeScreen"_s},
        {demoPath, u"GuestStartScreen"_s},
        {googleLoginPath, u"GoogleLoginScreen"_s},
        {u"/m365-connected"_s, u"M365ConnectedScreen"_s},
        {u"/google-connected"_s, u"GoogleConnectedScreen"_s},
        {consentPath, u"OAuthConsentScreen"_s},
    };
    return table;
}

// A location is a relative URL, a path with an optional query; parsing it as a whole keeps the
// query out of path comparisons.
QUrl asUrl(const QString &location)
{
    return QUrl(location, QUrl::TolerantMode);
}

// An absent function and a throwing one both read as signed out, so a failed read leads to sign-in
// and not to a protected screen.
bool sessionExists(const RouterGuardServices &services)
{
    if (!services.hasSession)
        return false;
    try {
        return services.hasSession();
    } catch (...) {
        return false;
    }
}

} // namespace

RouterGuardServices RouterGuardServices::process()
{
    RouterGuardServices services;
    services.hasSession = [] { return SupabaseService::requireClient().hasSession(); };
    services.isChallengePending = [] { return MfaService::isChallengePending(); };
    services.rememberConsent = [](const QString &id) { PendingOAuthConsent::remember(id, clockNow()); };
    services.peekConsent = [] { return PendingOAuthConsent::peek(clockNow()); };
    services.clearConsent = [] { PendingOAuthConsent::clear(); };
    return services;
}

// The order of the checks is the priority: session, second factor, pending consent, then the
// screens that make no sense once signed in. The result is one step only; go() asks again for the
// new target.
std::optional<QString> routerRedirect(const QString &location, const RouterGuardServices &services)
{
    const QUrl url = asUrl(location);
    const QString path = url.path();
    if (!sessionExists(services)) {
        if (path == consentPath) {
            const QString id = QUrlQuery(url).queryItemValue(authorizationIdParameter, QUrl::FullyDecoded);
            // The id would be lost with the redirect to sign-in, so it is stored first; a request
            // without an id leaves nothing to resume.
            if (!id.isEmpty() && services.rememberConsent)
                services.rememberConsent(id);
            return authPath;
        }
        // Unknown paths are refused here too while signed out.
        if (path != authPath && path != demoPath && path != googleLoginPath)
            return authPath;
        return std::nullopt;
    }
    // Comes before the consent check, so a remembered consent is neither read nor cleared until
    // the challenge is done.
    if (services.isChallengePending && services.isChallengePending())
        return path == mfaPath ? std::nullopt : std::optional<QString>(mfaPath);
    // Excluding the consent path ends the chain: the target built below passes this check on the
    // next round.
    if (path != consentPath && services.peekConsent) {
        if (const std::optional<QString> id = services.peekConsent()) {
            // Cleared before the redirect so the consent is resumed once; otherwise leaving its
            // screen would lead straight back to it.
            if (services.clearConsent)
                services.clearConsent();
            QUrl target(consentPath);
            QUrlQuery query;
            // The id is encoded before it enters the query, so an "&" inside it becomes %26 and
            // does not start a new parameter.
            query.addQueryItem(authorizationIdParameter, QString::fromUtf8(QUrl::toPercentEncoding(*id)));
            target.setQuery(query);
            return target.toString(QUrl::FullyEncoded);
        }
    }
    if (path == authPath || path == demoPath || path == mfaPath || path == googleLoginPath)
        return homePath;
    return std::nullopt;
}

AuthRouterRefresh::AuthRouterRefresh(BackendClient *client, QObject *parent)
    : QObject(parent)
    , _client(client)
{
    if (!client)
        return;
    // The starting value lets the first event be judged as a change or not.
    _hadSession = client->hasSession();
    connect(client, &BackendClient::authStateChanged, this, &AuthRouterRefresh::onAuthEvent);
}

void AuthRouterRefresh::onAuthEvent(AuthChangeEvent event)
{
    const bool hasSession = _client && _client->hasSession();
    const bool changed = hasSession != _hadSession;
    // Updated even for a password recovery, whose new session is thereby absorbed: a later token
    // refresh compares true with true and stays silent.
    _hadSession = hasSession;
    if (changed && event != AuthChangeEvent::PasswordRecovery)
        emit refreshRequested();
}

AppRouter::AppRouter(RouterGuardServices services, const QString &initialLocation, QObject *parent)
    : QObject(parent)
    , _services(std::move(services))
{
    const QString start = initialLocation.isEmpty() || initialLocation == u"/"_s ? homePath : initialLocation;
    go(start);
}

AppRouter *AppRouter::instance()
{
    static AppRouter *router = [] {
        auto *created = new AppRouter(RouterGuardServices::process());
        // The refresher is a child of the router and lives as long as it does.
        created->listen(new AuthRouterRefresh(SupabaseService::client(), created));
        return created;
    }();
    return router;
}

QString AppRouter::screenFor(const QString &path)
{
    for (const Route &route : routes()) {
        if (route.path == path)
            return route.screen;
    }
    return {};
}

QString AppRouter::path() const
{
    return asUrl(_location).path();
}

QString AppRouter::queryValue(const QString &name) const
{
    return QUrlQuery(asUrl(_location)).queryItemValue(name, QUrl::FullyDecoded);
}

void AppRouter::go(const QString &location)
{
    QString target = location;
    for (int redirects = 0;; ++redirects) {
        const std::optional<QString> next = routerRedirect(target, _services);
        // A redirect to the target itself counts as settled.
        if (!next || *next == target)
            break;
        // With a limit of 5 the guard runs at most six times; a sixth redirect abandons the
        // navigation and leaves the location unchanged.
        if (redirects >= redirectLimit) {
            // A loop of redirects: stay where we are rather than show a screen the guard refused.
            qDebug().noquote() << "Router: too many redirects from" << location;
            return;
        }
        target = *next;
    }
    // An unchanged location emits nothing, so a refresh that confirms the current screen does not
    // disturb it.
    if (target == _location)
        return;
    _location = target;
    emit locationChanged();
}

void AppRouter::refresh()
{
    go(_location);
}

void AppRouter::listen(AuthRouterRefresh *refresh)
{
    connect(refresh, &AuthRouterRefresh::refreshRequested, this, &AppRouter::refresh);
}

} // namespace kirt
