/*
 * Checks the day layout, the search for candidates that still fit and the minutes of a task
 * against hand-worked numbers. Layout cases are written as plain minutes; layOut turns them into
 * blocks, entries and a minutes lookup, calls dailyBandLayout and renders the result as text
 * lines, which the parameterised test compares with the expected ones. The single tests reuse
 * layOut for totals, or call dailyBandLayout directly as the overflow measure for
 * dailyBandFittingIds.
 */
#include "functions/daily_band_layout.h"

#include "models/daily_band_entry.h"
#include "testing/case_name.h"

#include <QHash>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

struct Planned {
    const char *id;
    qint64 minutes;
    qint64 notBefore = 0;
};

struct Span {
    qint64 start;
    qint64 end;
};

// Every block gets the same title, so two blocks with the same span compare equal; WholeDayTotals
// relies on that.
DailyBandBlock blockAt(const Span &span)
{
    DailyBandBlock block;
    block.startMin = span.start;
    block.endMin = span.end;
    block.titles = {u"Meeting"_s};
    return block;
}

// One item as a line: kind, span, the task's id and piece, its flags, the anchor (not shown
// for blocks, whose anchor is always 0) and whether a block had started.
QString describe(const DailyBandItem &item)
{
    QString text = item.kindText() + u' ' + QString::number(item.startMin) + u'-' + QString::number(item.endMin);
    if (item.id)
        text += u' ' + *item.id + u" #" + QString::number(item.part);
    if (item.split)
        text += u" split"_s;
    if (item.resumesToday)
        text += u" resumes"_s;
    if (item.kind != DailyBandItem::Kind::Block)
        text += u" @"_s + QString::number(item.anchorMin);
    if (item.started)
        text += u" started"_s;
    return text;
}

// The cases fill this by position, so a field added in the middle would shift the values behind
// it. A case that leaves out past expects no ended blocks.
struct LayoutCase {
    const char *name;
    qint64 workStart, workEnd, now;
    std::vector<Span> blocks;
    std::vector<Planned> entries;
    std::vector<Span> released;
    QStringList items;
    QStringList rest; // "id minutes" and " partial"
    qsizetype past = 0;
};

struct LaidOut {
    DailyBandLayout layout;
    QStringList items;
    QStringList rest;
};

LaidOut layOut(const LayoutCase &c)
{
    QList<DailyBandBlock> blocks, released;
    for (const Span &span : c.blocks)
        blocks.append(blockAt(span));
    for (const Span &span : c.released)
        released.append(blockAt(span));
    QList<DailyBandEntry> entries;
    QHash<QString, qint64> minutes;
    for (const Planned &p : c.entries) {
        DailyBandEntry entry;
        entry.id = QString::fromUtf8(p.id);
        entry.notBeforeMin = p.notBefore;
        entries.append(entry);
        // Minutes travel beside the entry, not in it: the layout asks for them by id, so a
        // repeated id in a case would keep just its last value.
        minutes.insert(entry.id, p.minutes);
    }
    LaidOut out;
    // The window's end is passed before its start. Both are qint64, so swapping them would still
    // compile.
    out.layout = dailyBandLayout(
        blocks, entries, [&minutes](const QString &id) { return minutes.value(id); }, c.now, released, c.workEnd,
        c.workStart);
    for (const DailyBandItem &item : out.layout.items)
        out.items.append(describe(item));
    for (const DailyBandRest &rest : out.layout.rest)
        out.rest.append(rest.id + u' ' + QString::number(rest.minutes) + (rest.partial ? u" partial"_s : QString()));
    return out;
}

class DailyBandLayouts : public ::testing::TestWithParam<LayoutCase> { };

TEST_P(DailyBandLayouts, ItemByItem)
{
    const LaidOut laid = layOut(GetParam());
    EXPECT_EQ(laid.items, GetParam().items);
    EXPECT_EQ(laid.rest, GetParam().rest);
    EXPECT_EQ(laid.layout.past.size(), GetParam().past);
}

// In WholeDay the first gap starts at 480 but now is 600, so A runs 600-645 and keeps 480 as its
// anchor. B has 90 minutes: 15 go before the block at 660, 30 between 720 and 750, and the last 45
// from 780. C may not start before 840, which leaves air 825-840, and the air behind C takes 840
// as its anchor. In DayIsOver the zero-minute Z still gets a row, while the entries with minutes
// go to rest.
INSTANTIATE_TEST_SUITE_P(DailyBand, DailyBandLayouts,
    ::testing::Values(
        // A meeting and a pinned break; B is split twice around them, C waits for its minute.
        LayoutCase {"WholeDay", 480, 1020, 600, {{660, 720}, {750, 780}}, {{"A", 45}, {"B", 90}, {"C", 30, 840}}, {},
            {u"task 600-645 A #0 @480"_s, u"task 645-660 B #0 split resumes @480"_s, u"block 660-720"_s,
                u"task 720-750 B #1 split resumes @720"_s, u"block 750-780"_s, u"task 780-825 B #2 @780"_s,
                u"air 825-840 @780"_s, u"task 840-870 C #0 @780"_s, u"air 870-1020 @840"_s},
            {}},
        LayoutCase {"DayAheadWithoutBlocks", 480, 1020, 0, {}, {{"A", 60}, {"B", 30, 600}}, {},
            {u"task 480-540 A #0 @480"_s, u"air 540-600 @480"_s, u"task 600-630 B #0 @480"_s, u"air 630-1020 @600"_s},
            {}},
        LayoutCase {"NineMinuteGapStaysFree", 540, 720, 0, {{549, 600}}, {{"T", 20}, {"U", 5}}, {},
            {u"air 540-549 @540"_s, u"block 549-600"_s, u"task 600-620 T #0 @600"_s, u"task 620-625 U #0 @600"_s,
                u"air 625-720 @600"_s},
            {}},
        LayoutCase {"ShortTaskFitsANineMinuteGap", 540, 720, 0, {{549, 600}}, {{"U", 5}, {"T", 20}}, {},
            {u"task 540-545 U #0 @540"_s, u"air 545-549 @540"_s, u"block 549-600"_s, u"task 600-620 T #0 @600"_s,
                u"air 620-720 @600"_s},
            {}},
        // Split in the last gap: nothing is left of the day for the rest.
        LayoutCase {"SplitAroundAMeetingAndInTheLastGap", 540, 680, 0, {{600, 660}}, {{"L", 90}}, {},
            {u"task 540-600 L #0 split resumes @540"_s, u"block 600-660"_s, u"task 660-680 L #1 split @660"_s},
            {u"L 10 partial"_s}},
        LayoutCase {"PiecesNeverOvertake", 540, 700, 0, {{600, 620}}, {{"A", 70}, {"B", 5}}, {},
            {u"task 540-600 A #0 split resumes @540"_s, u"block 600-620"_s, u"task 620-630 A #1 @620"_s,
                u"task 630-635 B #0 @620"_s, u"air 635-700 @620"_s},
            {}},
        LayoutCase {"DayIsOver", 480, 1020, 1100, {{600, 660}}, {{"A", 30}, {"Z", 0}, {"B", 15, 700}}, {},
            {u"task 1100-1100 Z #0 @660"_s}, {u"A 30"_s, u"B 15"_s}, 1},
        LayoutCase {"NowInsideAMeeting", 540, 720, 630, {{600, 660}}, {}, {},
            {u"block 630-660 started"_s, u"air 660-720 @660"_s}, {}},
        LayoutCase {"GapBeforeNowHandsItsEntriesOn", 480, 1020, 700, {{600, 660}}, {{"A", 30}}, {},
            {u"task 700-730 A #0 @660"_s, u"air 730-1020 @660"_s}, {}, 1},
        LayoutCase {"TouchingBlocksLeaveNoAir", 570, 690, 0, {{600, 630}, {630, 660}}, {}, {},
            {u"air 570-600 @570"_s, u"block 600-630"_s, u"block 630-660"_s, u"air 660-690 @660"_s}, {}},
        LayoutCase {"NotBeforeAfterTheWindowReachesPastItsEnd", 480, 1020, 0, {}, {{"N", 30, 1100}}, {},
            {u"air 480-1100 @480"_s}, {u"N 30"_s}},
        LayoutCase {"ReleasedMeetingSplitsTheAir", 540, 780, 0, {}, {{"A", 60}}, {{660, 720}},
            {u"task 540-600 A #0 @540"_s, u"air 600-660 @540"_s, u"released 660-720 @660"_s, u"air 660-780 @660"_s},
            {}},
        LayoutCase {"ReleasedMeetingUnderWayStartsNow", 540, 780, 690, {}, {}, {{660, 720}, {500, 600}},
            {u"released 690-720 @660 started"_s, u"air 690-780 @540"_s}, {}},
        LayoutCase {"ReleasedMeetingsAfterTheLastItem", 540, 600, 0, {}, {}, {{700, 730}, {650, 660}},
            {u"air 540-600 @540"_s, u"released 650-660 @650"_s, u"released 700-730 @700"_s}, {}}),
    testing::CaseName());

TEST(DailyBandLayout, WholeDayTotals)
{
    const LaidOut laid = layOut(
        LayoutCase {"", 480, 1020, 600, {{660, 720}, {750, 780}}, {{"A", 45}, {"B", 90}, {"C", 30, 840}}, {}, {}, {}});
    // Air 825-840 gives 15 minutes and 870-1020 gives 150.
    EXPECT_EQ(laid.layout.airMinutes(), 165);
    EXPECT_EQ(laid.layout.restMinutes(), 0);
    EXPECT_TRUE(laid.layout.past.isEmpty());
    EXPECT_EQ(laid.layout.items[2].block, blockAt({660, 720}));
    EXPECT_EQ(laid.layout.items[0].minutes(), 45);
}

TEST(DailyBandLayout, ReleasedMeetingKeepsTheFreeTime)
{
    const LayoutCase plain {"", 540, 780, 0, {}, {{"A", 60}}, {}, {}, {}};
    LayoutCase withReleased = plain;
    withReleased.released = {{660, 720}};
    // Without the marker the air is 600-780, 180 minutes. With it the air is cut into 600-660 and
    // 660-780, again 60 + 120 = 180, because the second stretch starts at the marker's start and
    // not at its end.
    EXPECT_EQ(layOut(withReleased).layout.airMinutes(), layOut(plain).layout.airMinutes());
}

TEST(DailyBandLayout, RestMinutesAddUp)
{
    // The window holds 60 minutes: A takes 50, B gets the last 10 and leaves 20, and C finds no
    // room for its 20, so 40 minutes remain.
    const LaidOut laid = layOut(LayoutCase {"", 540, 600, 0, {}, {{"A", 50}, {"B", 30}, {"C", 20}}, {}, {}, {}});
    EXPECT_EQ(laid.rest, (QStringList {u"B 20 partial"_s, u"C 20"_s}));
    EXPECT_EQ(laid.layout.restMinutes(), 40);
}

TEST(DailyBandFittingIds, AcceptedCandidatesStayPlannedForTheNextOnes)
{
    // Two free hours, one of them planned.
    const QHash<QString, qint64> minutes {{u"P"_s, 60}, {u"X"_s, 50}, {u"Y"_s, 30}, {u"Z"_s, 10}, {u"W"_s, 0}};
    const DailyBandMinutesOf minutesOf = [&minutes](const QString &id) { return minutes.value(id); };
    // Measures the overflow of a 120-minute window, 480 to 600, with now at 0 so that the whole
    // window is still ahead.
    const auto overflowOf = [&minutesOf](const QList<DailyBandEntry> &plan) {
        return dailyBandLayout({}, plan, minutesOf, 0, {}, 600, 480).restMinutes();
    };
    DailyBandEntry planned;
    planned.id = u"P"_s;
    // P and X fill 110 of the 120 minutes. Y would add 20 minutes of rest and is refused, then Z
    // fills the last 10. W has 0 minutes and the unknown id looks up as 0 too; an entry without
    // minutes is not accepted even though it adds no rest.
    EXPECT_EQ(dailyBandFittingIds({u"X"_s, u"Y"_s, u"Z"_s, u"W"_s, u"unknown"_s}, {planned}, minutesOf, overflowOf),
        (QSet<QString> {u"X"_s, u"Z"_s}));

    // A plan that already overflows: a candidate fits when it adds nothing to the overflow.
    const QHash<QString, qint64> big {{u"P"_s, 200}, {u"X"_s, 5}};
    const DailyBandMinutesOf bigOf = [&big](const QString &id) { return big.value(id); };
    // P alone overflows by 200 - 120 = 80 minutes; with X it would be 85, so X is not accepted.
    EXPECT_EQ(dailyBandFittingIds({u"X"_s}, {planned}, bigOf,
                  [&bigOf](const QList<DailyBandEntry> &plan) {
                      return dailyBandLayout({}, plan, bigOf, 0, {}, 600, 480).restMinutes();
                  }),
        QSet<QString> {});
}

struct TaskMinutesCase {
    QList<std::optional<qint64>> parts;
    std::optional<qint64> estimate;
    qint64 minutes;
};

class DailyBandTaskMinutes : public ::testing::TestWithParam<TaskMinutesCase> { };

TEST_P(DailyBandTaskMinutes, OwnEstimateElsePartsWithinBounds)
{
    EXPECT_EQ(dailyBandTaskMinutes(GetParam().parts, GetParam().estimate), GetParam().minutes);
}

// An estimate of 0 or below counts as none, so {20, none, 25} with 0 sums to 45, and {2} with -5
// gives 2, raised to 5. A positive estimate wins over the parts: 30, not 45. With nothing to sum
// the answer stays 0 and is not raised to the lower bound.
INSTANTIATE_TEST_SUITE_P(DailyBand, DailyBandTaskMinutes,
    ::testing::Values(TaskMinutesCase {{}, 3, 5}, TaskMinutesCase {{}, 2000, 1440},
        TaskMinutesCase {{20, 25}, std::nullopt, 45}, TaskMinutesCase {{20, std::nullopt, 25}, 0, 45},
        TaskMinutesCase {{20, 25}, 30, 30}, TaskMinutesCase {{}, std::nullopt, 0},
        TaskMinutesCase {{std::nullopt}, 0, 0}, TaskMinutesCase {{2}, -5, 5}));

} // namespace
} // namespace kirt
