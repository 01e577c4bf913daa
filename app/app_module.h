#pragma once

#include <QStringList>
#include <QUrl>

#include <functional>

class QQmlEngine;
class QQuickView;

namespace kirt {

// What the host program gives the module: it owns the application object, the main window and
// the event loop, keeps one instance a user and places, shows and themes the window.
class ModuleHost {
public:
    virtual ~ModuleHost() = default;

    // The launch's arguments, the program name left out.
    virtual QStringList arguments() const = 0;

    // The main window over the module's engine, made once the module has set up what must come
    // before a window exists (the renderer, the first fonts). The window takes the engine over
    // and is the host's: it stays hidden until its content is ready and is closed by the host
    // after the module's entry point returned. None when no window can be made.
    virtual QQuickView *createMainWindow(QQmlEngine *engine) = 0;

    // Where the links that later launches hand over arrive; only the app's own links come.
    virtual void setLinkSink(std::function<void(const QUrl &)> sink) = 0;

    // Runs the event loop until the app quits: its exit code.
    virtual int exec() = 0;
};

// The module's one entry point: sets the app up in the host's window, runs it through the
// host's event loop and tears it down. The exit code: 1 when no window could be made.
int runAppModule(ModuleHost &host);

} // namespace kirt

// The same entry point under a plain name, for a host that loads the module as a library.
#if defined(_WIN32)
#define KIRT_MODULE_EXPORT __declspec(dllexport)
#else
#define KIRT_MODULE_EXPORT __attribute__((visibility("default")))
#endif
extern "C" KIRT_MODULE_EXPORT int kirtAppEntry(kirt::ModuleHost *host);
