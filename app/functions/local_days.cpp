#include "functions/local_days.h"

#include "functions/date_utils.h"

namespace kirt {

namespace {

constexpr qint64 kMsPerDay = 86400000;
// The Julian day of 1 January 1970.
constexpr qint64 kEpochJulianDay = 2440588;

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

} // namespace kirt
