/*
 * Maps a calendar account between its database row and the record, and makes changed copies.
 * Reading fills gaps with defaults, while writing leaves some columns out, so the two are not
 * mirror images: a record with useForAvailability false that goes through toJson and then fromJson
 * comes back with true and without its secret id.
 */
#include "models/calendar_account.h"

#include "models/account_changes.h"
#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"

namespace kirt {

CalendarAccount CalendarAccount::fromJson(const QJsonObject &row)
{
    // The fallback replaces only an absent value; a value of the wrong kind still throws out of
    // the reader.
    const auto textOr
        = [&row](const QString &key, const QString &fallback) { return row::text(row, key).value_or(fallback); };
    CalendarAccount a;
    a.id = row::text(row, QStringLiteral("id"));
    a.userId = textOr(QStringLiteral("user_id"), QString());
    a.workspaceId = textOr(QStringLiteral("workspace_id"), QString());
    a.name = textOr(QStringLiteral("name"), QStringLiteral("Calendar Account"));
    a.accountType = textOr(QStringLiteral("account_type"), QStringLiteral("caldav"));
    a.serverUrl = textOr(QStringLiteral("server_url"), QString());
    a.username = textOr(QStringLiteral("username"), QString());
    a.passwordSecretId = row::text(row, QStringLiteral("password_secret_id"));
    a.color = textOr(QStringLiteral("color"), QStringLiteral("#0284C7"));
    // Both switches default to on, so a row without these columns is an active account that counts
    // for availability.
    a.isActive = row::boolean(row, QStringLiteral("is_active")).value_or(true);
    a.useForAvailability = row::boolean(row, QStringLiteral("use_for_availability")).value_or(true);
    a.syncStatus = textOr(QStringLiteral("sync_status"), QStringLiteral("idle"));
    a.lastSyncedAt = row::textDateAsParsed(row, QStringLiteral("last_synced_at"));
    a.errorMessage = row::text(row, QStringLiteral("error_message"));
    a.createdAt = row::textDateAsParsed(row, QStringLiteral("created_at"));
    a.updatedAt = row::textDateAsParsed(row, QStringLiteral("updated_at"));
    return a;
}

QJsonObject CalendarAccount::toJson() const
{
    QJsonObject row;
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("workspace_id"), workspaceId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("account_type"), accountType);
    row.insert(QStringLiteral("server_url"), serverUrl);
    row.insert(QStringLiteral("username"), username);
    row.insert(QStringLiteral("color"), color);
    row.insert(QStringLiteral("is_active"), isActive);
    row.insert(QStringLiteral("sync_status"), syncStatus);
    // Written on every save, even without a message, so that an upsert can clear an earlier error.
    row.insert(QStringLiteral("error_message"), rowout::orNull(errorMessage));
    row.insert(QStringLiteral("updated_at"), formatUtcIso(updatedAt.value_or(clockNow())));
    // The optional columns below are left out when unset instead of being sent as null, so an
    // upsert does not overwrite them. A new account has no id to send yet.
    if (id)
        row.insert(QStringLiteral("id"), *id);
    if (lastSyncedAt)
        row.insert(QStringLiteral("last_synced_at"), formatUtcIso(*lastSyncedAt));
    if (createdAt)
        row.insert(QStringLiteral("created_at"), formatUtcIso(*createdAt));
    return row;
}

CalendarAccount CalendarAccount::copyWith(const CalendarAccountChanges &c) const
{
    CalendarAccount a = *this;
    // The helper takes the changes handled in common with other accounts; the two fields below are
    // applied here. A change left unset keeps the current value, which is why clearing the error
    // message needs a flag of its own.
    applySharedAccountChanges(a, c);
    a.serverUrl = c.serverUrl.value_or(serverUrl);
    a.useForAvailability = c.useForAvailability.value_or(useForAvailability);
    return a;
}

} // namespace kirt
