/*
 * Passes snack-bar requests to one mounted host object by signal. mount and unmount keep _host and
 * its destroyed connection in step, and both showSnackBar overloads return false without emitting
 * when no host is mounted.
 */
#include "globals/app_messenger.h"

#include <QJSEngine>

namespace kirt {

AppMessenger &AppMessenger::instance()
{
    static AppMessenger messenger;
    return messenger;
}

AppMessenger *AppMessenger::create(QQmlEngine *, QJSEngine *)
{
    AppMessenger *messenger = &instance();
    // The engine must not delete the process's messenger when it goes.
    QJSEngine::setObjectOwnership(messenger, QJSEngine::CppOwnership);
    return messenger;
}

void AppMessenger::mount(QObject *host)
{
    if (_host == host)
        return;
    // Otherwise the earlier host's destruction would announce a change although its successor is
    // still mounted.
    if (_host)
        disconnect(_host, &QObject::destroyed, this, nullptr);
    _host = host;
    if (host)
        connect(host, &QObject::destroyed, this, [this] { emit mountedChanged(); });
    emit mountedChanged();
}

void AppMessenger::unmount(QObject *host)
{
    // A replaced host may unmount late and must not take its successor down.
    if (!host || _host != host)
        return;
    disconnect(_host, &QObject::destroyed, this, nullptr);
    _host = nullptr;
    emit mountedChanged();
}

bool AppMessenger::showSnackBar(const QString &text, const QColor &background)
{
    if (!isMounted())
        return false;
    emit snackBarRequested(text, background);
    return true;
}

bool AppMessenger::showSnackBar(const QString &text, const QColor &background, const QString &icon, int durationMs)
{
    if (!isMounted())
        return false;
    emit iconSnackBarRequested(text, background, icon, durationMs);
    return true;
}

} // namespace kirt
