#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

struct EmailAccountChanges;

// One IMAP mailbox ("email_accounts"). The password is never part of the record: the account
// form hands it to the mail controller on its own, which stores it as a backend secret, and
// the record keeps only that secret's id.
struct EmailAccount {
    std::optional<QString> id; // none before the first save
    QString userId;
    QString workspaceId;
    QString name = QStringLiteral("E-Mail Account");
    QString emailAddress;
    // "imap" for mailboxes the user adds; the Microsoft 365 mailbox is shown as "m365_graph"
    // with the id "m365" and never stored.
    QString accountType = QStringLiteral("imap");
    QString serverHost;
    qint64 serverPort = 993;
    bool useSsl = true;
    QString username;
    std::optional<QString> passwordSecretId;
    QString color = QStringLiteral("#38BDF8");
    bool isActive = true;
    QString syncStatus = QStringLiteral("idle"); // "idle", "syncing", "ok" or "error"
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Reads a row; its times stay in the zone they were written in. Throws RowTypeError on a
    // value of the wrong kind (a port given as text among them).
    static EmailAccount fromJson(const QJsonObject &row);
    // The row to upsert. It never carries "password_secret_id", which only the secret RPC
    // writes, so an upsert leaves the stored secret untouched. "updated_at" is the record's,
    // or the moment of writing.
    QJsonObject toJson() const;
    // id, userId, workspaceId and createdAt always stay.
    EmailAccount copyWith(const EmailAccountChanges &changes) const;

    bool hasVaultSecret() const { return passwordSecretId && !passwordSecretId->isEmpty(); }

    friend bool operator==(const EmailAccount &, const EmailAccount &) = default;
};

// The values of EmailAccount::copyWith; unsetErrorMessage wins over an errorMessage given in
// the same call.
struct EmailAccountChanges {
    std::optional<QString> name;
    std::optional<QString> emailAddress;
    std::optional<QString> accountType;
    std::optional<QString> serverHost;
    std::optional<qint64> serverPort;
    std::optional<bool> useSsl;
    std::optional<QString> username;
    std::optional<QString> passwordSecretId;
    std::optional<QString> color;
    std::optional<bool> isActive;
    std::optional<QString> syncStatus;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> errorMessage;
    bool unsetErrorMessage = false;
    std::optional<QDateTime> updatedAt;
};

} // namespace kirt
