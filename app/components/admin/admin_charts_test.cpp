// The admin console's charts as values: the line chart's scale, geometry, hit testing and
// read-out, the trends card's window and series, and the revenue tab's cards, chart and
// month bars.

#include "admin_dashboard_model.h"
#include "admin_line_chart.h"
#include "admin_revenue_section_model.h"
#include "admin_trends_card_model.h"

#include "globals/text_lookup.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Dates count from n = 0, so day(0) is 1 March and day(30) is 31 March. Larger n runs on into
// later months through addDays, which lets the long series below use plain indices as dates. The
// time is local midnight, and expected dates come from this same helper, so comparisons do not
// depend on the machine's time zone.
QDateTime day(int n)
{
    // 1 March 2026 is a Sunday.
    return QDateTime(QDate(2026, 3, 1).addDays(n), QTime(0, 0));
}

// The number of days and the lengths of the series are independent here. Tests use that to build
// charts whose lines end before the last day or run past it.
AdminChartData chartOf(int days, QList<AdminChartSeries> series)
{
    AdminChartData data;
    for (int i = 0; i < days; ++i)
        data.dates << day(i);
    data.series = std::move(series);
    return data;
}

// Details and value labels are matched to the values by index and may be shorter than them. A
// missing value label makes the read-out fall back to the plain number, and a missing detail
// leaves that text empty.
AdminChartSeries line(QList<qint64> values, QStringList details = {}, QStringList valueLabels = {})
{
    return AdminChartSeries {u"Line"_s, QColor(u"#112233"_s), std::move(values), std::move(details),
        std::move(valueLabels)};
}

// Keeps the order of the labels, so one list comparison checks their number, texts and sequence
// together.
QStringList textsOf(const QList<AdminChartGeometry::Label> &labels)
{
    QStringList texts;
    for (const AdminChartGeometry::Label &label : labels)
        texts << label.text;
    return texts;
}

// The six colours differ from one another, so a card or line that takes the wrong palette entry
// fails its comparison. Designated initialisers must stay in the order in which the struct
// declares its fields.
const AdminChartPalette palette {.accent = QColor(u"#0e6470"_s),
    .muted = QColor(u"#808080"_s),
    .text = QColor(u"#101010"_s),
    .primary = QColor(u"#223344"_s),
    .success = QColor(u"#00aa00"_s),
    .warning = QColor(u"#ffaa00"_s)};

TEST(AdminLineChart, TheScaleRoundsUpToFourNiceSteps)
{
    // The pairs are the largest value and the expected top of the scale. The top is four equal
    // steps of 1, 2 or 5 times a power of ten, taking the smallest step that reaches the value: 9
    // does not fit under 4 × 2 = 8, so the step becomes 5 and the top 20. An exact fit such as 8
    // or 200 keeps its scale, and 0 still gives 4, so there is a non-zero range to divide by.
    const QList<std::pair<double, double>> cases {{0, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 20}, {20, 20},
        {21, 40}, {40, 40}, {41, 80}, {80, 80}, {81, 200}, {200, 200}, {801, 2000}, {1000, 2000}, {4000, 4000},
        {12345, 20000}};
    for (const auto &[largest, top] : cases)
        EXPECT_EQ(adminChartNiceMax(largest), top) << largest;
}

TEST(AdminLineChart, WithoutDaysOnlyTheGridAndItsLabelsShowAndNothingCanBeHovered)
{
    const AdminChartData empty;
    // Index 0 is passed as hovered although there are no days, so the empty hoverX below shows
    // that an index outside the dates is dropped.
    const AdminChartGeometry geometry = adminChartGeometry(empty, 0, QSizeF(436, 220), QString(), false);
    EXPECT_EQ(textsOf(geometry.valueLabels), (QStringList {u"0"_s, u"1"_s, u"2"_s, u"3"_s, u"4"_s}));
    // The lowest line on the plot's bottom, the highest at its top.
    EXPECT_EQ(geometry.gridY.first(), 220 - 22);
    // Together with the bottom line at 198 this makes the plot 192 pixels high. Horizontally it
    // runs from 36 to 436, 400 pixels wide, and the positions expected in the following tests rest
    // on these numbers.
    EXPECT_EQ(geometry.gridY.last(), 6);
    // Value labels end 8 pixels left of the plot's edge at 36, level with their grid line.
    EXPECT_EQ(geometry.valueLabels.first().anchor, QPointF(28, 198));
    EXPECT_EQ(int(geometry.valueLabels.first().align), int(Qt::AlignRight));
    EXPECT_TRUE(geometry.dayLabels.isEmpty());
    EXPECT_TRUE(geometry.lines.isEmpty());
    EXPECT_FALSE(geometry.hoverX);
    EXPECT_EQ(adminChartIndexAt(200, 436, 0), std::nullopt);
    EXPECT_EQ(adminChartReadout(empty, 0, false), std::nullopt);
}

// With one day there is no distance between first and last to divide by, so the point sits in the
// middle of the plot and any pointer position maps to index 0.
TEST(AdminLineChart, OneDayHasOneCentredLabelAndIsHoveredAnywhere)
{
    const AdminChartData data = chartOf(1, {line({5})});
    const AdminChartGeometry geometry = adminChartGeometry(data, 0, QSizeF(436, 220), QString(), false);
    // The size is asserted rather than expected because first() on an empty list is not allowed; a
    // failure has to end the test here. The same holds for the other ASSERT lines that come before
    // an element or optional is read.
    ASSERT_EQ(geometry.dayLabels.size(), 1);
    EXPECT_EQ(geometry.dayLabels.first().text, u"1. Mar"_s);
    EXPECT_EQ(int(geometry.dayLabels.first().align), int(Qt::AlignHCenter));
    EXPECT_EQ(geometry.dayLabels.first().anchor, QPointF(36 + 200, 211));
    ASSERT_EQ(geometry.lines.size(), 1);
    EXPECT_EQ(geometry.lines.first().points.size(), 1);
    // The largest value 5 gives a top of 8, so the dot stands 5 / 8 × 192 = 120 pixels above the
    // bottom line, at y = 78.
    EXPECT_EQ(geometry.lines.first().dot, QPointF(236, 198 - 5.0 / 8 * 192));
    for (const double x : {0.0, 36.0, 236.0, 436.0, 900.0})
        EXPECT_EQ(adminChartIndexAt(x, 436, 1), 0) << x;
    const std::optional<AdminChartReadout> readout = adminChartReadout(data, 0, false);
    ASSERT_TRUE(readout);
    EXPECT_EQ(readout->title, u"Sunday, 1.3.2026"_s);
    ASSERT_EQ(readout->rows.size(), 1);
    EXPECT_EQ(readout->rows.first().value, u"5"_s);
}

TEST(AdminLineChart, TwoDaysAreLabelledAtBothEndsAndSplitTheHoverAtTheMiddle)
{
    const AdminChartData data = chartOf(2, {line({1, 2})});
    const AdminChartGeometry geometry = adminChartGeometry(data, std::nullopt, QSizeF(436, 220), QString(), true);
    ASSERT_EQ(geometry.dayLabels.size(), 2);
    EXPECT_EQ(int(geometry.dayLabels.at(0).align), int(Qt::AlignLeft));
    EXPECT_EQ(geometry.dayLabels.at(0).anchor.x(), 36);
    EXPECT_EQ(int(geometry.dayLabels.at(1).align), int(Qt::AlignRight));
    EXPECT_EQ(geometry.dayLabels.at(1).anchor.x(), 436);
    EXPECT_EQ(geometry.dayLabels.at(1).text, u"2. Mär"_s);
    // The days lie at x = 36 and x = 436, so the index is (x − 36) / 400 rounded: 235 gives 0.4975
    // and day 0, 237 gives 0.5025 and day 1.
    EXPECT_EQ(adminChartIndexAt(235, 436, 2), 0);
    EXPECT_EQ(adminChartIndexAt(237, 436, 2), 1);
    EXPECT_EQ(adminChartIndexAt(236, 436, 2), 1) << "a half rounds away from zero";
    // Positions outside the plot are clamped to the nearest end instead of giving no index; that
    // result is kept for a chart without days.
    EXPECT_EQ(adminChartIndexAt(-50, 436, 2), 0);
    EXPECT_EQ(adminChartIndexAt(5000, 436, 2), 1);
}

TEST(AdminLineChart, ManyDaysAreLabelledAtTheStartTheMiddleAndTheEnd)
{
    // Day labels come from the dates alone, so a chart without series still gets them. With 31
    // days the middle index is 15, which is 16 March.
    const AdminChartData data = chartOf(31, {});
    const AdminChartGeometry geometry = adminChartGeometry(data, std::nullopt, QSizeF(436, 220), QString(), false);
    EXPECT_EQ(textsOf(geometry.dayLabels), (QStringList {u"1. Mar"_s, u"16. Mar"_s, u"31. Mar"_s}));
    EXPECT_EQ(int(geometry.dayLabels.at(1).align), int(Qt::AlignHCenter));
}

TEST(AdminLineChart, AllZerosLieOnTheBottomLineAndLargeValuesLabelTheScaleWithTheSuffix)
{
    const AdminChartGeometry zeros
        = adminChartGeometry(chartOf(3, {line({0, 0, 0})}), std::nullopt, QSizeF(436, 220), QString(), false);
    // A largest value of 0 takes the minimum top of 4, so the points are computed as 0 / 4 and
    // land on the lowest grid line.
    EXPECT_EQ(zeros.top, 4);
    for (const QPointF &point : zeros.lines.first().points)
        EXPECT_EQ(point.y(), zeros.gridY.first());

    const AdminChartGeometry euros
        = adminChartGeometry(chartOf(2, {line({801, 3})}), std::nullopt, QSizeF(436, 220), u" €"_s, false);
    // 801 is just above 4 × 200, so the step becomes 500 and the top 2000. The suffix is appended
    // to the value labels as passed, including its leading space, and thousands get no separator.
    EXPECT_EQ(euros.top, 2000);
    EXPECT_EQ(textsOf(euros.valueLabels),
        (QStringList {u"0 €"_s, u"500 €"_s, u"1000 €"_s, u"1500 €"_s, u"2000 €"_s}));
}

TEST(AdminLineChart, AShortLineStopsAtItsLastValueAndValuesPastTheLastDayOnlyRaiseTheScale)
{
    // Three days; the first line has two values, the second five, of which the last is large.
    const AdminChartData data = chartOf(3, {line({1, 2}), line({1, 1, 1, 1, 300})});
    // The hovered index 2 is the last day, which the first line, with values for indices 0 and 1,
    // does not reach.
    const AdminChartGeometry geometry = adminChartGeometry(data, 2, QSizeF(436, 220), QString(), false);
    // 300 is above 4 × 50 = 200, so the next step of 100 gives 400. Measured by the drawn values
    // alone, whose largest is 2, the top would be 4.
    EXPECT_EQ(geometry.top, 400) << "the value past the last day counts for the scale";
    ASSERT_EQ(geometry.lines.size(), 2);
    EXPECT_EQ(geometry.lines.at(0).points.size(), 2);
    EXPECT_FALSE(geometry.lines.at(0).dot) << "the short line does not reach the hovered day";
    EXPECT_EQ(geometry.lines.at(1).points.size(), 3) << "values past the last day are not drawn";
    EXPECT_TRUE(geometry.lines.at(1).dot);
    // The last of three days lies at the plot's right edge: 36 + 2 / 2 × 400.
    EXPECT_EQ(geometry.hoverX, 436);

    const std::optional<AdminChartReadout> readout = adminChartReadout(data, 2, false);
    ASSERT_TRUE(readout);
    ASSERT_EQ(readout->rows.size(), 1) << "no row for the line that ended";
    EXPECT_EQ(readout->rows.first().value, u"1"_s);
}

TEST(AdminLineChart, TheReadOutShowsValueLabelsAndDetailsAndFlipsNearTheRightEdge)
{
    // The second value has neither a label nor a detail, so index 0 covers the supplied texts and
    // index 1 the fallbacks.
    const AdminChartData data = chartOf(2, {line({1234, 5}, {u"That day: €12.34"_s}, {u"€12.34"_s})});
    const std::optional<AdminChartReadout> first = adminChartReadout(data, 0, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rows.first().value, u"€12.34"_s);
    EXPECT_EQ(first->rows.first().detail, u"That day: €12.34"_s);
    const std::optional<AdminChartReadout> second = adminChartReadout(data, 1, true);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->title, u"Montag, 2.3.2026"_s);
    EXPECT_EQ(second->rows.first().value, u"5"_s) << "without a label, the number";
    EXPECT_EQ(second->rows.first().detail, QString());
    // Index 2 is one past the last of two days and −1 is the value a model uses for no hover; both
    // give no read-out instead of reading outside the lists.
    EXPECT_EQ(adminChartReadout(data, 2, false), std::nullopt);
    EXPECT_EQ(adminChartReadout(data, -1, false), std::nullopt);

    // The read-out is 190 pixels wide and keeps 12 pixels from the hovered line. It stands to the
    // right while x + 12 + 190 is at most the chart's width; at 235 that sum is 437, so it moves
    // to the left side and starts at 33.
    EXPECT_EQ(adminChartReadoutLeft(100, 436), 112);
    EXPECT_EQ(adminChartReadoutLeft(234, 436), 246) << "246 + 190 still fits";
    EXPECT_EQ(adminChartReadoutLeft(235, 436), 235 - 12 - 190);
    EXPECT_EQ(adminChartReadoutLeft(436, 436), 436 - 202);
}

TEST(AdminLineChart, ThePainterChangesOnlyWhenItsInputsDo)
{
    AdminLineChartPainter painter;
    QSignalSpy inputs(&painter, &AdminLineChartPainter::inputsChanged);
    QSignalSpy readout(&painter, &AdminLineChartPainter::readoutChanged);
    const QVariant chart = QVariant::fromValue(chartOf(3, {line({1, 2, 3})}));
    painter.setChart(chart);
    painter.setChart(chart);
    // This chart is built anew and shares no list storage with the first one, so staying silent
    // takes a comparison by content.
    painter.setChart(QVariant::fromValue(chartOf(3, {line({1, 2, 3})})));
    EXPECT_EQ(inputs.size(), 1) << "the same lists, or equal ones, change nothing";
    painter.setHoverIndex(1);
    painter.setHoverIndex(1);
    painter.setGridColor(Qt::red);
    painter.setGridColor(Qt::red);
    EXPECT_EQ(inputs.size(), 3);
    // The chart and the hovered index feed the read-out, hence two signals. The grid colour
    // affects the painting alone and raises just inputsChanged, which explains the count of three
    // above.
    EXPECT_EQ(readout.size(), 2);
    painter.setChart(QVariant::fromValue(chartOf(3, {line({1, 2, 4})})));
    EXPECT_EQ(inputs.size(), 4);
}

// The values follow from the index so that expectations can be worked out by hand: day i has i + 1
// registered and i active users, and its items add up to 3 + 4 = 7. The first quietDays days have
// nobody registered, which is what the all-time range skips.
QList<AdminDailyPoint> dailyPoints(int count, int quietDays = 0)
{
    QList<AdminDailyPoint> points;
    for (int i = 0; i < count; ++i) {
        AdminDailyPoint point;
        point.day = day(i);
        point.registered = i < quietDays ? 0 : i + 1;
        point.activeUsers = i;
        point.itemsCreated = 3;
        point.itemsChanged = 4;
        points << point;
    }
    return points;
}

TEST(AdminTrends, TheRangeShowsTheLastDaysAndAllTimeStartsAtTheFirstSignUp)
{
    EXPECT_TRUE(adminTrendsVisible({}, u"all"_s).isEmpty());
    EXPECT_EQ(adminTrendsVisible(dailyPoints(20), u"30d"_s).size(), 20);
    EXPECT_EQ(adminTrendsVisible(dailyPoints(20), u"90d"_s).size(), 20);
    // Of 120 points the last 90 begin at index 30, and the last 30 at index 90. A series shorter
    // than the range is returned whole, as the two checks above show.
    const QList<AdminDailyPoint> last90 = adminTrendsVisible(dailyPoints(120), u"90d"_s);
    ASSERT_EQ(last90.size(), 90);
    EXPECT_EQ(last90.first().day, day(30));
    EXPECT_EQ(adminTrendsVisible(dailyPoints(120), u"30d"_s).first().day, day(90));

    // Indices 0 to 39 have no registered users, so the window starts at index 40 and keeps 60 − 40
    // = 20 days.
    const QList<AdminDailyPoint> all = adminTrendsVisible(dailyPoints(60, 40), u"all"_s);
    ASSERT_EQ(all.size(), 20);
    EXPECT_EQ(all.first().day, day(40)) << "the 41st day";
    // When no day has a registration, the search for a first one finds nothing. Keeping the last
    // day means that a non-empty series does not end up as an empty chart.
    const QList<AdminDailyPoint> quiet = adminTrendsVisible(dailyPoints(10, 10), u"all"_s);
    ASSERT_EQ(quiet.size(), 1) << "the last day stays";
    EXPECT_EQ(quiet.first().day, day(9));
}

TEST(AdminTrends, TheItemsReadOutSumsNewAndChangedAndSplitsThemBelow)
{
    const AdminTrendsCharts charts = adminTrendsCharts(dailyPoints(6), false, palette);
    ASSERT_EQ(charts.users.series.size(), 2);
    EXPECT_EQ(charts.users.series.at(0).label, u"Registered"_s);
    // The tolerance is needed because QColor stores alpha as an integer, so 0.7 does not come back
    // exactly.
    EXPECT_NEAR(charts.users.series.at(0).color.alphaF(), 0.7, 0.005);
    EXPECT_EQ(charts.users.series.at(1).label, u"Active"_s);
    EXPECT_EQ(charts.users.series.at(1).color, palette.accent);
    const std::optional<AdminChartReadout> readout = adminChartReadout(charts.items, 4, false);
    ASSERT_TRUE(readout);
    ASSERT_EQ(readout->rows.size(), 1);
    EXPECT_EQ(readout->rows.first().value, u"7"_s);
    EXPECT_EQ(readout->rows.first().detail, u"3 new, 4 changed"_s);
    // Today is the last point of the series, index 5: 5 active users out of 6 registered.
    EXPECT_EQ(charts.todayUsers, u"Today 5 of 6 active"_s);
    EXPECT_EQ(charts.todayItems, u"Today 7"_s);

    // Without points there is no last day to read, so the today text has to be empty and must not
    // touch the series.
    const AdminTrendsCharts none = adminTrendsCharts({}, true, palette);
    EXPECT_TRUE(none.users.dates.isEmpty());
    EXPECT_EQ(none.todayUsers, QString());
}

TEST(AdminTrends, PickingARangeClosesBothReadOutsAndNewMetricsKeepTheRange)
{
    AdminTrendsCardModel model;
    AdminDashboardMetrics metrics;
    metrics.series = dailyPoints(120);
    model.setMetrics(metrics);
    // No range has been chosen yet, so this also fixes the starting range at 30 days.
    EXPECT_EQ(model.charts().users.dates.size(), 30);
    model.hover(5);
    EXPECT_EQ(model.hoverIndex(), 5);
    model.chooseRange(u"30d"_s);
    EXPECT_EQ(model.hoverIndex(), -1) << "the range already picked clears the hover too";
    model.chooseRange(u"90d"_s);
    // The hover is set again after the range change because choosing a range clears it; the check
    // after the new metrics needs a hovered day to keep.
    model.hover(3);
    metrics.series = dailyPoints(100);
    model.setMetrics(metrics);
    EXPECT_EQ(model.range(), u"90d"_s);
    EXPECT_EQ(model.charts().users.dates.size(), 90);
    EXPECT_EQ(model.hoverIndex(), 3) << "the hovered day stays until the pointer moves";
    // An unknown range key is ignored and the current range stays.
    model.chooseRange(u"1y"_s);
    EXPECT_EQ(model.range(), u"90d"_s);
}

// Months run on from January 2025, one for each amount. The net is half the gross with the
// fraction cut off, so net and gross expectations are easy to tell apart.
QList<AdminRevenueMonth> monthsOf(QList<qint64> cents)
{
    QList<AdminRevenueMonth> months;
    QDate month(2025, 1, 1);
    for (const qint64 amount : cents) {
        months << AdminRevenueMonth {QDateTime(month, QTime(0, 0)), amount, amount / 2};
        month = month.addMonths(1);
    }
    return months;
}

TEST(AdminMonthBars, TheLastTwelveMonthsStandAgainstTheLargestTheNewestInFullColour)
{
    // The fifteen amounts cover January 2025 to March 2026, so the last twelve start in April. The
    // arguments after the months are the number of bars, the largest bar height, net instead of
    // gross, and German texts.
    const QList<AdminMonthBar> bars
        = adminMonthBars(monthsOf({5, 5, 5, 100000, 1000, 0, 50000, 200000, 1, 2, 3, 4, 5, 6, 100}), 12, 130, false,
            false, palette);
    ASSERT_EQ(bars.size(), 12);
    EXPECT_EQ(bars.first().shortName, u"Apr"_s) << "the oldest three months are left out";
    EXPECT_EQ(bars.last().barColor, palette.accent);
    // Writing the bound as i + 1 < size leaves out the newest bar, which has the full accent
    // colour.
    for (qsizetype i = 0; i + 1 < bars.size(); ++i)
        EXPECT_NEAR(bars.at(i).barColor.alphaF(), 0.45, 0.005) << i;

    // Heights are the share of the largest month times 130: 50000 / 100000 gives 65. A month with
    // little revenue is raised to 4 pixels and an empty one gets 2, so the two stay
    // distinguishable.
    const QList<AdminMonthBar> scaled = adminMonthBars(monthsOf({100000, 1000, 0, 50000}), 12, 130, false, true, palette);
    EXPECT_EQ(scaled.at(0).barHeight, 130);
    EXPECT_EQ(scaled.at(1).barHeight, 4) << "1.3 pixels raised to 4";
    EXPECT_EQ(scaled.at(2).barHeight, 2);
    EXPECT_EQ(scaled.at(2).amount, u"0,00 €"_s);
    EXPECT_EQ(scaled.at(2).amountColor, palette.muted);
    EXPECT_EQ(scaled.at(1).amountColor, palette.text);
    EXPECT_EQ(scaled.at(3).barHeight, 65);
    EXPECT_EQ(scaled.at(1).tooltip, u"Februar 2025: 10,00 €"_s);
    EXPECT_EQ(scaled.at(1).shortName, u"Feb"_s);
}

TEST(AdminMonthBars, NetBarsMeasureTheNetAndTheirTooltipNamesBoth)
{
    const QList<AdminMonthBar> bars = adminMonthBars(monthsOf({2000, 1000}), 12, 130, true, false, palette);
    EXPECT_EQ(bars.at(0).amount, u"€10.00"_s);
    // The nets are 1000 and 500 cents, and 500 / 1000 × 130 = 65.
    EXPECT_EQ(bars.at(1).barHeight, 65);
    EXPECT_EQ(bars.at(0).tooltip, u"January 2025: €20.00, net €10.00"_s);
    // The largest amount is 0 here, so there is nothing to scale by. Zero and negative months both
    // get the 2-pixel bar of an empty month, never a negative height.
    const QList<AdminMonthBar> none = adminMonthBars(monthsOf({0, -5}), 12, 130, false, false, palette);
    EXPECT_EQ(none.at(0).barHeight, 2);
    EXPECT_EQ(none.at(1).barHeight, 2);
}

TEST(AdminRevenue, TheEmptySummaryShowsZeroInEveryCardInBothLanguages)
{
    // Both languages run through the same checks because the place of the currency sign and the
    // decimal mark differ between them, while the fourth card is a plain count without currency.
    for (const bool german : {true, false}) {
        const QString zero = german ? u"0,00 €"_s : u"€0.00"_s;
        const QList<AdminRevenueCard> cards = adminRevenueCards(AdminRevenueSummary {}, german, palette);
        ASSERT_EQ(cards.size(), 4);
        EXPECT_EQ(cards.at(0).value, zero);
        EXPECT_EQ(cards.at(1).value, zero);
        EXPECT_EQ(cards.at(2).value, zero);
        EXPECT_EQ(cards.at(3).value, u"0"_s);
        EXPECT_EQ(cards.at(2).firstLine, (german ? u"Letzte 30 Tage: "_s : u"Last 30 days: "_s) + zero);
    }
    const QList<AdminRevenueCard> cards = adminRevenueCards(AdminRevenueSummary {}, false, palette);
    EXPECT_EQ(cards.at(0).title, u"Monthly revenue (MRR)"_s);
    EXPECT_EQ(cards.at(0).color, palette.accent);
    EXPECT_EQ(cards.at(1).color, palette.primary);
    EXPECT_EQ(cards.at(2).color, palette.success);
    EXPECT_EQ(cards.at(3).color, palette.warning);
    EXPECT_EQ(cards.at(3).firstLine, u"0 subscriptions · 0 lifetime"_s);
    EXPECT_EQ(cards.at(3).secondLine, u"Of these cancelled at period end: 0"_s);
}

TEST(AdminRevenue, TheActualSourceShowsNetFiguresWithTheirGrossCounterparts)
{
    AdminRevenueSummary summary;
    summary.actual = true;
    summary.mrrCents = 1000;
    summary.netMrrCents = 750;
    summary.totalGrossCents = 123456;
    summary.taxTotalCents = 20000;
    summary.feeTotalCents = 5000;
    // The net matches the other sums: 123456 − 20000 − 5000 = 98456. Refunds are shown separately
    // and are not part of this subtraction.
    summary.netTotalCents = 98456;
    summary.last30NetCents = 750;
    summary.refundedCents = 999;
    summary.monthlySubscriptions = 1;
    summary.yearlySubscriptions = 0;
    summary.lifetimePasses = 2;
    summary.cancellingSubscriptions = 1;
    const QList<AdminRevenueCard> cards = adminRevenueCards(summary, false, palette);
    EXPECT_EQ(cards.at(0).title, u"Net MRR"_s);
    EXPECT_EQ(cards.at(0).value, u"€7.50"_s);
    EXPECT_EQ(cards.at(0).secondLine, u"After VAT and Paddle's fee. Gross €10.00"_s);
    // The second card projects the monthly figure over a year: 750 × 12 = 9000 cents net, and 1000
    // × 12 = 12000 cents gross.
    EXPECT_EQ(cards.at(1).value, u"€90.00"_s);
    EXPECT_EQ(cards.at(1).secondLine, u"After VAT and Paddle's fee. Gross €120.00"_s);
    EXPECT_EQ(cards.at(2).title, u"Net revenue"_s);
    EXPECT_EQ(cards.at(2).value, u"€984.56"_s);
    EXPECT_EQ(cards.at(2).firstLine, u"Gross €1,234.56 − VAT €200.00 − Paddle €50.00"_s);
    EXPECT_EQ(cards.at(2).secondLine, u"Last 30 days: €7.50 · refunded: €9.99"_s);
    // Monthly and yearly subscriptions and lifetime passes are added: 1 + 0 + 2. The cancelling
    // subscription is still counted. One subscription in total also brings out the singular in the
    // line below.
    EXPECT_EQ(cards.at(3).value, u"3"_s);
    EXPECT_EQ(cards.at(3).firstLine, u"1 subscription · 2 lifetime"_s);
}

// A payment of 1050 cents falls on every third day, starting with day 0, and the days between
// repeat the running totals. The net share is computed in whole cents, multiplying before
// dividing: 1050 × 3 / 4 = 787.
QList<AdminRevenuePoint> revenuePoints(int count)
{
    QList<AdminRevenuePoint> points;
    qint64 gross = 0;
    qint64 net = 0;
    for (int i = 0; i < count; ++i) {
        const qint64 paid = i % 3 == 0 ? 1050 : 0;
        gross += paid;
        net += paid * 3 / 4;
        points << AdminRevenuePoint {day(i), paid, gross, paid * 3 / 4, net};
    }
    return points;
}

TEST(AdminRevenue, TheChartShowsRunningTotalsInWholeEurosAndEachDaysPayment)
{
    EXPECT_EQ(adminRevenueVisible(revenuePoints(10), u"30d"_s).size(), 10);
    const QList<AdminRevenuePoint> points = revenuePoints(400);
    const QList<AdminRevenuePoint> last30 = adminRevenueVisible(points, u"30d"_s);
    ASSERT_EQ(last30.size(), 30);
    // The window keeps the totals accumulated before it: at index 370 that is 124 payments, or
    // 130200 cents. A total restarted at the window's first day would not match.
    EXPECT_EQ(last30.first().cumulativeGrossCents, points.at(370).cumulativeGrossCents);
    EXPECT_EQ(adminRevenueVisible(points, u"all"_s).size(), 400) << "all drops nothing";

    const AdminChartData derived = adminRevenueChart(revenuePoints(3), false, false, palette);
    ASSERT_EQ(derived.series.size(), 1);
    EXPECT_EQ(derived.series.first().label, u"Total revenue"_s);
    EXPECT_EQ(derived.series.first().color, palette.accent);
    // The plotted values are rounded to whole euros, so 1050 cents become 11. The read-out takes
    // its exact amount from the value labels instead, which is why 10,50 € can appear below.
    EXPECT_EQ(derived.series.first().values, (QList<qint64> {11, 11, 11})) << "10.50 rounds away from zero";

    // With actual figures the net line comes first and the gross line second, and the read-out
    // rows follow that order.
    const AdminChartData actual = adminRevenueChart(revenuePoints(3), true, true, palette);
    ASSERT_EQ(actual.series.size(), 2);
    EXPECT_EQ(actual.series.at(0).label, u"Nettoumsatz"_s);
    EXPECT_NEAR(actual.series.at(1).color.alphaF(), 0.7, 0.005);
    const std::optional<AdminChartReadout> paid = adminChartReadout(actual, 0, true);
    ASSERT_TRUE(paid);
    EXPECT_EQ(paid->rows.at(0).value, u"7,87 €"_s);
    EXPECT_EQ(paid->rows.at(0).detail, u"An diesem Tag: 7,87 €"_s);
    EXPECT_EQ(paid->rows.at(1).value, u"10,50 €"_s);
    const std::optional<AdminChartReadout> quiet = adminChartReadout(actual, 1, true);
    ASSERT_TRUE(quiet);
    EXPECT_EQ(quiet->rows.at(1).value, u"10,50 €"_s) << "the running total still shows";
    EXPECT_EQ(quiet->rows.at(1).detail, QString()) << "no payment that day";
}

} // namespace
} // namespace kirt
