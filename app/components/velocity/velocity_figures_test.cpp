/*
 * Checks the figures, texts, colours and list rows of the velocity views and the geometry of their
 * line chart, without painting anything. Two builders feed the tests that need a summary: one
 * makes a week with its listed days from a few sums, the other lays such weeks over twelve empty
 * ones counted back from a fixed Monday. Results that arrive as variant maps are read by string
 * key and converted before they are compared. Where a call takes a language flag it gets false,
 * which selects the English texts expected here. The tests share nothing but a constant palette.
 */
#include "components/velocity/velocity_figures.h"

#include "components/velocity/velocity_line_painter.h"
#include "components/velocity/velocity_section_model.h"
#include "functions/throughput.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The values follow the field order of the struct, from accent to goal. All eight differ, so a
// comparison can tell which one was picked.
const VelocityPalette palette {QColor(u"#0000aa"_s), QColor(u"#777777"_s), QColor(u"#111111"_s),
                               QColor(u"#00aa00"_s), QColor(u"#aaaa00"_s), QColor(u"#aa0000"_s),
                               QColor(u"#0055ff"_s), QColor(u"#aa00aa"_s)};

// A past week of the summary with these sums; one listed day per data day.
ThroughputWeek week(const QDate &monday, qint64 dataDays, qint64 free, qint64 done, qint64 tasks = 1)
{
    // The sums go in as given; no rate is stored, so a test sets it through done and free, such as
    // 900 of 1000 for 90 %.
    ThroughputWeek w;
    w.weekStart = monday;
    w.dataDays = dataDays;
    w.freeMinutes = free;
    w.doneMinutes = done;
    w.taskCount = tasks;
    // Listed days can outnumber data days: with tasks but no data day the week still gets one day.
    for (qint64 d = 0; d < std::max<qint64>(dataDays, tasks > 0 ? 1 : 0); ++d) {
        ThroughputDay day;
        // Offset 4 is the Friday and the dates run backwards, so the newest day comes first.
        // Monday 23 February with two data days gives Friday 27 and Thursday 26 February; more
        // than five would run into the week before.
        day.date = monday.addDays(4 - d);
        // Integer division spreads the sum and drops a remainder: 800 minutes over two days are
        // 400 each. The lower bound of 1 avoids a division by zero in a week without data days.
        day.freeMinutes = free / std::max<qint64>(dataDays, 1);
        day.doneMinutes = done / std::max<qint64>(dataDays, 1);
        day.tasks = {ThroughputTask {u"Task"_s, day.doneMinutes}};
        w.days << day;
    }
    return w;
}

// Twelve weeks from the Monday of 2 March 2026 back; the given ones replace the empty weeks.
ThroughputSummary summaryOf(const QList<ThroughputWeek> &filled)
{
    ThroughputSummary summary;
    const QDate monday(2026, 3, 2);
    // Newest first: index 0 is the week of 2 March 2026, index 11 that of 15 December 2025.
    for (int i = 0; i < 12; ++i) {
        ThroughputWeek empty;
        empty.weekStart = monday.addDays(-7 * i);
        summary.weeks << empty;
    }
    for (const ThroughputWeek &w : filled) {
        // 23 February lies 7 days back and lands on index 1, 16 February on index 2. The start has
        // to be one of the twelve Mondays, or the index picks the wrong week or leaves the list.
        const qint64 index = w.weekStart.daysTo(monday) / 7;
        summary.weeks[index] = w;
        // The totals are kept beside the weeks, so a Monday may be given only once: a second week
        // would replace the first in the list but still add to the sums.
        summary.dataDays += w.dataDays;
        summary.freeMinutes += w.freeMinutes;
    }
    return summary;
}

TEST(VelocityFigures, PercentsRoundHalvesAwayFromZeroAndTrendsCarryTheirSign)
{
    // 12.5 and -12.5 are exact in binary, so only the rounding direction decides the result.
    EXPECT_EQ(percentOf(0.125), 13);
    EXPECT_EQ(percentOf(-0.125), -13);
    EXPECT_EQ(percentText(std::nullopt, false), u"–"_s);
    EXPECT_EQ(percentText(0.9, false), u"90 %"_s);
    // The sign follows the rounded number: -0.004 becomes -0.4 points, rounds to 0 and shows "+0",
    // while -0.054 becomes -5.
    const QList<std::pair<double, QString>> trends {
        {0, u"+0"_s}, {-0.054, u"-5"_s}, {0.12, u"+12"_s}, {-0.004, u"+0"_s}, {-0.2, u"-20"_s}};
    for (const auto &[trend, text] : trends)
        EXPECT_EQ(trendDelta(trend), text) << trend;
}

TEST(VelocityFigures, SectionTakesTwoColumnsFrom1040Pixels)
{
    // The limit itself already counts as wide enough; one pixel less does not.
    EXPECT_TRUE(velocitySectionTwoColumns(1040));
    EXPECT_FALSE(velocitySectionTwoColumns(1039));
    EXPECT_FALSE(velocitySectionTwoColumns(0));
}

TEST(VelocityHeadline, WithoutDataShowsADashAndTheNoDataNote)
{
    const QVariantMap h = velocityHeadline(summaryOf({}), palette, false);
    EXPECT_EQ(h[u"figure"_s].toString(), u"–"_s);
    EXPECT_EQ(h[u"figureColor"_s].value<QColor>(), palette.muted);
    EXPECT_EQ(h[u"note"_s].toString(), u"no completed tasks yet"_s);
    EXPECT_EQ(h[u"applied"_s].toString(), QString());
}

TEST(VelocityHeadline, TooFewDataDaysArePreliminaryInTheMutedColour)
{
    // 900 of 1000 free minutes give 90 %, but four data days are one short of the five required,
    // and the note has to name both numbers.
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 4, 1000, 900)});
    const QVariantMap h = velocityHeadline(s, palette, false);
    EXPECT_EQ(h[u"figure"_s].toString(), u"90 %"_s);
    EXPECT_EQ(h[u"figureColor"_s].value<QColor>(), palette.muted);
    EXPECT_TRUE(h[u"note"_s].toString().contains(u"5 days"_s)) << h[u"note"_s].toString().toStdString();
    EXPECT_TRUE(h[u"note"_s].toString().contains(u"4"_s));
}

TEST(VelocityHeadline, ABoundedRateShowsRawAppliedAndTheBoundsInTheTooltip)
{
    // Five data days are enough. 1400 / 1000 gives 1.4, which the figure shows unbounded, while
    // the applied rate stops at 1.25.
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 5, 1000, 1400)});
    const QVariantMap h = velocityHeadline(s, palette, false);
    EXPECT_EQ(h[u"figure"_s].toString(), u"140 %"_s);
    EXPECT_EQ(h[u"figureColor"_s].value<QColor>(), palette.accent);
    EXPECT_EQ(h[u"applied"_s].toString(), u"Applied: 125 %"_s);
    const QString tooltip = h[u"tooltip"_s].toString();
    EXPECT_TRUE(tooltip.contains(u"\n\n"_s));
    for (const QString &part : {u"140"_s, u"125"_s, u"25"_s})
        EXPECT_TRUE(tooltip.contains(part)) << tooltip.toStdString();
    EXPECT_EQ(h[u"note"_s].toString(), u"no previous week to compare yet"_s) << "one data week, no trend";
}

TEST(VelocityHeadline, TheTrendComparesTheTwoNewestDataWeeks)
{
    // 0.5 last week, 0.446 the week before: +5.4 points shows +5.
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 3, 1000, 500),
                                           week(QDate(2026, 2, 16), 3, 1000, 446)});
    // The current week at index 0 has no data and is passed over, so indexes 1 and 2 are compared.
    // Only the start of the note is pinned down.
    EXPECT_TRUE(velocityHeadline(s, palette, false)[u"note"_s].toString().startsWith(u"+5 %"_s));
}

struct TodayCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    VelocityTodayInputs in;
    // Chooses between a summary with a rate of 0.5 and one without data.
    bool data;
    double freeShare;
    double doableShare;
    qint64 meetings;
    QString rest;
};

class VelocityTodayCases : public ::testing::TestWithParam<TodayCase> { };

TEST_P(VelocityTodayCases, SharesMeetingsAndTheRestOfTheDay)
{
    const TodayCase &c = GetParam();
    // 500 of 1000 minutes on five data days give the rate 0.5, so the doable share is half the
    // free share.
    const ThroughputSummary s = c.data ? summaryOf({week(QDate(2026, 2, 23), 5, 1000, 500)}) : summaryOf({});
    const QVariantMap f = velocityToday(c.in, s, palette, false);
    EXPECT_DOUBLE_EQ(f[u"freeShare"_s].toDouble(), c.freeShare);
    EXPECT_DOUBLE_EQ(f[u"doableShare"_s].toDouble(), c.doableShare);
    EXPECT_EQ(f[u"meetings"_s].toLongLong(), c.meetings);
    EXPECT_EQ(f[u"rest"_s].toString(), c.rest);
}

// The inputs are span, work day, free and rest; the switch is left at its default, off. With an
// hour of meetings, 480 - 420 gives 60, the free share is 420 / 480 and the doable share 210 /
// 480. A span of 0 must yield shares of 0 instead of a division by zero, and a day off reports no
// meetings although nothing of its 480 minutes is free. The rest line stays empty while rest still
// equals free.
INSTANTIATE_TEST_SUITE_P(Velocity, VelocityTodayCases,
    ::testing::Values(
        TodayCase {"no_window", {0, true, 0, 0}, true, 0, 0, 0, QString()},
        TodayCase {"window_without_data", {480, true, 480, 480}, false, 1, 0, 0, QString()},
        TodayCase {"meetings_take_an_hour", {480, true, 420, 420}, true, 420.0 / 480, 210.0 / 480, 60, QString()},
        TodayCase {"after_work_hours", {480, true, 480, 0}, true, 1, 0.5, 0, u"Work hours are over for today"_s},
        TodayCase {"part_of_the_day_left", {480, true, 480, 120}, true, 1, 0.5, 0,
            u"2 h left now, 1 h of it doable"_s},
        TodayCase {"day_off", {480, false, 0, 0}, true, 0, 0, 0, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(VelocityToday, PreviewDoableTimeAtHalfAlphaUntilEligible)
{
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 4, 1000, 900)});
    // 400 free minutes × 0.9 are 360, shown as 6 h, and the 80 minutes missing from the 480 are
    // the meetings.
    const QVariantMap f = velocityToday({480, true, 400, 400, true}, s, palette, false);
    EXPECT_TRUE(f[u"hasPreview"_s].toBool());
    EXPECT_EQ(f[u"doable"_s].toString(), u"6 h"_s);
    EXPECT_EQ(f[u"doableColor"_s].value<QColor>(), withAlpha(palette.accent, 0.5));
    const QVariantList legend = f[u"legend"_s].toList();
    // Stops the test here on a wrong size, because the lines below index into the list.
    ASSERT_EQ(legend.size(), 3);
    EXPECT_EQ(legend[0].toMap()[u"label"_s].toString(), u"preliminary"_s);
    EXPECT_EQ(legend[2].toMap()[u"value"_s].toString(), u"1 h 20"_s) << "the meetings";
    // The switch is on, yet four data days do not suffice, so the full 400 minutes still count.
    EXPECT_EQ(f[u"switchNote"_s].toString(), u"Applies from 5 days, until then the board counts 6 h 40"_s);
    EXPECT_EQ(f[u"formula"_s].toString(), u"6 h 40 time for tasks × 90 %"_s);
}

TEST(VelocityToday, WithoutDataThePlainLineAndNoDoableBar)
{
    // Without a rate there is nothing doable to show, and 480 free of 480 leaves no meetings, so
    // the legend is down to one entry.
    const QVariantMap f = velocityToday({480, true, 480, 480, false}, summaryOf({}), palette, false);
    EXPECT_FALSE(f[u"hasPreview"_s].toBool());
    EXPECT_EQ(f[u"plain"_s].toString(), u"8 h time for tasks"_s);
    EXPECT_EQ(f[u"legend"_s].toList().size(), 1);
    EXPECT_EQ(f[u"switchNote"_s].toString(), u"Off: the board counts 8 h"_s);
}

TEST(VelocityToday, EligibleAndOnLeavesNoNoteUnderTheSwitch)
{
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 5, 1000, 1400)});
    // The rate 1.4 is bounded to 1.25, which makes 600 minutes out of 480. The text keeps the 10
    // h, while the share of 600 / 480 is cut to 1.
    const QVariantMap f = velocityToday({480, true, 480, 480, true}, s, palette, false);
    EXPECT_EQ(f[u"switchNote"_s].toString(), QString());
    EXPECT_EQ(f[u"doable"_s].toString(), u"10 h"_s) << "1.25 × 480";
    EXPECT_DOUBLE_EQ(f[u"doableShare"_s].toDouble(), 1) << "clamped where it sizes the bar";
    EXPECT_EQ(f[u"result"_s].toString(), u"doable today"_s);
}

struct PaceCase {
    double pace;
    qint64 delta;
    QColor color;
    double fraction;
    QString label;
};

TEST(VelocityPaceRing, ColourFillAndLabel)
{
    // Both limits are inclusive: 1.0 is still success and 0.8 still warning, while 0.79 is danger.
    // The fill stops at 1 for a pace of 1.25. The label depends on the minutes alone and uses the
    // typographic minus, unlike the hyphen in the trend text.
    const QList<PaceCase> cases {
        {1.0, 0, palette.success, 1, u"+0 min"_s},
        {0.8, 15, palette.warning, 0.8, u"+15 min"_s},
        {0.79, -30, palette.danger, 0.79, u"−30 min"_s},
        {1.25, -90, palette.success, 1, u"−1 h 30"_s},
        {0.5, 60, palette.danger, 0.5, u"+1 h"_s},
    };
    for (const PaceCase &c : cases) {
        const QVariantMap ring = velocityPaceRing(c.pace, c.delta, palette, false);
        EXPECT_EQ(ring[u"color"_s].value<QColor>(), c.color) << c.pace;
        EXPECT_DOUBLE_EQ(ring[u"fraction"_s].toDouble(), c.fraction) << c.pace;
        EXPECT_EQ(ring[u"label"_s].toString(), c.label) << c.pace;
        EXPECT_EQ(ring[u"trackColor"_s].value<QColor>(), withAlpha(c.color, 0.25));
    }
}

TEST(VelocityWeekList, TheNewestWeekWithTasksOpensWithItsNewestDay)
{
    const ThroughputSummary s = summaryOf({week(QDate(2026, 2, 23), 2, 800, 400), week(QDate(2026, 2, 16), 1, 400, 100)});
    QSet<QString> weeks;
    QSet<QString> days;
    seedOpenWeeks(s, weeks, days);
    // Keys carry no leading zeros, so February is "2", not "02"; a padded key would match no row.
    EXPECT_EQ(weeks, QSet<QString> {u"2026-2-23"_s});
    EXPECT_EQ(days, QSet<QString> {u"2026-2-27"_s});
    const QVariantList rows = velocityWeekRows(s, weeks, days, false);
    // Weeks without tasks keep their row, so row indexes equal week indexes.
    ASSERT_EQ(rows.size(), 12);
    EXPECT_FALSE(rows[0].toMap()[u"open"_s].toBool()) << "the current week has no tasks";
    const QVariantMap open = rows[1].toMap();
    EXPECT_TRUE(open[u"open"_s].toBool());
    EXPECT_EQ(open[u"chevron"_s].toString(), u"down"_s);
    // The end is the start plus six days, which here crosses into March.
    EXPECT_EQ(open[u"subtitle"_s].toString(), u"23. Feb to 1. Mar · 2 days"_s);
    const QVariantList openDays = open[u"days"_s].toList();
    ASSERT_EQ(openDays.size(), 2);
    EXPECT_TRUE(openDays[0].toMap()[u"expanded"_s].toBool());
    EXPECT_EQ(openDays[0].toMap()[u"tasks"_s].toList().size(), 1);
    EXPECT_FALSE(openDays[1].toMap()[u"expanded"_s].toBool());
    EXPECT_TRUE(openDays[1].toMap()[u"tasks"_s].toList().isEmpty());
    // Three chevrons exist: "down" for an open week, "right" for a closed one with tasks, and
    // "none" for a week without tasks, checked in the next test.
    EXPECT_EQ(rows[2].toMap()[u"chevron"_s].toString(), u"right"_s);
    EXPECT_EQ(rows[2].toMap()[u"subtitle"_s].toString(), u"16. Feb to 22. Feb · 1 day"_s);
    // A closed week hands out no days at all, just as a closed day hands out no tasks.
    EXPECT_TRUE(rows[2].toMap()[u"days"_s].toList().isEmpty());

    // This week starts on 2 March, so it takes index 0 and gets a fixed text instead of a date
    // range.
    const ThroughputSummary withCurrent = summaryOf({week(QDate(2026, 3, 2), 1, 400, 100)});
    EXPECT_EQ(velocityWeekRows(withCurrent, {}, {}, false)[0].toMap()[u"subtitle"_s].toString(), u"current week"_s);

    // With no completed task in the twelve weeks, seeding leaves both sets as they were.
    QSet<QString> none;
    QSet<QString> noDays;
    seedOpenWeeks(summaryOf({}), none, noDays);
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(noDays.isEmpty());
}

TEST(VelocityWeekList, EmptyWeeksDaysOffAndTaskLines)
{
    // The only completed task of the week fell on a day off: one listed day, no data day.
    ThroughputWeek dayOff;
    dayOff.weekStart = QDate(2026, 2, 23);
    dayOff.taskCount = 1;
    ThroughputDay sunday;
    // The Sunday still belongs to the week that began on Monday 23 February.
    sunday.date = QDate(2026, 3, 1);
    sunday.doneMinutes = 30;
    // The empty title stands for a task that no longer has one; the row must show a replacement
    // text.
    sunday.tasks = {ThroughputTask {QString(), 30}};
    dayOff.days = {sunday};
    ThroughputWeek busy = week(QDate(2026, 2, 16), 1, 100, 160);
    // Replaces the built task, while the day keeps 100 free and 160 done minutes and the week's
    // own task count stays 1.
    busy.days[0].tasks = {ThroughputTask {u"Plan"_s, 160}, ThroughputTask {u"Call"_s, 0}};
    const ThroughputSummary s = summaryOf({dayOff, busy});
    // Both weeks and both days are opened, since closed ones would return empty lists and the
    // indexing below would fail.
    const QVariantList rows = velocityWeekRows(
        s, {u"2026-2-23"_s, u"2026-2-16"_s}, {u"2026-3-1"_s, velocityDayKey(busy.days[0].date)}, false);

    const QVariantMap current = rows[0].toMap();
    EXPECT_EQ(current[u"subtitle"_s].toString(), u"no completed tasks"_s);
    EXPECT_EQ(current[u"chevron"_s].toString(), u"none"_s);
    for (const QString &column : {u"free"_s, u"done"_s, u"ratio"_s})
        EXPECT_EQ(current[column].toString(), u"–"_s) << column.toStdString();
    EXPECT_EQ(current[u"doneNote"_s].toString(), QString());

    const QVariantMap off = rows[1].toMap();
    EXPECT_EQ(off[u"free"_s].toString(), u"–"_s);
    EXPECT_EQ(off[u"ratio"_s].toString(), u"–"_s);
    EXPECT_EQ(off[u"done"_s].toString(), u"0 min"_s) << "only data days count";
    EXPECT_EQ(off[u"doneNote"_s].toString(), u"1 task"_s);
    const QVariantMap offDay = off[u"days"_s].toList()[0].toMap();
    EXPECT_EQ(offDay[u"free"_s].toString(), u"–"_s);
    EXPECT_EQ(offDay[u"done"_s].toString(), u"30 min"_s);
    EXPECT_EQ(offDay[u"ratio"_s].toString(), u"–"_s);
    EXPECT_DOUBLE_EQ(offDay[u"barShare"_s].toDouble(), 0);
    EXPECT_EQ(offDay[u"tasks"_s].toList()[0].toMap()[u"title"_s].toString(), u"Deleted task"_s);
    EXPECT_EQ(offDay[u"label"_s].toString(), u"Sunday, 1. Mar"_s);

    const QVariantMap fast = rows[2].toMap()[u"days"_s].toList()[0].toMap();
    // 160 / 100 gives 1.6: the bar stops at 1, but the ratio text keeps 160 %.
    EXPECT_DOUBLE_EQ(fast[u"barShare"_s].toDouble(), 1);
    EXPECT_EQ(fast[u"ratio"_s].toString(), u"160 %"_s);
    // Counts the day's own list, including the task without effort.
    EXPECT_EQ(fast[u"doneNote"_s].toString(), u"2 tasks"_s);
    const QVariantList tasks = fast[u"tasks"_s].toList();
    EXPECT_EQ(tasks[0].toMap()[u"estimate"_s].toString(), u"2 h 40"_s);
    EXPECT_EQ(tasks[1].toMap()[u"estimate"_s].toString(), u"no effort set, not counted"_s);
}

TEST(VelocityChart, TwelveWeeksLabelEveryOtherWeekAndClampToTheTop)
{
    QList<std::optional<double>> values(12, 0.5);
    values[11] = 1.6;
    values[5] = std::nullopt;
    QStringList labels;
    for (int i = 0; i < 12; ++i)
        labels << QString::number(i);
    // 334 × 160 leaves a plot of 300 × 126, with the left edge at 34 and the top at 14.
    const VelocityChartGeometry g = velocityChartGeometry(values, labels, 334, 160);
    ASSERT_FALSE(g.empty);
    ASSERT_EQ(g.points.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(g.points[i].weekLabel.isEmpty(), i % 2 == 1) << i;
    EXPECT_DOUBLE_EQ(g.points[0].x, 34);
    EXPECT_DOUBLE_EQ(g.points[11].x, 334);
    EXPECT_DOUBLE_EQ(*g.points[11].y, 14) << "on the plot's top edge";
    EXPECT_EQ(g.points[11].valueLabel, u"160"_s);
    // 0.5 on a scale up to 1.25 is 0.4 of the plot height, measured up from the bottom at 140.
    EXPECT_DOUBLE_EQ(*g.points[0].y, 14 + 126 - 0.4 * 126);
    EXPECT_FALSE(g.points[5].y.has_value());
    // Twelve points have eleven neighbouring pairs, and the missing week at index 5 breaks two of
    // them.
    EXPECT_EQ(g.segments.size(), 9) << "no line into or out of the gap";
    ASSERT_EQ(g.grid.size(), 3);
    EXPECT_EQ(g.grid[2].label, u"100 %"_s);
    EXPECT_DOUBLE_EQ(g.grid[0].y, 140);
}

TEST(VelocityChart, FewWeeksAllLabelledOneValueCentredNoRoomNothing)
{
    // Three weeks stay below the thinning limit of six.
    const VelocityChartGeometry few = velocityChartGeometry({0.1, 0.2, 0.3}, {u"a"_s, u"b"_s, u"c"_s}, 200, 160);
    for (const auto &point : few.points)
        EXPECT_FALSE(point.weekLabel.isEmpty());
    // The plot is 200 wide, so a single point sits at 34 + 100.
    const VelocityChartGeometry one = velocityChartGeometry({0.8}, {u"a"_s}, 234, 160);
    EXPECT_DOUBLE_EQ(one.points[0].x, 134);
    EXPECT_TRUE(one.segments.isEmpty());
    // A width or height of 34 leaves a plot of size 0, which counts as no room.
    EXPECT_TRUE(velocityChartGeometry({0.8}, {u"a"_s}, 34, 160).empty);
    EXPECT_TRUE(velocityChartGeometry({0.8}, {u"a"_s}, 300, 34).empty);
    EXPECT_TRUE(velocityChartGeometry({}, {}, 300, 160).empty);
}

} // namespace
} // namespace kirt
