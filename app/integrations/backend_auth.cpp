// The auth half of BackendClient: the session, its renewal and persistence, sign-in flows and
// auth links.

#include "integrations/auth_callback_link.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/secret_store.h"
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString sessionSecret = u"session"_s;
const QString flowsSecret = u"auth_flows"_s;

// The access token is renewed this long before it expires.
constexpr qint64 refreshMarginSeconds = 60;
// A renewal that found the backend unreachable is tried again after this long.
constexpr std::chrono::seconds refreshRetryDelay {30};
// Sign-in links stay valid for a day at most; flows older than that are forgotten.
constexpr qint64 flowLifetimeSeconds = 24 * 3600;
constexpr qsizetype maxPendingFlows = 5;

// An empty redirect gives an empty query, which endpoint() turns into an address with no query at
// all.
QString encodedRedirect(const QString &redirectTo)
{
    return redirectTo.isEmpty() ? QString() : u"redirect_to="_s + encodeQueryValue(redirectTo);
}

// A refusal of the refresh token itself, after which the session cannot be renewed.
bool endsSession(const AuthError &error)
{
    // 400 or 401 end the session. 408 and 429 ask for another try, and 503 or 0 (no HTTP answer at
    // all) say nothing about the token, so these leave the session in place.
    return error.status() >= 400 && error.status() < 500 && error.status() != 408 && error.status() != 429;
}

// An empty value removes the entry. Callers start this without awaiting it, so the arguments are
// taken by value: they have to outlive the call that passed them.
QCoro::Task<void> storeSecret(QPointer<SecretStore> secrets, QString name, std::optional<QString> value)
{
    if (!secrets)
        co_return;
    if (value) {
        const QString secret = *value;
        const bool stored = co_await secrets->write(name, secret);
        if (!stored)
            qWarning("BackendClient: the session could not be kept for the next start");
    } else {
        co_await secrets->remove(name);
    }
}

} // namespace

// Both secrets are read before members change. Flows are put back first, so an app with no stored
// session can still answer a link from a mail it requested before the restart.
QCoro::Task<void> BackendClient::restoreSession()
{
    if (!_options.secrets)
        co_return;
    QPointer<BackendClient> self(this);
    QPointer<SecretStore> secrets(_options.secrets);
    const std::optional<QString> storedSession = co_await secrets->read(sessionSecret);
    if (!self || !secrets)
        co_return;
    const std::optional<QString> storedFlows = co_await secrets->read(flowsSecret);
    if (!self)
        co_return;

    if (storedFlows) {
        const QDateTime now = clockNow().toUTC();
        // Stored flows go behind any that were started during the reads, which keeps the newest in
        // front. A flow begun 86399 seconds ago is kept, one begun 86400 seconds ago is dropped.
        for (const QJsonValue &item : QJsonDocument::fromJson(storedFlows->toUtf8()).array()) {
            const auto flow = AuthFlow::fromJson(item.toObject());
            if (flow && flow->startedAt.secsTo(now) < flowLifetimeSeconds)
                _flows.append(*flow);
        }
    }
    // A sign-in may have finished while the store was being read; that newer session wins over the
    // stored one.
    if (!storedSession || _session)
        co_return;
    const auto session = AuthSession::fromStored(QJsonDocument::fromJson(storedSession->toUtf8()).object());
    if (!session) {
        // An entry that no longer parses into a session is removed, so the next start does not
        // meet it again.
        co_await secrets->remove(sessionSecret);
        co_return;
    }
    if (!self)
        co_return;
    // Assigned directly rather than through setSession(): the store already holds this session,
    // and listeners get InitialSession with userChanged before it in every case.
    _session = *session;
    emit userChanged(_session->userId());
    emit authStateChanged(AuthChangeEvent::InitialSession);
    // A due token is renewed by the timer at once; requests meanwhile wait for it.
    scheduleRefresh();
}

// The single way in for a session from sign-in, renewal, a link or a factor check: it replaces the
// old one, starts the write to the store, rearms the timer and then tells listeners.
void BackendClient::setSession(AuthSession session, AuthChangeEvent event)
{
    // Read before the session is replaced. A renewal for the same user therefore emits
    // authStateChanged alone, while a change of user emits userChanged first.
    const QString previousUser = userId();
    _session = std::move(session);
    persistSession();
    scheduleRefresh();
    if (_session->userId() != previousUser)
        emit userChanged(_session->userId());
    emit authStateChanged(event);
}

// Also works without a session: the stored entry is still removed, but the signals are emitted
// only if there was a session to end.
void BackendClient::clearSession()
{
    const bool had = _session.has_value();
    _session.reset();
    if (_refreshTimer)
        _refreshTimer->deleteLater();
    persistSession();
    if (had) {
        emit userChanged(QString());
        emit authStateChanged(AuthChangeEvent::SignedOut);
    }
}

void BackendClient::persistSession()
{
    // Stays empty without a session, which makes storeSecret() delete the entry instead of writing
    // one.
    std::optional<QString> value;
    if (_session)
        value = QString::fromUtf8(QJsonDocument(_session->toStored()).toJson(QJsonDocument::Compact));
    storeSecret(_options.secrets, sessionSecret, value);
}

// Has to run after each change of the session or its expiry, since the timer is armed for one
// particular expiry time.
void BackendClient::scheduleRefresh()
{
    if (!_session) {
        if (_refreshTimer)
            _refreshTimer->deleteLater();
        return;
    }
    const QDateTime now = clockNow();
    const qint64 lifetime = now.secsTo(_session->expiresAt);
    // With 3600 seconds left the margin is 60 and the timer fires after 3540. With 40 left it is
    // half of that, 20. Without the halving, a backend issuing tokens shorter than the margin
    // would be asked for a new one at once, again and again.
    const qint64 margin = std::min(refreshMarginSeconds, std::max<qint64>(lifetime / 2, 0));
    // For an expired token the margin is 0 and the difference negative; the lower bound of 0 makes
    // the timer fire at once.
    armRefreshTimer(std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(_session->expiresAt.addSecs(-margin)))));
}

// Replaces the current timer, so one renewal is pending at a time. Used both for the regular
// renewal and for the retry after a failure.
void BackendClient::armRefreshTimer(std::chrono::milliseconds wait)
{
    if (_refreshTimer)
        _refreshTimer->deleteLater();
    ClockTimer *timer = Clock::current().createTimer(this);
    timer->setSingleShot(true);
    // deleteLater() acts only once the event loop runs again, so a replaced timer can still fire.
    // Comparing it with the current one keeps it from starting a renewal nobody scheduled.
    connect(timer, &ClockTimer::timeout, this, [this, timer] {
        timer->deleteLater();
        if (_refreshTimer == timer)
            renewSession();
    });
    _refreshTimer = timer;
    timer->start(wait);
}

// The timer starts this and nobody awaits it, so failures are handled here. On success
// ensureRefreshed() has gone through setSession(), which already armed the next timer.
QCoro::Task<void> BackendClient::renewSession()
{
    QPointer<BackendClient> self(this);
    try {
        co_await ensureRefreshed();
    } catch (const std::exception &error) {
        // A refusal that ended the session has already gone through clearSession(), so there is
        // nothing left to retry.
        if (!self || !_session)
            co_return;
        // The backend could not be reached (or refused for a while): keep the session and
        // try again later.
        qWarning("BackendClient: renewing the session failed: %s", error.what());
        armRefreshTimer(refreshRetryDelay);
    }
}

// Gives the token of the current session, the anonymous key without one, or an empty string if the
// client was destroyed during the wait.
QCoro::Task<QString> BackendClient::bearerForRequest()
{
    // co_return of an lvalue moves from it (QCoro's return_value takes it as U&&): members
    // are returned as copies.
    if (!_session)
        co_return QString(_options.config.anonKey);
    QPointer<BackendClient> self(this);
    // A token at the end of its life is renewed first; a failed renewal leaves the choice to
    // the backend's answer.
    if (_refreshing || clockNow().secsTo(_session->expiresAt) < 10) {
        // Taken with less than 10 seconds left, or while a renewal is running even if the token
        // has time left, because the token held now is about to be replaced.
        try {
            co_await ensureRefreshed();
        } catch (const std::exception &) { }
    }
    // The session is looked up again after the wait: it may have been renewed, replaced or ended
    // in the meantime.
    QString token;
    if (self && _session)
        token = _session->accessToken;
    else if (self)
        token = _options.config.anonKey;
    co_return token;
}

// The first caller does the renewal and later ones wait for its end, then return or throw with the
// same outcome. Expiry is not checked here: a call with a session and no renewal running asks for
// a new token.
QCoro::Task<void> BackendClient::ensureRefreshed()
{
    QPointer<BackendClient> self(this);
    if (_refreshing) {
        // One renewal at a time: a rotated refresh token is good for one use only.
        const std::shared_ptr<RenewalEnd> renewalEnd = _renewalEnd;
        // The waiter shares ownership of the object it waits on, so the signal can still reach it
        // when the client is being destroyed. That is also why self is checked before any member
        // is read.
        co_await qCoro(renewalEnd.get(), &RenewalEnd::reached);
        if (!self)
            throw BackendError(0, u"client_closed"_s, u"The backend client is gone"_s);
        // endRenewal() stores the outcome before it signals, so this is the result of the renewal
        // just waited for.
        if (_refreshError)
            std::rethrow_exception(_refreshError);
        co_return;
    }
    if (!_session)
        throw AuthError(401, u"session_missing"_s, u"Auth session missing"_s);
    // Set before the first co_await, so that a call arriving while the request is on its way joins
    // this renewal instead of starting its own.
    _refreshing = true;
    _renewalEnd = std::make_shared<RenewalEnd>();
    // The session may end, and another begin, while the renewal is on its way (a sign-out and a
    // sign-in): its answer then belongs to a session that is gone and must neither replace nor
    // end the one there is now.
    const QString sentToken = _session->refreshToken;
    // self has to come first: after a wait the client may be gone, and the other operands read its
    // members. The refresh token identifies the session, since one user could sign out and in
    // again.
    const auto stillSent = [this, &self, &sentToken] { return self && _session && _session->refreshToken == sentToken; };
    // Failures are kept here and thrown at the end. Throwing earlier would skip endRenewal(),
    // leaving _refreshing set and the waiters without a signal.
    std::exception_ptr error;
    try {
        HttpRequest request = HttpRequest::json("POST", u"/auth/v1/token"_s,
            QJsonObject {{u"refresh_token"_s, sentToken}}, u"grant_type=refresh_token"_s);
        // Has to be Anonymous: with Session, sendOnce() would call bearerForRequest(), which would
        // wait for this very renewal to end.
        const QJsonValue answer = co_await authCall(std::move(request), RequestAuth::Anonymous);
        if (!self)
            co_return;
        if (stillSent()) {
            auto session = AuthSession::fromAnswer(answer.toObject(), clockNow());
            // This is caught by the AuthError handler below. Status 500 does not count as a
            // refusal of the token, so the session is kept and a timer-driven renewal tries again
            // in 30 seconds.
            if (!session)
                throw AuthError(500, u"invalid_answer"_s, u"The refresh answer holds no session"_s);
            setSession(*session, AuthChangeEvent::TokenRefreshed);
        }
    } catch (const AuthError &failure) {
        // error stays empty here, so this caller and the waiters go on without an exception and
        // find whatever session there is now.
        if (!stillSent()) {
            // Nothing to renew for a session that has gone.
        } else if (endsSession(failure)) {
            error = std::current_exception();
            qWarning("BackendClient: the backend no longer accepts the session: %s", failure.what());
            clearSession();
        } else {
            error = std::current_exception();
            qWarning("BackendClient: the session could not be renewed now: %s", failure.what());
        }
    } catch (...) {
        if (stillSent())
            error = std::current_exception();
    }
    // The destructor has already ended the renewal for the waiters, and the members are gone.
    if (!self)
        co_return;
    endRenewal(error);
    if (error)
        std::rethrow_exception(error);
}

// Closes the renewal that ensureRefreshed() opened. An empty error means that waiters may go on.
void BackendClient::endRenewal(std::exception_ptr error)
{
    // Flag and error are set before the signals because a resumed waiter reads them and may start
    // a new renewal. Taking _renewalEnd out first leaves room for that renewal's own object, while
    // the local pointer keeps the old one alive during the emit.
    _refreshing = false;
    _refreshError = std::move(error);
    const std::shared_ptr<RenewalEnd> renewalEnd = std::exchange(_renewalEnd, nullptr);
    emit renewalEnd->reached();
    emit refreshDone();
}

// Renews even if the token has time left. The session can end during the wait, in which case this
// throws instead of returning an empty one.
QCoro::Task<AuthSession> BackendClient::refreshSession()
{
    QPointer<BackendClient> self(this);
    co_await ensureRefreshed();
    if (!self || !_session)
        throw AuthError(401, u"session_missing"_s, u"Auth session missing"_s);
    co_return AuthSession(*_session);
}

// The common end of the sign-in calls: sends the request with the anonymous key and, if the answer
// holds a session, makes it the current one. An answer without a session is no error and leaves
// the present session alone.
QCoro::Task<AuthResponse> BackendClient::openSession(HttpRequest request, AuthChangeEvent event)
{
    QPointer<BackendClient> self(this);
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Anonymous);
    const QJsonObject answer = reply.toObject();
    AuthResponse response;
    response.session = AuthSession::fromAnswer(answer, clockNow());
    // The user comes from the session, else from a "user" member, else the answer itself is the
    // user, as in an object that has "id" and "email" at its top level.
    response.user = response.session ? response.session->user
        : answer.contains(u"user"_s) ? answer.value(u"user"_s).toObject()
                                     : answer;
    if (self && response.session)
        setSession(*response.session, event);
    co_return response;
}

// Remembers the verifier that a later link or code will need. The caller sends only the challenge
// derived from it; the verifier itself goes out in exchangeCodeForSession().
AuthFlow BackendClient::startFlow(const QString &kind, const QString &email)
{
    AuthFlow flow {makePkceVerifier(), kind, email.trimmed(), clockNow().toUTC()};
    // The newest flow stays in front, the order in which codes are tried. A sixth flow pushes out
    // the oldest.
    _flows.prepend(flow);
    while (_flows.size() > maxPendingFlows)
        _flows.removeLast();
    // Started before the caller sends its request, because the app may be closed by the time the
    // mail's link is opened.
    persistFlows();
    return flow;
}

// Pass a verifier that does not live inside _flows: it is compared while elements are being
// removed.
void BackendClient::forgetFlow(const QString &verifier)
{
    _flows.removeIf([&](const AuthFlow &flow) { return flow.verifier == verifier; });
    persistFlows();
}

void BackendClient::persistFlows()
{
    QJsonArray items;
    for (const AuthFlow &flow : std::as_const(_flows))
        items.append(flow.toJson());
    // With no flow left the entry is removed rather than kept as an empty array.
    storeSecret(_options.secrets, flowsSecret,
        items.isEmpty() ? std::nullopt
                        : std::optional(QString::fromUtf8(QJsonDocument(items).toJson(QJsonDocument::Compact))));
}

// No flow is started, since the answer itself brings the session and no link has to be matched
// later.
QCoro::Task<AuthResponse> BackendClient::signInWithPassword(QString email, QString password)
{
    return openSession(HttpRequest::json("POST", u"/auth/v1/token"_s,
                           QJsonObject {{u"email"_s, email}, {u"password"_s, password}}, u"grant_type=password"_s),
        AuthChangeEvent::SignedIn);
}

QCoro::Task<AuthResponse> BackendClient::signUp(QString email, QString password, QJsonObject data, QString redirectTo)
{
    // The flow has to exist first because the request carries the challenge made from its
    // verifier. If the answer holds no session yet, the confirmation link completes this flow
    // through handleIncomingLink().
    const AuthFlow flow = startFlow(u"signup"_s, email);
    const QJsonObject body {
        {u"email"_s, email},
        {u"password"_s, password},
        {u"data"_s, data},
        {u"code_challenge"_s, pkceChallenge(flow.verifier)},
        {u"code_challenge_method"_s, u"s256"_s},
    };
    return openSession(
        HttpRequest::json("POST", u"/auth/v1/signup"_s, body, encodedRedirect(redirectTo)), AuthChangeEvent::SignedIn);
}

// Uses the sign-up address without email or password, so there is no address to start a flow for.
QCoro::Task<AuthResponse> BackendClient::signInAnonymously(QJsonObject data)
{
    return openSession(
        HttpRequest::json("POST", u"/auth/v1/signup"_s, QJsonObject {{u"data"_s, data}}), AuthChangeEvent::SignedIn);
}

QCoro::Task<AuthResponse> BackendClient::signInWithIdToken(QString provider, QString idToken, QString nonce)
{
    const QJsonObject body {{u"provider"_s, provider}, {u"id_token"_s, idToken}, {u"nonce"_s, nonce}};
    return openSession(
        HttpRequest::json("POST", u"/auth/v1/token"_s, body, u"grant_type=id_token"_s), AuthChangeEvent::SignedIn);
}

QCoro::Task<void> BackendClient::resendSignup(QString email, QString redirectTo, QString language)
{
    // Each resend gets its own verifier. The flow of the earlier mail stays in the list, so its
    // link keeps working as long as it is among the newest five.
    const AuthFlow flow = startFlow(u"signup"_s, email);
    QJsonObject body {
        {u"type"_s, u"signup"_s},
        {u"email"_s, email},
        {u"code_challenge"_s, pkceChallenge(flow.verifier)},
        {u"code_challenge_method"_s, u"s256"_s},
    };
    if (!language.isEmpty())
        body.insert(u"data"_s, QJsonObject {{u"language"_s, language}});
    HttpRequest request = HttpRequest::json("POST", u"/auth/v1/resend"_s, body, encodedRedirect(redirectTo));
    co_await authCall(std::move(request), RequestAuth::Anonymous);
}

QCoro::Task<void> BackendClient::resetPasswordForEmail(QString email, QString redirectTo, QString language)
{
    // The kind "recovery" is what later makes the link emit PasswordRecovery after SignedIn.
    const AuthFlow flow = startFlow(u"recovery"_s, email);
    QJsonObject body {
        {u"email"_s, email},
        {u"code_challenge"_s, pkceChallenge(flow.verifier)},
        {u"code_challenge_method"_s, u"s256"_s},
    };
    // The mail is written in the language the user sees now, not the one stored with the account.
    if (!language.isEmpty())
        body.insert(u"data"_s, QJsonObject {{u"language"_s, language}});
    HttpRequest request = HttpRequest::json("POST", u"/auth/v1/recover"_s, body, encodedRedirect(redirectTo));
    co_await authCall(std::move(request), RequestAuth::Anonymous);
}

QCoro::Task<QJsonObject> BackendClient::getUser()
{
    QPointer<BackendClient> self(this);
    HttpRequest request;
    request.path = u"/auth/v1/user"_s;
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    const QJsonObject user = reply.toObject();
    // The session may have changed during the request; the answer is stored only if it describes
    // the user signed in now. Tokens and timer are untouched and no signal is emitted.
    if (self && _session && user.value(u"id"_s).toString() == _session->userId()) {
        _session->user = user;
        persistSession();
    }
    co_return user;
}

QCoro::Task<QJsonObject> BackendClient::updateUser(QJsonObject attributes, QString redirectTo)
{
    QPointer<BackendClient> self(this);
    const QString newEmail = attributes.value(u"email"_s).toString();
    if (!newEmail.isEmpty()) {
        // Started for the new address, not the current one, because takeLinkTokens() compares the
        // flow's address with the one the backend reports once the link is opened.
        const AuthFlow flow = startFlow(u"email_change"_s, newEmail);
        attributes.insert(u"code_challenge"_s, pkceChallenge(flow.verifier));
        attributes.insert(u"code_challenge_method"_s, u"s256"_s);
    }
    HttpRequest request = HttpRequest::json("PUT", u"/auth/v1/user"_s, attributes, encodedRedirect(redirectTo));
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    const QJsonObject user = reply.toObject();
    if (self && _session && user.value(u"id"_s).toString() == _session->userId()) {
        // Copied from the session held after the wait, so tokens renewed while the request was on
        // its way are kept and only the user changes.
        AuthSession updated = *_session;
        updated.user = user;
        setSession(updated, AuthChangeEvent::UserUpdated);
    }
    co_return user;
}

QCoro::Task<void> BackendClient::signOut()
{
    QPointer<BackendClient> self(this);
    if (_session) {
        HttpRequest request;
        request.method = "POST";
        request.path = u"/auth/v1/logout"_s;
        request.query = u"scope=local"_s;
        // An empty body still counts as a body: transmit() then sends zero bytes instead of
        // choosing the call without one.
        request.body = QByteArray();
        try {
            co_await authCall(std::move(request), RequestAuth::Session);
        } catch (const std::exception &error) {
            // Signing out here never depends on the backend: the local session ends anyway.
            qWarning("BackendClient.signOut: %s", error.what());
        }
    }
    // Last, because the logout request needs the session's token. After a failed request the
    // session ends here all the same.
    if (self)
        clearSession();
}

// Tries the code with the verifiers of the pending flows. With flows A (newer) and B, a code made
// for B is refused for A with bad_code_verifier and accepted for B; B is forgotten and A stays.
QCoro::Task<AuthSession> BackendClient::exchangeCodeForSession(QString authCode)
{
    QPointer<BackendClient> self(this);
    if (_flows.isEmpty())
        throw AuthError(400, u"flow_state_not_found"_s, u"No sign-in flow of this app is waiting for a code"_s);
    // The newest flow first; an older one answers when the user follows the link of an
    // earlier mail (a resent confirmation, say).
    const QList<AuthFlow> flows = _flows;
    std::exception_ptr firstError;
    for (const AuthFlow &flow : flows) {
        try {
            const QJsonObject body {{u"auth_code"_s, authCode}, {u"code_verifier"_s, flow.verifier}};
            HttpRequest request = HttpRequest::json("POST", u"/auth/v1/token"_s, body, u"grant_type=pkce"_s);
            const QJsonValue answer = co_await authCall(std::move(request), RequestAuth::Anonymous);
            if (!self)
                throw AuthError(0, u"client_closed"_s, u"The backend client is gone"_s);
            auto session = AuthSession::fromAnswer(answer.toObject(), clockNow());
            if (!session)
                throw AuthError(500, u"invalid_answer"_s, u"The code exchange answer holds no session"_s);
            // Forgotten before the signals go out, so listeners already see the used flow gone.
            forgetFlow(flow.verifier);
            setSession(*session, AuthChangeEvent::SignedIn);
            if (flow.kind == u"recovery"_s)
                emit authStateChanged(AuthChangeEvent::PasswordRecovery);
            co_return *session;
        } catch (const AuthError &error) {
            // The error of the newest flow is the one reported; refusals of older verifiers would
            // tell the user less.
            if (!firstError)
                firstError = std::current_exception();
            // Another verifier helps only if this one was wrong. An expired code or an unreachable
            // backend would fail the same way for each flow.
            if (error.code() != u"bad_code_verifier"_s)
                break;
        }
    }
    // firstError is set here: the list was not empty, and each turn either returns or records an
    // error before going on.
    std::rethrow_exception(firstError);
}

// The result says whether the link was an auth link, not whether it worked. Failures are reported
// through authCallbackFailed, and the link still counts as handled.
QCoro::Task<bool> BackendClient::handleIncomingLink(QUrl link)
{
    if (!isSupabaseAuthCallbackLink(link))
        co_return false;
    QPointer<BackendClient> self(this);
    const QJsonObject params = authLinkParameters(link);
    const auto text = [&](const QString &key) { return params.value(key).toString(); };

    if (params.contains(u"error"_s) || params.contains(u"error_code"_s) || params.contains(u"error_description"_s)) {
        const QString code = text(u"error_code"_s).isEmpty() ? text(u"error"_s) : text(u"error_code"_s);
        QString message = text(u"error_description"_s);
        // A plus sign stands for a space in form-encoded text, so "Link+has+expired" becomes "Link
        // has expired".
        message.replace(u'+', u' ');
        emit authCallbackFailed(code, message);
        co_return true;
    }
    if (params.contains(u"code"_s)) {
        try {
            const QString code = text(u"code"_s);
            // On success the signals come from setSession() inside the exchange, so the returned
            // session is not needed here.
            co_await exchangeCodeForSession(code);
        } catch (const AuthError &error) {
            if (self)
                emit authCallbackFailed(error.code(), error.message());
        } catch (const std::exception &error) {
            if (self)
                emit authCallbackFailed(u"unexpected_failure"_s, QString::fromUtf8(error.what()));
        }
        co_return true;
    }
    if (params.contains(u"access_token"_s)) {
        const bool taken = co_await takeLinkTokens(params);
        if (self && !taken)
            emit authCallbackFailed(
                u"unrequested_sign_in"_s, u"A sign-in link was ignored because this app did not ask for it"_s);
    }
    co_return true;
}

QCoro::Task<bool> BackendClient::takeLinkTokens(QJsonObject params)
{
    // A link with tokens may come from anywhere (any page can open a deep link), and taking
    // it would switch the app into whoever's account it names. It is accepted only when it
    // answers a flow of ours: its user must have the address that flow was started for.
    QPointer<BackendClient> self(this);
    QJsonObject answer;
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        answer.insert(it.key(), it.value());
    // Link parameters arrive as text, while the session parser is given numbers as in a JSON
    // answer: "3600" becomes 3600.
    if (const QJsonValue expiresIn = params.value(u"expires_in"_s); expiresIn.isString())
        answer.insert(u"expires_in"_s, expiresIn.toString().toLongLong());
    if (const QJsonValue expiresAt = params.value(u"expires_at"_s); expiresAt.isString())
        answer.insert(u"expires_at"_s, expiresAt.toString().toLongLong());
    auto session = AuthSession::fromAnswer(answer, clockNow());
    // Without a pending flow the link cannot be an answer to this app, so it is turned down before
    // any request is made.
    if (!session || _flows.isEmpty())
        co_return false;

    HttpRequest request;
    request.path = u"/auth/v1/user"_s;
    QJsonObject user;
    try {
        // Calls transmit() directly to present the link's own token; authCall() would use the
        // anonymous key or the current session's token. The user thus comes from the backend, not
        // from the link.
        const HttpReply reply = co_await transmit(request, session->accessToken, true);
        if (!reply.isSuccess())
            co_return false;
        user = reply.json().toObject();
    } catch (const std::exception &) {
        co_return false;
    }
    if (!self)
        co_return false;
    const QString email = user.value(u"email"_s).toString();
    const QString type = params.value(u"type"_s).toString();
    for (const AuthFlow &flow : std::as_const(_flows)) {
        // An account without an address matches no flow. Letter case is ignored, as the backend
        // may return the address written differently from what the user typed.
        if (email.isEmpty() || flow.email.compare(email, Qt::CaseInsensitive) != 0)
            continue;
        if (type == u"recovery"_s && flow.kind != u"recovery"_s)
            continue;
        // Copied because forgetFlow() removes the element that flow refers to; both values are
        // needed after that.
        const QString verifier = flow.verifier;
        const QString kind = flow.kind;
        session->user = user;
        forgetFlow(verifier);
        setSession(*session, AuthChangeEvent::SignedIn);
        if (kind == u"recovery"_s)
            emit authStateChanged(AuthChangeEvent::PasswordRecovery);
        co_return true;
    }
    co_return false;
}

QCoro::Task<QJsonObject> BackendClient::enrollTotp(QString issuer, QString friendlyName)
{
    QJsonObject body {{u"factor_type"_s, u"totp"_s}, {u"issuer"_s, issuer}};
    // Left out when empty, so the backend does not receive an empty name.
    if (!friendlyName.isEmpty())
        body.insert(u"friendly_name"_s, friendlyName);
    HttpRequest request = HttpRequest::json("POST", u"/auth/v1/factors"_s, body);
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    co_return reply.toObject();
}

// Second step of adding or using a factor: the answer describes the challenge that verifyFactor()
// then needs together with the user's code.
QCoro::Task<QJsonObject> BackendClient::challengeFactor(QString factorId)
{
    const QJsonObject noBody;
    HttpRequest request
        = HttpRequest::json("POST", u"/auth/v1/factors/"_s + encodeQueryValue(factorId) + u"/challenge"_s, noBody);
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    co_return reply.toObject();
}

QCoro::Task<AuthSession> BackendClient::verifyFactor(QString factorId, QString challengeId, QString code)
{
    QPointer<BackendClient> self(this);
    const QJsonObject body {{u"challenge_id"_s, challengeId}, {u"code"_s, code}};
    HttpRequest request
        = HttpRequest::json("POST", u"/auth/v1/factors/"_s + encodeQueryValue(factorId) + u"/verify"_s, body);
    const QJsonValue answer = co_await authCall(std::move(request), RequestAuth::Session);
    auto session = AuthSession::fromAnswer(answer.toObject(), clockNow());
    if (!session)
        throw AuthError(500, u"invalid_answer"_s, u"The verification answer holds no session"_s);
    // A passed check brings new tokens that replace the current ones, so currentAal() reads its
    // level from the new access token from here on.
    if (self)
        setSession(*session, AuthChangeEvent::MfaChallengeVerified);
    co_return *session;
}

QCoro::Task<void> BackendClient::unenrollFactor(QString factorId)
{
    HttpRequest request;
    request.method = "DELETE";
    // The id is encoded here because endpoint() expects a path that is already percent-encoded.
    request.path = u"/auth/v1/factors/"_s + encodeQueryValue(factorId);
    co_await authCall(std::move(request), RequestAuth::Session);
}

QCoro::Task<QJsonObject> BackendClient::oauthAuthorizationDetails(QString authorizationId)
{
    HttpRequest request;
    request.path = u"/auth/v1/oauth/authorizations/"_s + encodeQueryValue(authorizationId);
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    co_return reply.toObject();
}

QCoro::Task<QJsonObject> BackendClient::oauthConsent(QString authorizationId, bool approve)
{
    const QJsonObject body {{u"action"_s, approve ? u"approve"_s : u"deny"_s}};
    HttpRequest request = HttpRequest::json(
        "POST", u"/auth/v1/oauth/authorizations/"_s + encodeQueryValue(authorizationId) + u"/consent"_s, body);
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    co_return reply.toObject();
}

QCoro::Task<QJsonArray> BackendClient::oauthGrants()
{
    HttpRequest request;
    request.path = u"/auth/v1/user/oauth/grants"_s;
    const QJsonValue reply = co_await authCall(std::move(request), RequestAuth::Session);
    // An answer that is not an array gives an empty list.
    co_return reply.toArray();
}

QCoro::Task<void> BackendClient::revokeOAuthGrant(QString clientId)
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = u"/auth/v1/user/oauth/grants"_s;
    request.query = u"client_id="_s + encodeQueryValue(clientId);
    co_await authCall(std::move(request), RequestAuth::Session);
}

} // namespace kirt
