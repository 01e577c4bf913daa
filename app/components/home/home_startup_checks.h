#pragma once

#include "models/app_announcement.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppInfoService;

// How far the announcements count as seen once one is shown: up to its publishing time, or up
// to now for one without.
QDateTime announcementSeenUntil(const AppAnnouncement &announcement, const QDateTime &now);

// What the checks look at on each build of the home page.
struct HomeStartupInputs {
    // A workspace's board is being loaded: the example board waits for it.
    bool loadingWorkspace = false;
    bool onboardingPending = false;
    // A converted guest account still has to choose its password.
    bool needsPasswordAfterGuestLink = false;
    // The user's data is being loaded: the announcement waits for it.
    bool loading = false;
    bool guestSession = false;
    // Takes the settings page another part of the app asked for and clears the request.
    std::function<std::optional<QString>()> takeSettingsRequest;
};

// The checks the home page runs once it is shown: the desktop update notice (once, when the
// page is created), then on every build the example board, onboarding, the guest password, the
// operators' announcement and a requested settings page, in that order. Each check tests its
// condition at once and, when it holds, schedules its work for after the frame; scheduled work
// runs in the order it was scheduled, and nothing that needs the screen runs once the page is
// gone. The windows these open are asked for with signals; their views answer the closes.
class HomeStartupChecks : public QObject {
    Q_OBJECT
public:
    // service defaults to the process's one.
    explicit HomeStartupChecks(AppInfoService *service = nullptr, QObject *parent = nullptr);
    ~HomeStartupChecks() override;

    // Schedules the desktop update check; the home page calls it once, when it is created.
    void scheduleUpdateCheck();
    // The checks of one build of the page.
    void run(const HomeStartupInputs &inputs);
    // Runs the work scheduled so far; called on the turn of the event loop after scheduling.
    void runScheduled();
    bool hasScheduledWork() const { return !_scheduled.isEmpty(); }

    // The page left the screen: scheduled work that needs it is skipped from now on.
    void unmount() { _mounted = false; }
    bool isMounted() const { return _mounted; }

    bool onboardingShowing() const { return _onboardingShowing; }
    bool guestPasswordAsked() const { return _guestPasswordAsked; }
    bool announcementChecked() const { return _announcementChecked; }
    // The announcement shown last, for its dialog.
    const std::optional<AppAnnouncement> &announcement() const { return _announcement; }

    // The dialogs' closes.
    void onboardingClosed();
    void desktopUpdateClosed();

signals:
    void desktopUpdateRequested(bool required, const QString &current, const QString &latest, const QString &minimum,
        const QString &downloadUrl);
    void seedDemoBoardRequested();
    void onboardingRequested();
    void guestPasswordRequested();
    void announcementRequested(const QString &announcementId);
    void settingsRequested(const QString &key);

private:
    void schedule(std::function<void()> work);
    QCoro::Task<void> checkForUpdate();
    QCoro::Task<void> showAnnouncement();
    void showDesktopUpdate();
    AppInfoService &service() const;

    QPointer<AppInfoService> _service;
    QList<std::function<void()>> _scheduled;
    bool _runQueued = false;
    bool _mounted = true;
    bool _onboardingShowing = false;
    bool _guestPasswordAsked = false;
    bool _announcementChecked = false;
    bool _updateRequired = false;
    std::optional<AppAnnouncement> _announcement;
};

} // namespace kirt
