#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/mfa_service.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/supabase_workspace_store.h"
#include "integrations/write_tracking_node_store.h"
#include "support/clock.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "integrations/sync_coordinator.h"

#include <QCoroTask>
#include <QGuiApplication>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {

namespace {

// How long a workspace switch waits for a running load before loading the new workspace.
constexpr int switchWaitSteps = 50;
constexpr std::chrono::milliseconds switchWaitStep {100};

// The user's "user_preferences" row, read while the workspaces load. A failed read is
// reported and tells the caller to apply neither the row nor the first-load defaults.
struct PreferencesRead {
    std::optional<QJsonObject> row;
    bool failed = false;
};

QCoro::Task<PreferencesRead> readPreferences(QPointer<AppState> state, QString userId)
{
    PreferencesRead read;
    try {
        read.row = co_await state->preferencesStore().loadUserPreferences(userId);
    } catch (...) {
        read.failed = true;
        if (state)
            state->_reportError(u"loading user preferences"_s, std::current_exception());
    }
    co_return read;
}

} // namespace

void AppState::startSession()
{
    if (_sessionStarted)
        return;
    _sessionStarted = true;
    BackendClient *backend = client();
    if (!backend)
        return;
    _initOfflineSync();
    if (auto *gui = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState appState) {
            if (appState == Qt::ApplicationActive)
                handleApplicationResumed();
        });
    }
    connect(backend, &BackendClient::authStateChanged, this,
        [this](AuthChangeEvent event) { _onAuthStateChanged(int(event)); });
    try {
        if (backend->session()) {
            if (!MfaService::isChallengePending(backend)) {
                _sessionUserId = backend->userId();
                _loadUserData();
            }
            accountController().dropSessionOfDeletedAccount();
        }
    } catch (...) {
        _reportError(u"_initSupabaseAuth"_s, std::current_exception());
    }
}

void AppState::_onAuthStateChanged(int eventValue)
{
    if (_disposed)
        return;
    const auto event = AuthChangeEvent(eventValue);
    const BackendClient *backend = client();
    if (!backend || !backend->session()) {
        _sessionUserId.reset();
        _clearLocalData();
        return;
    }
    const QString userId = backend->userId();
    if (event == AuthChangeEvent::TokenRefreshed || event == AuthChangeEvent::UserUpdated)
        return;
    if (_sessionUserId == userId || MfaService::isChallengePending(backend))
        return;
    _sessionUserId = userId;
    _loadUserData();
}

QCoro::Task<void> AppState::_loadUserData(bool silent)
{
    if (_loadingUserData)
        co_return;
    const QPointer<AppState> self(this);
    _loadingUserData = true;
    _isLoading = true;
    const qint64 generation = _loadGeneration;
    const BackendClient *backend = client();
    if (!backend || !backend->session() || backend->userId().isEmpty()) {
        _loadingUserData = false;
        _isLoading = false;
        co_return;
    }
    const QJsonObject user = backend->session()->user;
    const QString userId = backend->userId();
    if (!silent) {
        _lastError(std::nullopt);
        _notify();
    }
    try {
        accountController().refreshAdminStatus();
        // Started before the workspaces so that both reads travel together.
        QCoro::Task<PreferencesRead> preferencesRead = readPreferences(self, userId);
        const bool goOn = co_await _loadWorkspacesPhase();
        if (!self)
            co_return;
        if (goOn && _loadGeneration == generation) {
            const PreferencesRead read = co_await preferencesRead;
            if (!self)
                co_return;
            if (read.row)
                co_await preferences().applyCloudPreferences(*read.row, user, generation);
            else if (!read.failed)
                co_await preferences().applyFirstLoadAccount(user, generation);
            if (self && _loadGeneration == generation && _activeWorkspaceId)
                co_await _loadWorkspaceContent(generation, *_activeWorkspaceId);
        }
    } catch (...) {
        if (self)
            _reportError(u"loading Supabase user data"_s, std::current_exception());
    }
    if (!self || _loadGeneration != generation)
        co_return;
    _loadingUserData = false;
    _isLoading = false;
    if (!silent)
        _notify();
}

QCoro::Task<bool> AppState::_loadWorkspacesPhase()
{
    const QPointer<AppState> self(this);
    try {
        const std::optional<QString> personal = co_await _workspaceStore->ensurePersonalWorkspace();
        if (!self)
            co_return false;
        workspaceController().setPersonalWorkspaceId(personal);
        if (!_activeWorkspaceId) {
            const std::optional<QString> stored = workspaceController().readStoredWorkspaceId();
            _activeWorkspaceId = stored ? stored : personal;
        }
        co_await workspaceController().loadWorkspaces();
        if (!self)
            co_return false;
        workspaceController().storeActiveWorkspaceId();
        co_return true;
    } catch (...) {
        // Not logged: the message asks the user to sign in again, which is all that helps.
    }
    if (self) {
        _lastError(u"app_state_error_workspace_load"_s);
        _loadingUserData = false;
        _isLoading = false;
        _notify();
    }
    co_return false;
}

QCoro::Task<void> AppState::_loadWorkspaceContent(qint64 generation, QString workspaceId)
{
    const QPointer<AppState> self(this);
    const bool boardShown = co_await _loadBoard(generation, workspaceId);
    if (!self || !boardShown)
        co_return;
    // The board is on screen while the rest of the workspace is still loading.
    _isLoading = false;
    _notify();
}

QCoro::Task<bool> AppState::_loadBoard(qint64 generation, QString workspaceId)
{
    const QPointer<AppState> self(this);
    std::optional<QJsonArray> rows;
    try {
        rows = co_await _nodeStore->loadNodes(workspaceId);
    } catch (...) {
        if (self)
            _reportError(u"loading nodes"_s, std::current_exception(), u"app_state_error_load_board"_s);
    }
    // A switch does not move the generation, so a board of the workspace left behind is
    // recognised by its id.
    if (!self || _loadGeneration != generation || _activeWorkspaceId != workspaceId)
        co_return false;
    if (rows) {
        QList<Node> nodes;
        nodes.reserve(rows->size());
        for (const QJsonValue &row : std::as_const(*rows))
            nodes.append(Node::fromJson(row.toObject()));
        _nodes(std::move(nodes));
        _applyPendingNodeWrites();
    }
    co_return true;
}

void AppState::_clearWorkspaceScopedState()
{
    _cancelNodeWrites();
    _nodeList.clear();
    _nodeIndex.reset();
    _invalidateNodeDerived();
    _velocityHistory.clear();
    _goalTombstones.clear();
    if (_selectedNodeValue)
        _selectedNode(std::nullopt);
    _zoomedNode.reset();
    if (_spotlightTimer)
        _spotlightTimer->deleteLater();
    _spotlightTimer.clear();
    _spotlightNodeId.reset();
    _resetWorkspaceFilters();
}

void AppState::_clearLocalData()
{
    // Every load still running compares this and drops what it brings.
    ++_loadGeneration;
    _clearWorkspaceScopedState();
    _facetFilter = u"all"_s;
    _clearAccountsAndMail();
    _activeWorkspaceId.reset();
    _loadingUserData = false;
    _isLoading = false;
    _switchingWorkspace = false;
    _notify();
}

void AppState::_initOfflineSync()
{
    try {
        const QPointer<AppState> self(this);
        sync().onPermanentFailure = [self](const QString &kind, const std::exception &error) {
            if (self)
                self->handlePermanentSyncFailure(kind, error);
        };
        sync().onQueueDrained = [self](int count) {
            if (self)
                self->_showSyncedConfirmation(count);
        };
        sync().start();
    } catch (...) {
        _reportError(u"starting offline sync"_s, std::current_exception());
    }
}

QString AppState::_errorKeyForSyncKind(const QString &kind)
{
    static const QHash<QString, QString> keys {
        {u"upsertNode"_s, u"app_state_error_update_item"_s},
        {u"deleteNode"_s, u"app_state_error_update_item"_s},
        {u"deleteNodes"_s, u"app_state_error_update_item"_s},
        {u"deleteNodeComment"_s, u"app_state_error_delete_comment"_s},
        {u"insertArea"_s, u"app_state_error_create_folder"_s},
        {u"updateArea"_s, u"app_state_error_rename_folder"_s},
        {u"deleteArea"_s, u"app_state_error_delete_folder"_s},
        {u"deleteProject"_s, u"app_state_error_delete_project"_s},
        {u"upsertTag"_s, u"app_state_error_save_tag"_s},
        {u"deleteTag"_s, u"app_state_error_delete_tag"_s},
        {u"saveUserPreferences"_s, u"app_state_error_saving_settings"_s},
    };
    return keys.value(kind, u"sync_error_permanent"_s);
}

void AppState::handlePermanentSyncFailure(const QString &kind, const std::exception &error)
{
    const QString key = _errorKeyForSyncKind(kind);
    const QString where = u"queued "_s + kind;
    if (kind == u"upsertNode" || kind == u"deleteNode" || kind == u"deleteNodes")
        _recoverFromFailedNodeWrite(where, std::make_exception_ptr(std::runtime_error(error.what())), key);
    else
        _reportError(where, error, key);
}

void AppState::_showSyncedConfirmation(int count)
{
    messenger().showSnackBar(
        AppTranslations::t(u"sync_queue_drained"_s, isGerman(), {{u"count"_s, count}}), successColor());
}

void AppState::_connectSyncBadge()
{
    connect(&sync(), &SyncCoordinator::isOfflineChanged, this, [this] {
        if (!_disposed)
            emit syncIsOfflineChanged();
    });
    connect(&sync(), &SyncCoordinator::pendingCountChanged, this, [this] {
        if (!_disposed)
            emit syncPendingCountChanged();
    });
}

bool AppState::syncIsOffline() const
{
    return sync().isOffline();
}

int AppState::syncPendingCount() const
{
    return sync().pendingCount();
}

void AppState::handleApplicationResumed()
{
    if (_disposed)
        return;
    accountController().checkAccountOnResume();
    if (!_activeWorkspaceId || _loadingUserData || _isLoading || _switchingWorkspace)
        return;
    const QDateTime now = Clock::current().now();
    if (_lastResumeReload && _lastResumeReload->msecsTo(now) < 10000)
        return;
    _lastResumeReload = now;
    _reloadNodesQuietly(u"refreshing nodes on resume"_s);
}

QCoro::Task<void> AppState::_reloadNodesQuietly(QString where)
{
    const QPointer<AppState> self(this);
    try {
        co_await _reloadNodesFromServer();
    } catch (...) {
        if (self)
            _reportError(where, std::current_exception());
    }
}

QCoro::Task<void> AppState::switchWorkspace(QString id)
{
    const QPointer<AppState> self(this);
    _switchingWorkspace = true;
    _isLoading = true;
    _notify();
    // The waiting edits belong to the workspace being left.
    co_await _flushPendingNodeUpserts();
    if (!self)
        co_return;
    _clearWorkspaceScopedState();
    _activeWorkspaceId = id;
    workspaceController().storeActiveWorkspaceId();
    _notify();
    for (int step = 0; step < switchWaitSteps && _loadingUserData; ++step) {
        co_await Clock::current().delay(switchWaitStep);
        if (!self)
            co_return;
    }
    co_await _loadUserData(true);
    if (!self)
        co_return;
    _switchingWorkspace = false;
    _isLoading = false;
    _notify();
}

} // namespace kirt
