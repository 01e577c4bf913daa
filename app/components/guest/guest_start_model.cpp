/*
 * Starts a guest session and moves on to the home page. start() takes the language from the route
 * or the system, sets it, and launches signIn(), which awaits the answer and either navigates or
 * leaves an error text. _running blocks a second start until the first has ended; after a failure
 * start() can be called again.
 */
#include "guest_start_model.h"

#include "globals/app_router.h"
#include "globals/app_state.h"
#include "integrations/backend_client.h"
#include "integrations/auth_failure.h"

#include <QCoroTask>
#include <QLocale>

using namespace Qt::StringLiterals;

namespace kirt {

QString demoLanguage(const QString &langParameter, const QString &systemLocaleName)
{
    if (langParameter == u"de" || langParameter == u"en")
        return langParameter;
    return QLocale(systemLocaleName).language() == QLocale::German ? u"de"_s : u"en"_s;
}

GuestStartModel::GuestStartModel(QObject *parent)
    : GuestStartModel(AppState::of(), nullptr, QLocale::system().name(), parent)
{
}

GuestStartModel::GuestStartModel(AppState *state, AppRouter *router, const QString &systemLocaleName, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
    , _systemLocaleName(systemLocaleName)
{
}

GuestStartModel::~GuestStartModel() = default;

// Looked up on first use and then kept, so a router given by the constructor or setRouter() comes
// first.
AppRouter *GuestStartModel::router() const
{
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void GuestStartModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    emit changed();
}

QString GuestStartModel::titleKey() const
{
    return loading() ? u"guest_start_loading"_s : u"guest_start_failed"_s;
}

void GuestStartModel::start()
{
    if (_running || !_state)
        return;
    const AppRouter *target = router();
    const QString parameter = target ? target->queryValue(u"lang"_s) : QString();
    // The whole app, the seeded board and every later text speak the demo's language, so it
    // is set before the session exists.
    _state->setLanguage(demoLanguage(parameter, _systemLocaleName));
    _errorText.reset();
    _running = true;
    emit changed();
    signIn();
}

void GuestStartModel::toSignIn()
{
    if (AppRouter *target = router())
        target->go(u"/auth"_s);
}

QCoro::Task<void> GuestStartModel::signIn()
{
    const QPointer<GuestStartModel> self(this);
    std::exception_ptr failure;
    try {
        const AuthResponse answer = co_await _state->signInAsGuest();
        Q_UNUSED(answer)
    } catch (...) {
        // Only stored here; it is handled below, once the model is known to exist.
        failure = std::current_exception();
    }
    // A start that ends after the screen was left changes nothing on screen.
    if (!self)
        co_return;
    _running = false;
    if (failure) {
        // The state may have gone during the wait; the text is then English.
        const bool german = _state && _state->isGerman();
        _errorText = authErrorMessage(failure, german);
        emit changed();
        co_return;
    }
    // _running is already false, so handlers see a finished start before the screen changes.
    emit changed();
    if (AppRouter *target = router())
        target->go(u"/home-page"_s);
}

} // namespace kirt
