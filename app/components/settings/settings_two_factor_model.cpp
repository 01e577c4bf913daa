/*
 * Turns two-factor sign-in on and off by running MfaService calls as coroutines and publishing
 * their outcome through change signals. start, confirm and confirmDisable check _busy, set it,
 * announce the change and then launch their coroutine, so one such call runs at a time. After its
 * wait a coroutine looks first at the liveness token and then at the signed-in user, and only then
 * writes the outcome to the card. Whether two-factor sign-in is on is asked of the client's
 * session, while the pending set-up, the typed code and the status line are kept here.
 */
#include "settings_two_factor_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/totp_code.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/auth_failure.h"
#include "integrations/backend_client.h"
#include "support/clock.h"

#include <QClipboard>
#include <QCoroTask>
#include <QDebug>
#include <QGuiApplication>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool german() { return TextLookup::instance()->isGerman(); }

// Removes a set-up that nobody will confirm. Runs on after the card is gone; the user never
// hears of a failure, the next set-up removes such a factor anyway.
QCoro::Task<void> dropEnrollment(QPointer<BackendClient> client, QString factorId)
{
    if (!client)
        co_return;
    // Callers drop the returned task without awaiting it, so an exception leaving this coroutine
    // would reach nobody; both handlers end it here with a debug line.
    try {
        MfaService service(client.data());
        co_await service.cancelEnrollment(factorId);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"cancel two-factor setup: "_s + QString::fromUtf8(error.what());
    } catch (...) {
        qDebug().noquote() << u"cancel two-factor setup: an unknown error"_s;
    }
}

// Guards a clean-up after a wait: the factor belongs to the account that started the call, so the
// request must not go out under another one. An empty id, meaning nobody was signed in, never
// matches.
bool sameUser(const QPointer<BackendClient> &client, const QString &userId)
{
    return client && !userId.isEmpty() && client->userId() == userId;
}

} // namespace

QString twoFactorDescription(bool on, const std::optional<QDateTime> &since, const QDateTime &now, bool isGerman)
{
    if (!on)
        return AppTranslations::t(u"mfa_card_desc_off"_s, isGerman);
    // A missing creation time falls back to the caller's now, so the text always has a date to
    // fill in.
    const QString date = formatDayMonthYear(since.value_or(now));
    return AppTranslations::t(u"mfa_card_desc_on"_s, isGerman, {{u"date"_s, date}});
}

SettingsTwoFactorModel::SettingsTwoFactorModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    // The texts are worded when they are read, so a language switch only has to announce a change
    // for the bindings to read them again.
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsTwoFactorModel::changed);
    // The session says whether two-factor sign-in is on; a renewed or replaced one may say
    // otherwise.
    if (BackendClient *backend = client()) {
        connect(backend, &BackendClient::authStateChanged, this, &SettingsTwoFactorModel::changed);
        connect(backend, &BackendClient::userChanged, this, &SettingsTwoFactorModel::changed);
    }
}

SettingsTwoFactorModel::~SettingsTwoFactorModel()
{
    // A confirmation on its way decides for itself: a right code keeps the factor.
    if (_enrollment && !_busy)
        dropEnrollment(client(), _enrollment->factorId);
}

BackendClient *SettingsTwoFactorModel::client() const
{
    return _state ? _state->client() : nullptr;
}

QString SettingsTwoFactorModel::userId() const
{
    const BackendClient *backend = client();
    return backend ? backend->userId() : QString();
}

bool SettingsTwoFactorModel::isOn() const
{
    return MfaService::isEnabled(client());
}

QString SettingsTwoFactorModel::statusText() const
{
    return AppTranslations::t(isOn() ? u"mfa_card_status_on"_s : u"mfa_card_status_off"_s, german());
}

QString SettingsTwoFactorModel::description() const
{
    const bool enabled = isOn();
    const std::optional<QDateTime> since = enabled ? MfaService::enabledSince(client()) : std::nullopt;
    return twoFactorDescription(enabled, since, clockNow(), german());
}

QString SettingsTwoFactorModel::otpauthUri() const
{
    return _enrollment ? _enrollment->otpauthUri : QString();
}

QString SettingsTwoFactorModel::secretText() const
{
    return _enrollment ? groupTotpSecret(_enrollment->sharedSecret) : QString();
}

// canConfirm depends on the code but is announced by changed, so both signals are needed. The
// early return keeps a two-way binding from echoing the same text back and forth.
void SettingsTwoFactorModel::setCode(const QString &code)
{
    if (code == _code)
        return;
    _code = code;
    emit codeChanged();
    emit changed();
}

bool SettingsTwoFactorModel::canConfirm() const
{
    return _enrollment && !_busy && isCompleteTotpCode(_code);
}

// A failure wins over a text key. showKey and showFailure each clear the other's field, so at most
// one of them is set.
QString SettingsTwoFactorModel::message() const
{
    if (_failure)
        return authErrorMessage(*_failure, german());
    return _messageKey.isEmpty() ? QString() : AppTranslations::t(_messageKey, german());
}

void SettingsTwoFactorModel::showKey(const QString &key)
{
    _failure.reset();
    _messageKey = key;
    _messageIsError = false;
}

void SettingsTwoFactorModel::showFailure(const std::exception_ptr &failure)
{
    _messageKey.clear();
    _failure = authFailureOf(failure);
    _messageIsError = true;
}

void SettingsTwoFactorModel::clearMessage()
{
    _messageKey.clear();
    _failure.reset();
    _messageIsError = false;
}

// Emits codeChanged only; the caller emits changed afterwards, which also refreshes canConfirm.
void SettingsTwoFactorModel::clearCode()
{
    if (_code.isEmpty())
        return;
    _code.clear();
    emit codeChanged();
}

void SettingsTwoFactorModel::showEnrollment(const MfaEnrollment &enrollment)
{
    _enrollment = enrollment;
    clearCode();
    emit changed();
}

// A pending set-up blocks a second start, so its factor id is not overwritten while the card still
// has to remove it.
void SettingsTwoFactorModel::start()
{
    if (_busy || _enrollment)
        return;
    _busy = true;
    clearMessage();
    emit changed();
    startNow();
}

QCoro::Task<void> SettingsTwoFactorModel::startNow()
{
    // Everything needed after the wait is copied into locals here, because the card may be
    // destroyed meanwhile and its members must not be read before the token is checked.
    const Liveness::Token alive = _liveness.token();
    const QPointer<BackendClient> backend = client();
    const QString user = userId();
    std::optional<MfaEnrollment> started;
    std::exception_ptr failure;
    try {
        MfaService service(backend.data());
        started = co_await service.startEnrollment();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        // The card went away meanwhile: nobody is left to confirm the new factor.
        if (started && sameUser(backend, user))
            dropEnrollment(backend, started->factorId);
        co_return;
    }
    _busy = false;
    if (userId() != user) {
        // Another account is signed in now; its card starts afresh.
        emit changed();
        co_return;
    }
    if (failure) {
        showFailure(failure);
        emit changed();
        co_return;
    }
    // Without a failure the wait has delivered a value, so started is set here.
    showEnrollment(*started);
}

void SettingsTwoFactorModel::confirm()
{
    if (!canConfirm())
        return;
    _busy = true;
    clearMessage();
    emit changed();
    // canConfirm has made sure that _enrollment holds a value. The coroutine takes both arguments
    // by value, so they outlast the card and later changes to its fields.
    confirmNow(*_enrollment, _code);
}

QCoro::Task<void> SettingsTwoFactorModel::confirmNow(MfaEnrollment enrollment, QString code)
{
    const Liveness::Token alive = _liveness.token();
    const QPointer<BackendClient> backend = client();
    const QString user = userId();
    std::exception_ptr failure;
    try {
        MfaService service(backend.data());
        co_await service.confirmEnrollment(enrollment.factorId, code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive) {
        // Gone while the code was checked: a refused code leaves a set-up nobody finishes.
        if (failure && sameUser(backend, user))
            dropEnrollment(backend, enrollment.factorId);
        co_return;
    }
    _busy = false;
    // The code is emptied after success and refusal alike, so the next attempt starts from a blank
    // field.
    clearCode();
    if (userId() != user) {
        // The set-up belongs to the account that has left, so the card forgets it without sending
        // a removal under the new one.
        _enrollment.reset();
        clearMessage();
        emit changed();
        co_return;
    }
    if (failure) {
        // The set-up stays: the next code may be right.
        showFailure(failure);
    } else {
        _enrollment.reset();
        showKey(u"mfa_setup_done"_s);
    }
    emit changed();
}

void SettingsTwoFactorModel::cancel()
{
    if (_busy)
        return;
    // Copied before the reset, since the factor id is still needed for the removal. The card is
    // updated first and does not wait for the backend.
    const std::optional<MfaEnrollment> pending = _enrollment;
    _enrollment.reset();
    clearMessage();
    clearCode();
    emit changed();
    if (pending)
        dropEnrollment(client(), pending->factorId);
}

void SettingsTwoFactorModel::copyKey()
{
    if (!_enrollment)
        return;
    QGuiApplication::clipboard()->setText(_enrollment->sharedSecret);
    showKey(u"mfa_setup_key_copied"_s);
    emit changed();
}

void SettingsTwoFactorModel::askDisable()
{
    if (_busy || !isOn() || _disableDialogOpen)
        return;
    _disableDialogOpen = true;
    emit changed();
}

void SettingsTwoFactorModel::closeDisableDialog()
{
    if (!_disableDialogOpen)
        return;
    _disableDialogOpen = false;
    emit changed();
}

void SettingsTwoFactorModel::confirmDisable()
{
    if (!_disableDialogOpen)
        return;
    // The question closes even when another call is running, but no second call is started then.
    _disableDialogOpen = false;
    if (_busy) {
        emit changed();
        return;
    }
    _busy = true;
    clearMessage();
    emit changed();
    disableNow();
}

QCoro::Task<void> SettingsTwoFactorModel::disableNow()
{
    const Liveness::Token alive = _liveness.token();
    const QPointer<BackendClient> backend = client();
    const QString user = userId();
    std::exception_ptr failure;
    try {
        MfaService service(backend.data());
        co_await service.disable();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    _busy = false;
    // The answer concerns the account that asked. If another one is signed in now, neither success
    // nor failure is shown to it.
    if (userId() != user)
        clearMessage();
    else if (failure)
        showFailure(failure);
    else
        showKey(u"mfa_disable_done"_s);
    emit changed();
}

} // namespace kirt
