#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <optional>

namespace kirt {

// Sorts many moments into local calendar dates. Converting a UTC moment to local time asks the
// system's zone rules each time, which dominates the statistics over thousands of completion
// rows; the offset of local time is looked up once per UTC day instead. Keep one instance for
// one pass only: it does not notice a change of the local zone. The other way round, local
// wall times become instants through a memo of each local date's offset.
class LocalDays {
public:
    // The same date as moment.toLocalTime().date().
    QDate dateOf(const QDateTime &moment);
    // The instant of a moment, and of a wall-clock time on a local date (a time that a clock
    // change skips moves forward, as localDateTime does), in epoch milliseconds.
    qint64 epochMsOf(const QDateTime &moment);
    qint64 epochMsOf(const QDate &date, const QTime &time);

private:
    qint64 offsetAtStartOf(qint64 utcDay);
    // The offset of local time in seconds all through a local date; none on a day whose offset
    // changes.
    std::optional<int> offsetOnLocalDay(const QDate &date);

    // The offset of local time in milliseconds at the start of each UTC day (days since the
    // epoch), and over each whole UTC day; none for a day on which it changes.
    QHash<qint64, qint64> _offsetAtDayStart;
    QHash<qint64, std::optional<qint64>> _offsetOnUtcDay;
    // By the Julian day of the local date.
    QHash<qint64, std::optional<int>> _offsetOnLocalDay;
};

} // namespace kirt
