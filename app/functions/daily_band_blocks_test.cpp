/*
 * Checks the busy stretches of a plan day: the meeting keys, the blocks built from meetings, the
 * pinned breaks placed around them and the covered minutes. Most cases go through blocksOf, which
 * fixes the day and the window, and compare the short texts made by spans, so a failure shows
 * minutes and titles at once. The keys are checked literally because stored sets depend on their
 * exact form.
 */
#include "functions/daily_band_blocks.h"

#include "functions/date_utils.h"
#include "models/daily_band_entry.h"
#include "models/meeting.h"
#include "testing/case_name.h"
#include "testing/meeting_fixture.h"
#include "testing/moments.h"
#include "testing/time_zone.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::localAt;
using testing::meeting;
using testing::utcAt;

const QDateTime kDay = localAt(2025, 3, 5);
// The window is 8:00 to 17:00 in minutes from midnight.
constexpr qint64 kWorkStart = 480;
constexpr qint64 kWorkEnd = 1020;

// "09:00" on the plan day, or a clock time on a neighbouring day.
QDateTime at(int hour, int minute = 0, int dayOffset = 0)
{
    return localAt(2025, 3, 5 + dayOffset, hour, minute);
}

// Writes a block as "540-630 A+B", or "720-730 break:1" for a piece of a break; the order of the
// blocks is part of what is compared.
QStringList spans(const QList<DailyBandBlock> &blocks)
{
    QStringList out;
    for (const DailyBandBlock &block : blocks) {
        QString text = QString::number(block.startMin) + u'-' + QString::number(block.endMin);
        if (!block.titles.isEmpty())
            text += u' ' + block.titles.join(u'+');
        if (block.breakId)
            text += u" " + *block.breakId;
        out.append(text);
    }
    return out;
}

// Puts the optional arguments in the order the cases vary them, so most calls need only the
// meetings.
QList<DailyBandBlock> blocksOf(const QList<Meeting> &meetings, const QSet<QString> &keys = {},
    bool onlyReleased = false, bool countTentative = false)
{
    return dailyBandBlocks(countTentative, kDay, kWorkStart, meetings, keys, kWorkEnd, onlyReleased);
}

TEST(DailyBandMeetingKey, LocalStartEndAndTrimmedLowerTitle)
{
    // The title is trimmed and lower-cased while its inner space stays, and the milliseconds are
    // written even when zero.
    EXPECT_EQ(dailyBandMeetingKey(meeting(u"  Weekly SYNC "_s, at(9), at(10, 30))),
        u"2025-03-05T09:00:00.000|2025-03-05T10:30:00.000|weekly sync"_s);
    // A meeting held in UTC names the same local times.
    EXPECT_EQ(dailyBandMeetingKey(meeting(u"x"_s, utcAt(2025, 7, 1, 7, 0).addMSecs(5), utcAt(2025, 7, 1, 8, 0))),
        u"2025-07-01T09:00:00.005|2025-07-01T10:00:00.000|x"_s);
}

struct BlocksCase {
    const char *name;
    QList<Meeting> meetings;
    QStringList expected;
};

class DailyBandMeetingBlocks : public ::testing::TestWithParam<BlocksCase> { };

// Runs once for each row of the table below, with the default filters: nothing released and
// tentative meetings left out.
TEST_P(DailyBandMeetingBlocks, DedupedClampedAndMerged)
{
    EXPECT_EQ(spans(blocksOf(GetParam().meetings)), GetParam().expected);
}

// In the chain, sorted by start, C (550-560) ends inside A (540-600), so the end stays 600 and B
// (590-610) still joins; that moves the end to 610, which lets D (605-660) join. In the synced
// case the first two rows share a key, while the third ends five minutes later, so it is a meeting
// of its own and merges by overlap. The 50-second meeting starts and ends in minute 720 and so has
// no length.
INSTANTIATE_TEST_SUITE_P(DailyBand, DailyBandMeetingBlocks,
    ::testing::Values(BlocksCase {"OverlappingMerge",
                          {meeting(u"B"_s, at(9, 30), at(10, 30)), meeting(u"A"_s, at(9), at(10))}, {u"540-630 A+B"_s}},
        BlocksCase {"TouchingStayApart", {meeting(u"A"_s, at(9), at(10)), meeting(u"B"_s, at(10), at(11))},
            {u"540-600 A"_s, u"600-660 B"_s}},
        BlocksCase {"ChainOfOverlapsBecomesOne",
            {meeting(u"A"_s, at(9), at(10)), meeting(u"B"_s, at(9, 50), at(10, 10)),
                meeting(u"C"_s, at(9, 10), at(9, 20)), meeting(u"D"_s, at(10, 5), at(11))},
            {u"540-660 A+C+B+D"_s}},
        BlocksCase {"SameMeetingSyncedTwice",
            {meeting(u" Standup "_s, at(9), at(9, 15)), meeting(u"STANDUP"_s, at(9), at(9, 15)),
                meeting(u"standup"_s, at(9), at(9, 20))},
            {u"540-560 Standup+standup"_s}},
        BlocksCase {"FromTheEveningBeforeStartsAtWorkStart", {meeting(u"Night"_s, at(23, 0, -1), at(9, 30))},
            {u"480-570 Night"_s}},
        BlocksCase {"EndingAtMidnightBeforeIsLeftOut", {meeting(u"Late"_s, at(22, 0, -1), at(0))}, {}},
        BlocksCase {"PastMidnightEndsAtWorkEnd",
            {meeting(u"Release"_s, at(16), at(2, 0, 1)), meeting(u"Tomorrow"_s, at(0, 0, 1), at(1, 0, 1))},
            {u"960-1020 Release"_s}},
        BlocksCase {"AllDayFillsTheWindow",
            {Meeting {
                .id = u"h"_s, .title = u"Holiday"_s, .startTime = at(0), .endTime = at(0, 0, 1), .isAllDay = true}},
            {u"480-1020 Holiday"_s}},
        BlocksCase {"OutsideTheWindowOrEmptyIsLeftOut",
            {meeting(u"Early"_s, at(6), at(7, 30)), meeting(u"Backwards"_s, at(11), at(10)),
                meeting(u"Zero"_s, at(12), at(12)), meeting(u"Seconds"_s, at(12), at(12).addSecs(50))},
            {}},
        BlocksCase {"TentativeNotCounted",
            {Meeting {.id = u"t"_s, .title = u"Maybe"_s, .startTime = at(9), .endTime = at(10), .isTentative = true}},
            {}}),
    testing::CaseName());

TEST(DailyBandBlocks, MergedBlocksListTheirMeetings)
{
    const auto blocks = blocksOf({meeting(u"A"_s, at(9), at(10)), meeting(u"B"_s, at(9, 30), at(10, 30))});
    ASSERT_EQ(blocks.size(), 1);
    const auto meetings = blocks[0].meetings();
    ASSERT_EQ(meetings.size(), 2);
    EXPECT_EQ(spans(meetings), (QStringList {u"540-600 A"_s, u"570-630 B"_s}));
    // Keys and parts are merged in the same order, so the key at an index belongs to the meeting
    // at that index.
    EXPECT_EQ(blocks[0].keys, (QStringList {meetings[0].keys[0], meetings[1].keys[0]}));

    const auto single = blocksOf({meeting(u"A"_s, at(9), at(10))});
    // A block that was never merged has no parts and answers with itself.
    EXPECT_EQ(single[0].meetings(), single);
}

TEST(DailyBandBlocks, ADayWithoutMidnightCountsItsMinutesFromTheClockTime)
{
    // Havana's clock jumps from midnight to 1:00 on 9 March 2025.
    testing::ScopedTimeZone havana("America/Havana");
    // This day begins at 1:00, so 10:00 is only nine hours after its start; counting elapsed time
    // would give 540 and not the 600 expected here. The zone is switched before any moment is
    // built, because local times are read in the current zone. Eve ends on the evening before and
    // must not show up.
    const QDate day(2025, 3, 9);
    const auto blocks = dailyBandBlocks(false, localMidnight(day), kWorkStart,
        {meeting(u"A"_s, localAt(2025, 3, 9, 10), localAt(2025, 3, 9, 11)),
            meeting(u"Eve"_s, localAt(2025, 3, 8, 20), localAt(2025, 3, 8, 21))},
        {}, kWorkEnd, false);
    EXPECT_EQ(spans(blocks), QStringList {u"600-660 A"_s});
}

TEST(DailyBandBlocks, ReleasedMeetingsAreLeftOutOrTakenAlone)
{
    const Meeting a = meeting(u"A"_s, at(9), at(10));
    const Meeting b = meeting(u"B"_s, at(9, 30), at(10, 30));
    const Meeting c = meeting(u"C"_s, at(12), at(13));
    // Holds the keys of A and B, which overlap, so taking them alone also shows that no merge
    // happens. That call passes the meetings in reverse order and A twice, yet expects sorted
    // blocks and a single A.
    const QSet<QString> released {dailyBandMeetingKey(a), dailyBandMeetingKey(b)};

    EXPECT_EQ(spans(blocksOf({a, b, c}, released)), QStringList {u"720-780 C"_s});
    // Taken one by one, without merging.
    EXPECT_EQ(spans(blocksOf({c, b, a, a}, released, true)), (QStringList {u"540-600 A"_s, u"570-630 B"_s}));
    // With an empty set no meeting is named, so asking for the released ones gives nothing.
    EXPECT_EQ(spans(blocksOf({a, b, c}, {}, true)), QStringList {});
}

TEST(DailyBandBlocks, TentativeCountsWhenAskedAndNoWindowGivesNothing)
{
    const Meeting maybe {.id = u"t"_s, .title = u"Maybe"_s, .startTime = at(9), .endTime = at(10), .isTentative = true};
    EXPECT_EQ(spans(blocksOf({maybe}, {}, false, true)), QStringList {u"540-600 Maybe"_s});
    // The meeting would count, but a window whose start equals its end returns at once.
    EXPECT_TRUE(dailyBandBlocks(true, kDay, 600, {maybe}, {}, 600).isEmpty());
}

// The argument called at becomes the not-before minute, and the fourth value marks the entry as
// pinned. Without minutes the entry falls back to its default break length.
DailyBandEntry pinnedBreak(
    const QString &id, qint64 at, std::optional<qint64> minutes, std::optional<qint64> doneMin = std::nullopt)
{
    return {id, at, minutes, true, doneMin};
}

TEST(DailyBandPinnedBreaks, FillOnlyTheFreePartsOfTheirSpans)
{
    // The meeting at 730-740 lies in the middle of the break 720-750 and cuts it into two pieces
    // that share one id.
    const auto meetings = blocksOf({meeting(u"Call"_s, at(12, 10), at(12, 20))});
    EXPECT_EQ(spans(dailyBandWithPinnedBreaks(meetings, {pinnedBreak(u"break:1"_s, 720, 30)}, kWorkStart, kWorkEnd)),
        (QStringList {u"720-730 break:1"_s, u"730-740 Call"_s, u"740-750 break:1"_s}));

    // Listed out of time order on purpose of the sort: the first break stands behind the second
    // one here but must still be served before it.
    const QList<DailyBandEntry> entries {
        pinnedBreak(u"break:late"_s, 1030, 30),           // after work end
        pinnedBreak(u"break:done"_s, 600, 30, 610),       // done
        {u"break:loose"_s, 650, 30, false, std::nullopt}, // not pinned
        {u"task"_s, 700, 30, true, std::nullopt},         // not a break
        pinnedBreak(u"break:second"_s, 740, 20),          // behind the first break
        pinnedBreak(u"break:first"_s, 720, 30),
        pinnedBreak(u"break:short"_s, 470, std::nullopt), // 15 minutes, from work start on
        pinnedBreak(u"break:edge"_s, 1010, 30),           // cut at work end
    };
    // The second break asks for 740 to 760, but the first one holds the time up to 750, so only
    // 750 to 760 is left. The short one asks for 470 to 485 and loses the part before work start.
    EXPECT_EQ(spans(dailyBandWithPinnedBreaks({}, entries, kWorkStart, kWorkEnd)),
        (QStringList {
            u"480-485 break:short"_s, u"720-750 break:first"_s, u"750-760 break:second"_s, u"1010-1020 break:edge"_s}));
}

TEST(DailyBandCoveredMinutes, CountOverlapsOnce)
{
    // Given out of order, since the function has to sort before it can count overlaps once.
    const QList<DailyBandBlock> blocks {{.startMin = 570, .endMin = 660}, {.startMin = 540, .endMin = 600}};
    // 540-600 adds 60, then 570-660 adds only the 60 minutes after 600.
    EXPECT_EQ(dailyBandCoveredMinutes(blocks, 480, 1020), 120);
    // The earlier block ends where this range starts and adds nothing; the other is cut to
    // 600-630.
    EXPECT_EQ(dailyBandCoveredMinutes(blocks, 600, 630), 30);
    EXPECT_EQ(dailyBandCoveredMinutes(blocks, 700, 800), 0);
    EXPECT_EQ(dailyBandCoveredMinutes({}, 480, 1020), 0);
    // A block that ends before it starts adds nothing, where a plain difference would take 10
    // away.
    EXPECT_EQ(dailyBandCoveredMinutes({{.startMin = 600, .endMin = 590}}, 480, 1020), 0);
}

} // namespace
} // namespace kirt
