/*
 * Reaches the backend's bucket through the client and decides which stored paths count as a node's
 * own. An address request goes from the cache to a running Flight for the same path, and when
 * neither exists it starts sign(), which fills the cache and wakes the waiters. download() builds
 * on the same path and then fetches the bytes, while remove() drops cached addresses before it
 * asks for the deletion. The coroutines can outlive the service, so code that needs a member after
 * a wait checks a liveness token first.
 */
#include "integrations/node_file_service.h"

#include "functions/file_types.h"
#include "functions/note_markdown.h"
#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "models/node.h"
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QDebug>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

// One signing request that several callers may wait for.
struct NodeFileService::Flight : QObject {
    Q_OBJECT
public:
    // Set before settled() is emitted. A signal is not repeated for late listeners, so a caller
    // checks this flag before it waits.
    bool done = false;
    // Stays empty when the signing failed or the service was gone by the time the answer came.
    std::optional<QUrl> result;
signals:
    void settled();
};

NodeFileService &NodeFileService::instance()
{
    // A null client is stored here, so client() looks up the process's client on each call instead
    // of holding on to one.
    static NodeFileService service;
    return service;
}

NodeFileService::NodeFileService(BackendClient *client) : _client(client) {}

NodeFileService::~NodeFileService() = default;

BackendClient &NodeFileService::client() const
{
    return SupabaseService::requireClient(_client);
}

// The arguments are taken by value because the coroutine goes on after the call returns. No member
// is used after the wait, so an upload under way finishes even when the service is let go.
QCoro::Task<QString> NodeFileService::upload(PickedAttachment file, QString folder, QString workspaceId)
{
    // Milliseconds in base 36 keep the stamp short: 1700000000123 becomes "loyw3v5n".
    const QString stamp = QString::number(Clock::current().now().toMSecsSinceEpoch(), 36);
    const QString path = workspaceId + u'/' + folder + u'/' + sanitizeStorageFileName(file.name, stamp);
    UploadOptions options;
    // The type follows the name, never what the picker claimed.
    options.contentType = attachmentMimeFor(file.name);
    options.cacheControlSeconds = 3600;
    // A second upload to the same path fails instead of replacing the stored object.
    options.upsert = false;
    co_await client().uploadObject(bucket, path, std::move(file.bytes), options);
    co_return path;
}

std::optional<QUrl> NodeFileService::cachedSignedUrl(const QString &path) const
{
    // Trimmed as in signedUrl(), so a padded path finds the same entry.
    const QString key = path.trimmed();
    const auto until = _freshUntil.constFind(key);
    // The last moment itself still counts as fresh. A stale entry stays in the hashes until the
    // next signing overwrites it or remove() drops it.
    if (until == _freshUntil.constEnd() || Clock::current().now() > *until)
        return std::nullopt;
    return _cache.value(key);
}

QCoro::Task<std::optional<QUrl>> NodeFileService::signedUrl(QString path)
{
    path = path.trimmed();
    if (path.isEmpty())
        co_return std::nullopt;
    if (auto cached = cachedSignedUrl(path))
        co_return cached;
    std::shared_ptr<Flight> flight = _inFlight.value(path);
    if (!flight) {
        flight = std::make_shared<Flight>();
        // Listed before sign() is called, because that coroutine starts at once and takes the
        // flight off the list when it ends.
        _inFlight.insert(path, flight);
        // The returned task is dropped on purpose: the coroutine runs on by itself and shares
        // ownership of the flight with the waiters.
        sign(path, flight);
    }
    // sign() may already have settled the flight, and waiting for a signal that has passed would
    // not end. After the wait only the flight is read, no member of the service.
    if (!flight->done)
        co_await qCoro(flight.get(), &Flight::settled);
    // Every waiter gets its own copy: co_return of a member would move it away from the others.
    std::optional<QUrl> result = flight->result;
    co_return result;
}

QCoro::Task<void> NodeFileService::sign(QString path, std::shared_ptr<Flight> flight)
{
    const Liveness::Token alive = _liveness.token();
    std::optional<QUrl> url;
    try {
        url = co_await client().createSignedUrl(bucket, path, signedSeconds);
    } catch (...) {
        if (alive)
            logStoreFailure(u"Error creating signed url for node file: "_s, std::current_exception());
    }
    // The waiters hold the flight themselves: it settles (without an address once the service
    // is gone), while the cache and the list of flights are touched only while the service lives.
    if (alive) {
        // A failure leaves no cache entry, so the next call for the path sends a new request.
        if (url) {
            _cache.insert(path, *url);
            // With 3600 seconds of validity and 3300 in the cache, an address handed out at the
            // last moment still works for about five minutes.
            _freshUntil.insert(path, Clock::current().now().addSecs(cacheSeconds));
        }
        // Off the list before the waiters resume, so a call made from one of them reads the cache
        // or starts a new signing.
        if (_inFlight.value(path) == flight)
            _inFlight.remove(path);
        flight->result = url;
    }
    flight->done = true;
    emit flight->settled();
}

QCoro::Task<QByteArray> NodeFileService::download(QString path)
{
    const Liveness::Token alive = _liveness.token();
    const std::optional<QUrl> url = co_await signedUrl(path);
    // Checked before the address, because a service let go also yields none, and client() below
    // would read a dead member.
    if (!alive)
        throw BackendError(0, u"service_closed"_s, u"The file service is gone"_s);
    if (!url)
        throw BackendError(404, u"not_found"_s, u"No signed address for the stored file"_s);
    co_return co_await client().downloadSigned(*url);
}

QCoro::Task<void> NodeFileService::copy(QString source, QString target)
{
    co_await client().copyObject(bucket, source, target);
}

QCoro::Task<void> NodeFileService::remove(QStringList paths)
{
    QStringList kept;
    for (const QString &path : std::as_const(paths)) {
        const QString trimmed = path.trimmed();
        if (!trimmed.isEmpty())
            kept.append(trimmed);
    }
    if (kept.isEmpty())
        co_return;
    // Done before the wait, so no member is touched after it. The addresses are dropped even if
    // the removal then fails, and the next request signs again.
    for (const QString &path : std::as_const(kept)) {
        _cache.remove(path);
        _freshUntil.remove(path);
    }
    try {
        co_await client().removeObjects(bucket, kept);
    } catch (...) {
        logStoreFailure(u"Error removing node files: "_s, std::current_exception());
    }
}

QStringList NodeFileService::pathsOwnedBy(const QStringList &paths, const QString &workspaceId, const QString &nodeId)
{
    QStringList owned;
    // With an empty id the prefix would no longer name one node's folder, so nothing is owned.
    if (workspaceId.isEmpty() || nodeId.isEmpty())
        return owned;
    // The closing slash keeps "note-1" from matching the folder of "note-10".
    const QString folder = workspaceId + u'/' + nodeId + u'/';
    for (const QString &path : paths) {
        const QString trimmed = path.trimmed();
        if (trimmed.isEmpty())
            continue;
        // No "." or ".." segment and no empty one may follow, so the path cannot be read as
        // another place than the node's own folder.
        const QStringList rest = trimmed.mid(folder.size()).split(u'/');
        // For "ws-1/note-1/../note-2/x.png" the rest is "..", "note-2", "x.png", which is refused.
        // The bare folder path leaves one empty segment and is refused too, while a deeper
        // "a/b.png" passes.
        const bool plain = std::none_of(rest.begin(), rest.end(),
            [](const QString &segment) { return segment.isEmpty() || segment == u"."_s || segment == u".."_s; });
        if (trimmed.startsWith(folder) && plain)
            owned.append(trimmed);
        else
            qDebug().noquote() << u"Skipping a stored file outside the node's folder: "_s + trimmed;
    }
    return owned;
}

QStringList NodeFileService::storedFilesOf(const Node &node, const QString &workspaceId)
{
    QStringList paths;
    if (node.filePath)
        paths.append(*node.filePath);
    if (node.body)
        paths.append(noteImagePathsIn(*node.body));
    // A file that is both the item's path and an image in the body is listed once, at its first
    // place.
    paths.removeDuplicates();
    return pathsOwnedBy(paths, workspaceId, node.id);
}

QString NodeFileService::pathInWorkspace(const QString &path, const QString &workspaceId)
{
    // The slash stays with the rest: "ws-1/note-1/a.png" moved to "ws-2" gives
    // "ws-2/note-1/a.png". A path without a slash comes back unchanged.
    const qsizetype slash = path.indexOf(u'/');
    return slash < 0 ? path : workspaceId + path.mid(slash);
}

} // namespace kirt

#include "node_file_service.moc"
