/*
 * Checks how the facts about a node and the look of its tile become the colours, texts, counts and
 * flags that the tile shows, and how the middle of the tile and the zoom badge are sized. A test
 * builds plain task facts and a light, English look, changes the fields it is about and compares
 * the computed values. Several tests go on changing the same facts object, so their later
 * expectations rest on the earlier assignments. Borders, the breakdown chip and deadlines are
 * checked by tables, one row to a case.
 */
#include "components/board/node_tile_values.h"

#include "functions/date_utils.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The one clock of these tests. It reaches the computation through the look, so labels such as
// "Tomorrow" do not depend on the day the tests run.
const QDateTime now = testing::localAt(2026, 12, 14, 10);

// The theme colours all differ, so a comparison shows which of them was picked. German is switched
// off because the expected texts are written out in English.
NodeTileLook lookOf(bool dark = false)
{
    NodeTileLook look;
    look.dark = dark;
    look.german = false;
    look.now = now;
    look.danger = QColor(0xD0, 0x30, 0x30);
    look.warning = QColor(0xE0, 0x90, 0x10);
    look.success = QColor(0x20, 0xA0, 0x50);
    look.primaryAccent = QColor(0x30, 0x60, 0xE0);
    look.muted = QColor(0x70, 0x70, 0x70);
    look.goalFacet = QColor(0x90, 0x40, 0xC0);
    look.taskFacet = QColor(0x20, 0x80, 0xC0);
    return look;
}

// A project colour is set here without assigning a project id. The toggle test relies on this: it
// expects the neutral grey until an id is given.
NodeTileFacts taskFacts(const QString &lane = u"m"_s)
{
    NodeTileFacts facts;
    facts.node = testing::openTask(u"t"_s, now);
    facts.lane = lane;
    facts.projectColor = QColor(0x11, 0xAA, 0x55);
    return facts;
}

// QColor stores its alpha as a 16-bit integer, so the expected colour is rounded through setAlphaF
// before it is compared for equality.
QColor alpha(QColor color, double a)
{
    color.setAlphaF(float(a));
    return color;
}

// The rows below fill these fields by position. Swapping two of the bools would still compile and
// would silently change what the rows test.
struct BorderCase {
    const char *name;
    bool spotlighted;
    bool critical;
    bool overripe;
    bool selected;
    bool paused;
    bool done;
    bool dark;
    QColor color;
    double width;
};

class TileBorderCases : public ::testing::TestWithParam<BorderCase> {};

// Together the rows fix the order: spotlight, critical, overripe, selected, paused, plain. Done
// takes away the critical and overripe borders, and a tile that is spotlighted, selected and done
// gets the solid accent at 1.5 instead of the translucent one at 2.
TEST_P(TileBorderCases, FirstRuleThatAppliesWins)
{
    const BorderCase c = GetParam();
    NodeTileFacts facts = taskFacts();
    facts.infoCritical = c.critical;
    facts.leaderOverripe = c.overripe;
    facts.node.hold = c.paused;
    if (c.done)
        facts.node.status = u"done"_s;
    NodeTileLook look = lookOf(c.dark);
    look.spotlighted = c.spotlighted;
    look.selected = c.selected;
    const NodeTileValues v = computeNodeTileValues(facts, look);
    EXPECT_EQ(v.borderColor, c.color);
    EXPECT_DOUBLE_EQ(v.borderWidth, c.width);
}

// Repeats the components of primaryAccent in lookOf, so the two must be changed together.
const QColor accent(0x30, 0x60, 0xE0);
INSTANTIATE_TEST_SUITE_P(Tile, TileBorderCases, ::testing::Values(
    BorderCase {"SpotlightBeatsCritical", true, true, false, false, false, false, false, alpha(accent, 0.35), 2},
    BorderCase {"SpotlightInDark", true, false, false, false, false, false, true, alpha(accent, 0.45), 2},
    BorderCase {"CriticalAfterTheSpotlight", false, true, false, true, false, false, false, QColor(0xD0, 0x30, 0x30), 1.5},
    BorderCase {"OverripeWarns", false, false, true, true, false, false, false, QColor(0xE0, 0x90, 0x10), 1.5},
    BorderCase {"Selected", false, false, false, true, true, false, false, accent, 1.5},
    BorderCase {"SelectedAndCompletingKeepsTheAccent", true, true, false, true, false, true, false, accent, 1.5},
    BorderCase {"Paused", false, false, false, false, true, false, false, QColor(0xC9, 0xD1, 0xD1), 1.5},
    BorderCase {"PausedInDark", false, false, false, false, true, false, true, alpha(QColor(0x4A, 0x55, 0x57), 0.6), 1.5},
    BorderCase {"Plain", false, false, false, false, false, false, false, QColor(0xE4, 0xE6, 0xE3), 1},
    BorderCase {"PlainInDark", false, false, false, false, false, false, true, QColor(0x28, 0x31, 0x33), 1},
    BorderCase {"DoneCriticalIsPlain", false, true, true, false, false, true, false, QColor(0xE4, 0xE6, 0xE3), 1}),
    [](const auto &info) { return std::string(info.param.name); });

// Three states are checked in turn: an open tile in light, a paused one in dark, and a selected
// one that is completing.
TEST(TileColours, FillTitleAndTextByStateAndSelection)
{
    NodeTileFacts facts = taskFacts();
    NodeTileValues v = computeNodeTileValues(facts, lookOf());
    EXPECT_EQ(v.fill, QColor(Qt::white));
    EXPECT_EQ(v.titleColor, QColor(0x1B, 0x23, 0x25));
    EXPECT_EQ(v.textColor, QColor(0x5E, 0x69, 0x6B));

    facts.node.hold = true;
    v = computeNodeTileValues(facts, lookOf(true));
    EXPECT_EQ(v.fill, alpha(QColor(0x12, 0x14, 0x1F), 0.55));
    EXPECT_EQ(v.titleColor, QColor(0x93, 0xA0, 0xA1));

    // The node itself stays open here; only the look says that it is completing. That alone must
    // make the tile done, with the dimmed title and the success colour on its toggle, while
    // selection still decides the fill.
    NodeTileLook completing = lookOf();
    completing.completing = true;
    completing.selected = true;
    // Fresh facts are used because the ones above are still on hold.
    v = computeNodeTileValues(taskFacts(), completing);
    EXPECT_TRUE(v.done) << "a completing tile shows as done at once";
    EXPECT_EQ(v.fill, QColor(Qt::white)) << "the selected fill wins";
    EXPECT_EQ(v.titleColor, QColor(0x93, 0xA0, 0xA1));
    EXPECT_EQ(v.textColor, QColor(0xC9, 0xD1, 0xD1));
    EXPECT_EQ(v.toggleColor, completing.success);
}

// The facts gather one property after another, and each new one must win over those before it: the
// neutral grey of the theme, then the project's colour, then the task colour once started, then
// the goal colour.
TEST(TileToggle, IconColourFollowsTheState)
{
    NodeTileFacts facts = taskFacts();
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).toggleColor, QColor(0x93, 0xA0, 0xA1));
    EXPECT_EQ(computeNodeTileValues(facts, lookOf(true)).toggleColor, QColor(0x6B, 0x72, 0x75));
    facts.node.projectId = u"p1"_s;
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).toggleColor, facts.projectColor);
    facts.node.startedAt = now;
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).toggleColor, lookOf().taskFacet);
    // The start time is still set, so this also shows that a goal does not take the task colour.
    // The facet is capitalised here, while the ring test writes it in lower case.
    facts.node.kind = u"goal"_s;
    facts.node.facets = {u"Goal"_s};
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).toggleColor, lookOf().goalFacet);
    EXPECT_TRUE(computeNodeTileValues(facts, lookOf()).stripeShown);
}

struct ChipCase {
    const char *name;
    QString lane;
    qint64 estimate;
    bool done;
    bool breakdown;
};

class TileBreakdownChip : public ::testing::TestWithParam<ChipCase> {};

// The limit is strict: 240 minutes give no chip, 300 do. The last row holds that edge, and the
// others keep 300 minutes so that only the lane or the done state decides.
TEST_P(TileBreakdownChip, OnlyOnOpenMediumOrLargeTilesOverFourHours)
{
    const ChipCase c = GetParam();
    NodeTileFacts facts = taskFacts(c.lane);
    facts.node.estimateMin = c.estimate;
    if (c.done)
        facts.node.status = u"done"_s;
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).breakdownChip, c.breakdown);
}

INSTANTIATE_TEST_SUITE_P(Tile, TileBreakdownChip, ::testing::Values(
    ChipCase {"Medium", u"m"_s, 300, false, true},
    ChipCase {"Large", u"l"_s, 300, false, true},
    ChipCase {"Small", u"s"_s, 300, false, false},
    ChipCase {"ExtraSmall", u"xs"_s, 300, false, false},
    ChipCase {"Done", u"m"_s, 300, true, false},
    ChipCase {"ExactlyFourHours", u"m"_s, 240, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// With no counted subtasks and no time window there is nothing to measure, so the badge counts the
// two children. Once a window exists, the ring replaces the badge: progress 0.4 becomes "40%", the
// elapsed time 0.6 goes into the tooltip, and the count falls to 0.
TEST(TileRing, GoalWithoutSubtasksOrWindowShowsTheChildCountInstead)
{
    NodeTileFacts facts = taskFacts();
    facts.node.kind = u"goal"_s;
    facts.node.facets = {u"goal"_s};
    facts.node.goalMode = u"subtasks"_s;
    facts.childCount = 2;
    NodeTileValues v = computeNodeTileValues(facts, lookOf());
    EXPECT_FALSE(v.ringShown);
    EXPECT_EQ(v.badgeCount, 2);

    facts.goalProgress.hasWindow = true;
    facts.goalProgress.progress = 0.4;
    facts.goalProgress.timeProgress = 0.6;
    v = computeNodeTileValues(facts, lookOf());
    EXPECT_TRUE(v.ringShown);
    EXPECT_EQ(v.ringLabel, u"40%"_s);
    EXPECT_EQ(v.ringTooltip, u"Progress 40% · 60% of the time elapsed"_s);
    EXPECT_EQ(v.badgeCount, 0);
}

// A task's ring is labelled with the fraction, not a percentage: 3 of 5 gives the value 0.6 and
// the label "3/5". The five children would otherwise appear in the badge, which must stay at 0
// beside a ring.
TEST(TileRing, TaskWithThreeOfFiveSubtasksDone)
{
    NodeTileFacts facts = taskFacts();
    facts.countedTotal = 5;
    facts.countedDone = 3;
    facts.childCount = 5;
    const NodeTileValues v = computeNodeTileValues(facts, lookOf());
    EXPECT_TRUE(v.ringShown);
    EXPECT_DOUBLE_EQ(v.ringValue, 0.6);
    EXPECT_EQ(v.ringLabel, u"3/5"_s);
    EXPECT_EQ(v.ringTooltip, u"3 of 5 subtasks done"_s);
    EXPECT_EQ(v.badgeCount, 0);
}

// The next step is 30 minutes and the total 120, which reads "30 min / 2 h". The total sits in
// secondText, so the two parts are joined before comparing.
TEST(TileEffortRow, NextAndTotalOnNormalTilesNextOnlyOnExtraSmall)
{
    NodeTileFacts facts = taskFacts(u"s"_s);
    facts.nextStepEstimate = 30;
    facts.totalEstimate = 120;
    NodeTileValues v = computeNodeTileValues(facts, lookOf());
    ASSERT_FALSE(v.meta.isEmpty());
    EXPECT_EQ(v.meta[0].kind, u"effort"_s);
    EXPECT_EQ(v.meta[0].text + v.meta[0].secondText, u"30 min / 2 h"_s);
    EXPECT_EQ(v.meta[0].tooltip, u"30 min next · 2 h total"_s);

    facts.lane = u"xs"_s;
    v = computeNodeTileValues(facts, lookOf());
    EXPECT_EQ(v.meta[0].text + v.meta[0].secondText, u"30 min"_s);
    EXPECT_FALSE(v.meta[0].tooltip.isEmpty()) << "the tooltip still names both";

    // Without a next step the node's own 45 minutes are shown. They equal the total, so there is
    // no second figure and no tooltip.
    facts.nextStepEstimate.reset();
    facts.node.estimateMin = 45;
    facts.totalEstimate = 45;
    v = computeNodeTileValues(facts, lookOf());
    EXPECT_EQ(v.meta[0].text + v.meta[0].secondText, u"45 min"_s);
    EXPECT_TRUE(v.meta[0].tooltip.isEmpty());
}

// With neither danger nor warning set, a row expects the muted colour.
struct DeadlineCase {
    const char *name;
    int days;
    bool danger;
    bool warning;
    bool semiBold;
};

class TileDeadline : public ::testing::TestWithParam<DeadlineCase> {};

// The rows differ only in the day and share the same time argument, so the step from danger to
// warning to muted comes from the day alone.
TEST_P(TileDeadline, ColourByTheDeadlinesDay)
{
    const DeadlineCase c = GetParam();
    NodeTileFacts facts = taskFacts();
    facts.node.deadline = testing::dayAt(now, c.days, 18);
    const NodeTileLook look = lookOf();
    const NodeTileValues v = computeNodeTileValues(facts, look);
    // Stops the test before meta[0] is read from an empty list, and shows that the plain facts add
    // no other item to the row.
    ASSERT_EQ(v.meta.size(), 1);
    EXPECT_EQ(v.meta[0].kind, u"deadline"_s);
    EXPECT_EQ(v.meta[0].color, c.danger ? look.danger : c.warning ? look.warning : look.muted);
    EXPECT_EQ(v.meta[0].semiBold, c.semiBold);
    EXPECT_EQ(v.meta[0].tooltip, u"Deadline"_s);
}

INSTANTIATE_TEST_SUITE_P(Tile, TileDeadline, ::testing::Values(
    DeadlineCase {"Yesterday", -1, true, false, true},
    DeadlineCase {"Today", 0, false, true, true},
    DeadlineCase {"Tomorrow", 1, false, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// With both dates on an extra small tile, the texts shrink to day and month and the relative
// wording moves into the tooltips. The work-on date comes first and carries the deferral count.
TEST(TileDates, ExtraSmallTileWithBothDatesWritesDayAndMonth)
{
    NodeTileFacts facts = taskFacts(u"xs"_s);
    facts.node.dueDate = testing::dayAt(now, 1, 9);
    facts.node.deadline = testing::dayAt(now, 3, 18);
    facts.node.deferCount = 2;
    const NodeTileValues v = computeNodeTileValues(facts, lookOf());
    ASSERT_EQ(v.meta.size(), 2);
    EXPECT_EQ(v.meta[0].text, formatDayMonthShort(*facts.node.dueDate));
    EXPECT_EQ(v.meta[0].deferrals, 2);
    EXPECT_EQ(v.meta[0].tooltip, u"Work on: Tomorrow · postponed 2x"_s);
    EXPECT_EQ(v.meta[1].text, formatDayMonthShort(*facts.node.deadline));
    EXPECT_EQ(v.meta[1].tooltip, u"Deadline: "_s + formatRelativeDateLabel(*facts.node.deadline, false, now));

    // The same two dates on a small tile keep the relative wording in the text.
    facts.lane = u"s"_s;
    EXPECT_EQ(computeNodeTileValues(facts, lookOf()).meta[0].text, u"Tomorrow"_s);
}

// The goal badge precedes the comments. Marking the node done removes the badge but leaves the
// comments, so one item remains.
TEST(TileRows, GoalBadgeCommentsAndIdentity)
{
    NodeTileFacts facts = taskFacts(u"s"_s);
    facts.linkedGoalTitle = u"Ship"_s;
    facts.commentCount = 3;
    facts.node.area = u"Ideas"_s;
    facts.node.stars = 3;
    NodeTileValues v = computeNodeTileValues(facts, lookOf());
    ASSERT_EQ(v.meta.size(), 2);
    EXPECT_EQ(v.meta[0].kind, u"goal"_s);
    EXPECT_DOUBLE_EQ(v.meta[0].maxWidth, 80);
    EXPECT_EQ(v.meta[1].text, u"3"_s);
    EXPECT_EQ(v.folderName, u"Ideas"_s);
    EXPECT_EQ(v.stars, 3);

    facts.projectName = u"Launch"_s;
    facts.node.status = u"done"_s;
    v = computeNodeTileValues(facts, lookOf());
    EXPECT_EQ(v.meta.size(), 1) << "a done task shows no goal badge";
    EXPECT_EQ(v.projectName, u"Launch"_s);
    EXPECT_TRUE(v.folderName.isEmpty()) << "a project hides the folder";
}

// The arguments are height, chips, small, sub-items shown, open children and preview. The
// parentheses around each expected value keep the macro from splitting it at its commas.
TEST(TileMiddle, SubItemsOverflowAndPreviewLines)
{
    // Six open children on a medium tile with 80 px: four rows, the overflow line, no preview.
    EXPECT_EQ(tileMiddleLayout(80, false, false, true, 6, true), (TileMiddleLayout {4, true, 0, false}));
    // All three children fit into 200 px, so no overflow line is needed and eight preview lines
    // remain.
    EXPECT_EQ(tileMiddleLayout(200, false, false, true, 3, true), (TileMiddleLayout {3, false, 8, true}));
    // Sub-items are not shown here, so the three open children take no rows and the preview gets
    // two lines.
    EXPECT_EQ(tileMiddleLayout(60, true, true, false, 3, true), (TileMiddleLayout {0, false, 2, true}));
    // Ten pixels hold no line at all, so the preview is hidden although there is one.
    EXPECT_EQ(tileMiddleLayout(10, false, false, false, 0, true), (TileMiddleLayout {0, false, 0, false}));
}

// The estimate of 90 minutes is written "1 h 30", in the title colour at 5 percent opacity.
TEST(TileWatermark, SizeByLaneOnlyWithoutPreviewOrOpenChildren)
{
    NodeTileFacts facts = taskFacts(u"l"_s);
    facts.node.estimateMin = 90;
    NodeTileValues v = computeNodeTileValues(facts, lookOf());
    EXPECT_TRUE(v.watermarkShown);
    EXPECT_EQ(v.watermarkText, u"1 h 30"_s);
    EXPECT_DOUBLE_EQ(v.watermarkSize, 72);
    EXPECT_EQ(v.watermarkColor, alpha(v.titleColor, 0.05));
    facts.lane = u"m"_s;
    EXPECT_DOUBLE_EQ(computeNodeTileValues(facts, lookOf()).watermarkSize, 64);
    facts.lane = u"s"_s;
    EXPECT_DOUBLE_EQ(computeNodeTileValues(facts, lookOf()).watermarkSize, 40);
    facts.lane = u"xs"_s;
    EXPECT_FALSE(computeNodeTileValues(facts, lookOf()).watermarkShown);
    // Back to a lane that does show the watermark, so that the open child, and then the body text,
    // is what hides it.
    facts.lane = u"m"_s;
    facts.openChildTitles = {u"child"_s};
    EXPECT_FALSE(computeNodeTileValues(facts, lookOf()).watermarkShown);
    facts.openChildTitles.clear();
    facts.node.body = u"Some **notes**"_s;
    EXPECT_FALSE(computeNodeTileValues(facts, lookOf()).watermarkShown);
}

// In the dark look the tint's opacity rises from 0.07 to 0.18 with vivid colours. The overripe
// leader then removes it while the setting stays on.
TEST(TileTint, ProjectTintOnlyOnCalmTilesAndStrongerWhenVivid)
{
    NodeTileFacts facts = taskFacts();
    facts.node.projectId = u"p1"_s;
    NodeTileLook look = lookOf(true);
    EXPECT_FALSE(computeNodeTileValues(facts, look).tintShown) << "the setting is off";
    look.projectTint = true;
    EXPECT_EQ(computeNodeTileValues(facts, look).tintColor, alpha(facts.projectColor, 0.07));
    look.vividColors = true;
    EXPECT_EQ(computeNodeTileValues(facts, look).tintColor, alpha(facts.projectColor, 0.18));
    facts.leaderOverripe = true;
    EXPECT_FALSE(computeNodeTileValues(facts, look).tintShown) << "a warned tile has no tint";
}

// The text scale is held between 1 and 1.25: 1.5 gives 16 × 1.25 = 20, and 0.8 still gives 16. Two
// digits widen the badge and double its side padding from 2 to 4.
TEST(TileZoomBadge, WidensPastNineAndScalesUpToAQuarter)
{
    EXPECT_FALSE(zoomBadgeFor(0, 1).shown);
    const ZoomBadge twelve = zoomBadgeFor(12, 1);
    EXPECT_TRUE(twelve.shown);
    EXPECT_TRUE(twelve.wide);
    EXPECT_DOUBLE_EQ(twelve.sidePadding, 4);
    EXPECT_DOUBLE_EQ(zoomBadgeFor(3, 1).sidePadding, 2);
    EXPECT_DOUBLE_EQ(zoomBadgeFor(3, 1.5).diameter, 20);
    EXPECT_DOUBLE_EQ(zoomBadgeFor(3, 0.8).diameter, 16);
}

// Density costs one title line on the extra small and small lanes, while a dense medium tile still
// has three. A dense small tile also halves the default padding of 8.
TEST(TileTitle, LinesByLaneAndDensity)
{
    NodeTileLook dense = lookOf();
    dense.dense = true;
    EXPECT_EQ(computeNodeTileValues(taskFacts(u"xs"_s), dense).titleLines, 1);
    EXPECT_EQ(computeNodeTileValues(taskFacts(u"xs"_s), lookOf()).titleLines, 2);
    EXPECT_EQ(computeNodeTileValues(taskFacts(u"s"_s), dense).titleLines, 2);
    EXPECT_DOUBLE_EQ(computeNodeTileValues(taskFacts(u"s"_s), dense).verticalPadding, 4);
    EXPECT_EQ(computeNodeTileValues(taskFacts(u"s"_s), lookOf()).titleLines, 3);
    EXPECT_EQ(computeNodeTileValues(taskFacts(u"m"_s), dense).titleLines, 3);
}

} // namespace
} // namespace kirt
