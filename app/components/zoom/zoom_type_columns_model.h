#pragma once

#include "models/node.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// One typed column of the zoom window: which kind it gathers and the ids of those children.
struct ZoomTypeColumnNodes {
    // "task", "note", "link", "goal" or "file".
    QString key;
    QStringList nodeIds;

    friend bool operator==(const ZoomTypeColumnNodes &, const ZoomTypeColumnNodes &) = default;
};

// The children sorted into the five typed columns, in the order tasks, notes, links, goals,
// files; each keeps the children's order. A child with several of these facets stands in each
// column that fits, one with none of them in no column.
QList<ZoomTypeColumnNodes> zoomTypeColumns(const QList<Node> &children);

// The by-type view's columns for the children of one parent, as the view shows them: the
// title, the count, the dot's colour and the node ids of each.
class ZoomTypeColumnsModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString parentId READ parentId WRITE setParentId NOTIFY changed)
    // Maps of key, title, count, color and nodeIds, in the order of zoomTypeColumns.
    Q_PROPERTY(QVariantList columns READ columns NOTIFY changed)
public:
    explicit ZoomTypeColumnsModel(QObject *parent = nullptr);

    // The state the view reads; the app's own one unless a test gives another.
    void setState(AppState *state);

    QString parentId() const { return _parentId; }
    void setParentId(const QString &id);
    QVariantList columns() const { return _columns; }

signals:
    void changed();

private:
    void recompute();

    QPointer<AppState> _state;
    QString _parentId;
    QVariantList _columns;
};

} // namespace kirt
