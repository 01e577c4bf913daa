#pragma once

#include "models/oauth_connection.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

namespace kirt {

class AppState;

// "{host} · since {date}" for one connection: "–" for a missing host, the grant's local date.
QString assistantConnectionLine(const OAuthConnection &connection, bool german);
// The client's name, or the common words for a client without one.
QString assistantConnectionName(const OAuthConnection &connection, bool german);

// The assistants page: the address assistants connect to with its copy button, and the clients
// that hold a grant, each with its write switch and its disconnect button. One change at a time:
// while one runs every switch and button is off.
class SettingsAssistantsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString endpoint READ endpoint CONSTANT)
    Q_PROPERTY(bool copied READ copied NOTIFY changed)
    Q_PROPERTY(QString copyLabel READ copyLabel NOTIFY changed)
    // Each: clientId, name, line, canWrite; newest grant first.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    // The list has arrived and is empty; before the first load nothing stands in for it.
    Q_PROPERTY(bool showNone READ showNone NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    explicit SettingsAssistantsModel(QObject *parent = nullptr);

    static QString endpoint();
    bool copied() const { return _copied; }
    QString copyLabel() const;
    const QVariantList &rows() const { return _rows; }
    bool showNone() const;
    bool busy() const;

    // The page is on screen: after its first frame it loads the list, outside a guest session.
    Q_INVOKABLE void viewShown(QQuickItem *view);
    Q_INVOKABLE void copy();
    // Both do nothing while a change runs.
    Q_INVOKABLE void setCanWrite(const QString &clientId, bool canWrite);
    // No question first.
    Q_INVOKABLE void disconnectClient(const QString &clientId);

signals:
    void changed();

private:
    void refresh();
    void load();

    QPointer<AppState> _state;
    QVariantList _rows;
    bool _copied = false;
    bool _shown = false;
};

} // namespace kirt
