#include "guest_save_prompt_model.h"

#include "guest_session_model.h"

#include "globals/app_state.h"
#include "support/clock.h"

namespace kirt {
namespace {

// Set once the offer was made in this run; never cleared by the app.
bool promptOffered = false;

} // namespace

bool GuestSavePromptModel::offered()
{
    return promptOffered;
}

void GuestSavePromptModel::forgetOffer()
{
    promptOffered = false;
}

GuestSavePromptModel::GuestSavePromptModel(QObject *parent)
    : GuestSavePromptModel(AppState::of(), Clock::current(), parent)
{
}

GuestSavePromptModel::GuestSavePromptModel(AppState *state, Clock &clock, QObject *parent)
    : QObject(parent)
    , _state(state)
{
    if (promptOffered)
        return;
    // The timer is a child: a page that goes away takes its pending offer with it.
    _timer = clock.createTimer(this);
    _timer->setSingleShot(true);
    connect(_timer, &ClockTimer::timeout, this, &GuestSavePromptModel::fire);
    _timer->start(promptAfter);
}

GuestSavePromptModel::~GuestSavePromptModel() = default;

bool GuestSavePromptModel::waiting() const
{
    return _timer && _timer->isActive();
}

void GuestSavePromptModel::fire()
{
    if (promptOffered)
        return;
    // An account is never offered one; the flag stays clear so that a later page may try.
    if (!isGuestOf(_state))
        return;
    promptOffered = true;
    _shown = true;
    emit changed();
}

void GuestSavePromptModel::dismiss()
{
    if (!_shown)
        return;
    _shown = false;
    emit changed();
}

void GuestSavePromptModel::createAccount()
{
    dismiss();
    emit accountRequested();
}

} // namespace kirt
