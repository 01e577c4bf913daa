#pragma once

#include "globals/state_callbacks.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class SupabasePlanStore;
class SupabasePreferencesStore;

// The small teaching aids of the first weeks: short hints shown once per account when the user
// first meets a feature (one on screen, at most one waiting behind it), and the product funnel
// events, each sent at most once per run. What the user has seen is kept on the device per
// user and in the user's cloud settings row, so another device does not show it again.
class OnboardingController {
public:
    struct Callbacks {
        StateCallbacks state;
        std::function<bool()> isGuestSession;
        std::function<bool()> hasAnyCalendarConnection;
        std::function<bool()> showTodayCapacityOutline;
    };

    OnboardingController(SupabasePlanStore &planStore, SupabasePreferencesStore &prefsStore, Callbacks callbacks);

    // Sends the funnel event unless it was sent in this run, or nobody (or a guest) is loaded.
    void logEvent(const QString &name);
    // Shows a hint the user has not seen; while another shows, the first one raised waits.
    void raiseHint(const QString &key);
    // Hides the hint on screen (only that one) and shows the waiting one.
    void dismissHint(const QString &key);
    const std::optional<QString> &activeHint() const { return _activeHint; }
    const std::optional<QString> &queuedHint() const { return _queuedHint; }
    const QSet<QString> &hintsSeen() const { return _hintsSeen; }
    // While a demo or guest board is being filled, its own adds raise no hints and no events.
    bool seeding() const { return _seeding; }
    void setSeeding(bool on) { _seeding = on; }

    // Reads the seen hints of the current user from the device, then adds the cloud copy's.
    QCoro::Task<void> loadOnboardingState();
    // The funnel events of a completed load.
    void afterLoadActivation();
    // Requests of this controller that have not been answered yet (events, state reads and
    // saves); nothing waits for them, but whoever ends the session may.
    bool busy() const { return *_inFlight > 0; }

private:
    void _showHint(const QString &key);
    QCoro::Task<void> _saveOnboardingCloud();
    QCoro::Task<void> _mergeCloudOnboardingState();

    SupabasePlanStore &_planStore;
    SupabasePreferencesStore &_prefsStore;
    Callbacks _callbacks;
    QSet<QString> _hintsSeen;
    std::optional<QString> _activeHint;
    std::optional<QString> _queuedHint;
    QSet<QString> _loggedEvents;
    bool _seeding = false;
    // Work that waits for the backend checks this after each wait: the controller may be gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::shared_ptr<int> _inFlight = std::make_shared<int>(0);
};

} // namespace kirt
