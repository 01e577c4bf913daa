#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

namespace kirt {

class AppState;

// One workspace under an account: whether it shows the account on the chosen channel, and
// whether it is locked because it is the last workspace that does.
struct AccountWorkspaceChip {
    QString workspaceId;
    QString name;
    QColor color;
    bool shown = false;
    bool locked = false;

    friend bool operator==(const AccountWorkspaceChip &, const AccountWorkspaceChip &) = default;
};

// The chips of every loaded workspace in list order; none with fewer than two workspaces, as
// there is nothing to choose then. calendar picks the channel of a Google or Microsoft 365
// account (none for either).
QList<AccountWorkspaceChip> accountWorkspaceChips(
    AppState &state, const QString &kind, const QString &accountId, std::optional<bool> calendar);

// The reverse of the workspace's switches, under one account on the mail and calendar pages:
// one chip per workspace; a tap shows or hides the account there, except on a locked chip.
class AccountWorkspaceChipsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString accountKind READ accountKind WRITE setAccountKind NOTIFY changed)
    Q_PROPERTY(QString accountId READ accountId WRITE setAccountId NOTIFY changed)
    // true or false picks a channel; null (the default) stands for either.
    Q_PROPERTY(QVariant calendar READ calendar WRITE setCalendar NOTIFY changed)
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    // [{id, name, color, shown, locked, tooltip}]
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)
public:
    explicit AccountWorkspaceChipsModel(QObject *parent = nullptr);

    QString accountKind() const { return _kind; }
    void setAccountKind(const QString &kind);
    QString accountId() const { return _accountId; }
    void setAccountId(const QString &accountId);
    QVariant calendar() const;
    void setCalendar(const QVariant &calendar);
    bool hasChips() const { return !_chips.isEmpty(); }
    QString label() const;
    QVariantList chips() const { return _chips; }

    // A tap on the workspace's chip: flips whether it shows the account; a locked chip stays.
    Q_INVOKABLE void tap(const QString &workspaceId);

signals:
    void changed();

private:
    void rebuild();

    QString _kind;
    QString _accountId;
    std::optional<bool> _calendar;
    QVariantList _chips;
};

} // namespace kirt
