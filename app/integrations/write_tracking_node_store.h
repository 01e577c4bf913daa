#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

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
// that has not reached the backend yet. A write may outlive the store (the state that owns it
// can go while a reply is on its way); its end then changes nothing.
class WriteTrackingNodeStore {
    struct Counts;

public:
    // A set of node ids that one running reload collects.
    using Recording = std::shared_ptr<QSet<QString>>;

    // Keeps its ids counted as in flight from its making until it goes.
    class InFlightMark {
    public:
        InFlightMark() = default;
        InFlightMark(InFlightMark &&other) noexcept;
        InFlightMark &operator=(InFlightMark &&other) noexcept;
        InFlightMark(const InFlightMark &) = delete;
        InFlightMark &operator=(const InFlightMark &) = delete;
        ~InFlightMark();

    private:
        friend class WriteTrackingNodeStore;
        InFlightMark(std::weak_ptr<Counts> counts, QStringList ids);
        void _release();

        std::weak_ptr<Counts> _counts;
        QStringList _ids;
    };

    explicit WriteTrackingNodeStore(SupabaseNodeStore &inner);
    ~WriteTrackingNodeStore();

    QCoro::Task<QList<Node>> loadNodes(QString workspaceId);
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
    // Counts the ids as in flight, and records them, for as long as the mark lives: for work
    // that spans more than one forwarded write, or rows a write removes without naming them.
    InFlightMark markInFlight(QStringList ids);

    int inFlightCount(const QString &id) const;
    bool hasInFlight() const;
    qsizetype recordingCount() const;

private:
    // Awaits one forwarded write, holding its mark until it ends, either way. Static: it must
    // not touch the store once the write is under way.
    template<typename T> static QCoro::Task<T> tracked(InFlightMark mark, QCoro::Task<T> write);

    SupabaseNodeStore &_inner;
    std::shared_ptr<Counts> _counts;
};

// The nodes a reload ends with: a node whose write was in flight while the reload ran keeps
// its local state (local ones first); every other node comes from the loaded ones.
QList<Node> keepNodesWrittenDuringReload(
    const QList<Node> &local, const QList<Node> &loaded, const QSet<QString> &recorded);

// The nodes with queued writes laid over them: the deleted ones gone, each written one in place
// of the node of its id or, when it has none, added at the end (only when it belongs to
// `newNodesOf`, if that is given).
QList<Node> withQueuedNodeWrites(QList<Node> nodes, const QSet<QString> &deleted, QList<Node> written,
    const std::optional<QString> &newNodesOf = std::nullopt);

} // namespace kirt
