/*
 * Reads the connection row and derives changed copies from it. Only id and user_id must be
 * present; other absent keys give none, apart from the availability flag. The with-methods change
 * a copy and leave the original alone.
 */
#include "models/m365_connection.h"

#include "models/row_codec.h"

namespace kirt {

M365Connection M365Connection::fromMap(const QJsonObject &row)
{
    M365Connection c;
    c.id = row::requiredText(row, QStringLiteral("id"));
    c.userId = row::requiredText(row, QStringLiteral("user_id"));
    c.tenantId = row::text(row, QStringLiteral("tenant_id"));
    c.accountEmail = row::text(row, QStringLiteral("account_email"));
    c.refreshTokenSecretId = row::text(row, QStringLiteral("refresh_token_secret_id"));
    c.scopeGranted = row::text(row, QStringLiteral("scope_granted"));
    c.deltaLink = row::text(row, QStringLiteral("delta_link"));
    c.lastSyncAt = row::date(row, QStringLiteral("last_sync_at"));
    c.lastSyncError = row::text(row, QStringLiteral("last_sync_error"));
    c.createdAt = row::date(row, QStringLiteral("created_at"));
    // A row without the flag counts as true, the same as the member's own default.
    c.useForAvailability = row::boolean(row, QStringLiteral("use_for_availability")).value_or(true);
    c.color = row::text(row, QStringLiteral("color"));
    c.name = row::text(row, QStringLiteral("name"));
    return c;
}

M365Connection M365Connection::withDetails(
    const std::optional<QString> &newName, const std::optional<QString> &newColor) const
{
    M365Connection c = *this;
    c.name = newName;
    c.color = newColor;
    return c;
}

M365Connection M365Connection::withAvailability(bool newUseForAvailability) const
{
    M365Connection c = *this;
    c.useForAvailability = newUseForAvailability;
    return c;
}

QString M365Connection::calendarName() const
{
    // An empty text counts as not given, so a name of "" falls through to the address.
    if (name && !name->isEmpty())
        return *name;
    if (accountEmail && !accountEmail->isEmpty())
        return *accountEmail;
    return QStringLiteral("Microsoft 365");
}

bool M365Connection::hasMailScope() const
{
    // This is a substring match that ignores case, so "Mail.ReadWrite" passes as well as
    // "Mail.Read". Without stored scopes the answer is false.
    return scopeGranted.value_or(QString()).toLower().contains(QStringLiteral("mail.read"));
}

} // namespace kirt
