/*
 * Stores picked files, either as file items under a node or as images for a note, and hands out
 * signed URLs for stored files. The picker entry points read a file and pass it to the matching
 * upload method, which checks workspace, type and size before sending anything. While a task is
 * suspended the state may be destroyed or the user may move on, so the uploads compare the
 * workspace and load generation afterwards and take the bytes back when either has changed.
 * Outcomes are short text keys; an empty optional means a cancelled pick or, for note images, also
 * success.
 */
#include "globals/app_state.h"

#include "functions/file_types.h"
#include "integrations/file_dialogs.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "support/clock.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The answers, named so that no temporary text is built inside a co_return.
const QString fileUploadFailed = u"file_upload_failed"_s;
const QString noteImageTypeNotAllowed = u"note_image_type_not_allowed"_s;
const QString fileTooLarge = u"file_too_large"_s;
// This filter only narrows the picker. The name is checked again before the upload, since a file
// can also be passed in directly.
const QString noteImageAccept = u".png,.jpg,.jpeg,.webp,.gif"_s;

} // namespace

// A service supplied with the state's services takes precedence; otherwise the shared instance is
// used.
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
    // A file of exactly the maximum size is still accepted.
    if (file.bytes.size() > kAttachmentMaxBytes)
        co_return u"file_too_large"_s;
    // Both values are copied before the first suspension, because the members may have changed by
    // the time the upload returns.
    const QString workspaceId = *_activeWorkspaceId;
    const qint64 generation = _loadGeneration;

    // Ids are made from the time; several files attached within one millisecond (a mail with
    // attachments) still get one each.
    qint64 stamp = Clock::current().now().toMSecsSinceEpoch();
    // With node-1000 and node-1001 already present, a stamp of 1000 moves on to 1002.
    while (findNodeById(u"node-"_s + QString::number(stamp)))
        ++stamp;
    const QString id = u"node-"_s + QString::number(stamp);
    _uploadingFile = true;
    _notify();

    QString path;
    try {
        // The bytes are stored under the new item's id before the item exists, so a failed upload
        // leaves no item behind.
        path = co_await files().upload(file, id, workspaceId);
    } catch (...) {
        // The state has to be checked before any member is touched, even for reporting the error.
        if (!self)
            co_return u"file_upload_failed"_s;
        _reportError(u"uploading node file"_s, std::current_exception());
        _uploadingFile = false;
        _notify();
        co_return u"file_upload_failed"_s;
    }
    if (!self)
        co_return u"file_upload_failed"_s;
    if (_activeWorkspaceId != workspaceId || _loadGeneration != generation) {
        // The user switched workspace or signed out meanwhile: the item has no board to go on,
        // and its bytes are taken back.
        const QStringList uploaded {path};
        // Narrows the list to paths belonging to this workspace and item, so the removal cannot
        // reach another item's file.
        const QStringList owned = NodeFileService::pathsOwnedBy(uploaded, workspaceId, id);
        co_await files().remove(owned);
        if (!self)
            co_return fileUploadFailed;
        _uploadingFile = false;
        _notify();
        co_return fileUploadFailed;
    }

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
    // A type given with the file wins; one that is empty or only spaces is replaced by the type
    // derived from the file name.
    const QString mime = file.mimeType.trimmed();
    node.fileMime = mime.isEmpty() ? attachmentMimeFor(file.name) : mime;
    node.fileSize = file.bytes.size();
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    AddNodeOptions options;
    options.selectAfterAdd = false;
    // The handler below depends on this: a failure kept inside addNode would be answered as
    // file_attached.
    options.rethrowOnError = true;
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the
    // cleanup, which has to wait for deleteNode, runs after it.
    std::exception_ptr failure;
    try {
        co_await addNode(node, options);
    } catch (...) {
        failure = std::current_exception();
    }
    // Settled before the check of the state, so the caller gets the true outcome even if the state
    // is gone.
    const QString outcome = failure ? u"file_upload_failed"_s : u"file_attached"_s;
    if (!self)
        co_return outcome;
    if (failure) {
        _reportError(u"creating file node"_s, failure);
        // Takes the item back with its stored bytes, after any queued write of its row.
        co_await deleteNode(id);
        if (!self)
            co_return outcome;
    }
    _uploadingFile = false;
    _notify();
    co_return outcome;
}

QCoro::Task<std::optional<QString>> AppState::attachFileToNode(QString nodeId)
{
    const QPointer<AppState> self(this);
    std::optional<PickedAttachment> picked;
    try {
        const QString accept = attachmentAcceptAttribute();
        picked = co_await pickFile(accept);
    } catch (...) {
        if (self)
            _reportError(u"reading picked file"_s, std::current_exception());
        co_return fileUploadFailed;
    }
    // A cancelled pick is no error and gives no answer key; the same goes for a state destroyed
    // while the picker was open.
    if (!picked || !self)
        co_return std::nullopt;
    const QString answer = co_await attachPickedFileToNode(nodeId, std::move(*picked));
    co_return answer;
}

QCoro::Task<std::optional<QString>> AppState::uploadNoteImage(QString noteId, NoteImageStored done)
{
    const QPointer<AppState> self(this);
    std::optional<PickedAttachment> picked;
    try {
        picked = co_await pickFile(noteImageAccept);
    } catch (...) {
        if (self)
            _reportError(u"reading picked image"_s, std::current_exception());
        co_return fileUploadFailed;
    }
    if (!picked || !self)
        co_return std::nullopt;
    const std::optional<QString> answer = co_await uploadPickedNoteImage(noteId, std::move(*picked), std::move(done));
    co_return answer;
}

QCoro::Task<std::optional<QString>> AppState::uploadPickedNoteImage(QString noteId, PickedAttachment file, NoteImageStored done)
{
    const QPointer<AppState> self(this);
    if (!_activeWorkspaceId)
        co_return fileUploadFailed;
    if (!isPreviewableImage(file.name))
        co_return noteImageTypeNotAllowed;
    if (file.bytes.size() > kAttachmentMaxBytes)
        co_return fileTooLarge;
    const QString workspaceId = *_activeWorkspaceId;
    const qint64 generation = _loadGeneration;
    // Copied now because the file is moved into the upload, and the callback still needs its name.
    const QString fileName = file.name;
    QString path;
    try {
        path = co_await files().upload(std::move(file), noteId, workspaceId);
    } catch (...) {
        if (self)
            _reportError(u"uploading note image"_s, std::current_exception());
        co_return fileUploadFailed;
    }
    if (!self)
        co_return fileUploadFailed;
    if (_activeWorkspaceId != workspaceId || _loadGeneration != generation) {
        // The note belongs to a workspace the user has left: its editor is gone, and the image
        // would point into the wrong workspace.
        const QStringList uploaded {path};
        const QStringList owned = NodeFileService::pathsOwnedBy(uploaded, workspaceId, noteId);
        co_await files().remove(owned);
        // No member is touched after the removal, so the state needs no further check here.
        co_return fileUploadFailed;
    }
    // The callback is optional and runs only after a successful upload into the workspace that is
    // still open.
    if (done)
        done(path, fileName);
    // Success and a cancelled pick both end in an empty answer; only the call to done tells them
    // apart.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QUrl>> AppState::fileUrlForNode(Node node)
{
    const QString path = node.filePath.value_or(QString()).trimmed();
    // An item without a stored file, or with a path of only spaces, gets no URL and the service is
    // not asked.
    if (path.isEmpty())
        co_return std::nullopt;
    const std::optional<QUrl> url = co_await files().signedUrl(path);
    co_return url;
}

} // namespace kirt
