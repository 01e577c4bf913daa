#pragma once

#include "host_rules.h"

#include <QRect>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QQmlEngine;
class QQuickView;

namespace kirt {

class ModuleHost;

// The module's entry point as the host calls it.
using ModuleEntry = int (*)(ModuleHost *);

// The primary screen's work area in physical pixels, and its dots per inch.
struct PrimaryScreen {
    QRect workArea;
    int dpi = logicalDpi;
};

// What the host needs of the system it runs on. One implementation uses Qt on Linux, one the
// Windows API; the host's tests use a fake.
class HostPlatform {
public:
    virtual ~HostPlatform() = default;

    enum class InstanceClaim {
        // This launch is the user's one instance and listens for later ones.
        First,
        // Another instance runs and took the message.
        HandedOver,
        // Another instance holds the claim but took no message in time.
        NoAnswer,
    };
    // Becomes the user's one instance, or hands the message (the launch's link, or "" for only
    // the wish to see the window) to the instance that runs.
    virtual InstanceClaim claimInstance(const QString &message) = 0;
    // A later launch of this user asked for the window, with its link when it brought one of the
    // app's own. A message that is no such link never arrives here.
    virtual void setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler) = 0;

    virtual PrimaryScreen primaryScreen() const = 0;

    // The module's entry point; none when the module is missing or lacks it.
    virtual ModuleEntry loadModule() = 0;

    // A hidden top-level window over the engine; none when it cannot be made.
    virtual QQuickView *createWindow(QQmlEngine *engine) = 0;
    virtual WindowShowState showState(QQuickView &window) const = 0;
    virtual void show(QQuickView &window, ShowCommand command) = 0;
    // Raises the window to the top and gives it the keyboard.
    virtual void bringToFront(QQuickView &window) = 0;

    // The desktop's light or dark wish as last known; the handler hears every change.
    virtual ColourPreference colourPreference() const = 0;
    virtual void setColourPreferenceHandler(std::function<void(ColourPreference)> handler) = 0;
    // Gives the window's frame the look of the preference where the window system allows it;
    // with no preference the frame is left as the system draws it.
    virtual void applyFrameTheme(QQuickView &window, ColourPreference preference) = 0;

    // Runs the event loop until the application quits: its exit code.
    virtual int exec() = 0;
};

} // namespace kirt
