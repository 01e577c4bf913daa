#pragma once

#include "models/node.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// Throughput (velocity to the user): how many estimated minutes of tasks the user completed
// against the free work minutes of each day, over the last twelve weeks, and the pace factor
// it yields for planning.

// One completed task on a day.
struct ThroughputTask {
    QString title;
    // The task's estimate when it is positive, else 0.
    qint64 minutes = 0;

    friend bool operator==(const ThroughputTask &, const ThroughputTask &) = default;
};

// One past day on which at least one task was completed.
struct ThroughputDay {
    // The local calendar date.
    QDate date;
    // The free work minutes of the day, at least 0.
    qint64 freeMinutes = 0;
    qint64 doneMinutes = 0;
    // In the order of the node list.
    QList<ThroughputTask> tasks;

    std::optional<double> ratio() const;

    friend bool operator==(const ThroughputDay &, const ThroughputDay &) = default;
};

// One calendar week, Monday to Sunday.
struct ThroughputWeek {
    QDate weekStart;
    // Newest first; only past days with completed tasks are listed.
    QList<ThroughputDay> days;
    // Sums over the data days: the days whose done and free minutes are both positive.
    qint64 freeMinutes = 0;
    qint64 doneMinutes = 0;
    // Every completed task of the week's listed days, data days or not.
    qint64 taskCount = 0;
    qint64 dataDays = 0;

    std::optional<double> ratio() const;

    friend bool operator==(const ThroughputWeek &, const ThroughputWeek &) = default;
};

struct ThroughputSummary {
    // The number of data days from which the pace factor is applied.
    static constexpr qint64 minDataDays = 5;

    // Exactly twelve weeks, newest first: the current week, then the eleven before it.
    QList<ThroughputWeek> weeks;
    qint64 dataDays = 0;
    qint64 freeMinutes = 0;

    // Up to four of the newest weeks that hold data, newest first.
    QList<ThroughputWeek> weightedWeeks() const;
    // The weighted mean of those weeks' ratios, weights 4, 3, 2 and 1 from the newest on.
    std::optional<double> rawFactor() const;
    // The raw factor clamped to 0.25..1.25.
    std::optional<double> previewFactor() const;
    // The preview factor once there is enough data, else 1.0.
    double appliedFactor() const;
    // The applied factor is a clamp bound rather than the measured pace.
    bool isBounded() const;
    // The newest weighted week's ratio less the one before it.
    std::optional<double> trend() const;

    friend bool operator==(const ThroughputSummary &, const ThroughputSummary &) = default;
};

// The free work minutes of a local date.
using FreeMinutesOn = std::function<qint64(const QDate &)>;

// The twelve weeks up to now. Completions are filed under their local calendar date; today
// and later days are not counted yet. The free-minutes function is asked only for past days
// with completed tasks.
ThroughputSummary computeThroughput(const FreeMinutesOn &freeMinutesOn, const NodeRefs &nodes, const QDateTime &now);

// The Monday of the date's week.
QDate mondayOf(const QDate &date);

ThroughputTask throughputTaskFor(const Node &node);

// Minutes planned at a pace: a pace of 0.5 doubles them, 1.25 shortens 60 to 48. Minutes that
// are not positive, and a pace that is not positive or exactly 1, leave them unchanged.
qint64 pacedMinutes(qint64 minutes, double pace);

} // namespace kirt
