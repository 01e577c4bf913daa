/*
 * Watches a window's drag and drop events through an event filter and passes those that carry
 * local files to the listeners as enter, update, exit and drop. Whether a drag counts is decided
 * when it enters and kept in a flag until it leaves or drops. Separately, a position in a window
 * is turned into a drop target by finding the top-most item there and climbing its parents to a
 * zone that accepts files. Zones read their hover state from the shared hub.
 */
#include "integrations/window_file_drops.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QQuickWindow>
#include <QUrl>

namespace kirt {

namespace {

QList<FileDropItem> localFilesOf(const QMimeData *mime)
{
    QList<FileDropItem> items;
    if (!mime || !mime->hasUrls())
        return items;
    for (const QUrl &url : mime->urls()) {
        // A drag that mixes files and web addresses yields just its files.
        if (!url.isLocalFile())
            continue;
        FileDropItem item;
        item.path = url.toLocalFile();
        item.isDirectory = QFileInfo(item.path).isDir();
        items.append(item);
    }
    return items;
}

// The top-most visible item under the position, searching children before their parent and
// later siblings (drawn above) before earlier ones.
QQuickItem *innermostItemAt(QQuickItem *item, QPointF scenePosition)
{
    if (!item || !item->isVisible())
        return nullptr;
    const QList<QQuickItem *> children = item->childItems();
    // A child is tried even when the point lies outside its parent, since Qt Quick items may reach
    // beyond their parent's bounds.
    for (auto child = children.crbegin(); child != children.crend(); ++child) {
        if (QQuickItem *hit = innermostItemAt(*child, scenePosition))
            return hit;
    }
    return item->contains(item->mapFromScene(scenePosition)) ? item : nullptr;
}

} // namespace

WindowFileDropPlugin::WindowFileDropPlugin(QWindow *window, QObject *parent) : QObject(parent), _window(window)
{
    if (_window)
        _window->installEventFilter(this);
}

WindowFileDropPlugin::~WindowFileDropPlugin()
{
    // The window may have gone first; the QPointer is then null.
    if (_window)
        _window->removeEventFilter(this);
}

int WindowFileDropPlugin::addListener(Listener listener)
{
    const int id = ++_nextId;
    _listeners.insert(id, std::move(listener));
    return id;
}

void WindowFileDropPlugin::removeListener(int id)
{
    _listeners.remove(id);
}

void WindowFileDropPlugin::notify(const FileDropEvent &event)
{
    // A listener may remove itself while it is told.
    const QList<Listener> listeners = _listeners.values();
    for (const Listener &listener : listeners)
        listener(event);
}

bool WindowFileDropPlugin::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // The payload is examined once per drag and the moves reuse the answer. A drag of plain
        // text gives false, so its moves go on to the window.
        if (event->type() == QEvent::DragEnter)
            _fileDrag = !localFilesOf(drag->mimeData()).isEmpty();
        if (!_fileDrag)
            return false;
        // Copy leaves the files with their source; a move could let the source delete them.
        drag->setDropAction(Qt::CopyAction);
        drag->accept();
        notify({event->type() == QEvent::DragEnter ? FileDropEvent::Kind::Enter : FileDropEvent::Kind::Update,
            drag->position(), {}});
        return true;
    }
    case QEvent::DragLeave:
        // An exit is told just for a drag whose enter was told.
        if (!std::exchange(_fileDrag, false))
            return false;
        notify({FileDropEvent::Kind::Exit, {}, {}});
        return true;
    case QEvent::Drop: {
        _fileDrag = false;
        auto *drop = static_cast<QDropEvent *>(event);
        QList<FileDropItem> items = localFilesOf(drop->mimeData());
        if (items.isEmpty())
            return false;
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        notify({FileDropEvent::Kind::Drop, drop->position(), std::move(items)});
        return true;
    }
    default:
        return false;
    }
}

FileDropZone::FileDropZone(QQuickItem *parent) : QQuickItem(parent), _target(new FileDropTarget(this))
{
    connect(&FileDropHub::instance(), &FileDropHub::hoveredTargetChanged, this, &FileDropZone::hoveredChanged);
}

bool FileDropZone::hovered() const
{
    return _acceptsFiles && FileDropHub::instance().hoveredTarget() == _target;
}

void FileDropZone::setAcceptsFiles(bool accepts)
{
    if (accepts == _acceptsFiles)
        return;
    _acceptsFiles = accepts;
    emit acceptsFilesChanged();
    // hovered() depends on this flag too, so a highlighted zone that stops accepting updates at
    // once, without a change in the hub.
    emit hoveredChanged();
}

FileDropTarget *fileDropTargetAt(QQuickWindow *window, QPointF position)
{
    if (!window)
        return nullptr;
    // A label inside a refusing zone that sits in an accepting one gives the outer zone's target.
    for (QQuickItem *item = innermostItemAt(window->contentItem(), position); item; item = item->parentItem()) {
        if (auto *zone = qobject_cast<FileDropZone *>(item); zone && zone->acceptsFiles())
            return zone->target();
    }
    return nullptr;
}

} // namespace kirt
