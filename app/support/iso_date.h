#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt {

// The one lenient ISO-8601 reader every record shares. Accepts a calendar date YYYY-MM-DD
// (dashes optional), optionally followed by "T" or a blank and a time of day HH[:MM[:SS[.f]]]
// (colons optional, fraction after "." or ","), optionally followed by "Z" or an offset
// +HH, +HHMM or +HH:MM. A text without zone is a local time; with zone, that instant.
// Digits finer than a millisecond are dropped. Anything else, or an impossible date or time,
// gives none. Leading and trailing blanks are ignored.
std::optional<QDateTime> parseIsoDateTime(QStringView text);

// The UTC form every writer sends: YYYY-MM-DDTHH:MM:SS.mmmZ.
QString formatUtcIso(const QDateTime &moment);

// The moment in local time without zone: YYYY-MM-DDTHH:MM:SS.mmm.
QString formatLocalIso(const QDateTime &moment);

// The local calendar date as YYYY-MM-DD.
QString formatIsoDate(const QDate &date);

} // namespace kirt
