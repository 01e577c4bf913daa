#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;

namespace kirt {

// Opens the mail inbox and the meeting windows over the whole window of `context`, through the
// one dialog host. Each call returns the window at once (null when it could not open).
class MailWindows : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit MailWindows(QObject *parent = nullptr);

    // The inbox; `manageAccounts` is called after it has closed from its accounts button.
    Q_INVOKABLE QObject *openInbox(QQuickItem *context, const QJSValue &manageAccounts = QJSValue());
    // The window of a meeting of the day: the synced-event window when a Google or Microsoft
    // 365 event is the meeting (same id, or same series uid), else the CalDAV meeting window,
    // whose "Add as a task" calls `createTask` with the meeting's id. Null for an unknown id.
    Q_INVOKABLE QObject *openMeeting(QQuickItem *context, const QString &meetingId, const QJSValue &createTask = QJSValue());
};

} // namespace kirt
