/*
 * Lets a signed-in user look at, approve or deny a client's request for access, and list or revoke
 * what was approved. State lives in three tables: clients, authorisations and one grant per user
 * and client. An authorisation starts undecided, is loaded through one check of its state and
 * owner, and is closed by setting decided_at, after which it can't be used again. Requests enter
 * through one dispatcher that authenticates first and then runs the chosen handler in a
 * transaction. The tables have to be created before any of the other functions run.
 */
#include "oauth_consent.h"

#include "accounts.h"
#include "backend_context.h"
#include "crypto.h"
#include "request_auth.h"
#include "rest_query.h"
#include "timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// An authorisation expires 600 * 1000000 = 600000000 microseconds after it was made.
constexpr qint64 authorizationSeconds = 600;
constexpr qint64 microsPerSecond = 1000000;
constexpr int authorizationIdBytes = 24; // 32 characters of URL-safe base64
// 32 bytes give the code 256 random bits.
constexpr int codeBytes = 32;

// The closing slash matters: the dispatcher cuts off exactly this prefix, so what is left starts
// with the id.
const QString authorizationsPrefix = u"oauth/authorizations/"_s;
const QString grantsPath = u"user/oauth/grants"_s;

// Unknown, expired and already decided authorisations share this answer, so the caller can't tell
// which of them applied.
HttpError notFound()
{
    return authError(404, u"oauth_authorization_not_found"_s, u"Authorization not found or expired"_s);
}

HttpError forbidden()
{
    return authError(
        403, u"oauth_authorization_forbidden"_s, u"This authorization belongs to another user"_s, SecurityKind::Denied);
}

QString jsonText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// Skipping empty parts makes an empty scope an empty list and "read  write", with two spaces, just
// two scopes.
QStringList scopesOf(const QString &scope)
{
    return scope.split(u' ', Qt::SkipEmptyParts);
}

// Registering a known client_id again replaces its name and its whole list of addresses; nothing
// is merged. The id stays the same, so existing grants and authorisations keep pointing at it.
void registerClient(Database &db, const QString &clientId, const QString &name, const QJsonArray &redirectUris)
{
    db.exec(u"INSERT INTO oauth_clients (client_id, client_name, redirect_uris) VALUES (?, ?, ?) "
            u"ON CONFLICT (client_id) DO UPDATE SET client_name = excluded.client_name, "
            u"redirect_uris = excluded.redirect_uris"_s,
        {clientId, name, jsonText(redirectUris)});
}

// One authorisation joined with its client's name. The fields are filled by position, so their
// order has to match the columns selected in pendingAuthorization().
struct Authorization {
    QString id;
    QString clientId;
    QString clientName;
    QString userId;
    QString redirectUri;
    QString scope;
    QString state;
    QString expiresAt;
    bool decided = false;
};

// A pending authorisation of the caller; anything else is refused.
Authorization pendingAuthorization(BackendContext &ctx, const Caller &caller, const QString &id)
{
    const std::optional<Database::Row> row = ctx.db().selectOne(
        u"SELECT a.id, a.client_id, c.client_name, a.user_id, a.redirect_uri, a.scope, a.state, a.expires_at, "
        u"a.decided_at IS NOT NULL FROM oauth_authorizations a JOIN oauth_clients c ON c.client_id = a.client_id "
        u"WHERE a.id = ?"_s,
        {id});
    // The inner join also drops an authorisation whose client is not registered, which then counts
    // as not found.
    if (!row)
        throw notFound();
    const Authorization found {row->at(0).toString(), row->at(1).toString(), row->at(2).toString(),
        row->at(3).toString(), row->at(4).toString(), row->at(5).toString(), row->at(6).toString(),
        row->at(7).toString(), row->at(8).toBool()};
    // An expiry that can't be parsed counts as expired. The comparison is strict, so the
    // authorisation still holds at the exact microsecond of its expiry.
    const std::optional<qint64> expires = parseTimestampMicros(found.expiresAt);
    // State is checked before ownership: another user gets 404 for an expired or decided
    // authorisation and 403 just for one still pending.
    if (found.decided || !expires || ctx.clock().nowMicros() > *expires)
        throw notFound();
    // Guests cannot consent: a grant would outlive the guest's short life.
    if (found.userId != caller.userId || caller.isAnonymousUser)
        throw forbidden();
    return found;
}

// Appends to a query the address may already have: "cb" becomes "cb?code=X&state=s%20t", while
// "cb?a=1" becomes "cb?a=1&code=X". Only values are percent-encoded, so names must be plain
// literals.
QString withParameters(const QString &uri, const QList<std::pair<QString, QString>> &parameters)
{
    QString address = uri;
    QChar separator = uri.contains(u'?') ? u'&' : u'?';
    for (const auto &[name, value] : parameters) {
        address += separator + name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
        separator = u'&';
    }
    return address;
}

// The answer the client's registered address receives: an authorisation code and the state.
QString approvedRedirect(BackendContext &ctx, const Authorization &authorization)
{
    // The plain code leaves in the redirect alone; the table keeps its SHA-256 hash. Setting
    // decided_at in the same statement means no code can exist for an authorisation that is still
    // pending.
    const QString code = crypto::randomToken(codeBytes);
    ctx.db().exec(u"UPDATE oauth_authorizations SET decided_at = ?, code_hash = ? WHERE id = ?"_s,
        {ctx.now(), crypto::sha256Hex(code.toUtf8()), authorization.id});
    QList<std::pair<QString, QString>> parameters {{u"code"_s, code}};
    // A client that sent no state gets no state parameter back, not an empty one.
    if (!authorization.state.isEmpty())
        parameters.append({u"state"_s, authorization.state});
    return withParameters(authorization.redirectUri, parameters);
}

// The result is empty both when there is no grant and when a grant holds no scopes. A caller that
// needs the difference has to look for the row itself.
QSet<QString> grantedScopes(Database &db, const QString &userId, const QString &clientId)
{
    const QVariant stored
        = db.selectValue(u"SELECT scopes FROM oauth_grants WHERE user_id = ? AND client_id = ?"_s, {userId, clientId});
    QSet<QString> scopes;
    if (!stored.isValid())
        return scopes;
    for (const QJsonValue &scope : QJsonDocument::fromJson(stored.toString().toUtf8()).array())
        scopes.insert(scope.toString());
    return scopes;
}

// Answers in one of two forms: the data for a consent screen, or just a redirect_url when an
// earlier grant covers the request. The second form issues a code and closes the authorisation, so
// this read can write and a repeated call then gets 404.
HttpResponse details(BackendContext &ctx, const Caller &caller, const QString &id)
{
    const Authorization authorization = pendingAuthorization(ctx, caller, id);
    const QStringList requested = scopesOf(authorization.scope);
    const QSet<QString> granted = grantedScopes(ctx.db(), caller.userId, authorization.clientId);
    // The row is looked up apart from its scopes because the loop below never runs for an empty
    // request. Without this check, a client with no grant could ask for no scopes and be approved
    // unasked.
    bool covered = ctx.db()
                       .selectOne(u"SELECT 1 FROM oauth_grants WHERE user_id = ? AND client_id = ?"_s,
                           {caller.userId, authorization.clientId})
                       .has_value();
    // With "read" and "write" granted, a request for "read" is covered; "read admin" is not, and
    // the user is asked about the whole request.
    for (const QString &scope : requested)
        covered = covered && granted.contains(scope);
    if (covered)
        return HttpResponse::json(200, QJsonObject {{u"redirect_url"_s, approvedRedirect(ctx, authorization)}});
    // If the user record can't be loaded, the answer still goes out with an empty email.
    const std::optional<UserRecord> user = loadUser(ctx, caller.userId);
    return HttpResponse::json(200,
        QJsonObject {{u"authorization_id"_s, authorization.id}, {u"redirect_uri"_s, authorization.redirectUri},
            {u"client"_s,
                QJsonObject {{u"client_id"_s, authorization.clientId}, {u"client_name"_s, authorization.clientName},
                    {u"client_uri"_s, u""_s}, {u"logo_uri"_s, u""_s}}},
            {u"user"_s, QJsonObject {{u"id"_s, caller.userId}, {u"email"_s, user ? user->email : QString()}}},
            {u"scope"_s, authorization.scope}});
}

// The action is validated before the lookup, so a bad one gets 400 whatever the id is and leaves
// the authorisation pending.
HttpResponse consent(BackendContext &ctx, const Caller &caller, const QString &id, const QJsonObject &body)
{
    const QString action = body.value(u"action"_s).toString();
    if (action != u"approve" && action != u"deny")
        throw authError(400, u"validation_failed"_s, u"action must be approve or deny"_s);
    const Authorization authorization = pendingAuthorization(ctx, caller, id);
    if (action == u"deny") {
        // Denial sets decided_at but no code_hash, and leaves grants from earlier approvals as
        // they were.
        ctx.db().exec(u"UPDATE oauth_authorizations SET decided_at = ? WHERE id = ?"_s, {ctx.now(), id});
        QList<std::pair<QString, QString>> parameters {{u"error"_s, u"access_denied"_s}};
        if (!authorization.state.isEmpty())
            parameters.append({u"state"_s, authorization.state});
        return HttpResponse::json(
            200, QJsonObject {{u"redirect_url"_s, withParameters(authorization.redirectUri, parameters)}});
    }
    // Approval adds to the grant and never narrows it: "read" held and "write" requested stores
    // ["read","write"]. Writing just the new scopes would drop those approved earlier.
    QSet<QString> scopes = grantedScopes(ctx.db(), caller.userId, authorization.clientId);
    for (const QString &scope : scopesOf(authorization.scope))
        scopes.insert(scope);
    // QSet has no fixed order, so sorting keeps the stored text the same for the same scopes.
    QStringList sorted(scopes.cbegin(), scopes.cend());
    sorted.sort();
    ctx.db().exec(u"INSERT INTO oauth_grants (user_id, client_id, scopes, granted_at) VALUES (?, ?, ?, ?) "
                  u"ON CONFLICT (user_id, client_id) DO UPDATE SET scopes = excluded.scopes, "
                  u"granted_at = excluded.granted_at"_s,
        {caller.userId, authorization.clientId, jsonText(QJsonArray::fromStringList(sorted)), ctx.now()});
    return HttpResponse::json(200, QJsonObject {{u"redirect_url"_s, approvedRedirect(ctx, authorization)}});
}

// The left join keeps a grant whose client is no longer registered, with an empty name, so the
// user can still see and revoke it. The client_id settles the order of grants made at the same
// time.
HttpResponse listGrants(BackendContext &ctx, const Caller &caller)
{
    QJsonArray grants;
    for (const Database::Row &row : ctx.db().select(
             u"SELECT g.client_id, c.client_name, g.scopes, g.granted_at FROM oauth_grants g LEFT JOIN oauth_clients c "
             u"ON c.client_id = g.client_id WHERE g.user_id = ? ORDER BY g.granted_at, g.client_id"_s,
             {caller.userId}))
        grants.append(QJsonObject {
            {u"client"_s,
                QJsonObject {{u"client_id"_s, row.at(0).toString()}, {u"client_name"_s, row.at(1).toString()}}},
            {u"scopes"_s, QJsonDocument::fromJson(row.at(2).toString().toUtf8()).array()},
            {u"granted_at"_s, row.at(3).toString()}});
    return HttpResponse::json(200, grants);
}

// Revoking ends the grant; the codes not yet exchanged go with it.
HttpResponse revokeGrant(BackendContext &ctx, const Caller &caller, const HttpRequest &request)
{
    const std::optional<QString> clientId = request.queryValue(u"client_id"_s);
    if (!clientId || clientId->isEmpty())
        throw authError(400, u"validation_failed"_s, u"client_id is required"_s);
    // Both statements are bound to the caller, so naming a client affects no other user's grant.
    // Revoking a grant that doesn't exist changes no grant and also ends in 204.
    ctx.db().exec(u"DELETE FROM oauth_grants WHERE user_id = ? AND client_id = ?"_s, {caller.userId, *clientId});
    ctx.db().exec(u"UPDATE oauth_authorizations SET code_hash = NULL WHERE user_id = ? AND client_id = ?"_s,
        {caller.userId, *clientId});
    return HttpResponse::empty(204);
}

} // namespace

// Run this before requests are served. Existing tables and their rows are kept; configured clients
// are inserted or updated, and a client taken out of the configuration stays registered.
void registerOAuthConsent(BackendContext &ctx)
{
    Database &db = ctx.db();
    db.exec(u"CREATE TABLE IF NOT EXISTS oauth_clients (client_id TEXT PRIMARY KEY, client_name TEXT NOT NULL, "
            u"redirect_uris TEXT NOT NULL)"_s);
    db.exec(u"CREATE TABLE IF NOT EXISTS oauth_authorizations (id TEXT PRIMARY KEY, client_id TEXT NOT NULL, "
            u"user_id TEXT NOT NULL, redirect_uri TEXT NOT NULL, scope TEXT, state TEXT, "
            u"created_at TEXT NOT NULL, expires_at TEXT NOT NULL, decided_at TEXT, code_hash TEXT)"_s);
    db.exec(u"CREATE TABLE IF NOT EXISTS oauth_grants (user_id TEXT NOT NULL, client_id TEXT NOT NULL, "
            u"scopes TEXT NOT NULL, granted_at TEXT NOT NULL, PRIMARY KEY (user_id, client_id))"_s);
    for (const QJsonValue &client : ctx.config().value(u"oauth.clients"_s).toArray()) {
        const QJsonObject spec = client.toObject();
        registerClient(db, spec.value(u"client_id"_s).toString(), spec.value(u"client_name"_s).toString(),
            spec.value(u"redirect_uris"_s).toArray());
    }
}

// Takes the path without its leading "/auth/v1/". The grants path has to match exactly, while
// anything below the authorisations prefix is claimed here, even if the dispatcher then answers
// 404.
bool isOAuthConsentPath(const QString &authPath)
{
    return authPath.startsWith(authorizationsPrefix) || authPath == grantsPath;
}

HttpResponse handleOAuthConsent(BackendContext &ctx, const HttpRequest &request, const QString &authPath)
{
    const Caller caller = authenticate(ctx, request, Family::Auth);
    // Grants and authorisations belong to a user, so a caller that authenticates as something else
    // is refused before any handler runs.
    if (!caller.isUser)
        throw authError(401, u"no_authorization"_s, u"This endpoint requires a Bearer token"_s);
    // One transaction spans the whole handler, so the grant and the code of an approval are stored
    // together. A handler that throws never reaches the commit below.
    Transaction transaction(ctx.db());
    HttpResponse response;
    // "oauth/authorizations/abc/consent" gives "abc" and "consent". For the shorter grants path
    // the cut leaves an empty string, which its branches don't use.
    const QStringList parts = authPath.mid(authorizationsPrefix.size()).split(u'/');
    if (authPath == grantsPath && request.method == "GET")
        response = listGrants(ctx, caller);
    else if (authPath == grantsPath && request.method == "DELETE")
        response = revokeGrant(ctx, caller, request);
    else if (authPath.startsWith(authorizationsPrefix) && parts.size() == 1 && request.method == "GET")
        response = details(ctx, caller, parts.first());
    else if (authPath.startsWith(authorizationsPrefix) && parts.size() == 2 && parts.last() == u"consent"
        && request.method == "POST")
        response = consent(ctx, caller, parts.first(),
            readObjectBody(request, [](const QString &reason) { return authError(400, u"bad_json"_s, reason); }));
    else
        throw authError(404, u"not_found"_s, u"Not found"_s);
    transaction.commit();
    return response;
}

QJsonObject createTestAuthorization(BackendContext &ctx, const QJsonObject &wanted)
{
    Database &db = ctx.db();
    const QString clientId = wanted.value(u"client_id"_s).toString();
    const QString redirectUri = wanted.value(u"redirect_uri"_s).toString();
    // Without a redirect_uri the stored client is used unchanged; with one, its registration is
    // overwritten first.
    if (!redirectUri.isEmpty())
        registerClient(db, clientId, wanted.value(u"client_name"_s).toString(), QJsonArray {redirectUri});
    // A missing row parses to an empty array, so an unknown client and one without addresses are
    // refused alike.
    const QVariant uris = db.selectValue(u"SELECT redirect_uris FROM oauth_clients WHERE client_id = ?"_s, {clientId});
    const QJsonArray registered = QJsonDocument::fromJson(uris.toString().toUtf8()).array();
    if (!uris.isValid() || registered.isEmpty())
        throw jsonError(400, QJsonObject {{u"message"_s, u"unknown client"_s}});
    const QString id = crypto::randomToken(authorizationIdBytes);
    const qint64 now = ctx.clock().nowMicros();
    // The address comes from the registration, not from the request, and is its first entry.
    // decided_at and code_hash stay NULL, which is what makes the row pending.
    db.exec(u"INSERT INTO oauth_authorizations (id, client_id, user_id, redirect_uri, scope, state, created_at, "
            u"expires_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"_s,
        {id, clientId, wanted.value(u"user_id"_s).toString(), registered.first().toString(),
            wanted.value(u"scope"_s).toString(), wanted.value(u"state"_s).toString(), formatTimestampMicros(now),
            formatTimestampMicros(now + authorizationSeconds * microsPerSecond)});
    return QJsonObject {{u"authorization_id"_s, id}, {u"consent_url"_s, consentAddress(ctx, id)}};
}

QString consentAddress(BackendContext &ctx, const QString &authorizationId)
{
    QUrl address(ctx.config().text(u"oauth.consent_address"_s, u"kirt://oauth-consent"_s));
    QUrlQuery query(address);
    query.removeAllQueryItems(u"authorization_id"_s);
    query.addQueryItem(u"authorization_id"_s, authorizationId);
    address.setQuery(query);
    return address.toString(QUrl::FullyEncoded);
}

} // namespace kirt::backend
