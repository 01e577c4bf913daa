#include "functions/local_days.h"

#include "functions/date_utils.h"

namespace kirt {

namespace {

constexpr qint64 kMsPerDay = 86400000;
// The Julian day of 1 January 1970.
constexpr qint64 kEpochJulianDay = 2440588;

// Milliseconds from the epoch to a wall-clock time, as if it were UTC.
qint64 wallMs(const QDate &date, const QTime &time)
{
    return (date.toJulianDay() - kEpochJulianDay) * kMsPerDay + time.msecsSinceStartOfDay();
}

qint64 localOffsetMsAt(qint64 epochMs)
{
    return qint64(QDateTime::fromMSecsSinceEpoch(epochMs, Qt::LocalTime).offsetFromUtc()) * 1000;
}

} // namespace

qint64 LocalDays::offsetAtStartOf(qint64 utcDay)
{
    auto found = _offsetAtDayStart.constFind(utcDay);
    if (found == _offsetAtDayStart.cend())
        found = _offsetAtDayStart.insert(utcDay, localOffsetMsAt(utcDay * kMsPerDay));
    return *found;
}

QDate LocalDays::dateOf(const QDateTime &moment)
{
    // A local time holds its own calendar date.
    if (moment.timeSpec() == Qt::LocalTime || !moment.isValid())
        return moment.date();
    const qint64 epochMs = moment.toMSecsSinceEpoch();
    const qint64 utcDay = floorDiv(epochMs, kMsPerDay);
    auto found = _offsetOnUtcDay.constFind(utcDay);
    if (found == _offsetOnUtcDay.cend()) {
        // Zones change their offset at most a few times a year, never twice in one day and back,
        // so equal offsets at the starts of two days hold all through the first. Neighbouring
        // days share their probes.
        const qint64 first = offsetAtStartOf(utcDay);
        const qint64 next = offsetAtStartOf(utcDay + 1);
        found = _offsetOnUtcDay.insert(utcDay, first == next ? std::optional(first) : std::nullopt);
    }
    if (!*found)
        return moment.toLocalTime().date();
    return QDate::fromJulianDay(floorDiv(epochMs + **found, kMsPerDay) + kEpochJulianDay);
}

std::optional<int> LocalDays::offsetOnLocalDay(const QDate &date)
{
    const auto known = _offsetOnLocalDay.constFind(date.toJulianDay());
    if (known != _offsetOnLocalDay.cend())
        return *known;
    const QDateTime first = localMidnight(date);
    const QDateTime last(date, QTime(23, 59, 59, 999), Qt::LocalTime);
    std::optional<int> offset;
    if (first.time() == QTime(0, 0) && last.isValid() && first.offsetFromUtc() == last.offsetFromUtc())
        offset = first.offsetFromUtc();
    _offsetOnLocalDay.insert(date.toJulianDay(), offset);
    return offset;
}

qint64 LocalDays::epochMsOf(const QDateTime &moment)
{
    if (moment.timeSpec() == Qt::LocalTime && moment.isValid()) {
        if (const auto offset = offsetOnLocalDay(moment.date()))
            return wallMs(moment.date(), moment.time()) - qint64(*offset) * 1000;
    }
    return moment.toMSecsSinceEpoch();
}

qint64 LocalDays::epochMsOf(const QDate &date, const QTime &time)
{
    if (const auto offset = offsetOnLocalDay(date))
        return wallMs(date, time) - qint64(*offset) * 1000;
    return localDateTime(date, time).toMSecsSinceEpoch();
}

} // namespace kirt
