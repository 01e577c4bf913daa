/*
 * Drives the consent screen and the list of connected clients, with the store doing the backend
 * work and the callbacks announcing changes. Each operation sets its busy or loading flag,
 * notifies, awaits the store, then records the outcome and notifies again. Before a reply changes
 * any state it is checked against a weak pointer to _alive and, except in disconnect(), against
 * _loadGeneration, which load() and clear() raise. The consent request and the connection list
 * have separate busy flags, so work on one does not block the other.
 */
#include "globals/oauth_consent_controller.h"

#include "functions/oauth_consent_values.h"
#include "integrations/supabase_oauth_consent_store.h"

#include <QCoroTask>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

OAuthConsentController::OAuthConsentController(SupabaseOAuthConsentStore &store, StateCallbacks callbacks) :
    _store(store), _callbacks(std::move(callbacks))
{ }

// Running coroutines hold weak pointers to _alive, which expire when the member is destroyed along
// with the controller.
OAuthConsentController::~OAuthConsentController()
{
    *_alive = false;
}

void OAuthConsentController::_reportError(
    const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    _callbacks.reportError(where, error, userKey);
}

void OAuthConsentController::clear()
{
    // The other operations that compare this number are cut off too, not just load(): a late reply
    // must not fill in state that was just emptied.
    ++_loadGeneration;
    _request.reset();
    _loading = false;
    _busy = false;
    _errorKey.clear();
    _connections.clear();
    _connectionsLoaded = false;
    _connectionsBusy = false;
}

QCoro::Task<void> OAuthConsentController::load(QString authorizationId)
{
    const std::weak_ptr<bool> alive = _alive;
    // If load A takes number 1 and load B takes 2, A's reply finds 2 instead of 1 and is dropped,
    // whichever arrives first.
    const qint64 generation = ++_loadGeneration;
    _request.reset();
    _errorKey.clear();
    if (!isValidAuthorizationId(authorizationId)) {
        // An earlier load may still be running; it is outdated now and will return without
        // resetting the flag itself.
        _loading = false;
        _errorKey = u"oauth_consent_invalid"_s;
        _callbacks.notify();
        co_return;
    }
    _loading = true;
    _callbacks.notify();
    try {
        OAuthConsentRequest loaded = co_await _store.loadRequest(authorizationId);
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        _request = std::move(loaded);
    } catch (...) {
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        _reportError(u"loadOAuthConsent"_s, std::current_exception());
        _errorKey = u"oauth_consent_invalid"_s;
    }
    // Only the newest load gets here; an outdated one has returned above and leaves the flag to
    // its successor.
    _loading = false;
    _callbacks.notify();
}

QCoro::Task<QString> OAuthConsentController::approve(bool canWrite)
{
    // A request already granted has nothing to decide: the screen sends the browser on.
    const QString none;
    if (!_request || _busy || _request->clientId.isEmpty())
        co_return none;
    const std::weak_ptr<bool> alive = _alive;
    const qint64 generation = _loadGeneration;
    // Copied because clear() or a new load() can reset _request while the store is being awaited.
    const OAuthConsentRequest request = *_request;
    const QString redirectHost = oauthRedirectLabel(request.redirectUri);
    _busy = true;
    _errorKey.clear();
    _callbacks.notify();
    QString url;
    std::exception_ptr failure;
    try {
        // The grant is saved before the approval: if saving throws, approve() is not called, so no
        // client is let in without its write permission on record.
        co_await _store.saveClientGrant(request, redirectHost, canWrite);
        // The store is the controller's: gone with it, the consent is not given.
        if (alive.expired())
            co_return none;
        url = co_await _store.approve(request.authorizationId);
    } catch (...) {
        failure = std::current_exception();
    }
    // A sign-out meanwhile cleared the controller; what the backend answered still goes back.
    if (alive.expired() || _loadGeneration != generation)
        co_return url;
    if (failure) {
        _reportError(u"approveOAuthConsent"_s, failure);
        _errorKey = u"oauth_consent_failed"_s;
        url.clear();
    }
    _busy = false;
    _callbacks.notify();
    co_return url;
}

QCoro::Task<QString> OAuthConsentController::deny()
{
    const QString none;
    if (!_request || _busy)
        co_return none;
    const std::weak_ptr<bool> alive = _alive;
    const qint64 generation = _loadGeneration;
    // Taken before the await for the same reason as the copy in approve(): _request may be gone
    // afterwards.
    const QString authorizationId = _request->authorizationId;
    _busy = true;
    _errorKey.clear();
    _callbacks.notify();
    QString url;
    std::exception_ptr failure;
    try {
        url = co_await _store.deny(authorizationId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired() || _loadGeneration != generation)
        co_return url;
    if (failure) {
        _reportError(u"denyOAuthConsent"_s, failure);
        _errorKey = u"oauth_consent_failed"_s;
    }
    _busy = false;
    _callbacks.notify();
    co_return url;
}

QCoro::Task<void> OAuthConsentController::loadConnections()
{
    const std::weak_ptr<bool> alive = _alive;
    // Read but not raised, so reloading the list does not cancel a consent request that is still
    // loading.
    const qint64 generation = _loadGeneration;
    try {
        QList<OAuthConnection> list = co_await _store.loadConnections();
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        _connections = std::move(list);
        _connectionsLoaded = true;
    } catch (...) {
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        // The list from before stays in place, and _connectionsLoaded keeps its value.
        _reportError(u"loadOAuthConnections"_s, std::current_exception());
    }
    _callbacks.notify();
}

QCoro::Task<bool> OAuthConsentController::disconnect(QString clientId)
{
    // The flag is shared with setCanWrite(), so one change to the connections runs at a time.
    if (_connectionsBusy)
        co_return false;
    const std::weak_ptr<bool> alive = _alive;
    _connectionsBusy = true;
    _callbacks.notify();
    bool revoked = true;
    try {
        co_await _store.disconnect(clientId);
    } catch (...) {
        revoked = false;
        // The callbacks belong to the controller, so a failure after its end is told only through
        // the result.
        if (!alive.expired())
            _reportError(u"disconnectOAuth"_s, std::current_exception(), u"assistants_disconnect_failed"_s);
    }
    if (alive.expired())
        co_return revoked;
    _connectionsBusy = false;
    // Its notification also announces that the busy flag is down.
    co_await loadConnections();
    co_return revoked;
}

QCoro::Task<bool> OAuthConsentController::setCanWrite(QString clientId, bool canWrite)
{
    const auto found = std::find_if(_connections.cbegin(), _connections.cend(),
        [&clientId](const OAuthConnection &connection) { return connection.clientId == clientId; });
    if (found == _connections.cend() || _connectionsBusy)
        co_return false;
    const std::weak_ptr<bool> alive = _alive;
    const qint64 generation = _loadGeneration;
    // A copy, since `found` points into _connections, which a reload may replace during the await.
    const OAuthConnection connection = *found;
    _connectionsBusy = true;
    _callbacks.notify();
    bool saved = true;
    try {
        co_await _store.setCanWrite(connection, canWrite);
    } catch (...) {
        saved = false;
        if (!alive.expired())
            _reportError(u"setOAuthCanWrite"_s, std::current_exception(), u"assistants_save_failed"_s);
    }
    if (alive.expired() || _loadGeneration != generation)
        co_return saved;
    if (saved) {
        // Searched again by id, because the list may be a new one by now. The change is made only
        // after the backend accepted it, so a failed save leaves the old permission showing.
        for (OAuthConnection &each : _connections) {
            if (each.clientId == clientId)
                each.canWrite = canWrite;
        }
    }
    _connectionsBusy = false;
    _callbacks.notify();
    co_return saved;
}

} // namespace kirt
