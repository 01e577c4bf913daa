/*
 * Gathers the home page's start-up work as closures in one list and runs them together on a later
 * turn of the event loop. A check tests its condition when run() is called, while the closures ask
 * again whether the page is still mounted, since it can go in between. The update and announcement
 * checks are coroutines that wait for the service, so they look at the object and its flags once
 * more on resuming. Results leave as signals, and the close methods feed the dialogs' ends back
 * into the flags.
 */
#include "components/home/home_startup_checks.h"

#include "functions/app_version.h"
#include "integrations/app_version_service.h"
#include "support/clock.h"

#include <QCoroTask>

namespace kirt {

QDateTime announcementSeenUntil(const AppAnnouncement &announcement, const QDateTime &now)
{
    return announcement.publishedAt.value_or(now);
}

HomeStartupChecks::HomeStartupChecks(AppInfoService *service, QObject *parent)
    : QObject(parent)
    , _service(service)
{
}

HomeStartupChecks::~HomeStartupChecks() = default;

AppInfoService &HomeStartupChecks::service() const
{
    // The member is a QPointer, so a service destroyed in the meantime also leads to the process's
    // one.
    return _service ? *_service : AppInfoService::instance();
}

void HomeStartupChecks::schedule(std::function<void()> work)
{
    _scheduled.append(std::move(work));
    // One queued call serves everything appended before it runs: four checks scheduled in one
    // build cost one run.
    if (_runQueued)
        return;
    _runQueued = true;
    // With this object as the receiver, the queued call is dropped if the object is destroyed
    // first.
    QMetaObject::invokeMethod(this, &HomeStartupChecks::runScheduled, Qt::QueuedConnection);
}

void HomeStartupChecks::runScheduled()
{
    // Cleared before the work runs, so that a closure calling schedule() queues a new run. Cleared
    // after the loop, that work would sit in the list with no run coming.
    _runQueued = false;
    // Work scheduled while this runs waits for the next turn.
    const QList<std::function<void()>> due = std::exchange(_scheduled, {});
    for (const std::function<void()> &work : due)
        work();
}

void HomeStartupChecks::scheduleUpdateCheck()
{
    schedule([this] {
        if (_mounted)
            QCoro::connect(checkForUpdate(), this, [] {});
    });
}

QCoro::Task<void> HomeStartupChecks::checkForUpdate()
{
    // The wait can outlast this object. The guard lives in the coroutine's own frame and is tested
    // first, because reading _mounted through a destroyed object is undefined.
    QPointer<HomeStartupChecks> self(this);
    co_await service().loadVersion();
    if (!self || !_mounted)
        co_return;
    const DesktopUpdateState state = service().desktopUpdateState();
    if (state == DesktopUpdateState::None)
        co_return;
    // Kept for desktopUpdateClosed(), which decides by it whether to show the notice again.
    _updateRequired = state == DesktopUpdateState::Required;
    showDesktopUpdate();
}

void HomeStartupChecks::showDesktopUpdate()
{
    AppInfoService &info = service();
    emit desktopUpdateRequested(
        _updateRequired, appVersion(), info.desktopLatestVersion(), info.desktopMinVersion(), info.desktopDownloadUrl());
}

void HomeStartupChecks::desktopUpdateClosed()
{
    // A required update cannot be put off: its notice comes back after every close.
    if (_updateRequired && _mounted)
        showDesktopUpdate();
}

void HomeStartupChecks::run(const HomeStartupInputs &inputs)
{
    if (!inputs.loadingWorkspace) {
        // Seeding happens at most once per account, so asking on every build is harmless.
        schedule([this] { emit seedDemoBoardRequested(); });
    }

    if (inputs.onboardingPending && !_onboardingShowing) {
        // Set when scheduling, not when the signal goes out, so further builds queue no second
        // dialog and the announcement already sees onboarding as showing.
        _onboardingShowing = true;
        schedule([this] {
            if (!_mounted) {
                // No dialog opened, so no close will come to reset the flag.
                _onboardingShowing = false;
                return;
            }
            emit onboardingRequested();
        });
    }

    if (!_guestPasswordAsked && inputs.needsPasswordAfterGuestLink) {
        // Unlike the onboarding flag this one is not reset, so the question is asked at most once
        // per object.
        _guestPasswordAsked = true;
        schedule([this] {
            if (_mounted)
                emit guestPasswordRequested();
        });
    }

    // While loading or in a guest session the flag stays unset, so a later build can still start
    // the check.
    if (!_announcementChecked && !inputs.loading && !inputs.guestSession) {
        _announcementChecked = true;
        schedule([this] { QCoro::connect(showAnnouncement(), this, [] {}); });
    }

    if (inputs.takeSettingsRequest) {
        // Taken during the build rather than in the closure, which carries its own copy of the
        // key.
        if (const std::optional<QString> key = inputs.takeSettingsRequest()) {
            schedule([this, key = *key] {
                if (_mounted)
                    emit settingsRequested(key);
            });
        }
    }
}

void HomeStartupChecks::onboardingClosed()
{
    _onboardingShowing = false;
}

QCoro::Task<void> HomeStartupChecks::showAnnouncement()
{
    QPointer<HomeStartupChecks> self(this);
    std::optional<AppAnnouncement> next = co_await service().nextAnnouncement();
    // An announcement that meets the onboarding dialog waits for the next start: it is neither
    // shown nor marked seen.
    if (!self || !next || !_mounted || _onboardingShowing)
        co_return;
    // Not awaited, so the dialog does not wait for the marking. It must stand before the move
    // below, which empties the value it reads.
    QCoro::connect(service().markAnnouncementsSeen(announcementSeenUntil(*next, clockNow())), &service(), [] {});
    // Stored before the signal, so a receiver can already read it through announcement().
    _announcement = std::move(next);
    emit announcementRequested(_announcement->id);
}

} // namespace kirt
