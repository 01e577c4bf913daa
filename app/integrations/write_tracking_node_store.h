#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class SupabaseNodeStore;
struct Node;

// The node store the application state holds: it forwards to the backend store and counts,
// per node id, the writes still travelling, so that a reload never overwrites a local change
// that has not reached the backend yet.
class WriteTrackingNodeStore {
public:
    // A set of node ids that one running reload collects.
    using Recording = std::shared_ptr<QSet<QString>>;

    explicit WriteTrackingNodeStore(SupabaseNodeStore &inner);

    QCoro::Task<QJsonArray> loadNodes(QString workspaceId);
    QCoro::Task<QJsonArray> loadEdges(QString workspaceId);
    QCoro::Task<void> upsertNode(QJsonObject row);
    QCoro::Task<QStringList> upsertNodes(QList<QJsonObject> rows);
    QCoro::Task<void> deleteNode(QString id);
    QCoro::Task<void> deleteNodes(QStringList ids);
    QCoro::Task<std::optional<QJsonObject>> completeNode(QString id, bool cascadeChildren, QString timeZone);
    QCoro::Task<void> reopenNode(QString id);
    QCoro::Task<qint64> moveNodeToWorkspace(QString nodeId, QString workspaceId, bool filesCopied);
    QCoro::Task<void> insertEdge(QJsonObject row);
    QCoro::Task<void> deleteEdge(QString fromNode, QString toNode, QString type, QString workspaceId);

    // Starts collecting the ids written from now on, seeded with the ids in flight now.
    Recording startRecording();
    void stopRecording(const Recording &recording);

    int inFlightCount(const QString &id) const { return _inFlight.value(id); }
    bool hasInFlight() const { return !_inFlight.isEmpty(); }
    qsizetype recordingCount() const { return _recordings.size(); }

private:
    void _begin(const QStringList &ids);
    void _end(const QStringList &ids);
    // Runs one forwarded write with its ids counted as in flight until it ends, either way.
    template<typename T> QCoro::Task<T> tracked(QStringList ids, std::function<QCoro::Task<T>()> run);

    SupabaseNodeStore &_inner;
    QHash<QString, int> _inFlight;
    QList<Recording> _recordings;
};

// The nodes a reload ends with: a node whose write was in flight while the reload ran keeps
// its local state (local ones first); every other node comes from the loaded ones.
QList<Node> keepNodesWrittenDuringReload(
    const QList<Node> &local, const QList<Node> &loaded, const QSet<QString> &recorded);

} // namespace kirt
