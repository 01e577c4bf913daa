#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

class QQuickItem;
class QQmlEngine;
class QJSEngine;

namespace kirt {

// The small dialogs as views open them: each call opens its dialog over the window of `context`
// and returns at once.
class DialogLauncher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit DialogLauncher(QObject *parent = nullptr);

    // The goal-link dialog of the goal with that id; nothing for an id that is not a node.
    Q_INVOKABLE void showGoalTaskLinkDialog(QQuickItem *context, const QString &goalId);
    // The link dialog; `done` receives the Markdown link, or null when nothing is to be inserted.
    // It is not called when the view that asked has gone meanwhile.
    Q_INVOKABLE void showMarkdownLinkDialog(QQuickItem *context, const QString &selectedText, const QJSValue &done);
    // The accounts dialog for a workspace just created; nothing for an unknown workspace.
    Q_INVOKABLE void showWorkspaceAccountsDialog(QQuickItem *context, const QString &workspaceId);
};

} // namespace kirt
