#pragma once

#include "support/liveness.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// The user's own work and time-rail hours in one workspace.
struct WorkspaceHours {
    int workStartHour = 8;
    int workEndHour = 18;
    int railStartHour = 0;
    int railEndHour = 24;
    QList<int> workDays {1, 2, 3, 4, 5}; // 1 = Monday … 7 = Sunday
};

// The workspaces the user belongs to: loading them, the guarantee of a personal workspace,
// creating, renaming and deleting one, and the user's own hours per workspace.
class SupabaseWorkspaceStore {
public:
    // client defaults to the process's backend client.
    explicit SupabaseWorkspaceStore(BackendClient *client = nullptr);

    // The workspace rows of the user's memberships, oldest first; empty without a user.
    QCoro::Task<QJsonArray> loadWorkspaces();
    // The workspace of the oldest membership, made by the backend when there is none; tried
    // three times (after 400 and 800 ms). None without a user.
    QCoro::Task<std::optional<QString>> ensurePersonalWorkspace();
    // The created row, or none when the backend answered none.
    QCoro::Task<std::optional<QJsonObject>> createWorkspace(
        QString name, QString color, std::optional<QString> icon = std::nullopt);
    // Writes the row's columns but "id" to the workspace of that id.
    QCoro::Task<void> updateWorkspace(QJsonObject row);
    QCoro::Task<void> deleteWorkspace(QString id);

    // Workspace id → the user's settings row of it; none without a user or on failure.
    QCoro::Task<std::optional<QMap<QString, QJsonObject>>> loadWorkspaceUserSettings();
    // False without a user or on failure.
    QCoro::Task<bool> saveWorkspaceUserSettings(QString workspaceId, WorkspaceHours hours);

private:
    BackendClient &client() const;

    QPointer<BackendClient> _client;
    // Last, so that it dies first: the workspaces are read in two requests.
    Liveness _liveness;
};

} // namespace kirt
