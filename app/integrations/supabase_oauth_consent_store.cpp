/*
 * Carries out consent decisions for OAuth clients and keeps a table row per client with its name,
 * redirect host and write permission. The public methods fetch the backend client and hand over to
 * free coroutines, which hold a guarded pointer to it and look it up again after each wait, so
 * they do not need the store to stay alive. Those coroutines first make sure of a valid session.
 * Answers are turned into plain values by static functions that need no connection. Saving a grant
 * and approving a request are separate calls, and neither triggers the other.
 */
#include "integrations/supabase_oauth_consent_store.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/rest_query.h"
#include "integrations/store_answers.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Longer values are cut to these lengths in grantRow, not refused.
constexpr qsizetype maxClientName = 200;
constexpr qsizetype maxRedirectHost = 253;
const QString grantsTable = u"mcp_client_grants"_s;
// The columns that make a grant unique: a second save for the same user and client updates the
// row.
const QString grantConflict = u"user_id,client_id"_s;

// A missing key and a value that is not text both give the empty text.
QString text(const QJsonObject &object, const QString &key)
{
    return object.value(key).toString();
}

// The operations run on the client rather than on the store, which may be gone when a
// request comes back.
BackendClient &live(const QPointer<BackendClient> &client)
{
    // The guarded pointer turns null when the client is destroyed, so a task resumed after that
    // ends with an error instead of touching freed memory.
    if (!client)
        throw BackendError(0, u"client_closed"_s, u"The backend client is gone"_s);
    return *client;
}

// Every authorisation call starts from a live session: none fails, an expired one is renewed.
QCoro::Task<void> freshSession(QPointer<BackendClient> client)
{
    if (!live(client).hasSession())
        throw AuthError(401, u"oauth_consent_no_session"_s, u"oauth_consent_no_session"_s);
    // A session that ends exactly now counts as expired: with an end at 12:00:00 it is renewed at
    // 12:00:00 but not at 11:59:59.
    if (live(client).session()->expiresAt <= Clock::current().now())
        co_await live(client).refreshSession();
}

QCoro::Task<OAuthConsentRequest> consentRequest(QPointer<BackendClient> client, QString authorizationId)
{
    co_await freshSession(client);
    const QJsonObject answer = co_await live(client).oauthAuthorizationDetails(authorizationId);
    co_return SupabaseOAuthConsentStore::requestFrom(authorizationId, answer);
}

QCoro::Task<QString> decide(QPointer<BackendClient> client, QString authorizationId, bool approve)
{
    co_await freshSession(client);
    const QJsonObject answer = co_await live(client).oauthConsent(authorizationId, approve);
    const QString redirect = text(answer, u"redirect_url"_s);
    // An approval without an address leaves the client with no answer, so it fails; a denial may
    // come back empty.
    if (approve && redirect.isEmpty())
        throw AuthError(500, u"oauth_consent_no_redirect"_s, u"oauth_consent_no_redirect"_s);
    co_return redirect;
}

// The grants decide which clients are connected; the table adds what was saved about them.
QCoro::Task<QList<OAuthConnection>> connections(QPointer<BackendClient> client)
{
    co_await freshSession(client);
    const QJsonArray grants = co_await live(client).oauthGrants();
    const RestQuery tableQuery
        = live(client).from(grantsTable).select(u"client_id, client_name, redirect_host, can_write"_s);
    const QJsonArray rows = co_await tableQuery.fetch();
    co_return SupabaseOAuthConsentStore::connectionsFrom(grants, rows);
}

QCoro::Task<void> disconnectClient(QPointer<BackendClient> client, QString clientId)
{
    co_await freshSession(client);
    // The backend limits the delete to the caller's rows anyway; naming the user says so here.
    const QString userId = live(client).userId();
    const RestQuery tableQuery = live(client).from(grantsTable).eq(u"user_id"_s, userId).eq(u"client_id"_s, clientId);
    // The row goes first: if this fails, the grant still stands and the client stays listed for
    // another try. The other way round, a failed delete would leave a row that no list shows.
    co_await tableQuery.remove();
    co_await live(client).revokeOAuthGrant(clientId);
}

} // namespace

SupabaseOAuthConsentStore::SupabaseOAuthConsentStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseOAuthConsentStore::client() const
{
    return SupabaseService::requireClient(_client);
}

// An answer comes in two shapes, and the filled redirect address is what tells the caller that
// there is nothing to ask. In that shape the id is taken from the argument.
OAuthConsentRequest SupabaseOAuthConsentStore::requestFrom(const QString &authorizationId, const QJsonObject &answer)
{
    // A ready redirect: the user consented to this client before and nothing is left to decide.
    if (answer.contains(u"redirect_url"_s) && !answer.contains(u"client"_s))
        return OAuthConsentRequest {authorizationId, {}, {}, {}, {}, text(answer, u"redirect_url"_s)};
    const QJsonObject client = answer.value(u"client"_s).toObject();
    return OAuthConsentRequest {text(answer, u"authorization_id"_s), text(client, u"client_id"_s),
        text(client, u"client_name"_s), text(answer, u"redirect_uri"_s),
        text(answer.value(u"user"_s).toObject(), u"email"_s), {}};
}

// Grants lead the join: a row without a grant is left out, and a grant without a row is listed
// with no host and no write permission.
QList<OAuthConnection> SupabaseOAuthConsentStore::connectionsFrom(const QJsonArray &grants, const QJsonArray &rows)
{
    QHash<QString, QJsonObject> byClient;
    // Should two rows name the same client, the later one replaces the earlier.
    for (const QJsonValue &row : rows)
        byClient.insert(text(row.toObject(), u"client_id"_s), row.toObject());
    QList<OAuthConnection> connections;
    for (const QJsonValue &value : grants) {
        const QJsonObject grant = value.toObject();
        const QJsonObject client = grant.value(u"client"_s).toObject();
        const QString clientId = text(client, u"client_id"_s);
        const QJsonObject row = byClient.value(clientId);
        // A name of nothing but spaces counts as missing and gives way to the saved one.
        QString name = text(client, u"client_name"_s).trimmed();
        if (name.isEmpty())
            name = text(row, u"client_name"_s);
        connections.append(
            OAuthConnection {clientId, name, text(row, u"redirect_host"_s), row.value(u"can_write"_s).toBool(false),
                parseIsoDateTime(text(grant, u"granted_at"_s)).value_or(QDateTime())});
    }
    // Grants of the same time keep the order they came in. One whose time could not be read has an
    // invalid date, which compares as earlier than any valid one and so ends up last.
    std::stable_sort(connections.begin(), connections.end(),
        [](const OAuthConnection &a, const OAuthConnection &b) { return a.grantedAt > b.grantedAt; });
    return connections;
}

QJsonObject SupabaseOAuthConsentStore::grantRow(
    const QString &clientId, const QString &clientName, const QString &redirectHost, bool canWrite)
{
    return {{u"client_id"_s, clientId}, {u"client_name"_s, clientName.left(maxClientName)},
        {u"redirect_host"_s, redirectHost.left(maxRedirectHost)}, {u"can_write"_s, canWrite}};
}

QCoro::Task<OAuthConsentRequest> SupabaseOAuthConsentStore::loadRequest(QString authorizationId)
{
    // The client is looked up in the call itself; from there on the task no longer needs this
    // store.
    return consentRequest(&client(), authorizationId);
}

QCoro::Task<void> SupabaseOAuthConsentStore::upsertGrant(QJsonObject row)
{
    return discardRows(client().from(grantsTable).upsert(row, UpsertOptions {grantConflict}));
}

QCoro::Task<void> SupabaseOAuthConsentStore::saveClientGrant(
    OAuthConsentRequest request, QString redirectHost, bool canWrite)
{
    return upsertGrant(grantRow(request.clientId, request.clientName, redirectHost, canWrite));
}

QCoro::Task<QString> SupabaseOAuthConsentStore::approve(QString authorizationId)
{
    return decide(&client(), authorizationId, true);
}

QCoro::Task<QString> SupabaseOAuthConsentStore::deny(QString authorizationId)
{
    return decide(&client(), authorizationId, false);
}

QCoro::Task<QList<OAuthConnection>> SupabaseOAuthConsentStore::loadConnections()
{
    return connections(&client());
}

QCoro::Task<void> SupabaseOAuthConsentStore::setCanWrite(OAuthConnection connection, bool canWrite)
{
    // The upsert writes the whole row, so the name and host must go along with the changed
    // permission; leaving the host empty would wipe the saved one.
    QJsonObject row = grantRow(connection.clientId, connection.clientName, {}, canWrite);
    row.insert(u"redirect_host"_s, connection.redirectHost); // as saved at approval
    return upsertGrant(row);
}

QCoro::Task<void> SupabaseOAuthConsentStore::disconnect(QString clientId)
{
    return disconnectClient(&client(), clientId);
}

} // namespace kirt
