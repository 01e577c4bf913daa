/*
 * Writes a day log as a JSON array or as compact text, reads both back, and makes changed copies
 * of a line. One builder serves both writers and one parser both readers. Values equal to a
 * default are mostly left out when writing, so the reader has to restore exactly those defaults
 * for a log to survive the round trip.
 */
#include "models/day_log_entry.h"

#include "models/row_codec.h"
#include "support/ordered_json.h"

#include <QJsonObject>

#include <algorithm>

namespace kirt {

namespace {

// The order of the inserts is the key order of the stored text, so moving one changes what
// dayLogEncode returns.
OrderedJson orderedLog(const QList<DayLogEntry> &log)
{
    OrderedJson out = OrderedJson::array();
    for (const DayLogEntry &entry : log) {
        OrderedJson object = OrderedJson::object();
        object.insert(QStringLiteral("id"), entry.id);
        object.insert(QStringLiteral("a"), entry.addedMin);
        // A removal at minute 0 is a real time and is written, whereas a carry count of 0 is left
        // out.
        if (entry.removedMin)
            object.insert(QStringLiteral("r"), *entry.removedMin);
        if (entry.carried > 0)
            object.insert(QStringLiteral("c"), entry.carried);
        if (entry.moved)
            object.insert(QStringLiteral("mv"), true);
        if (entry.parked)
            object.insert(QStringLiteral("pk"), true);
        out.append(std::move(object));
    }
    return out;
}

} // namespace

DayLogEntry DayLogEntry::copyWith(const DayLogEntryChanges &c) const
{
    DayLogEntry e = *this;
    if (c.clearRemoved)
        e.removedMin.reset();
    else if (c.removedMin)
        e.removedMin = c.removedMin;
    // The count is not checked here. A copy given -1 keeps it in memory, is written without "c"
    // and reads back as 0.
    e.carried = c.carried.value_or(carried);
    e.moved = c.moved.value_or(moved);
    e.parked = c.parked.value_or(parked);
    return e;
}

QJsonArray dayLogToJson(const QList<DayLogEntry> &log)
{
    return orderedLog(log).toJsonValue().toArray();
}

QString dayLogEncode(const QList<DayLogEntry> &log)
{
    return orderedLog(log).toJsonText();
}

QList<DayLogEntry> dayLogFromJson(const QJsonValue &value)
{
    QList<DayLogEntry> out;
    for (const QJsonObject &object : row::identifiedObjects(value)) {
        DayLogEntry entry;
        entry.id = object.value(QStringLiteral("id")).toString();
        entry.addedMin = row::integerPart(object.value(QStringLiteral("a"))).value_or(0);
        entry.removedMin = row::integerPart(object.value(QStringLiteral("r")));
        // A count of carry-overs below zero means none; it is stored only when above zero.
        entry.carried = std::max<qint64>(0, row::integerPart(object.value(QStringLiteral("c"))).value_or(0));
        // A missing key gives an undefined value, which is not equal to true, so the flag stays
        // false.
        entry.moved = object.value(QStringLiteral("mv")) == QJsonValue(true);
        entry.parked = object.value(QStringLiteral("pk")) == QJsonValue(true);
        out.append(std::move(entry));
    }
    return out;
}

QList<DayLogEntry> dayLogDecode(const QString &text)
{
    return dayLogFromJson(row::parseJsonText(text));
}

} // namespace kirt
