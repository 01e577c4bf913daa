/*
 * Reads a Google connection row, makes changed copies and picks the names to show. calendarName
 * builds on displayName, so a connection always has some label. The two copy methods treat none
 * differently: copyWith keeps the old value, withDetails clears it.
 */
#include "models/google_connection.h"

#include "models/row_codec.h"

namespace kirt {

GoogleConnection GoogleConnection::fromMap(const QJsonObject &row)
{
    GoogleConnection g;
    const QString calendarsKey = QStringLiteral("calendar_ids");
    // A missing or null list keeps the member default, "primary"; an empty array replaces it. The
    // check also comes before the dereference of the optional.
    if (row.value(calendarsKey).isArray())
        g.calendarIds = *row::textList(row, calendarsKey);
    g.id = row::requiredText(row, QStringLiteral("id"));
    g.userId = row::text(row, QStringLiteral("user_id")).value_or(QString());
    g.googleSub = row::text(row, QStringLiteral("google_sub")).value_or(QString());
    g.accountEmail = row::text(row, QStringLiteral("account_email"));
    g.hostedDomain = row::text(row, QStringLiteral("hosted_domain"));
    g.scopeGranted = row::text(row, QStringLiteral("scope_granted"));
    g.lastSyncError = row::text(row, QStringLiteral("last_sync_error"));
    g.color = row::text(row, QStringLiteral("color"));
    g.name = row::text(row, QStringLiteral("name"));
    g.useForAvailability = row::boolean(row, QStringLiteral("use_for_availability")).value_or(true);
    g.lastSyncAt = row::date(row, QStringLiteral("last_sync_at"));
    g.createdAt = row::date(row, QStringLiteral("created_at"));
    return g;
}

GoogleConnection GoogleConnection::copyWith(const GoogleConnectionChanges &c) const
{
    GoogleConnection g = *this;
    g.calendarIds = c.calendarIds.value_or(calendarIds);
    g.useForAvailability = c.useForAvailability.value_or(useForAvailability);
    return g;
}

// Both values are taken as given, so a caller changing only the colour must pass the current name
// too.
GoogleConnection GoogleConnection::withDetails(
    const std::optional<QString> &newName, const std::optional<QString> &newColor) const
{
    GoogleConnection g = *this;
    g.name = newName;
    g.color = newColor;
    return g;
}

// Empty texts count as absent: an address of "" with the domain "example.org" shows "example.org".
QString GoogleConnection::displayName() const
{
    if (accountEmail && !accountEmail->isEmpty())
        return *accountEmail;
    if (hostedDomain && !hostedDomain->isEmpty())
        return *hostedDomain;
    return QStringLiteral("Google");
}

QString GoogleConnection::calendarName() const
{
    return name && !name->isEmpty() ? *name : displayName();
}

// Looks for the marker anywhere in the error, case-sensitively, so surrounding text does not
// matter; no error gives false.
bool GoogleConnection::needsReauth() const
{
    return lastSyncError && lastSyncError->contains(QStringLiteral("reauth_required"));
}

} // namespace kirt
