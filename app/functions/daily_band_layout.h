#pragma once

#include "functions/daily_band_blocks.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

struct DailyBandEntry;

// Lays one plan day out as a time line inside the work window: meetings and pinned breaks
// stand as fixed blocks, the planned tasks and unpinned breaks flow in plan order into the
// gaps between them from the current minute on, a task longer than its gap is split around
// the next block, and what does not fit before the window ends is rest. Minutes count from
// local midnight of the plan day.

// One row of the laid-out day.
struct DailyBandItem {
    enum class Kind { Block, Air, Task, Released };

    Kind kind = Kind::Air;
    qint64 startMin = 0;
    qint64 endMin = 0;
    // Task: the entry's id (a task or an unpinned break).
    std::optional<QString> id;
    // Task: 0 for an entry's first piece, 1, 2 … for its continuations.
    qint64 part = 0;
    // Task: this piece is shorter than what was left of the entry.
    bool split = false;
    // A split piece whose rest has a later gap of the window to go to.
    bool resumesToday = false;
    // Air: the not-before minute a task dropped here gets. Task: its gap's start. Released:
    // the meeting's own start. Block: 0.
    qint64 anchorMin = 0;
    // Block and released: the block shown.
    std::optional<DailyBandBlock> block;
    // Block and released: it began before the current minute, so the row starts there.
    bool started = false;

    qint64 minutes() const { return endMin - startMin; }
    // "block", "air", "task" or "released".
    QString kindText() const;

    friend bool operator==(const DailyBandItem &, const DailyBandItem &) = default;
};

// An entry, or the remainder of one, that does not fit into the window.
struct DailyBandRest {
    QString id;
    qint64 minutes = 0;   // the minutes left
    bool partial = false; // an earlier piece of the entry was laid out

    friend bool operator==(const DailyBandRest &, const DailyBandRest &) = default;
};

struct DailyBandLayout {
    QList<DailyBandItem> items; // in time order
    QList<DailyBandRest> rest;  // in plan order
    QList<DailyBandBlock> past; // the blocks that ended at or before the current minute

    qint64 restMinutes() const;
    qint64 airMinutes() const;
};

// The minutes an entry takes on the plan, by id.
using DailyBandMinutesOf = std::function<qint64(const QString &id)>;

// Lays out the entries between the blocks (sorted, not overlapping) from minute now on, inside
// [workStart, workEnd). Released meetings stand as marker rows ("released") inside the free
// time around them, which stays free.
DailyBandLayout dailyBandLayout(const QList<DailyBandBlock> &blocks, const QList<DailyBandEntry> &entries,
    const DailyBandMinutesOf &minutesOf, qint64 now, const QList<DailyBandBlock> &released, qint64 workEnd,
    qint64 workStart);

// The candidates that still fit into the day, tried in order: each one with minutes that adds
// no rest beyond the plan's own (overflowOf gives the rest minutes of a plan) fits and stays
// planned for the candidates after it.
QSet<QString> dailyBandFittingIds(const QStringList &candidates, const QList<DailyBandEntry> &entries,
    const DailyBandMinutesOf &minutesOf, const std::function<qint64(const QList<DailyBandEntry> &)> &overflowOf);

// The minutes a task takes on the plan: its own estimate, or the sum of its parts' estimates
// (its open subtasks) when it has none; 0 for nothing, else within 5..1440.
qint64 dailyBandTaskMinutes(const QList<std::optional<qint64>> &parts, std::optional<qint64> estimate);

} // namespace kirt
