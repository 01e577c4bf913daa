#pragma once

#include "models/node.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// How far a goal has come and whether it keeps pace with its window: the goal tracker, the
// insights goals card and the zoom view's statistics and burn-up chart.

struct GoalProgress {
    // The share reached, 0..1.
    double progress = 0;
    // The share of the window that has passed, 0..1; none without a window.
    std::optional<double> timeProgress;
    // The progress lags the time by more than 0.1.
    bool behind = false;
    // Calendar days from today to the end day, negative once it has passed; none without an end.
    std::optional<qint64> daysLeft;
    // The end day has passed before the goal was reached.
    bool overdue = false;
    // Start and end are both set and the end day is not before the start day.
    bool hasWindow = false;
    qint64 doneSubtasks = 0;
    qint64 totalSubtasks = 0;
    qint64 deletedSubtasks = 0;

    friend bool operator==(const GoalProgress &, const GoalProgress &) = default;
};

// The goal's window and, for the subtasks mode, its counts: done counted subtasks, all
// counted subtasks (completion tombstones included) and the tombstones among them.
struct GoalProgressOptions {
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    qint64 doneSubtasks = 0;
    qint64 totalSubtasks = 0;
    qint64 deletedSubtasks = 0;
};

// The mode is "manual" (current is a percentage), "metric" (current against target) or, for
// any other text, the subtasks mode.
GoalProgress computeGoalProgress(std::optional<double> current, const QString &mode, std::optional<double> target,
    const QDateTime &now, const GoalProgressOptions &options = {});

struct GoalBurnupPoint {
    QDate date;
    // The share reached on that day, 0..1.
    double value = 0;

    friend bool operator==(const GoalBurnupPoint &, const GoalBurnupPoint &) = default;
};

struct GoalBurnup {
    // The first and last date of the chart's time axis.
    QDate chartStart;
    QDate chartEnd;
    std::optional<QDate> startDay;
    // None when it lies before the start day.
    std::optional<QDate> endDay;
    QDate today;
    // The progress actually reached, oldest first.
    QList<GoalBurnupPoint> points;
    // The chart draws the line as steps.
    bool isSubtasks = false;
    double current = 0;
    // Progress gained per week since the chart's start.
    std::optional<double> weeklyRate;
    // Progress per week still needed to reach the goal by its end day.
    std::optional<double> neededWeeklyRate;
    // The day the goal is reached at the current rate.
    std::optional<QDate> projectedFinish;
    // The progress expected on the end day at the current rate, at most 1.
    std::optional<double> projectedAtEnd;
    qint64 elapsedDays = 0;
    std::optional<qint64> plannedDays;
    // The last five completed subtasks, newest first.
    QList<Node> recentDone;

    friend bool operator==(const GoalBurnup &, const GoalBurnup &) = default;
};

// The burn-up of a goal over its counted subtasks: its live task and goal descendants followed
// by its completion tombstones.
GoalBurnup computeGoalBurnup(const Node &goal, const NodeRefs &subtasks, const QDateTime &now);

} // namespace kirt
