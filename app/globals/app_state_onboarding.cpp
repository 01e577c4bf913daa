/*
 * Connects the application state to its onboarding controller: the controller is built on first
 * use and reaches the state only through callbacks, while the state forwards hints and events to
 * it. Each callback holds a QPointer to the state, so a call that comes after the state is gone
 * gets false, an empty list or a task that ends at once. In the other direction, added and edited
 * nodes are turned into hints and the first task event.
 */
#include "globals/app_state.h"

#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/onboarding_controller.h"
#include "integrations/backend_client.h"
#include "integrations/supabase_plan_store.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The controller's waits go through these, so that a state that is gone answers at once.
QCoro::Task<void> addNodeOf(QPointer<AppState> state, Node node, bool selectAfterAdd)
{
    if (!state)
        co_return;
    AddNodeOptions options;
    options.selectAfterAdd = selectAfterAdd;
    // The node was taken by value and lives in the coroutine frame with the options, so both stay
    // valid while the add is suspended.
    co_await state->addNode(node, options);
}

QCoro::Task<void> deleteNodeOf(QPointer<AppState> state, QString id)
{
    if (!state)
        co_return;
    co_await state->deleteNode(id);
}

QCoro::Task<void> reloadUserDataOf(QPointer<AppState> state, bool silent)
{
    if (!state)
        co_return;
    co_await state->_loadUserData(silent);
}

} // namespace

// May create the controller, so it can't be const; the const readers below test the pointer
// instead and treat a missing controller as idle.
OnboardingController &AppState::onboarding()
{
    if (!_onboardingValue)
        _onboardingValue = _makeOnboarding();
    return *_onboardingValue;
}

std::unique_ptr<OnboardingController> AppState::_makeOnboarding()
{
    // Has to exist before the controller is made, because it is dereferenced for the constructor
    // below.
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
    callbacks.isLoading = [self] { return self && (self->isLoadingUserData() || self->isLoading()); };
    callbacks.nodes = [self] { return self ? self->nodes() : QList<Node>(); };
    callbacks.addNode = [self](Node node, bool selectAfterAdd) { return addNodeOf(self, std::move(node), selectAfterAdd); };
    callbacks.deleteNode = [self](QString id) { return deleteNodeOf(self, std::move(id)); };
    callbacks.reloadUserData = [self](bool silent) { return reloadUserDataOf(self, silent); };
    // This one is set on the state itself, not on the callbacks handed to the controller.
    onboardingPending = [self] { return self && self->isOnboardingPending(); };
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

// The hint is raised for seeded and imported nodes too; only the event is held back for them.
void AppState::_onNodeAdded(const Node &node)
{
    raiseHint(node.parentId ? u"hint_new_subtask"_s : u"hint_first_task"_s);
    // Nodes that a seeding or an import brings are not the user's first task.
    if (!onboarding().seeding() && !_importRunning && node.isTaskOrGoal())
        logEvent(u"first_task"_s);
}

// Raises at most one hint per edit, and only for a field that goes from unset to set. An edit that
// sets both a due date and a hold raises just hint_work_on, as the due date is tested first.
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
