// The host program: keeps one instance a user, hands a later launch's link to it, and runs the
// module, whose objects are linked in, in a window of its own.

#include "app_module.h"
#include "deep_link_channel.h"
#include "host.h"
#include "qt_host_platform.h"

#include <QApplication>
#include <QDBusConnection>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    // The module's embedded web views draw through OpenGL contexts shared with the windows'; the
    // web engine loads with the module's views, after the application exists, so sharing is
    // asked for here.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The module's file dialogs are Qt Widgets, which need a widget application.
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"Kirt"_s);
    QCoreApplication::setApplicationVersion(QStringLiteral(KIRT_APP_VERSION));

    kirt::QtHostPlatform::Options options;
    options.socketPath = kirt::deepLinkSocketPath();
    options.lockPath = kirt::instanceLockPath();
    options.entry = &kirtAppEntry;
    options.bus = QDBusConnection::sessionBus();
    kirt::QtHostPlatform platform(std::move(options));
    kirt::Host host(platform, kirt::moduleArguments(app.arguments()));
    return host.run();
}
