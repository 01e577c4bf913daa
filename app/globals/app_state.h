#pragma once

#include "globals/appearance_state.h"
#include "globals/late.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <exception>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kirt {

class AccountController;
class AppMessenger;
class BackendClient;
class SupabaseAccountStore;
class SupabasePreferencesStore;
class SupabaseWorkspaceStore;
class WorkspaceController;
class SupabaseBoardStore;
class SupabaseDailyBandPlanStore;
class SupabaseNodeStore;
class SupabaseTaskSessionStore;
class SyncCoordinator;
class WriteTrackingNodeStore;
struct StateCallbacks;

// The process-wide services the application state reads but does not own; each defaults to
// the process's own.
struct AppStateServices {
    BackendClient *client = nullptr;
    SyncCoordinator *sync = nullptr;
    AppMessenger *messenger = nullptr;
};

// The application state: the one object through which every view reads the user's data and
// applies every action. It owns the backend stores and the in-memory sub-states, and creates
// each controller on first use, handing it stores, sub-states and callbacks into the state
// (StateCallbacks), never the state itself. Views rebuild when `changed` fires; however many
// changes one synchronous run makes, it fires once, on the next turn of the event loop.
//
// The members named with a leading underscore are the state's own working parts; they are
// public because the state's operations are spread over several files and the controllers'
// callbacks forward to them.
class AppState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(bool isGerman READ isGerman NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QColor dangerColor READ dangerColor NOTIFY changed)
    Q_PROPERTY(QColor successColor READ successColor NOTIFY changed)
public:
    static constexpr qsizetype errorLogCapacity = 50;

    using Services = AppStateServices;

    explicit AppState(Services services = {}, QObject *parent = nullptr);
    ~AppState() override;

    // The state the app root created. Code that runs where none has been created yet gets one
    // built on the spot, and every later call the same: the process never holds two live
    // states, which would both answer auth changes and deep links.
    static AppState *of();
    static AppState *create(QQmlEngine *, QJSEngine *);

    // --- Change notification
    // Schedules one `changed` for the next turn of the event loop; nothing after dispose.
    void _notify();
    void dispose();
    bool isDisposed() const { return _disposed; }

    // --- Errors and messages
    // Logs the failed step (the last 50 lines are kept); with a user key, also shows the key's
    // text as the danger snack bar and notifies. Without a key nothing reaches the user.
    void _reportError(const QString &where, const QString &error, const std::optional<QString> &userKey = std::nullopt);
    void _reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = std::nullopt);
    void _reportError(const QString &where, const std::exception &error, const std::optional<QString> &userKey = std::nullopt);
    const QStringList &errorLog() const { return _errorLog; }
    // The translation key of the last error shown to the user.
    const std::optional<QString> &lastError() const { return _lastErrorKey; }
    QString lastErrorText() const { return _lastErrorKey.value_or(QString()); }
    // Stores the key; a key that is not blank shows its text as the danger snack bar when a
    // messenger host is mounted. Does not notify.
    void _lastError(const std::optional<QString> &key);
    // Shows the text unchanged as the success snack bar when a messenger host is mounted.
    void _showInfo(const QString &text);

    // --- Texts
    // The text to show in the current language. With an English text and a key the table
    // lacks, the key itself is the German text, so views may pass either a key or a German
    // and English pair. `english` unset means none was passed.
    Q_INVOKABLE QString tr(const QString &key, const QString &english = QString()) const;
    QString language() const { return _language; }
    bool isGerman() const { return _language == QStringLiteral("de"); }
    // Until the settings controller keeps the language, the state keeps it.
    void setLanguage(const QString &code);

    // --- Identity and device key prefixes, computed at every call
    QString _currentUserIdOrEmpty() const;
    QString _userPrefix() const;
    QString _userKey(const QString &key) const;
    QString _wsPrefix() const;

    // --- Session
    const std::optional<QString> &activeWorkspaceId() const { return _activeWorkspaceId; }
    void _setActiveWorkspaceId(const std::optional<QString> &id);
    qint64 loadGeneration() const { return _loadGeneration; }
    const std::optional<QString> &sessionUserId() const { return _sessionUserId; }
    bool isLoading() const { return _isLoading; }

    // --- Appearance
    AppearanceState &appearance() { return _appearance; }
    const AppearanceState &appearance() const { return _appearance; }
    QColor dangerColor() const { return _appearance.dangerColor(); }
    QColor successColor() const { return _appearance.successColor(); }

    // --- Lists and settings kept on the device
    const QStringList &noteFolders() const { return _noteFolders; }
    const QHash<QString, QString> &groupTitles() const { return _groupTitles; }
    const QHash<QString, int> &groupColumns() const { return _groupColumns; }

    // --- Stores
    WriteTrackingNodeStore &nodeStore() { return *_nodeStore; }
    SupabaseBoardStore &boardStore() { return *_boardStore; }
    SupabaseDailyBandPlanStore &bandPlanStore() { return *_bandPlanStore; }
    SupabaseTaskSessionStore &taskSessionStore() { return *_taskSessionStore; }
    BackendClient *client() const;
    SyncCoordinator &sync() const;

    // --- Controllers
    // The callbacks that every controller receives, each forwarding to this state. Controllers
    // are members of type Late<…> built from a factory that passes these callbacks plus the
    // stores and sub-states the controller needs.
    StateCallbacks sharedCallbacks();

    // --- Account and workspaces
    SupabaseAccountStore &accountStore() { return *_accountStore; }
    SupabaseWorkspaceStore &workspaceStore() { return *_workspaceStore; }
    AccountController &accountController() { return _accountCtl.get(); }
    WorkspaceController &workspaceController() { return _workspaceCtl.get(); }

signals:
    // The state changed; views re-read what they show.
    void changed();

private:
    void _appendErrorLine(const QString &where, const QString &error);
    AppMessenger &messenger() const;

    Services _services;

    // Stores, in the order they are created. The mail, calendar, plan and preferences stores
    // join between the board and the day-plan store, the workspace and account stores between
    // the day-plan and the task-session store.
    std::unique_ptr<SupabaseNodeStore> _backendNodeStore;
    std::unique_ptr<WriteTrackingNodeStore> _nodeStore;
    std::unique_ptr<SupabaseBoardStore> _boardStore;
    std::unique_ptr<SupabaseDailyBandPlanStore> _bandPlanStore;
    std::unique_ptr<SupabaseTaskSessionStore> _taskSessionStore;

    bool _notifyScheduled = false;
    bool _disposed = false;
    QStringList _errorLog;
    AppearanceState _appearance;
    QString _language = QStringLiteral("de");
    std::optional<QString> _activeWorkspaceId;
    std::optional<QString> _lastErrorKey;
    bool _isLoading = false;
    std::optional<QString> _sessionUserId;
    qint64 _loadGeneration = 0;
    QStringList _noteFolders {QStringLiteral("General Notes")};
    QHash<QString, QString> _groupTitles;
    QHash<QString, int> _groupColumns;

    // The controllers, each a Late<…> built with sharedCallbacks() and its own extra
    // callbacks, are declared here as their classes arrive.

    // Account and workspaces: their stores and their controllers.
    std::unique_ptr<SupabaseWorkspaceStore> _workspaceStore;
    std::unique_ptr<SupabaseAccountStore> _accountStore;
    std::unique_ptr<SupabasePreferencesStore> _prefsStore;
    Late<AccountController> _accountCtl;
    Late<WorkspaceController> _workspaceCtl;

    static QPointer<AppState> _instance;
};

} // namespace kirt
