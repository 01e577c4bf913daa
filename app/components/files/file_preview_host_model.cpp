/*
 * Registers itself as the current preview presenter once its component is complete, hands each
 * requested node to the file model and keeps the caller suspended until closed() is emitted.
 */
#include "file_preview_host_model.h"

#include "file_item_model.h"

#include <QCoroSignal>
#include <QCoroTask>

namespace kirt {

FilePreviewHostModel::FilePreviewHostModel(QObject *parent) : QObject(parent), _file(new FileItemModel(this)) { }

FilePreviewHostModel::~FilePreviewHostModel()
{
    FilePreviewPresenter::clearCurrent(this);
    // A caller still waiting for the window goes on as if it had closed.
    emit closed();
}

void FilePreviewHostModel::componentComplete()
{
    FilePreviewPresenter::setCurrent(this);
}

QCoro::Task<void> FilePreviewHostModel::presentFilePreview(Node node)
{
    // Closing first emits closed() for the earlier caller, before its node is replaced.
    if (_shown)
        close();
    _file->setNode(node);
    _shown = true;
    emit shownChanged();
    _file->loadAddress();
    co_await qCoro(this, &FilePreviewHostModel::closed);
}

QSizeF FilePreviewHostModel::previewSize(qreal windowWidth, qreal windowHeight) const
{
    return filePreviewSize(QSizeF(windowWidth, windowHeight));
}

void FilePreviewHostModel::close()
{
    if (!_shown)
        return;
    // Cleared before the signals, so a close() called from a handler returns at once.
    _shown = false;
    emit shownChanged();
    emit closed();
}

} // namespace kirt
