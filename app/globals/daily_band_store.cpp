/*
 * Keeps each day's plan, released and ticked meetings, log and review in hash maps, and settles
 * which side wins when a backend row meets a local change. Reads fill a missing key from the
 * device copy and afterwards answer from memory. Merged rows and pending uploads write into the
 * same maps; touchedAt guards plan, meetings and log, while reviewsOnTheirWay guards the review.
 * The guards only work if markTouched and reviewSent have run before the next merge, and if one
 * reviewArrived follows for each reviewSent.
 */
#include "globals/daily_band_store.h"

#include "functions/daily_band.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QJsonValue>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Workspace id and stamp without the device prefix. markTouched, takePendingPlan and
// mergeServerRows must pass the same two parts to meet on one touchedAt entry.
QString touchKey(const QString &workspaceId, const QString &stamp)
{
    return workspaceId + u'_' + stamp;
}

// The strings of a JSON list; anything else in it is dropped, and a value that is not a list
// gives an empty set.
QSet<QString> stringSet(const QJsonValue &value)
{
    QSet<QString> strings;
    if (!value.isArray())
        return strings;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            strings.insert(item.toString());
    }
    return strings;
}

// A row's column as text; a value of another type in its text form.
QString textOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isUndefined() || value.isNull())
        return QString();
    return value.toVariant().toString();
}

// A missing time and an unreadable one both give none, and the callers differ on it:
// takePendingPlan falls back to now, while mergeServerRows lets a touched day win.
std::optional<QDateTime> timeOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

} // namespace

// The common prefix lets staleKeys match all four kinds of key with one test, and the stamp must
// stay last, behind an underscore, because it is cut off there.
QString DailyBandStore::planKey(const QString &prefix, const QString &workspace, const QString &stamp)
{
    return prefix + workspace + u'_' + stamp;
}

QString DailyBandStore::releasedKey(const QString &prefix, const QString &workspace, const QString &stamp)
{
    return prefix + u"open_"_s + workspace + u'_' + stamp;
}

QString DailyBandStore::checkedKey(const QString &prefix, const QString &workspace, const QString &stamp)
{
    return prefix + u"checked_"_s + workspace + u'_' + stamp;
}

QString DailyBandStore::logKey(const QString &prefix, const QString &workspace, const QString &stamp)
{
    return prefix + u"log_"_s + workspace + u'_' + stamp;
}

QList<DailyBandEntry> DailyBandStore::planOf(const QString &key, const std::optional<QString> &deviceText)
{
    auto it = plans.constFind(key);
    // A miss is remembered even without device text, as an empty plan, so deviceText counts only
    // on the first read of a key. The iterator is replaced by the one insert returns, since
    // inserting can invalidate the old one.
    if (it == plans.cend())
        it = plans.insert(key, dailyBandDecode(deviceText.value_or(QString())));
    return *it;
}

QSet<QString> DailyBandStore::releasedOf(const QString &key, const std::optional<QStringList> &deviceList)
{
    auto it = released.constFind(key);
    if (it == released.cend()) {
        const QStringList list = deviceList.value_or(QStringList());
        it = released.insert(key, QSet<QString>(list.cbegin(), list.cend()));
    }
    return *it;
}

QSet<QString> DailyBandStore::checkedOf(const QString &key, const std::optional<QStringList> &deviceList)
{
    auto it = checked.constFind(key);
    if (it == checked.cend()) {
        const QStringList list = deviceList.value_or(QStringList());
        it = checked.insert(key, QSet<QString>(list.cbegin(), list.cend()));
    }
    return *it;
}

QList<DayLogEntry> DailyBandStore::logOf(const QString &key, const std::optional<QString> &deviceText)
{
    auto it = logs.constFind(key);
    if (it == logs.cend())
        it = logs.insert(key, dayLogDecode(deviceText.value_or(QString())));
    return *it;
}

void DailyBandStore::markTouched(const QString &workspaceId, const QString &stamp)
{
    // Overwrites an earlier time, so the latest change of the day is the one compared with a row.
    touchedAt.insert(touchKey(workspaceId, stamp), clockNow());
}

void DailyBandStore::reviewSent(const QString &key)
{
    // A key not counted yet starts at 0, so the first call makes it 1.
    ++reviewsOnTheirWay[key];
}

void DailyBandStore::reviewArrived(const QString &key)
{
    const auto it = reviewsOnTheirWay.find(key);
    // The entry has to go at zero because mergeServerRows asks only whether the key exists. After
    // two sends, one arrival leaves 1 and the review stays held; an arrival without an entry does
    // nothing.
    if (it != reviewsOnTheirWay.end() && --*it <= 0)
        reviewsOnTheirWay.erase(it);
}

void DailyBandStore::takeReviewOf(
    const QJsonObject &row, const QString &prefix, const QString &workspaceId, const QString &stamp)
{
    const QString key = planKey(prefix, workspaceId, stamp);
    const QJsonValue note = row.value(u"note"_s);
    // A note that is not text is stored as none and so replaces an older note, while an empty text
    // stays an empty text.
    notes.insert(key, note.isString() ? std::optional<QString>(note.toString()) : std::nullopt);
    reviewedAt.insert(key, timeOf(row.value(u"reviewed_at"_s)));
}

std::optional<QString> DailyBandStore::takePendingPlan(
    const QJsonObject &row, const QString &prefix, const QString &workspaceId)
{
    const std::optional<QDateTime> parsed = parseIsoDateTime(textOf(row.value(u"day"_s)));
    if (!parsed)
        return std::nullopt;
    const QString stamp = dailyBandDayStamp(QDateTime(parsed->date(), QTime(0, 0)));
    const QString touch = touchKey(workspaceId, stamp);
    // Comes before the first write, so a refused row leaves memory as it was. A day taken from an
    // earlier pending row counts as touched too, so the first of several rows for one day wins.
    if (touchedAt.contains(touch))
        return std::nullopt;
    touchedAt.insert(touch, timeOf(row.value(u"updated_at"_s)).value_or(clockNow()));
    plans.insert(planKey(prefix, workspaceId, stamp), dailyBandFromJson(row.value(u"entries"_s)));
    released.insert(releasedKey(prefix, workspaceId, stamp), stringSet(row.value(u"released"_s)));
    checked.insert(checkedKey(prefix, workspaceId, stamp), stringSet(row.value(u"checked"_s)));
    logs.insert(logKey(prefix, workspaceId, stamp), dayLogFromJson(row.value(u"log"_s)));
    return stamp;
}

DailyBandMerge DailyBandStore::mergeServerRows(const QJsonArray &rows, const QString &prefix, const QString &workspaceId)
{
    DailyBandMerge merge;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const std::optional<QDateTime> parsed = parseIsoDateTime(textOf(row.value(u"day"_s)));
        if (!parsed)
            continue;
        const QDateTime day(parsed->date(), QTime(0, 0));
        const QString stamp = dailyBandDayStamp(day);
        // Noted before both guards, so a day whose plan and review stay as they are is still
        // reported.
        merge.days.insert(stamp);
        // A review changed here and not yet sent reads memory when its turn comes: a row loaded
        // meanwhile must not put the older review back under it.
        if (!reviewsOnTheirWay.contains(planKey(prefix, workspaceId, stamp)))
            takeReviewOf(row, prefix, workspaceId, stamp);

        // A change made here at or after the row's time wins over it: the upload of that change
        // is on its way, or waits in the replay queue.
        const auto touched = touchedAt.constFind(touchKey(workspaceId, stamp));
        const std::optional<QDateTime> updatedAt = timeOf(row.value(u"updated_at"_s));
        // With a change here at 10:00:05, a row of 10:00:03 is skipped and one of 10:00:09 goes
        // through; equal times keep memory. A day never touched takes the row whatever its time.
        if (touched != touchedAt.cend() && (!updatedAt || *touched >= *updatedAt))
            continue;

        plans.insert(planKey(prefix, workspaceId, stamp), dailyBandFromJson(row.value(u"entries"_s)));
        released.insert(releasedKey(prefix, workspaceId, stamp), stringSet(row.value(u"released"_s)));
        checked.insert(checkedKey(prefix, workspaceId, stamp), stringSet(row.value(u"checked"_s)));
        // Only a missing column keeps the log in memory; a value that is no list is still decoded
        // and stored.
        if (row.contains(u"log"_s))
            logs.insert(logKey(prefix, workspaceId, stamp), dayLogFromJson(row.value(u"log"_s)));
        merge.changed = true;
    }
    return merge;
}

QStringList DailyBandStore::staleKeys(const QStringList &keys, const QString &prefix, const QDate &cutoff)
{
    QStringList stale;
    for (const QString &key : keys) {
        if (!key.startsWith(prefix))
            continue;
        // Stamps are joined with hyphens, so the last underscore is where the stamp begins,
        // whatever stands before it: "log_none_2025-3-9" gives "2025-3-9".
        const std::optional<QDateTime> day = dailyBandDayOfStamp(key.mid(key.lastIndexOf(u'_') + 1));
        // The cutoff day itself is kept.
        if (!day || day->date() < cutoff)
            stale.append(key);
    }
    return stale;
}

} // namespace kirt
