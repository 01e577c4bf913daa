#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>

#include <optional>

namespace kirt {

// Sorts many moments into local calendar dates. Converting a UTC moment to local time asks the
// system's zone rules each time, which dominates the statistics over thousands of completion
// rows; the offset of local time is looked up once per UTC day instead. Keep one instance for
// one pass only: it does not notice a change of the local zone.
class LocalDays {
public:
    // The same date as moment.toLocalTime().date().
    QDate dateOf(const QDateTime &moment);

private:
    qint64 offsetAtStartOf(qint64 utcDay);

    // The offset of local time in milliseconds at the start of each UTC day (days since the
    // epoch), and over each whole UTC day; none for a day on which it changes.
    QHash<qint64, qint64> _offsetAtDayStart;
    QHash<qint64, std::optional<qint64>> _offsetOnUtcDay;
};

} // namespace kirt
