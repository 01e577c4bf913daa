#include "functions/goal_progress.h"

#include "functions/date_utils.h"
#include "functions/local_days.h"

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

// The gap between time and progress beyond which a goal is behind.
constexpr double kBehindGap = 0.1;
// Ratios of day counts carry rounding noise in their last digits: a gap of exactly 0.1, or a
// finish exactly t days away, must not tip over because of it.
constexpr double kTolerance = 1e-9;
// Further than ten years away a projected finish means nothing.
constexpr qint64 kMaxProjectedDays = 3650;
constexpr qsizetype kRecentDone = 5;

std::optional<QDate> localDateOrNone(const std::optional<QDateTime> &moment)
{
    if (!moment)
        return std::nullopt;
    return localDateOf(*moment);
}

double rawProgress(std::optional<double> current, const QString &mode, std::optional<double> target,
    const GoalProgressOptions &options)
{
    if (mode == u"manual")
        return current.value_or(0) / 100.0;
    if (mode == u"metric") {
        const double goal = target.value_or(0);
        return goal > 0 ? current.value_or(0) / goal : 0;
    }
    if (options.totalSubtasks < 1)
        return 0;
    return double(options.doneSubtasks) / double(options.totalSubtasks);
}

struct DoneSubtask {
    QDate day;
    QDateTime moment;
    const Node *node;
};

// The done subtasks, oldest completion first. Subtasks done on one day keep the order of
// their completion times, so the newest of them is the last.
std::vector<DoneSubtask> doneSubtasksOf(const NodeRefs &subtasks)
{
    std::vector<DoneSubtask> done;
    LocalDays localDays;
    for (const Node *node : subtasks) {
        if (node->status != u"done")
            continue;
        const QDateTime moment = node->completedAt.value_or(node->updatedAt);
        done.push_back({localDays.dateOf(moment), moment, node});
    }
    std::stable_sort(done.begin(), done.end(), [](const DoneSubtask &a, const DoneSubtask &b) {
        if (a.day != b.day)
            return a.day < b.day;
        return a.moment < b.moment;
    });
    return done;
}

// The share done up to and including each day a subtask was completed, the days held
// inside chartStart..asOf.
QList<GoalBurnupPoint> subtaskPoints(
    const std::vector<DoneSubtask> &done, qsizetype total, const QDate &chartStart, const QDate &asOf)
{
    QList<GoalBurnupPoint> points;
    std::optional<QDate> previous;
    for (size_t j = 0; j < done.size(); ++j) {
        const QDate plotted = std::clamp(done[j].day, chartStart, asOf);
        if (previous && plotted != *previous)
            points.append({*previous, double(j) / double(total)});
        previous = plotted;
    }
    if (previous)
        points.append({*previous, double(done.size()) / double(total)});
    return points;
}

} // namespace

GoalProgress computeGoalProgress(std::optional<double> current, const QString &mode, std::optional<double> target,
    const QDateTime &now, const GoalProgressOptions &options)
{
    const QDate today = localDateOf(now);
    GoalProgress out;
    out.doneSubtasks = options.doneSubtasks;
    out.totalSubtasks = options.totalSubtasks;
    out.deletedSubtasks = options.deletedSubtasks;
    out.progress = std::clamp(rawProgress(current, mode, target, options), 0.0, 1.0);

    const auto startDay = localDateOrNone(options.start);
    const auto endDay = localDateOrNone(options.end);
    if (endDay)
        out.daysLeft = today.daysTo(*endDay);
    out.hasWindow = startDay && endDay && *endDay >= *startDay;
    if (out.hasWindow) {
        const qint64 length = startDay->daysTo(*endDay);
        if (length > 0)
            out.timeProgress = std::clamp(double(startDay->daysTo(today)) / double(length), 0.0, 1.0);
        else
            out.timeProgress = today < *startDay ? 0.0 : 1.0;
    }
    out.behind = out.timeProgress && out.progress < 1 && *out.timeProgress - out.progress > kBehindGap + kTolerance;
    out.overdue = out.daysLeft && *out.daysLeft < 0 && out.progress < 1;
    return out;
}

GoalBurnup computeGoalBurnup(const Node &goal, const NodeRefs &subtasks, const QDateTime &now)
{
    GoalBurnup out;
    out.today = localDateOf(now);
    const QDate &today = out.today;
    const QString mode = goal.goalModeOrDefault();
    out.isSubtasks = mode == u"subtasks";
    out.startDay = localDateOrNone(goal.goalStart);
    out.endDay = localDateOrNone(goal.goalEnd);
    if (out.startDay && out.endDay && *out.endDay < *out.startDay)
        out.endDay.reset();

    const std::vector<DoneSubtask> done = doneSubtasksOf(subtasks);

    if (out.startDay) {
        out.chartStart = *out.startDay;
    } else {
        // A goal built in memory may carry no creation time; its chart then starts today.
        out.chartStart = goal.createdAt.isValid() ? localDateOf(goal.createdAt) : today;
        if (!done.empty() && done.front().day < out.chartStart)
            out.chartStart = done.front().day;
        if (today < out.chartStart)
            out.chartStart = today;
    }
    out.chartEnd = std::max(out.endDay.value_or(today), today);
    if (out.chartEnd <= out.chartStart)
        out.chartEnd = out.chartStart.addDays(1);
    // A window that begins in the future is drawn as of its first day.
    const QDate asOf = std::max(today, out.chartStart);

    if (out.isSubtasks) {
        out.current = subtasks.isEmpty() ? 0 : double(done.size()) / double(subtasks.size());
        out.points = subtaskPoints(done, subtasks.size(), out.chartStart, asOf);
        if (out.points.isEmpty() || out.points.first().date > out.chartStart)
            out.points.prepend({out.chartStart, 0});
        if (out.points.last().date < asOf)
            out.points.append({asOf, out.current});
    } else {
        out.current = computeGoalProgress(goal.goalCurrent, mode, goal.goalTarget, now).progress;
        out.points.append({out.chartStart, 0});
        if (asOf > out.chartStart)
            out.points.append({asOf, out.current});
    }

    out.elapsedDays = std::max<qint64>(0, out.chartStart.daysTo(today));
    if (out.startDay && out.endDay)
        out.plannedDays = out.startDay->daysTo(*out.endDay);
    if (out.elapsedDays >= 1)
        out.weeklyRate = (out.current - out.points.first().value) / double(out.elapsedDays) * 7;

    const bool reached = out.current >= 1;
    const std::optional<qint64> daysToEnd = out.endDay ? std::optional(today.daysTo(*out.endDay)) : std::nullopt;
    if (daysToEnd && !reached && *daysToEnd >= 0) {
        out.neededWeeklyRate = (1 - out.current) / double(*daysToEnd + 1) * 7;
        if (out.weeklyRate)
            out.projectedAtEnd = std::min(1.0, *out.weeklyRate / 7 * double(*daysToEnd) + out.current);
    }
    if (!reached && out.weeklyRate && *out.weeklyRate > 0) {
        const double days = std::ceil((1 - out.current) / (*out.weeklyRate / 7) - kTolerance);
        if (days <= double(kMaxProjectedDays))
            out.projectedFinish = today.addDays(qint64(days));
    }

    for (auto it = done.rbegin(); it != done.rend() && out.recentDone.size() < kRecentDone; ++it)
        out.recentDone.append(*it->node);
    return out;
}

} // namespace kirt
