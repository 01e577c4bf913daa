#pragma once

#include "models/day_log_entry.h"
#include "models/node.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

struct DailyBandEntry;

// The day log beside each day plan (when each task entered and left the plan, and what the
// review did with it) and the review of a day built from plan, log and nodes.

// A planned task that stayed open, with its log line (or a new line without history).
struct DayReviewOpen {
    Node node;
    DayLogEntry logEntry;

    friend bool operator==(const DayReviewOpen &, const DayReviewOpen &) = default;
};

// The planning of one quarter hour: tasks added to and taken off the plan in it.
struct DayReviewStep {
    qint64 minute = 0; // a multiple of 15
    qint64 added = 0;
    qint64 removed = 0;

    friend bool operator==(const DayReviewStep &, const DayReviewStep &) = default;
};

struct DayReview {
    QList<Node> donePlanned;   // done that day while on the plan
    QList<Node> doneUnplanned; // done that day off the plan
    QList<DayReviewOpen> open; // planned, not done: still planned, carried over or parked
    QList<Node> dropped;       // taken off the plan without being carried or parked, not done
    qint64 plannedMinutes = 0; // of donePlanned and open
    qint64 doneMinutes = 0;    // of donePlanned and doneUnplanned
    QList<DayReviewStep> timeline;

    bool isEmpty() const
    {
        return donePlanned.isEmpty() && doneUnplanned.isEmpty() && open.isEmpty() && dropped.isEmpty();
    }
};

// The log after a plan change from the task ids before to those after, at minute now (the
// current minute for today, 0 for a day ahead, 1439 for a day past). A task back on the plan
// loses its removal, a task that left gets its first removal minute, and new tasks are
// appended in plan order.
QList<DayLogEntry> dayLogRecord(
    const QList<DayLogEntry> &log, const QStringList &before, const QStringList &after, qint64 now);
// The first line of the task, or none.
std::optional<DayLogEntry> dayLogEntryOf(const QList<DayLogEntry> &log, const QString &id);
// The log with the task's lines changed in place, or a new line (without history) changed and
// appended when it has none.
QList<DayLogEntry> dayLogUpdate(
    const QList<DayLogEntry> &log, const QString &id, const std::function<DayLogEntry(const DayLogEntry &)> &change);
// The ids of the plan's entries that are not breaks, in plan order, each once.
QStringList dayLogTaskIds(const QList<DailyBandEntry> &entries);

// Which review is due: 0 for today's (from reviewMinute on, when it has content and is not
// closed), -1 for yesterday's (when it has content and is not closed), none otherwise or when
// the review is switched off.
std::optional<int> dayReviewDueOffset(bool enabled, const QDateTime &now, qint64 reviewMinute, bool todayEmpty,
    bool todayReviewed, bool yesterdayEmpty, bool yesterdayReviewed);

// The review of a day (local midnight): what was done as planned, done besides the plan,
// left open or dropped, with the minutes minutesOf gives each task. Tasks done before the day
// are left out; a task done after it counts as open or dropped for it.
DayReview dayReview(const QDateTime &day, const QList<DailyBandEntry> &entries, const QList<DayLogEntry> &log,
    const std::function<qint64(const Node &)> &minutesOf, const QList<Node> &nodes);

// Tasks added and taken off per quarter hour, by minute; a removal the review carried or
// parked does not count.
QList<DayReviewStep> dayReviewTimeline(const QList<DayLogEntry> &log);

} // namespace kirt
