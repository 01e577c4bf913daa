#pragma once

#include "models/oauth_connection.h"
#include "models/oauth_consent_request.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// The consent screen's and the settings list's side of assistant clients: the details of an
// authorisation request, approving or denying it, the connected clients with their write
// permission, and disconnecting one. Keeps no state; every failure passes on.
class SupabaseOAuthConsentStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseOAuthConsentStore(BackendClient *client = nullptr);

    QCoro::Task<OAuthConsentRequest> loadRequest(QString authorizationId);
    // Remembers the client and whether it may write, for the signed-in user.
    QCoro::Task<void> saveClientGrant(OAuthConsentRequest request, QString redirectHost, bool canWrite);
    // The address to open so the client receives its answer; fails without one.
    QCoro::Task<QString> approve(QString authorizationId);
    // The address to open, or the empty text.
    QCoro::Task<QString> deny(QString authorizationId);
    // Newest grant first.
    QCoro::Task<QList<OAuthConnection>> loadConnections();
    QCoro::Task<void> setCanWrite(OAuthConnection connection, bool canWrite);
    // Deletes the row of the client, then revokes its grant.
    QCoro::Task<void> disconnect(QString clientId);

    // The request an answer of the authorisation details stands for.
    static OAuthConsentRequest requestFrom(const QString &authorizationId, const QJsonObject &answer);
    // The grants joined with the stored rows, newest grant first.
    static QList<OAuthConnection> connectionsFrom(const QJsonArray &grants, const QJsonArray &rows);
    // The row upserted into "mcp_client_grants" (the backend fills in the user).
    static QJsonObject grantRow(
        const QString &clientId, const QString &clientName, const QString &redirectHost, bool canWrite);

private:
    BackendClient &client() const;
    QCoro::Task<void> upsertGrant(QJsonObject row);

    QPointer<BackendClient> _client;
};

} // namespace kirt
