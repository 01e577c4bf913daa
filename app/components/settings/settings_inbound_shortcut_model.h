#pragma once

#include "models/inbound_token.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQuickItem;

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class AppState;

// The id of the one key that a creation added to the list; none when no key or more than one
// is new (another device made one meanwhile).
std::optional<QString> newInboundTokenId(const QStringList &idsBefore, const QList<InboundToken> &after);
// "Created {created} · {used}" for one key, its dates in local time.
QString inboundTokenLine(const InboundToken &token, bool german);

// The phone shortcut page: the one-time showing of a new key with its copy button, the keys with
// their last use and their revocation, the target workspace and the shortcut's download.
class SettingsInboundShortcutModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString newKey READ newKey NOTIFY changed)
    // The new key is on show: it came with the last creation and its row, when known, is listed.
    Q_PROPERTY(bool showNewKey READ showNewKey NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)
    Q_PROPERTY(bool creating READ creating NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    // Each: id, line; newest first.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // "" for the personal workspace.
    Q_PROPERTY(QString workspaceId READ workspaceId NOTIFY changed)

public:
    explicit SettingsInboundShortcutModel(QObject *parent = nullptr);

    const QString &newKey() const { return _newKey; }
    bool showNewKey() const;
    bool copied() const { return _copied; }
    QString copyLabel() const;
    bool creating() const { return _creating; }
    bool canCreate() const;
    const QVariantList &rows() const { return _rows; }
    const QString &workspaceId() const { return _workspaceId; }
    const std::optional<QString> &newKeyId() const { return _newKeyId; }

    // Where the shortcut file is downloaded: the product's configured address.
    static QString downloadAddress();

    // The page is on screen: after its first frame it loads the capture channels, outside a
    // guest session, whether the state has them already or not.
    Q_INVOKABLE void viewShown(QQuickItem *view);
    Q_INVOKABLE void create();
    // No question first: the key stops working at once.
    Q_INVOKABLE void revoke(const QString &id);
    Q_INVOKABLE void copyKey();
    // "" chooses the personal workspace.
    Q_INVOKABLE void setWorkspace(const QString &id);
    // Hands the download address to the desktop; false when it could not be opened.
    Q_INVOKABLE bool openDownload();

signals:
    void changed();

private:
    void refresh();
    void load();
    bool german() const;
    QCoro::Task<void> createNow();

    QPointer<AppState> _state;
    QString _newKey;
    std::optional<QString> _newKeyId;
    bool _copied = false;
    bool _creating = false;
    bool _shown = false;
    QVariantList _rows;
    QStringList _ids;
    QString _workspaceId;
};

} // namespace kirt
