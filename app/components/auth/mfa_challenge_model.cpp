/*
 * Checks the two-factor code of a sign-in and moves to the home page once it is accepted.
 * setCode() stores an edit and calls submit(), which starts verify() when canSubmit() allows it; a
 * refusal clears the code, keeps its message in both languages and frees the screen for another
 * try. While a check runs, _busy holds back both a second code and signOut().
 */
#include "mfa_challenge_model.h"

#include "functions/totp_code.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/auth_failure.h"
#include "integrations/mfa_service.h"
#include "integrations/product_addresses.h"

#include <QCoroTask>
#include <QDebug>

using namespace Qt::StringLiterals;

namespace kirt {

MfaChallengeModel::MfaChallengeModel(QObject *parent)
    : MfaChallengeModel(AppState::of(), nullptr, parent)
{
}

MfaChallengeModel::MfaChallengeModel(AppState *state, AppRouter *router, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
{
    // The error follows the language of the views.
    connect(TextLookup::instance(), &TextLookup::changed, this, &MfaChallengeModel::changed);
}

MfaChallengeModel::~MfaChallengeModel() = default;

AppRouter *MfaChallengeModel::router() const
{
    // Falls back to the process-wide router, also when the one set earlier was destroyed and the
    // QPointer reads null.
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void MfaChallengeModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    emit changed();
}

bool MfaChallengeModel::recovery() const
{
    const AppRouter *route = router();
    return route && route->queryValue(u"reset"_s) == u"1"_s;
}

void MfaChallengeModel::setCode(const QString &code)
{
    // After a refusal _code is empty, so the same digits entered again count as a change and are
    // sent again.
    if (_code == code)
        return;
    _code = code;
    emit changed();
    submit();
}

bool MfaChallengeModel::canSubmit() const
{
    return !_busy && isCompleteTotpCode(_code);
}

QString MfaChallengeModel::errorText() const
{
    return TextLookup::instance()->isGerman() ? _errorGerman : _errorEnglish;
}

QString MfaChallengeModel::supportEmail() const
{
    return ProductAddresses::fromBuild().supportEmail;
}

void MfaChallengeModel::submit()
{
    if (!canSubmit() || !_state)
        return;
    _busy = true;
    _errorEnglish.clear();
    _errorGerman.clear();
    emit changed();
    verify(_code);
}

// Takes the code by value: the coroutine keeps its own copy while _code may be edited during the
// wait.
QCoro::Task<void> MfaChallengeModel::verify(QString code)
{
    const QPointer<MfaChallengeModel> self(this);
    std::exception_ptr failure;
    try {
        MfaService service(_state->client());
        co_await service.verifySignIn(code);
    } catch (...) {
        // Kept until the check of self below, because handling the failure writes to members.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // Busy stays set: the screen is left.
        if (AppRouter *target = router())
            target->go(u"/home-page"_s);
        co_return;
    }
    _busy = false;
    // Cleared directly rather than through setCode(), so one changed() announces the freed busy
    // flag, the empty code and the new error together.
    _code.clear();
    _errorEnglish = authErrorMessage(failure, false);
    _errorGerman = authErrorMessage(failure, true);
    emit changed();
    emit codeRefused();
}

void MfaChallengeModel::signOut()
{
    if (_busy || !_state)
        return;
    leave();
}

QCoro::Task<void> MfaChallengeModel::leave()
{
    const QPointer<MfaChallengeModel> self(this);
    try {
        co_await _state->signOut();
    } catch (const std::exception &error) {
        // A failed sign-out is only logged: the user still reaches /auth.
        qDebug().noquote() << u"sign out from /mfa: "_s + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << u"sign out from /mfa: an unknown error"_s;
    }
    if (!self)
        co_return;
    if (AppRouter *target = router())
        target->go(u"/auth"_s);
}

} // namespace kirt
