#pragma once

#include "integrations/picked_attachment.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

// A file dropped on the window. Its content is read only when a view takes it, so a drop costs
// nothing until then.
struct DroppedFile {
    QString name;
    // Bytes; 0 when the size could not be found.
    qint64 size = 0;
    // Reads the file; a read error is thrown to the caller.
    std::function<QCoro::Task<PickedAttachment>()> read;
};

// One item of a drop as the desktop hands it over.
struct FileDropItem {
    QString path;
    QString mimeType;
    std::optional<qint64> size;
    bool isDirectory = false;
    // Access grant of sandboxed desktops; empty where there is none.
    QByteArray bookmark;
};

// What the desktop reports while files are dragged over the window.
struct FileDropEvent {
    enum class Kind { Enter, Update, Exit, Drop };
    Kind kind = Kind::Update;
    // Logical pixels of the window.
    QPointF position;
    QList<FileDropItem> items;
};

// The desktop's file drops and the file access they grant. The window's own implementation
// listens to drag events of the main window; tests deliver events by hand.
class FileDropPlugin {
public:
    virtual ~FileDropPlugin();
    using Listener = std::function<void(const FileDropEvent &)>;
    // Returns an id for removeListener.
    virtual int addListener(Listener listener) = 0;
    virtual void removeListener(int id) = 0;
    virtual void startAccess(const QByteArray &bookmark);
    virtual void stopAccess(const QByteArray &bookmark);
};

// The name, MIME type and size of a dropped item, without its folders. Folders give none.
std::optional<DroppedFile> droppedFileFrom(const FileDropItem &item, FileDropPlugin *plugin);

// Subscribes to the plug-in's events; the returned operation ends the subscription.
std::function<void()> listenForFileDrops(FileDropPlugin *plugin,
    std::function<void(QPointF, QList<DroppedFile>)> onDrop, std::function<void(QPointF)> onHover,
    std::function<void()> onExit);

// The receiving end of drops: a view holds one for its lifetime and is told the files dropped on
// its area.
class FileDropTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::function<void(QList<DroppedFile>)> onFiles;
};

// Routes the files dropped on the window to the target under the pointer, and tells views
// whether files are being dragged and which target is hovered.
class FileDropHub : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(QObject *hoveredTarget READ hoveredTargetObject NOTIFY hoveredTargetChanged)
public:
    static FileDropHub &instance();
    explicit FileDropHub(QObject *parent = nullptr);
    ~FileDropHub() override;

    bool dragging() const { return _dragging; }
    FileDropTarget *hoveredTarget() const { return _hoveredTarget; }

    // Where drops come from and how a window position finds its target. Without a plug-in,
    // start does nothing; without a hit test, no position has a target.
    void setPlugin(FileDropPlugin *plugin) { _plugin = plugin; }
    void setHitTest(std::function<FileDropTarget *(QPointF)> hitTest) { _hitTest = std::move(hitTest); }

    // Starts listening; a second start while started does nothing.
    void start();
    // Stops listening and clears the drag state.
    void stop();
    bool isStarted() const { return static_cast<bool>(_cancel); }
    // The innermost target under the window position, or none.
    FileDropTarget *targetAt(QPointF position) const;

signals:
    void draggingChanged();
    void hoveredTargetChanged();

private:
    QObject *hoveredTargetObject() const { return _hoveredTarget; }
    void setDragState(bool dragging, FileDropTarget *target);
    void deliver(QPointF position, QList<DroppedFile> files);

    FileDropPlugin *_plugin = nullptr;
    std::function<FileDropTarget *(QPointF)> _hitTest;
    std::function<void()> _cancel;
    bool _dragging = false;
    QPointer<FileDropTarget> _hoveredTarget;
};

} // namespace kirt
