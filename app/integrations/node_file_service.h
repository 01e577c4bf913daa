#pragma once

#include "integrations/picked_attachment.h"
#include "support/liveness.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;
struct Node;

// The stored files of file items, note images and mail attachments, in the backend's
// "node-files" bucket under "<workspace id>/<node id>/<file name>". Hands out short-lived
// signed addresses from a cache, so that a board full of thumbnails asks for each address
// once an hour, and never signs one path twice at the same time.
class NodeFileService {
public:
    static inline const QString bucket = QStringLiteral("node-files");
    // How long a signed address is valid, and how long the cache hands it out.
    static constexpr qint64 signedSeconds = 3600;
    static constexpr qint64 cacheSeconds = 3300;

    // The process's one service, over the process's backend client.
    static NodeFileService &instance();
    // A service of its own over client (tests); the process's client when null.
    explicit NodeFileService(BackendClient *client = nullptr);
    ~NodeFileService();
    NodeFileService(const NodeFileService &) = delete;
    NodeFileService &operator=(const NodeFileService &) = delete;

    // Stores the file under the folder (the owning node's id) of the workspace and answers
    // its path. The caller has checked size and type. Fails when the upload fails, also when
    // an object of that path exists already.
    QCoro::Task<QString> upload(PickedAttachment file, QString folder, QString workspaceId);
    // A signed address of the path, or none (blank path, or the signing failed: logged).
    QCoro::Task<std::optional<QUrl>> signedUrl(QString path);
    // The cached address while it is fresh, without waiting.
    std::optional<QUrl> cachedSignedUrl(const QString &path) const;
    // The stored bytes of the path, through a signed address. Fails when there is none.
    QCoro::Task<QByteArray> download(QString path);
    // Copies an object inside the bucket (a node moving to another workspace).
    QCoro::Task<void> copy(QString source, QString target);
    // Removes the objects in one request; blank paths are skipped, nothing is sent when none
    // is left. Never fails: a failure is logged and the objects stay.
    QCoro::Task<void> remove(QStringList paths);

    // The paths that lie under the node's own folder "<workspace id>/<node id>/"; every other
    // path is left out with a log line. Files are removed, copied or moved only through this
    // filter, so a path written into a note's text can never reach another node's files.
    static QStringList pathsOwnedBy(const QStringList &paths, const QString &workspaceId, const QString &nodeId);
    // The stored files a node owns: its file item's path and the images its note body stores,
    // kept only where they lie under the node's own folder of the workspace.
    static QStringList storedFilesOf(const Node &node, const QString &workspaceId);
    // A path with its first segment (the workspace id) replaced.
    static QString pathInWorkspace(const QString &path, const QString &workspaceId);

private:
    struct Flight;
    BackendClient &client() const;
    QCoro::Task<void> sign(QString path, std::shared_ptr<Flight> flight);

    QPointer<BackendClient> _client;
    QHash<QString, QUrl> _cache;
    QHash<QString, QDateTime> _freshUntil;
    QHash<QString, std::shared_ptr<Flight>> _inFlight;
    // Last, so that it dies first: the client may answer a signing after the service is gone
    // (or abort it on its own way out), and the waits must find the service dead by then.
    Liveness _liveness;
};

} // namespace kirt
