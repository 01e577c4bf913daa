/*
 * Edits a day plan, kept as a list whose order is the plan's order, and turns days and minutes
 * into texts and back. Placing an entry means taking out every entry of that id and adding one new
 * entry, so a move and a first drop share one path. The text functions do not depend on the edits.
 */
#include "functions/daily_band.h"

#include "functions/date_utils.h"

#include <QStringList>

#include <limits>

namespace kirt {

namespace {

QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QList<DailyBandEntry> dailyBandPlace(
    const QList<DailyBandEntry> &entries, const QString &id, const DailyBandPlacement &placement)
{
    // Without this the entry would be taken out first, its target row would no longer be found,
    // and it would land at the end.
    if (placement.beforeId == id)
        return entries;

    // The pointer refers into entries, which stays untouched while out is built. Should an id
    // occur twice, the last one counts.
    const DailyBandEntry *existing = nullptr;
    for (const DailyBandEntry &entry : entries) {
        if (entry.id == id)
            existing = &entry;
    }
    std::optional<qint64> minutes = placement.minutes;
    if (!minutes && existing)
        minutes = existing->minutes;

    QList<DailyBandEntry> out;
    out.reserve(entries.size() + 1);
    for (const DailyBandEntry &entry : entries) {
        if (entry.id != id)
            out.append(entry);
    }

    // For a pinned entry beforeId and notBeforeMin play no part; without atMin it keeps its
    // minute.
    if (existing && existing->pinned) {
        out.append({id, placement.atMin.value_or(existing->notBeforeMin), minutes, true, std::nullopt});
        return out;
    }
    // A beforeId that is not in the plan falls through to the append at the end.
    if (placement.beforeId) {
        for (qsizetype i = 0; i < out.size(); ++i) {
            if (out[i].id == *placement.beforeId) {
                out.insert(i, {id, out[i].notBeforeMin, minutes, false, std::nullopt});
                return out;
            }
        }
    }
    out.append({id, placement.notBeforeMin, minutes, false, std::nullopt});
    return out;
}

QList<DailyBandEntry> dailyBandRemove(const QList<DailyBandEntry> &entries, const QString &id)
{
    QList<DailyBandEntry> out;
    out.reserve(entries.size());
    for (const DailyBandEntry &entry : entries) {
        if (entry.id != id)
            out.append(entry);
    }
    return out;
}

QList<DailyBandEntry> dailyBandUpdate(const QList<DailyBandEntry> &entries, const QString &id,
    const std::function<DailyBandEntry(const DailyBandEntry &)> &change)
{
    QList<DailyBandEntry> out;
    out.reserve(entries.size());
    for (const DailyBandEntry &entry : entries)
        out.append(entry.id == id ? change(entry) : entry);
    return out;
}

QString dailyBandClock(qint64 minuteOfDay)
{
    return twoDigits(minuteOfDay / 60) + u':' + twoDigits(minuteOfDay % 60);
}

QString dailyBandDayStamp(const QDateTime &day)
{
    const QDate date = day.date();
    return QString::number(date.year()) + u'-' + QString::number(date.month()) + u'-' + QString::number(date.day());
}

QString dailyBandDbDay(const QDateTime &day)
{
    const QDate date = day.date();
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' + twoDigits(date.day());
}

std::optional<QDateTime> dailyBandDayOfStamp(const QString &stamp)
{
    // A minus sign would add an empty part, so negative numbers do not get through.
    const QStringList parts = stamp.split(u'-');
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        numbers[i] = parts[i].toInt(&ok, 10);
        if (!ok)
            return std::nullopt;
    }
    // Roll month and day over into the neighbouring months and years.
    const qint64 monthIndex = qint64(numbers[1]) - 1;
    // Flooring matters for month 0: "2025-0-10" has index -1, which gives year 2024 and month 12,
    // where plain division would leave month 0. Month 13 has index 12 and gives January 2026.
    const qint64 year = numbers[0] + floorDiv(monthIndex, 12);
    const int month = int(monthIndex - floorDiv(monthIndex, 12) * 12) + 1;
    // Tested before the cast to int, which could otherwise change the year.
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return std::nullopt;
    const QDate first(int(year), month, 1);
    if (!first.isValid())
        return std::nullopt;
    // Counting on from the first of the month rolls the day over: "2025-2-30" is 29 days after 1
    // February, 2 March.
    const QDate date = first.addDays(qint64(numbers[2]) - 1);
    if (!date.isValid())
        return std::nullopt;
    return localMidnight(date);
}

} // namespace kirt
