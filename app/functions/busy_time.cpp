#include "functions/busy_time.h"

#include "functions/daily_band_blocks.h"
#include "models/meeting.h"

namespace kirt {

// The day plan's meeting blocks follow the same rules of the day, the window and duplicate
// meetings; with no meeting released, the minutes they cover are the busy minutes.
qint64 busyMinutesInWindow(
    const QList<Meeting> &meetings, const QDateTime &day, qint64 windowStart, qint64 windowEnd, bool countTentative)
{
    const QList<DailyBandBlock> blocks = dailyBandBlocks(countTentative, day, windowStart, meetings, {}, windowEnd);
    return dailyBandCoveredMinutes(blocks, windowStart, windowEnd);
}

} // namespace kirt
