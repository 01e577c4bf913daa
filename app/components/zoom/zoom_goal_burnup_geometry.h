#pragma once

#include "functions/goal_progress.h"

#include <QDate>
#include <QDateTime>
#include <QLineF>
#include <QList>
#include <QPointF>
#include <QString>

#include <optional>

namespace kirt {

// Where the goal burn-up chart draws what: a plot inside fixed margins, days along x from the
// chart's first to its last day, the share reached along y from 0 at the bottom to 1 at the top.
struct BurnupPlot {
    static constexpr double kLeft = 36;
    static constexpr double kTop = 22;
    static constexpr double kRightMargin = 10;
    static constexpr double kBottomMargin = 20;

    double width = 0;
    double height = 0;
    // The chart's days, as the record gives them.
    QDate start;
    QDate end;

    double right() const { return width - kRightMargin; }
    double bottom() const { return height - kBottomMargin; }
    double plotWidth() const { return right() - kLeft; }
    double plotHeight() const { return bottom() - kTop; }
    // Too small a box paints nothing at all.
    bool empty() const { return plotWidth() <= 0 || plotHeight() <= 0; }
    double xOf(const QDate &day) const;
    // Values outside 0..1 are drawn at the nearer edge.
    double yOf(double value) const;
};

BurnupPlot burnupPlot(const GoalBurnup &burnup, double width, double height);

// The calendar day under a horizontal position of a chart of the given width: left of the
// plot its first day, right of it its last.
QDate burnupDayAt(const GoalBurnup &burnup, double x, double width);

// The share that the progress line shows on a day: interpolated between the start and the
// present value where there is no history, else the last point not after the day.
double burnupValueAt(const GoalBurnup &burnup, const QDate &day);

// The status colour of the chart and its legend.
enum class BurnupStatus { Reached, Behind, Normal };
BurnupStatus burnupStatus(double progress, bool isBehind);

// The shape of the progress line, in chart coordinates: its corner points (a staircase where
// the record has history) and the dot at its end.
struct BurnupLine {
    QList<QPointF> corners;
    bool opaque = true;
};
BurnupLine burnupLine(const GoalBurnup &burnup, const BurnupPlot &plot);

// The dashed forecast at the present pace from today, none where it has nothing to say.
std::optional<QLineF> burnupForecast(const GoalBurnup &burnup, const BurnupPlot &plot);

// The dashes of a dashed line: 4 px dashes with 3 px gaps from `from`, the last one cut at `to`.
QList<QLineF> burnupDashes(QPointF from, QPointF to);

// The space between the hover label's text and its box's side.
inline constexpr double kBurnupLabelPaddingX = 6;

// The moment a date label is written from: only its day is read.
QDateTime burnupLabelMoment(const QDate &day);

// The left edge of the hover label's box (a text of the given width) centred on x, and of a
// plain label of the given width centred on x, each kept within the plot's edges.
double burnupHoverLabelLeft(double x, double labelWidth, const BurnupPlot &plot);
double burnupCenteredLabelLeft(double x, double labelWidth, const BurnupPlot &plot);

// The hovered day's read-out: the day and its value, none for a day after today.
struct BurnupHover {
    QDate day;
    double value = 0;
    QString text;
};
std::optional<BurnupHover> burnupHover(const GoalBurnup &burnup, const QDate &day, bool isGerman);

} // namespace kirt
