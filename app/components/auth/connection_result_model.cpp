/*
 * Completes an account connection after the browser has come back to the app. The outcome is read
 * from the router's query; a "confirm" is first turned into success or failure by handing its code
 * and state to AppState. Success loads the new data, a message is shown, and the router goes to
 * the home page. start() picks one of two coroutines by provider, so provider and router have to
 * be set before it. Model, state and router can each disappear while a coroutine waits, so both
 * hold them through QPointer and check again after waiting.
 */
#include "connection_result_model.h"

#include "app_translations.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/theme_tokens.h"
#include "integrations/google_login.h"
#include "models/google_connection.h"

#include <QCoroTask>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString homePath = u"/home-page"_s;

// A message of its own kind, neither success nor failure: the inverse of the page, as the
// snack bar's own default.
QColor plainSnackBarColor()
{
    const ThemeTokens *theme = ThemeTokens::instance();
    return theme ? theme->textPrimary() : QColor(0x1B, 0x23, 0x25);
}

} // namespace

QString m365ConnectedFailureText(const QString &reason, bool isGerman)
{
    if (reason.isEmpty())
        return AppTranslations::t(u"m365_connect_failed"_s, isGerman);
    return m365ConnectErrorMessage(reason, isGerman);
}

// The router is left null here and looked up by router() on first use.
ConnectionResultModel::ConnectionResultModel(QObject *parent)
    : ConnectionResultModel(AppState::of(), nullptr, parent)
{
}

ConnectionResultModel::ConnectionResultModel(AppState *state, AppRouter *router, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
{
}

ConnectionResultModel::~ConnectionResultModel() = default;

AppRouter *ConnectionResultModel::router() const
{
    // The pointer also turns null when the router is destroyed, so the next call looks it up
    // again. The lookup emits no change signal.
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void ConnectionResultModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    emit changed();
}

void ConnectionResultModel::setProvider(const QString &provider)
{
    if (_provider == provider)
        return;
    _provider = provider;
    emit changed();
}

void ConnectionResultModel::start()
{
    if (_started || !_state)
        return;
    // Set before the coroutine starts, since that runs at once up to its first wait; a second call
    // then does nothing.
    _started = true;
    // Any provider other than "m365", an empty one included, takes the Google path. The returned
    // task is dropped: a QCoro task starts eagerly and goes on without its handle.
    if (_provider == u"m365"_s)
        finishM365();
    else
        finishGoogle();
}

QCoro::Task<void> ConnectionResultModel::finishGoogle()
{
    // The coroutine does not keep the model alive, so after a wait no member is touched and self
    // tells whether the model still exists.
    const QPointer<ConnectionResultModel> self(this);
    // The state outlives the screen: its messages still show when the screen has closed.
    const QPointer<AppState> state = _state;
    const QPointer<AppRouter> route = router();
    QString status = route ? route->queryValue(u"status"_s) : QString();
    QString text;
    if (status == u"confirm"_s) {
        // The route needs no check here: without one, status would be empty and not "confirm".
        const QString code = route->queryValue(u"code"_s);
        const QString returnedState = route->queryValue(u"state"_s);
        const QString function = u"google-oauth-callback"_s;
        text = co_await state->completeOAuthConnect(function, code, returnedState);
        // An empty answer means success; otherwise it is the reason, used for the message further
        // down.
        status = text.isEmpty() ? u"ok"_s : u"error"_s;
    } else {
        text = route ? route->queryValue(u"reason"_s) : QString();
    }
    // The state may have gone during the wait above, and everything below needs it.
    if (!state)
        co_return;
    if (status == u"ok"_s) {
        co_await state->loadGoogleData();
        if (!state)
            co_return;
        const QList<GoogleConnection> connections = state->googleConnections();
        if (!connections.isEmpty()) {
            // The newest connection is the last; its sync reports its own outcome.
            const QString newest = connections.last().id;
            co_await state->requestGoogleSync(newest);
        } else {
            state->showSnackBar(AppTranslations::t(u"google_connected"_s, state->isGerman()), plainSnackBarColor());
        }
    } else if (status == u"error"_s) {
        state->showSnackBar(googleConnectErrorMessage(text, state->isGerman()), state->dangerColor());
    }
    // If the screen was closed meanwhile, the user is elsewhere and is not pulled home. An unknown
    // or empty status also ends here, without a message.
    if (self && route)
        route->go(homePath);
}

QCoro::Task<void> ConnectionResultModel::finishM365()
{
    const QPointer<ConnectionResultModel> self(this);
    const QPointer<AppState> state = _state;
    const QPointer<AppRouter> route = router();
    QString status = route ? route->queryValue(u"status"_s) : QString();
    QString reason = route ? route->queryValue(u"reason"_s) : QString();
    if (status == u"confirm"_s) {
        const QString code = route->queryValue(u"code"_s);
        const QString returnedState = route->queryValue(u"state"_s);
        const QString function = u"m365-oauth-callback"_s;
        reason = co_await state->completeOAuthConnect(function, code, returnedState);
        // Unlike the Google path, this one stops when the screen has closed during the exchange,
        // so neither loading nor a message follows.
        if (!self || !state)
            co_return;
        status = reason.isEmpty() ? u"ok"_s : u"error"_s;
    }
    if (status == u"ok"_s) {
        // A failed load is caught here so that it does not prevent the success message and the way
        // home.
        try {
            co_await state->loadM365Data();
            // Checked between the two waits, because the state can be destroyed during the first.
            if (state)
                co_await state->syncM365Mail();
        } catch (...) {
            // The connection itself is made; what it brings shows up with the next sync.
            qDebug() << "loading after the Microsoft 365 connection failed";
        }
        if (self && state)
            state->showSnackBar(AppTranslations::t(u"m365_connected"_s, state->isGerman()), plainSnackBarColor());
    } else if (status == u"error"_s && self && state) {
        state->showSnackBar(m365ConnectedFailureText(reason, state->isGerman()), plainSnackBarColor());
    }
    if (self && route)
        route->go(homePath);
}

} // namespace kirt
