#pragma once

#include "globals/state_callbacks.h"

#include "models/node.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class DeviceStore;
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
        // A user-data load or a workspace switch is under way.
        std::function<bool()> isLoading;
        // The active workspace's nodes.
        std::function<QList<Node>()> nodes;
        std::function<QCoro::Task<void>(Node node, bool selectAfterAdd)> addNode;
        std::function<QCoro::Task<void>(QString id)> deleteNode;
        std::function<QCoro::Task<void>(bool silent)> reloadUserData;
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

    // Reads the onboarding state of the current user from the device, then merges the cloud
    // copy's: the seen hints as a union, the start board decided when either copy says so, the
    // demo task ids from the cloud only when the device has none.
    QCoro::Task<void> loadOnboardingState();

    // Decides the start board of the account once per run: a guest with an empty board gets
    // the backend's board, a board with nodes is decided as it is, the demo start seeds five
    // example tasks, anything else makes the onboarding dialog due.
    QCoro::Task<void> maybeSeedDemoBoard();
    // A guest's example board, asked for by the guest's first load before it reads the board,
    // so that the new session loads once. The backend leaves a board with content as it is.
    // Once it answers, the start board counts as decided for this run; a failure leaves it to
    // maybeSeedDemoBoard.
    QCoro::Task<void> seedGuestBoardBeforeLoad();
    // Ends the onboarding dialog with the chosen start: "demo", "import" or "empty" (any other
    // text counts as "empty").
    QCoro::Task<void> completeOnboarding(QString choice);
    // Deletes the demo tasks still on the board and forgets them.
    QCoro::Task<void> clearDemoBoard();
    // Keeps the demo tasks as ordinary tasks and forgets them.
    QCoro::Task<void> keepDemoBoard();
    // The onboarding dialog is due.
    bool pending() const { return _pending; }
    bool demoSeeded() const { return _demoSeeded; }
    const QStringList &demoNodeIds() const { return _demoNodeIds; }
    // The funnel events of a completed load.
    void afterLoadActivation();
    // Requests of this controller that have not been answered yet (events, state reads and
    // saves); nothing waits for them, but whoever ends the session may.
    bool busy() const { return *_inFlight > 0; }

private:
    void _beginOnboarding();
    QCoro::Task<void> _seedGuestBoard();
    QCoro::Task<void> _seedDemoTasks();
    // Writes a device value of the current user; a failure is reported under `where`.
    void _storeDevice(const QString &where, const std::function<void(DeviceStore &store)> &write);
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
    bool _demoSeeded = false;
    QStringList _demoNodeIds;
    bool _seedChecked = false;
    bool _pending = false;
    bool _startChosen = false;
    bool _cloudSaving = false;
    bool _cloudSaveAgain = false;
    // Work that waits for the backend checks this after each wait: the controller may be gone.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    std::shared_ptr<int> _inFlight = std::make_shared<int>(0);
};

} // namespace kirt
