/*
 * Turns a Microsoft 365, CalDAV or Google connection into the same set of row values. Each builder
 * works only from the record, the language and the time it is given: it puts defaults in place of
 * some empty fields, gets the sync line from accountSyncLine() and adds an error line where there
 * is an error text. As the results are finished texts, the caller has to build them again when
 * time or language moves on.
 */
#include "settings_calendar_rows.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool filled(const std::optional<QString> &text)
{
    // Treats unset and empty alike; a text of blanks counts as filled.
    return text && !text->isEmpty();
}

QString errorLineOf(const QString &detail, bool isGerman)
{
    if (detail.isEmpty())
        return {};
    return AppTranslations::t(u"sync_error_detail"_s, isGerman, {{u"error"_s, detail}});
}

} // namespace

int calendarConnectionCount(qsizetype calDavAccounts, bool hasM365, qsizetype googleConnections)
{
    // Microsoft 365 adds at most one: two CalDAV accounts, a Microsoft 365 connection and one
    // Google connection give 2 + 1 + 1 = 4.
    return int(calDavAccounts + (hasM365 ? 1 : 0) + googleConnections);
}

SettingsAccountRowValues m365CalendarRowValues(const M365Connection &connection, bool isGerman, const QDateTime &now)
{
    SettingsAccountRowValues row;
    row.color = filled(connection.color) ? hexToColor(connection.color) : m365PageColor;
    row.title = filled(connection.name) ? connection.calendarName() : u"Microsoft 365"_s;
    row.badge = u"M365"_s;
    row.subtitle = filled(connection.accountEmail) ? *connection.accountEmail : u"Outlook / Exchange"_s;
    row.syncLine = accountSyncLine(connection.lastSyncAt, false, isGerman, now);
    row.hasError = filled(connection.lastSyncError);
    if (row.hasError)
        row.errorLine = errorLineOf(*connection.lastSyncError, isGerman);
    return row;
}

SettingsAccountRowValues calDavRowValues(const CalendarAccount &account, bool isGerman, const QDateTime &now)
{
    SettingsAccountRowValues row;
    row.color = hexToColor(account.color);
    row.title = account.name;
    row.badge = account.accountType.toUpper();
    row.subtitle = account.username + u" • "_s + account.serverUrl;
    row.syncLine = accountSyncLine(account.lastSyncedAt, false, isGerman, now);
    // The status decides, not the message: an account in error without a message has hasError set
    // and an empty errorLine.
    row.hasError = account.syncStatus == u"error";
    if (row.hasError && filled(account.errorMessage)) {
        const QString detail = AppTranslations::get(*account.errorMessage, isGerman ? u"de"_s : u"en"_s);
        row.errorLine = errorLineOf(detail, isGerman);
    }
    return row;
}

SettingsAccountRowValues googleRowValues(const GoogleConnection &connection, bool isGerman, const QDateTime &now)
{
    SettingsAccountRowValues row;
    row.color = filled(connection.color) ? hexToColor(connection.color) : googlePageColor;
    row.title = filled(connection.name) ? connection.calendarName() : AppTranslations::t(u"google_calendar"_s, isGerman);
    row.badge = u"GOOGLE"_s;
    row.subtitle = connection.displayName();
    row.syncLine = accountSyncLine(connection.lastSyncAt, false, isGerman, now);
    row.hasError = filled(connection.lastSyncError);
    if (row.hasError) {
        // The reconnect text replaces the stored error and is considered only when one is stored.
        // Dereferencing lastSyncError relies on the same check.
        const QString detail = connection.needsReauth() ? AppTranslations::t(u"app_state_google_reauth"_s, isGerman)
                                                        : *connection.lastSyncError;
        row.errorLine = errorLineOf(detail, isGerman);
    }
    return row;
}

} // namespace kirt
