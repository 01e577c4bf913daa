#pragma once

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

class QJsonValue;

namespace kirt {

struct DayLogEntryChanges;

// One line of a day log: when a task entered the day's plan and left it, and what the review
// did with it. Stored for the whole system beside the plan in the compact form of
// dayLogEncode.
struct DayLogEntry {
    QString id; // task id
    // Minute of the day at which the task entered the plan; 0 when it was planned before the
    // log began or on a day ahead.
    qint64 addedMin = 0;
    // Minute at which it left the plan; none while it is on the plan.
    std::optional<qint64> removedMin;
    // Carry-overs that brought the task to this day.
    qint64 carried = 0;
    // The review carried the task from this day to another.
    bool moved = false;
    // The review sent the task from this day back to the pool.
    bool parked = false;

    // id and addedMin never change.
    DayLogEntry copyWith(const DayLogEntryChanges &changes) const;

    friend bool operator==(const DayLogEntry &, const DayLogEntry &) = default;
};

// The values of DayLogEntry::copyWith; clearRemoved wins over a removedMin given in the same
// call.
struct DayLogEntryChanges {
    std::optional<qint64> removedMin;
    bool clearRemoved = false;
    std::optional<qint64> carried;
    std::optional<bool> moved;
    std::optional<bool> parked;
};

// The log as a JSON array, one object per line in log order, with the keys "id", "a"
// (always), "r" (when set), "c" (when above 0), "mv" and "pk" (only when true). The backend
// row takes it as a JSON value.
QJsonArray dayLogToJson(const QList<DayLogEntry> &log);
// The same array as compact JSON text with its keys in that order: the device's stored form.
QString dayLogEncode(const QList<DayLogEntry> &log);
// Reads an array back, never failing: anything but an array is an empty log, and elements
// that are not objects or have no id text are dropped one by one.
QList<DayLogEntry> dayLogFromJson(const QJsonValue &value);
// Reads the stored text; empty or broken text is an empty log.
QList<DayLogEntry> dayLogDecode(const QString &text);

} // namespace kirt
