/*
 * Drives the sign-in card through sign-in, sign-up, reset mail and new password. submit() trims
 * the inputs, refuses bad ones with a text, and otherwise starts the coroutine for the current
 * mode, which sends the request through AppState and turns the answer into an error, an info,
 * another mode or a move to the home route. _busy, _googleBusy and _resending mark running
 * requests and hold back new ones. A coroutine can outlive the card, so each watches it through a
 * QPointer and checks that after a wait before touching a member.
 */
#include "auth_screen_model.h"

#include "app_translations.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "integrations/auth_failure.h"
#include "integrations/backend_client.h"
#include "integrations/google_login.h"
#include "integrations/mfa_service.h"

#include <QCoroTask>

#include <array>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString homeLocation = u"/home-page"_s;

// What each task of the card is called and which texts it shows.
struct ModeTexts {
    AuthScreenModel::Mode mode;
    QString name;
    QString titleKey;
    QString subtitleKey;
    QString mainButtonKey;
};

// Rows stand in the order of Mode, because textsOf() uses the enum value as the index:
// ForgotPassword is 2 and finds the third row. A new or moved mode needs the same change here.
// Sign-in and sign-up leave the title key empty.
const std::array<ModeTexts, 4> &modeTable()
{
    using Mode = AuthScreenModel::Mode;
    static const std::array<ModeTexts, 4> table {{
        {Mode::SignIn, u"signIn"_s, {}, u"auth_welcome_back"_s, u"auth_sign"_s},
        {Mode::SignUp, u"signUp"_s, {}, u"auth_create_account"_s, u"auth_create_account_btn"_s},
        {Mode::ForgotPassword, u"forgotPassword"_s, u"auth_reset_password"_s, u"auth_enter_email_receive_password"_s,
            u"auth_send_reset_link"_s},
        {Mode::SetNewPassword, u"setNewPassword"_s, u"auth_set_new_password"_s, u"auth_create_new_secure_password"_s,
            u"auth_save_new_password"_s},
    }};
    return table;
}

const ModeTexts &textsOf(AuthScreenModel::Mode mode)
{
    return modeTable()[static_cast<std::size_t>(mode)];
}

} // namespace

AuthScreenModel::AuthScreenModel(QObject *parent)
    : AuthScreenModel(AppState::of(), nullptr, parent)
{
}

AuthScreenModel::AuthScreenModel(AppState *state, AppRouter *router, QObject *parent)
    : QObject(parent)
    , _state(state)
    , _router(router)
{
    if (!_state)
        return;
    // Every text follows the state's language at once.
    _stateChanged = connect(_state, &AppState::changed, this, &AuthScreenModel::changed);
    if (BackendClient *client = _state->client()) {
        const QPointer<AuthScreenModel> self(this);
        _recovery = connect(client, &BackendClient::authStateChanged, this, [self](AuthChangeEvent event) {
            if (self && event == AuthChangeEvent::PasswordRecovery)
                self->onPasswordRecovery();
        });
    }
}

// QObject would drop these connections only in its own destructor, which runs after this class's
// members are gone.
AuthScreenModel::~AuthScreenModel()
{
    disconnect(_recovery);
    disconnect(_stateChanged);
}

// A null router is looked up on first use and then kept. As _router is a QPointer, a destroyed
// router reads as null and the lookup runs again.
AppRouter *AuthScreenModel::router() const
{
    if (!_router)
        _router = AppRouter::instance();
    return _router;
}

void AuthScreenModel::setRouter(AppRouter *router)
{
    if (_router == router)
        return;
    _router = router;
    emit changed();
}

QString AuthScreenModel::modeName() const { return textsOf(_mode).name; }

bool AuthScreenModel::isGerman() const { return _state && _state->isGerman(); }

QString AuthScreenModel::languageChip() const { return isGerman() ? u"DE"_s : u"EN"_s; }

void AuthScreenModel::setUpdateMails(bool on)
{
    if (_updateMails == on)
        return;
    _updateMails = on;
    update();
}

// Typing emits inputsChanged rather than changed, so a keystroke re-evaluates the bindings of the
// three inputs and not those of the whole card.
void AuthScreenModel::setEmail(const QString &text)
{
    if (_email == text)
        return;
    _email = text;
    emit inputsChanged();
}

void AuthScreenModel::setPassword(const QString &text)
{
    if (_password == text)
        return;
    _password = text;
    emit inputsChanged();
}

void AuthScreenModel::setConfirmation(const QString &text)
{
    if (_confirmation == text)
        return;
    _confirmation = text;
    emit inputsChanged();
}

QString AuthScreenModel::titleKey() const { return textsOf(_mode).titleKey; }

QString AuthScreenModel::subtitleKey() const { return textsOf(_mode).subtitleKey; }

QString AuthScreenModel::mainButtonKey() const { return textsOf(_mode).mainButtonKey; }

QString AuthScreenModel::passwordLabelKey() const
{
    return _mode == Mode::SetNewPassword ? u"settings_account_new_password"_s : u"auth_password"_s;
}

void AuthScreenModel::switchTo(Mode mode)
{
    _mode = mode;
    _errorText.reset();
    _infoText.reset();
    update();
}

void AuthScreenModel::setMode(const QString &name)
{
    for (const ModeTexts &entry : modeTable()) {
        if (entry.name == name) {
            switchTo(entry.mode);
            return;
        }
    }
    qWarning().noquote() << u"Unknown sign-in card task: "_s + name;
}

void AuthScreenModel::toggleHidePassword()
{
    _hidePassword = !_hidePassword;
    update();
}

void AuthScreenModel::toggleHideConfirmation()
{
    _hideConfirmation = !_hideConfirmation;
    update();
}

void AuthScreenModel::toggleUpdateMails() { setUpdateMails(!_updateMails); }

void AuthScreenModel::toggleLanguage()
{
    if (_state)
        _state->toggleLanguage();
}

// The test is on null, not on empty: the default argument is null and skips the placeholder, while
// an empty but non-null address would still be filled in.
QString AuthScreenModel::text(const QString &key, const QString &email) const
{
    if (email.isNull())
        return AppTranslations::t(key, isGerman());
    return AppTranslations::t(key, isGerman(), {{u"email"_s, email}});
}

void AuthScreenModel::update() { emit changed(); }

bool AuthScreenModel::refuse(const QString &key)
{
    _errorText = text(key);
    _infoText.reset();
    update();
    return false;
}

void AuthScreenModel::startBusy()
{
    _busy = true;
    _errorText.reset();
    _infoText.reset();
    update();
}

// Ends a request begun by startBusy(), which already cleared the info. The text is translated now,
// so a later language switch leaves it as it is.
void AuthScreenModel::failWith(const std::exception_ptr &error)
{
    _errorText = authErrorMessage(error, isGerman());
    _busy = false;
    update();
}

void AuthScreenModel::go(const QString &location)
{
    if (AppRouter *target = router())
        target->go(location);
}

// The checks run in a fixed order and the first that fails sets the error shown. They work on
// trimmed copies, so the fields keep what was typed while the request gets the trimmed values.
void AuthScreenModel::submit()
{
    if (_busy || _googleBusy || !_state)
        return;
    const QString email = _email.trimmed();
    const QString password = _password.trimmed();
    const QString confirmation = _confirmation.trimmed();
    switch (_mode) {
    case Mode::ForgotPassword:
        if (email.isEmpty()) {
            refuse(u"auth_enter_email_address"_s);
            return;
        }
        forgotPassword(email);
        return;
    case Mode::SetNewPassword:
        if (password.isEmpty()) {
            refuse(u"settings_account_enter_new_password"_s);
            return;
        }
        // Counted after trimming: "  12345  " has 5 characters and is refused, while "123456" just
        // passes.
        if (password.size() < minPasswordLength) {
            refuse(u"auth_password_must_at_least"_s);
            return;
        }
        // An empty repetition also ends here as a mismatch, whereas sign-up has a text of its own
        // for it.
        if (password != confirmation) {
            refuse(u"settings_account_passwords_match"_s);
            return;
        }
        setNewPassword(password);
        return;
    case Mode::SignIn:
    case Mode::SignUp:
        if (email.isEmpty() || password.isEmpty()) {
            refuse(u"auth_enter_email_password"_s);
            return;
        }
        if (password.size() < minPasswordLength) {
            refuse(u"auth_password_must_at_least"_s);
            return;
        }
        if (_mode == Mode::SignUp && confirmation.isEmpty()) {
            refuse(u"auth_repeat_password_required"_s);
            return;
        }
        if (_mode == Mode::SignUp && confirmation != password) {
            refuse(u"settings_account_passwords_match"_s);
            return;
        }
        signInOrUp(email, password, _mode == Mode::SignUp);
        return;
    }
}

// An empty answer means there is no field to move to, whether submit() ran or the card was busy.
QString AuthScreenModel::enterIn(const QString &field)
{
    const auto submitUnlessBusy = [this] {
        if (!_busy)
            submit();
        return QString();
    };
    if (field == u"email")
        return _mode == Mode::ForgotPassword ? submitUnlessBusy() : u"password"_s;
    // Only sign-up moves on to the repetition. For a new password Enter submits at once, so a
    // repetition not yet typed is reported by submit().
    if (field == u"password")
        return _mode == Mode::SignUp ? u"confirmation"_s : submitUnlessBusy();
    return submitUnlessBusy();
}

// The address is taken by value because the coroutine must own it: submit() has returned and its
// local strings are gone when the wait ends. startBusy() runs before the first suspension, so the
// card is already busy when submit() returns.
QCoro::Task<void> AuthScreenModel::forgotPassword(QString email)
{
    const QPointer<AuthScreenModel> self(this);
    startBusy();
    try {
        co_await _state->sendPasswordResetEmail(email);
    } catch (...) {
        if (self)
            failWith(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    _busy = false;
    _infoText = text(u"auth_password_reset_link_sent"_s, email);
    update();
}

QCoro::Task<void> AuthScreenModel::setNewPassword(QString password)
{
    const QPointer<AuthScreenModel> self(this);
    startBusy();
    try {
        co_await _state->updatePassword(password);
    } catch (...) {
        if (self)
            failWith(std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    setPassword(QString());
    setConfirmation(QString());
    _busy = false;
    _infoText = text(u"auth_password_updated_successfully_now"_s);
    // Set directly rather than through switchTo(), which would clear the info text just written.
    _mode = Mode::SignIn;
    update();
}

QCoro::Task<void> AuthScreenModel::signInOrUp(QString email, QString password, bool signUp)
{
    const QPointer<AuthScreenModel> self(this);
    startBusy();
    try {
        if (signUp) {
            const AuthResponse answer = co_await _state->signUp(email, password, _updateMails);
            if (!self)
                co_return;
            _busy = false;
            // Three answers are told apart: a session leads home, a user without a session must
            // confirm the address first, and an answer with neither only ends the busy state.
            if (answer.session) {
                update();
                go(homeLocation);
            } else if (!answer.user.isEmpty()) {
                _infoText = text(u"auth_confirm_mail_sent"_s, email);
                _pendingConfirmationEmail = email;
                setPassword(QString());
                setConfirmation(QString());
                _mode = Mode::SignIn;
                update();
            } else {
                update();
            }
            co_return;
        }
        co_await _state->signIn(email, password);
        if (!self)
            co_return;
        _busy = false;
        _pendingConfirmationEmail.reset();
        update();
        go(homeLocation);
    } catch (...) {
        if (!self)
            co_return;
        const std::exception_ptr error = std::current_exception();
        // Remembered before failWith() emits changed, so the resend link appears together with the
        // error.
        if (isEmailNotConfirmed(error))
            _pendingConfirmationEmail = email;
        failWith(error);
    }
}

// Uses the address remembered from a sign-up or a refused sign-in, not the text now in the field.
void AuthScreenModel::resendConfirmation()
{
    if (!_pendingConfirmationEmail || _resending || !_state)
        return;
    resend(*_pendingConfirmationEmail);
}

QCoro::Task<void> AuthScreenModel::resend(QString email)
{
    const QPointer<AuthScreenModel> self(this);
    _resending = true;
    _errorText.reset();
    _infoText.reset();
    update();
    try {
        co_await _state->resendSignupConfirmation(email);
    } catch (...) {
        if (!self)
            co_return;
        // failWith() is not used here because it would clear _busy, which may belong to a sign-in
        // running at the same time.
        _resending = false;
        _errorText = authErrorMessage(std::current_exception(), isGerman());
        update();
        co_return;
    }
    if (!self)
        co_return;
    _resending = false;
    _infoText = text(u"auth_confirm_mail_sent"_s, email);
    update();
}

void AuthScreenModel::startGoogleSignIn()
{
    if (_busy || _googleBusy || !_state)
        return;
    google();
}

QCoro::Task<void> AuthScreenModel::google()
{
    const QPointer<AuthScreenModel> self(this);
    _googleBusy = true;
    _errorText.reset();
    _infoText.reset();
    update();
    // A failure arrives as a non-empty reason, which is then translated. An empty one leaves the
    // card without an error, and no navigation follows from here.
    const QString reason = co_await _state->startGoogleSignIn();
    if (!self)
        co_return;
    _googleBusy = false;
    if (!reason.isEmpty())
        _errorText = googleLoginErrorMessage(reason, isGerman());
    update();
}

// Only _busy holds this back, as in canLeaveForDemo(), so the demo can be opened while a Google
// sign-in is still running.
void AuthScreenModel::openDemo()
{
    if (_busy)
        return;
    go(u"/demo?lang="_s + (isGerman() ? u"de"_s : u"en"_s));
}

void AuthScreenModel::showRouteGoogleError()
{
    const AppRouter *current = router();
    const QString reason = current ? current->queryValue(u"google_error"_s) : QString();
    if (reason.isEmpty())
        return;
    _errorText = googleLoginErrorMessage(reason, isGerman());
    update();
}

void AuthScreenModel::onPasswordRecovery()
{
    // While a second factor is still owed, the router goes to the code screen and the card keeps
    // its mode. Otherwise switchTo() also clears the notice that the reset mail was sent.
    if (MfaService::isChallengePending(_state ? _state->client() : nullptr)) {
        go(u"/mfa?reset=1"_s);
        return;
    }
    switchTo(Mode::SetNewPassword);
}

} // namespace kirt
