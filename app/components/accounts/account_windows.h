#pragma once

#include <QObject>
#include <QQuickItem>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>


namespace kirt {

// Opens the mail and calendar account windows over the whole window of `context`, through the
// one dialog host. An empty or unknown account id opens the window for a new account. Each
// call returns the window at once (null when it could not open); its `form` property is the
// form's model.
class AccountWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit AccountWindows(QObject *parent = nullptr);

    Q_INVOKABLE QObject *openEmailAccount(QQuickItem *context, const QString &accountId = QString());
    Q_INVOKABLE QObject *openCalendarAccount(QQuickItem *context, const QString &accountId = QString());

    // The same for C++ openers.
    static QObject *openEmailAccountWindow(QQuickItem *context, const QString &accountId = QString());
    static QObject *openCalendarAccountWindow(QQuickItem *context, const QString &accountId = QString());
};

} // namespace kirt
