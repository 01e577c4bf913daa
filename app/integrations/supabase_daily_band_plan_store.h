#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class SyncCoordinator;

// The user's day plans in the backend: one row per workspace, user and day, holding the
// planned entries, the released and ticked-off meetings, the day's log and its review. Plan
// and review are written apart, each leaving the other's columns as they are.
//
// Both writes pass the sync guard: a failed one is tried once more and, unless the backend
// refused it, waits in the replay queue (also across a restart) under its day, where a later
// write of the same day replaces it.
class SupabaseDailyBandPlanStore {
public:
    // The kinds of the two writes in the replay queue.
    static const QString planWriteKind;
    static const QString reviewWriteKind;

    // client and sync default to the process's backend client and sync coordinator.
    explicit SupabaseDailyBandPlanStore(BackendClient *client = nullptr, SyncCoordinator *sync = nullptr);

    // The plans from firstDay ("YYYY-MM-DD") on; none on failure.
    QCoro::Task<std::optional<QJsonArray>> loadDailyBandPlans(QString workspaceId, QString firstDay);
    // The plan of one day, none when there is no row; a failure reaches the caller.
    QCoro::Task<std::optional<QJsonObject>> loadDailyBandPlanOf(QString workspaceId, QString day);
    // False without a signed-in user or on failure (a failure the backend may still take later
    // is queued for replay all the same).
    QCoro::Task<bool> saveDailyBandPlan(QString workspaceId, QString day, QJsonArray entries, QStringList released,
        QStringList checked, QJsonArray log);
    QCoro::Task<bool> saveDayReview(
        QString workspaceId, QString day, std::optional<QString> note, std::optional<QDateTime> reviewedAt);

    static const QString planColumns;

private:
    BackendClient &client() const;
    SyncCoordinator &sync() const;
    QCoro::Task<bool> upsertPlanRow(QJsonObject row, QString kind, QString failureLog);

    QPointer<BackendClient> _client;
    SyncCoordinator *_sync = nullptr;
};

} // namespace kirt
