/*
 * Decides who is behind a request. authenticate first demands a valid key in the apikey header,
 * then reads the bearer token, verifies its signature (or takes its claims from the context's
 * cache), checks role and expiry, and last asks the database whether the session still lives. A
 * missing token or one with the anon role gives a caller without a user. With a HeldSessionCheck
 * the session's read stays open in it, and the caller must run its own read before calling finish,
 * which closes the read and then stamps activity.
 */
#include "request_auth.h"

#include "json_rows.h"
#include "jwt.h"

#include <QJsonArray>

#include <utility>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Only the REST-shaped default uses code; the other families send a fixed code of their own, so
// the PGRST303 for an expired token reaches just Rest, Rpc and Test replies.
HttpError unauthorized(Family family, const QString &code, const QString &message, SecurityKind kind)
{
    switch (family) {
    case Family::Auth:
        return authError(401, u"bad_jwt"_s, message, kind);
    case Family::Storage:
        return storageError(401, u"Unauthorized"_s, message, kind);
    case Family::Functions:
        return jsonError(401, QJsonObject {{u"error"_s, u"invalid_jwt"_s}, {u"message"_s, message}}, kind);
    default:
        return restError(401, code, message, QJsonValue::Null, QJsonValue::Null, kind);
    }
}

QString bearerToken(const HttpRequest &request)
{
    const QByteArray header = request.header("authorization");
    // The prefix "bearer " is 7 characters, so the size test keeps first(7) and sliced(7) in
    // range. A bare "Bearer" yields an empty token, which authenticate treats as no token at all.
    if (header.size() > 7 && header.first(7).compare("bearer ", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(header.sliced(7).trimmed());
    return {};
}

// A cache hit skips jwt::verify, so whatever can change between two requests, such as expiry, has
// to be checked by the caller on each request.
std::optional<QJsonObject> verifiedClaims(BackendContext &ctx, const QString &token)
{
    if (std::optional<QJsonObject> known = ctx.knownTokenClaims(token))
        return known;
    std::optional<QJsonObject> claims = jwt::verify(token, ctx.config().jwtSecret());
    if (claims)
        ctx.rememberTokenClaims(token, *claims);
    return claims;
}

void bindText(sqlite3 *db, sqlite3_stmt *statement, int index, const QString &text)
{
    if (const int code = bindValue(statement, index, text); code != SQLITE_OK)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(code));
}

// Whether the session still exists for the user, and whether that user is anonymous. Every
// authenticated request asks this, so it runs on SQLite's own API with a cached statement.
// With keep, a live session's statement stays on its row there: SQLite's read stays open, on
// the one snapshot it saw, until keep lets the statement go.
std::optional<bool> liveSessionIsAnonymous(
    Database &database, const QString &sessionId, const QString &userId, std::optional<Database::StatementLease> *keep)
{
    Database::StatementLease lease
        = database.statement(u"SELECT u.is_anonymous FROM sessions s JOIN users u ON u.id = s.user_id "
                             u"WHERE s.id = ? AND s.user_id = ?"_s);
    sqlite3 *const db = database.handle();
    sqlite3_stmt *const statement = lease.get();
    bindText(db, statement, 1, sessionId);
    bindText(db, statement, 2, userId);
    const int code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        const bool anonymous = sqlite3_column_int64(statement, 0) != 0;
        if (keep)
            keep->emplace(std::move(lease));
        return anonymous;
    }
    // No row means the session is gone or belongs to another user; other codes, such as a busy
    // database, are thrown so that they do not pass for an ended session.
    if (code == SQLITE_DONE)
        return std::nullopt;
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(sqlite3_extended_errcode(db)));
}

} // namespace

QString familySource(Family family)
{
    switch (family) {
    case Family::Rest:
        return u"rest"_s;
    case Family::Rpc:
        return u"rpc"_s;
    case Family::Auth:
        return u"auth"_s;
    case Family::Storage:
        return u"storage"_s;
    case Family::Functions:
        return u"functions"_s;
    case Family::Test:
        return u"test"_s;
    }
    return {};
}

bool hasValidApiKey(BackendContext &ctx, const HttpRequest &request)
{
    const QString key = QString::fromLatin1(request.header("apikey").trimmed());
    if (key.isEmpty())
        return false;
    const std::optional<QJsonObject> claims = verifiedClaims(ctx, key);
    return claims && claims->value(u"role"_s).toString() == u"anon";
}

void HeldSessionCheck::finish()
{
    // The read must end before the activity write, or the write would have to upgrade a read
    // transaction that is still open on this connection. The exchange empties the user first, so a
    // second finish stamps nothing.
    _read.reset();
    if (!_activityUser.isEmpty())
        _ctx.recordActivity(std::exchange(_activityUser, QString()));
}

Caller authenticate(BackendContext &ctx, const HttpRequest &request, Family family, HeldSessionCheck *held)
{
    Caller caller;
    caller.remote = request.remote;
    if (!hasValidApiKey(ctx, request))
        throw unauthorized(family, u"PGRST301"_s,
            request.header("apikey").isEmpty() ? u"No API key found in request"_s : u"Invalid API key"_s,
            SecurityKind::BadSignature);
    const QString token = bearerToken(request);
    if (token.isEmpty())
        return caller;
    const std::optional<QJsonObject> claims = verifiedClaims(ctx, token);
    if (!claims)
        throw unauthorized(
            family, u"PGRST301"_s, u"invalid JWT: bad signature or malformed"_s, SecurityKind::BadSignature);
    const QString role = claims->value(u"role"_s).toString();
    if (role == u"anon")
        return caller;
    if (role != u"authenticated")
        throw unauthorized(family, u"PGRST301"_s, u"invalid JWT: unknown role"_s, SecurityKind::BadSignature);
    // Expired from the very second in exp: with exp 1000, a clock at 999 passes and one at 1000 is
    // refused. A token without exp reads as 0 and is refused too.
    if (qint64(claims->value(u"exp"_s).toDouble()) <= ctx.clock().nowSeconds())
        throw unauthorized(family, u"PGRST303"_s, u"JWT expired"_s, SecurityKind::ExpiredToken);
    const QString sessionId = claims->value(u"session_id"_s).toString();
    const QString userId = claims->value(u"sub"_s).toString();
    const std::optional<bool> anonymousUser
        = liveSessionIsAnonymous(ctx.db(), sessionId, userId, held ? &held->_read : nullptr);
    if (!anonymousUser) {
        // Runs only on the failure path, to tell a deleted user from an ended session in the Auth
        // reply.
        const bool userExists = ctx.db().selectOne(u"SELECT 1 FROM users WHERE id = ?"_s, {userId}).has_value();
        if (family == Family::Auth)
            throw authError(403, userExists ? u"session_not_found"_s : u"user_not_found"_s,
                userExists ? u"Session from session_id claim in JWT does not exist"_s
                           : u"User from sub claim in JWT does not exist"_s,
                SecurityKind::RevokedSession);
        throw unauthorized(family, u"PGRST301"_s, u"the session has ended"_s, SecurityKind::RevokedSession);
    }
    caller.isUser = true;
    caller.userId = userId;
    caller.sessionId = sessionId;
    caller.aal = claims->value(u"aal"_s).toString(u"aal1"_s);
    caller.isAnonymousUser = *anonymousUser;
    caller.claims = *claims;
    ctx.setRequestUser(userId);
    if (held)
        held->_activityUser = userId;
    else
        ctx.recordActivity(userId);
    return caller;
}

} // namespace kirt::backend
