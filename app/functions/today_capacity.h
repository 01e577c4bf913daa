#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QSet>
#include <QString>

#include <functional>

namespace kirt {

struct ContainerScoreInfo;

// How much of a day's work window is still free for planned work: the board outlines the open
// tasks that fit into it. Minutes count from local midnight of the day.

// The minute from which the day's free time counts: the current minute today, the work end
// on a past day (nothing is left) and the work start on a future day; never outside the work
// window.
qint64 computeTodayEffectiveStartMinute(
    const QDateTime &day, const QDateTime &now, qint64 workEndMinute, qint64 workStartMinute);

// The minutes of [startMinute, endMinute) that the busy minutes leave free, at least 0.
qint64 freeMinutesLeft(qint64 busyMinutes, qint64 startMinute, qint64 endMinute);

// The container summary of a node, as the application state keeps it.
using ContainerInfoOf = std::function<const ContainerScoreInfo &(const Node &)>;

// The ids of the ranked open nodes that fit into the free minutes of the day, tried from the
// most urgent down: one that does not fit is passed over, and a later, shorter one may still
// fit. A node counts with the minutes of its next step (5 to 480), scaled by the work pace.
// Nodes on hold, or whose leading work is held, are left out; a hard-start node counts from
// its work-on day. The ids of open nodes without minutes are added to noEstimate instead.
QSet<QString> computeFittingNodeIds(qint64 freeMinutes, const QDateTime &day, const NodeRefs &rankedNodes,
    const ContainerInfoOf &infoOf, QSet<QString> &noEstimate, double pace, const QDateTime &now);

} // namespace kirt
