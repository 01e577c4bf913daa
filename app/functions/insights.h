#pragma once

#include "models/node.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// The figures of the insights cards: deadlines kept, tasks in and out per week, whether the
// open work fits the coming work days, the most postponed tasks and the completed time per
// project. Days are local calendar dates; each rule takes the current time.

struct DeadlineAdherence {
    // Completed tasks with a deadline in the window of 85 days, today included.
    qint64 total = 0;
    // Those completed on or before their deadline's day.
    qint64 onTime = 0;
    // The days by which the late ones missed their deadline, summed.
    qint64 lateDays = 0;

    // None when no task was late.
    std::optional<double> averageLateDays() const;

    friend bool operator==(const DeadlineAdherence &, const DeadlineAdherence &) = default;
};

struct FlowWeek {
    QDate weekStart;
    qint64 created = 0;
    qint64 completed = 0;

    friend bool operator==(const FlowWeek &, const FlowWeek &) = default;
};

// A task with a deadline that the outlook checks; built by the caller.
struct OutlookItem {
    QString id;
    QString title;
    QDateTime deadline;
    // The open estimate minutes that must be done by the deadline.
    qint64 minutes = 0;

    friend bool operator==(const OutlookItem &, const OutlookItem &) = default;
};

struct OutlookRisk {
    OutlookItem item;
    qint64 needed = 0;
    // The minutes left for it by its deadline's day once the earlier deadlines took theirs.
    qint64 available = 0;

    friend bool operator==(const OutlookRisk &, const OutlookRisk &) = default;
};

struct Outlook {
    qint64 openMinutes = 0;
    qint64 openTasks = 0;
    // Days with capacity needed to finish the open work; none when half a year is not enough.
    std::optional<qint64> workDaysNeeded;
    std::optional<QDate> finishDate;
    // The deadline items that will not fit, earliest deadline first.
    QList<OutlookRisk> risks;

    friend bool operator==(const Outlook &, const Outlook &) = default;
};

struct ProjectTime {
    // None for the work without a project.
    std::optional<QString> projectKey;
    qint64 minutes = 0;

    friend bool operator==(const ProjectTime &, const ProjectTime &) = default;
};

struct OpenWork {
    qint64 minutes = 0;
    qint64 tasks = 0;

    friend bool operator==(const OpenWork &, const OpenWork &) = default;
};

// The doable minutes of a local date.
using CapacityOn = std::function<qint64(const QDate &)>;
// A node's project key, or none.
using ProjectKeyOf = std::function<std::optional<QString>(const Node &)>;

DeadlineAdherence computeDeadlineAdherence(const NodeRefs &nodes, const QDateTime &now);

// Eight weeks, newest first, with the tasks created and completed in each.
QList<FlowWeek> computeTaskFlow(const NodeRefs &nodes, const QDateTime &now);

// The positive estimates of the open tasks, summed, and their number.
OpenWork openWorkOf(const NodeRefs &nodes);

// When the open work will be done over the next 181 days, and which deadlines will not fit.
Outlook computeOutlook(const QList<OutlookItem> &items, const CapacityOn &capacityOn, qint64 openMinutes,
    qint64 openTasks, const QDateTime &now);

// At most five open tasks that were postponed, most often first, then by title.
QList<Node> mostPostponed(const NodeRefs &nodes);

// The estimates of the tasks completed in the last 29 days, today included, summed per project,
// largest first.
QList<ProjectTime> computeProjectTime(const NodeRefs &nodes, const ProjectKeyOf &projectKeyOf, const QDateTime &now);

} // namespace kirt
