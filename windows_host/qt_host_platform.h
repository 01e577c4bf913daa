#pragma once

#include "host_platform.h"
#include "single_instance.h"

#include <QDBusConnection>

#include <memory>

namespace kirt {

class DesktopColourScheme;

// The host's platform on Linux, through Qt: the user's lock file and socket in the runtime
// folder, the primary screen's work area, the desktop portal's colour scheme and the X11
// window property for the frame. The module is linked into the program.
class QtHostPlatform final : public HostPlatform {
public:
    struct Options {
        QString socketPath;
        QString lockPath;
        ModuleEntry entry = nullptr;
        QDBusConnection bus = QDBusConnection(QString());
        // How long a launch that finds the lock taken tries to reach the running instance: it
        // may have the lock and not listen yet.
        int handOverWaitMs = 2000;
    };
    explicit QtHostPlatform(Options options);
    ~QtHostPlatform() override;

    InstanceClaim claimInstance(const QString &message) override;
    void setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler) override;
    PrimaryScreen primaryScreen() const override;
    ModuleEntry loadModule() override { return _options.entry; }
    QQuickView *createWindow(QQmlEngine *engine) override;
    WindowShowState showState(QQuickView &window) const override;
    void show(QQuickView &window, ShowCommand command) override;
    void bringToFront(QQuickView &window) override;
    ColourPreference colourPreference() const override;
    void setColourPreferenceHandler(std::function<void(ColourPreference)> handler) override;
    void applyFrameTheme(QQuickView &window, ColourPreference preference) override;
    int exec() override;

private:
    Options _options;
    SingleInstance _instance;
    std::unique_ptr<DesktopColourScheme> _colourScheme;
    std::function<void(ColourPreference)> _colourChanged;
};

} // namespace kirt
