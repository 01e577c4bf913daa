#pragma once

#include "integrations/window_file_drops.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

namespace kirt {

class AppState;

// The drop zone of a node's view (a board tile, the detail panel): files dropped on it are
// attached to the node, in the group when one is set, and the user is told how it went. Its
// overlay shows the label on the accent colour while files hover over it.
class NodeFileDropZone : public FileDropZone {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString nodeId READ nodeId WRITE setNodeId NOTIFY nodeIdChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(QColor accent READ accent NOTIFY themeChanged)
    Q_PROPERTY(QColor overlayFill READ overlayFill NOTIFY themeChanged)
public:
    explicit NodeFileDropZone(QQuickItem *parent = nullptr);

    QString nodeId() const { return _nodeId; }
    void setNodeId(const QString &id);
    QString groupId() const { return _groupId; }
    void setGroupId(const QString &id);

    // The accent colour, and over the zone the same at 18 % in dark mode and 10 % in light mode.
    QColor accent() const;
    QColor overlayFill() const;
    static QColor overlayFillFor(const QColor &accent, bool dark);

    // The state the files go to; the process's own unless set.
    void setState(AppState *state) { _state = state; }

signals:
    void nodeIdChanged();
    void groupIdChanged();
    void themeChanged();

private:
    void takeFiles(QList<DroppedFile> files);

    QString _nodeId;
    QString _groupId;
    AppState *_state = nullptr;
};

// The floating hint while files are dragged over the window outside every zone that takes them.
class FileDropHintModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit FileDropHintModel(QObject *parent = nullptr);
    bool shown() const;

signals:
    void shownChanged();
};

} // namespace kirt
