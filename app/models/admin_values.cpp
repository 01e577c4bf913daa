/*
 * Reads single values out of JSON rows, with a separate function for each degree of strictness.
 * Callers choose by how much a wrong value matters: strictCount throws, the others fall back to
 * empty, 0, false or none.
 */
#include "models/admin_values.h"

#include "models/row_codec.h"
#include "support/iso_date.h"

#include <cmath>

namespace kirt::adminvalue {

namespace {

bool missing(const QJsonValue &value)
{
    return value.isNull() || value.isUndefined();
}

} // namespace

QString text(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    return missing(value) ? QString() : row::valueText(value);
}

qint64 strictCount(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (missing(value))
        return 0;
    // No integer here means a value that is present but of the wrong kind, since missing and null
    // have already returned 0.
    const auto whole = row::integerPart(value);
    if (!whole)
        throw RowTypeError(key, QStringLiteral("a number"));
    return *whole;
}

qint64 lenientCount(const QJsonObject &row, const QString &key)
{
    return row::integerPart(row.value(key)).value_or(0);
}

qint64 tolerantCount(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    // The text must be a whole number in full: "42" gives 42, while "42.5" fails to parse and
    // gives 0.
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return row::integerPart(value).value_or(0);
}

bool flag(const QJsonObject &row, const QString &key)
{
    // The comparison includes the JSON type, so 1 and "true" are both false.
    return row.value(key) == QJsonValue(true);
}

std::optional<QDateTime> textDate(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (!value.isString() || value.toString().isEmpty())
        return std::nullopt;
    const auto parsed = parseIsoDateTime(value.toString());
    return parsed ? std::optional<QDateTime>(parsed->toLocalTime()) : std::nullopt;
}

// Unlike textDate, this does not insist on a JSON string.
std::optional<QDateTime> printedDate(const QJsonObject &row, const QString &key)
{
    const auto parsed = parseIsoDateTime(text(row, key));
    return parsed ? std::optional<QDateTime>(parsed->toLocalTime()) : std::nullopt;
}

std::optional<QDateTime> day(const QJsonObject &row, const QString &key)
{
    return parseIsoDateTime(text(row, key));
}

qint64 percentOf(qint64 part, qint64 whole)
{
    // Also covers a negative whole. One of 8 is 12.5 and becomes 13.
    if (whole <= 0)
        return 0;
    // std::round rounds halves away from zero.
    return qint64(std::round(double(part) / double(whole) * 100.0));
}

} // namespace kirt::adminvalue
