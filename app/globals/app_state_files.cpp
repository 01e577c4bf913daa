#include "globals/app_state.h"

#include "functions/file_types.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

NodeFileService &AppState::files() const
{
    return _services.files ? *_services.files : NodeFileService::instance();
}

QCoro::Task<QString> AppState::attachPickedFileToNode(QString nodeId, PickedAttachment file, std::optional<QString> groupId)
{
    const QPointer<AppState> self(this);
    if (!_activeWorkspaceId)
        co_return u"file_upload_failed"_s;
    if (!isAllowedAttachment(file.name))
        co_return u"file_type_not_allowed"_s;
    if (file.bytes.size() > kAttachmentMaxBytes)
        co_return u"file_too_large"_s;
    const QString workspaceId = *_activeWorkspaceId;

    // Ids are made from the time; several files attached within one millisecond (a mail with
    // attachments) still get one each.
    qint64 stamp = Clock::current().now().toMSecsSinceEpoch();
    while (findNodeById(u"node-"_s + QString::number(stamp)))
        ++stamp;
    const QString id = u"node-"_s + QString::number(stamp);
    _uploadingFile = true;
    _notify();

    QString path;
    try {
        path = co_await files().upload(file, id, workspaceId);
    } catch (...) {
        if (!self)
            co_return u"file_upload_failed"_s;
        _reportError(u"uploading node file"_s, std::current_exception());
        _uploadingFile = false;
        _notify();
        co_return u"file_upload_failed"_s;
    }
    if (!self)
        co_return u"file_upload_failed"_s;

    const QDateTime now = Clock::current().now();
    Node node;
    node.id = id;
    node.title = file.name;
    node.fileName = file.name;
    node.kind = u"file"_s;
    node.facets = QStringList {u"file"_s};
    node.parentId = nodeId;
    node.groupId = groupId;
    node.filePath = path;
    const QString mime = file.mimeType.trimmed();
    node.fileMime = mime.isEmpty() ? attachmentMimeFor(file.name) : mime;
    node.fileSize = file.bytes.size();
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    AddNodeOptions options;
    options.selectAfterAdd = false;
    options.rethrowOnError = true;
    std::exception_ptr failure;
    try {
        co_await addNode(node, options);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return failure ? u"file_upload_failed"_s : u"file_attached"_s;
    if (failure) {
        _reportError(u"creating file node"_s, failure);
        // Takes the item back with its stored bytes, after any queued write of its row.
        co_await deleteNode(id);
        if (!self)
            co_return u"file_upload_failed"_s;
    }
    _uploadingFile = false;
    _notify();
    co_return failure ? u"file_upload_failed"_s : u"file_attached"_s;
}

} // namespace kirt
