#pragma once

#include <QDateTime>
#include <QList>

namespace kirt {

struct Meeting;

// How many minutes of a day's work window [windowStart, windowEnd] the meetings occupy:
// overlaps count once, a meeting synced twice (same meeting key) once, an all-day meeting fills
// the window and a meeting across midnight counts on both days. Tentative meetings count only
// with countTentative. Unlike the day plan, every meeting counts here, released and ticked-off
// ones too. Minutes count from local midnight of the day.
qint64 busyMinutesInWindow(
    const QList<Meeting> &meetings, const QDateTime &day, qint64 windowStart, qint64 windowEnd, bool countTentative);

} // namespace kirt
