#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The app-wide messenger: shows floating, non-persistent snack bars on whatever screen is
// open, from code that knows no view. The snack-bar host of the app root mounts itself when it
// is built; until then, and after it is gone, nothing is shown.
class AppMessenger : public QObject {
    Q_OBJECT
    // Registered with QML in qml_state_singletons.h.
    QML_ANONYMOUS
    Q_PROPERTY(bool mounted READ isMounted NOTIFY mountedChanged)
public:
    explicit AppMessenger(QObject *parent = nullptr) : QObject(parent) { }

    // The process's messenger.
    static AppMessenger &instance();
    static AppMessenger *create(QQmlEngine *, QJSEngine *);

    // The host that shows the snack bars; a later mount replaces an earlier one. The host
    // unmounts itself, or is unmounted when it is destroyed.
    Q_INVOKABLE void mount(QObject *host);
    Q_INVOKABLE void unmount(QObject *host);
    bool isMounted() const { return !_host.isNull(); }

    // Asks the mounted host to show the text on that background; false when none is mounted.
    bool showSnackBar(const QString &text, const QColor &background);
    // The same with a white icon of the icon font before the text, shown for durationMs.
    bool showSnackBar(const QString &text, const QColor &background, const QString &icon, int durationMs);

signals:
    void mountedChanged();
    // The host shows one floating snack bar that closes by itself.
    void snackBarRequested(const QString &text, const QColor &background);
    void iconSnackBarRequested(const QString &text, const QColor &background, const QString &icon, int durationMs);

private:
    QPointer<QObject> _host;
};

} // namespace kirt
