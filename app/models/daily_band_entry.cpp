/*
 * Writes a day plan as a JSON array or as compact text, reads both back, and makes changed copies
 * of an entry. Both writers go through orderedPlan and both readers through dailyBandFromJson, so
 * a key added to one side must be added to the other or it is lost on the next load.
 */
#include "models/daily_band_entry.h"

#include "models/row_codec.h"
#include "support/ordered_json.h"

#include <QJsonObject>

namespace kirt {

namespace {

// QJsonObject sorts its keys, so OrderedJson is used to keep the order of the inserts below, which
// becomes the order in the stored text.
OrderedJson orderedPlan(const QList<DailyBandEntry> &entries)
{
    OrderedJson out = OrderedJson::array();
    for (const DailyBandEntry &entry : entries) {
        OrderedJson object = OrderedJson::object();
        object.insert(QStringLiteral("id"), entry.id);
        object.insert(QStringLiteral("nb"), entry.notBeforeMin);
        // This asks whether a length is set, not whether it is above zero: a length of 0 is
        // written as "m":0 and reads back as 0.
        if (entry.minutes)
            object.insert(QStringLiteral("m"), *entry.minutes);
        if (entry.pinned)
            object.insert(QStringLiteral("p"), true);
        if (entry.doneMin)
            object.insert(QStringLiteral("d"), *entry.doneMin);
        out.append(std::move(object));
    }
    return out;
}

} // namespace

DailyBandEntry DailyBandEntry::copyWith(const DailyBandEntryChanges &c) const
{
    DailyBandEntry e = *this;
    e.notBeforeMin = c.notBeforeMin.value_or(notBeforeMin);
    e.pinned = c.pinned.value_or(pinned);
    if (c.clearDone)
        e.doneMin.reset();
    else if (c.doneMin)
        e.doneMin = c.doneMin;
    return e;
}

QJsonArray dailyBandToJson(const QList<DailyBandEntry> &entries)
{
    return orderedPlan(entries).toJsonValue().toArray();
}

QString dailyBandEncode(const QList<DailyBandEntry> &entries)
{
    return orderedPlan(entries).toJsonText();
}

QList<DailyBandEntry> dailyBandFromJson(const QJsonValue &value)
{
    QList<DailyBandEntry> out;
    for (const QJsonObject &object : row::identifiedObjects(value)) {
        DailyBandEntry entry;
        entry.id = object.value(QStringLiteral("id")).toString();
        entry.notBeforeMin = row::integerPart(object.value(QStringLiteral("nb"))).value_or(0);
        // No fallback here: a break without a length must stay none so that breakMinutes can
        // supply 15.
        entry.minutes = row::integerPart(object.value(QStringLiteral("m")));
        entry.pinned = object.value(QStringLiteral("p")) == QJsonValue(true);
        entry.doneMin = row::integerPart(object.value(QStringLiteral("d")));
        out.append(std::move(entry));
    }
    return out;
}

QList<DailyBandEntry> dailyBandDecode(const QString &text)
{
    return dailyBandFromJson(row::parseJsonText(text));
}

} // namespace kirt
