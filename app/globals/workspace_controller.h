#pragma once

#include "models/workspace.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class SupabaseWorkspaceStore;

// What the workspace controller asks of the application state. Every callback reads the
// state when it is called. The switches, the account reload, the cache drop and the settings'
// work hours may be left empty while the parts behind them are not there; the controller then
// skips that step.
struct WorkspaceControllerCallbacks {
    std::function<void()> notify;
    // Logs a failed step; this controller never shows its failures through it.
    std::function<void(const QString &where, const std::exception_ptr &error)> reportError;
    // Shows the key's text as the danger snack bar.
    std::function<void(const std::optional<QString> &key)> setLastError;
    std::function<std::optional<QString>()> activeWorkspaceId;
    // Bumped by every sign-in, sign-out and switch: a read that began before it is dropped.
    std::function<qint64()> loadGeneration;
    // Writes the state's active workspace id, nothing more.
    std::function<void(const std::optional<QString> &id)> setActiveWorkspaceId;
    // The state's workspace switch.
    std::function<QCoro::Task<void>(QString id)> switchWorkspace;
    // The switch after a delete: runs even while another switch is under way.
    std::function<QCoro::Task<void>(QString id)> switchAfterDelete;
    // Reloads the calendar accounts and the account links.
    std::function<QCoro::Task<void>()> reloadAccountsAndLinks;
    // Drops the throughput and today-fitting caches, which depend on the work hours and days.
    std::function<void()> dropCapacityCaches;
    // The user-wide work hours kept with the settings: read as the fallback without an active
    // workspace, written (with the work-day minutes) when the active workspace's hours change,
    // then saved to the device and, when signed in, to the cloud row.
    std::function<int()> preferredWorkStartHour;
    std::function<int()> preferredWorkEndHour;
    std::function<void(int startHour, int endHour, int workDayMinutes)> setPreferredWorkHours;
    std::function<void()> savePreferences;
};

// The workspaces the signed-in user belongs to, the personal one among them, and the user's
// own work hours, work days and time-rail hours per workspace. Those settings live in memory
// on the records, on the device under keys per workspace, and in the backend's per-user
// settings table; the device values stand in while the table has no row for a workspace.
class WorkspaceController : public QObject {
    Q_OBJECT
public:
    WorkspaceController(SupabaseWorkspaceStore &store, WorkspaceControllerCallbacks callbacks, QObject *parent = nullptr);
    ~WorkspaceController() override;

    // Oldest first; replaced whole on every change.
    const QList<Workspace> &workspaces() const { return _workspaces; }
    const std::optional<QString> &personalWorkspaceId() const { return _personalWorkspaceId; }
    void setPersonalWorkspaceId(const std::optional<QString> &id) { _personalWorkspaceId = id; }

    // The loaded workspace of the active id, else the first loaded one, else none.
    std::optional<Workspace> activeWorkspace() const;
    int workStartHour() const;
    int workEndHour() const;
    int railStartHour() const;
    int railEndHour() const;
    QList<int> workDays() const;

    // --- The active workspace on the device
    std::optional<QString> readStoredWorkspaceId() const;
    void storeActiveWorkspaceId();

    // Reloads the list and reconciles each workspace's settings between the backend row and
    // the device. Does not notify; failures are logged only.
    QCoro::Task<void> loadWorkspaces();

    // The new workspace (already switched to), or none.
    QCoro::Task<std::optional<Workspace>> createWorkspace(QString name, QString color);
    // Renames, recolours or changes the icon; the new values stay in memory if the save fails.
    QCoro::Task<void> updateWorkspace(Workspace workspace);
    // Refuses the personal workspace and the last one.
    QCoro::Task<void> deleteWorkspace(QString id);

    // --- The user's settings of the active workspace (clamped; nothing without one)
    void toggleWorkDay(int weekday);
    void setWorkspaceWorkDays(const QList<int> &days);
    void setWorkspaceWorkHours(int startHour, int endHour);
    void setWorkStartHour(int startHour);
    void setWorkEndHour(int endHour);
    void setWorkspaceRailRange(int startHour, int endHour);

    // Sends the workspace's settings row in the background. Sends for one workspace never
    // overlap: a change made while one is under way is sent once more when it ends, so the
    // backend always ends with the newest values.
    void _pushWorkspaceSettings(const QString &id);
    bool hasPendingPushes() const { return !_pushing.isEmpty(); }

    // The device keys of a workspace's settings.
    static QString workStartHourKey(const QString &id);
    static QString workEndHourKey(const QString &id);
    static QString railStartHourKey(const QString &id);
    static QString railEndHourKey(const QString &id);
    static QString workDaysKey(const QString &id);
    static inline const QString activeWorkspaceKey = QStringLiteral("active_workspace_id");

signals:
    // Every settings push has ended.
    void pushesSettled();

private:
    QCoro::Task<void> _sendWorkspaceSettings(QString id);
    void reportError(const QString &where, const std::exception_ptr &error);
    void replaceWorkspace(const Workspace &workspace);
    // Lays clamped work hours (or, with rail, time-rail hours) over the active workspace, on
    // the device and, in the background, on the backend.
    void applyActiveHours(int startHour, int endHour, bool rail);

    SupabaseWorkspaceStore &_store;
    WorkspaceControllerCallbacks _callbacks;
    QList<Workspace> _workspaces;
    std::optional<QString> _personalWorkspaceId;
    QSet<QString> _pushing;
    QSet<QString> _pushAgain;
};

} // namespace kirt
