#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// The backend side of the connected mailboxes: the mail accounts, the cached inbox messages and
// the server-side password of an account. It only moves rows and keeps no state; failures pass
// on unchanged.
class SupabaseMailStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseMailStore(BackendClient *client = nullptr);

    QCoro::Task<QJsonArray> loadOwnEmailAccounts(QString userId);
    // A row without "id" creates an account; the stored row is the answer.
    QCoro::Task<QJsonObject> upsertEmailAccount(QJsonObject row);
    QCoro::Task<void> deleteEmailAccount(QString accountId);
    // Keeps the password on the backend; answers the stored secret's id.
    QCoro::Task<QString> setEmailSecret(QString accountId, QString password);

    // Newest first; no request for no accounts.
    QCoro::Task<QJsonArray> loadEmailMessagesForAccounts(QStringList accountIds);
    // Adds the messages whose id is not stored yet; stored ones are never overwritten.
    QCoro::Task<void> insertEmailMessages(QJsonArray rows);
    QCoro::Task<void> updateEmailMessage(QString messageId, QJsonObject changes);
    QCoro::Task<void> deleteEmailMessages(QStringList messageIds);
    QCoro::Task<void> deleteEmailMessagesOfAccount(QString accountId);

private:
    BackendClient &client() const;

    QPointer<BackendClient> _client;
};

} // namespace kirt
