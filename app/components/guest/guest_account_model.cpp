/*
 * Drives a dialog with two modes: one links an e-mail address to the current user, the other saves
 * a password. submit() checks the input, raises _busy and starts one of two coroutines, which
 * await the AppState call and then record success or pass the failure to failWith(). _busy turns
 * away submit(), reset() and signOut(), so one operation runs at a time. The coroutines watch the
 * model through a QPointer, since it may be destroyed while they wait.
 */
#include "guest_account_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/kirt_icons.h"
#include "integrations/auth_failure.h"
#include "support/task_outcome.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The icon of the create-account entries (a person with a plus), as the user menu draws it.
const QString createAccountIcon = u"\ue1a2"_s;

} // namespace

GuestAccountModel::GuestAccountModel(QObject *parent)
    : GuestAccountModel(AppState::of(), parent)
{
}

// A null state is allowed: texts then come out in English, and submit() and signOut() return at
// once.
GuestAccountModel::GuestAccountModel(AppState *state, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    // Texts follow the language at once.
    if (_state)
        connect(_state, &AppState::changed, this, &GuestAccountModel::changed);
}

GuestAccountModel::~GuestAccountModel() = default;

bool GuestAccountModel::isGerman() const
{
    return _state && _state->isGerman();
}

void GuestAccountModel::setPasswordMode(bool on)
{
    if (on == _passwordMode)
        return;
    _passwordMode = on;
    emit changed();
}

// Typing leaves an earlier error text standing; it goes with the next submit that passes its
// checks, or with reset().
void GuestAccountModel::setEmail(const QString &text)
{
    if (text == _email)
        return;
    _email = text;
    emit inputsChanged();
}

void GuestAccountModel::setPassword(const QString &text)
{
    if (text == _password)
        return;
    _password = text;
    emit inputsChanged();
}

QString GuestAccountModel::titleKey() const
{
    return _passwordMode ? u"guest_password_title"_s : u"guest_account_title"_s;
}

QString GuestAccountModel::description() const
{
    const bool german = isGerman();
    if (_sentAddress)
        return AppTranslations::t(u"guest_account_sent"_s, german, {{u"email"_s, *_sentAddress}});
    return AppTranslations::t(_passwordMode ? u"guest_password_body"_s : u"guest_account_body"_s, german);
}

QString GuestAccountModel::mainButtonKey() const
{
    if (_sentAddress)
        return u"hint_dismiss"_s;
    return _passwordMode ? u"auth_save_new_password"_s : u"guest_account_send"_s;
}

QString GuestAccountModel::leadingIcon() const
{
    return _passwordMode ? KirtIcons::tagIcon(u"lock"_s) : createAccountIcon;
}

void GuestAccountModel::toggleHidePassword()
{
    _hidePassword = !_hidePassword;
    emit changed();
}

// The mode is kept. During a running call nothing is cleared, so its result still lands on the
// input it was started with.
void GuestAccountModel::reset()
{
    if (_busy)
        return;
    _email.clear();
    _password.clear();
    _hidePassword = true;
    _errorText.reset();
    _sentAddress.reset();
    emit inputsChanged();
    emit changed();
}

void GuestAccountModel::signOut()
{
    if (_busy || !_state)
        return;
    _busy = true;
    emit changed();
    leave();
}

QCoro::Task<void> GuestAccountModel::leave()
{
    const QPointer<GuestAccountModel> self(this);
    const QPointer<AppState> state = _state;
    QCoro::Task<void> call = state->signOut();
    const TaskOutcome outcome = co_await outcomeOf(call);
    // Reported through AppState and before the check on self, so a failed sign-out is not lost
    // when the dialog has gone.
    if (outcome.failure && state)
        state->_reportError(u"signing out"_s, outcome.failure);
    if (!self)
        co_return;
    _busy = false;
    emit changed();
    // The router's guard sends the signed-out user to the sign-in screen.
    emit finished(false);
}

void GuestAccountModel::enter()
{
    if (!_busy)
        submit();
}

void GuestAccountModel::submit()
{
    if (_busy || !_state)
        return;
    // Once an address was sent, the main button only closes the dialog; no second request goes
    // out.
    if (_sentAddress) {
        emit finished(false);
        return;
    }
    // Blanks at either end never count and are never sent.
    const QString email = _email.trimmed();
    const QString password = _password.trimmed();
    if (!_passwordMode && !email.contains(u'@')) {
        _errorText = AppTranslations::t(u"auth_error_invalid_email"_s, isGerman());
        emit changed();
        return;
    }
    // The length counts after trimming: "  12345  " leaves 5, below 6, and is refused.
    if (_passwordMode && password.size() < minPasswordLength) {
        _errorText = AppTranslations::t(u"auth_password_must_at_least"_s, isGerman());
        emit changed();
        return;
    }
    // Set before the coroutine starts: it runs at once up to its first suspension, and an early
    // finish must be able to clear the flag last.
    _busy = true;
    _errorText.reset();
    emit changed();
    if (_passwordMode)
        savePassword(password);
    else
        link(email);
}

void GuestAccountModel::failWith(const std::exception_ptr &error)
{
    _busy = false;
    _errorText = authErrorMessage(error, isGerman());
    emit changed();
}

// The address is taken by value, because it is needed after the await, when submit()'s local is
// gone.
QCoro::Task<void> GuestAccountModel::link(QString email)
{
    const QPointer<GuestAccountModel> self(this);
    QCoro::Task<void> call = _state->linkGuestEmail(email);
    const TaskOutcome outcome = co_await outcomeOf(call);
    if (!self)
        co_return;
    if (outcome.failure) {
        failWith(outcome.failure);
        co_return;
    }
    _busy = false;
    _sentAddress = email;
    emit changed();
}

QCoro::Task<void> GuestAccountModel::savePassword(QString password)
{
    const QPointer<GuestAccountModel> self(this);
    QCoro::Task<void> call = _state->setPasswordAfterGuestLink(password);
    const TaskOutcome outcome = co_await outcomeOf(call);
    if (!self)
        co_return;
    if (outcome.failure) {
        failWith(outcome.failure);
        co_return;
    }
    // Cleared before finished() goes out, so a handler that calls reset() is not turned away.
    _busy = false;
    emit changed();
    emit finished(true);
}

} // namespace kirt
