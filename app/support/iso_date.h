#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt {

// The one lenient ISO-8601 reader every record shares. Accepts a calendar date YYYY-MM-DD
// (dashes optional), optionally followed by "T" or a blank and a time of day HH[:MM[:SS[.f]]]
// (colons optional, fraction after "." or ","), optionally followed by "Z" or an offset
// +HH, +HHMM or +HH:MM. A text without zone is a local time (one in the hour a clock change
// skips moves forward, as localDateTime does); with zone, that instant.
// Digits finer than a millisecond are dropped. Anything else, or an impossible date or time,
// gives none. Leading and trailing blanks are ignored.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The local moment of a wall-clock time on a date. A time that a daylight-saving change skips
// moves forward by the skipped span, as a wall clock does (02:30 becomes 03:30).
QDateTime localDateTime(const QDate &date, const QTime &time);

// The UTC form every writer sends: YYYY-MM-DDTHH:MM:SS.mmmZ.
QString formatUtcIso(const QDateTime &moment);

// The moment in local time without zone: YYYY-MM-DDTHH:MM:SS.mmm.
QString formatLocalIso(const QDateTime &moment);

// The local calendar date as YYYY-MM-DD.
QString formatIsoDate(const QDate &date);

} // namespace kirt
