#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace kirt::backend {

// Instants are kept as microseconds since the epoch and written in one fixed UTC form,
// "YYYY-MM-DDTHH:MM:SS.ffffffZ", so that stored texts compare in time order.

// Reads "YYYY-MM-DD", optionally followed by "T" or a blank and HH:MM[:SS[.fraction]], and
// optionally "Z" or an offset ±HH, ±HHMM, ±HH:MM. A text without zone is UTC. Fraction digits
// past the sixth are dropped. Anything else, or an impossible date or time, gives none.
std::optional<qint64> parseTimestampMicros(QStringView text);
QString formatTimestampMicros(qint64 micros);
// The canonical form of an instant text, or none when it does not read.
std::optional<QString> canonicalTimestamp(QStringView text);
// True for a real calendar date written "YYYY-MM-DD".
bool isIsoDate(QStringView text);

} // namespace kirt::backend
