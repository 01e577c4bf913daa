/*
 * Keeps users, their identities and their sign-in sessions in the database and builds the JSON
 * that clients get for them. A sign-in runs through startSession, which writes a session row, adds
 * a refresh token and lets sessionJson assemble the answer; renewSession swaps the refresh token
 * and takes the same last step. sessionJson reads session and user afresh each time, so a new
 * access token carries the current address and metadata. Times come from the context's clock, and
 * access tokens are signed with the configured secret.
 */
#include "accounts.h"

#include "backend_context.h"
#include "crypto.h"
#include "jwt.h"
#include "timestamp.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Text that is empty or isn't a JSON object gives an empty object, so callers need no error path.
QJsonObject parseObject(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

QJsonArray parseArray(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).array();
}

QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Absent values are empty strings in UserRecord; clients get them as JSON null.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The order is a contract with userFromRow, which reads by position: a column added in the middle
// shifts everything after it.
const QString userColumns = u"id, email, encrypted_password, email_confirmed_at, new_email, "
                            u"last_sign_in_at, app_metadata, user_metadata, is_anonymous, "
                            u"created_at, updated_at"_s;

UserRecord userFromRow(const Database::Row &row)
{
    UserRecord user;
    user.id = row.at(0).toString();
    user.email = row.at(1).toString();
    user.passwordHash = row.at(2).toString();
    user.emailConfirmedAt = row.at(3).toString();
    user.newEmail = row.at(4).toString();
    user.lastSignInAt = row.at(5).toString();
    user.appMetadata = parseObject(row.at(6));
    user.userMetadata = parseObject(row.at(7));
    user.isAnonymous = row.at(8).toLongLong() != 0;
    user.createdAt = row.at(9).toString();
    user.updatedAt = row.at(10).toString();
    return user;
}

// issuedAt and expiresAt are in seconds and passed in, so that the token and the session answer
// around it name the same moments.
QString accessToken(BackendContext &ctx, const UserRecord &user, const QString &sessionId, const QString &aal,
    const QJsonArray &amr, qint64 issuedAt, qint64 expiresAt)
{
    const QJsonObject claims {
        {u"iss"_s, QString(ctx.baseUrl() + u"/auth/v1")},
        {u"aud"_s, u"authenticated"_s},
        {u"sub"_s, user.id},
        {u"exp"_s, expiresAt},
        {u"iat"_s, issuedAt},
        {u"role"_s, u"authenticated"_s},
        {u"email"_s, user.email},
        {u"phone"_s, u""_s},
        {u"app_metadata"_s, user.appMetadata},
        {u"user_metadata"_s, user.userMetadata},
        {u"aal"_s, aal},
        {u"amr"_s, amr},
        {u"session_id"_s, sessionId},
        {u"is_anonymous"_s, user.isAnonymous},
    };
    return jwt::sign(claims, ctx.config().jwtSecret());
}

} // namespace

std::optional<UserRecord> loadUser(BackendContext &ctx, const QString &id)
{
    const auto row = ctx.db().selectOne(u"SELECT "_s + userColumns + u" FROM users WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    return userFromRow(*row);
}

std::optional<UserRecord> findUserByEmail(BackendContext &ctx, const QString &email)
{
    // Trims the input and lowers both sides, so a stray blank or capital doesn't hide a user;
    // createUser stores addresses trimmed and in lower case.
    const auto row = ctx.db().selectOne(
        u"SELECT "_s + userColumns + u" FROM users WHERE lower(email) = lower(?)", {email.trimmed()});
    if (!row)
        return std::nullopt;
    return userFromRow(*row);
}

QString createUser(BackendContext &ctx, const NewUser &user)
{
    const QString id = crypto::uuid();
    const QString now = ctx.now();
    const QString email = user.email.trimmed().toLower();
    QJsonObject appMetadata;
    if (!user.anonymous)
        appMetadata = QJsonObject {{u"provider"_s, u"email"_s}, {u"providers"_s, QJsonArray {u"email"_s}}};
    else
        appMetadata = QJsonObject {{u"providers"_s, QJsonArray {}}};
    // A missing address, password or confirmation is stored as NULL and not as empty text. The
    // password goes in only as a hash.
    ctx.db().exec(u"INSERT INTO users (id, email, encrypted_password, email_confirmed_at, "
                  u"app_metadata, user_metadata, is_anonymous, created_at, updated_at, signup_ip) "
                  u"VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {id, email.isEmpty() ? QVariant() : QVariant(email),
            user.password.isEmpty() ? QVariant()
                                    : QVariant(crypto::hashPassword(user.password, ctx.passwordHashCost())),
            user.confirmed ? QVariant(now) : QVariant(), compact(appMetadata), compact(user.userMetadata),
            user.anonymous ? 1 : 0, now, now, user.signupIp});
    // A guest without an address gets no identity. provider_id is the user's own id, the same
    // value as sub in identity_data.
    if (!email.isEmpty()) {
        ctx.db().exec(u"INSERT INTO identities (id, user_id, provider, provider_id, identity_data, "
                      u"created_at, updated_at) VALUES (?, ?, 'email', ?, ?, ?, ?)"_s,
            {crypto::uuid(), id, id, compact(QJsonObject {{u"sub"_s, id}, {u"email"_s, email}}), now, now});
    }
    return id;
}

QJsonObject userObject(BackendContext &ctx, const UserRecord &user)
{
    QJsonArray identities;
    // Two ids go out for an identity: identity_id is the row's key, while id is the provider_id,
    // which createUser sets to the user's id.
    for (const Database::Row &row :
        ctx.db().select(u"SELECT id, provider, provider_id, identity_data, created_at, last_sign_in_at, updated_at "
                        u"FROM identities WHERE user_id = ? ORDER BY created_at"_s,
            {user.id}))
        identities.append(QJsonObject {{u"identity_id"_s, row.at(0).toString()}, {u"id"_s, row.at(2).toString()},
            {u"user_id"_s, user.id}, {u"provider"_s, row.at(1).toString()},
            {u"identity_data"_s, parseObject(row.at(3))}, {u"created_at"_s, row.at(4).toString()},
            {u"last_sign_in_at"_s, textOrNull(row.at(5).toString())}, {u"updated_at"_s, row.at(6).toString()}});
    QJsonArray factors;
    for (const Database::Row &row :
        ctx.db().select(u"SELECT id, friendly_name, status, created_at, updated_at FROM mfa_factors "
                        u"WHERE user_id = ? ORDER BY created_at"_s,
            {user.id}))
        factors.append(QJsonObject {{u"id"_s, row.at(0).toString()}, {u"friendly_name"_s, row.at(1).toString()},
            {u"factor_type"_s, u"totp"_s}, {u"status"_s, row.at(2).toString()}, {u"created_at"_s, row.at(3).toString()},
            {u"updated_at"_s, row.at(4).toString()}});
    QJsonObject object {
        {u"id"_s, user.id},
        {u"aud"_s, u"authenticated"_s},
        {u"role"_s, u"authenticated"_s},
        {u"email"_s, user.email},
        {u"email_confirmed_at"_s, textOrNull(user.emailConfirmedAt)},
        {u"confirmed_at"_s, textOrNull(user.emailConfirmedAt)},
        {u"phone"_s, u""_s},
        {u"last_sign_in_at"_s, textOrNull(user.lastSignInAt)},
        {u"app_metadata"_s, user.appMetadata},
        {u"user_metadata"_s, user.userMetadata},
        {u"identities"_s, identities},
        {u"factors"_s, factors},
        {u"created_at"_s, user.createdAt},
        {u"updated_at"_s, user.updatedAt},
        {u"is_anonymous"_s, user.isAnonymous},
    };
    // Present only while a new address is stored, unlike the optional fields above, which go out
    // as null.
    if (!user.newEmail.isEmpty())
        object.insert(u"new_email"_s, user.newEmail);
    return object;
}

QString newRefreshToken(BackendContext &ctx, const QString &sessionId)
{
    // The caller gets the token itself, the table only its hash: it can't be read back later, so
    // this return value is the one chance to hand it out.
    const QString token = crypto::randomToken(32);
    ctx.db().exec(u"INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)"_s,
        {crypto::sha256Hex(token.toLatin1()), sessionId, ctx.now()});
    return token;
}

// Answers an empty object when the session or its user is gone. The refresh token is passed
// through unchecked into the answer.
QJsonObject sessionJson(BackendContext &ctx, const QString &sessionId, const QString &refreshToken)
{
    const auto session = ctx.db().selectOne(u"SELECT user_id, aal, amr FROM sessions WHERE id = ?"_s, {sessionId});
    if (!session)
        return {};
    const std::optional<UserRecord> user = loadUser(ctx, session->at(0).toString());
    if (!user)
        return {};
    // With the default of 3600, a token issued at second 1000 expires at 4600; expires_in and
    // expires_at both follow from this value.
    const qint64 lifetime = ctx.config().integer(u"auth.access_token_seconds"_s, 3600);
    const qint64 issuedAt = ctx.clock().nowSeconds();
    const QString token = accessToken(
        ctx, *user, sessionId, session->at(1).toString(), parseArray(session->at(2)), issuedAt, issuedAt + lifetime);
    return QJsonObject {{u"access_token"_s, token}, {u"token_type"_s, u"bearer"_s}, {u"expires_in"_s, lifetime},
        {u"expires_at"_s, issuedAt + lifetime}, {u"refresh_token"_s, refreshToken},
        {u"user"_s, userObject(ctx, *user)}};
}

QJsonObject startSession(
    BackendContext &ctx, const QString &userId, const QString &aal, const QStringList &methods, const QString &ip)
{
    const QString sessionId = crypto::uuid();
    const qint64 now = ctx.clock().nowSeconds();
    // Each method is noted with the second of the sign-in. The list is stored with the session, so
    // tokens from later renewals still carry the original times.
    QJsonArray amr;
    for (const QString &method : methods)
        amr.append(QJsonObject {{u"method"_s, method}, {u"timestamp"_s, now}});
    ctx.db().exec(u"INSERT INTO sessions (id, user_id, aal, amr, created_at, ip) VALUES (?, ?, ?, ?, ?, ?)"_s,
        {sessionId, userId, aal, QString::fromUtf8(QJsonDocument(amr).toJson(QJsonDocument::Compact)), ctx.now(), ip});
    // Has to come before sessionJson, which loads the user again and puts last_sign_in_at into the
    // answer.
    ctx.db().exec(u"UPDATE users SET last_sign_in_at = ? WHERE id = ?"_s, {ctx.now(), userId});
    return sessionJson(ctx, sessionId, newRefreshToken(ctx, sessionId));
}

QJsonObject renewSession(BackendContext &ctx, const QString &sessionId)
{
    // Revokes before the new token is written: the update hits each unrevoked token of the session
    // and would take the new one with it. Old rows stay, marked with the time.
    ctx.db().exec(u"UPDATE refresh_tokens SET revoked_at = ? WHERE session_id = ? AND revoked_at IS NULL"_s,
        {ctx.now(), sessionId});
    return sessionJson(ctx, sessionId, newRefreshToken(ctx, sessionId));
}

void endSession(BackendContext &ctx, const QString &sessionId)
{
    // Tokens go first because they refer to the session by its id.
    ctx.db().exec(u"DELETE FROM refresh_tokens WHERE session_id = ?"_s, {sessionId});
    ctx.db().exec(u"DELETE FROM sessions WHERE id = ?"_s, {sessionId});
}

void grantAdmin(BackendContext &ctx, const QString &userId, const QString &grantedBy)
{
    // OR IGNORE skips a row that would break a uniqueness rule instead of failing. An empty
    // grantedBy is stored as NULL.
    ctx.db().exec(u"INSERT OR IGNORE INTO admin_users (user_id, granted_at, granted_by) VALUES (?, ?, ?)"_s,
        {userId, ctx.now(), grantedBy.isEmpty() ? QVariant() : QVariant(grantedBy)});
}

bool hasVerifiedFactor(BackendContext &ctx, const QString &userId)
{
    // Only the status verified counts, so a factor that is merely on record doesn't make this
    // true.
    return ctx.db()
        .selectOne(u"SELECT 1 FROM mfa_factors WHERE user_id = ? AND status = 'verified'"_s, {userId})
        .has_value();
}

} // namespace kirt::backend
