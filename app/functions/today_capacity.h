#pragma once

#include <QDateTime>

namespace kirt {

// How much of a day's work window is still free for planned work: the board outlines the open
// tasks that fit into it. Minutes count from local midnight of the day.

// The minute from which the day's free time counts: the current minute today, the work end
// on a past day (nothing is left) and the work start on a future day; never outside the work
// window.
qint64 computeTodayEffectiveStartMinute(
    const QDateTime &day, const QDateTime &now, qint64 workEndMinute, qint64 workStartMinute);

// The minutes of [startMinute, endMinute) that the busy minutes leave free, at least 0.
qint64 freeMinutesLeft(qint64 busyMinutes, qint64 startMinute, qint64 endMinute);

} // namespace kirt
