/*
 * Builds one account's usage figures from a JSON reply and answers two small questions about them.
 * Counts go through the lenient reader, so a missing or odd number becomes 0 and never throws.
 * Nested objects and lists of the wrong kind read as empty, which leaves the defaults in place.
 */
#include "models/admin_user_detail.h"

#include "models/admin_values.h"
#include "models/row_codec.h"

#include <QJsonArray>

namespace kirt {

AdminUserDetail AdminUserDetail::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminUserDetail d;
    // Captures json by reference and is used only within this call. It reads top-level keys; the
    // preferences below need their own object.
    const auto count = [&json](const char *key) { return lenientCount(json, QString::fromLatin1(key)); };
    d.workspaces = count("workspaces");
    d.projects = count("projects");
    d.itemsTotal = count("items_total");
    const QJsonObject kinds = json.value(QStringLiteral("items_by_kind")).toObject();
    // A kind whose count is not a number stays in the list with 0.
    for (auto it = kinds.begin(); it != kinds.end(); ++it)
        d.itemsByKind.append({it.key(), row::integerPart(it.value()).value_or(0)});
    d.tasksOpen = count("tasks_open");
    d.tasksDone = count("tasks_done");
    d.tasksDone7d = count("tasks_done_7d");
    d.tasksDone30d = count("tasks_done_30d");
    d.itemsCreated7d = count("items_created_7d");
    d.itemsCreated30d = count("items_created_30d");
    d.subtasks = count("subtasks");
    d.recurring = count("recurring");
    d.withReminder = count("with_reminder");
    d.withDeadline = count("with_deadline");
    d.fileBytes = count("file_bytes");
    d.comments = count("comments");
    d.calendarAccounts = count("calendar_accounts");
    d.emailAccounts = count("email_accounts");
    d.m365Connections = count("m365_connections");
    d.googleConnections = count("google_connections");
    d.mailsSent = count("mails_sent");
    const QJsonObject prefs = json.value(QStringLiteral("preferences")).toObject();
    d.language = text(prefs, QStringLiteral("language"));
    d.isDark = flag(prefs, QStringLiteral("is_dark"));
    d.timeZone = text(prefs, QStringLiteral("time_zone"));
    d.enableCalendar = flag(prefs, QStringLiteral("enable_calendar"));
    d.enableEmail = flag(prefs, QStringLiteral("enable_email"));
    d.enableNotesStudio = flag(prefs, QStringLiteral("enable_notes_studio"));
    d.emailOverdueDigest = flag(prefs, QStringLiteral("email_overdue_digest"));
    d.hintsSeen = lenientCount(prefs, QStringLiteral("hints_seen"));
    // A null entry is kept as the word null, so the list has as many entries as the reply.
    for (const QJsonValue &provider : json.value(QStringLiteral("providers")).toArray())
        d.providers.append(provider.isNull() ? QStringLiteral("null") : row::valueText(provider));
    for (const QJsonValue &entry : json.value(QStringLiteral("daily")).toArray()) {
        const QJsonObject dayJson = entry.toObject();
        const auto when = adminvalue::day(dayJson, QStringLiteral("day"));
        // A day without a readable date has no place in the series, so the whole entry goes,
        // counts included.
        if (!when)
            continue;
        d.daily.append({*when, lenientCount(dayJson, QStringLiteral("created")),
            lenientCount(dayJson, QStringLiteral("changed")), lenientCount(dayJson, QStringLiteral("completed"))});
    }
    return d;
}

// Searches from the front and returns the first match. A kind that is not listed gives 0, the same
// as one listed with 0.
qint64 AdminUserDetail::kindCount(const QString &kind) const
{
    for (const auto &[name, count] : itemsByKind) {
        if (name == kind)
            return count;
    }
    return 0;
}

// With 1 task done and 2 open, 1 / 3 gives 33. With no tasks at all percentOf returns 0 instead of
// dividing by zero.
qint64 AdminUserDetail::completionPercent() const
{
    return adminvalue::percentOf(tasksDone, tasksOpen + tasksDone);
}

} // namespace kirt
