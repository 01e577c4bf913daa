#pragma once

#include "host_platform.h"
#include "single_instance.h"

#include <QAbstractNativeEventFilter>

#include <memory>

namespace kirt {

// The host's platform on Windows: the same per-user lock and socket as elsewhere, the module
// loaded from the folder "data" beside the program, the primary monitor's work area and DPI,
// the showing and raising of the running window, and the dark title bar from the user's
// "AppsUseLightTheme" value.
class Win32HostPlatform final : public HostPlatform, private QAbstractNativeEventFilter {
public:
    Win32HostPlatform(QString socketPath, QString lockPath);
    ~Win32HostPlatform() override;

    InstanceClaim claimInstance(const QString &message) override;
    void setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler) override;
    PrimaryScreen primaryScreen() const override;
    ModuleEntry loadModule() override;
    QQuickView *createWindow(QQmlEngine *engine) override;
    WindowShowState showState(QQuickView &window) const override;
    void show(QQuickView &window, ShowCommand command) override;
    void bringToFront(QQuickView &window) override;
    ColourPreference colourPreference() const override;
    void setColourPreferenceHandler(std::function<void(ColourPreference)> handler) override;
    void applyFrameTheme(QQuickView &window, ColourPreference preference) override;
    int exec() override;

private:
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    SingleInstance _instance;
    void *_module = nullptr;
    std::function<void(ColourPreference)> _colourChanged;
};

} // namespace kirt
