#pragma once

#include <QJSValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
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
    // The node picker over the nodes of these ids (those the state holds). `options` may hold
    // allowNone, noneLabel, selectedId, header (a component) and onClear (a function); `onSelect`
    // receives the picked id. Neither is called when the view that asked has gone meanwhile.
    Q_INVOKABLE void showSearchableNodePicker(QQuickItem *context, const QStringList &nodeIds, const QString &title,
                                              const QVariantMap &options, const QJSValue &onSelect);
    // The folder picker with the note's folder marked; `onSelect` receives the folder's name.
    Q_INVOKABLE void showSearchableFolderPicker(QQuickItem *context, const QString &currentFolder, const QJSValue &onSelect);
    // The calendar picker of one Google connection.
    Q_INVOKABLE void showGoogleCalendarPicker(QQuickItem *context, const QString &connectionId);
    // The name and colour dialog of the Microsoft 365 calendar (nothing without a connection)
    // or of one Google connection (nothing for an unknown id).
    Q_INVOKABLE void showM365CalendarEditDialog(QQuickItem *context);
    Q_INVOKABLE void showGoogleCalendarEditDialog(QQuickItem *context, const QString &connectionId);
};

} // namespace kirt
