#pragma once

#include "models/daily_band_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// The edits of a day plan and the texts that key plan days. Every edit returns a new list and
// leaves its input unchanged.

// Where dailyBandPlace puts an entry. Without beforeId and atMin the entry goes to the end.
struct DailyBandPlacement {
    // The start minute of the stretch or row it was dropped on; a pinned entry moves there.
    std::optional<qint64> atMin;
    // The row it was dropped on: the entry goes just before it and takes its not-before minute.
    std::optional<QString> beforeId;
    // The entry's length; by default an entry already on the plan keeps its own.
    std::optional<qint64> minutes;
    // The not-before minute of an entry appended at the end (a drop on a free stretch).
    qint64 notBeforeMin = 0;
};

// The plan with the entry placed, or moved when it is already there: a pinned entry stays
// pinned and moves to the end at atMin (its done mark cleared); any other entry goes before
// beforeId or to the end, unpinned. Dropping an entry on itself changes nothing.
QList<DailyBandEntry> dailyBandPlace(
    const QList<DailyBandEntry> &entries, const QString &id, const DailyBandPlacement &placement = {});
// The plan without any entry of that id.
QList<DailyBandEntry> dailyBandRemove(const QList<DailyBandEntry> &entries, const QString &id);
// The plan with each entry of that id replaced, in place, by change(entry).
QList<DailyBandEntry> dailyBandUpdate(const QList<DailyBandEntry> &entries, const QString &id,
    const std::function<DailyBandEntry(const DailyBandEntry &)> &change);

// A minute of the day as "HH:MM"; 1440 is "24:00".
QString dailyBandClock(qint64 minuteOfDay);

// The day's stamp at the end of its device keys: "2025-3-5", nothing zero-filled.
QString dailyBandDayStamp(const QDateTime &day);
// The day's value in the "day" column of the per-day backend rows: "2025-03-05".
QString dailyBandDbDay(const QDateTime &day);
// Local midnight of the day a stamp names, in either form; out-of-range parts roll over
// (month 13 is January of the next year). None for anything but three whole numbers.
std::optional<QDateTime> dailyBandDayOfStamp(const QString &stamp);

} // namespace kirt
