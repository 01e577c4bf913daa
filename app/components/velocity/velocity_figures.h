#pragma once

#include <QColor>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

namespace kirt {

struct ThroughputSummary;

// The colours that carry meaning in the velocity and insight views, read from the appearance
// once per build so that the figures below stay plain functions of their inputs.
struct VelocityPalette {
    QColor accent;
    QColor muted;
    QColor onSurface;
    QColor success;
    QColor warning;
    QColor danger;
    QColor primary;
    QColor goal;
};

// The colour at that alpha, the colour's own alpha ignored.
QColor withAlpha(const QColor &color, double alpha);

// round(x × 100) with halves away from zero.
qint64 percentOf(double share);
// "{percent} %", or "–" without a value.
QString percentText(const std::optional<double> &share, bool isGerman);
// round(trend × 100) with a leading "+" for 0 and more.
QString trendDelta(double trend);

// The summary has enough data days (and free time) for its rate to count.
bool velocityEligible(const ThroughputSummary &summary);

// The headline card: figure, figureColor, note, applied (empty unless bounded), tooltip.
QVariantMap velocityHeadline(const ThroughputSummary &summary, const VelocityPalette &palette, bool isGerman);

// What today's card is computed from, read from the state at build time.
struct VelocityTodayInputs {
    // Minutes of the work window.
    qint64 span = 0;
    bool workDay = false;
    // Today's free work minutes.
    qint64 free = 0;
    // The free minutes still ahead today.
    qint64 rest = 0;
    bool switchOn = false;
};

// Today's card: workDay, hasPreview, eligible, formula, doable, doableColor, result, plain,
// meetings, freeShare, doableShare, legend (list of color/label/value), rest, switchNote.
QVariantMap velocityToday(const VelocityTodayInputs &inputs, const ThroughputSummary &summary,
    const VelocityPalette &palette, bool isGerman);

// The pace ring after a task's paced time: color, fraction (0..1) and label.
QVariantMap velocityPaceRing(double pace, qint64 deltaMinutes, const VelocityPalette &palette, bool isGerman);

// A date's key: year, month and day joined by "-" without leading zeros.
QString velocityDayKey(const QDate &date);

// The week list's first opening: the newest week with completed tasks and its newest day.
void seedOpenWeeks(const ThroughputSummary &summary, QSet<QString> &openWeeks, QSet<QString> &openDays);

// The week list's rows, newest week first, with the days of the open weeks and the tasks of
// the open days.
QVariantList velocityWeekRows(const ThroughputSummary &summary, const QSet<QString> &openWeeks,
    const QSet<QString> &openDays, bool isGerman);

// The line chart's weekly ratios (a number, or undefined for none) and labels, oldest first.
QVariantList velocityChartValues(const ThroughputSummary &summary);
QStringList velocityChartLabels(const ThroughputSummary &summary, bool isGerman);

} // namespace kirt
