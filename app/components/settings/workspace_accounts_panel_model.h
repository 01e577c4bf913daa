#pragma once

#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// How many of the user's accounts the workspace shows: mail accounts in its inbox, CalDAV
// accounts in its calendar, and Google and Microsoft 365 connections on either channel.
int workspaceAccountsVisibleCount(AppState &state, const QString &workspaceId);

// The fold-out line under a workspace: its title, how many accounts it shows, and whether the
// list of switches is open. A new panel is closed.
class WorkspaceAccountsPanelModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString workspaceId READ workspaceId WRITE setWorkspaceId NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString chevron READ chevron NOTIFY changed)
public:
    explicit WorkspaceAccountsPanelModel(QObject *parent = nullptr);

    QString workspaceId() const { return _workspaceId; }
    void setWorkspaceId(const QString &workspaceId);
    bool expanded() const { return _expanded; }
    int count() const { return _count; }
    QString title() const;
    QString countText() const;
    QString chevron() const;

    Q_INVOKABLE void toggle();

signals:
    void changed();

private:
    void refresh();

    QString _workspaceId;
    bool _expanded = false;
    int _count = 0;
};

} // namespace kirt
