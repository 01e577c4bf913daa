#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "support/iso_date.h"

#include <optional>

namespace kirt {

// The one place that counts calendar days and turns durations, times and dates into the
// texts every view shows. Day arithmetic works on calendar dates, so a daylight-saving
// change never adds or loses a day.

// a / b rounded toward minus infinity, for days and months counted back before a start.
// Inline: the statistics call it for every completion they place on a day.
inline qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Whole days from a's calendar date to b's, each read in its own zone.
qint64 calendarDaysBetween(const QDateTime &a, const QDateTime &b);
// n calendar days after t with the same wall-clock time, in t's zone.
QDateTime addCalendarDays(const QDateTime &t, qint64 n);
bool isSameDay(const std::optional<QDateTime> &a, const QDateTime &b);
// The calendar date of t in the local zone, whatever zone t was read in.
QDate localDateOf(const QDateTime &t);
// The first moment of the local calendar date: midnight, or the wall time the clock jumps to
// on a day whose clock change skips midnight (Havana, Santiago, Beirut).
QDateTime localMidnight(const QDate &date);
// The minute of t, read in local time, counted from the midnight that starts dayStart's
// date: 0..1439 on that day, 1440 and more on the days after, negative on the days before.
// Seconds are dropped.
qint64 minuteOnDay(const QDateTime &dayStart, const QDateTime &t);
// The ISO-8601 week number (1..53) of t's calendar date.
int isoWeekNumber(const QDateTime &t);
// The weekday numbers 1..7 named in the list, ascending; none for no list or no day.
std::optional<QList<int>> parseWorkDays(const std::optional<QStringList> &list);

QString formatMinutes(qint64 minutes);
QString formatTimeHm(const QDateTime &t);
QString formatDayMonthYear(const QDateTime &t);
QString formatDayMonthShort(const QDateTime &t);
QString formatDateLabel(const QDateTime &t, bool isGerman);
QString formatRelativeDateLabel(const QDateTime &t, bool isGerman, const QDateTime &now);
QString formatEmailDate(const QDateTime &t, bool isGerman, const QDateTime &now);
QString formatLastSync(const std::optional<QDateTime> &t, bool isGerman, const QDateTime &now);

QString monthShort(int month, bool isGerman);
QString monthLong(int month, bool isGerman);
QString weekdayShort(int weekday, bool isGerman);
QString weekdayLong(int weekday, bool isGerman);

} // namespace kirt
