#include "functions/today_capacity.h"

#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/ranking.h"
#include "functions/throughput.h"

#include <algorithm>

namespace kirt {

namespace {

constexpr qint64 kMinutesPerDay = 1440;
// A next step counts at least 5 and at most 480 minutes.
constexpr qint64 kMinStepMinutes = 5;
constexpr qint64 kMaxStepMinutes = 480;

qint64 stepMinutes(const Node &node, const ContainerScoreInfo &info)
{
    const qint64 minutes = info.nextStepEstimate.value_or(node.estimateMin.value_or(0));
    if (minutes <= 0)
        return 0;
    return std::clamp(minutes, kMinStepMinutes, kMaxStepMinutes);
}

} // namespace

qint64 computeTodayEffectiveStartMinute(
    const QDateTime &day, const QDateTime &now, qint64 workEndMinute, qint64 workStartMinute)
{
    qint64 candidate = 0;
    if (localDateOf(day) == localDateOf(now)) {
        const QTime clock = now.toLocalTime().time();
        candidate = clock.hour() * 60 + clock.minute();
    } else {
        candidate = day < now ? workEndMinute : workStartMinute;
    }
    // Not std::clamp: a window whose end lies before its start must not be undefined behaviour.
    return std::max(workStartMinute, std::min(workEndMinute, candidate));
}

qint64 freeMinutesLeft(qint64 busyMinutes, qint64 startMinute, qint64 endMinute)
{
    const qint64 window = std::clamp<qint64>(endMinute - startMinute, 0, kMinutesPerDay);
    if (window < 1)
        return 0;
    return std::clamp<qint64>(window - busyMinutes, 0, window);
}

QSet<QString> computeFittingNodeIds(qint64 freeMinutes, const QDateTime &day, const NodeRefs &rankedNodes,
    const ContainerInfoOf &infoOf, QSet<QString> &noEstimate, double pace, const QDateTime &now)
{
    const QDate dayDate = day.date();
    const AttentionMoment moment(now);
    QSet<QString> fitting;
    qint64 used = 0;
    for (const Node *node : rankedNodes) {
        if (node->status != u"open")
            continue;
        if (node->hardStart && node->dueDate && localDateOf(*node->dueDate) > dayDate)
            continue;
        if (node->hold)
            continue;
        const ContainerScoreInfo &info = infoOf(*node);
        // A node that cannot be started today was judged against the day above, so that a
        // hard-start task counts on the future day it becomes startable.
        if (info.breakdown.held && !isNotStartable(*node, moment))
            continue;
        const qint64 minutes = pacedMinutes(stepMinutes(*node, info), pace);
        if (minutes <= 0) {
            noEstimate.insert(node->id);
            continue;
        }
        if (used + minutes > freeMinutes)
            continue;
        fitting.insert(node->id);
        used += minutes;
    }
    return fitting;
}

} // namespace kirt
