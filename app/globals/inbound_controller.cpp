/*
 * Keeps a local copy of the phone link and the capture tokens in step with the backend store. The
 * operations wait for the store, then change the copy and notify; failures go to the state's error
 * callback or come back as a status. A coroutine can outlive the controller, so it takes a weak
 * pointer to _alive before its first wait and touches no member afterwards unless that pointer
 * still holds.
 */
#include "globals/inbound_controller.h"

#include "integrations/store_log.h"
#include "integrations/supabase_inbound_store.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

InboundController::InboundController(SupabaseInboundStore &store, Callbacks callbacks) :
    _store(store), _callbacks(std::move(callbacks))
{ }

// Waiting coroutines own no share of _alive, so their weak pointers expire with the controller.
InboundController::~InboundController()
{
    *_alive = false;
}

std::optional<QString> InboundController::tokensWorkspaceId() const
{
    // The first token can speak for all because setTokensWorkspace writes one target to every
    // token. If that token has no target the answer is none, and the preference is not asked.
    if (!_tokens.isEmpty())
        return _tokens.first().workspaceId;
    return _callbacks.workspaceChoice(false);
}

// A link still waiting for verification does not count; the preference answers instead.
std::optional<QString> InboundController::phoneWorkspaceId() const
{
    if (_phoneLink && _phoneLink->verifiedAt)
        return _phoneLink->workspaceId;
    return _callbacks.workspaceChoice(true);
}

void InboundController::reportError(
    const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    _callbacks.state.reportError(where, error, userKey);
}

QCoro::Task<void> InboundController::load()
{
    const std::weak_ptr<bool> alive = _alive;
    // If a second load starts while the first waits, the counter goes from 1 to 2, and the first
    // sees the mismatch and drops its result or its error.
    const qint64 generation = ++_loadGeneration;
    try {
        std::optional<InboundPhoneLink> link = co_await _store.loadPhoneLink();
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        QList<InboundToken> list = co_await _store.loadTokens();
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        // Both parts are stored only after both reads succeeded, so a failed token read does not
        // leave a new link beside old tokens.
        _phoneLink = std::move(link);
        _tokens = std::move(list);
        _loaded = true;
    } catch (...) {
        if (alive.expired() || _loadGeneration != generation)
            co_return;
        reportError(u"loadInboundChannels"_s, std::current_exception());
    }
    // Reached after success and after a reported failure alike; superseded loads have already
    // returned.
    _callbacks.state.notify();
}

void InboundController::clear()
{
    // Makes a waiting load outdated, so it cannot fill the cleared members again.
    ++_loadGeneration;
    _phoneLink.reset();
    _tokens.clear();
    _loaded = false;
    _busy = false;
}

QCoro::Task<std::optional<QString>> InboundController::createToken(QString label)
{
    const std::weak_ptr<bool> alive = _alive;
    // Read before the wait, while the controller is sure to exist.
    const std::optional<QString> workspaceId = tokensWorkspaceId();
    std::optional<QString> token;
    try {
        token = co_await _store.createToken(label, workspaceId);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        if (alive.expired())
            co_return std::nullopt;
        // The backend allows ten tokens per user and says so by name.
        const bool atLimit = failureText(error).contains(u"inbound_token_limit"_s);
        const QString key = atLimit ? u"inbound_error_token_limit"_s : u"inbound_error_token"_s;
        reportError(u"createInboundToken"_s, error, key);
        co_return std::nullopt;
    }
    // The backend has made the token by now, so its text is still returned when the controller is
    // gone.
    if (alive.expired())
        co_return token;
    // The list entry comes from a fresh read; the text itself lives only in the return value.
    co_await load();
    co_return token;
}

QCoro::Task<void> InboundController::deleteToken(QString id)
{
    const std::weak_ptr<bool> alive = _alive;
    try {
        co_await _store.deleteToken(id);
    } catch (...) {
        if (!alive.expired())
            reportError(u"deleteInboundToken"_s, std::current_exception(), u"inbound_error_token_delete"_s);
        co_return;
    }
    if (alive.expired())
        co_return;
    // Removed only once the backend has deleted it, so a failure leaves the list as it was.
    _tokens.removeIf([&id](const InboundToken &token) { return token.id == id; });
    _callbacks.state.notify();
}

QCoro::Task<void> InboundController::setTokensWorkspace(std::optional<QString> id)
{
    const std::weak_ptr<bool> alive = _alive;
    // The preference is stored before the request and stays if that fails; the loaded tokens then
    // keep their old target.
    _callbacks.setWorkspaceChoice(false, id);
    if (_tokens.isEmpty()) {
        // The choice applies to the next token made.
        _callbacks.state.notify();
        co_return;
    }
    try {
        co_await _store.setTokensWorkspace(id);
    } catch (...) {
        if (!alive.expired())
            reportError(u"setInboundTokensWorkspace"_s, std::current_exception(), u"inbound_error_workspace"_s);
        co_return;
    }
    if (alive.expired())
        co_return;
    for (InboundToken &token : _tokens)
        token.workspaceId = id;
    _callbacks.state.notify();
}

QCoro::Task<QString> InboundController::_runPhoneRequest(bool verify, QString text)
{
    const std::weak_ptr<bool> alive = _alive;
    // Set and announced before the request starts, so views can show the wait.
    _busy = true;
    _callbacks.state.notify();
    QString status;
    try {
        QCoro::Task<QString> request = verify ? _store.verifyPhoneLink(text) : _store.startPhoneLink(text);
        status = co_await std::move(request);
    } catch (...) {
        // The flag has to fall on this path too, or the controller would stay busy after a
        // failure. The callers turn the rethrown error into "failed".
        if (!alive.expired()) {
            _busy = false;
            _callbacks.state.notify();
        }
        throw;
    }
    if (!alive.expired()) {
        _busy = false;
        _callbacks.state.notify();
    }
    co_return status;
}

QCoro::Task<QString> InboundController::startPhoneLink(QString phone)
{
    const std::weak_ptr<bool> alive = _alive;
    QString status;
    try {
        status = co_await _runPhoneRequest(false, phone);
    } catch (...) {
        // The store answers a status for every failure; anything else counts as one.
        status = u"failed"_s;
    }
    // Any other status leaves the loaded link as it is.
    if (status == u"ok"_s && !alive.expired())
        co_await load();
    co_return status;
}

QCoro::Task<QString> InboundController::verifyPhoneLink(QString code)
{
    const std::weak_ptr<bool> alive = _alive;
    QString status;
    try {
        status = co_await _runPhoneRequest(true, code);
    } catch (...) {
        status = u"failed"_s;
    }
    if (status != u"ok"_s || alive.expired())
        co_return status;
    // The link must be read again first, because the comparison below needs its current workspace.
    co_await load();
    if (alive.expired())
        co_return status;
    // The verified number takes its tasks to the preferred workspace; no preference is a
    // choice of its own (the backend's default).
    const std::optional<QString> preferred = _callbacks.workspaceChoice(true);
    // With no preference, a link that targets a workspace is reset to none. A failure here is
    // reported by setPhoneWorkspace and the status stays "ok".
    if (_phoneLink && _phoneLink->workspaceId != preferred)
        co_await setPhoneWorkspace(preferred);
    co_return status;
}

QCoro::Task<void> InboundController::setPhoneWorkspace(std::optional<QString> id)
{
    const std::weak_ptr<bool> alive = _alive;
    _callbacks.setWorkspaceChoice(true, id);
    if (!_phoneLink) {
        _callbacks.state.notify();
        co_return;
    }
    try {
        co_await _store.setPhoneWorkspace(id);
    } catch (...) {
        if (!alive.expired())
            reportError(u"setInboundPhoneWorkspace"_s, std::current_exception(), u"inbound_error_workspace"_s);
        co_return;
    }
    // The link is checked again because clear or unlinkPhone may have removed it during the wait.
    if (alive.expired() || !_phoneLink)
        co_return;
    _phoneLink->workspaceId = id;
    _callbacks.state.notify();
}

QCoro::Task<bool> InboundController::unlinkPhone()
{
    const std::weak_ptr<bool> alive = _alive;
    try {
        co_await _store.unlinkPhone();
    } catch (...) {
        if (!alive.expired())
            reportError(u"unlinkInboundPhone"_s, std::current_exception(), u"inbound_error_unlink"_s);
        co_return false;
    }
    // The backend has already unlinked the number, so the answer is true even without a
    // controller.
    if (alive.expired())
        co_return true;
    _phoneLink.reset();
    _callbacks.state.notify();
    co_return true;
}

} // namespace kirt
