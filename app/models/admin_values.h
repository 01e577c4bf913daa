#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// The lenient readers of the admin console's replies. The console's backend is trusted to
// send numbers where it counts, but a reply from an older or newer server must not break the
// whole console, so most values fall back to a default instead of failing.
namespace kirt::adminvalue {

// Missing or null gives ""; any other value in its printed form.
QString text(const QJsonObject &row, const QString &key);
// A number cut to an integer; missing or null gives 0; any other value throws RowTypeError.
qint64 strictCount(const QJsonObject &row, const QString &key);
// A number cut to an integer; anything else gives 0.
qint64 lenientCount(const QJsonObject &row, const QString &key);
// As lenientCount, but a text holding a whole number is read too.
qint64 tolerantCount(const QJsonObject &row, const QString &key);
// True only for the boolean true.
bool flag(const QJsonObject &row, const QString &key);
// A non-empty text read as ISO-8601, in local time; anything else gives none.
std::optional<QDateTime> textDate(const QJsonObject &row, const QString &key);
// The value's printed form read as ISO-8601, in local time.
std::optional<QDateTime> printedDate(const QJsonObject &row, const QString &key);
// The value's printed form read as ISO-8601 and kept as parsed (a bare date is local midnight).
std::optional<QDateTime> day(const QJsonObject &row, const QString &key);
// A count as the console shows it in per cent: rounded, halves away from zero; 0 for no whole.
qint64 percentOf(qint64 part, qint64 whole);

} // namespace kirt::adminvalue
