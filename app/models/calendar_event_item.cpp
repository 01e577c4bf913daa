/*
 * Turns the JSON row of a synced calendar event into a CalendarEventItem. fromMap takes texts and
 * flags through the row helpers and sends the time columns through calendarEventTime, which
 * decides whether a text names a zone, parses it and converts the result to local time. An
 * unusable time comes back as none, and fromMap decides what stands in for it.
 */
#include "models/calendar_event_item.h"

#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"

namespace kirt {

namespace {

// The last index at which a "-" still belongs to the date "YYYY-MM-DD" rather than to a zone.
constexpr qsizetype kLastDateDashIndex = 10;

} // namespace

std::optional<QDateTime> calendarEventTime(const QJsonValue &value)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    const QString text = row::valueText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;

    QString amended = text;
    // The "-" of an offset, as in "2025-03-05T09:00:00-05:00", sits at index 19, well past the
    // date, whose own last dash is at index 7.
    const bool hasZone = text.endsWith(u'Z') || text.contains(u'+') || text.lastIndexOf(u'-') > kLastDateDashIndex;
    if (!hasZone) {
        amended.replace(u' ', u'T');
        amended += u'Z';
    }
    auto parsed = parseIsoDateTime(amended);
    // A date alone was turned into "2025-03-05Z" above; the untouched text gets a second try so
    // that it can be read as local midnight.
    if (!parsed)
        parsed = parseIsoDateTime(text);
    if (!parsed)
        return std::nullopt;
    return parsed->toLocalTime();
}

CalendarEventItem CalendarEventItem::fromMap(const QJsonObject &row)
{
    // Read once, so that the event times that fall back within one row are equal.
    const QDateTime now = clockNow();
    const auto timeOf = [&row](const QString &key) { return calendarEventTime(row.value(key)); };

    CalendarEventItem e;
    e.id = row::requiredText(row, QStringLiteral("id"));
    // The result is dropped: the item keeps no user id, but a row without one must still be
    // refused.
    row::requiredText(row, QStringLiteral("user_id"));
    e.source = row::text(row, QStringLiteral("source")).value_or(QStringLiteral("m365"));
    e.sourceUid = row::text(row, QStringLiteral("source_uid")).value_or(QString());
    e.instanceStart = timeOf(QStringLiteral("instance_start")).value_or(now);
    e.startsAt = timeOf(QStringLiteral("starts_at")).value_or(now);
    e.endsAt = timeOf(QStringLiteral("ends_at")).value_or(now);
    e.syncedAt = timeOf(QStringLiteral("synced_at"));
    e.isAllDay = row::boolean(row, QStringLiteral("is_all_day")).value_or(false);
    e.isCancelled = row::boolean(row, QStringLiteral("is_cancelled")).value_or(false);
    e.isTentative = row::boolean(row, QStringLiteral("is_tentative")).value_or(false);
    e.isRecurring = row::boolean(row, QStringLiteral("is_recurring")).value_or(false);
    e.subject = row::text(row, QStringLiteral("subject"));
    e.location = row::text(row, QStringLiteral("location"));
    e.organizerEmail = row::text(row, QStringLiteral("organizer_email"));
    e.webLink = row::text(row, QStringLiteral("web_link"));
    e.taskId = row::text(row, QStringLiteral("task_id"));
    e.graphEventId = row::text(row, QStringLiteral("graph_event_id"));
    e.autoRuleId = row::text(row, QStringLiteral("auto_rule_id"));
    return e;
}

} // namespace kirt
