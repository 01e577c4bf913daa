#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// The description card of the zoom window's current parent: what it shows and the node a change
// of the text makes. A link has no description card.
class ZoomDescriptionCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString body READ body NOTIFY changed)
    // Each node gets a field of its own, so zooming into a child never carries an edit over.
    Q_PROPERTY(QString fieldKey READ fieldKey NOTIFY changed)
public:
    explicit ZoomDescriptionCardModel(QObject *parent = nullptr);

    // The state the card reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    bool shown() const { return _shown; }
    QString body() const { return _body; }
    QString fieldKey() const { return QStringLiteral("zoom-desc-") + _nodeId; }

    // The node as a row of "nodes" with that description; an empty row when the node is gone.
    Q_INVOKABLE QJsonObject described(const QString &text) const;

signals:
    void changed();

private:
    void recompute();

    QPointer<AppState> _state;
    QString _nodeId;
    bool _shown = false;
    QString _body;
};

} // namespace kirt
