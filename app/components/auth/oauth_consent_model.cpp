/*
 * Runs the consent screen on top of the request that AppState loads and holds. start() remembers
 * the authorization id and calls open(); allow() and deny() send the answer through approve() and
 * refuse(), and leave() hands the resulting address to _openUrl or goes home. What the screen
 * shows is derived from AppState on each read, so a single changed() signal refreshes it all. When
 * the router reports another id on the same route, followLocation() resets the flags and starts
 * again.
 */
#include "oauth_consent_model.h"

#include "app_translations.h"
#include "functions/oauth_consent_values.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/backend_client.h"
#include "integrations/product_addresses.h"
#include "models/oauth_consent_request.h"

#include <QCoroTask>
#include <QDesktopServices>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

bool germanViews()
{
    return TextLookup::instance()->isGerman();
}

} // namespace

bool mayOpenConsentRedirect(const QString &address)
{
    // A scheme is required, so a relative "callback" is refused while "app:done" passes. Only the
    // listed schemes are blocked, because an assistant's own program may register a scheme of its
    // own. Strict parsing rejects malformed text instead of repairing it.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    if (address.trimmed().isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return false;
    static const QStringList refused {u"javascript"_s, u"data"_s, u"file"_s, u"blob"_s};
    return !refused.contains(url.scheme().toLower());
}

OAuthConsentModel::OAuthConsentModel(QObject *parent)
    : OAuthConsentModel(AppState::of(), nullptr, [](const QUrl &url) { return QDesktopServices::openUrl(url); }, parent)
{
}

OAuthConsentModel::OAuthConsentModel(AppState *state, AppRouter *router, UrlOpener openUrl, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
    , _openUrl(std::move(openUrl))
{
    // The getters read AppState directly, so its changes are passed on as this model's own; a
    // language switch below does the same for the translated texts.
    if (_state)
        connect(_state, &AppState::changed, this, &OAuthConsentModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &OAuthConsentModel::changed);
}

OAuthConsentModel::~OAuthConsentModel() = default;

AppRouter *OAuthConsentModel::router() const
{
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void OAuthConsentModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    // Drops the old router's connection to followLocation(), so its moves no longer restart this
    // screen.
    if (_router)
        disconnect(_router, nullptr, this, nullptr);
    _router = router;
    emit changed();
}

void OAuthConsentModel::followLocation()
{
    const AppRouter *route = router();
    // Other routes, and moves that keep the same id, must not reload the request: a reload would
    // discard the user's write choice.
    if (!_started || !route || route->path() != u"/oauth-consent"_s || authorizationId() == _openedId)
        return;
    // start() returns at once while this is set, so it has to be cleared before the call below.
    _started = false;
    _leaving = false;
    // Write access chosen for the previous request must not carry over to the next one.
    _canWrite = false;
    emit changed();
    start();
}

QString OAuthConsentModel::authorizationId() const
{
    const AppRouter *route = router();
    return route ? route->queryValue(u"authorization_id"_s) : QString();
}

bool OAuthConsentModel::guest() const
{
    const BackendClient *client = _state ? _state->client() : nullptr;
    return client && client->isAnonymousSession();
}

bool OAuthConsentModel::waiting() const
{
    // A guest gets an error instead of a spinner, as nothing is loaded for one.
    if (guest() || !_state)
        return false;
    const std::optional<OAuthConsentRequest> request = _state->oauthConsentRequest();
    // A request granted before counts as waiting, so the question does not appear in the moment
    // before open() leaves with its address.
    return _state->oauthConsentLoading() || _leaving || (request && request->alreadyGranted());
}

bool OAuthConsentModel::requestShown() const
{
    return !guest() && !waiting() && _state && _state->oauthConsentRequest().has_value();
}

bool OAuthConsentModel::busy() const
{
    return _state && _state->oauthConsentBusy();
}

QString OAuthConsentModel::errorKey() const
{
    // The guest error comes first, ahead of whatever error AppState holds.
    if (guest())
        return u"oauth_consent_guest"_s;
    return _state ? _state->oauthConsentErrorKey() : QString();
}

QString OAuthConsentModel::errorText() const
{
    const QString key = errorKey();
    return key.isEmpty() ? QString() : AppTranslations::t(key, germanViews());
}

QString OAuthConsentModel::title() const
{
    const std::optional<OAuthConsentRequest> request = _state ? _state->oauthConsentRequest() : std::nullopt;
    QString name = request ? request->clientName.trimmed() : QString();
    // A name made only of spaces is empty after trimming and gets the unnamed text too, so the
    // title does not show a gap.
    if (name.isEmpty())
        name = AppTranslations::t(u"oauth_consent_unnamed_client"_s, germanViews());
    return AppTranslations::t(u"oauth_consent_title"_s, germanViews(), {{u"name"_s, name}});
}

QString OAuthConsentModel::accountLine() const
{
    const std::optional<OAuthConsentRequest> request = _state ? _state->oauthConsentRequest() : std::nullopt;
    if (!request || request->email.isEmpty())
        return {};
    return AppTranslations::t(u"oauth_consent_account"_s, germanViews(), {{u"email"_s, request->email}});
}

QString OAuthConsentModel::destinationLabel() const
{
    const std::optional<OAuthConsentRequest> request = _state ? _state->oauthConsentRequest() : std::nullopt;
    return request ? oauthRedirectLabel(request->redirectUri) : QString();
}

QString OAuthConsentModel::destinationTrust() const
{
    const std::optional<OAuthConsentRequest> request = _state ? _state->oauthConsentRequest() : std::nullopt;
    // Without a request an empty address is judged, and a result that is neither known nor local
    // ends as "unknown".
    const OAuthRedirectTrust trust = oauthRedirectTrust(
        request ? request->redirectUri : QString(), ProductAddresses::fromBuild().assistantHosts);
    switch (trust) {
    case OAuthRedirectTrust::known:
        return u"known"_s;
    case OAuthRedirectTrust::local:
        return u"local"_s;
    case OAuthRedirectTrust::unknown:
        break;
    }
    return u"unknown"_s;
}

void OAuthConsentModel::setCanWrite(bool canWrite)
{
    if (_canWrite == canWrite)
        return;
    _canWrite = canWrite;
    emit changed();
}

void OAuthConsentModel::start()
{
    if (_started || !_state)
        return;
    _started = true;
    // Stored before the guest check, so followLocation() can tell a new id from this one for
    // guests as well. The unique connection below keeps a restart from connecting the same slot
    // twice.
    _openedId = authorizationId();
    // The screen stays when only the request changes: a later request is loaded in its place.
    if (AppRouter *route = router())
        connect(route, &AppRouter::locationChanged, this, &OAuthConsentModel::followLocation, Qt::UniqueConnection);
    // Guests cannot consent: nothing is asked of the backend for them.
    if (guest())
        return;
    open();
}

QCoro::Task<void> OAuthConsentModel::open()
{
    const QPointer<OAuthConsentModel> self(this);
    const QString id = authorizationId();
    co_await _state->loadOAuthConsent(id);
    // Both the screen and AppState may be gone after the wait, so each is checked before the
    // request is read.
    if (!self || !_state)
        co_return;
    const std::optional<OAuthConsentRequest> request = _state->oauthConsentRequest();
    // Granted before: the client gets its answer without another question.
    if (request && request->alreadyGranted())
        leave(request->redirectUrl);
}

void OAuthConsentModel::allow()
{
    // requestShown() turns false once _leaving is set and busy() covers an answer under way, so a
    // second click sends nothing.
    if (!requestShown() || busy())
        return;
    approve(_canWrite);
}

void OAuthConsentModel::deny()
{
    if (!requestShown() || busy())
        return;
    refuse();
}

// Takes the choice by value, so the answer sent is the one that stood when allow() was called.
QCoro::Task<void> OAuthConsentModel::approve(bool canWrite)
{
    const QPointer<OAuthConsentModel> self(this);
    const QString address = co_await _state->approveOAuthConsent(canWrite);
    // A failure leaves the request on screen with the controller's error.
    if (self && !address.isEmpty())
        leave(address);
}

QCoro::Task<void> OAuthConsentModel::refuse()
{
    const QPointer<OAuthConsentModel> self(this);
    const QString address = co_await _state->denyOAuthConsent();
    // The error key decides here, not the address: a refusal that succeeds with an empty address
    // still reaches leave(), which then goes home.
    if (!self || !_state || !_state->oauthConsentErrorKey().isEmpty())
        co_return;
    leave(address);
}

void OAuthConsentModel::leave(const QString &address)
{
    // An address that would run or show something itself is never handed on; the answer has
    // reached the backend all the same.
    if (!mayOpenConsentRedirect(address)) {
        goHome();
        return;
    }
    // Set before the address is opened: waiting() becomes true and hides the request, so it cannot
    // be answered again. followLocation() clears it for a later request.
    _leaving = true;
    emit changed();
    if (_openUrl)
        _openUrl(QUrl(address.trimmed(), QUrl::StrictMode));
}

void OAuthConsentModel::toBoard()
{
    goHome();
}

void OAuthConsentModel::goHome()
{
    if (AppRouter *target = router())
        target->go(u"/home-page"_s);
}

} // namespace kirt
