#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

class AppState;

// One switch of an account row: the channel it shows or hides in the workspace.
struct WorkspaceAccountSwitch {
    QString labelKey;
    QString accountKind;
    QString accountId;
    // Picks the channel of a Microsoft 365 or Google account; none for mail and CalDAV accounts.
    std::optional<bool> calendar;
    bool ticked = false;
    // False when the account shows only here, so it cannot be hidden.
    bool enabled = true;

    friend bool operator==(const WorkspaceAccountSwitch &, const WorkspaceAccountSwitch &) = default;
};

// One connected account in the list: its kind ("m365", "google", "email", "calendar"), colour,
// title, subtitle (empty when there is none to show) and switches.
struct WorkspaceAccountEntry {
    QString kind;
    QString color;
    QString title;
    QString subtitle;
    QList<WorkspaceAccountSwitch> switches;

    friend bool operator==(const WorkspaceAccountEntry &, const WorkspaceAccountEntry &) = default;
};

// Every connected mail and calendar account with its switches for one workspace: the
// Microsoft 365 connection, the Google connections, the mail accounts, the CalDAV accounts.
QList<WorkspaceAccountEntry> workspaceAccountEntries(AppState &state, const QString &workspaceId);

// The list of accounts with one switch per channel for one workspace. A switch changes the
// visibility at once through the application state; the list follows the state.
class WorkspaceAccountsListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString workspaceId READ workspaceId WRITE setWorkspaceId NOTIFY changed)
    // Each row {kind, icon, color, title, subtitle, switches: [{label, kind, id, calendar,
    // ticked, enabled}]}; calendar is null where the kind alone picks the channel.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit WorkspaceAccountsListModel(QObject *parent = nullptr);

    QString workspaceId() const { return _workspaceId; }
    void setWorkspaceId(const QString &workspaceId);
    QVariantList rows() const { return _rows; }

    // Shows or hides the account in this workspace; a switch that cannot be hidden stays as it is.
    Q_INVOKABLE void setShown(const QString &kind, const QString &accountId, const QVariant &calendar, bool show);

signals:
    void changed();

private:
    void rebuild();

    QString _workspaceId;
    QVariantList _rows;
};

} // namespace kirt
