/*
 * Checks the edits on a day's plan (placing, removing and updating entries), the clock text, and
 * day stamps both written and read. The helpers build the starting plan anew for each use, so no
 * test sees another's changes. Placing and stamp reading are tables of input and expected result.
 * Expected plans are compared whole, so the order of the entries counts as well as their fields.
 */
#include "functions/daily_band.h"

#include "testing/case_name.h"
#include "testing/moments.h"

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::localAt;

// The values go in by position, so their order has to follow that of DailyBandEntry. Without a
// doneMin the entry is not done.
DailyBandEntry entry(const QString &id, qint64 notBefore = 0, std::optional<qint64> minutes = std::nullopt,
    bool pinned = false, std::optional<qint64> doneMin = std::nullopt)
{
    return {id, notBefore, minutes, pinned, doneMin};
}

// A, B at 600, a pinned break done at 750, C, and an unpinned break that was marked done.
QList<DailyBandEntry> samplePlan()
{
    return {entry(u"A"_s), entry(u"B"_s, 600), entry(u"break:1"_s, 720, 30, true, 750), entry(u"C"_s),
        entry(u"break:2"_s, 0, 20, false, 800)};
}

// Fields left out of a placement keep their defaults, so {} names neither a minute nor a row to go
// before, and the entry lands at the end.
struct PlaceCase {
    const char *name;
    const char *id;
    DailyBandPlacement placement;
    QList<DailyBandEntry> expected;
};

class DailyBandPlacing : public ::testing::TestWithParam<PlaceCase> { };

TEST_P(DailyBandPlacing, PlacesOrMovesTheEntry)
{
    const QList<DailyBandEntry> plan = samplePlan();
    EXPECT_EQ(dailyBandPlace(plan, QString::fromUtf8(GetParam().id), GetParam().placement), GetParam().expected);
    // The result is a new plan; the one passed in has to stay as it was.
    EXPECT_EQ(plan, samplePlan());
}

// B dropped with atMin 840 and notBeforeMin 860 gets 860, while the pinned break:1 dropped at 800
// takes 800 itself and goes to the end although beforeId names A. A break placed again loses its
// done minute: break:2 comes back with its 20 minutes but without the 800. An entry that names
// itself as beforeId leaves the plan unchanged, even with atMin 900.
INSTANTIATE_TEST_SUITE_P(DailyBand, DailyBandPlacing,
    ::testing::Values(PlaceCase {"MovedBeforeARowTakesItsNotBefore", "C", {.atMin = 600, .beforeId = u"B"_s},
                          {entry(u"A"_s), entry(u"C"_s, 600), entry(u"B"_s, 600),
                              entry(u"break:1"_s, 720, 30, true, 750), entry(u"break:2"_s, 0, 20, false, 800)}},
        PlaceCase {"MovedToAFreeStretchTakesTheDropMinute", "B", {.atMin = 840, .notBeforeMin = 860},
            {entry(u"A"_s), entry(u"break:1"_s, 720, 30, true, 750), entry(u"C"_s),
                entry(u"break:2"_s, 0, 20, false, 800), entry(u"B"_s, 860)}},
        PlaceCase {"MovedToTheEndLosesItsOldNotBefore", "B", {},
            {entry(u"A"_s), entry(u"break:1"_s, 720, 30, true, 750), entry(u"C"_s),
                entry(u"break:2"_s, 0, 20, false, 800), entry(u"B"_s)}},
        PlaceCase {"NewEntryBeforeAMissingRowGoesToTheEnd", "X",
            {.beforeId = u"gone"_s, .minutes = 45, .notBeforeMin = 900},
            {entry(u"A"_s), entry(u"B"_s, 600), entry(u"break:1"_s, 720, 30, true, 750), entry(u"C"_s),
                entry(u"break:2"_s, 0, 20, false, 800), entry(u"X"_s, 900, 45)}},
        PlaceCase {"PinnedBreakMovesToTheEndAtItsNewMinuteAndIsNoLongerDone", "break:1",
            {.atMin = 800, .beforeId = u"A"_s},
            {entry(u"A"_s), entry(u"B"_s, 600), entry(u"C"_s), entry(u"break:2"_s, 0, 20, false, 800),
                entry(u"break:1"_s, 800, 30, true)}},
        PlaceCase {"PinnedBreakWithoutMinuteKeepsItsOwnAndTakesNewMinutes", "break:1", {.minutes = 45},
            {entry(u"A"_s), entry(u"B"_s, 600), entry(u"C"_s), entry(u"break:2"_s, 0, 20, false, 800),
                entry(u"break:1"_s, 720, 45, true)}},
        PlaceCase {"DoneUnpinnedBreakIsPlacedAgainNotDone", "break:2", {.beforeId = u"A"_s},
            {entry(u"break:2"_s, 0, 20), entry(u"A"_s), entry(u"B"_s, 600), entry(u"break:1"_s, 720, 30, true, 750),
                entry(u"C"_s)}},
        PlaceCase {"DroppedOnItselfChangesNothing", "B", {.atMin = 900, .beforeId = u"B"_s},
            {entry(u"A"_s), entry(u"B"_s, 600), entry(u"break:1"_s, 720, 30, true, 750), entry(u"C"_s),
                entry(u"break:2"_s, 0, 20, false, 800)}}),
    testing::CaseName());

TEST(DailyBand, RemoveAndUpdateWorkOnEveryEntryOfTheId)
{
    const QList<DailyBandEntry> doubled {entry(u"A"_s), entry(u"B"_s), entry(u"A"_s, 5)};
    EXPECT_EQ(dailyBandRemove(doubled, u"A"_s), QList<DailyBandEntry> {entry(u"B"_s)});
    EXPECT_EQ(dailyBandRemove(doubled, u"Z"_s), doubled);

    const auto pin = [](const DailyBandEntry &e) { return e.copyWith({.notBeforeMin = 700, .pinned = true}); };
    EXPECT_EQ(dailyBandUpdate(doubled, u"A"_s, pin),
        (QList<DailyBandEntry> {
            entry(u"A"_s, 700, std::nullopt, true), entry(u"B"_s), entry(u"A"_s, 700, std::nullopt, true)}));
    EXPECT_EQ(dailyBandUpdate(doubled, u"Z"_s, pin), doubled);
}

TEST(DailyBand, ClockText)
{
    EXPECT_EQ(dailyBandClock(0), u"00:00"_s);
    EXPECT_EQ(dailyBandClock(485), u"08:05"_s);
    EXPECT_EQ(dailyBandClock(1439), u"23:59"_s);
    // The end of the day is written as 24:00 and does not wrap to 00:00.
    EXPECT_EQ(dailyBandClock(1440), u"24:00"_s);
}

// The first form leaves month and day unpadded, the second pads them to two digits; the time of
// day drops out of both.
TEST(DailyBand, DayStampsInBothForms)
{
    const QDateTime day = localAt(2025, 3, 5, 14, 30);
    EXPECT_EQ(dailyBandDayStamp(day), u"2025-3-5"_s);
    EXPECT_EQ(dailyBandDbDay(day), u"2025-03-05"_s);
    EXPECT_EQ(dailyBandDbDay(localAt(2025, 11, 25)), u"2025-11-25"_s);
}

struct StampCase {
    const char *stamp;
    std::optional<QDate> day;
};

class DailyBandStamps : public ::testing::TestWithParam<StampCase> { };

TEST_P(DailyBandStamps, ReadAsLocalMidnight)
{
    const auto read = dailyBandDayOfStamp(QString::fromUtf8(GetParam().stamp));
    // Ends the test when just one side has a day, so the expected day is read below only if it is
    // set.
    ASSERT_EQ(read.has_value(), GetParam().day.has_value());
    if (read)
        EXPECT_EQ(*read, QDateTime(*GetParam().day, QTime(0, 0), Qt::LocalTime));
}

// Numbers out of range roll over instead of failing: month 13 is January 2026, month 0 is December
// 2024, February 30 lies two days past the 28th and so is March 2, and day 0 is the last day of
// the month before. No day is expected for a missing, extra, empty or non-numeric part, nor for
// the eleven-digit year, which exceeds a 32-bit int.
INSTANTIATE_TEST_SUITE_P(DailyBand, DailyBandStamps,
    ::testing::Values(StampCase {"2025-3-5", QDate(2025, 3, 5)}, StampCase {"2025-03-05", QDate(2025, 3, 5)},
        StampCase {"2025-13-1", QDate(2026, 1, 1)}, StampCase {"2025-2-30", QDate(2025, 3, 2)},
        StampCase {"2025-0-1", QDate(2024, 12, 1)}, StampCase {"2025-3-0", QDate(2025, 2, 28)},
        StampCase {"2025-3-30", QDate(2025, 3, 30)}, StampCase {"2025-3", std::nullopt},
        StampCase {"2025-3-5-1", std::nullopt}, StampCase {"2025-x-1", std::nullopt},
        StampCase {"2025-3-", std::nullopt}, StampCase {"", std::nullopt},
        StampCase {"99999999999-1-1", std::nullopt}));

} // namespace
} // namespace kirt
