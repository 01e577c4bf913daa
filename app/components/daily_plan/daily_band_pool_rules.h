#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace kirt {

struct DailyBandPoolLine;
struct DailyBandViewSettings;

// The small decisions of the daily plan's section and its backlog, kept apart from the views so
// that each reads as one rule.

// How the section lays out the band and the backlog.
enum class DailyBandSectionLayout {
    // Band and backlog side by side, each scrolling by itself.
    Wide,
    // The band, then the backlog under it, scrolling as one.
    Stacked,
    // One of the two at a time, chosen by a switch.
    Compact,
};

// From 860 px of section width the two stand side by side; below, a compact window (narrower
// than 720 px) shows one at a time.
DailyBandSectionLayout dailyBandSectionLayout(double sectionWidth, double windowWidth);

// A sort key chosen in the backlog: the key already chosen reverses the order, another key
// becomes the key in its natural order.
void dailyBandChooseSort(DailyBandViewSettings &settings, const QString &key);

// What the backlog shows at the right of a line.
struct DailyBandPoolMetric {
    QString text;
    // "score" draws it lighter (muted, medium weight); the other keys in the text colour.
    bool score = false;
    // The deadline is critical while sorting by deadline: the danger colour.
    bool critical = false;
    // Shown on hover while sorting by score.
    QString tooltip;
};

DailyBandPoolMetric dailyBandPoolMetric(
    const DailyBandPoolLine &line, const QString &sortKey, const QDateTime &now, bool german);

// The facts under a line's title: the effort unless the metric already shows it, and the
// deadline unless the metric already shows it.
struct DailyBandPoolFacts {
    QString effort;
    QString deadline;
    bool deadlineCritical = false;
};

DailyBandPoolFacts dailyBandPoolFacts(
    const DailyBandPoolLine &line, const QString &sortKey, const QDateTime &now, bool german);

// Why the backlog is empty, as the text key of the first reason that holds.
struct DailyBandPoolEmptyFacts {
    QString query;
    bool projectFilter = false;
    bool tagFilter = false;
    bool inProgressOnly = false;
    bool fitsOnly = false;
};

QString dailyBandPoolEmptyKey(const DailyBandPoolEmptyFacts &facts);

// The filter button's label from the names of the chosen projects and tags, in their stored
// order: "Filter" for none, the one name, or the count.
QString dailyBandPoolFilterLabel(const QStringList &projectNames, const QStringList &tagNames, bool german);

} // namespace kirt
