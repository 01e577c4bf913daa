/*
 * Turns a burn-up record into chart coordinates and back, without painting anything itself. A plot
 * is made from the record and a size; the line, forecast and label functions then place days and
 * shares through it. The way back, from a mouse position to a day and its read-out, uses the same
 * margins, so a hovered day matches what is drawn there. The functions keep no state, and the
 * record's points must be in ascending order of date.
 */
#include "zoom_goal_burnup_geometry.h"

#include "app_translations.h"
#include "functions/date_utils.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr double kDashLength = 4;
constexpr double kDashGap = 3;
constexpr double kMergeWithin = 0.5;

} // namespace

QDateTime burnupLabelMoment(const QDate &day)
{
    // A date label only reads the day; midday keeps it clear of any daylight-saving gap.
    return QDateTime(day, QTime(12, 0));
}

double BurnupPlot::xOf(const QDate &day) const
{
    // A chart of one day has no span to divide by, so its days all fall on the left edge.
    // Otherwise the mapping is linear and unclamped: at width 288 the plot is 242 wide, and day 5
    // of a 10-day span lies at 36 + 121 = 157.
    const qint64 days = start.daysTo(end);
    if (days <= 0)
        return kLeft;
    return kLeft + plotWidth() * double(start.daysTo(day)) / double(days);
}

double BurnupPlot::yOf(double value) const
{
    // Pixels grow downwards, so the share is taken off the bottom: at height 190, 0.25 gives 170 -
    // 37 = 133.
    return bottom() - std::clamp(value, 0.0, 1.0) * plotHeight();
}

BurnupPlot burnupPlot(const GoalBurnup &burnup, double width, double height)
{
    return BurnupPlot {.width = width, .height = height, .start = burnup.chartStart, .end = burnup.chartEnd};
}

QDate burnupDayAt(const GoalBurnup &burnup, double x, double width)
{
    const double plotWidth = width - BurnupPlot::kLeft - BurnupPlot::kRightMargin;
    // The inverse of xOf, rounded to the nearest day: x 157 at width 288 is 0.5, day 5 of a 10-day
    // span. A plot without width gives the first day.
    const double fraction = std::clamp(plotWidth > 0 ? (x - BurnupPlot::kLeft) / plotWidth : 0.0, 0.0, 1.0);
    const double days = std::round(fraction * double(burnup.chartStart.daysTo(burnup.chartEnd)));
    return burnup.chartStart.addDays(qint64(days));
}

double burnupValueAt(const GoalBurnup &burnup, const QDate &day)
{
    const QList<GoalBurnupPoint> &points = burnup.points;
    // Two points without history are the ends of a straight line, so a day halfway from 0 to 0.6
    // reads 0.3. If both fall on one day, the later value counts.
    if (!burnup.isSubtasks && points.size() == 2) {
        const qint64 span = points[0].date.daysTo(points[1].date);
        if (span < 1)
            return points[1].value;
        const double fraction = std::clamp(double(points[0].date.daysTo(day)) / double(span), 0.0, 1.0);
        return points[0].value + (points[1].value - points[0].value) * fraction;
    }
    double value = 0;
    // The walk stops at the first later point, which is why the order of the points matters. A day
    // before the first point reads 0.
    for (const GoalBurnupPoint &point : points) {
        if (point.date > day)
            break;
        value = point.value;
    }
    return value;
}

BurnupStatus burnupStatus(double progress, bool isBehind)
{
    if (progress >= 1)
        return BurnupStatus::Reached;
    return isBehind ? BurnupStatus::Behind : BurnupStatus::Normal;
}

BurnupLine burnupLine(const GoalBurnup &burnup, const BurnupPlot &plot)
{
    BurnupLine line;
    line.opaque = burnup.isSubtasks;
    // Days closer together than half a pixel are one step: years of history would otherwise
    // draw thousands of steps that no screen can tell apart.
    QList<std::pair<double, double>> kept;
    kept.reserve(burnup.points.size());
    for (const GoalBurnupPoint &point : burnup.points) {
        const double x = plot.xOf(point.date);
        // A merged day keeps the step's first x and takes the newest value. The distance is
        // measured from that first x, so with days at 40.0, 40.3 and 40.6 the second joins the
        // first and the third starts a new step.
        if (burnup.isSubtasks && !kept.isEmpty() && x - kept.last().first < kMergeWithin)
            kept.last().second = point.value;
        else
            kept.append({x, point.value});
    }
    for (qsizetype i = 0; i < kept.size(); ++i) {
        // The line stays at the old value up to the new day and then rises, so three points give
        // five corners.
        if (i > 0 && burnup.isSubtasks)
            line.corners << QPointF(kept[i].first, plot.yOf(kept[i - 1].second));
        line.corners << QPointF(kept[i].first, plot.yOf(kept[i].second));
    }
    return line;
}

std::optional<QLineF> burnupForecast(const GoalBurnup &burnup, const BurnupPlot &plot)
{
    if (!burnup.weeklyRate || *burnup.weeklyRate <= 0 || burnup.current >= 1 || burnup.today >= burnup.chartEnd)
        return std::nullopt;
    const QPointF from(plot.xOf(burnup.today), plot.yOf(burnup.current));
    if (burnup.projectedFinish && *burnup.projectedFinish <= burnup.chartEnd)
        return QLineF(from, QPointF(plot.xOf(*burnup.projectedFinish), plot.yOf(1)));
    // The rate is per week, hence the division by 7: 0.5 now, 0.07 a week and 20 days left end at
    // 0.7. yOf holds a result above 1 at the top edge.
    const double atEnd = burnup.current + *burnup.weeklyRate / 7 * double(burnup.today.daysTo(burnup.chartEnd));
    return QLineF(from, QPointF(plot.xOf(burnup.chartEnd), plot.yOf(atEnd)));
}

QList<QLineF> burnupDashes(QPointF from, QPointF to)
{
    QList<QLineF> dashes;
    const QLineF whole(from, to);
    const double length = whole.length();
    if (length <= 0)
        return dashes;
    // pointAt takes a fraction of the line, hence the divisions by length. A line of 10 px gives
    // dashes 0 to 4 and 7 to 10.
    for (double at = 0; at < length; at += kDashLength + kDashGap)
        dashes << QLineF(whole.pointAt(at / length), whole.pointAt(std::min(at + kDashLength, length) / length));
    return dashes;
}

double burnupHoverLabelLeft(double x, double labelWidth, const BurnupPlot &plot)
{
    const double boxWidth = labelWidth + 2 * kBurnupLabelPaddingX;
    double left = std::max(x - labelWidth / 2 - kBurnupLabelPaddingX, BurnupPlot::kLeft);
    // The right edge is checked last and wins: a box wider than the plot sticks out on the left.
    if (left + boxWidth > plot.right())
        left = plot.right() - boxWidth;
    return left;
}

double burnupCenteredLabelLeft(double x, double labelWidth, const BurnupPlot &plot)
{
    double left = std::max(x - labelWidth / 2, BurnupPlot::kLeft);
    if (left + labelWidth > plot.right())
        left = plot.right() - labelWidth;
    return left;
}

std::optional<BurnupHover> burnupHover(const GoalBurnup &burnup, const QDate &day, bool isGerman)
{
    if (day > burnup.today)
        return std::nullopt;
    BurnupHover hover {.day = day, .value = burnupValueAt(burnup, day), .text = {}};
    hover.text = AppTranslations::t(u"goal_chart_hover"_s, isGerman,
        {{u"date"_s, formatDateLabel(burnupLabelMoment(day), isGerman)}, {u"percent"_s, qint64(std::llround(hover.value * 100))}});
    return hover;
}

} // namespace kirt
