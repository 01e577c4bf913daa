#pragma once

#include "integrations/file_drop.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

class QQuickWindow;
class QWindow;

namespace kirt {

// The file drops of one window: files dragged from the desktop over the window become
// FileDropEvents. Drags that carry no local file are left to the window.
class WindowFileDropPlugin final : public QObject, public FileDropPlugin {
    Q_OBJECT
public:
    explicit WindowFileDropPlugin(QWindow *window, QObject *parent = nullptr);
    ~WindowFileDropPlugin() override;

    int addListener(Listener listener) override;
    void removeListener(int id) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void notify(const FileDropEvent &event);

    QPointer<QWindow> _window;
    QHash<int, Listener> _listeners;
    int _nextId = 0;
    bool _fileDrag = false;
};

// The area of a view that takes dropped files. It carries the view's FileDropTarget; the drop
// hub finds it under the pointer and the view shows its highlight while it is hovered.
class FileDropZone : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hovered READ hovered NOTIFY hoveredChanged)
    // A zone that takes no files is passed over: files dragged over it go to an enclosing zone.
    Q_PROPERTY(bool acceptsFiles READ acceptsFiles WRITE setAcceptsFiles NOTIFY acceptsFilesChanged)
public:
    explicit FileDropZone(QQuickItem *parent = nullptr);

    FileDropTarget *target() const { return _target; }
    bool hovered() const;
    bool acceptsFiles() const { return _acceptsFiles; }
    void setAcceptsFiles(bool accepts);

signals:
    void hoveredChanged();
    void acceptsFilesChanged();

private:
    FileDropTarget *_target;
    bool _acceptsFiles = true;
};

// The innermost drop zone's target under a position of the window, or none.
FileDropTarget *fileDropTargetAt(QQuickWindow *window, QPointF position);

} // namespace kirt
