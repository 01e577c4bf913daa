#pragma once

#include "models/meeting.h"

#include <QDateTime>
#include <QList>

namespace kirt {

// The time rail in the board's header shows the day's meetings side by side: meetings that
// overlap share up to three lanes, and a fourth at once gets no lane of its own.

// One meeting placed on the rail. Minutes count from the rail's first hour.
struct RailBlock {
    Meeting meeting;
    qint64 startMin = 0;
    qint64 endMin = 0;
    // The lane, 0 to 2; -1 when all three are taken, and the block is drawn as a thin strip
    // along the rail's edge.
    int column = 0;
    // The lanes in use in its cluster of overlapping blocks, 1 to 3.
    int columns = 1;

    friend bool operator==(const RailBlock &, const RailBlock &) = default;
};

// The meetings that reach into the rail's span, sorted by start (a longer one first on equal
// starts), each in its lane. An all-day meeting spans the whole rail, and a meeting without
// duration is drawn 15 minutes tall. Tentative and duplicate meetings are shown as they are.
// spanMinutes must be positive.
QList<RailBlock> buildRailBlocks(
    const QList<Meeting> &meetings, const QDateTime &dayStart, int railStartHour, qint64 spanMinutes);

} // namespace kirt
