/*
 * Reads a mailbox row into an EmailAccount, writes it back and applies partial changes. Reading
 * fills gaps with defaults; writing leaves some absent values out and sends others as null, which
 * matters for an upsert. The secret's id is read but not written, so a record rebuilt from its own
 * toJson has none.
 */
#include "models/email_account.h"

#include "models/account_changes.h"
#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"

namespace kirt {

EmailAccount EmailAccount::fromJson(const QJsonObject &row)
{
    // The fallbacks given below repeat the member defaults in the header; change both together.
    const auto textOr
        = [&row](const QString &key, const QString &fallback) { return row::text(row, key).value_or(fallback); };
    EmailAccount a;
    // Stays optional, so a row without an id still reads as an unsaved account.
    a.id = row::text(row, QStringLiteral("id"));
    a.userId = textOr(QStringLiteral("user_id"), QString());
    a.workspaceId = textOr(QStringLiteral("workspace_id"), QString());
    a.name = textOr(QStringLiteral("name"), QStringLiteral("E-Mail Account"));
    a.emailAddress = textOr(QStringLiteral("email_address"), QString());
    a.accountType = textOr(QStringLiteral("account_type"), QStringLiteral("imap"));
    a.serverHost = textOr(QStringLiteral("server_host"), QString());
    a.serverPort = row::numberToInteger(row, QStringLiteral("server_port")).value_or(993);
    a.useSsl = row::boolean(row, QStringLiteral("use_ssl")).value_or(true);
    a.username = textOr(QStringLiteral("username"), QString());
    a.passwordSecretId = row::text(row, QStringLiteral("password_secret_id"));
    a.color = textOr(QStringLiteral("color"), QStringLiteral("#38BDF8"));
    a.isActive = row::boolean(row, QStringLiteral("is_active")).value_or(true);
    a.syncStatus = textOr(QStringLiteral("sync_status"), QStringLiteral("idle"));
    a.lastSyncedAt = row::textDateAsParsed(row, QStringLiteral("last_synced_at"));
    a.errorMessage = row::text(row, QStringLiteral("error_message"));
    a.createdAt = row::textDateAsParsed(row, QStringLiteral("created_at"));
    a.updatedAt = row::textDateAsParsed(row, QStringLiteral("updated_at"));
    return a;
}

QJsonObject EmailAccount::toJson() const
{
    QJsonObject row;
    // Without an id the key is absent rather than null.
    if (id)
        row.insert(QStringLiteral("id"), *id);
    row.insert(QStringLiteral("user_id"), userId);
    row.insert(QStringLiteral("workspace_id"), workspaceId);
    row.insert(QStringLiteral("name"), name);
    row.insert(QStringLiteral("email_address"), emailAddress);
    row.insert(QStringLiteral("account_type"), accountType);
    row.insert(QStringLiteral("server_host"), serverHost);
    row.insert(QStringLiteral("server_port"), serverPort);
    row.insert(QStringLiteral("use_ssl"), useSsl);
    row.insert(QStringLiteral("username"), username);
    row.insert(QStringLiteral("color"), color);
    row.insert(QStringLiteral("is_active"), isActive);
    row.insert(QStringLiteral("sync_status"), syncStatus);
    if (lastSyncedAt)
        row.insert(QStringLiteral("last_synced_at"), formatUtcIso(*lastSyncedAt));
    // Written even when there is no message, so an upsert can clear an old error; an absent last
    // sync time is left out instead.
    row.insert(QStringLiteral("error_message"), rowout::orNull(errorMessage));
    if (createdAt)
        row.insert(QStringLiteral("created_at"), formatUtcIso(*createdAt));
    // A record without its own time gets the clock's, so two calls on the same record can give
    // different rows.
    row.insert(QStringLiteral("updated_at"), formatUtcIso(updatedAt.value_or(clockNow())));
    return row;
}

// Starts from a full copy, so what neither the shared helper nor the lines below touch carries
// over. An unset change keeps the old value, while an empty text counts as given: a serverHost of
// "" clears the host.
EmailAccount EmailAccount::copyWith(const EmailAccountChanges &c) const
{
    EmailAccount a = *this;
    applySharedAccountChanges(a, c);
    a.emailAddress = c.emailAddress.value_or(emailAddress);
    a.serverHost = c.serverHost.value_or(serverHost);
    a.serverPort = c.serverPort.value_or(serverPort);
    a.useSsl = c.useSsl.value_or(useSsl);
    return a;
}

} // namespace kirt
