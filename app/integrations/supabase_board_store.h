#pragma once

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
class SyncCoordinator;

// The organising data of a workspace in the backend (note folders, projects, tags, node
// comments) and the history the throughput and goal views read (free minutes of past work
// days, task completions). The user's small writes go through the sync guard.
class SupabaseBoardStore {
public:
    // client and sync default to the process's backend client and coordinator.
    explicit SupabaseBoardStore(BackendClient *client = nullptr, SyncCoordinator *sync = nullptr);

    // Note folders, addressed by workspace and name.
    QCoro::Task<QStringList> loadAreas(QString workspaceId);
    QCoro::Task<void> insertArea(QString workspaceId, QString name);
    QCoro::Task<void> updateArea(QString newName, QString currentName, QString workspaceId);
    QCoro::Task<void> deleteArea(QString workspaceId, QString name);

    QCoro::Task<QJsonArray> loadProjects(QString workspaceId);
    // Answers the row as stored.
    QCoro::Task<QJsonObject> upsertProject(QJsonObject row);
    QCoro::Task<void> deleteProject(QString id);

    // A backend without the tags table has no tags.
    QCoro::Task<QJsonArray> loadTags(QString workspaceId);
    QCoro::Task<void> upsertTag(QJsonObject row);
    QCoro::Task<void> deleteTag(QString id);

    QCoro::Task<QJsonArray> loadNodeComments(QString workspaceId);
    // Answers the row as stored.
    QCoro::Task<QJsonObject> upsertNodeComment(QJsonObject row);
    QCoro::Task<void> deleteNodeComment(QString id);

    // Day ("YYYY-MM-DD") → free minutes from the first day on; none on failure.
    QCoro::Task<std::optional<QMap<QString, qint64>>> loadWorkdayCapacity(QString workspaceId, QString firstDay);
    // Adds the days not stored yet; a stored day keeps its minutes. False on failure.
    QCoro::Task<bool> saveWorkdayCapacity(QString workspaceId, QMap<QString, qint64> minutesByDay);

    // The completions at or after start, in one request; none on failure.
    QCoro::Task<std::optional<QJsonArray>> loadTaskCompletions(QString workspaceId, QDateTime start);
    // Every completion counted for a goal, in pages; none on failure.
    QCoro::Task<std::optional<QJsonArray>> loadGoalCompletions(QString workspaceId);

private:
    BackendClient &client() const;
    SyncCoordinator &sync() const;
    QCoro::Task<bool> saveCapacityRows(QJsonArray rows);
    // All rows of the workspace, ordered by one column ascending, empty values last.
    QCoro::Task<QJsonArray> workspaceRows(QString table, QString workspaceId, QString orderColumn);
    // A write through the sync guard, with the payload the replay queue rebuilds it from.
    QCoro::Task<void> queued(QString kind, std::optional<QString> key, QJsonObject payload);

    QPointer<BackendClient> _client;
    QPointer<SyncCoordinator> _sync;
};

} // namespace kirt
