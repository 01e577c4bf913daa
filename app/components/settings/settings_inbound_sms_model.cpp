/*
 * Links a mobile number in two steps, sending a code and confirming it, and later unlinks it. The
 * public calls check the state and its busy flag, then start a coroutine that awaits the backend's
 * status and updates the page's own fields. What is linked or busy is read from the state on
 * demand, while the status line and the wait are kept here. A one-second ticker emits changed
 * during the wait so that the countdown is read again; the remaining time itself comes from the
 * clock, not from counting ticks.
 */
#include "settings_inbound_sms_model.h"

#include "app_translations.h"
#include "first_frame.h"
#include "functions/totp_code.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "integrations/product_addresses.h"
#include "integrations/supabase_service.h"
#include "models/inbound_phone_link.h"
#include "support/clock.h"

#include <QClipboard>
#include <QCoroTask>
#include <QGuiApplication>

#include <chrono>

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

bool german() { return TextLookup::instance()->isGerman(); }

} // namespace

// Adding 999 before the division rounds up: 59001 ms gives 60, 59000 ms gives 59 and a single
// millisecond still gives 1. So 0 is reached exactly when the wait is over, which canSend depends
// on.
int inboundCooldownSeconds(const std::optional<QDateTime> &until, const QDateTime &now)
{
    if (!until)
        return 0;
    const qint64 left = now.msecsTo(*until);
    return left <= 0 ? 0 : int((left + 999) / 1000);
}

// The status is appended as it is, so "too_soon" becomes "inbound_status_too_soon"; a status needs
// a text under that name.
QString inboundStatusKey(const QString &status)
{
    return u"inbound_status_"_s + status;
}

SettingsInboundSmsModel::SettingsInboundSmsModel(QObject *parent)
    : QObject(parent)
    , _state(AppState::of())
{
    if (_state)
        connect(_state, &AppState::changed, this, &SettingsInboundSmsModel::changed);
    connect(TextLookup::instance(), &TextLookup::changed, this, &SettingsInboundSmsModel::changed);
}

SettingsInboundSmsModel::~SettingsInboundSmsModel()
{
    stopTicker();
}

void SettingsInboundSmsModel::setPhone(const QString &phone)
{
    if (phone == _phone)
        return;
    _phone = phone;
    emit phoneChanged();
}

// Two signals are needed: codeChanged for the field itself, and changed because canConfirm depends
// on the code but notifies through changed.
void SettingsInboundSmsModel::setCode(const QString &code)
{
    if (code == _code)
        return;
    _code = code;
    emit codeChanged();
    emit changed();
}

bool SettingsInboundSmsModel::busy() const
{
    return _state && _state->inboundBusy();
}

// A link can exist before it is confirmed; it counts as linked once it has a verification time.
bool SettingsInboundSmsModel::linked() const
{
    if (!_state)
        return false;
    const std::optional<InboundPhoneLink> link = _state->inboundPhoneLink();
    return link && link->verifiedAt;
}

// A confirmed link rules out a pending code, whatever the other fields say. A code sent from this
// page counts without looking at its expiry; otherwise the link's expiry must lie in the future.
bool SettingsInboundSmsModel::codePending() const
{
    if (!_state || linked())
        return false;
    if (_codeSent)
        return true;
    // A code the backend sent before a restart can still be confirmed until it expires.
    const std::optional<InboundPhoneLink> link = _state->inboundPhoneLink();
    return link && link->otpExpiresAt && *link->otpExpiresAt > Clock::current().now();
}

QString SettingsInboundSmsModel::linkedText() const
{
    const std::optional<InboundPhoneLink> link = _state ? _state->inboundPhoneLink() : std::nullopt;
    return AppTranslations::t(u"inbound_sms_linked"_s, german(), {{u"phone"_s, link ? link->displayPhone() : QString()}});
}

QString SettingsInboundSmsModel::serviceNumber()
{
    return ProductAddresses::fromBuild().inboundSmsNumber;
}

// Worked out anew at each read, so a late or missed tick cannot make the countdown drift.
int SettingsInboundSmsModel::cooldownSeconds() const
{
    return inboundCooldownSeconds(_cooldownUntil, Clock::current().now());
}

QString SettingsInboundSmsModel::sendLabel() const
{
    const int seconds = cooldownSeconds();
    if (seconds == 0)
        return AppTranslations::t(u"inbound_sms_send_code"_s, german());
    return AppTranslations::t(u"inbound_sms_resend_in"_s, german(), {{u"seconds"_s, seconds}});
}

bool SettingsInboundSmsModel::canSend() const
{
    return _state && !busy() && cooldownSeconds() == 0;
}

bool SettingsInboundSmsModel::canConfirm() const
{
    return _state && !busy() && isCompleteTotpCode(_code);
}

QString SettingsInboundSmsModel::workspaceId() const
{
    return _state ? _state->inboundSmsWorkspaceId().value_or(QString()) : QString();
}

bool SettingsInboundSmsModel::ticking() const
{
    return _cooldownTimer && _cooldownTimer->isActive();
}

void SettingsInboundSmsModel::viewShown(QQuickItem *view)
{
    if (_shown)
        return;
    _shown = true;
    afterFirstFrame(view, this, [this] { load(); });
}

void SettingsInboundSmsModel::load()
{
    if (!_state || SupabaseService::isGuestSession())
        return;
    // Not awaited: the page follows the state when the channels arrive.
    QCoro::connect(_state->loadInboundChannels(), this, [] {});
}

// Translated at each read from the stored key, with the number filled in for texts that name one.
QString SettingsInboundSmsModel::message() const
{
    if (_messageKey.isEmpty())
        return {};
    return AppTranslations::t(_messageKey, german(), {{u"phone"_s, _messagePhone}});
}

// Key, number and error flag are replaced together, so a number from an earlier message does not
// linger when the new one names none.
void SettingsInboundSmsModel::show(const QString &key, bool isError, const QString &phone)
{
    _messageKey = key;
    _messagePhone = phone;
    _messageIsError = isError;
    emit changed();
}

void SettingsInboundSmsModel::sendCode()
{
    // The wait does not hold back Enter in the number field: the backend answers "too_soon".
    if (!_state || busy())
        return;
    QCoro::connect(sendCodeNow(), this, [] {});
}

// The number is copied before the wait because the field can be edited meanwhile. The state is
// checked by sendCode beforehand and again after the wait, where it may be gone.
QCoro::Task<void> SettingsInboundSmsModel::sendCodeNow()
{
    const QPointer<SettingsInboundSmsModel> self(this);
    const QPointer<AppState> state = _state;
    const QString phone = _phone;
    const QString status = co_await state->startInboundPhoneLink(phone);
    if (!self)
        co_return;
    // An answer of "too_soon" starts the full wait as well, although no new code went out. Other
    // failures start none, so another attempt is possible at once.
    if (status == u"ok"_s || status == u"too_soon"_s)
        startCooldown();
    if (status == u"ok"_s) {
        // The field is emptied for the new code. The view is told of _codeSent by the changed
        // signal in show, which therefore comes last.
        setCode(QString());
        _codeSent = true;
        const std::optional<InboundPhoneLink> link = state ? state->inboundPhoneLink() : std::nullopt;
        show(u"inbound_sms_code_sent"_s, false, link ? link->displayPhone() : QString());
        co_return;
    }
    show(inboundStatusKey(status), true);
}

void SettingsInboundSmsModel::confirm()
{
    if (!_state || busy())
        return;
    QCoro::connect(confirmNow(), this, [] {});
}

// On failure the typed code and _codeSent stay as they are, so the code can be corrected and tried
// again. On success the entry fields and the status line are reset, while linked follows from the
// state's link and is not set here.
QCoro::Task<void> SettingsInboundSmsModel::confirmNow()
{
    const QPointer<SettingsInboundSmsModel> self(this);
    const QPointer<AppState> state = _state;
    const QString code = _code;
    const QString status = co_await state->verifyInboundPhoneLink(code);
    if (!self)
        co_return;
    if (status != u"ok"_s) {
        show(inboundStatusKey(status), true);
        co_return;
    }
    setPhone(QString());
    setCode(QString());
    _codeSent = false;
    _messageKey.clear();
    _messageIsError = false;
    emit changed();
}

void SettingsInboundSmsModel::unlink()
{
    if (!_state || busy())
        return;
    QCoro::connect(unlinkNow(), this, [] {});
}

// The reset happens whether or not the unlinking succeeded, since linked is read from the state
// anyway. A running wait is left alone, so unlinking does not shorten the time until the next
// code.
QCoro::Task<void> SettingsInboundSmsModel::unlinkNow()
{
    const QPointer<SettingsInboundSmsModel> self(this);
    const QPointer<AppState> state = _state;
    // A failure is reported by the state.
    co_await state->unlinkInboundPhone();
    if (!self)
        co_return;
    _codeSent = false;
    _messageKey.clear();
    _messageIsError = false;
    emit changed();
}

void SettingsInboundSmsModel::copyNumber()
{
    QGuiApplication::clipboard()->setText(serviceNumber());
    show(u"inbound_shortcut_copied"_s, false);
}

void SettingsInboundSmsModel::setWorkspace(const QString &id)
{
    if (!_state || busy())
        return;
    const std::optional<QString> chosen = id.isEmpty() ? std::nullopt : std::optional(id);
    QCoro::connect(_state->setInboundPhoneWorkspace(chosen), this, [] {});
}

// The end time is set before the view is notified, and an older ticker is stopped first so that
// two never run side by side. A send during a wait starts it again at 60 seconds.
void SettingsInboundSmsModel::startCooldown()
{
    _cooldownUntil = Clock::current().now().addSecs(cooldownLengthSeconds);
    stopTicker();
    _cooldownTimer = Clock::current().periodic(std::chrono::seconds(1), this, [this] { tick(); });
    emit changed();
}

// Once the end is reached the ticker stops and the end time is dropped; the signal after it lets
// the view read 0 and offer sending again.
void SettingsInboundSmsModel::tick()
{
    if (!_cooldownUntil || *_cooldownUntil <= Clock::current().now()) {
        stopTicker();
        _cooldownUntil.reset();
    }
    emit changed();
}

void SettingsInboundSmsModel::stopTicker()
{
    if (!_cooldownTimer)
        return;
    // deleteLater is used because tick calls this from the timer's own callback, where deleting
    // the timer directly would destroy it while it is still running. Clearing the pointer makes
    // ticking false at once.
    _cooldownTimer->stop();
    _cooldownTimer->deleteLater();
    _cooldownTimer.clear();
}

} // namespace kirt
