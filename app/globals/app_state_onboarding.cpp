#include "globals/app_state.h"

#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/onboarding_controller.h"
#include "integrations/backend_client.h"
#include "integrations/supabase_plan_store.h"

using namespace Qt::StringLiterals;

namespace kirt {

OnboardingController &AppState::onboarding()
{
    if (!_onboardingValue)
        _onboardingValue = _makeOnboarding();
    return *_onboardingValue;
}

std::unique_ptr<OnboardingController> AppState::_makeOnboarding()
{
    if (!_planStore)
        _planStore = std::make_unique<SupabasePlanStore>(_services.client);
    const QPointer<AppState> self(this);
    OnboardingController::Callbacks callbacks;
    callbacks.state = sharedCallbacks();
    callbacks.isGuestSession = [self] {
        const BackendClient *backend = self ? self->client() : nullptr;
        return backend && backend->isAnonymousSession();
    };
    callbacks.hasAnyCalendarConnection = [self] { return self && self->hasAnyCalendarConnection(); };
    callbacks.showTodayCapacityOutline = [self] { return self && self->showTodayCapacityOutline(); };
    return std::make_unique<OnboardingController>(*_planStore, *_prefsStore, std::move(callbacks));
}

void AppState::raiseHint(const QString &key)
{
    onboarding().raiseHint(key);
}

void AppState::dismissHint(const QString &key)
{
    onboarding().dismissHint(key);
}

QString AppState::activeHintKey() const
{
    return _onboardingValue ? _onboardingValue->activeHint().value_or(QString()) : QString();
}

void AppState::logEvent(const QString &name)
{
    onboarding().logEvent(name);
}

bool AppState::onboardingBusy() const
{
    return _onboardingValue && _onboardingValue->busy();
}

bool AppState::hasAnyCalendarConnection() const
{
    return !_calendarState->accounts.isEmpty() || _calendarState->m365Connection
        || !_googleCalendars->connections.isEmpty();
}

void AppState::_onNodeAdded(const Node &node)
{
    raiseHint(node.parentId ? u"hint_new_subtask"_s : u"hint_first_task"_s);
    if (!onboarding().seeding() && node.isTaskOrGoal())
        logEvent(u"first_task"_s);
}

void AppState::_onNodeEdited(const Node &before, const Node &after)
{
    if (!before.dueDate && after.dueDate)
        raiseHint(u"hint_work_on"_s);
    else if (!before.hold && after.hold)
        raiseHint(u"hint_hold"_s);
    else if (!before.hardStart && after.hardStart)
        raiseHint(u"hint_hard_start"_s);
}

} // namespace kirt
