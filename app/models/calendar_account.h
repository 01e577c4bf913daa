#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

struct CalendarAccountChanges;

// One CalDAV connection ("calendar_accounts"). The password never lives here: the backend
// keeps it as a secret and the record holds only that secret's id.
struct CalendarAccount {
    std::optional<QString> id; // none before the first save
    QString userId;
    QString workspaceId;
    QString name = QStringLiteral("Calendar Account");
    QString accountType = QStringLiteral("caldav");
    QString serverUrl;
    QString username;
    std::optional<QString> passwordSecretId;
    QString color = QStringLiteral("#0284C7");
    bool isActive = true;
    bool useForAvailability = true;
    QString syncStatus = QStringLiteral("idle"); // "idle", "syncing", "ok" or "error"
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> errorMessage;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    // Reads a row; its times stay in the zone they were written in. Throws RowTypeError on a
    // value of the wrong kind.
    static CalendarAccount fromJson(const QJsonObject &row);
    // The row to upsert. It never carries "use_for_availability" or "password_secret_id":
    // both have writers of their own, and an upsert of the account must leave them untouched.
    // "updated_at" is the record's, or the moment of writing.
    QJsonObject toJson() const;
    // id, userId, workspaceId and createdAt always stay.
    CalendarAccount copyWith(const CalendarAccountChanges &changes) const;

    bool hasVaultSecret() const { return passwordSecretId && !passwordSecretId->isEmpty(); }

    friend bool operator==(const CalendarAccount &, const CalendarAccount &) = default;
};

// The values of CalendarAccount::copyWith; unsetErrorMessage wins over an errorMessage given
// in the same call.
struct CalendarAccountChanges {
    std::optional<QString> name;
    std::optional<QString> accountType;
    std::optional<QString> serverUrl;
    std::optional<QString> username;
    std::optional<QString> passwordSecretId;
    std::optional<QString> color;
    std::optional<bool> isActive;
    std::optional<bool> useForAvailability;
    std::optional<QString> syncStatus;
    std::optional<QDateTime> lastSyncedAt;
    std::optional<QString> errorMessage;
    bool unsetErrorMessage = false;
    std::optional<QDateTime> updatedAt;
};

} // namespace kirt
