#pragma once

#include "models/daily_band_entry.h"
#include "models/day_log_entry.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// What a merge of backend rows did: the stamps of every row with a readable day, and whether
// any row replaced what memory held.
struct DailyBandMerge {
    QSet<QString> days;
    bool changed = false;
};

// Everything the daily plan knows about single days, in memory: planned entries, meetings
// released for planning and ticked off, the day log, the review, and when this device last
// changed a day. It reads neither the device nor the backend itself; the controller hands it
// the device copy on a first read and writes both copies. Entries are never removed: keys carry
// user and workspace, so another user's or workspace's days simply wait unreachable.
class DailyBandStore {
public:
    // The device keys of a day: the day-plan prefix ("u_<user>_daily_band_"), the workspace part
    // (the workspace id, or "none") and the day's stamp ("2025-3-5").
    static QString planKey(const QString &prefix, const QString &workspace, const QString &stamp);
    static QString releasedKey(const QString &prefix, const QString &workspace, const QString &stamp);
    static QString checkedKey(const QString &prefix, const QString &workspace, const QString &stamp);
    static QString logKey(const QString &prefix, const QString &workspace, const QString &stamp);

    // The memory copy under the key; on a first read the device copy (none when the device has
    // nothing), decoded, remembered and returned. Broken device text reads as empty and stays
    // so until the key is stored anew.
    QList<DailyBandEntry> planOf(const QString &key, const std::optional<QString> &deviceText);
    QSet<QString> releasedOf(const QString &key, const std::optional<QStringList> &deviceList);
    QSet<QString> checkedOf(const QString &key, const std::optional<QStringList> &deviceList);
    QList<DayLogEntry> logOf(const QString &key, const std::optional<QString> &deviceText);

    // Records now as the time this device last changed the workspace's day.
    void markTouched(const QString &workspaceId, const QString &stamp);

    // Counts a review change of this device (note or closing) that is on its way to the backend
    // under the day's plan key, and its arrival.
    void reviewSent(const QString &key);
    void reviewArrived(const QString &key);

    // Merges rows of "daily_band_plans" of the workspace, in order: a row replaces the day in
    // memory unless this device changed the day at or after the row's "updated_at" (or the row
    // has none); its review is taken unless a review change of this device is still on its way,
    // which then sends what memory holds.
    DailyBandMerge mergeServerRows(const QJsonArray &rows, const QString &prefix, const QString &workspaceId);
    // A plan upload of this device that waits in the replay queue, read back after a restart:
    // unless the day was changed here in this run (memory is newer then), its plan goes into
    // memory and the day counts as changed here at the row's time, so an older backend row
    // cannot replace it. Answers the day's stamp when it was taken.
    std::optional<QString> takePendingPlan(const QJsonObject &row, const QString &prefix, const QString &workspaceId);
    // Copies the row's note and reviewed time into memory under the day's plan key.
    void takeReviewOf(const QJsonObject &row, const QString &prefix, const QString &workspaceId, const QString &stamp);

    // The keys among keys that begin with prefix and end in a stamp that does not read as a day,
    // or in one before cutoff; in the order given.
    static QStringList staleKeys(const QStringList &keys, const QString &prefix, const QDate &cutoff);

    // The memory, by key (touchedAt by workspace id, "_" and stamp).
    QHash<QString, QList<DailyBandEntry>> plans;
    QHash<QString, QSet<QString>> released;
    QHash<QString, QSet<QString>> checked;
    QHash<QString, QList<DayLogEntry>> logs;
    QHash<QString, std::optional<QString>> notes;
    QHash<QString, std::optional<QDateTime>> reviewedAt;
    QHash<QString, QDateTime> touchedAt;
    QHash<QString, int> reviewsOnTheirWay;
};

} // namespace kirt
