/*
 * Checks lane assignment, cutting and ordering of the rail through buildRailBlocks alone. Each
 * test builds meetings around one fixed day, and railOf reduces the resulting blocks to the few
 * values compared, in the order they were returned.
 */
#include "functions/rail_layout.h"

#include "testing/meeting_fixture.h"
#include "testing/moments.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

QDateTime at(int h, int mi = 0)
{
    return localAt(2024, 3, 13, h, mi);
}

const QDateTime kDay = localAt(2024, 3, 13);

// Carries only the title and the placement, so an expectation need not spell out a whole Meeting.
struct Placed {
    QString title;
    qint64 startMin;
    qint64 endMin;
    int column;
    int columns;

    friend bool operator==(const Placed &, const Placed &) = default;
    // GoogleTest finds this by argument-dependent lookup and prints a mismatch as, for example,
    // "long 60-180 col 0/2".
    friend void PrintTo(const Placed &p, std::ostream *os)
    {
        *os << p.title.toStdString() << ' ' << p.startMin << '-' << p.endMin << " col " << p.column << '/' << p.columns;
    }
};

// The rail from 08:00 to 18:00.
QList<Placed> railOf(const QList<Meeting> &meetings, int startHour = 8, qint64 span = 600)
{
    QList<Placed> placed;
    for (const RailBlock &b : buildRailBlocks(meetings, kDay, startHour, span))
        placed.append({b.meeting.title, b.startMin, b.endMin, b.column, b.columns});
    return placed;
}

} // namespace

// All four share start and end, so the stable sort keeps the given order and "d" is the one left
// over. 10:00 is minute 120 of a rail that begins at 08:00.
TEST(RailBlocks, FourMeetingsAtOnceFillThreeLanesAndLeaveOneWithout)
{
    QList<Meeting> meetings;
    for (const QString &title : {u"a"_s, u"b"_s, u"c"_s, u"d"_s})
        meetings.append(meeting(title, at(10), at(11)));
    EXPECT_EQ(railOf(meetings),
        (QList<Placed> {
            {u"a"_s, 120, 180, 0, 3}, {u"b"_s, 120, 180, 1, 3}, {u"c"_s, 120, 180, 2, 3}, {u"d"_s, 120, 180, -1, 3}}));
}

TEST(RailBlocks, ClustersShareTheirLaneCountAndReuseFreedLanes)
{
    const QList<Meeting> meetings {meeting(u"later"_s, at(12), at(13)), meeting(u"short"_s, at(9), at(10)),
        meeting(u"long"_s, at(9), at(11)), meeting(u"next"_s, at(10), at(10, 30)),
        meeting(u"after"_s, at(11), at(11, 30))};
    // Equal starts put the longer meeting first; "next" takes the lane "short" freed, and
    // "after" starts where the first cluster ends.
    EXPECT_EQ(railOf(meetings),
        (QList<Placed> {{u"long"_s, 60, 180, 0, 2}, {u"short"_s, 60, 120, 1, 2}, {u"next"_s, 120, 150, 1, 2},
            {u"after"_s, 180, 210, 0, 1}, {u"later"_s, 240, 300, 0, 1}}));
}

TEST(RailBlocks, DrawMeetingsWithoutDurationFifteenMinutesTall)
{
    // "odd" ends an hour before it starts; its end is replaced by 240 + 15 = 255.
    EXPECT_EQ(railOf({meeting(u"ping"_s, at(10), at(10)), meeting(u"odd"_s, at(12), at(11))}),
        (QList<Placed> {{u"ping"_s, 120, 135, 0, 1}, {u"odd"_s, 240, 255, 0, 1}}));
}

TEST(RailBlocks, CutMeetingsAtTheRailAndLeaveOutThoseBeyondIt)
{
    Meeting allDay = meeting(u"all day"_s, kDay, localAt(2024, 3, 14));
    allDay.isAllDay = true;
    const QList<Meeting> meetings {meeting(u"before"_s, at(6), at(8)), meeting(u"into"_s, at(7), at(9)),
        meeting(u"out of"_s, at(17), at(19)), meeting(u"after"_s, at(18), at(19)), allDay};
    // "before" ends exactly at minute 0 and "after" starts exactly at minute 600, so both bounds
    // exclude them. The all-day block keeps everything in one cluster, which is why "into" and
    // "out of" both report two lanes although they use lane 1 one after the other.
    EXPECT_EQ(railOf(meetings),
        (QList<Placed> {{u"all day"_s, 0, 600, 0, 2}, {u"into"_s, 0, 60, 1, 2}, {u"out of"_s, 540, 600, 1, 2}}));
}

TEST(RailBlocks, AMeetingAcrossMidnightReachesTheEndOfAFullDayRail)
{
    const QList<Meeting> meetings {
        meeting(u"night"_s, at(23), localAt(2024, 3, 14, 1)), meeting(u"eve"_s, localAt(2024, 3, 12, 23), at(1))};
    // "night" would run to minute 1500 and is cut at 1440; "eve" begins at -60 and is cut to 0,
    // which also sorts it first.
    EXPECT_EQ(railOf(meetings, 0, 1440), (QList<Placed> {{u"eve"_s, 0, 60, 0, 1}, {u"night"_s, 1380, 1440, 0, 1}}));
}

TEST(RailBlocks, ShowTentativeAndDuplicateMeetings)
{
    Meeting maybe = meeting(u"x"_s, at(9), at(10));
    maybe.isTentative = true;
    EXPECT_EQ(railOf({maybe, meeting(u"x"_s, at(9), at(10))}).size(), 2);
}
