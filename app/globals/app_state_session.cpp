#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "globals/preferences_controller.h"
#include "globals/workspace_controller.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/mfa_service.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/supabase_workspace_store.h"
#include "globals/calendar_controller.h"
#include "globals/daily_band_controller.h"
#include "globals/mail_controller.h"
#include "globals/onboarding_controller.h"
#include "functions/tombstones.h"
#include "integrations/supabase_board_store.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "integrations/write_tracking_node_store.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "support/clock.h"
#include "support/device_store.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "integrations/sync_coordinator.h"

#include <QCoroTask>
#include <QGuiApplication>
#include <QJsonDocument>

#include <algorithm>
#include <stdexcept>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {

namespace {

// The queued edits' rows as nodes; none when one cannot be read, so the rows read stay as they are.
QList<Node> nodesOfRows(const QList<QJsonObject> &rows)
{
    QList<Node> nodes;
    try {
        for (const QJsonObject &row : rows)
            nodes.append(Node::fromJson(row));
    } catch (...) {
        nodes.clear();
    }
    return nodes;
}

// A large board is read into nodes on the thread pool, and each worker thread allocates from a
// heap of its own: the page texts and rows it freed stay with that heap, where the main thread
// never reuses them. Once the board is in place that memory goes back to the system.
void returnFreedLoadMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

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
    if (event == AuthChangeEvent::TokenRefreshed)
        return;
    // The same user with new facts (a guest whose address was just confirmed, a password now
    // set): nothing to load, but the views re-read the session at once.
    if (event == AuthChangeEvent::UserUpdated || _sessionUserId == userId) {
        _notify();
        return;
    }
    if (MfaService::isChallengePending(backend))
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
        accountController().email = user.value(u"email"_s).toString();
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
            if (self && _loadGeneration == generation)
                _setLoadedUserId(userId);
            // A guest's example board goes in before the board is read: seeding after the
            // load would load the whole session a second time, and the two loads together
            // run into the backend's request limit.
            if (self && _loadGeneration == generation && _guestSeedAskedFor != userId && client()
                && client()->isAnonymousSession()) {
                _guestSeedAskedFor = userId;
                co_await onboarding().seedGuestBoardBeforeLoad();
            }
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
    const qint64 generation = _loadGeneration;
    bool unanswered = false;
    try {
        const std::optional<QString> personal = co_await _workspaceStore->ensurePersonalWorkspace();
        if (!self || _loadGeneration != generation)
            co_return false;
        workspaceController().setPersonalWorkspaceId(personal);
        if (!_activeWorkspaceId) {
            const std::optional<QString> stored = workspaceController().readStoredWorkspaceId();
            _activeWorkspaceId = stored ? stored : personal;
        }
        co_await workspaceController().loadWorkspaces();
        if (!self || _loadGeneration != generation)
            co_return false;
        workspaceController().storeActiveWorkspaceId();
        _onLoadAnswered();
        co_return true;
    } catch (...) {
        // Not logged: the message asks the user to sign in again, which is all that helps.
        // Without an answer at all the backend is away, and the load tries again by itself.
        unanswered = isUnreachableFailure(std::current_exception());
    }
    if (!self || _loadGeneration != generation)
        co_return false;
    if (unanswered) {
        // Said once; the tries that follow keep the error without repeating it. Only a board
        // read earlier in this run is a last state that stays on screen.
        const bool firstFailure = !_boardLoadFailed;
        _onLoadUnanswered(_loadGeneration);
        const QString key = _boardLoadedThisRun ? u"app_state_error_load_board"_s : u"app_state_error_load_offline"_s;
        if (firstFailure)
            _lastError(key);
        else
            _lastErrorKey = key;
        _loadingUserData = false;
        _isLoading = false;
        _notify();
    } else {
        _lastError(u"app_state_error_workspace_load"_s);
        _loadingUserData = false;
        _isLoading = false;
        _notify();
    }
    co_return false;
}

namespace {

// One read of the load: its value, or none after a failure, which is logged under where and
// leaves the part of the state it feeds as it is.
template<typename T> QCoro::Task<std::optional<T>> readOrNull(QPointer<AppState> state, QString where, QCoro::Task<T> read)
{
    try {
        co_return co_await std::move(read);
    } catch (...) {
        if (state)
            state->_reportError(where, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QList<Node>>> readNodes(QPointer<AppState> state, QString workspaceId)
{
    try {
        co_return co_await state->nodeStore().loadNodes(workspaceId);
    } catch (...) {
        if (state)
            state->_reportError(u"loading nodes"_s, std::current_exception(), u"app_state_error_load_board"_s);
    }
    co_return std::nullopt;
}

template<typename Record> QList<Record> readRows(const QJsonArray &rows)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue &row : rows)
        records.append(Record::fromJson(row.toObject()));
    return records;
}

// The workspace's folder names as the board shows them: "General Notes" first, then each
// name once, in the backend's order.
QStringList foldersFromAreas(const QStringList &areas)
{
    const QString general = u"General Notes"_s;
    QStringList folders {general};
    for (const QString &name : areas) {
        if (!folders.contains(name))
            folders.append(name);
    }
    return folders;
}

} // namespace

QCoro::Task<void> AppState::_loadWorkspaceContent(qint64 generation, QString workspaceId)
{
    const QPointer<AppState> self(this);
    const QString userId = _currentUserIdOrEmpty();
    // Started together so that the board, comments, accounts and links travel in parallel.
    QCoro::Task<bool> board = _loadBoard(generation, workspaceId);
    auto comments = readOrNull(self, u"loading comments"_s, _boardStore->loadNodeComments(workspaceId));
    auto calendarAccounts = readOrNull(self, u"loading calendar accounts"_s, calendarStore().loadOwnCalendarAccounts(userId));
    auto mailAccounts = readOrNull(self, u"loading mail accounts"_s, mailStore().loadOwnEmailAccounts(userId));
    QCoro::Task<void> links = calendarController().loadAccountLinks();
    _loadGoalTombstones(generation, workspaceId);

    const bool boardShown = co_await std::move(board);
    if (!self || !boardShown)
        co_return;
    // The board is on screen while the rest of the workspace is still loading.
    _isLoading = false;
    _notify();

    const std::optional<QJsonArray> commentRows = co_await std::move(comments);
    if (!self || _loadGeneration != generation || _activeWorkspaceId != workspaceId)
        co_return;
    if (commentRows)
        _comments = readRows<NodeComment>(*commentRows);
    const std::optional<QJsonArray> calendarRows = co_await std::move(calendarAccounts);
    if (!self || _loadGeneration != generation)
        co_return;
    if (calendarRows)
        _calendarState->accounts = readRows<CalendarAccount>(*calendarRows);
    const std::optional<QJsonArray> mailRows = co_await std::move(mailAccounts);
    if (!self || _loadGeneration != generation)
        co_return;
    if (mailRows)
        _mailState->accounts = readRows<EmailAccount>(*mailRows);
    co_await std::move(links);
    if (!self || _loadGeneration != generation)
        co_return;

    const bool mailAndCalendarLoaded = co_await _loadMailAndCalendarPhase(generation);
    if (!mailAndCalendarLoaded || !self)
        co_return;
    _startAfterLoadWork(generation);
}

QCoro::Task<bool> AppState::_loadBoard(qint64 generation, QString workspaceId)
{
    const QPointer<AppState> self(this);
    auto projects = readOrNull(self, u"loading projects"_s, _boardStore->loadProjects(workspaceId));
    auto tags = readOrNull(self, u"loading tags"_s, _boardStore->loadTags(workspaceId));
    // The edits still waiting for their write as the read goes out. One that lands while the
    // read is on its way is neither in the rows read nor in the queue any more when they come.
    const QSet<QString> deletesWaiting = sync().pendingNodeDeletes();
    const QList<QJsonObject> upsertsWaiting = sync().pendingNodeUpserts();
    QCoro::Task<std::optional<QList<Node>>> nodes = readNodes(self, workspaceId);
    auto edges = readOrNull(self, u"loading edges"_s, _nodeStore->loadEdges(workspaceId));
    auto areas = readOrNull(self, u"loading areas"_s, _boardStore->loadAreas(workspaceId));
    // A switch does not move the generation, so results of the workspace left behind are
    // recognised by its id.
    const auto stale = [&] { return !self || _loadGeneration != generation || _activeWorkspaceId != workspaceId; };

    const std::optional<QJsonArray> projectRows = co_await std::move(projects);
    if (stale())
        co_return false;
    if (projectRows && !projectRows->isEmpty()) {
        _projects = readRows<Project>(*projectRows);
    } else if (projectRows) {
        // The backend has none for this workspace yet: the device's projects go up.
        const QList<Project> local = _projects;
        for (const Project &project : local) {
            QJsonObject row = project.toJson();
            row.insert(u"workspace_id"_s, workspaceId);
            try {
                co_await _boardStore->upsertProject(row);
            } catch (...) {
                if (self)
                    _reportError(u"_loadUserData"_s, std::current_exception());
            }
            if (stale())
                co_return false;
        }
    }

    std::optional<QList<Node>> loadedNodes = co_await std::move(nodes);
    if (stale())
        co_return false;
    if (loadedNodes) {
        _boardLoadedThisRun = true;
        // Edits still waiting now are laid over these afterwards, as over any load.
        _nodes(_withLocalNodesKept(
            withQueuedNodeWrites(std::move(*loadedNodes), deletesWaiting, nodesOfRows(upsertsWaiting), workspaceId)));
        _applyPendingNodeWrites();
    }

    const std::optional<QJsonArray> edgeRows = co_await std::move(edges);
    if (stale())
        co_return false;
    if (edgeRows)
        _edges = readRows<Edge>(*edgeRows);
    if (loadedNodes) {
        loadedNodes.reset();
        returnFreedLoadMemory();
    }

    const std::optional<QStringList> areaNames = co_await std::move(areas);
    if (stale())
        co_return false;
    if (areaNames && !areaNames->isEmpty()) {
        _noteFolders = foldersFromAreas(*areaNames);
    } else if (areaNames && workspaceId == workspaceController().personalWorkspaceId()) {
        // The folders made on this device before they were kept per workspace go up.
        const QStringList local = _noteFolders;
        for (const QString &name : local) {
            if (name == u"General Notes")
                continue;
            try {
                co_await _boardStore->insertArea(workspaceId, name);
            } catch (...) {
                if (self)
                    _reportError(u"_loadUserData"_s, std::current_exception());
            }
            if (stale())
                co_return false;
        }
    } else if (areaNames) {
        _noteFolders = QStringList {u"General Notes"_s};
    }

    const std::optional<QJsonArray> tagRows = co_await std::move(tags);
    if (stale())
        co_return false;
    if (tagRows) {
        _tags = _sortedTags(readRows<Tag>(*tagRows));
        _notify();
        _saveTags();
    }
    co_return true;
}

QCoro::Task<void> AppState::_loadGoalTombstones(qint64 generation, QString workspaceId)
{
    const QPointer<AppState> self(this);
    try {
        const std::optional<QJsonArray> rows = co_await _boardStore->loadGoalCompletions(workspaceId);
        if (!self || !rows || _loadGeneration != generation || _activeWorkspaceId != workspaceId)
            co_return;
        QList<Node> placeholders;
        for (const QJsonValue &row : *rows) {
            if (std::optional<Node> tombstone = tombstoneFromRow(row.toObject()))
                placeholders.append(*tombstone);
        }
        _goalTombstones = withTombstones(placeholders, _goalTombstones);
        _invalidateNodeDerived();
        _notify();
    } catch (...) {
        if (self)
            _reportError(u"loading goal tombstones"_s, std::current_exception());
    }
}

namespace {

// The seen hints of the loaded user come first, so that nothing they saw on another device
// shows again; then the funnel events of an active session.
QCoro::Task<void> activateOnboarding(QPointer<AppState> state, qint64 generation)
{
    co_await state->onboarding().loadOnboardingState();
    if (state && state->loadGeneration() == generation)
        state->onboarding().afterLoadActivation();
}

} // namespace

void AppState::_startAfterLoadWork(qint64 generation)
{
    _loadVelocityHistory(generation);
    dailyBand().loadDailyBandFromServer();
    activateOnboarding(QPointer<AppState>(this), generation);
    if (!emailAccounts().isEmpty() || hasM365Mailbox())
        mailController().syncAllEmails(true);
}

void AppState::_saveTags()
{
    DeviceStore *store = _prefsOrNull();
    if (!store || !_activeWorkspaceId)
        return;
    QStringList entries;
    entries.reserve(_tags.size());
    for (const Tag &tag : std::as_const(_tags))
        entries.append(QString::fromUtf8(QJsonDocument(tag.toJson()).toJson(QJsonDocument::Compact)));
    store->setStringList(_listKey(u"user_tags"_s), entries);
}

void AppState::_clearWorkspaceScopedState()
{
    // A switch sent the waiting writes before; what is left belongs to a session that ended
    // under it and waits in the replay queue for its user.
    for (auto entry = _nodeWriteTimers.cbegin(); entry != _nodeWriteTimers.cend(); ++entry) {
        if (const Node *node = findNodeById(entry.key()))
            _keepNodeWriteForUser(*node, entry->userId);
    }
    _cancelNodeWrites();
    _boardLoadedThisRun = false;
    // The history's steps are kept against the list: they go with it.
    _history.clear();
    _nodeList.clear();
    _nodeIndex.reset();
    _invalidateNodeDerived();
    _clearVelocity();
    _goalTombstones.clear();
    _edges.clear();
    _projects.clear();
    _tags.clear();
    _comments.clear();
    _calendarState->meetings.clear();
    _calendarState->accounts.clear();
    _mailState->accounts.clear();
    _mailState->messages.clear();
    _noteFolders = QStringList {u"General Notes"_s};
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
    _sessionUserId.reset();
    _boardLoadFailed = false;
    _loadRetryAttempt = 0;
    _loadingUserData = false;
    _isLoading = false;
    _switchingWorkspace = false;
    _clearWorkspaceScopedState();
    // The outline is shown again only when the next user asks for it.
    _capacityOutlineFlag = false;
    _facetFilter = u"all"_s;
    _clearAccountsAndMail();
    _activeWorkspaceId.reset();
    _loadedUserId.reset();
    if (_accountCtl.isCreated())
        _accountCtl.get().clearProfile();
    _clearCaptureAndConsent();
    _lastErrorKey.reset();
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
        {u"saveDayReview"_s, u"day_review_save_error"_s},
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
        AppTranslations::plural(u"sync_queue_drained"_s, count, isGerman()), successColor());
}

void AppState::_connectSyncBadge()
{
    connect(&sync(), &SyncCoordinator::isOfflineChanged, this, [this] {
        if (!_disposed)
            emit syncIsOfflineChanged();
    });
    connect(&sync(), &SyncCoordinator::pendingCountChanged, this, [this](int count) {
        if (count == 0)
            _queuedNoticeShown = false;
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
    if (_boardLoadFailed && !_loadingUserData) {
        _loadUserData();
        return;
    }
    if (!_activeWorkspaceId || _loadingUserData || _isLoading || _switchingWorkspace)
        return;
    const QDateTime now = Clock::current().now();
    if (_lastResumeReload && _lastResumeReload->msecsTo(now) < 10000)
        return;
    _lastResumeReload = now;
    _reloadNodesQuietly(u"refreshing nodes on resume"_s);
    dailyBand().loadDailyBandFromServer();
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
    if (_activeWorkspaceId == id || _switchingWorkspace)
        co_return;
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
