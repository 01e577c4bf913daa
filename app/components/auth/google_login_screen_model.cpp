/*
 * Finishes a Google sign-in from the values in the route's query and then navigates. start()
 * launches finish() once, which either has AppState complete the sign-in or takes the failure from
 * the query; an empty reason then leads home, other text back to the sign-in screen.
 */
#include "google_login_screen_model.h"

#include "globals/app_router.h"
#include "globals/app_state.h"

#include <QCoroTask>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace kirt {

QString googleLoginScreenTarget(const QString &reason)
{
    if (reason.isEmpty())
        return u"/home-page"_s;
    // Encoding keeps a reason with special characters inside the one query value: "a&b" becomes
    // "/auth?google_error=a%26b".
    return u"/auth?google_error="_s + QString::fromUtf8(QUrl::toPercentEncoding(reason));
}

GoogleLoginScreenModel::GoogleLoginScreenModel(QObject *parent)
    : GoogleLoginScreenModel(AppState::of(), nullptr, parent)
{
}

GoogleLoginScreenModel::GoogleLoginScreenModel(AppState *state, AppRouter *router, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
{
}

GoogleLoginScreenModel::~GoogleLoginScreenModel() = default;

AppRouter *GoogleLoginScreenModel::router() const
{
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void GoogleLoginScreenModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    emit changed();
}

void GoogleLoginScreenModel::start()
{
    if (_started)
        return;
    _started = true;
    finish();
}

QCoro::Task<void> GoogleLoginScreenModel::finish()
{
    // The screen can be destroyed while finish() is suspended; the QPointer then reads null, where
    // a plain this would dangle.
    const QPointer<GoogleLoginScreenModel> self(this);
    const AppRouter *route = router();
    const QString status = route ? route->queryValue(u"status"_s) : QString();
    QString reason = route ? route->queryValue(u"reason"_s) : QString();
    if (status == u"confirm"_s) {
        const QString code = route->queryValue(u"code"_s);
        const QString returnedState = route->queryValue(u"state"_s);
        if (!_state)
            co_return;
        const QString answer = co_await _state->completeGoogleSignIn(code, returnedState);
        reason = answer;
    } else if (reason.isEmpty()) {
        // Without "confirm" and without a reason the sign-in has failed, but an empty reason would
        // lead home like a success.
        reason = u"missing_code"_s;
    }
    // A screen left meanwhile moves nobody.
    if (!self)
        co_return;
    if (AppRouter *target = router())
        target->go(googleLoginScreenTarget(reason));
}

} // namespace kirt
