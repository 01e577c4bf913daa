/*
 * Reads a workspace row into a value, writes its identity back and makes edited copies. Each hour
 * passes through two steps, first wholeHour, which yields a number or nothing, then hourIn, which
 * fills in the default and clamps. Only reading does this; copyWith takes its values as they come.
 */
#include "models/workspace.h"

#include "models/row_codec.h"

#include <QVariant>

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

// A whole number, or a text that reads as one; anything else (a fraction, a word, a
// boolean) is no hour at all and leaves the default.
std::optional<qint64> wholeHour(const QJsonObject &row, const QString &key)
{
    const QJsonValue value = row.value(key);
    if (value.isDouble()) {
        const QVariant variant = value.toVariant();
        // An integer held as such is taken directly, without the detour through double.
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return variant.toLongLong();
        const double d = value.toDouble();
        // 9.5 fails the trunc test. The bound keeps the cast inside qint64, where a larger double
        // could overflow.
        if (std::isfinite(d) && std::trunc(d) == d && std::fabs(d) < 1e15)
            return qint64(d);
        return std::nullopt;
    }
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    bool ok = false;
    // The whole text must be a decimal integer: "7" gives 7, while "17.5" and "nine" leave ok
    // false.
    const qint64 parsed = row::valueText(value).toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

qint64 hourIn(const QJsonObject &row, const QString &key, qint64 fallback, qint64 low, qint64 high)
{
    // The fallback is applied before the clamp. With 8, 0 and 23, a missing hour gives 8, 30 gives
    // 23 and -3 gives 0.
    return std::clamp(wholeHour(row, key).value_or(fallback), low, high);
}

// Trimmed text; a missing or blank value gives the fallback.
QString trimmedOr(const QJsonObject &row, const QString &key, const QString &fallback)
{
    const QString value = row::text(row, key).value_or(QString()).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

Workspace Workspace::fromJson(const QJsonObject &row)
{
    Workspace ws;
    ws.id = row::valueText(row.value(QStringLiteral("id")));
    ws.name = trimmedOr(row, QStringLiteral("name"), ws.name);
    ws.color = trimmedOr(row, QStringLiteral("color"), ws.color);
    ws.icon = row::text(row, QStringLiteral("icon"));
    ws.createdAt = row::dateAsParsed(row, QStringLiteral("created_at"));
    // These fallbacks repeat the member defaults in the header, so change both together. Each hour
    // is clamped alone: a start of 20 with an end of 9 stays.
    ws.workStartHour = hourIn(row, QStringLiteral("work_start_hour"), 8, 0, 23);
    ws.workEndHour = hourIn(row, QStringLiteral("work_end_hour"), 18, 1, 24);
    ws.railStartHour = hourIn(row, QStringLiteral("rail_start_hour"), 0, 0, 23);
    ws.railEndHour = hourIn(row, QStringLiteral("rail_end_hour"), 24, 1, 24);
    return ws;
}

QJsonObject Workspace::toJson() const
{
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("color"), color},
        {QStringLiteral("icon"), rowout::orNull(icon)},
    };
}

Workspace Workspace::copyWith(const WorkspaceChanges &c) const
{
    Workspace ws = *this;
    ws.name = c.name.value_or(name);
    ws.color = c.color.value_or(color);
    ws.workStartHour = c.workStartHour.value_or(workStartHour);
    ws.workEndHour = c.workEndHour.value_or(workEndHour);
    ws.railStartHour = c.railStartHour.value_or(railStartHour);
    ws.railEndHour = c.railEndHour.value_or(railEndHour);
    ws.workDays = c.workDays.value_or(workDays);
    return ws;
}

} // namespace kirt
