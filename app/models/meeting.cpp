/*
 * Reads a meeting from a JSON row and writes it back. Reading turns each time into local time and
 * fills what the row lacks, the start before the end because the end may be counted from it.
 * Writing turns the times back into UTC text and leaves out the optional texts that are not set.
 */
#include "models/meeting.h"

#include "models/row_codec.h"
#include "support/clock.h"
#include "support/iso_date.h"

namespace kirt {

namespace {

// The length given to a meeting whose row names no end.
constexpr qint64 kDefaultMeetingSeconds = 30 * 60;

// A time held as text; any other kind of value, like text that is not ISO-8601, gives none.
std::optional<QDateTime> textTime(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString())
        return std::nullopt;
    auto parsed = parseIsoDateTime(value.toString());
    // The text may name any offset, while a meeting holds local times, so the parsed moment is
    // converted here. The instant stays the same; toJson converts it back to UTC.
    if (parsed)
        return parsed->toLocalTime();
    return parsed;
}

// An unset text leaves its key out of the row instead of writing null. A text that is set but
// empty is still written.
void insertIfSet(QJsonObject &row, const QString &key, const std::optional<QString> &value)
{
    if (value)
        row.insert(key, *value);
}

} // namespace

Meeting Meeting::fromJson(const QJsonObject &row)
{
    Meeting m;
    m.id = row::requiredText(row, QStringLiteral("id"));
    m.title = row::text(row, QStringLiteral("title")).value_or(QStringLiteral("Meeting"));
    const auto start = textTime(row, QStringLiteral("start_time"));
    m.startTime = start ? *start : clockNow();
    const auto end = textTime(row, QStringLiteral("end_time"));
    // The fallback counts from the start settled just above, even when that start is itself the
    // moment of reading: a start of 10:00 without an end gives 10:30.
    m.endTime = end ? *end : m.startTime.addSecs(kDefaultMeetingSeconds);
    m.workspaceId = row::text(row, QStringLiteral("workspace_id"));
    m.calendarAccountId = row::text(row, QStringLiteral("calendar_account_id"));
    m.description = row::text(row, QStringLiteral("description"));
    m.location = row::text(row, QStringLiteral("location"));
    m.isAllDay = row::boolean(row, QStringLiteral("is_all_day")).value_or(false);
    m.uid = row::text(row, QStringLiteral("uid"));
    m.color = row::text(row, QStringLiteral("color"));
    m.isTentative = row::boolean(row, QStringLiteral("is_tentative")).value_or(false);
    return m;
}

QJsonObject Meeting::toJson() const
{
    QJsonObject row;
    row.insert(QStringLiteral("id"), id);
    row.insert(QStringLiteral("title"), title);
    row.insert(QStringLiteral("start_time"), formatUtcIso(startTime));
    row.insert(QStringLiteral("end_time"), formatUtcIso(endTime));
    row.insert(QStringLiteral("is_all_day"), isAllDay);
    row.insert(QStringLiteral("is_tentative"), isTentative);
    insertIfSet(row, QStringLiteral("workspace_id"), workspaceId);
    insertIfSet(row, QStringLiteral("calendar_account_id"), calendarAccountId);
    insertIfSet(row, QStringLiteral("description"), description);
    insertIfSet(row, QStringLiteral("location"), location);
    insertIfSet(row, QStringLiteral("uid"), uid);
    insertIfSet(row, QStringLiteral("color"), color);
    return row;
}

} // namespace kirt
