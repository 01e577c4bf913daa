#include "globals/onboarding_controller.h"

#include "integrations/supabase_plan_store.h"
#include "integrations/supabase_preferences_store.h"
#include "support/device_store.h"

#include <QCoroTask>
#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString hintsSeenKey = u"onboarding_hints_seen"_s;

QStringList sortedList(const QSet<QString> &set)
{
    QStringList list(set.cbegin(), set.cend());
    list.sort();
    return list;
}

// Counts the request while it runs; the counter outlives the controller.
template<typename T> QCoro::Task<void> counted(std::shared_ptr<int> inFlight, QCoro::Task<T> request)
{
    ++*inFlight;
    co_await std::move(request);
    --*inFlight;
}

} // namespace

OnboardingController::OnboardingController(
    SupabasePlanStore &planStore, SupabasePreferencesStore &prefsStore, Callbacks callbacks) :
    _planStore(planStore), _prefsStore(prefsStore), _callbacks(std::move(callbacks))
{ }

void OnboardingController::logEvent(const QString &name)
{
    if (!_callbacks.state.sessionUserId() || (_callbacks.isGuestSession && _callbacks.isGuestSession()))
        return;
    if (_loggedEvents.contains(name))
        return;
    _loggedEvents.insert(name);
    // Never fails and is never retried: a lost funnel step is not worth a second request.
    counted(_inFlight, _planStore.logProductEvent(name));
}

void OnboardingController::raiseHint(const QString &key)
{
    if (_seeding || _hintsSeen.contains(key))
        return;
    if (!_activeHint) {
        _showHint(key);
        return;
    }
    if (!_queuedHint) {
        _queuedHint = key;
        qDebug().noquote() << u"Hint "_s + key + u" waits behind "_s + *_activeHint;
    }
}

void OnboardingController::dismissHint(const QString &key)
{
    if (_activeHint != key)
        return;
    _activeHint.reset();
    const std::optional<QString> next = std::exchange(_queuedHint, std::nullopt);
    if (next && !_hintsSeen.contains(*next))
        _showHint(*next);
    else
        _callbacks.state.notify();
}

void OnboardingController::_showHint(const QString &key)
{
    _activeHint = key;
    _hintsSeen.insert(key);
    _callbacks.state.notify();
    // Recorded as seen when shown, not when dismissed.
    try {
        if (!hasSharedPrefs())
            throw std::runtime_error("the device store is not open");
        sharedPrefs().setStringList(_callbacks.state.userKey(hintsSeenKey), sortedList(_hintsSeen));
    } catch (...) {
        _callbacks.state.reportError(u"_showHint"_s, std::current_exception(), std::nullopt);
    }
    counted(_inFlight, _saveOnboardingCloud());
}

QCoro::Task<void> OnboardingController::_saveOnboardingCloud()
{
    if (_callbacks.state.currentUserId().isEmpty())
        co_return;
    QJsonObject values;
    values.insert(hintsSeenKey, QJsonArray::fromStringList(sortedList(_hintsSeen)));
    try {
        // Nothing of the controller is read after the wait.
        co_await _prefsStore.saveUserPreferences(values);
    } catch (const std::exception &error) {
        qDebug().noquote() << u"Saving the onboarding state failed: "_s + QString::fromUtf8(error.what());
    }
}

QCoro::Task<void> OnboardingController::loadOnboardingState()
{
    const std::shared_ptr<int> inFlight = _inFlight;
    ++*inFlight;
    try {
        _hintsSeen.clear();
        if (hasSharedPrefs()) {
            const QStringList seen
                = sharedPrefs().getStringList(_callbacks.state.userKey(hintsSeenKey)).value_or(QStringList());
            _hintsSeen = QSet<QString>(seen.cbegin(), seen.cend());
        }
    } catch (...) {
        _callbacks.state.reportError(u"loadOnboardingState"_s, std::current_exception(), std::nullopt);
    }
    co_await _mergeCloudOnboardingState();
    --*inFlight;
}

QCoro::Task<void> OnboardingController::_mergeCloudOnboardingState()
{
    const QString userId = _callbacks.state.currentUserId();
    if (userId.isEmpty())
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    try {
        const std::optional<QJsonObject> row = co_await _prefsStore.loadUserPreferences(userId);
        if (alive.expired() || !row)
            co_return;
        const QJsonValue seen = row->value(hintsSeenKey);
        if (seen.isArray()) {
            for (const QJsonValue &key : seen.toArray())
                _hintsSeen.insert(key.toVariant().toString());
        }
    } catch (...) {
        if (!alive.expired())
            _callbacks.state.reportError(u"loading the onboarding state"_s, std::current_exception(), std::nullopt);
    }
}

void OnboardingController::afterLoadActivation()
{
    if (!_callbacks.state.sessionUserId() || (_callbacks.isGuestSession && _callbacks.isGuestSession()))
        return;
    logEvent(u"active"_s);
    if (_callbacks.hasAnyCalendarConnection && _callbacks.hasAnyCalendarConnection()) {
        logEvent(u"calendar_connected"_s);
        if (_callbacks.showTodayCapacityOutline && _callbacks.showTodayCapacityOutline())
            logEvent(u"capacity_seen"_s);
    }
}

} // namespace kirt
