/*
 * Runs the account operations, mostly as QCoro coroutines that hand the work to the account store
 * or the backend client and then update the profile fields and the screens through callbacks. A
 * browser flow has two halves: the start writes a state and a time to the device store, and the
 * answer returns as a deep link through handleIncomingUri(), where matchFlow() compares it with
 * them before a code is exchanged. No member holds a flow in between, so a link that launches the
 * app can still be matched. The controller may be destroyed while a coroutine waits, which is what
 * the QPointer named self detects. The administrator and avatar address loads also check after the
 * wait that their user or load generation is still current.
 */
#include "globals/account_controller.h"

#include "app_translations.h"
#include "integrations/auth_session.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/deep_link_source.h"
#include "integrations/edge_function.h"
#include "integrations/google_login.h"
#include "integrations/supabase_account_store.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QDebug>
#include <QDesktopServices>
#include <QRandomGenerator>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Without a shared store the callers carry on as if nothing were saved: reads find no value, and
// writes and removals are skipped.
DeviceStore *prefsOrNull()
{
    return hasSharedPrefs() ? &sharedPrefs() : nullptr;
}

// Reasons of a failed sign-in or connection that the screens turn into texts.
const QString requestFailed = QStringLiteral("request_failed");
const QString missingCode = QStringLiteral("missing_code");
const QString stateMismatch = QStringLiteral("state_mismatch");

// A missing key and an empty value both give an empty string, so callers test only isEmpty().
// Percent escapes are decoded ("%2F" becomes "/"), but a "+" stays a "+".
QString queryValue(const QUrlQuery &query, const QString &key)
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

} // namespace

AccountController::AccountController(SupabaseAccountStore &store, SupabasePreferencesStore &prefsStore,
    AccountControllerCallbacks callbacks, AccountControllerPlatform platform, QObject *parent) :
    QObject(parent),
    _store(store),
    _prefsStore(prefsStore),
    _callbacks(std::move(callbacks)),
    _platform(std::move(platform))
{
    // Filled in once here, so startGoogleSignIn() can use the browser opener and the random source
    // without a null check. The client and the deep link source are looked up later, when they are
    // first needed.
    if (!_platform.openUrl)
        _platform.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    if (!_platform.random)
        _platform.random = QRandomGenerator::system();
}

AccountController::~AccountController()
{
    cancelDeepLinks();
}

BackendClient &AccountController::client() const
{
    return SupabaseService::requireClient(_platform.client);
}

void AccountController::notify()
{
    if (_callbacks.state.notify)
        _callbacks.state.notify();
}

void AccountController::reportError(
    const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    if (_callbacks.state.reportError)
        _callbacks.state.reportError(where, error, userKey);
}

// The colour is asked for at the moment of showing, so it follows the current state. Without a
// snack bar callback the text is dropped.
void AccountController::showDanger(const QString &text)
{
    if (_callbacks.showSnackBar)
        _callbacks.showSnackBar(text, _callbacks.state.dangerColor());
}

void AccountController::showSuccess(const QString &text)
{
    if (_callbacks.showSnackBar)
        _callbacks.showSnackBar(text, _callbacks.state.successColor());
}

// --- Profile facts

bool AccountController::isAdmin() const
{
    if (_callbacks.state.currentUserId().isEmpty())
        return false;
    // The backend's answer from this run wins over the value saved on the device. The saved one
    // only bridges the time until refreshAdminStatus() has finished, and with neither the answer
    // is false.
    if (_adminFlag)
        return *_adminFlag;
    if (DeviceStore *prefs = prefsOrNull())
        return prefs->getBool(_callbacks.state.userKey(u"is_admin"_s)).value_or(false);
    return false;
}

// Sends no notification, so the caller has to call for the redraw. The saved administrator value
// on the device stays, as it is kept under the user's own key.
void AccountController::clearProfile()
{
    displayName.clear();
    email.clear();
    avatarPath.reset();
    avatarSignedUrl.reset();
    // deleteLater() leaves the timer alive until the event loop runs again. If it still fires, its
    // handler finds that _avatarRenewal no longer points to it and does nothing.
    if (_avatarRenewal)
        _avatarRenewal->deleteLater();
    _avatarRenewal.clear();
    _adminFlag.reset();
}

// --- Forwarded to the store

QCoro::Task<AuthResponse> AccountController::signIn(QString address, QString password)
{
    // The parameters are taken by value and live in the coroutine's frame, so they stay valid
    // until the store has finished, even when the caller's own strings are long gone. The other
    // coroutines here take their arguments by value for the same reason.
    co_return co_await _store.signIn(address, password);
}

QCoro::Task<AuthResponse> AccountController::signUp(
    QString address, QString password, QString language, std::optional<bool> updateMails)
{
    // An unanswered question about update mails counts as a no.
    co_return co_await _store.signUp(address, password, language, updateMails.value_or(false));
}

QCoro::Task<void> AccountController::signOut()
{
    co_await _store.signOut();
}

QCoro::Task<AuthResponse> AccountController::signInAsGuest()
{
    co_return co_await _store.signInAsGuest();
}

QCoro::Task<void> AccountController::resendSignupConfirmation(QString address)
{
    // The mail is requested in German or, for any other app language, in English.
    const QString language = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    co_await _store.resendSignupConfirmation(address, language);
}

QCoro::Task<void> AccountController::linkGuestEmail(QString address)
{
    const QString language = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    co_await _store.linkGuestEmail(address, language);
}

QCoro::Task<void> AccountController::setPasswordAfterGuestLink(QString password)
{
    co_await _store.setPasswordAfterGuestLink(password);
}

// --- Reported and rethrown

QCoro::Task<void> AccountController::updatePassword(QString password)
{
    // Turns null when the controller is destroyed during the wait. `this` would then dangle, so
    // the error report and the notification run only while the pointer is set. The exception is
    // rethrown either way, because the awaiting caller needs it even without a controller.
    const QPointer<AccountController> self(this);
    try {
        co_await _store.updatePassword(password);
    } catch (...) {
        if (self)
            reportError(u"updating password"_s, std::current_exception());
        throw;
    }
    if (self)
        notify();
}

QCoro::Task<void> AccountController::sendPasswordResetEmail(QString address)
{
    const QPointer<AccountController> self(this);
    const QString language = _callbacks.state.isGerman() ? u"de"_s : u"en"_s;
    try {
        co_await _store.resetPasswordForEmail(address, language);
    } catch (...) {
        if (self)
            reportError(u"sending password reset email"_s, std::current_exception());
        throw;
    }
}

QCoro::Task<void> AccountController::uploadAvatarImage(QByteArray bytes, QString fileName, QString contentType)
{
    const QPointer<AccountController> self(this);
    QString signedUrl;
    try {
        signedUrl = co_await _store.uploadAvatar(bytes, fileName, contentType);
    } catch (...) {
        if (self)
            reportError(u"uploading avatar"_s, std::current_exception(), u"app_state_error_upload_avatar"_s);
        throw;
    }
    if (!self)
        co_return;
    // The new picture can be shown from here on, whatever becomes of the path lookup below.
    avatarSignedUrl = signedUrl;
    const QString userId = _callbacks.state.currentUserId();
    if (!userId.isEmpty()) {
        // The store returns only the signed address, while removeAvatarImage() and
        // loadAvatarSignedUrl() need the storage path, so it is read back from the preferences
        // row. The upload has already succeeded, so a failure here is reported but not rethrown.
        try {
            const std::optional<QJsonObject> row = co_await _prefsStore.loadUserPreferences(userId);
            if (!self)
                co_return;
            // A missing row, a missing key and a JSON null all end as "no path".
            const QJsonValue path = row ? row->value(u"avatar_path"_s) : QJsonValue();
            avatarPath = path.isString() ? std::optional(path.toString()) : std::nullopt;
        } catch (...) {
            if (self)
                reportError(u"reading the avatar path"_s, std::current_exception());
        }
    }
    if (self)
        notify();
}

QCoro::Task<void> AccountController::removeAvatarImage()
{
    const QPointer<AccountController> self(this);
    // Without a path there is nothing to delete in the store, but the fields are still cleared and
    // the screens told. If the store call fails, the exception leaves before that, so the picture
    // stays visible.
    if (avatarPath && !avatarPath->isEmpty()) {
        try {
            co_await _store.removeAvatar(*avatarPath);
        } catch (...) {
            if (self)
                reportError(u"removing avatar"_s, std::current_exception(), u"app_state_error_remove_avatar"_s);
            throw;
        }
    }
    if (!self)
        co_return;
    avatarPath.reset();
    avatarSignedUrl.reset();
    notify();
}

// --- Never throw

QCoro::Task<bool> AccountController::updateProfile(QString name, std::optional<QString> newEmail)
{
    const QPointer<AccountController> self(this);
    try {
        // The store sends the address only when it differs from the account's own. (Chosen
        // before the co_await: GCC 12 destroys the temporaries of a conditional inside one twice.)
        std::optional<QString> address;
        if (newEmail && !newEmail->isEmpty())
            address = newEmail;
        co_await _store.updateAccountData(name, address);
        if (!self)
            co_return false;
        // The fields change only after the store has accepted the data, so a failed save leaves
        // the old name and address on screen. An empty newEmail is treated like none: only the
        // name is sent and `email` keeps its value.
        displayName = name;
        if (newEmail && !newEmail->isEmpty())
            email = *newEmail;
        notify();
    } catch (...) {
        if (self)
            reportError(u"updating profile"_s, std::current_exception(), u"app_state_error_update_profile"_s);
        co_return false;
    }
    co_return true;
}

// Keeps at most one renewal pending: a newer load replaces the timer of the one before. Each
// successful load arms the next timer, which forms a chain of one renewal every 50 minutes, ten
// minutes before the hour of the signed address is over. The chain ends when the load generation
// moves on.
void AccountController::_armAvatarRenewal(qint64 generation)
{
    if (_avatarRenewal)
        _avatarRenewal->deleteLater();
    ClockTimer *timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    _avatarRenewal = timer;
    connect(timer, &ClockTimer::timeout, this, [this, timer, generation] {
        timer->deleteLater();
        // A replaced or cleared timer may still deliver its timeout before its deferred deletion,
        // and must not start a second chain.
        if (_avatarRenewal != timer)
            return;
        _avatarRenewal.clear();
        if (_callbacks.state.loadGeneration && _callbacks.state.loadGeneration() == generation)
            loadAvatarSignedUrl(generation);
    });
    timer->start(avatarRenewAfter);
}

QCoro::Task<void> AccountController::loadAvatarSignedUrl(qint64 generation)
{
    if (!avatarPath || avatarPath->isEmpty())
        co_return;
    const QPointer<AccountController> self(this);
    try {
        const std::optional<QString> url = co_await _store.getAvatarSignedUrl(*avatarPath);
        // After a sign-out or a reload the answer belongs to an earlier generation. Storing it
        // would put the old picture's address into the new profile, so it is dropped and no
        // renewal is armed.
        if (!self || _callbacks.state.loadGeneration() != generation)
            co_return;
        avatarSignedUrl = url;
        notify();
        // The address is signed for an hour: a new one is asked for before it runs out.
        _armAvatarRenewal(generation);
    } catch (...) {
        if (self)
            reportError(u"loading the avatar address"_s, std::current_exception());
    }
}

QCoro::Task<void> AccountController::refreshAdminStatus()
{
    const QString userId = _callbacks.state.currentUserId();
    if (userId.isEmpty())
        co_return;
    const QPointer<AccountController> self(this);
    try {
        const bool result = co_await _store.isAdmin();
        // Another user may have signed in during the wait. The answer would then be stored under
        // the wrong user's key, since userKey() is asked only below.
        if (!self || _callbacks.state.currentUserId() != userId)
            co_return;
        // Has to be compared before _adminFlag is set, because isAdmin() reads that flag first and
        // would then always agree with the result. With a saved true and a backend answer of
        // false, the screens are told; with nothing saved and an answer of false, nothing visible
        // changes and no notification is sent.
        const bool changed = result != isAdmin();
        _adminFlag = result;
        if (DeviceStore *prefs = prefsOrNull())
            prefs->setBool(_callbacks.state.userKey(u"is_admin"_s), result);
        if (changed)
            notify();
    } catch (...) {
        if (self)
            reportError(u"reading the administrator status"_s, std::current_exception());
    }
}

// --- Deep links

void AccountController::initDeepLinks()
{
    // A second call while subscribed does nothing, so a link is not handled twice.
    if (_deepLinkSubscription)
        return;
    _deepLinkSource = _platform.deepLinks ? _platform.deepLinks : &DeepLinkSource::instance();
    // The task returned by handleIncomingUri() is dropped on purpose: a QCoro task starts at once
    // and runs on without being awaited.
    _deepLinkSubscription = connect(_deepLinkSource, &DeepLinkSource::linkReceived, this,
        [this](const QUrl &link) { handleIncomingUri(link); });
    if (const std::optional<QUrl> &initial = _deepLinkSource->initialLink())
        handleIncomingUri(*initial);
}

void AccountController::cancelDeepLinks()
{
    if (_deepLinkSubscription)
        disconnect(_deepLinkSubscription);
    // Resetting the handle lets initDeepLinks() subscribe again later.
    _deepLinkSubscription = {};
}

QCoro::Task<void> AccountController::handleIncomingUri(QUrl uri)
{
    // The query carries codes, so only where the link leads is logged.
    qDebug().noquote() << u"Incoming deep link: "_s + uri.scheme() + u"://"_s + uri.host();
    // Links with another scheme, and hosts not named below, are ignored. "google-login" answers a
    // sign-in, while "google" and "m365" answer calendar connections.
    if (uri.scheme() != u"kirt")
        co_return;
    const QString host = uri.host();
    if (host == u"google-login")
        co_await handleGoogleLogin(uri);
    else if (host == u"google")
        co_await handleGoogleConnect(uri);
    else if (host == u"m365")
        co_await handleM365Connect(uri);
    else if (host == u"oauth-consent")
        handleConsentLink(uri);
}

// The id is decoded and then encoded again for the route, so its own special characters stay part
// of the value: "a&b" is passed on as "a%26b" and does not begin a second parameter.
void AccountController::handleConsentLink(const QUrl &uri)
{
    // An assistant's authorisation request: the consent screen asks the user, so the link
    // itself decides nothing. Signed out, the router keeps the id until the sign-in is done.
    const QString id = QUrlQuery(uri).queryItemValue(u"authorization_id"_s, QUrl::FullyDecoded);
    // Written out rather than through a query object, which drops the "=" of an empty id.
    const QString location = u"/oauth-consent?authorization_id="_s + QString::fromUtf8(QUrl::toPercentEncoding(id));
    if (_callbacks.openRoute)
        _callbacks.openRoute(location);
}

// A start without a time counts as expired. So does a negative age, which appears when the device
// clock was set back after the start. The limit itself is already too late: with 900000 ms of
// validity, an age of 899999 still passes and 900000 does not.
bool AccountController::isExpired(std::optional<qint64> startedAtMs) const
{
    if (!startedAtMs)
        return true;
    const qint64 age = clockNow().toMSecsSinceEpoch() - *startedAtMs;
    return age < 0 || age >= flowValidityMs;
}

// The order of the checks matters to the callers, which remove the stored start on Expired but
// keep it on Mismatch. The state is therefore compared before the age, so a link with a foreign
// state leaves the stored start alone even when that is old. A link without a state can come out
// as Matches, but the code exchange that follows refuses an empty state.
AccountController::FlowMatch AccountController::matchFlow(
    const QString &stateKeyName, const QString &startedKeyName, const QString &linkState) const
{
    DeviceStore *prefs = prefsOrNull();
    if (!prefs)
        return FlowMatch::None;
    const std::optional<QString> stored = prefs->getString(stateKeyName);
    if (!stored)
        return FlowMatch::None;
    // A failure answer of the callback page carries no state; a link that carries one must
    // carry ours.
    if (!linkState.isEmpty() && linkState != *stored)
        return FlowMatch::Mismatch;
    if (isExpired(prefs->getInt(startedKeyName)))
        return FlowMatch::Expired;
    return FlowMatch::Matches;
}

// The four keys belong to one attempt and are removed together, so that a later attempt is never
// combined with leftovers of this one.
void AccountController::forgetGoogleSignIn()
{
    if (DeviceStore *prefs = prefsOrNull()) {
        for (const QString &key : {verifierKey, nonceKey, stateKey, startedAtKey})
            prefs->remove(key);
    }
}

// Keys are kept per provider, for example "oauth_connect_m365_state", so a Google and an m365
// connection can be under way at the same time.
QString AccountController::connectStateKey(const QString &provider)
{
    return u"oauth_connect_"_s + provider + u"_state"_s;
}

QString AccountController::connectStartedAtKey(const QString &provider)
{
    return u"oauth_connect_"_s + provider + u"_started_at"_s;
}

void AccountController::forgetConnectStart(const QString &provider)
{
    if (DeviceStore *prefs = prefsOrNull()) {
        prefs->remove(connectStateKey(provider));
        prefs->remove(connectStartedAtKey(provider));
    }
}

// The state is taken from the authorisation address itself, so it is the very value the browser
// carries. A second start for the same provider overwrites the first, after which only the newer
// answer matches.
void AccountController::rememberConnectStart(const QString &provider, const QUrl &authorizeUrl)
{
    DeviceStore *prefs = prefsOrNull();
    if (!prefs)
        return;
    prefs->setString(connectStateKey(provider), queryValue(QUrlQuery(authorizeUrl), u"state"_s));
    prefs->setInt(connectStartedAtKey(provider), clockNow().toMSecsSinceEpoch());
}

QCoro::Task<void> AccountController::handleGoogleLogin(QUrl uri)
{
    const QUrlQuery query(uri);
    const QString status = queryValue(query, u"status"_s);
    const QString state = queryValue(query, u"state"_s);
    QString reason = queryValue(query, u"reason"_s);
    // None and Mismatch end with a log line and leave a waiting sign-in untouched. Expired removes
    // the stored start and tells the user, since the link did belong to an attempt made here.
    switch (matchFlow(stateKey, startedAtKey, state)) {
    case FlowMatch::None:
        qDebug() << "Ignoring a Google sign-in link: no sign-in was started on this device";
        co_return;
    case FlowMatch::Mismatch:
        qDebug() << "Ignoring a Google sign-in link: it answers another sign-in than the one started here";
        co_return;
    case FlowMatch::Expired:
        forgetGoogleSignIn();
        showDanger(googleLoginErrorMessage(u"state_mismatch"_s, _callbacks.state.isGerman()));
        co_return;
    case FlowMatch::Matches:
        break;
    }
    const QPointer<AccountController> self(this);
    if (status == u"confirm") {
        const QString code = queryValue(query, u"code"_s);
        // The stored start is not removed here, because completeGoogleSignIn() still has to read
        // the verifier and the nonce from it and removes it itself.
        reason = co_await completeGoogleSignIn(code, state);
        if (!self)
            co_return;
    } else {
        // The attempt has ended in the browser (cancelled or failed): it cannot be completed.
        forgetGoogleSignIn();
        // An empty reason means success below, so a failed attempt that gives none gets one here;
        // otherwise it would end without any message.
        if (reason.isEmpty())
            reason = u"missing_code"_s;
    }
    if (!reason.isEmpty())
        showDanger(googleLoginErrorMessage(reason, _callbacks.state.isGerman()));
}

QCoro::Task<std::optional<AccountController::ConnectAnswer>> AccountController::connectAnswer(QUrl uri, QString provider)
{
    const QUrlQuery query(uri);
    ConnectAnswer answer {queryValue(query, u"status"_s), queryValue(query, u"reason"_s)};
    const QString state = queryValue(query, u"state"_s);
    switch (matchFlow(connectStateKey(provider), connectStartedAtKey(provider), state)) {
    case FlowMatch::None:
    case FlowMatch::Mismatch:
        qDebug().noquote() << u"Ignoring a "_s + provider
                + u" connection link: it answers no connection started on this device"_s;
        co_return std::nullopt;
    case FlowMatch::Expired:
        // The link's own status and reason are replaced, so a late "confirm" is not exchanged and
        // a late "ok" does not count as a success.
        answer = {u"error"_s, u"invalid_state"_s};
        break;
    case FlowMatch::Matches:
        break;
    }
    // Removed before the exchange starts, so the same link delivered again during the wait finds
    // no stored start and is ignored.
    forgetConnectStart(provider);
    // For "m365" the code goes to the function "m365-oauth-callback". An empty reason from it
    // turns "confirm" into "ok", any other into "error"; the callers therefore never see
    // "confirm". Other statuses pass through as they came.
    if (answer.status == u"confirm") {
        const QString function = provider + u"-oauth-callback"_s;
        const QString code = queryValue(query, u"code"_s);
        answer.reason = co_await completeOAuthConnect(function, code, state);
        answer.status = answer.reason.isEmpty() ? u"ok"_s : u"error"_s;
    }
    co_return answer;
}

QCoro::Task<void> AccountController::handleGoogleConnect(QUrl uri)
{
    const QPointer<AccountController> self(this);
    const std::optional<ConnectAnswer> answer = co_await connectAnswer(uri, u"google"_s);
    if (!self || !answer)
        co_return;
    try {
        if (answer->status == u"ok") {
            if (_callbacks.loadGoogleData)
                co_await _callbacks.loadGoogleData();
            if (!self)
                co_return;
            // Asked for only after the load, which brings in the connection just made. The ids are
            // ordered oldest first, so last() is the new one. When there is no id or no sync
            // callback, the plain success text is shown instead.
            const QStringList connections
                = _callbacks.googleConnectionIds ? _callbacks.googleConnectionIds() : QStringList();
            if (!connections.isEmpty() && _callbacks.requestGoogleSync) {
                // The sync shows its own result.
                co_await _callbacks.requestGoogleSync(connections.last());
                co_return;
            }
            showSuccess(AppTranslations::t(u"google_connected"_s, _callbacks.state.isGerman()));
        } else if (answer->status == u"error") {
            showDanger(googleConnectErrorMessage(answer->reason, _callbacks.state.isGerman()));
        }
    } catch (...) {
        if (self)
            reportError(u"finishing the Google connection"_s, std::current_exception());
    }
}

QCoro::Task<void> AccountController::handleM365Connect(QUrl uri)
{
    const QPointer<AccountController> self(this);
    const std::optional<ConnectAnswer> answer = co_await connectAnswer(uri, u"m365"_s);
    if (!self || !answer)
        co_return;
    try {
        if (answer->status == u"ok") {
            // Load, sync and success text run in this order, and an exception in either call skips
            // the text and is reported instead. The controller is checked after each wait, as
            // either one can outlast it.
            if (_callbacks.loadM365Data)
                co_await _callbacks.loadM365Data();
            if (!self)
                co_return;
            if (_callbacks.syncM365Mail)
                co_await _callbacks.syncM365Mail();
            if (!self)
                co_return;
            showSuccess(AppTranslations::t(u"app_state_connected_microsoft_365"_s, _callbacks.state.isGerman()));
        } else if (answer->status == u"error") {
            showDanger(m365ConnectErrorMessage(answer->reason, _callbacks.state.isGerman()));
        }
    } catch (...) {
        if (self)
            reportError(u"finishing the Microsoft 365 connection"_s, std::current_exception());
    }
}

// --- Google sign-in and connections

QCoro::Task<QString> AccountController::startGoogleSignIn()
{
    try {
        QRandomGenerator &random = *_platform.random;
        // The verifier and the raw nonce stay on the device; the address carries only the
        // challenge and the hash made from them. completeGoogleSignIn() later presents the
        // originals to show that the same app started the flow.
        const QString verifier = googleLoginRandom(random, 64);
        const QString nonce = googleLoginRandom(random, 32);
        const QString state = googleLoginState(googleLoginRandom(random, 32));
        DeviceStore &prefs = sharedPrefs();
        // Everything is stored before the browser opens, because the answer may come back at any
        // time after that and is ignored when no start is found.
        prefs.setString(verifierKey, verifier);
        prefs.setString(nonceKey, nonce);
        prefs.setString(stateKey, state);
        prefs.setInt(startedAtKey, clockNow().toMSecsSinceEpoch());
        const QUrl url = googleLoginAuthorizeUrl(pkceChallenge(verifier), nonceHash(nonce), state);
        QString answer;
        if (!_platform.openUrl(url))
            answer = requestFailed;
        co_return answer;
    } catch (...) {
        // No check for a destroyed controller is needed: this coroutine waits for nothing and runs
        // to its end within the call.
        reportError(u"starting Google sign-in"_s, std::current_exception());
    }
    co_return requestFailed;
}

QCoro::Task<QString> AccountController::completeGoogleSignIn(QString code, QString state)
{
    QString verifier;
    QString nonce;
    QString storedState;
    std::optional<qint64> startedAt;
    try {
        DeviceStore &prefs = sharedPrefs();
        verifier = prefs.getString(verifierKey).value_or(QString());
        nonce = prefs.getString(nonceKey).value_or(QString());
        storedState = prefs.getString(stateKey).value_or(QString());
        startedAt = prefs.getInt(startedAtKey);
        // Removed before anything is checked, so each start serves one attempt, whether or not
        // that attempt succeeds.
        forgetGoogleSignIn();
    } catch (...) {
        reportError(u"reading the Google sign-in start"_s, std::current_exception());
    }
    // A missing code is named first, even when the state is wrong too. If reading the store failed
    // above, the values are still empty and the next check answers "state_mismatch".
    if (code.isEmpty())
        co_return missingCode;
    // The state is compared again although matchFlow() has done so, because this method can be
    // called directly and because matchFlow() lets an empty state through. With "abc" stored, an
    // empty state ends here.
    if (verifier.isEmpty() || nonce.isEmpty() || storedState.isEmpty() || storedState != state || isExpired(startedAt))
        co_return stateMismatch;

    const QPointer<AccountController> self(this);
    QString idToken;
    try {
        // Built before the co_await: GCC 12 rejects a braced JSON object inside one.
        QJsonObject body;
        body.insert(u"code"_s, code);
        body.insert(u"code_verifier"_s, verifier);
        const QString function = u"google-login-callback"_s;
        const HttpHeaders headers = edgeFunctionHeaders();
        const FunctionResponse reply = co_await client().invokeFunction(function, body, headers);
        // A reply without a token is a refusal by the function, and the reason is taken from its
        // JSON. Only a call that throws becomes "request_failed".
        const std::optional<QString> token = googleLoginIdToken(reply.json);
        if (!token)
            co_return oauthCompleteReason(reply.json);
        idToken = *token;
    } catch (...) {
        if (self)
            reportError(u"completing Google sign-in"_s, std::current_exception());
        co_return requestFailed;
    }
    QString reason;
    try {
        // The raw nonce goes along with the token, since the authorisation address carried only
        // its hash.
        co_await _store.signInWithGoogleIdToken(idToken, nonce);
    } catch (const AuthError &error) {
        // An error of the auth server keeps its own code as the reason, so that the message can be
        // specific; without a code it becomes "sign_in_failed". Other exceptions end as
        // "request_failed".
        reason = error.code().isEmpty() ? u"sign_in_failed"_s : error.code();
        if (self)
            reportError(u"signing in with the Google id_token"_s, std::current_exception());
    } catch (...) {
        reason = requestFailed;
        if (self)
            reportError(u"signing in with the Google id_token"_s, std::current_exception());
    }
    co_return reason;
}

QCoro::Task<QString> AccountController::completeOAuthConnect(QString functionName, QString code, QString state)
{
    // Checked before any request is made; a missing state is reported with the same reason as a
    // missing code.
    if (code.isEmpty() || state.isEmpty())
        co_return missingCode;
    const QPointer<AccountController> self(this);
    try {
        QJsonObject body;
        body.insert(u"code"_s, code);
        body.insert(u"state"_s, state);
        const HttpHeaders headers = edgeFunctionHeaders();
        const FunctionResponse reply = co_await client().invokeFunction(functionName, body, headers);
        co_return oauthCompleteReason(reply.json);
    } catch (...) {
        if (self)
            reportError(u"completing "_s + functionName, std::current_exception());
    }
    co_return requestFailed;
}

// --- Account existence and deletion

QCoro::Task<void> AccountController::dropSessionOfDeletedAccount()
{
    const QPointer<AccountController> self(this);
    try {
        co_await client().getUser();
        // The account still exists: the session stays.
        co_return;
    } catch (const AuthError &error) {
        // Only these two codes lead to the sign-out. Any other answer of the auth server ends the
        // check and keeps the session, and so does a failed request, so being offline signs nobody
        // out.
        if (error.code() != u"user_not_found" && error.code() != u"session_not_found")
            co_return;
    } catch (...) {
        if (self)
            reportError(u"checking whether the account still exists"_s, std::current_exception());
        co_return;
    }
    // The user may have signed out during the wait, and then there is no session left to end.
    if (!self || !client().hasSession())
        co_return;
    try {
        co_await _store.signOut();
    } catch (...) {
        if (self)
            reportError(u"signing out a deleted account"_s, std::current_exception());
    }
}

void AccountController::checkAccountOnResume()
{
    if (!_callbacks.state.sessionUserId())
        return;
    const QDateTime now = clockNow();
    // Resumes within a minute of the last check are skipped: after 59 seconds nothing happens,
    // after 60 the account is checked again.
    if (_lastAccountCheck && _lastAccountCheck->msecsTo(now) < accountCheckIntervalMs)
        return;
    // Set before the check has run, so a failed check also counts and quick resumes do not start
    // several at once.
    _lastAccountCheck = now;
    // Runs on by itself; a resume never waits for it.
    dropSessionOfDeletedAccount();
}

QCoro::Task<void> AccountController::deleteAccount()
{
    // The text is chosen before the deletion, so it keeps the language the user had before the
    // session is cleared.
    const QString notice = AppTranslations::t(u"settings_account_deleted_notice"_s, _callbacks.state.isGerman());
    // The user's own keys, named while the session still says whose they are.
    QStringList keys {u"note_folders"_s, u"user_projects"_s};
    for (const QString &name : {u"onboarding_hints_seen"_s, u"onboarding_demo_node_ids"_s, u"onboarding_demo_seeded"_s})
        keys.append(_callbacks.state.userKey(name));
    const QPointer<AccountController> self(this);
    // If this throws, nothing below runs: the session and the local data stay as they were, and
    // the caller gets the exception.
    co_await _store.deleteAccount();
    if (!self)
        co_return;
    if (_callbacks.state.showInfo)
        _callbacks.state.showInfo(notice);
    if (_callbacks.clearSession)
        _callbacks.clearSession();
    // The account is already gone here, so a failing device store is only reported and the final
    // notification still goes out.
    try {
        DeviceStore &prefs = sharedPrefs();
        for (const QString &key : std::as_const(keys))
            prefs.remove(key);
    } catch (...) {
        reportError(u"deleteAccount"_s, std::current_exception());
    }
    notify();
}

} // namespace kirt
