#pragma once

#include "app_module.h"
#include "host_platform.h"

#include <QObject>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>

namespace kirt {

// The host program's run: keeps one instance a user, hands a later launch's link over, and
// gives the module its main window, placed on the primary screen, themed like the desktop and
// shown only once its content is in it.
class Host final : public QObject, public ModuleHost {
    Q_OBJECT
public:
    Host(HostPlatform &platform, QStringList arguments);
    ~Host() override;

    // The program's exit code: 0 after a hand-over or when the app ended, 1 when the module or
    // its window could not be had, or the running instance took no link.
    int run();

    QStringList arguments() const override { return _arguments; }
    QQuickView *createMainWindow(QQmlEngine *engine) override;
    void setLinkSink(std::function<void(const QUrl &)> sink) override;
    int exec() override;

    QQuickView *mainWindow() const { return _window.get(); }

private:
    void showWhenReady();
    void laterLaunch(const std::optional<QUrl> &link);
    void applyColourPreference(ColourPreference preference);

    HostPlatform &_platform;
    QStringList _arguments;
    WindowPlacement _placement;
    QSize _minimumSize;
    std::unique_ptr<QQuickView> _window;
    std::function<void(const QUrl &)> _linkSink;
    std::optional<QUrl> _waitingLink;
    bool _shown = false;
};

// The module's arguments from the program's (the program name first), each converted as the
// host's entry point rule says.
QStringList moduleArguments(const QStringList &programArguments);

} // namespace kirt
