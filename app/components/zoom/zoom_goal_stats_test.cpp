/*
 * Checks the goal burn-up from its arithmetic up to the sidebar on screen, with dates counted from
 * one fixed moment. Small builders make a goal and its linked tasks, computeGoalBurnup turns them
 * into a burn-up, and the geometry, painting and figure tests read that result without an
 * AppState. The geometry tests mostly use a 296 by 190 chart, so their expected pixels share the
 * same margins. The sidebar tests instead put nodes into an AppState, load the QML through a
 * harness and read items by object name. There the nodes go in before the view is loaded, and a
 * later change needs _notify to reach it.
 */
#include "components/zoom/zoom_goal_burnup_chart.h"
#include "components/zoom/zoom_goal_stats_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Wednesday 4 March 2026, 11:00.
QDateTime now()
{
    // Date texts expected further down, such as "2. Mar" or "22. Feb", are offsets from this
    // moment, so moving it changes them too.
    return testing::localAt(2026, 3, 4, 11, 0);
}
QDate today()
{
    return now().date();
}
QDateTime daysFromToday(int days, int hour = 10)
{
    // The default hour of 10 lies before the 11:00 of now(), so an offset of 0 is already past.
    // Positive offsets lie ahead, negative ones behind.
    return QDateTime(today().addDays(days), QTime(hour, 0));
}

Node goalNode(const QString &id, const QString &mode)
{
    // Without a goalStart the chart begins at this moment, which is why the manual goal without a
    // window expects 20 days since its start.
    Node goal = testing::openTask(id, daysFromToday(-20));
    goal.title = u"Ship the new website"_s;
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalMode = mode;
    return goal;
}

// daysAgo counts backwards, so 4 means completed on 28 February. Leaving out the title gives a
// made-up one, while an explicit empty string stays empty.
Node doneChild(const QString &id, const QString &parent, int daysAgo, const QString &title = {})
{
    // A goal counts the tasks linked to it.
    Node node = testing::doneTask(id, daysFromToday(-daysAgo));
    node.goalId = parent;
    // isNull, not isEmpty: u""_s is empty but not null, and the tests of untitled tasks depend on
    // it getting through unchanged.
    node.title = title.isNull() ? u"Task "_s + id : title;
    return node;
}

Node openChild(const QString &id, const QString &parent)
{
    Node node = testing::openTask(id, daysFromToday(-20));
    // The same link as in doneChild, so an open task enlarges the total without adding to the done
    // part.
    node.goalId = parent;
    node.title = u"Open task "_s + id;
    return node;
}

// A burn-up of a goal and its subtasks, as the sidebar works it out.
GoalBurnup burnupOf(const Node &goal, const QList<Node> &subtasks)
{
    // now() is passed in, so the result does not depend on the day the tests run.
    return computeGoalBurnup(goal, testing::refsOf(subtasks), now());
}

// ---- the number format ----

struct NumberCase {
    double value;
    const char *english;
    const char *german;
};
class GoalStatNumber : public ::testing::TestWithParam<NumberCase> { };
TEST_P(GoalStatNumber, OneDecimalAtMostWithTheLanguagesSeparator)
{
    // One value is formatted in both languages, so the rounding has to agree and just the
    // separator may differ.
    EXPECT_EQ(goalStatNumber(false, GetParam().value), QString::fromUtf8(GetParam().english));
    EXPECT_EQ(goalStatNumber(true, GetParam().value), QString::fromUtf8(GetParam().german));
}
INSTANTIATE_TEST_SUITE_P(ZoomGoal, GoalStatNumber,
    ::testing::Values(NumberCase {3, "3", "3"}, NumberCase {2.5, "2.5", "2,5"}, NumberCase {2.04, "2", "2"},
        NumberCase {2.96, "3", "3"}, NumberCase {0.25, "0.3", "0,3"}, NumberCase {-1.25, "-1.3", "-1,3"},
        NumberCase {0, "0", "0"}, NumberCase {1234.56, "1234.6", "1234,6"}));

// ---- the chart's geometry ----

GoalBurnup windowBurnup()
{
    // The window runs ten days to either side of today and one of two tasks was done four days
    // ago. Today is thus in the middle of the chart and the current value is 0.5.
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    goal.goalStart = daysFromToday(-10);
    goal.goalEnd = daysFromToday(10);
    return burnupOf(goal, {doneChild(u"a"_s, u"g"_s, 4), openChild(u"b"_s, u"g"_s)});
}

TEST(ZoomGoalBurnupGeometry, DaysRunAcrossThePlotAndValuesUpIt)
{
    const GoalBurnup burnup = windowBurnup();
    // The pixel positions below hold just for this range of 20 days, so a wrong range stops the
    // test here.
    ASSERT_EQ(burnup.chartStart, today().addDays(-10));
    ASSERT_EQ(burnup.chartEnd, today().addDays(10));
    // The plot runs from x 36 to 286 and from y 22 to 170. Its 250 px over 20 days make 12.5 px a
    // day, so today, ten days in, is at 36 + 125 = 161.
    const BurnupPlot plot = burnupPlot(burnup, 296, 190);
    EXPECT_DOUBLE_EQ(plot.xOf(burnup.chartStart), 36);
    EXPECT_DOUBLE_EQ(plot.xOf(burnup.chartEnd), 286);
    EXPECT_DOUBLE_EQ(plot.xOf(today()), 161);
    // y grows downwards, so the value 0 has the larger coordinate.
    EXPECT_DOUBLE_EQ(plot.yOf(0), 170);
    EXPECT_DOUBLE_EQ(plot.yOf(1), 22);
    EXPECT_DOUBLE_EQ(plot.yOf(1.7), 22) << "clamped";
    EXPECT_DOUBLE_EQ(plot.yOf(-0.3), 170) << "clamped";
    EXPECT_FALSE(plot.empty());
    // The margins take 36 px on the left and 10 px on the right, so 46 px leave no plot and 47 px
    // leave a single pixel.
    EXPECT_TRUE(burnupPlot(burnup, 46, 190).empty()) << "a chart 46 px wide paints nothing";
    EXPECT_FALSE(burnupPlot(burnup, 47, 190).empty());
}

struct DayAtCase {
    double x;
    // Days after the chart's first day, 0 being that day itself.
    int dayFromStart;
};
class BurnupDayAt : public ::testing::TestWithParam<DayAtCase> { };
TEST_P(BurnupDayAt, TheDayUnderTheMouse)
{
    const GoalBurnup burnup = windowBurnup();
    EXPECT_EQ(burnupDayAt(burnup, GetParam().x, 296), burnup.chartStart.addDays(GetParam().dayFromStart));
}
// A position goes to the nearest day. With 12.5 px a day the first boundary is at 36 + 6.25 =
// 42.25, so 42.2 is still day 0 and 42.6 is day 1. Positions beyond the plot, even negative ones,
// are held to the first or last day.
INSTANTIATE_TEST_SUITE_P(ZoomGoal, BurnupDayAt,
    ::testing::Values(DayAtCase {-40, 0}, DayAtCase {0, 0}, DayAtCase {36, 0}, DayAtCase {42.2, 0},
        DayAtCase {42.6, 1}, DayAtCase {161, 10}, DayAtCase {286, 20}, DayAtCase {296, 20}, DayAtCase {900, 20}));

TEST(ZoomGoalBurnupGeometry, SubtasksDrawAStaircaseOtherModesOneFadedSegment)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    // The completions fall on three different days, because several on one day would merge into a
    // single step.
    const QList<Node> children {doneChild(u"a"_s, u"g"_s, 12), doneChild(u"b"_s, u"g"_s, 8),
        doneChild(u"c"_s, u"g"_s, 3), openChild(u"d"_s, u"g"_s)};
    const GoalBurnup stairs = burnupOf(goal, children);
    const BurnupPlot plot = burnupPlot(stairs, 296, 190);
    const BurnupLine line = burnupLine(stairs, plot);
    EXPECT_TRUE(line.opaque);
    int rises = 0;
    for (qsizetype i = 1; i < line.corners.size(); ++i) {
        const QPointF a = line.corners[i - 1];
        const QPointF b = line.corners[i];
        // qFuzzyCompare is relative and unfit for values near zero. That is no concern here, since
        // the plot's coordinates start at 36 and 22.
        EXPECT_TRUE(qFuzzyCompare(a.x(), b.x()) || qFuzzyCompare(a.y(), b.y()))
            << "every piece is level or upright, at " << i;
        // A smaller y is higher up, so a rise is a fall in y. The 0.01 keeps rounding noise from
        // counting as a step.
        if (b.y() < a.y() - 0.01)
            ++rises;
    }
    EXPECT_EQ(rises, 3) << "three days with completions, three steps";

    for (const QString mode : {u"manual"_s, u"metric"_s}) {
        Node other = goalNode(u"m"_s, mode);
        // 40 is read as a percentage in the manual mode and as 40 of 100 in the metric mode, so
        // both come to 0.4.
        other.goalCurrent = 40;
        other.goalTarget = 100;
        const GoalBurnup straight = burnupOf(other, {});
        const BurnupLine segment = burnupLine(straight, burnupPlot(straight, 296, 190));
        EXPECT_FALSE(segment.opaque) << mode.toStdString();
        // With no completions to step through, the line has just its start and today's value. An
        // ASSERT stops before the value is checked on a wrong shape.
        ASSERT_EQ(segment.corners.size(), 2) << mode.toStdString();
        EXPECT_DOUBLE_EQ(burnupValueAt(straight, today()), 0.4);
    }
}

TEST(ZoomGoalBurnupGeometry, YearsOfDailyStepsDrawOneStepPerHalfPixel)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    goal.goalStart = daysFromToday(-1000);
    QList<Node> children;
    // One completion on each of the last 1000 days, yesterday being the latest. Over 250 px that
    // is about four days to a pixel, so the line cannot keep a step for each.
    for (int i = 0; i < 1000; ++i)
        children << doneChild(u"d"_s + QString::number(i), u"g"_s, 1 + i);
    // The open task keeps the goal just short of its end, at 1000 of 1001.
    children << openChild(u"open"_s, u"g"_s);
    const GoalBurnup burnup = burnupOf(goal, children);
    const BurnupPlot plot = burnupPlot(burnup, 296, 190);
    const BurnupLine line = burnupLine(burnup, plot);
    // 250 px hold 500 half pixels. With two corners to a step that makes 1000, and two more are
    // allowed for the line's ends.
    EXPECT_LE(line.corners.size(), 2 * 2 * 250 + 2) << "at most one step per half pixel of the plot";
    EXPECT_DOUBLE_EQ(line.corners.first().x(), 36);
    EXPECT_DOUBLE_EQ(line.corners.last().x(), plot.xOf(today()));
    // Thinning out steps must not lose the last one, or the line would end below the value shown
    // elsewhere.
    EXPECT_DOUBLE_EQ(line.corners.last().y(), plot.yOf(burnup.current)) << "the line still ends at today's value";
    // A later corner may not have a larger y than the one before it. The tiny allowance covers
    // floating-point error.
    for (qsizetype i = 1; i < line.corners.size(); ++i)
        EXPECT_LE(line.corners[i].y(), line.corners[i - 1].y() + 1e-9) << "never falls, at " << i;
}

TEST(ZoomGoalBurnupGeometry, ValueAtInterpolatesWithoutHistoryAndStepsWithIt)
{
    Node manual = goalNode(u"m"_s, u"manual"_s);
    manual.goalCurrent = 50;
    manual.goalStart = daysFromToday(-10);
    // Without history the value grows evenly from 0 at the start to 0.5 today, so five of the ten
    // days give 0.25.
    const GoalBurnup straight = burnupOf(manual, {});
    EXPECT_DOUBLE_EQ(burnupValueAt(straight, today().addDays(-10)), 0);
    EXPECT_DOUBLE_EQ(burnupValueAt(straight, today().addDays(-5)), 0.25);
    EXPECT_DOUBLE_EQ(burnupValueAt(straight, today()), 0.5);
    EXPECT_DOUBLE_EQ(burnupValueAt(straight, today().addDays(-30)), 0) << "clamped before the start";

    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    goal.goalStart = daysFromToday(-10);
    // With history the value jumps on the day of the completion. One of two tasks done six days
    // ago gives 0 on the day before and 0.5 from that day on.
    const GoalBurnup stairs = burnupOf(goal, {doneChild(u"a"_s, u"g"_s, 6), openChild(u"b"_s, u"g"_s)});
    EXPECT_DOUBLE_EQ(burnupValueAt(stairs, today().addDays(-7)), 0);
    EXPECT_DOUBLE_EQ(burnupValueAt(stairs, today().addDays(-6)), 0.5);
    EXPECT_DOUBLE_EQ(burnupValueAt(stairs, today().addDays(-2)), 0.5) << "held until the next point";
    EXPECT_DOUBLE_EQ(burnupValueAt(stairs, today().addDays(-40)), 0) << "before the first point";
}

TEST(ZoomGoalBurnupGeometry, TheForecastEndsAtTheTopOnTheRightEdgeOrNowhere)
{
    // The pace fields are overwritten by hand below, so that the rate, the current value and the
    // finish day can be picked to agree with each other.
    GoalBurnup burnup = windowBurnup();
    const BurnupPlot plot = burnupPlot(burnup, 296, 190);

    // 0.7 a week is 0.1 a day, so the missing 0.5 takes five days. That is within the ten days
    // left on the chart.
    burnup.weeklyRate = 0.7;
    burnup.current = 0.5;
    burnup.projectedFinish = today().addDays(5);
    std::optional<QLineF> forecast = burnupForecast(burnup, plot);
    ASSERT_TRUE(forecast);
    EXPECT_EQ(forecast->p1(), QPointF(plot.xOf(today()), plot.yOf(0.5)));
    EXPECT_EQ(forecast->p2(), QPointF(plot.xOf(today().addDays(5)), plot.yOf(1))) << "inside: at the top";

    // 0.14 a week is 0.02 a day, so the missing 0.5 takes 25 days. The chart ends after ten, where
    // the line has reached 0.5 + 0.2 = 0.7.
    burnup.weeklyRate = 0.14;
    burnup.projectedFinish = today().addDays(25);
    forecast = burnupForecast(burnup, plot);
    ASSERT_TRUE(forecast);
    EXPECT_DOUBLE_EQ(forecast->p2().x(), plot.right()) << "after the end: on the right edge";
    EXPECT_DOUBLE_EQ(forecast->p2().y(), plot.yOf(0.5 + 0.02 * 10));
    EXPECT_GT(forecast->p2().y(), plot.yOf(1)) << "below the top";

    // Each of the three copies changes one field of a burn-up that did give a forecast, so the
    // missing line can be put down to that field.
    GoalBurnup lastDay = burnup;
    lastDay.chartEnd = today();
    EXPECT_FALSE(burnupForecast(lastDay, plot)) << "today on the chart's last day";
    GoalBurnup noPace = burnup;
    noPace.weeklyRate = 0;
    EXPECT_FALSE(burnupForecast(noPace, plot));
    GoalBurnup reached = burnup;
    reached.current = 1;
    EXPECT_FALSE(burnupForecast(reached, plot));
}

TEST(ZoomGoalBurnupGeometry, DashesOfFourWithGapsOfThreeCutAtTheEnd)
{
    // A dash and its gap take 7 px, so dashes begin at 0, 7 and 14. The third would end at 18 and
    // is cut at 16.
    const QList<QLineF> dashes = burnupDashes(QPointF(0, 0), QPointF(16, 0));
    ASSERT_EQ(dashes.size(), 3);
    EXPECT_EQ(dashes[0], QLineF(0, 0, 4, 0));
    EXPECT_EQ(dashes[1], QLineF(7, 0, 11, 0));
    EXPECT_EQ(dashes[2], QLineF(14, 0, 16, 0)) << "the last dash is cut";
    // A line without length gives no dash at all, not one of length zero.
    EXPECT_TRUE(burnupDashes(QPointF(3, 3), QPointF(3, 3)).isEmpty());
}

TEST(ZoomGoalBurnupGeometry, TheHoverReadsPastDaysAndItsLabelStaysInsideThePlot)
{
    const GoalBurnup burnup = windowBurnup();
    const BurnupPlot plot = burnupPlot(burnup, 296, 190);

    // x 0 lies left of the plot and is held to the first day, so the margin has a read-out as
    // well.
    const std::optional<BurnupHover> left = burnupHover(burnup, burnupDayAt(burnup, 0, 296), false);
    ASSERT_TRUE(left);
    EXPECT_EQ(left->day, burnup.chartStart);
    EXPECT_EQ(left->text, u"22. Feb · 0%"_s);
    const std::optional<BurnupHover> german = burnupHover(burnup, today().addDays(-4), true);
    ASSERT_TRUE(german);
    // German puts a space before the percent sign. The day itself counts as done, so 28 February
    // already reads 50.
    EXPECT_EQ(german->text, u"28. Feb · 50 %"_s);
    EXPECT_FALSE(burnupHover(burnup, burnupDayAt(burnup, 296, 296), false)) << "the end day lies after today";
    EXPECT_FALSE(burnupHover(burnup, today().addDays(1), false));
    // Today is the last day with a read-out.
    EXPECT_TRUE(burnupHover(burnup, today(), false));

    // The box is the text plus 6 px on both sides, so 80 becomes 92. Centred on 38 it would begin
    // at -8 and is moved to 36; centred on 280 it would end at 326 and is moved back to end at
    // 286.
    EXPECT_DOUBLE_EQ(burnupHoverLabelLeft(38, 80, plot), 36) << "near the left edge it starts at 36";
    EXPECT_DOUBLE_EQ(burnupHoverLabelLeft(280, 80, plot) + 92, plot.right()) << "near the right edge";
    EXPECT_DOUBLE_EQ(burnupHoverLabelLeft(160, 80, plot), 160 - 40 - 6);
    // This label has no padding. Centred on 284 with a width of 30 it would end at 299, so it is
    // moved left to end at the plot's right edge.
    EXPECT_DOUBLE_EQ(burnupCenteredLabelLeft(284, 30, plot), plot.right() - 30);
}

// Paints a burn-up into a picture with one colour per role, so that what was drawn can be told
// apart by colour.
QImage paintedBurnup(const GoalBurnup &burnup, const std::optional<BurnupHover> &hover = std::nullopt)
{
    // The painter needs no window or scene here, because paintBurnup takes the QPainter, the
    // burn-up and the size as arguments.
    ZoomGoalBurnupPainter painter;
    painter.setProperty("mutedColor", QColor(u"#0000FF"_s));
    painter.setProperty("gridColor", QColor(u"#00FF00"_s));
    painter.setProperty("cardColor", QColor(u"#FFFFFF"_s));
    painter.setProperty("onSurfaceColor", QColor(u"#000000"_s));
    QImage image(296, 190, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be filled before anything is painted or
    // counted.
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paintBurnup(&p, burnup, QColor(u"#FF0000"_s), image.size(), hover);
    // Painting has to end before the image is handed back, since the QPainter is still active on
    // it until then.
    p.end();
    return image;
}

// Counts rows from top up to, but not including, bottom.
int bluishPixelsInColumn(const QImage &image, int x, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < bottom; ++y) {
        const QColor c = image.pixelColor(x, y);
        // Blue must stand clear of both red and green. White, black and greys have equal channels
        // and drop out, while a blue line blended with the white ground can still count.
        if (c.blue() - c.red() > 25 && c.blue() - c.green() > 25)
            ++count;
    }
    return count;
}

TEST(ZoomGoalBurnupPainting, TheGoalWindowDrawsItsEvenPaceAndEndDayOnlyWithStartAndEnd)
{
    // A chart that runs on past the goal's end day, so that its line stands inside the plot.
    GoalBurnup withWindow = windowBurnup();
    // The chart now spans 30 days, about 8.3 px each. Today is near x 119 and the end day near x
    // 202, well away from the right edge.
    withWindow.chartEnd = today().addDays(20);
    const BurnupPlot plot = burnupPlot(withWindow, 296, 190);
    const int endX = int(plot.xOf(*withWindow.endDay));
    // A line at a fractional x can spread over neighbouring columns when smoothed, so three are
    // added up. Rows 40 to 159 keep clear of the plot's top and bottom edges.
    const auto mutedAround = [](const QImage &image, int x) {
        return bluishPixelsInColumn(image, x - 1, 40, 160) + bluishPixelsInColumn(image, x, 40, 160)
            + bluishPixelsInColumn(image, x + 1, 40, 160);
    };
    // Between today's line and the end day's, only the even-pace line is muted.
    const auto mutedBetween = [&](const QImage &image) {
        int count = 0;
        // The margins of 10 and 5 px keep the two upright lines out of the count.
        for (int x = int(plot.xOf(today())) + 10; x < endX - 5; ++x)
            count += bluishPixelsInColumn(image, x, 30, 160);
        return count;
    };
    const QImage drawn = paintedBurnup(withWindow);
    // Three columns of 120 rows make 360 pixels at most, so 60 leaves room for a dashed or partly
    // covered line.
    EXPECT_GT(mutedAround(drawn, endX), 60) << "the end day's line";
    EXPECT_GT(mutedBetween(drawn), 10) << "the even-pace line";

    // The chart's range stays as it was, so endX still marks the same column and only the window's
    // days differ between the two pictures.
    GoalBurnup noWindow = withWindow;
    noWindow.startDay.reset();
    noWindow.endDay.reset();
    const QImage plain = paintedBurnup(noWindow);
    EXPECT_EQ(mutedAround(plain, endX), 0);
    EXPECT_EQ(mutedBetween(plain), 0);
}

TEST(ZoomGoalBurnupPainting, AChartTooNarrowPaintsNothing)
{
    ZoomGoalBurnupPainter painter;
    QImage image(46, 190, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    painter.paintBurnup(&p, windowBurnup(), QColor(u"#FF0000"_s), image.size(), std::nullopt);
    p.end();
    // Whole pixel values are compared, so a change of alpha alone would fail as well.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

// ---- the sidebar's figures ----

const ZoomGoalStats::Tile &tile(const ZoomGoalStats &stats, const QString &key)
{
    // The result refers into stats, so stats has to outlive it. The callers keep theirs in a local
    // variable.
    for (const ZoomGoalStats::Tile &t : stats.tiles)
        if (t.key == key)
            return t;
    // Static, so that the returned reference stays valid. ADD_FAILURE marks the test as failed but
    // lets it run on with this empty tile.
    static const ZoomGoalStats::Tile none;
    ADD_FAILURE() << "no tile " << key.toStdString();
    return none;
}

// Builds the progress record and the burn-up from the same goal, tasks and moment, as
// zoomGoalStats expects figures that belong together.
ZoomGoalStats statsOf(const Node &goal, const QList<Node> &subtasks, bool german = false)
{
    GoalProgressOptions options {goal.goalStart, goal.goalEnd};
    options.totalSubtasks = subtasks.size();
    // Done tasks are counted by status alone, so a task without a title counts too.
    options.doneSubtasks = std::count_if(subtasks.cbegin(), subtasks.cend(), [](const Node &n) { return n.status == u"done"; });
    const GoalProgress progress = computeGoalProgress(goal.goalCurrent, goal.goalModeOrDefault(), goal.goalTarget, now(), options);
    return zoomGoalStats(goal, progress, burnupOf(goal, subtasks), subtasks.size(), german);
}

TEST(ZoomGoalStatsFigures, AManualGoalWithoutWindow)
{
    Node goal = goalNode(u"m"_s, u"manual"_s);
    goal.goalCurrent = 40;
    const ZoomGoalStats stats = statsOf(goal, {});
    EXPECT_EQ(stats.percent, u"40%"_s);
    EXPECT_EQ(stats.status, u"no time window"_s);
    EXPECT_EQ(stats.statusTone, ZoomGoalStats::Tone::Muted);
    EXPECT_EQ(tile(stats, u"done"_s).value, u"40%"_s);
    // The percentage carries its own unit, so there is nothing left for the second line to say.
    EXPECT_EQ(tile(stats, u"done"_s).subLabel, QString());
    EXPECT_EQ(tile(stats, u"time"_s).value, u"20"_s) << "days since the chart's start";
    EXPECT_EQ(tile(stats, u"time"_s).subLabel, u"days since start"_s);
    EXPECT_TRUE(stats.noHistory);
    EXPECT_FALSE(stats.idealLegend);
    ASSERT_EQ(stats.tiles.size(), 6);
    QStringList keys;
    for (const ZoomGoalStats::Tile &t : stats.tiles)
        keys << t.key;
    // The order matters as much as the keys, since the grid shows the tiles in list order.
    EXPECT_EQ(keys, (QStringList {u"done"_s, u"time"_s, u"pace"_s, u"needed"_s, u"forecast"_s, u"atEnd"_s}));
}

TEST(ZoomGoalStatsFigures, SubtasksCountTheirTasks)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    QList<Node> children;
    // Completed two, three and four days ago, which gives the goal a history to draw and a pace to
    // report.
    for (int i = 0; i < 3; ++i)
        children << doneChild(u"d"_s + QString::number(i), u"g"_s, 2 + i);
    for (int i = 0; i < 5; ++i)
        children << openChild(u"o"_s + QString::number(i), u"g"_s);
    const ZoomGoalStats stats = statsOf(goal, children);
    EXPECT_EQ(tile(stats, u"done"_s).value, u"3 / 8"_s);
    EXPECT_EQ(tile(stats, u"done"_s).subLabel, u"tasks"_s);
    EXPECT_FALSE(stats.noHistory);
    EXPECT_EQ(tile(stats, u"pace"_s).subLabel, u"tasks per week"_s);
}

struct ReachedCase {
    const char *name;
    bool withEnd;
    // The one expectation that depends on the end day; the remaining figures must be the same in
    // both cases.
    const char *atEndSubLabel;
};
class ReachedGoal : public ::testing::TestWithParam<ReachedCase> { };
TEST_P(ReachedGoal, NeedsNothingAndForecastsItsLastCompletion)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    if (GetParam().withEnd) {
        goal.goalStart = daysFromToday(-15);
        goal.goalEnd = daysFromToday(10);
    }
    // The completions are deliberately out of order, at 9, 2 and 5 days ago. The latest is in the
    // middle, so taking the first or last of the list would not give 2 March.
    const ZoomGoalStats stats
        = statsOf(goal, {doneChild(u"a"_s, u"g"_s, 9), doneChild(u"b"_s, u"g"_s, 2), doneChild(u"c"_s, u"g"_s, 5)});
    EXPECT_EQ(stats.status, u"goal reached"_s);
    EXPECT_EQ(stats.statusTone, ZoomGoalStats::Tone::Success);
    EXPECT_EQ(stats.chart, BurnupStatus::Reached);
    EXPECT_FALSE(stats.forecastLegend);
    EXPECT_EQ(tile(stats, u"needed"_s).value, u"–"_s);
    EXPECT_EQ(tile(stats, u"needed"_s).subLabel, u"goal reached"_s);
    EXPECT_EQ(tile(stats, u"forecast"_s).value, u"2. Mar"_s) << "the latest completion";
    EXPECT_EQ(tile(stats, u"forecast"_s).tone, ZoomGoalStats::Tone::Success);
    EXPECT_EQ(tile(stats, u"atEnd"_s).value, u"–"_s);
    EXPECT_EQ(tile(stats, u"atEnd"_s).subLabel, QString::fromUtf8(GetParam().atEndSubLabel));
}
// The generator gives the cases readable names. GoogleTest allows only letters, digits and
// underscores in them.
INSTANTIATE_TEST_SUITE_P(ZoomGoal, ReachedGoal,
    ::testing::Values(ReachedCase {"NoEndDay", false, "no end date"}, ReachedCase {"WithEndDay", true, "goal reached"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ZoomGoalStatsFigures, AnEndDayPassedShortOfTheGoal)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    goal.goalStart = daysFromToday(-20);
    // The window closed two days ago with one of two tasks done. No pace can be asked for any
    // more, and the tile must not warn.
    goal.goalEnd = daysFromToday(-2);
    const ZoomGoalStats stats = statsOf(goal, {doneChild(u"a"_s, u"g"_s, 9), openChild(u"b"_s, u"g"_s)});
    EXPECT_EQ(tile(stats, u"needed"_s).value, u"–"_s);
    EXPECT_EQ(tile(stats, u"needed"_s).subLabel, u"window has ended"_s);
    EXPECT_EQ(tile(stats, u"needed"_s).tone, ZoomGoalStats::Tone::Default);
}

struct PaceCase {
    double needed;
    double pace;
    bool warns;
};
class NeededPace : public ::testing::TestWithParam<PaceCase> { };
TEST_P(NeededPace, WarnsWhenMoreIsNeededThanIsDone)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    goal.goalStart = daysFromToday(-7);
    goal.goalEnd = daysFromToday(14);
    QList<Node> children;
    for (int i = 0; i < 10; ++i)
        children << openChild(u"o"_s + QString::number(i), u"g"_s);
    GoalBurnup burnup = burnupOf(goal, children);
    // Paces in tasks a week over ten counted tasks.
    burnup.neededWeeklyRate = GetParam().needed / 10;
    burnup.weeklyRate = GetParam().pace / 10;
    // Filled in by hand rather than through statsOf, because the burn-up's rates have been
    // replaced and just these fields are needed.
    GoalProgress progress;
    progress.hasWindow = true;
    progress.totalSubtasks = 10;
    // The warning must come from comparing numbers, so the decimal comma may not change it.
    for (const bool german : {false, true}) {
        const ZoomGoalStats stats = zoomGoalStats(goal, progress, burnup, 10, german);
        EXPECT_EQ(tile(stats, u"needed"_s).value, goalStatNumber(german, GetParam().needed));
        EXPECT_EQ(tile(stats, u"needed"_s).tone == ZoomGoalStats::Tone::Warning, GetParam().warns);
    }
}
// Equal paces do not warn; the needed one has to be larger.
INSTANTIATE_TEST_SUITE_P(ZoomGoal, NeededPace,
    ::testing::Values(PaceCase {2.5, 2, true}, PaceCase {2, 2, false}, PaceCase {1.5, 2, false}));

TEST(ZoomGoalStatsFigures, UntitledDoneChildrenAreLeftOutOfRecentlyDone)
{
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    // The untitled task is the later of the two, so it would come first if it were not left out.
    ZoomGoalStats stats = statsOf(goal,
        {doneChild(u"a"_s, u"g"_s, 3, u"Draft the copy"_s), doneChild(u"b"_s, u"g"_s, 1, u""_s), openChild(u"c"_s, u"g"_s)});
    ASSERT_EQ(stats.recent.size(), 1);
    EXPECT_EQ(stats.recent.first().title, u"Draft the copy"_s);
    EXPECT_EQ(stats.recent.first().date, u"1. Mar"_s);

    stats = statsOf(goal, {doneChild(u"b"_s, u"g"_s, 1, u""_s), openChild(u"c"_s, u"g"_s)});
    EXPECT_TRUE(stats.recent.isEmpty());
}

// ---- the sidebar on screen ----

class ZoomGoalSidebarView : public ::testing::Test {
protected:
    // The preferences are a file in a temporary directory, so a test neither reads nor changes
    // those of the device.
    ZoomGoalSidebarView()
    {
        setSharedPrefs(&prefs);
        state->_setActiveWorkspaceId(u"ws"_s);
    }
    // The order matters. Warnings are read first, while they are still those of the test. setLook
    // needs the state, and an empty item then replaces the sidebar before the state it reads is
    // destroyed. The shared preferences are let go last, before the member they point to is gone.
    ~ZoomGoalSidebarView() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        // ThemeTokens and TextLookup are shared instances that outlive the fixture, so the look is
        // put back to light and German for the next test.
        setLook(false, true);
        harness.load(QByteArrayLiteral("import QtQuick\nItem {}\n"));
        state.reset();
        setSharedPrefs(nullptr);
    }

    QQuickItem *loadSidebar(const QString &goalId, QSize size = QSize(320, 900))
    {
        // The id is pasted into the QML source as it is, so it must not contain quotes or
        // backslashes.
        const QString source = u"import QtQuick\nimport Kirt\nRectangle {\n    color: Theme.page\n"
                               "    ZoomGoalStatsSidebar {\n        objectName: \"sidebar\"\n"
                               "        anchors.fill: parent\n        goalId: \""_s
            + goalId + u"\"\n    }\n}\n"_s;
        QQuickItem *root = harness.load(source.toUtf8(), size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // An item that is not found reads as empty text, so an expected text fails the comparison
    // instead of crashing the test.
    QString text(const QString &name) const
    {
        QQuickItem *item = harness.find(name);
        return item ? item->property("text").toString() : QString();
    }
    QString tileValue(const QString &key) const
    {
        QQuickItem *tileItem = harness.find(u"tile_"_s + key);
        return tileItem ? tileItem->property("value").toString() : QString();
    }
    bool shown(const QString &name) const
    {
        QQuickItem *item = harness.find(name);
        // isVisible also takes the parents into account. A missing item counts as not shown, just
        // like a hidden one.
        return item && item->isVisible();
    }
    // The state and the two shared instances each keep their own look, so all three are set
    // together; otherwise colours and texts could disagree.
    void setLook(bool dark, bool german)
    {
        state->setDarkMode(dark);
        state->setLanguage(german ? u"de"_s : u"en"_s);
        ThemeTokens::instance()->setDarkMode(dark);
        TextLookup::instance()->setGerman(german);
        harness.settle();
    }

    // A goal with a window and six of ten tasks done on five days, behind its even pace.
    QList<Node> behindGoal() const
    {
        // Five of eleven tasks are done, about 45%, while 30 of the 42 days are gone, about 71%.
        // That gap is what puts the goal behind.
        Node goal = goalNode(u"g"_s, u"subtasks"_s);
        goal.goalStart = daysFromToday(-30);
        goal.goalEnd = daysFromToday(12);
        QList<Node> nodes {goal};
        const QStringList titles {u"Write the landing page copy"_s, u"Pick the fonts"_s, u"Set up hosting"_s,
            u"Draw the logo"_s, u"Collect customer quotes"_s};
        // Completed 25, 20, 15, 10 and 5 days ago, so d4 is the latest.
        for (int i = 0; i < 5; ++i)
            nodes << doneChild(u"d"_s + QString::number(i), u"g"_s, 25 - 5 * i, titles[i]);
        for (int i = 0; i < 6; ++i)
            nodes << openChild(u"o"_s + QString::number(i), u"g"_s);
        return nodes;
    }

    // Members are destroyed in reverse order, so the harness goes before the state, the messenger
    // and the preferences, and the directory goes last.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    // Set up before the state, with the same moment that the builders count from.
    testing::TestClock clock {now()};
    AppMessenger messenger;
    // Held by pointer so that the destructor can drop it early. The messenger is declared before
    // it because the state keeps a pointer to it.
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    testing::ViewHarness harness;
};

TEST_F(ZoomGoalSidebarView, ShowsTheGoalAndFollowsACompletion)
{
    setLook(false, false);
    QList<Node> nodes = behindGoal();
    state->_nodes(nodes);
    loadSidebar(u"g"_s);
    EXPECT_EQ(text(u"headlinePercent"_s), u"45%"_s);
    EXPECT_EQ(text(u"headlineStatus"_s), u"behind schedule"_s);
    EXPECT_EQ(harness.find(u"headlineStatus"_s)->property("color").value<QColor>(), state->warningColor());
    EXPECT_EQ(tileValue(u"done"_s), u"5 / 11"_s);
    EXPECT_TRUE(shown(u"legendIdeal"_s));
    EXPECT_FALSE(shown(u"noHistoryNote"_s));
    EXPECT_TRUE(shown(u"recentBlock"_s));
    EXPECT_TRUE(shown(u"recent_d4"_s));

    // Completing a task shows at once.
    for (Node &node : nodes)
        if (node.id == u"o0") {
            // Both fields are set: the status counts the task as done, and the moment places it in
            // the history. 9:00 is before now().
            node.status = u"done"_s;
            node.completedAt = daysFromToday(0, 9);
        }
    state->_nodes(nodes);
    // Comes after the new nodes are in place, because the model works out its figures when it
    // hears of a change and would otherwise read the old ones.
    state->_notify();
    harness.settle();
    EXPECT_EQ(tileValue(u"done"_s), u"6 / 11"_s);
    EXPECT_TRUE(shown(u"recent_o0"_s));
}

TEST_F(ZoomGoalSidebarView, HoveringTheChartReadsThePastAndNotTheFuture)
{
    setLook(false, false);
    state->_nodes(behindGoal());
    loadSidebar(u"g"_s);
    QQuickItem *painter = harness.find(u"burnupPainter"_s);
    ASSERT_NE(painter, nullptr);
    EXPECT_EQ(painter->property("hoverText").toString(), QString());

    // x 2 lies in the left margin, which is held to the first day, 30 days back on 2 February.
    harness.moveMouse(painter, QPointF(2, 100));
    harness.settle();
    EXPECT_EQ(painter->property("hoverText").toString(), u"2. Feb · 0%"_s) << "left of the plot: the start day";

    harness.moveMouse(painter, QPointF(painter->width() - 2, 100));
    harness.settle();
    EXPECT_EQ(painter->property("hoverText").toString(), QString()) << "the end day lies after today";

    // The painter is wider than the chart by this overhang. It is taken off the width to get the
    // same plot, then added to x to get back to the painter's own coordinates.
    const double overhang = ZoomGoalBurnupPainter::kOverhang;
    const BurnupPlot plot = burnupPlot(static_cast<ZoomGoalBurnupPainter *>(painter)->source()->burnup(),
        painter->width() - overhang, painter->height());
    harness.moveMouse(painter, QPointF(overhang + plot.xOf(today()), 100));
    harness.settle();
    EXPECT_EQ(painter->property("hoverText").toString(), u"4. Mar · 45%"_s);

    // Near the bottom of the 900 px high view, outside the painter.
    harness.moveMouseTo(QPointF(5, 880));
    harness.settle();
    EXPECT_EQ(painter->property("hoverText").toString(), QString()) << "leaving clears the read-out";
}

TEST_F(ZoomGoalSidebarView, OnlyUntitledDoneChildrenHideTheRecentList)
{
    setLook(false, false);
    Node goal = goalNode(u"g"_s, u"subtasks"_s);
    state->_nodes({goal, doneChild(u"a"_s, u"g"_s, 2, u""_s), openChild(u"b"_s, u"g"_s)});
    loadSidebar(u"g"_s);
    EXPECT_FALSE(shown(u"recentBlock"_s));
    // The untitled task still counts towards the goal; it is just not listed.
    EXPECT_EQ(tileValue(u"done"_s), u"1 / 2"_s);
}

class ZoomGoalSidebarScreenshots : public ZoomGoalSidebarView,
                                   public ::testing::WithParamInterface<testing::Look> { };

TEST_P(ZoomGoalSidebarScreenshots, EachModeOnTrackBehindReachedAndHovering)
{
    const bool dark = GetParam().dark;
    const bool german = GetParam().german;
    // The same naming function serves the test names and the file names. It wants a TestParamInfo,
    // so one is made here with an arbitrary index of 0.
    const std::string name = testing::lookName(::testing::TestParamInfo<testing::Look>(GetParam(), 0));
    setLook(dark, german);

    QList<Node> nodes = behindGoal();
    // Two of four tasks are done after 10 of 30 days, so this goal is ahead of its even pace.
    Node onTrack = goalNode(u"t"_s, u"subtasks"_s);
    onTrack.goalStart = daysFromToday(-10);
    onTrack.goalEnd = daysFromToday(20);
    nodes << onTrack << doneChild(u"t1"_s, u"t"_s, 8, u"Book the venue"_s)
          << doneChild(u"t2"_s, u"t"_s, 3, u"Send the invitations"_s) << openChild(u"t3"_s, u"t"_s)
          << openChild(u"t4"_s, u"t"_s);
    Node manual = goalNode(u"m"_s, u"manual"_s);
    manual.goalCurrent = 40;
    Node metric = goalNode(u"k"_s, u"metric"_s);
    // A fraction, so that the decimal separator of each language can be seen. 7.5 of 21 is about
    // 36% halfway through the window.
    metric.goalCurrent = 7.5;
    metric.goalTarget = 21;
    metric.goalUnit = u"km"_s;
    metric.goalStart = daysFromToday(-14);
    metric.goalEnd = daysFromToday(14);
    Node reached = goalNode(u"r"_s, u"subtasks"_s);
    nodes << manual << metric << reached << doneChild(u"r1"_s, u"r"_s, 6, u"Sign the lease"_s)
          << doneChild(u"r2"_s, u"r"_s, 1, u"Move the furniture"_s);
    state->_nodes(nodes);

    const QString suffix = u"-"_s + QString::fromStdString(name);
    for (const QString &goal : {u"g"_s, u"t"_s, u"m"_s, u"k"_s, u"r"_s}) {
        loadSidebar(goal);
        harness.screenshot(u"zoom-goal-stats-"_s + goal + suffix);
    }
    // The loop ended on another goal, so this one is loaded again before its painter is looked up.
    loadSidebar(u"g"_s);
    QQuickItem *painter = harness.find(u"burnupPainter"_s);
    ASSERT_NE(painter, nullptr);
    // Today is 30 of 42 days into this chart, about 71% across. 55% of the width therefore falls
    // on a past day, which has a read-out.
    harness.moveMouse(painter, QPointF(painter->width() * 0.55, 100));
    harness.settle();
    EXPECT_FALSE(painter->property("hoverText").toString().isEmpty());
    harness.screenshot(u"zoom-goal-stats-hover"_s + suffix);
}
INSTANTIATE_TEST_SUITE_P(ZoomGoal, ZoomGoalSidebarScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
