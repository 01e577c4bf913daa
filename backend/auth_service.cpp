/*
 * Serves the auth endpoints: sign-up, sign-in, token refresh, e-mail links, account changes and
 * TOTP factors. handleAuth answers the browser pages first, then checks the key, reads the body
 * and runs the matching handler inside one database transaction, which commits only when the
 * handler returns. A mailed link leads from sendLink to verifyLink, which issues a short-lived
 * code if a PKCE challenge was stored, and pkceGrant trades that code for a session. Factors go
 * through enrolFactor, challengeFactor and verifyFactor in that order. One-time secrets are looked
 * up by their SHA-256 hash, and limits are counted in the context's limiter.
 */
#include "auth_service.h"

#include "accounts.h"
#include "backend_context.h"
#include "crypto.h"
#include "oauth_consent.h"
#include "request_auth.h"
#include "rest_query.h"
#include "timestamp.h"
#include "totp.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutex>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr qint64 microsPerSecond = 1000000;
// Also the lifetime of e-mail change links: sendLink singles out only recovery for the shorter
// time.
constexpr qint64 signupLinkSeconds = 24 * 3600;
constexpr qint64 recoveryLinkSeconds = 3600;
// Counted from the moment the mailed link is opened, not from when it was sent.
constexpr qint64 authCodeSeconds = 300;
constexpr qint64 refreshReuseSeconds = 10;
constexpr qint64 challengeSeconds = 300;
constexpr int maxUnverifiedFactors = 10;
constexpr int maxWrongCodes = 5;
// Seconds over which verifyFactor counts wrong codes for one factor.
constexpr qint64 wrongCodeWindowSeconds = 300;
// Metadata travels inside every access token, and tokens are read only up to 16,384
// characters: capped well below, so that no stored metadata can lock its user out.
constexpr qsizetype maxUserMetadataBytes = 8192;

// Holds references to the context and the request, so it must not outlive the handleAuth call that
// builds it. The body is an empty object for GET and DELETE.
struct AuthRequest {
    BackendContext &ctx;
    const HttpRequest &request;
    QJsonObject body;
};

HttpError badJson(const QString &reason)
{
    return authError(400, u"bad_json"_s, reason);
}

// An unreadable or empty stamp becomes 0, the epoch. The expiry checks below then see a time long
// past and treat the link, code or challenge as expired.
qint64 micros(const QString &stamp)
{
    return parseTimestampMicros(stamp).value_or(0);
}

// Takes the time from the context's clock, the same one the expiry checks read, so both sides
// agree.
QString stampIn(BackendContext &ctx, qint64 seconds)
{
    return formatTimestampMicros(ctx.clock().nowMicros() + seconds * microsPerSecond);
}

void checkMetadataSize(const QJsonObject &metadata)
{
    // Measures the compact form, the one updateUser stores, in UTF-8 bytes rather than characters.
    if (QJsonDocument(metadata).toJson(QJsonDocument::Compact).size() > maxUserMetadataBytes)
        throw authError(422, u"validation_failed"_s,
            u"User metadata is too large (at most %1 bytes of JSON)"_s.arg(maxUserMetadataBytes));
}

// A hash to check passwords of unknown addresses against, so that a sign-in takes as long
// whether or not the address is registered.
QString dummyPasswordHash(BackendContext &ctx)
{
    static QMutex mutex;
    static QHash<int, QString> hashes;
    const crypto::HashCost cost = ctx.passwordHashCost();
    // Held while hashing too, so parallel first calls do not compute the same hash twice. The
    // returned string is copied before the lock is released.
    const QMutexLocker locker(&mutex);
    auto it = hashes.find(int(cost));
    // Hashes are kept per cost, because a hash made at another cost would take a different time to
    // check. The random password behind it is thrown away.
    if (it == hashes.end())
        it = hashes.insert(int(cost), crypto::hashPassword(crypto::randomToken(18), cost));
    return *it;
}

void checkPassword(BackendContext &ctx, const QString &password)
{
    const qint64 minimum = ctx.config().integer(u"auth.min_password_length"_s, 8);
    // size() counts UTF-16 units: an accented letter such as é in its composed form counts as one,
    // most emoji as two.
    if (password.size() < minimum)
        throw authError(422, u"weak_password"_s, u"Password should be at least %1 characters."_s.arg(minimum));
}

// A redirect target from the allow-list, or the site address in its place.
QString allowedRedirect(BackendContext &ctx, const QString &requested)
{
    const QString callback = ctx.baseUrl() + u"/auth/v1/callback";
    const QStringList allowed = ctx.config().list(u"auth.redirect_urls"_s, {u"kirt://login-callback"_s, callback});
    for (const QString &entry : allowed) {
        if (requested == entry)
            return requested;
    }
    return ctx.config().text(u"auth.site_url"_s, callback);
}

QString withQuery(const QString &address, const QString &query)
{
    return address + (address.contains(u'?') ? u'&' : u'?') + query;
}

// Requests of one client address to one auth endpoint ("token", "recover", "resend",
// "verify"): each answers with work of the server (hashing, mail, a database write), and a
// client trying tokens or addresses one after another is held up here.
void limitClient(BackendContext &ctx, const HttpRequest &request, const QString &endpoint)
{
    // Zero or a negative setting switches this limit off.
    const qint64 limit = ctx.config().integer(u"auth.requests_per_ip_per_5min"_s, 30);
    if (limit <= 0)
        return;
    // The endpoint is part of the key, so refresh attempts do not use up the allowance for
    // recovery mails.
    if (!ctx.limiter().allow(
            u"auth:%1:%2"_s.arg(endpoint, request.remote.toString()), int(limit), 300, ctx.clock().nowMicros()))
        throw authError(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s, SecurityKind::RateLimited);
}

void limitMail(BackendContext &ctx, const QString &address)
{
    const QString key = u"mail:"_s + address.trimmed().toLower();
    const qint64 now = ctx.clock().nowMicros();
    // At most one mail a minute and ten an hour for each address. The hit is recorded after both
    // checks pass, so a refused request does not prolong the wait.
    if (ctx.limiter().count(key, 60, now) >= 1 || ctx.limiter().count(key, 3600, now) >= 10)
        throw authError(429, u"over_email_send_rate_limit"_s,
            u"For security purposes, you can only request this after 60 seconds."_s, SecurityKind::RateLimited);
    ctx.limiter().hit(key, now);
}

// The language of a mail: the one the app sent with the request ("data"."language"), else
// the one stored with the account, else English. Only "de" and "en" are written.
QString mailLanguage(BackendContext &ctx, const QString &userId, const QJsonObject &body)
{
    // Another code, say "fr", counts as not given and lets the next source decide.
    const auto known = [](const QJsonValue &value) {
        const QString code = value.toString();
        return code == u"de" || code == u"en" ? code : QString();
    };
    QString language = known(body.value(u"data"_s).toObject().value(u"language"_s));
    // The account is loaded only when the request itself names no usable language.
    if (language.isEmpty()) {
        if (const std::optional<UserRecord> user = loadUser(ctx, userId))
            language = known(user->userMetadata.value(u"language"_s));
    }
    return language.isEmpty() ? u"en"_s : language;
}

// A one-time link for the user, with a PKCE flow state when the request carried a challenge.
void sendLink(BackendContext &ctx, const QString &userId, const QString &type, const QString &to,
    const QJsonObject &body, const QString &redirectTo)
{
    QString flowStateId;
    // The challenge has to be stored now: the link is opened in a browser, which knows nothing of
    // the app's verifier. pkceGrant compares the two at the end.
    const QString challenge = body.value(u"code_challenge"_s).toString();
    if (!challenge.isEmpty()) {
        const QString method = body.value(u"code_challenge_method"_s).toString(u"s256"_s).toLower();
        flowStateId = crypto::uuid();
        ctx.db().exec(u"INSERT INTO flow_states (id, user_id, flow_type, code_challenge, "
                      u"code_challenge_method, created_at) VALUES (?, ?, ?, ?, ?, ?)"_s,
            {flowStateId, userId, type, challenge, method, ctx.now()});
    }
    const QString token = crypto::randomToken(32);
    const qint64 lifetime = type == u"recovery" ? recoveryLinkSeconds : signupLinkSeconds;
    // Resolved against the allow-list before it is stored. verifyLink later follows the stored
    // target, so editing the address in the link does not change where a valid token leads.
    const QString redirect = allowedRedirect(ctx, redirectTo);
    // The row keeps the hash of the token; the token itself goes out in the mail. verifyLink
    // hashes what it receives to find the row.
    ctx.db().exec(u"INSERT INTO one_time_tokens (token_hash, user_id, type, email, redirect_to, "
                  u"flow_state_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {crypto::sha256Hex(token.toLatin1()), userId, type, to, redirect,
            flowStateId.isEmpty() ? QVariant() : QVariant(flowStateId), ctx.now(), stampIn(ctx, lifetime)});
    QUrlQuery query;
    query.addQueryItem(u"token"_s, token);
    query.addQueryItem(u"type"_s, type);
    query.addQueryItem(u"redirect_to"_s, QString::fromLatin1(QUrl::toPercentEncoding(redirect)));
    const QString link = ctx.baseUrl() + u"/auth/v1/verify?" + query.toString(QUrl::FullyEncoded);
    const bool german = mailLanguage(ctx, userId, body) == u"de";
    QString subject;
    QString text;
    if (type == u"recovery") {
        subject = german ? u"Dein Kirt-Passwort zurücksetzen"_s : u"Reset your Kirt password"_s;
        text = german ? u"Über diesen Link wählst du ein neues Passwort:\n\n"_s
                      : u"Follow this link to choose a new password:\n\n"_s;
    } else if (type == u"email_change") {
        subject = german ? u"Bestätige deine neue E-Mail-Adresse"_s : u"Confirm your new e-mail address"_s;
        text = german ? u"Über diesen Link bestätigst du deine neue E-Mail-Adresse für Kirt:\n\n"_s
                      : u"Follow this link to confirm your new e-mail address for Kirt:\n\n"_s;
    } else {
        subject = german ? u"Bestätige dein Kirt-Konto"_s : u"Confirm your Kirt account"_s;
        text = german ? u"Über diesen Link bestätigst du deine E-Mail-Adresse:\n\n"_s
                      : u"Follow this link to confirm your e-mail address:\n\n"_s;
    }
    ctx.sendMail(to, subject, text + link + u'\n');
}

Caller requireUser(BackendContext &ctx, const HttpRequest &request)
{
    // authenticate can return a caller that is not a user, for a request with just the key, so
    // handlers working on an account need this second test.
    const Caller caller = authenticate(ctx, request, Family::Auth);
    if (!caller.isUser)
        throw authError(401, u"no_authorization"_s, u"This endpoint requires a Bearer token"_s);
    return caller;
}

HttpResponse signUp(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    const QString email = in.body.value(u"email"_s).toString().trimmed();
    const QString password = in.body.value(u"password"_s).toString();
    const QJsonObject metadata = in.body.value(u"data"_s).toObject();
    if (!ctx.config().boolean(u"auth.signup_enabled"_s, true))
        throw authError(422, u"signup_disabled"_s, u"Signups not allowed for this instance"_s);
    checkMetadataSize(metadata);
    // Both fields must be missing for a guest. With just one of them the request is treated as an
    // e-mail sign-up and goes through those checks.
    const bool guest = email.isEmpty() && password.isEmpty();
    // Each sign-up hashes a password or makes a user: one client address may not keep the
    // server busy with them.
    const qint64 perHour = ctx.config().integer(u"auth.signups_per_ip_per_hour"_s, 30);
    // Counted before the input is validated, so sign-ups that fail further down use up the
    // allowance as well. Zero or less switches the hourly limit off.
    if (perHour > 0
        && !ctx.limiter().allow(
            u"signup:"_s + in.request.remote.toString(), int(perHour), 3600, ctx.clock().nowMicros())) {
        // Guests get the same error code here as from the daily limit, so an app has one case to
        // handle.
        if (guest)
            throw authError(429, u"guest_signup_limit"_s, u"guest_signup_limit: too many guest sign-ups"_s,
                SecurityKind::RateLimited);
        throw authError(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s, SecurityKind::RateLimited);
    }
    if (guest) {
        // A second counter on top of the hourly one: by default a client address may make 30
        // sign-ups an hour, of which no more than 5 a day can be guests.
        const qint64 perDay = ctx.config().integer(u"auth.guest_signups_per_ip_per_day"_s, 5);
        if (!ctx.limiter().allow(
                u"guest:"_s + in.request.remote.toString(), int(perDay), 86400, ctx.clock().nowMicros()))
            throw authError(429, u"guest_signup_limit"_s, u"guest_signup_limit: too many guest sign-ups"_s,
                SecurityKind::RateLimited);
        NewUser user;
        user.userMetadata = metadata;
        user.anonymous = true;
        user.signupIp = in.request.remote.toString();
        const QString id = createUser(ctx, user);
        return HttpResponse::json(
            200, startSession(ctx, id, u"aal1"_s, {u"anonymous"_s}, in.request.remote.toString()));
    }
    // Format, password length and duplicates are checked in this order, all before any row is
    // written.
    if (!isValidEmail(email))
        throw authError(400, u"email_address_invalid"_s, u"Unable to validate email address: invalid format"_s);
    checkPassword(ctx, password);
    if (findUserByEmail(ctx, email))
        throw authError(422, u"user_already_exists"_s, u"User already registered"_s);
    NewUser user;
    user.email = email;
    user.password = password;
    user.userMetadata = metadata;
    user.confirmed = ctx.config().boolean(u"auth.autoconfirm"_s, false);
    user.signupIp = in.request.remote.toString();
    // With automatic confirmation the new user is signed in at once and no mail goes out.
    if (user.confirmed) {
        const QString id = createUser(ctx, user);
        return HttpResponse::json(200, startSession(ctx, id, u"aal1"_s, {u"password"_s}, in.request.remote.toString()));
    }
    // Asked before the account is created, so an address that may get no mail yet also gets no
    // account.
    limitMail(ctx, email);
    const QString id = createUser(ctx, user);
    sendLink(
        ctx, id, u"signup"_s, email.toLower(), in.body, in.request.queryValue(u"redirect_to"_s).value_or(QString()));
    // Returns the user without tokens. The session has to wait until the address is confirmed.
    return HttpResponse::json(200, userObject(ctx, *loadUser(ctx, id)));
}

HttpResponse passwordGrant(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    // Lower-cased before it becomes part of the limiter key, so changing the case of an address
    // does not open a fresh counter.
    const QString email = in.body.value(u"email"_s).toString().trimmed().toLower();
    const QString password = in.body.value(u"password"_s).toString();
    const qint64 now = ctx.clock().nowMicros();
    // The client address first: a limited client then makes no new counter per address it tries.
    const bool allowed = ctx.limiter().allow(u"signin:ip:"_s + in.request.remote.toString(), 10, 300, now)
        && ctx.limiter().allow(u"signin:addr:"_s + email, 10, 300, now);
    if (!allowed)
        throw authError(429, u"over_request_rate_limit"_s, u"Request rate limit reached"_s, SecurityKind::RateLimited);
    const std::optional<UserRecord> user = findUserByEmail(ctx, email);
    // One answer for an unknown address and a wrong password, in the same time, so neither is
    // revealed: an address without a password is checked against a stand-in hash.
    const bool known = user && !user->passwordHash.isEmpty();
    // Runs in both cases, before the result is looked at. Returning early for an unknown address
    // would bring back the difference in time.
    const bool matches = crypto::verifyPassword(password, known ? user->passwordHash : dummyPasswordHash(ctx));
    if (!known || !matches)
        throw authError(
            400, u"invalid_credentials"_s, u"Invalid login credentials"_s, SecurityKind::InvalidCredentials);
    // Tested after the password, so whether an address is confirmed is told only to someone who
    // knows its password.
    if (user->emailConfirmedAt.isEmpty())
        throw authError(400, u"email_not_confirmed"_s, u"Email not confirmed"_s);
    return HttpResponse::json(
        200, startSession(ctx, user->id, u"aal1"_s, {u"password"_s}, in.request.remote.toString()));
}

// A refusal whose state change (a spent code, an ended session) must outlive the request:
// answered instead of thrown, so the transaction still commits.
HttpResponse durableRefusal(AuthRequest &in, const HttpError &error)
{
    // Records the security event itself. The caller must return the response straight away, so
    // that handleAuth reaches its commit.
    in.ctx.recordSecurityEvent(u"auth"_s, securityKindName(error.securityKind()), {}, in.request.remote);
    return error.response();
}

// One answer for an unknown token, a missing session and a reused token, so the client cannot tell
// which it was.
HttpError refreshRefused()
{
    return authError(400, u"refresh_token_not_found"_s, u"Invalid Refresh Token: Refresh Token Not Found"_s,
        SecurityKind::BadSecret);
}

QByteArray successorKey(const QString &retired)
{
    // The prefix keeps this key apart from the plain SHA-256 of the token, which is stored as
    // token_hash. Without it, the key to the sealed successor would stand in the same row.
    return crypto::sha256("kirt-refresh-successor:" + retired.toLatin1());
}

HttpResponse refreshGrant(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    limitClient(ctx, in.request, u"token"_s);
    const QString token = in.body.value(u"refresh_token"_s).toString();
    const QString hash = crypto::sha256Hex(token.toLatin1());
    const auto row = ctx.db().selectOne(
        u"SELECT session_id, revoked_at, successor, successor_nonce FROM refresh_tokens WHERE token_hash = ?"_s,
        {hash});
    // An empty string also has a hash, so it is ruled out explicitly.
    if (token.isEmpty() || !row)
        throw refreshRefused();
    const QString sessionId = row->at(0).toString();
    const auto session = ctx.db().selectOne(u"SELECT user_id, aal FROM sessions WHERE id = ?"_s, {sessionId});
    if (!session)
        throw refreshRefused();
    // revoked_at is set when a token has been exchanged. Retired rows stay in the table so that a
    // second use can be recognised here.
    if (!row->at(1).isNull()) {
        // Parallel refreshes of one client within a few seconds get the same successor; any
        // later reuse of a retired token means it leaked, and the whole session ends.
        const qint64 age = ctx.clock().nowMicros() - micros(row->at(1).toString());
        // A token retired at 12:00:00 and shown again at 12:00:08 gets the stored successor; at
        // 12:00:11 the session ends.
        if (age <= refreshReuseSeconds * microsPerSecond && !row->at(2).isNull()) {
            // The key comes from the token just presented, so the successor can be read back
            // without the database ever holding it in plain form.
            const std::optional<QByteArray> successor = crypto::open(
                successorKey(token), {row->at(2).toByteArray(), row->at(3).toByteArray()}, hash.toLatin1());
            if (successor) {
                // The successor must still be unused. If it has been exchanged too, the chain has
                // moved on, and even a repeat within ten seconds ends the session.
                const auto live
                    = ctx.db().selectOne(u"SELECT 1 FROM refresh_tokens WHERE token_hash = ? AND revoked_at IS NULL"_s,
                        {crypto::sha256Hex(*successor)});
                if (live)
                    return HttpResponse::json(200, sessionJson(ctx, sessionId, QString::fromLatin1(*successor)));
            }
        }
        endSession(ctx, sessionId);
        return durableRefusal(in, refreshRefused());
    }
    // A session whose user no longer has a verified factor falls back to the first level.
    if (session->at(1).toString() == u"aal2" && !hasVerifiedFactor(ctx, session->at(0).toString()))
        ctx.db().exec(u"UPDATE sessions SET aal = 'aal1' WHERE id = ?"_s, {sessionId});
    // Created before the old token is retired, because the old row takes the sealed successor in
    // the same update.
    const QString successor = newRefreshToken(ctx, sessionId);
    // Key and third argument must match the crypto::open call above exactly, or a parallel refresh
    // would fail to open the successor and end the session.
    const crypto::Sealed sealed = crypto::seal(successorKey(token), successor.toLatin1(), hash.toLatin1());
    ctx.db().exec(u"UPDATE refresh_tokens SET revoked_at = ?, successor = ?, successor_nonce = ? "
                  u"WHERE token_hash = ?"_s,
        {ctx.now(), sealed.ciphertext, sealed.nonce, hash});
    ctx.db().exec(u"UPDATE sessions SET refreshed_at = ? WHERE id = ?"_s, {ctx.now(), sessionId});
    return HttpResponse::json(200, sessionJson(ctx, sessionId, successor));
}

HttpResponse pkceGrant(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    limitClient(ctx, in.request, u"token"_s);
    const QString code = in.body.value(u"auth_code"_s).toString();
    const QString verifier = in.body.value(u"code_verifier"_s).toString();
    const auto flow = ctx.db().selectOne(
        u"SELECT id, user_id, flow_type, code_challenge, code_challenge_method, auth_code_issued_at, used "
        u"FROM flow_states WHERE auth_code_hash = ?"_s,
        {crypto::sha256Hex(code.toLatin1())});
    // A flow whose link has not been opened has no code yet and is not found. An empty code is
    // refused explicitly, as its hash is a valid search value.
    if (code.isEmpty() || !flow || flow->at(6).toLongLong() != 0)
        throw authError(404, u"flow_state_not_found"_s, u"invalid flow state, no valid flow state found"_s,
            SecurityKind::BadSecret);
    // Spent on the first try, right or wrong: a code is never good twice.
    ctx.db().exec(u"UPDATE flow_states SET used = 1 WHERE id = ?"_s, {flow->at(0)});
    // Returned rather than thrown, like the verifier mismatch below: a throw would undo the used
    // mark just set.
    if (ctx.clock().nowMicros() - micros(flow->at(5).toString()) > authCodeSeconds * microsPerSecond)
        return durableRefusal(in,
            authError(400, u"flow_state_expired"_s, u"invalid flow state, flow state has expired"_s,
                SecurityKind::BadSecret));
    const QString challenge = flow->at(3).toString();
    // Recomputes the challenge as the app did: SHA-256 of the verifier, then base64url. Only the
    // holder of the verifier can redeem the code, even if the redirect was seen by someone else.
    const QString computed = crypto::base64Url(crypto::sha256(verifier.toUtf8()));
    if (verifier.isEmpty() || flow->at(4).toString() != u"s256"
        || !crypto::equalConstantTime(computed.toUtf8(), challenge.toUtf8()))
        return durableRefusal(in,
            authError(400, u"bad_code_verifier"_s, u"code challenge does not match previously saved code verifier"_s,
                SecurityKind::BadSecret));
    const QString userId = flow->at(1).toString();
    if (!loadUser(ctx, userId))
        throw authError(404, u"flow_state_not_found"_s, u"invalid flow state, no valid flow state found"_s);
    // Becomes the sign-in method recorded for the session: "otp" after a recovery link, "pkce"
    // after any other. The session starts at aal1 either way; a second factor still has to be
    // proven through verifyFactor.
    const QString method = flow->at(2).toString() == u"recovery" ? u"otp"_s : u"pkce"_s;
    return HttpResponse::json(200, startSession(ctx, userId, u"aal1"_s, {method}, in.request.remote.toString()));
}

HttpResponse token(AuthRequest &in)
{
    // The grant type is read from the query string, not from the body.
    const QString grant = in.request.queryValue(u"grant_type"_s).value_or(QString());
    if (grant == u"password")
        return passwordGrant(in);
    if (grant == u"refresh_token")
        return refreshGrant(in);
    if (grant == u"pkce")
        return pkceGrant(in);
    // Answered separately from unknown grants, so an app can tell a provider that is switched off
    // from a mistyped request.
    if (grant == u"id_token")
        throw authError(400, u"provider_disabled"_s, u"Provider (issuer) is not enabled"_s);
    throw authError(400, u"unsupported_grant_type"_s, u"unsupported grant_type"_s);
}

HttpResponse logout(AuthRequest &in)
{
    const Caller caller = requireUser(in.ctx, in.request);
    // Without a scope the user is signed out everywhere, including the session making the call.
    const QString scope = in.request.queryValue(u"scope"_s).value_or(u"global"_s);
    Database &db = in.ctx.db();
    QList<Database::Row> sessions;
    if (scope == u"local")
        sessions = {{caller.sessionId}};
    else if (scope == u"others")
        sessions
            = db.select(u"SELECT id FROM sessions WHERE user_id = ? AND id <> ?"_s, {caller.userId, caller.sessionId});
    else if (scope == u"global")
        sessions = db.select(u"SELECT id FROM sessions WHERE user_id = ?"_s, {caller.userId});
    else
        throw authError(400, u"validation_failed"_s, u"scope must be global, local or others"_s);
    for (const Database::Row &row : sessions)
        endSession(in.ctx, row.first().toString());
    return HttpResponse::empty(204);
}

HttpResponse getUser(AuthRequest &in)
{
    const Caller caller = requireUser(in.ctx, in.request);
    const std::optional<UserRecord> user = loadUser(in.ctx, caller.userId);
    // The token can name a user who no longer loads, which has to be ruled out before the record
    // is used.
    if (!user)
        throw authError(403, u"user_not_found"_s, u"User from sub claim in JWT does not exist"_s);
    return HttpResponse::json(200, userObject(in.ctx, *user));
}

HttpResponse updateUser(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    const Caller caller = requireUser(ctx, in.request);
    std::optional<UserRecord> user = loadUser(ctx, caller.userId);
    if (!user)
        throw authError(403, u"user_not_found"_s, u"User from sub claim in JWT does not exist"_s);
    const QString now = ctx.now();
    // Password and address are both checked before the first write. Metadata size and mail limit
    // are tested later, and a throw there leaves the earlier updates uncommitted.
    if (in.body.contains(u"password"_s)) {
        const QString password = in.body.value(u"password"_s).toString();
        checkPassword(ctx, password);
        // A guest has no stored password and skips the comparison, so setting a first password
        // works.
        if (!user->passwordHash.isEmpty() && crypto::verifyPassword(password, user->passwordHash))
            throw authError(422, u"same_password"_s, u"New password should be different from the old password."_s);
    }
    QString newEmail;
    if (in.body.contains(u"email"_s)) {
        newEmail = in.body.value(u"email"_s).toString().trimmed().toLower();
        if (!isValidEmail(newEmail))
            throw authError(400, u"email_address_invalid"_s, u"Unable to validate email address: invalid format"_s);
        // Repeating the current address is no change: the variable is emptied, and neither an
        // update nor a mail follows.
        if (newEmail == user->email)
            newEmail.clear();
        else if (const std::optional<UserRecord> other = findUserByEmail(ctx, newEmail); other && other->id != user->id)
            throw authError(422, u"email_exists"_s, u"A user with this email address has already been registered"_s);
    }
    if (in.body.contains(u"password"_s))
        ctx.db().exec(u"UPDATE users SET encrypted_password = ?, updated_at = ? WHERE id = ?"_s,
            {crypto::hashPassword(in.body.value(u"password"_s).toString(), ctx.passwordHashCost()), now, user->id});
    // Merges at the top level only. Stored {"name":"A"} and sent {"language":"de"} give both keys,
    // a nested object is replaced whole, and a null is stored as null rather than removing its
    // key.
    if (in.body.value(u"data"_s).isObject()) {
        QJsonObject metadata = user->userMetadata;
        const QJsonObject data = in.body.value(u"data"_s).toObject();
        for (auto it = data.begin(); it != data.end(); ++it)
            metadata.insert(it.key(), it.value());
        // Checks the merged result, since several small updates can add up to more than the limit.
        checkMetadataSize(metadata);
        ctx.db().exec(u"UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?"_s,
            {QString::fromUtf8(QJsonDocument(metadata).toJson(QJsonDocument::Compact)), now, user->id});
    }
    if (!newEmail.isEmpty()) {
        limitMail(ctx, newEmail);
        // The address in use stays as it is. The new one waits in new_email until verifyLink sees
        // the link sent to it.
        ctx.db().exec(u"UPDATE users SET new_email = ?, updated_at = ? WHERE id = ?"_s, {newEmail, now, user->id});
        sendLink(ctx, user->id, u"email_change"_s, newEmail, in.body,
            in.request.queryValue(u"redirect_to"_s).value_or(QString()));
    }
    // Loaded again, because the record read at the start does not contain the updates.
    return HttpResponse::json(200, userObject(ctx, *loadUser(ctx, user->id)));
}

HttpResponse recover(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    const QString email = in.body.value(u"email"_s).toString().trimmed().toLower();
    limitClient(ctx, in.request, u"recover"_s);
    if (!isValidEmail(email))
        throw authError(400, u"email_address_invalid"_s, u"Unable to validate email address: invalid format"_s);
    // Limited whether or not the address exists, so the answer tells nothing about accounts.
    limitMail(ctx, email);
    const std::optional<UserRecord> user = findUserByEmail(ctx, email);
    // Guests and unknown addresses get no mail, yet the answer below is the same empty object.
    if (user && !user->isAnonymous)
        sendLink(
            ctx, user->id, u"recovery"_s, email, in.body, in.request.queryValue(u"redirect_to"_s).value_or(QString()));
    return HttpResponse::json(200, QJsonObject());
}

HttpResponse resend(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    const QString email = in.body.value(u"email"_s).toString().trimmed().toLower();
    const QString type = in.body.value(u"type"_s).toString(u"signup"_s);
    limitClient(ctx, in.request, u"resend"_s);
    if (!isValidEmail(email))
        throw authError(400, u"email_address_invalid"_s, u"Unable to validate email address: invalid format"_s);
    // Uses the counter that the first mail already filled, so a resend within 60 seconds of it is
    // refused.
    limitMail(ctx, email);
    const QString redirect = in.request.queryValue(u"redirect_to"_s).value_or(QString());
    // An address that is unknown or already confirmed gets no mail, and the answer does not say
    // so.
    if (type == u"signup") {
        const std::optional<UserRecord> user = findUserByEmail(ctx, email);
        if (user && user->emailConfirmedAt.isEmpty())
            sendLink(ctx, user->id, u"signup"_s, email, in.body, redirect);
    } else if (type == u"email_change") {
        // Searches new_email, since a pending address is not yet the account's own.
        const auto row = ctx.db().selectOne(u"SELECT id FROM users WHERE new_email = ?"_s, {email});
        if (row)
            sendLink(ctx, row->first().toString(), u"email_change"_s, email, in.body, redirect);
    } else {
        throw authError(400, u"validation_failed"_s, u"unknown type"_s);
    }
    return HttpResponse::json(200, QJsonObject());
}

// The landing of an e-mail link: confirms, then hands a one-time PKCE code to the app. A link
// never carries tokens itself.
HttpResponse verifyLink(BackendContext &ctx, const HttpRequest &request)
{
    limitClient(ctx, request, u"verify"_s);
    const QString token = request.queryValue(u"token"_s).value_or(QString());
    const QString type = request.queryValue(u"type"_s).value_or(QString());
    const auto row = ctx.db().selectOne(u"SELECT user_id, type, email, redirect_to, flow_state_id, expires_at, used_at "
                                        u"FROM one_time_tokens WHERE token_hash = ?"_s,
        {crypto::sha256Hex(token.toLatin1())});
    const QString fallback = allowedRedirect(ctx, request.queryValue(u"redirect_to"_s).value_or(QString()));
    // The row is tested first, so the fields are read only if it exists. The link must also match
    // its type, be unused and unexpired, and belong to a user who still loads.
    const bool usable = row && row->at(1).toString() == type && row->at(6).isNull()
        && micros(row->at(5).toString()) > ctx.clock().nowMicros() && loadUser(ctx, row->at(0).toString()).has_value();
    if (!usable) {
        // A link without any token is not recorded as a wrong secret.
        if (!token.isEmpty())
            ctx.recordSecurityEvent(u"auth"_s, u"bad_secret"_s, {}, request.remote);
        // A known but spent or expired token returns to the target stored with it. The address in
        // the query counts only if no row was found, and then only after the allow-list check.
        return HttpResponse::redirect(withQuery(row ? row->at(3).toString() : fallback,
            u"error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired"_s));
    }
    const QString userId = row->at(0).toString();
    const QString now = ctx.now();
    // Marked before the account is changed: opening the link a second time fails the used_at test
    // and lands on the error redirect.
    ctx.db().exec(
        u"UPDATE one_time_tokens SET used_at = ? WHERE token_hash = ?"_s, {now, crypto::sha256Hex(token.toLatin1())});
    // Recovery links match neither branch. They change nothing on the account and only lead on to
    // the code below.
    if (type == u"signup") {
        // COALESCE keeps the first confirmation time if the address was confirmed before.
        ctx.db().exec(u"UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?), updated_at = ? "
                      u"WHERE id = ?"_s,
            {now, now, userId});
    } else if (type == u"email_change") {
        const QString email = row->at(2).toString();
        // Checked again although updateUser did so, because someone else may have registered the
        // address while the mail was waiting.
        if (const std::optional<UserRecord> other = findUserByEmail(ctx, email); other && other->id != userId)
            return HttpResponse::redirect(withQuery(row->at(3).toString(),
                u"error=access_denied&error_code=email_exists&error_description=Email+address+already+registered"_s));
        const std::optional<UserRecord> user = loadUser(ctx, userId);
        // A guest who links an address becomes an ordinary e-mail account.
        QJsonObject appMetadata = user->appMetadata;
        // An empty list becomes ["email"]; a list that already has the entry stays unchanged, so
        // repeated changes of address add no duplicates.
        QJsonArray providers = appMetadata.value(u"providers"_s).toArray();
        if (!providers.contains(u"email"_s))
            providers.append(u"email"_s);
        appMetadata.insert(u"providers"_s, providers);
        // An existing provider is kept, so the account still shows how it first came about.
        if (!appMetadata.contains(u"provider"_s))
            appMetadata.insert(u"provider"_s, u"email"_s);
        ctx.db().exec(u"UPDATE users SET email = ?, new_email = NULL, email_confirmed_at = ?, is_anonymous = 0, "
                      u"app_metadata = ?, updated_at = ? WHERE id = ?"_s,
            {email, now, QString::fromUtf8(QJsonDocument(appMetadata).toJson(QJsonDocument::Compact)), now, userId});
        const QString identityData = QString::fromUtf8(
            QJsonDocument(QJsonObject {{u"sub"_s, userId}, {u"email"_s, email}}).toJson(QJsonDocument::Compact));
        // Updates first and inserts if no row was touched, which is the case for an account
        // without an e-mail identity, such as a former guest.
        if (ctx.db()
                .exec(
                    u"UPDATE identities SET identity_data = ?, updated_at = ? WHERE user_id = ? AND provider = 'email'"_s,
                    {identityData, now, userId})
                .rowsAffected
            == 0)
            ctx.db().exec(u"INSERT INTO identities (id, user_id, provider, provider_id, identity_data, "
                          u"created_at, updated_at) VALUES (?, ?, 'email', ?, ?, ?, ?)"_s,
                {crypto::uuid(), userId, userId, identityData, now, now});
    }
    const QString redirect = row->at(3).toString();
    // No challenge came with the request, so there is nothing to bind a code to. The user is sent
    // on without one and signs in as usual.
    if (row->at(4).isNull())
        return HttpResponse::redirect(redirect);
    // Made when the link is opened, so the 300 seconds in pkceGrant start here. The flow row keeps
    // the hash, and the code itself travels in the redirect.
    const QString code = crypto::randomToken(32);
    ctx.db().exec(u"UPDATE flow_states SET auth_code_hash = ?, auth_code_issued_at = ? WHERE id = ?"_s,
        {crypto::sha256Hex(code.toLatin1()), now, row->at(4)});
    return HttpResponse::redirect(withQuery(redirect, u"code="_s + code));
}

HttpResponse callbackPage()
{
    HttpResponse response;
    response.status = 200;
    response.setHeader("content-type", "text/html; charset=utf-8");
    // Forbids loading scripts, styles or images. The page is plain text and needs none of them, so
    // anything added later would need this header changed too.
    response.setHeader("content-security-policy", "default-src 'none'");
    // The umlaut is written as its two UTF-8 bytes, matching the charset in the header. The letter
    // after the escape is no hex digit, so the escape ends where it should.
    response.body = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Kirt</title></head>"
                    "<body><h1>Address confirmed</h1><p>You can now sign in in the Kirt app.</p>"
                    "<p lang=\"de\">Adresse best\xc3\xa4tigt. Du kannst dich jetzt in der Kirt-App anmelden.</p>"
                    "</body></html>";
    return response;
}

// Asked by enrolFactor, challengeFactor and verifyFactor but not by unenrolFactor, so factors can
// still be removed while TOTP is switched off.
bool totpEnabled(BackendContext &ctx)
{
    return ctx.config().boolean(u"auth.totp_enabled"_s, true);
}

// A factor with its secret already decrypted, for use within one request. A lastUsedStep of -1
// means that no code has been accepted yet; real steps are larger, so the replay check lets them
// through.
struct Factor {
    QString id;
    QString status;
    QByteArray secret;
    qint64 lastUsedStep = -1;
};

Factor loadFactor(BackendContext &ctx, const Caller &caller, const QString &factorId)
{
    // Filters by owner as well as id, so another user's factor looks the same as one that does not
    // exist.
    const auto row = ctx.db().selectOne(
        u"SELECT status, secret, secret_nonce, last_used_step FROM mfa_factors WHERE id = ? AND user_id = ?"_s,
        {factorId, caller.userId});
    if (!row)
        throw authError(404, u"mfa_factor_not_found"_s, u"Factor not found"_s);
    // The factor id passed here must be the one enrolFactor sealed the secret with, so a sealed
    // secret cannot simply be moved to another factor's row.
    const std::optional<QByteArray> secret = crypto::open(
        ctx.config().encryptionKey(), {row->at(1).toByteArray(), row->at(2).toByteArray()}, factorId.toUtf8());
    // Not the client's doing: the stored data and the configured key do not fit together. It is
    // therefore thrown as a server failure, not as an auth error.
    if (!secret)
        throw std::runtime_error("a stored factor secret does not open");
    return Factor {factorId, row->at(0).toString(), *secret, row->at(3).isNull() ? -1 : row->at(3).toLongLong()};
}

// Once the user has a verified factor, changing the factors needs a session that proved it:
// otherwise the password alone could enrol a second factor, reach the second level with it and
// remove the owner's.
void requireSecondLevelOnceProtected(BackendContext &ctx, const Caller &caller)
{
    // An account without a verified factor passes at aal1; otherwise nobody could set up a first
    // one.
    if (caller.aal != u"aal2" && hasVerifiedFactor(ctx, caller.userId))
        throw authError(
            403, u"insufficient_aal"_s, u"AAL2 required to change the factors of this account"_s, SecurityKind::Denied);
}

HttpResponse enrolFactor(AuthRequest &in)
{
    BackendContext &ctx = in.ctx;
    const Caller caller = requireUser(ctx, in.request);
    if (!totpEnabled(ctx))
        throw authError(422, u"mfa_totp_enroll_not_enabled"_s, u"MFA enroll is disabled for TOTP"_s);
    requireSecondLevelOnceProtected(ctx, caller);
    if (in.body.value(u"factor_type"_s).toString() != u"totp")
        throw authError(422, u"validation_failed"_s, u"factor_type must be totp"_s);
    // Counts unfinished enrolments only: after ten of them, one must be confirmed or removed
    // before another can start.
    if (ctx.db()
            .selectValue(
                u"SELECT COUNT(*) FROM mfa_factors WHERE user_id = ? AND status = 'unverified'"_s, {caller.userId})
            .toLongLong()
        >= maxUnverifiedFactors)
        throw authError(422, u"too_many_enrolled_mfa_factors"_s, u"Maximum number of unverified factors reached"_s);
    const std::optional<UserRecord> user = loadUser(ctx, caller.userId);
    // Chosen before sealing, because the id is bound into the sealed secret that loadFactor opens.
    const QString id = crypto::uuid();
    // 20 bytes are 160 bits, which give 32 base32 characters with no padding.
    const QByteArray secret = crypto::randomBytes(20);
    const crypto::Sealed sealed = crypto::seal(ctx.config().encryptionKey(), secret, id.toUtf8());
    const QString friendlyName = in.body.value(u"friendly_name"_s).toString();
    const QString now = ctx.now();
    ctx.db().exec(u"INSERT INTO mfa_factors (id, user_id, friendly_name, status, secret, secret_nonce, "
                  u"created_at, updated_at) VALUES (?, ?, COALESCE(?, ''), 'unverified', ?, ?, ?, ?)"_s,
        {id, caller.userId, friendlyName, sealed.ciphertext, sealed.nonce, now, now});
    const QString issuer = in.body.value(u"issuer"_s).toString(u"Kirt"_s);
    // A guest has no address, so the id labels the entry in the authenticator app.
    const QString account = user->email.isEmpty() ? user->id : user->email;
    const QString encodedSecret = totp::base32(secret);
    // One arg() call with four values fills the places in a single pass. Chained calls would take
    // an encoded @, which is "%40", for another placeholder.
    const QString uri = u"otpauth://totp/%1:%2?secret=%3&issuer=%4"_s.arg(
        QString::fromLatin1(QUrl::toPercentEncoding(issuer)), QString::fromLatin1(QUrl::toPercentEncoding(account)),
        encodedSecret, QString::fromLatin1(QUrl::toPercentEncoding(issuer)));
    return HttpResponse::json(200,
        QJsonObject {{u"id"_s, id}, {u"type"_s, u"totp"_s}, {u"friendly_name"_s, friendlyName},
            {u"totp"_s, QJsonObject {{u"qr_code"_s, u""_s}, {u"secret"_s, encodedSecret}, {u"uri"_s, uri}}}});
}

HttpResponse challengeFactor(AuthRequest &in, const QString &factorId)
{
    BackendContext &ctx = in.ctx;
    const Caller caller = requireUser(ctx, in.request);
    if (!totpEnabled(ctx))
        throw authError(422, u"mfa_totp_verify_not_enabled"_s, u"MFA verification is disabled for TOTP"_s);
    // The result is not needed. The call refuses with 404 if the factor is not the caller's.
    loadFactor(ctx, caller, factorId);
    const QString id = crypto::uuid();
    const qint64 expires = ctx.clock().nowSeconds() + challengeSeconds;
    ctx.db().exec(u"INSERT INTO mfa_challenges (id, factor_id, created_at, expires_at) VALUES (?, ?, ?, ?)"_s,
        {id, factorId, ctx.now(), stampIn(ctx, challengeSeconds)});
    return HttpResponse::json(200, QJsonObject {{u"id"_s, id}, {u"type"_s, u"totp"_s}, {u"expires_at"_s, expires}});
}

HttpResponse verifyFactor(AuthRequest &in, const QString &factorId)
{
    BackendContext &ctx = in.ctx;
    const Caller caller = requireUser(ctx, in.request);
    if (!totpEnabled(ctx))
        throw authError(422, u"mfa_totp_verify_not_enabled"_s, u"MFA verification is disabled for TOTP"_s);
    // A copy taken before the updates below, so its status still tells whether this request
    // confirms a new factor.
    const Factor factor = loadFactor(ctx, caller, factorId);
    // Verifying the user's own verified factor is how a session reaches the second level;
    // confirming a new one changes the account's protection.
    if (factor.status != u"verified")
        requireSecondLevelOnceProtected(ctx, caller);
    const QString attemptsKey = u"mfa:"_s + factorId;
    // Only wrong codes are counted, per factor: after five within 300 seconds even a correct code
    // is refused until older ones drop out of the window.
    if (ctx.limiter().count(attemptsKey, wrongCodeWindowSeconds, ctx.clock().nowMicros()) >= maxWrongCodes)
        throw authError(
            429, u"over_request_rate_limit"_s, u"Too many wrong codes; try again later"_s, SecurityKind::RateLimited);
    const auto challenge
        = ctx.db().selectOne(u"SELECT expires_at, verified_at FROM mfa_challenges WHERE id = ? AND factor_id = ?"_s,
            {in.body.value(u"challenge_id"_s).toString(), factorId});
    // The challenge must belong to this factor, be unused and not have expired. A wrong code does
    // not use it up, so the user can retype within its 300 seconds.
    if (!challenge || !challenge->at(1).isNull() || micros(challenge->at(0).toString()) <= ctx.clock().nowMicros())
        throw authError(422, u"mfa_challenge_expired"_s, u"Challenge has expired, create a new one"_s);
    const QString code = in.body.value(u"code"_s).toString().trimmed();
    const qint64 step = ctx.clock().nowSeconds() / totp::stepSeconds;
    qint64 matched = -1;
    // Accepts the previous, current and next step to allow for clocks that differ a little. At
    // step 100 the candidates are 99 to 101; if 100 was used last, only 101 is left, so a code
    // cannot be replayed.
    for (qint64 candidate = step - 1; candidate <= step + 1; ++candidate) {
        if (candidate > factor.lastUsedStep
            && crypto::equalConstantTime(totp::code(factor.secret, candidate).toLatin1(), code.toLatin1()))
            matched = candidate;
    }
    if (matched < 0) {
        ctx.limiter().hit(attemptsKey, ctx.clock().nowMicros());
        throw authError(422, u"mfa_verification_failed"_s, u"Invalid TOTP code entered"_s, SecurityKind::MfaFailed);
    }
    const QString now = ctx.now();
    ctx.db().exec(u"UPDATE mfa_challenges SET verified_at = ? WHERE id = ?"_s,
        {now, in.body.value(u"challenge_id"_s).toString()});
    // Storing the matched step is what makes the replay check above work. A factor verified before
    // simply keeps its status.
    ctx.db().exec(u"UPDATE mfa_factors SET last_used_step = ?, status = 'verified', updated_at = ? WHERE id = ?"_s,
        {matched, now, factorId});
    if (factor.status != u"verified") {
        // Confirming a new factor signs out every other device of the user.
        for (const Database::Row &row : ctx.db().select(
                 u"SELECT id FROM sessions WHERE user_id = ? AND id <> ?"_s, {caller.userId, caller.sessionId}))
            endSession(ctx, row.first().toString());
    }
    const auto session = ctx.db().selectOne(u"SELECT amr FROM sessions WHERE id = ?"_s, {caller.sessionId});
    // The methods proven earlier stay in the list, and the new entry goes in front of them.
    QJsonArray amr = QJsonDocument::fromJson(session->first().toString().toUtf8()).array();
    amr.prepend(QJsonObject {{u"method"_s, u"totp"_s}, {u"timestamp"_s, ctx.clock().nowSeconds()}});
    ctx.db().exec(u"UPDATE sessions SET aal = 'aal2', amr = ? WHERE id = ?"_s,
        {QString::fromUtf8(QJsonDocument(amr).toJson(QJsonDocument::Compact)), caller.sessionId});
    return HttpResponse::json(200, renewSession(ctx, caller.sessionId));
}

HttpResponse unenrolFactor(AuthRequest &in, const QString &factorId)
{
    BackendContext &ctx = in.ctx;
    const Caller caller = requireUser(ctx, in.request);
    const Factor factor = loadFactor(ctx, caller, factorId);
    // Removing a verified factor takes a session that has proven one. The general check below then
    // covers unverified factors on a protected account.
    if (factor.status == u"verified" && caller.aal != u"aal2")
        throw authError(
            403, u"insufficient_aal"_s, u"AAL2 required to unenroll verified factor"_s, SecurityKind::Denied);
    requireSecondLevelOnceProtected(ctx, caller);
    // Challenges refer to the factor by id, so they go before it.
    ctx.db().exec(u"DELETE FROM mfa_challenges WHERE factor_id = ?"_s, {factorId});
    // Sessions already at aal2 are not changed here. refreshGrant lowers them at their next
    // refresh if no verified factor remains.
    ctx.db().exec(u"DELETE FROM mfa_factors WHERE id = ?"_s, {factorId});
    return HttpResponse::json(200, QJsonObject {{u"id"_s, factorId}});
}

HttpError methodNotAllowed()
{
    return authError(405, u"method_not_allowed"_s, u"Method not allowed"_s);
}

} // namespace

HttpResponse handleAuth(BackendContext &ctx, const HttpRequest &request, const QString &path)
{
    // Opened in a browser from a mail: no key, no session.
    if (path == u"verify")
        return verifyLink(ctx, request);
    if (path == u"callback")
        return callbackPage();
    authenticate(ctx, request, Family::Auth); // the key at least
    const QByteArray &method = request.method;
    if (path == u"health" || path == u"settings")
        return HttpResponse::json(200, QJsonObject {{u"name"_s, u"kirt-backend"_s}});
    // Handed over before the body is read and the transaction opened, so the consent handler has
    // to do both for itself where it needs them.
    if (isOAuthConsentPath(path))
        return handleOAuthConsent(ctx, request, path);
    // GET and DELETE bodies are not parsed, so a stray body on them cannot cause a bad_json error.
    AuthRequest in {
        ctx, request, method == "GET" || method == "DELETE" ? QJsonObject() : readObjectBody(request, badJson)};
    // Only the hashed form: a plain challenge is the verifier itself. Checked before any
    // account is looked up, so the refusal tells nothing about addresses.
    if (!in.body.value(u"code_challenge"_s).toString().isEmpty()
        && in.body.value(u"code_challenge_method"_s).toString(u"s256"_s).toLower() != u"s256")
        throw authError(400, u"validation_failed"_s, u"code_challenge_method must be s256"_s);
    // Spans the whole handler. Any exception leaves before the commit, so a half-finished sign-up
    // or address change does not remain.
    Transaction transaction(ctx.db());
    HttpResponse response;
    // "factors/abc/verify" gives three parts, with the factor id in the middle; "factors/abc"
    // gives two and is accepted for DELETE.
    const QStringList parts = path.split(u'/');
    if (path == u"signup" && method == "POST")
        response = signUp(in);
    else if (path == u"token" && method == "POST")
        response = token(in);
    else if (path == u"logout" && method == "POST")
        response = logout(in);
    else if (path == u"user" && method == "GET")
        response = getUser(in);
    else if (path == u"user" && method == "PUT")
        response = updateUser(in);
    else if (path == u"recover" && method == "POST")
        response = recover(in);
    else if (path == u"resend" && method == "POST")
        response = resend(in);
    else if (path == u"factors" && method == "POST")
        response = enrolFactor(in);
    else if (parts.size() == 3 && parts[0] == u"factors" && parts[2] == u"challenge" && method == "POST")
        response = challengeFactor(in, parts[1]);
    else if (parts.size() == 3 && parts[0] == u"factors" && parts[2] == u"verify" && method == "POST")
        response = verifyFactor(in, parts[1]);
    else if (parts.size() == 2 && parts[0] == u"factors" && method == "DELETE")
        response = unenrolFactor(in, parts[1]);
    else if (path == u"signup" || path == u"token" || path == u"user" || path == u"logout")
        throw methodNotAllowed();
    else
        throw authError(404, u"not_found"_s, u"Not found"_s);
    // Refusals that durableRefusal returned as responses arrive here too, which is how their
    // changes are kept.
    transaction.commit();
    return response;
}

bool isValidEmail(const QString &email)
{
    static const QRegularExpression pattern(u"^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"_s);
    return email.size() <= 254 && pattern.match(email).hasMatch();
}

void sendSignupConfirmation(BackendContext &ctx, const QString &userId, const QString &email, const QString &redirectTo)
{
    // The empty body means no PKCE challenge and no language in the request: the link ends in a
    // plain redirect without a code, and the mail uses the account's stored language or English.
    sendLink(ctx, userId, u"signup"_s, email, QJsonObject(), redirectTo);
}

} // namespace kirt::backend
