/*
 * Holds the application's shared state and wires the stores and controllers around it. The
 * constructor creates the stores at once and gives each controller a factory that runs when the
 * controller is first needed; controllers reach back into the state through callback structs built
 * here. Changes are announced through _notify(), which folds a burst of calls into one queued
 * changed(). Failures pass through _reportError() into a bounded log and, when they carry a user
 * key, on to the messenger. dispose() settles pending writes and silences the state before it is
 * destroyed.
 */
#include "globals/app_state.h"

#include "globals/app_router.h"

#include "app_translations.h"
#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/daily_band_controller.h"
#include "globals/google_calendars.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/onboarding_controller.h"
#include "globals/preferences_controller.h"
#include "globals/state_callbacks.h"
#include "globals/workspace_account_links.h"
#include "globals/workspace_controller.h"
#include "globals/inbound_controller.h"
#include "globals/oauth_consent_controller.h"
#include "integrations/supabase_inbound_store.h"
#include "integrations/supabase_oauth_consent_store.h"
#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_board_store.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "integrations/supabase_daily_band_plan_store.h"
#include "integrations/supabase_account_store.h"
#include "integrations/supabase_node_store.h"
#include "integrations/supabase_plan_store.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/supabase_service.h"
#include "integrations/supabase_task_session_store.h"
#include "integrations/supabase_workspace_store.h"
#include "integrations/sync_coordinator.h"
#include "integrations/translation_overrides_service.h"
#include "integrations/write_tracking_node_store.h"
#include "models/google_connection.h"
#include "support/clock.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDebug>
#include <QJSEngine>

using namespace Qt::StringLiterals;

namespace kirt {

// Set by the first state constructed. As a QPointer it turns null when that state is destroyed,
// and of() would then create a new one.
QPointer<AppState> AppState::_instance;

namespace {

// The workspace controller's switches; after a delete the switch runs even while another one
// is under way.
QCoro::Task<void> switchWorkspaceOf(QPointer<AppState> state, QString id, bool afterDelete)
{
    // The pointer is a by-value parameter and so lives in the coroutine frame; a state that is
    // already gone makes the switch a no-op.
    if (!state)
        co_return;
    if (afterDelete)
        state->_clearSwitchingWorkspace();
    co_await state->switchWorkspace(std::move(id));
}

QCoro::Task<void> reloadAccountsAndLinksOf(QPointer<AppState> state)
{
    if (!state)
        co_return;
    co_await state->calendarController().reloadAccountsAndLinks();
}

} // namespace

// The tracking node store holds a reference to the backend node store, so the backend store has to
// be created before it and outlive it. The controller lambdas only capture the state here; their
// bodies run later, when the members they use exist.
AppState::AppState(Services services, QObject *parent) :
    QObject(parent),
    _services(services),
    _backendNodeStore(std::make_unique<SupabaseNodeStore>(services.client, services.sync)),
    _nodeStore(std::make_unique<WriteTrackingNodeStore>(*_backendNodeStore)),
    _boardStore(std::make_unique<SupabaseBoardStore>(services.client, services.sync)),
    _bandPlanStore(std::make_unique<SupabaseDailyBandPlanStore>(services.client, services.sync)),
    _taskSessionStore(std::make_unique<SupabaseTaskSessionStore>(services.client)),
    // Built-in titles of the two preset groups; a stored or cloud title of the same id
    // replaces them.
    _groupTitles {{u"group-security"_s, u"Security & BSI Auditing"_s}, {u"group-compliance"_s, u"Compliance & GoBD"_s}},
    _prefsStore(std::make_unique<SupabasePreferencesStore>(services.client, services.sync)),
    _prefsCtl([this] {
        // Without a font service the controller gets the state's own pass-through fonts, so it has
        // a valid reference either way.
        return std::make_unique<PreferencesController>(*_prefsStore, _appearance,
            _services.fonts ? *_services.fonts : _passThroughFonts, preferencesCallbacks());
    }),
    _workspaceStore(std::make_unique<SupabaseWorkspaceStore>(services.client)),
    _accountStore(std::make_unique<SupabaseAccountStore>(services.client, services.sync)),
    _accountCtl([this] {
        AccountControllerCallbacks callbacks;
        callbacks.state = sharedCallbacks();
        const QPointer<AppState> self(this);
        callbacks.showSnackBar = [self](const QString &text, const QColor &background) {
            if (self)
                self->messenger().showSnackBar(text, background);
        };
        // The controller lives inside the state, so the state is there whenever it calls.
        callbacks.loadGoogleData = [this] { return loadGoogleData(); };
        callbacks.loadM365Data = [this] { return loadM365Data(); };
        // Collected at call time, so connections added after the controller was built are
        // included; a state that is gone gives an empty list.
        callbacks.googleConnectionIds = [self] {
            QStringList ids;
            if (self) {
                for (const GoogleConnection &connection : self->googleConnections())
                    ids.append(connection.id);
            }
            return ids;
        };
        callbacks.requestGoogleSync = [this](QString connectionId) { return requestGoogleSync(std::move(connectionId)); };
        // Goes through the process's router, so its guard applies to routes opened from here as
        // well.
        callbacks.openRoute = [](const QString &location) { AppRouter::instance()->go(location); };
        AccountControllerPlatform platform;
        platform.client = _services.client;
        return std::make_unique<AccountController>(*_accountStore, *_prefsStore, std::move(callbacks), platform);
    }),
    _workspaceCtl([this] {
        const StateCallbacks shared = sharedCallbacks();
        WorkspaceControllerCallbacks callbacks;
        callbacks.notify = shared.notify;
        // The workspace controller's callback has no user key, so its errors are logged without a
        // snack bar; a message for the user goes through setLastError instead.
        callbacks.reportError = [report = shared.reportError](const QString &where, const std::exception_ptr &error) {
            report(where, error, std::nullopt);
        };
        callbacks.setLastError = shared.setLastError;
        callbacks.activeWorkspaceId = shared.activeWorkspaceId;
        callbacks.loadGeneration = shared.loadGeneration;
        const QPointer<AppState> self(this);
        callbacks.setActiveWorkspaceId = [self](const std::optional<QString> &id) {
            if (self)
                self->_setActiveWorkspaceId(id);
        };
        callbacks.switchWorkspace = [self](QString id) { return switchWorkspaceOf(self, std::move(id), false); };
        callbacks.switchAfterDelete = [self](QString id) { return switchWorkspaceOf(self, std::move(id), true); };
        callbacks.reloadAccountsAndLinks = [self] { return reloadAccountsAndLinksOf(self); };
        // Throughput and fitting are dropped together, so neither cached result outlasts the
        // capacity it was computed from.
        callbacks.dropCapacityCaches = [self] {
            if (!self)
                return;
            self->_invalidateThroughput();
            self->_invalidateFitting();
        };
        // 8 and 18 apply only when the state is gone; otherwise the hours come from the current
        // preferences.
        callbacks.preferredWorkStartHour = [self] { return self ? self->preferences().settings().workStartHour : 8; };
        callbacks.preferredWorkEndHour = [self] { return self ? self->preferences().settings().workEndHour : 18; };
        callbacks.setPreferredWorkHours = [self](int startHour, int endHour, int workDayMinutes) {
            if (self)
                self->preferences().setWorkHours(startHour, endHour, workDayMinutes);
        };
        // Separate from setPreferredWorkHours: the controller changes the hours with one call and
        // asks for saving with another.
        callbacks.savePreferences = [self] {
            if (self)
                self->preferences().save();
        };
        return std::make_unique<WorkspaceController>(*_workspaceStore, std::move(callbacks));
    }),
    _calendarState(std::make_unique<CalendarState>()),
    _googleCalendars(std::make_unique<GoogleCalendars>()),
    _mailState(std::make_unique<MailState>()),
    _accountLinks([this] { return _makeAccountLinks(); }),
    _calendarCtl([this] { return _makeCalendarController(); }),
    _mailCtl([this] { return _makeMailController(); })
{
    // A later state does not replace the first. Registering before the loaders run means that a
    // call to of() from inside them finds this state and does not construct a second one.
    if (!_instance)
        _instance = this;
    // The device store is open already: each loader reads it and finishes before the next.
    _loadCustomFolders();
    _loadProjects();
    _loadTagsFromPrefs();
    // Runs after the built-in titles were set in the initializer list, so that stored ones can
    // replace them.
    _loadGroupTitles();
    _loadGroupColumns();
    preferences().loadThemePreferences();
    accountController().initDeepLinks();
    _connectSyncBadge();
    // Changed text overrides reach every view through the one notification.
    connect(&TranslationOverridesService::instance(), &TranslationOverridesService::revisionChanged, this,
        [this] { _notify(); });
}

// Defaulted here, where the stores and controllers are complete types, as their owning pointers
// need for deletion. Pending writes are settled by dispose() and not by this destructor, so
// dispose() has to come first.
AppState::~AppState() = default;

AccountController &AppState::accountController()
{
    return _accountCtl.get();
}

WorkspaceController &AppState::workspaceController()
{
    return _workspaceCtl.get();
}

// The new state looks discarded, but its constructor registers it in _instance and the application
// object owns it as its parent. It gets empty services, so client(), sync() and messenger() fall
// back to the process's own.
AppState *AppState::of()
{
    if (!_instance)
        new AppState({}, QCoreApplication::instance());
    return _instance;
}

// The factory the QML engine calls for a singleton; whichever engine asks receives the one state
// from of().
AppState *AppState::create(QQmlEngine *, QJSEngine *)
{
    AppState *state = of();
    // The state belongs to the app root, not to the engine that reads it.
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership);
    return state;
}

// Safe to call after every small change: three calls in one turn of the event loop set the flag
// once and lead to a single changed().
void AppState::_notify()
{
    if (_notifyScheduled || _disposed)
        return;
    _notifyScheduled = true;
    // Queued, so views read the state after the current change is complete; the event is dropped
    // if the state is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Reset before the signal, so a change made by a slot of changed() schedules another
            // notification and is not lost.
            _notifyScheduled = false;
            // Checked again because dispose() may have run between the scheduling and this call.
            if (!_disposed)
                emit changed();
        },
        Qt::QueuedConnection);
}

// Can be called repeatedly; only the first call has an effect. Pending writes are settled while
// the state still counts as live, since _notify() goes silent once _disposed is set.
void AppState::dispose()
{
    if (_disposed)
        return;
    // Edits still waiting for their write are sent or kept for the next start, never dropped.
    _settlePendingNodeWritesAtClose();
    if (_spotlightTimer)
        _spotlightTimer->stop();
    _disposed = true;
    if (_accountCtl.isCreated())
        _accountCtl.get().cancelDeepLinks();
}

void AppState::_appendErrorLine(const QString &where, const QString &error)
{
    const QString stamp = Clock::current().now().toLocalTime().toString(Qt::ISODateWithMs);
    _errorLog.append(stamp + u' ' + where + u": "_s + error);
    // The oldest lines go first, so the log holds the most recent errorLogCapacity entries.
    while (_errorLog.size() > errorLogCapacity)
        _errorLog.removeFirst();
    qDebug().noquote() << u"Error "_s + where + u": "_s + error;
}

// The key decides who learns of the error: without one it is only logged, with one it is also
// stored, shown in a snack bar and announced to the views.
void AppState::_reportError(const QString &where, const QString &error, const std::optional<QString> &userKey)
{
    _appendErrorLine(where, error);
    if (userKey) {
        _lastError(userKey);
        _notify();
    }
}

void AppState::_reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    _reportError(where, failureText(error), userKey);
}

// Takes what() as UTF-8, while the overload for exception pointers leaves the text to
// failureText().
void AppState::_reportError(const QString &where, const std::exception &error, const std::optional<QString> &userKey)
{
    _reportError(where, QString::fromUtf8(error.what()), userKey);
}

// An empty optional clears the last error silently, and a blank key is stored but shows nothing.
// It does not notify; a caller whose views depend on the key does that itself, as _reportError()
// does.
void AppState::_lastError(const std::optional<QString> &key)
{
    _lastErrorKey = key;
    if (key && !key->trimmed().isEmpty())
        messenger().showSnackBar(AppTranslations::t(*key, isGerman()), dangerColor());
}

// Expects finished text, unlike _lastError(), which translates a key.
void AppState::_showInfo(const QString &text)
{
    messenger().showSnackBar(text, successColor());
}

bool AppState::showSnackBar(const QString &text, const QColor &background)
{
    return messenger().showSnackBar(text, background);
}

// A key found in the table is translated from there. For a missing key with English text given,
// the key itself serves as the German wording: "Speichern" with "Save" gives "Speichern" in German
// and "Save" otherwise. The test is for null, so an empty but non-null English text counts as
// given.
QString AppState::tr(const QString &key, const QString &english) const
{
    if (!english.isNull() && !AppTranslations::translations().contains(key))
        return isGerman() ? key : english;
    return AppTranslations::get(key, language());
}

// An injected client wins over the process's one. The result can be null, which
// _currentUserIdOrEmpty() reads as signed out.
BackendClient *AppState::client() const
{
    return _services.client ? _services.client : SupabaseService::client();
}

SyncCoordinator &AppState::sync() const
{
    return _services.sync ? *_services.sync : SyncCoordinator::instance();
}

AppMessenger &AppState::messenger() const
{
    return _services.messenger ? *_services.messenger : AppMessenger::instance();
}

QString AppState::_currentUserIdOrEmpty() const
{
    const BackendClient *backend = client();
    return backend ? backend->userId() : QString();
}

// Separates stored values by account on a shared device: user "42" gets "u_42_", and everyone
// signed out shares "u_anon_". The user is read on each call, so the prefix changes with the
// sign-in.
QString AppState::_userPrefix() const
{
    const QString id = _currentUserIdOrEmpty();
    return id.isEmpty() ? u"u_anon_"_s : u"u_"_s + id + u'_';
}

QString AppState::_userKey(const QString &key) const
{
    return _userPrefix() + key;
}

// Workspace "w1" gives "ws_w1_"; without an active workspace the prefix is empty and a key stays
// as it is.
QString AppState::_wsPrefix() const
{
    if (!_activeWorkspaceId || _activeWorkspaceId->isEmpty())
        return QString();
    return u"ws_"_s + *_activeWorkspaceId + u'_';
}

// Only stores the id; it neither loads the workspace's data nor notifies, which is left to the
// caller.
void AppState::_setActiveWorkspaceId(const std::optional<QString> &id)
{
    _activeWorkspaceId = id;
}

// The set of callbacks the controllers have in common. Those that return something need an answer
// even without a state, so each of them carries a fallback value.
StateCallbacks AppState::sharedCallbacks()
{
    // Every callback reads the state when it is called; a QPointer keeps a controller that
    // outlives the state from reaching into freed memory.
    const QPointer<AppState> self(this);
    StateCallbacks callbacks;
    callbacks.notify = [self] {
        if (self)
            self->_notify();
    };
    callbacks.reportError = [self](const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey) {
        if (self)
            self->_reportError(where, error, userKey);
    };
    callbacks.setLastError = [self](const std::optional<QString> &key) {
        if (self)
            self->_lastError(key);
    };
    // German is the fallback language once the state is gone.
    callbacks.isGerman = [self] { return self ? self->isGerman() : true; };
    callbacks.showInfo = [self](const QString &text) {
        if (self)
            self->_showInfo(text);
    };
    callbacks.currentUserId = [self] { return self ? self->_currentUserIdOrEmpty() : QString(); };
    // The fallback repeats the signed-out prefix of _userPrefix(), so both have to change
    // together.
    callbacks.userKey = [self](const QString &key) { return self ? self->_userKey(key) : u"u_anon_"_s + key; };
    callbacks.activeWorkspaceId = [self] { return self ? self->_activeWorkspaceId : std::nullopt; };
    // Read afresh on each call, so a controller can compare the value from before a wait with the
    // one after it.
    callbacks.loadGeneration = [self] { return self ? self->_loadGeneration : qint64(0); };
    callbacks.sessionUserId = [self] { return self ? self->_sessionUserId : std::nullopt; };
    callbacks.successColor = [self] { return self ? self->successColor() : QColor(); };
    callbacks.dangerColor = [self] { return self ? self->dangerColor() : QColor(); };
    return callbacks;
}

} // namespace kirt
