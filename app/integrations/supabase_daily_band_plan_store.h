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

// The user's day plans in the backend: one row per workspace, user and day, holding the
// planned entries, the released and ticked-off meetings, the day's log and its review. Plan
// and review are written apart, each leaving the other's columns as they are.
class SupabaseDailyBandPlanStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseDailyBandPlanStore(BackendClient *client = nullptr);

    // The plans from firstDay ("YYYY-MM-DD") on; none on failure.
    QCoro::Task<std::optional<QJsonArray>> loadDailyBandPlans(QString workspaceId, QString firstDay);
    // The plan of one day, none when there is no row; a failure reaches the caller.
    QCoro::Task<std::optional<QJsonObject>> loadDailyBandPlanOf(QString workspaceId, QString day);
    // False without a signed-in user or on failure.
    QCoro::Task<bool> saveDailyBandPlan(QString workspaceId, QString day, QJsonArray entries, QStringList released,
        QStringList checked, QJsonArray log);
    QCoro::Task<bool> saveDayReview(
        QString workspaceId, QString day, std::optional<QString> note, std::optional<QDateTime> reviewedAt);

    static const QString planColumns;

private:
    BackendClient &client() const;
    QCoro::Task<bool> upsertPlanRow(QJsonObject row, QString failureLog);

    QPointer<BackendClient> _client;
};

} // namespace kirt
