/*
 * Turns desktop drop events into DroppedFile values whose bytes are read on demand, and hands them
 * to the target under the pointer. FileDropHub::start subscribes through listenForFileDrops, whose
 * callbacks end in setDragState while files hover and in deliver on a drop. The operation that
 * ends the subscription is kept in _cancel, which also serves as the started flag. The plug-in is
 * passed around as a raw pointer, even into the read closures, so it has to outlive them.
 */
#include "integrations/file_drop.h"

#include "functions/file_types.h"
#include "integrations/file_access_error.h"

#include <QCoroTask>
#include <QFile>
#include <QFileInfo>

#include <memory>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {


// The parameters are taken by value so that the coroutine frame owns them. Nothing is awaited
// between startAccess and stopAccess, so the grant is held just for the read.
QCoro::Task<PickedAttachment> readDroppedFile(QString path, QString name, QString mimeType, QByteArray bookmark,
    FileDropPlugin *plugin)
{
    if (plugin)
        plugin->startAccess(bookmark);
    QFile file(path);
    const bool opened = file.open(QIODevice::ReadOnly);
    QByteArray bytes = opened ? file.readAll() : QByteArray();
    const QString error = file.errorString();
    // readAll gives an empty array both for an empty file and for a failed read, so the file's
    // error state has to tell them apart.
    const bool failed = !opened || file.error() != QFileDevice::NoError;
    // Access ends before the throw below, so a failed read gives its grant back too.
    if (plugin)
        plugin->stopAccess(bookmark);
    if (failed)
        throw FileAccessError(u"Could not read "_s + name + u": "_s + error);
    co_return PickedAttachment {name, mimeType, std::move(bytes)};
}

} // namespace

FileDropPlugin::~FileDropPlugin() = default;
void FileDropPlugin::startAccess(const QByteArray &) {}
void FileDropPlugin::stopAccess(const QByteArray &) {}

std::optional<DroppedFile> droppedFileFrom(const FileDropItem &item, FileDropPlugin *plugin)
{
    if (item.isDirectory)
        return std::nullopt;
    const QString name = fileNameOfPath(item.path);
    const QString mimeType = item.mimeType.isEmpty() ? attachmentMimeFor(name) : item.mimeType;
    qint64 size = 0;
    // A size reported by the desktop spares the access grant and the look at the disk.
    if (item.size) {
        size = *item.size;
    } else {
        if (plugin)
            plugin->startAccess(item.bookmark);
        const QFileInfo info(item.path);
        size = info.exists() ? info.size() : 0;
        if (plugin)
            plugin->stopAccess(item.bookmark);
    }
    DroppedFile file;
    file.name = name;
    file.size = std::max<qint64>(size, 0);
    // The item belongs to the event, so path and bookmark are copied for a read that may come
    // later.
    file.read = [path = item.path, name, mimeType, bookmark = item.bookmark, plugin] {
        return readDroppedFile(path, name, mimeType, bookmark, plugin);
    };
    return file;
}

std::function<void()> listenForFileDrops(FileDropPlugin *plugin,
    std::function<void(QPointF, QList<DroppedFile>)> onDrop, std::function<void(QPointF)> onHover,
    std::function<void()> onExit)
{
    const int id = plugin->addListener([plugin, onDrop, onHover, onExit](const FileDropEvent &event) {
        switch (event.kind) {
        case FileDropEvent::Kind::Enter:
        case FileDropEvent::Kind::Update:
            onHover(event.position);
            break;
        case FileDropEvent::Kind::Exit:
            onExit();
            break;
        case FileDropEvent::Kind::Drop: {
            QList<DroppedFile> files;
            for (const FileDropItem &item : event.items) {
                // Folders drop out here, so a drop of folders alone still calls onDrop, with an
                // empty list.
                if (auto file = droppedFileFrom(item, plugin))
                    files.append(std::move(*file));
            }
            // The hover ends first, so the receiver of the files no longer sees a drag in
            // progress.
            onExit();
            onDrop(event.position, files);
            break;
        }
        }
    });
    return [plugin, id] { plugin->removeListener(id); };
}

FileDropHub &FileDropHub::instance()
{
    static auto *hub = new FileDropHub;
    return *hub;
}

FileDropHub::FileDropHub(QObject *parent) : QObject(parent) {}

FileDropHub::~FileDropHub()
{
    if (_cancel)
        _cancel();
}

void FileDropHub::start()
{
    if (_cancel || !_plugin)
        return;
    // Becomes null once the hub is destroyed, which turns a late event into a no-op.
    QPointer<FileDropHub> self(this);
    _cancel = listenForFileDrops(
        _plugin,
        [self](QPointF position, QList<DroppedFile> files) {
            if (self)
                self->deliver(position, std::move(files));
        },
        [self](QPointF position) {
            if (self)
                self->setDragState(true, self->targetAt(position));
        },
        [self] {
            if (self)
                self->setDragState(false, nullptr);
        });
}

void FileDropHub::stop()
{
    // _cancel is emptied before the call, so isStarted is already false while the listener is
    // being removed.
    if (auto cancel = std::exchange(_cancel, {}))
        cancel();
    setDragState(false, nullptr);
}

FileDropTarget *FileDropHub::targetAt(QPointF position) const
{
    return _hitTest ? _hitTest(position) : nullptr;
}

// Both fields are stored before either signal goes out, so a slot that reads the other one sees
// its new value too.
void FileDropHub::setDragState(bool dragging, FileDropTarget *target)
{
    const bool draggingChange = dragging != _dragging;
    const bool targetChange = target != _hoveredTarget;
    _dragging = dragging;
    _hoveredTarget = target;
    if (draggingChange)
        emit draggingChanged();
    if (targetChange)
        emit hoveredTargetChanged();
}

void FileDropHub::deliver(QPointF position, QList<DroppedFile> files)
{
    // Looked up again from the position, because the exit callback has already cleared
    // _hoveredTarget by now.
    FileDropTarget *target = targetAt(position);
    if (target && !files.isEmpty() && target->onFiles)
        target->onFiles(std::move(files));
}

} // namespace kirt
