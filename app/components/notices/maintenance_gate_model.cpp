/*
 * Decides whether a maintenance notice covers the app and which texts it shows. The service's
 * notice, the app state, the session, the language and the visitor's choice all lead to follow(),
 * which works everything out again and emits only on a difference. The timer, retry() and a return
 * to the foreground merely ask the service to refresh; a new notice comes back through its signal.
 * Missing sources are filled in before the first follow(), which calls them unchecked.
 */
#include "maintenance_gate_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/backend_client.h"
#include "integrations/maintenance_service.h"
#include "integrations/mfa_service.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace kirt {

bool maintenanceBlocks(const MaintenanceNotice &notice, bool signedIn, bool admin, bool challengePending,
    bool adminSignInChosen)
{
    // The flags count only with a session: signed out with admin set, isAdmin is false and the
    // notice still blocks. The sign-in choice is the reverse and counts only while signed out.
    const bool isAdmin = signedIn && admin;
    const bool pending = signedIn && challengePending;
    return notice.enabled && !isAdmin && !pending && (signedIn || !adminSignInChosen);
}

QString maintenanceTitle(const MaintenanceNotice &notice, bool isGerman)
{
    const QString title = notice.titleFor(isGerman);
    return title.isEmpty() ? AppTranslations::t(u"maintenance_default_title"_s, isGerman) : title;
}

QString maintenanceMessage(const MaintenanceNotice &notice, bool isGerman)
{
    const QString message = notice.messageFor(isGerman);
    return message.isEmpty() ? AppTranslations::t(u"maintenance_default_message"_s, isGerman) : message;
}

MaintenanceGateModel::MaintenanceGateModel(QObject *parent) : MaintenanceGateModel(Sources {}, parent) { }

MaintenanceGateModel::MaintenanceGateModel(Sources sources, QObject *parent)
    : QObject(parent)
    , _sources(std::move(sources))
{
    if (!_sources.signedIn)
        _sources.signedIn = [] { return SupabaseService::hasSession(); };
    if (!_sources.challengePending)
        _sources.challengePending = [] { return SupabaseService::client() && MfaService::isChallengePending(); };
    // This has to come before the default isAdmin, which captures the state chosen here.
    if (!_sources.state)
        _sources.state = AppState::of();
    if (!_sources.isAdmin) {
        // The guarded pointer turns null when the state is destroyed, and the user then counts as
        // no administrator.
        QPointer<AppState> appState = _sources.state;
        _sources.isAdmin = [appState] { return appState && appState->isAdmin(); };
    }
    connect(&service(), &MaintenanceService::noticeChanged, this, &MaintenanceGateModel::follow);
    if (AppState *appState = state())
        connect(appState, &AppState::changed, this, &MaintenanceGateModel::follow);
    connect(TextLookup::instance(), &TextLookup::changed, this, &MaintenanceGateModel::follow);
    // A sign-in, a sign-out and a proved second factor change who is kept out.
    if (BackendClient *client = SupabaseService::client()) {
        connect(client, &BackendClient::userChanged, this, &MaintenanceGateModel::follow);
        connect(client, &BackendClient::authStateChanged, this, &MaintenanceGateModel::follow);
    }
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // Later notifications are compared with the real starting state, so an app started
        // inactive counts as resumed on its first activation.
        _appState = app->applicationState();
        connect(app, &QGuiApplication::applicationStateChanged, this, &MaintenanceGateModel::applicationStateChanged);
    }
    _timer = Clock::current().periodic(std::chrono::milliseconds(refreshIntervalMs), this, [this] { retry(); });
    // This reads the notice the service already holds; construction itself fetches nothing.
    follow();
}

MaintenanceGateModel::~MaintenanceGateModel()
{
    if (_timer)
        _timer->stop();
}

MaintenanceService &MaintenanceGateModel::service() const
{
    return _sources.service ? *_sources.service : MaintenanceService::instance();
}

AppState *MaintenanceGateModel::state() const
{
    return _sources.state;
}

QString MaintenanceGateModel::title() const
{
    return maintenanceTitle(_notice, _german);
}

QString MaintenanceGateModel::message() const
{
    return maintenanceMessage(_notice, _german);
}

QString MaintenanceGateModel::imageUrl() const
{
    return _notice.imageUrl.trimmed();
}

void MaintenanceGateModel::retry()
{
    // The service logs its own failures and keeps the last notice; nothing waits on it here.
    QCoro::connect(service().refresh(), this, [] {});
}

void MaintenanceGateModel::chooseAdminSignIn()
{
    // Nothing in this class clears the flag, so a visitor who signs out again still passes the
    // notice.
    _adminSignInChosen = true;
    follow();
}

void MaintenanceGateModel::applicationStateChanged(Qt::ApplicationState appState)
{
    // Inactive to active refreshes; active to active does not.
    const bool resumed = appState == Qt::ApplicationActive && _appState != Qt::ApplicationActive;
    _appState = appState;
    if (resumed)
        retry();
}

void MaintenanceGateModel::follow()
{
    const MaintenanceNotice notice = service().notice();
    const bool signedIn = _sources.signedIn();
    const bool admin = signedIn && _sources.isAdmin();
    const bool pending = signedIn && _sources.challengePending();
    const bool blocking = maintenanceBlocks(notice, signedIn, admin, pending, _adminSignInChosen);
    const bool strip = notice.enabled && admin;
    const bool german = TextLookup::instance()->isGerman();
    // The admin and pending flags are not compared, because they reach the properties only through
    // blocking and strip.
    if (notice == _notice && signedIn == _signedIn && blocking == _blocking && strip == _showAdminStrip
        && german == _german)
        return;
    // All fields are stored before the signal, so a handler that reads several properties gets
    // values of one and the same moment.
    _notice = notice;
    _signedIn = signedIn;
    _blocking = blocking;
    _showAdminStrip = strip;
    _german = german;
    emit changed();
}

} // namespace kirt
