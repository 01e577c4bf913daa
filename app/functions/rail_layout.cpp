/*
 * Turns a day's meetings into blocks on a vertical rail, measured in minutes from the rail's first
 * hour. buildRailBlocks converts and cuts the times, drops what falls outside the span, sorts,
 * then has assignColumns fill in the lanes in place. The lane pass relies on that order: with
 * ascending starts, a cluster that has ended cannot be reached by a later block.
 */
#include "functions/rail_layout.h"

#include "functions/date_utils.h"

#include <algorithm>
#include <vector>

namespace kirt {

namespace {

// A meeting without duration still gets a block that can be seen and pointed at.
constexpr qint64 kMinimumMinutes = 15;
constexpr int kMaxColumns = 3;

// Lanes are handed out in one pass; a cluster is a run of blocks that overlap one another
// directly or through others, and all of its blocks share its number of lanes.
void assignColumns(QList<RailBlock> &blocks)
{
    QList<qsizetype> cluster;
    // Holds the end minute of the last block in each lane, so its size is the number of lanes the
    // cluster has opened.
    std::vector<qint64> columnEnds;
    qint64 clusterEnd = -1;
    const auto closeCluster = [&]() {
        for (const qsizetype i : std::as_const(cluster))
            blocks[i].columns = int(columnEnds.size());
        cluster.clear();
        columnEnds.clear();
        clusterEnd = -1;
    };
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        RailBlock &block = blocks[i];
        // Ends are exclusive: a block starting at minute 180 opens a new cluster when the previous
        // one ends at 180.
        if (!cluster.isEmpty() && block.startMin >= clusterEnd)
            closeCluster();
        const auto free = std::find_if(
            columnEnds.begin(), columnEnds.end(), [&block](qint64 end) { return end <= block.startMin; });
        if (free != columnEnds.end()) {
            block.column = int(free - columnEnds.begin());
            *free = block.endMin;
        } else if (columnEnds.size() < kMaxColumns) {
            block.column = int(columnEnds.size());
            columnEnds.push_back(block.endMin);
        } else {
            // Without a lane the block leaves columnEnds alone, yet it still joins the cluster
            // below and can extend clusterEnd.
            block.column = -1;
            block.columns = kMaxColumns;
        }
        cluster.append(i);
        clusterEnd = std::max(clusterEnd, block.endMin);
    }
    closeCluster();
}

} // namespace

QList<RailBlock> buildRailBlocks(
    const QList<Meeting> &meetings, const QDateTime &dayStart, int railStartHour, qint64 spanMinutes)
{
    const qint64 railStart = qint64(railStartHour) * 60;
    QList<RailBlock> blocks;
    for (const Meeting &meeting : meetings) {
        qint64 start = 0;
        qint64 end = spanMinutes;
        if (!meeting.isAllDay) {
            start = minuteOnDay(dayStart, meeting.startTime) - railStart;
            end = minuteOnDay(dayStart, meeting.endTime) - railStart;
            // Equal or reversed times get the minimum length before the range test, so a meeting
            // at minute -10 without duration becomes -10 to 5 and shows as 0 to 5.
            if (start >= end)
                end = start + kMinimumMinutes;
        }
        if (end <= 0 || start >= spanMinutes)
            continue;
        RailBlock block;
        block.meeting = meeting;
        block.startMin = std::clamp<qint64>(start, 0, spanMinutes);
        block.endMin = std::min(end, spanMinutes);
        blocks.append(std::move(block));
    }
    std::stable_sort(blocks.begin(), blocks.end(), [](const RailBlock &a, const RailBlock &b) {
        if (a.startMin != b.startMin)
            return a.startMin < b.startMin;
        return a.endMin > b.endMin;
    });
    assignColumns(blocks);
    return blocks;
}

} // namespace kirt
