/*
 * Turns a mail account or a Microsoft 365 connection into the values of one settings row. Both
 * builders fill the same struct and share accountSyncLine(), so the two kinds of account look
 * alike; toMap() then hands the struct on under string keys. The current time is passed in rather
 * than read from the clock, so the same input gives the same row.
 */
#include "settings_account_row.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/date_utils.h"
#include "models/email_account.h"
#include "models/m365_connection.h"

namespace kirt {

using namespace Qt::StringLiterals;

QVariantMap SettingsAccountRowValues::toMap() const
{
    // The keys are plain strings: the compiler does not notice when a reader uses another name.
    return {{u"color"_s, color}, {u"title"_s, title}, {u"badge"_s, badge}, {u"subtitle"_s, subtitle},
        {u"syncLine"_s, syncLine}, {u"isSyncing"_s, isSyncing}, {u"hasError"_s, hasError},
        {u"errorLine"_s, errorLine}, {u"note"_s, note}};
}

QString accountSyncLine(const std::optional<QDateTime> &lastSyncAt, bool isSyncing, bool isGerman, const QDateTime &now)
{
    // A running sync hides the time of the last one.
    if (isSyncing)
        return AppTranslations::t(u"settings_calendars_syncing"_s, isGerman);
    return AppTranslations::t(u"settings_calendars_last_sync"_s, isGerman) + u' '
        + formatLastSync(lastSyncAt, isGerman, now);
}

QString accountErrorLine(const std::optional<QString> &message, bool isGerman)
{
    // A missing and an empty message both give no line; hasError stays set all the same.
    if (!message || message->isEmpty())
        return {};
    return AppTranslations::t(
        u"sync_error_detail"_s, isGerman, {{u"error"_s, AppTranslations::errorText(*message, isGerman)}});
}

SettingsAccountRowValues mailAccountRowValues(const EmailAccount &account, bool isGerman, const QDateTime &now)
{
    SettingsAccountRowValues row;
    row.color = hexToColor(account.color, mailAccountFallbackColor);
    row.title = account.name;
    row.badge = account.accountType.toUpper();
    row.subtitle = account.emailAddress + u" • "_s + account.serverHost + u':' + QString::number(account.serverPort);
    // Both flags come from one status, so they are never true together; with neither, the row
    // shows the last sync.
    row.isSyncing = account.syncStatus == u"syncing";
    row.hasError = account.syncStatus == u"error";
    row.syncLine = accountSyncLine(account.lastSyncedAt, row.isSyncing, isGerman, now);
    if (row.hasError)
        row.errorLine = accountErrorLine(account.errorMessage, isGerman);
    return row;
}

SettingsAccountRowValues m365MailRowValues(const M365Connection &connection, bool isGerman, const QDateTime &now)
{
    SettingsAccountRowValues row;
    row.color = m365PageColor;
    row.title = u"Microsoft 365"_s;
    row.badge = u"M365"_s;
    row.subtitle = connection.accountEmail && !connection.accountEmail->isEmpty() ? *connection.accountEmail
                                                                                  : u"Outlook / Exchange"_s;
    // Without the mail scope the sync line stays empty and the note takes its place.
    if (connection.hasMailScope())
        row.syncLine = accountSyncLine(connection.lastSyncAt, false, isGerman, now);
    else
        row.note = AppTranslations::t(u"settings_email_m365_reauth_hint"_s, isGerman);
    return row;
}

} // namespace kirt
