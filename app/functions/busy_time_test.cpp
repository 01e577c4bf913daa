/*
 * Exercises busyMinutesInWindow end to end: meetings are filtered, cut to the window and merged by
 * dailyBandBlocks, then summed by dailyBandCoveredMinutes, so a change in either shows up here.
 * Most cases use the window 480 to 1020, which is 8:00 to 17:00 and 540 minutes long.
 */
#include "functions/busy_time.h"

#include "testing/meeting_fixture.h"
#include "testing/moments.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

namespace {

// 13 March 2024 at the given local clock time.
QDateTime at(int h, int mi = 0)
{
    return localAt(2024, 3, 13, h, mi);
}

const QDateTime kDay = localAt(2024, 3, 13);

} // namespace

TEST(BusyMinutes, CountOverlapsAndDuplicatesOnce)
{
    // The third meeting has the first one's times and, once trimmed and lower-cased, its title, so
    // it is dropped. The other two cover 540 to 660.
    const QList<Meeting> meetings {meeting(u"Standup"_s, at(9), at(10)), meeting(u"Review"_s, at(9, 30), at(11)),
        meeting(u"  STANDUP "_s, at(9), at(10))};
    EXPECT_EQ(busyMinutesInWindow(meetings, kDay, 480, 1020, false), 120);
    // Touching meetings add up; one that only differs in its end is no duplicate.
    const QList<Meeting> touching {
        meeting(u"A"_s, at(9), at(10)), meeting(u"B"_s, at(10), at(11)), meeting(u"A"_s, at(9), at(12))};
    // The second A ends at 12:00, so its key differs and it stays; together the three cover 540 to
    // 720.
    EXPECT_EQ(busyMinutesInWindow(touching, kDay, 480, 1020, false), 180);
}

TEST(BusyMinutes, CutMeetingsAtTheWindow)
{
    const QList<Meeting> meetings {meeting(u"Early"_s, at(7), at(8, 30)), meeting(u"Late"_s, at(16, 30), at(18)),
        meeting(u"Evening"_s, at(19), at(20))};
    // Early keeps 480 to 510 and Late 990 to 1020. Both ends of Evening clamp to 1020, which
    // leaves nothing.
    EXPECT_EQ(busyMinutesInWindow(meetings, kDay, 480, 1020, false), 60);
    // An empty or reversed window gives no blocks before a meeting is even looked at.
    EXPECT_EQ(busyMinutesInWindow(meetings, kDay, 1020, 1020, false), 0);
    EXPECT_EQ(busyMinutesInWindow(meetings, kDay, 1020, 480, false), 0);
}

TEST(BusyMinutes, AnAllDayMeetingFillsTheWindow)
{
    Meeting holiday = meeting(u"Holiday"_s, kDay, localAt(2024, 3, 14));
    holiday.isAllDay = true;
    // The call lies inside the holiday and merges into it, so the sum is 540 and not 600.
    EXPECT_EQ(busyMinutesInWindow({holiday, meeting(u"Call"_s, at(9), at(10))}, kDay, 480, 1020, false), 540);
    // An all-day meeting of another day leaves this one free.
    EXPECT_EQ(busyMinutesInWindow({holiday}, localAt(2024, 3, 14), 480, 1020, false), 0);
}

TEST(BusyMinutes, TentativeMeetingsCountOnlyWhenAsked)
{
    Meeting maybe = meeting(u"Maybe"_s, at(13), at(14, 30));
    maybe.isTentative = true;
    EXPECT_EQ(busyMinutesInWindow({maybe}, kDay, 480, 1020, false), 0);
    EXPECT_EQ(busyMinutesInWindow({maybe}, kDay, 480, 1020, true), 90);
}

TEST(BusyMinutes, AMeetingAcrossMidnightCountsOnBothDays)
{
    const QList<Meeting> late {meeting(u"Launch"_s, at(23), localAt(2024, 3, 14, 1))};
    // 23:00 is minute 1380 and the end is cut at 1440; on the next day the same meeting runs from
    // 0 to 60.
    EXPECT_EQ(busyMinutesInWindow(late, kDay, 0, 1440, false), 60);
    EXPECT_EQ(busyMinutesInWindow(late, localAt(2024, 3, 14), 0, 1440, false), 60);
    EXPECT_EQ(busyMinutesInWindow(late, localAt(2024, 3, 12), 0, 1440, false), 0);
    // A meeting ending at midnight leaves the next day free.
    EXPECT_EQ(
        busyMinutesInWindow({meeting(u"Late"_s, at(22), localAt(2024, 3, 14))}, localAt(2024, 3, 14), 0, 1440, false),
        0);
}

TEST(BusyMinutes, ReadMeetingTimesInLocalTime)
{
    // 08:00 to 09:00 UTC is 09:00 to 10:00 in Berlin.
    const QList<Meeting> meetings {meeting(u"Remote"_s, utcAt(2024, 3, 13, 8), utcAt(2024, 3, 13, 9))};
    // The window opens at 9:30, so half of the hour remains.
    EXPECT_EQ(busyMinutesInWindow(meetings, kDay, 570, 1020, false), 30);
}

TEST(BusyMinutes, SkipMeetingsWithoutDuration)
{
    EXPECT_EQ(busyMinutesInWindow({meeting(u"Point"_s, at(10), at(10)), meeting(u"Backwards"_s, at(11), at(10))}, kDay,
                  480, 1020, false),
        0);
}
