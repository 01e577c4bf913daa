/*
 * Forwards node and edge calls to the backend store and keeps a count per node id of the writes
 * under way. A node write first makes a mark, which raises the counts and adds its ids to the
 * running recordings; the mark then travels into a small coroutine that awaits the write and lets
 * the counts fall when it ends. Marks hold the counts weakly, so one that outlives the store does
 * nothing. Two free functions merge node lists: one settles a reload against the recorded ids, the
 * other lays queued writes over a list.
 */
#include "integrations/write_tracking_node_store.h"

#include "integrations/supabase_node_store.h"
#include "models/node.h"

#include <QCoroTask>

#include <type_traits>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// A missing, empty or non-text id gives an empty list, so the write is still forwarded but nothing
// is counted for it.
QStringList idOfRow(const QJsonObject &row)
{
    const QString id = row.value(u"id"_s).toString();
    return id.isEmpty() ? QStringList() : QStringList {id};
}

} // namespace

struct WriteTrackingNodeStore::Counts {
    QHash<QString, int> inFlight;
    QList<Recording> recordings;

    void begin(const QStringList &ids)
    {
        for (const QString &id : ids)
            ++inFlight[id];
        for (const Recording &recording : std::as_const(recordings)) {
            // The id stays recorded after the write ends, because the reload may have read the row
            // before the write reached it.
            for (const QString &id : ids)
                recording->insert(id);
        }
    }
    void end(const QStringList &ids)
    {
        for (const QString &id : ids) {
            // Two overlapping writes of one node count 2, then 1, then the entry goes. It must not
            // stay at zero: hasInFlight() and startRecording() go by the keys alone.
            const int remaining = inFlight.value(id, 1) - 1;
            if (remaining > 0)
                inFlight.insert(id, remaining);
            else
                inFlight.remove(id);
        }
    }
};

WriteTrackingNodeStore::InFlightMark::InFlightMark(std::weak_ptr<Counts> counts, QStringList ids) :
    _counts(std::move(counts)), _ids(std::move(ids))
{
    if (const auto live = _counts.lock())
        live->begin(_ids);
}

WriteTrackingNodeStore::InFlightMark::InFlightMark(InFlightMark &&other) noexcept :
    _counts(std::move(other._counts)), _ids(std::move(other._ids))
{
    // The source's destructor releases as well, so it must be left with nothing, or the ids would
    // be counted down twice.
    other._counts.reset();
    other._ids.clear();
}

WriteTrackingNodeStore::InFlightMark &WriteTrackingNodeStore::InFlightMark::operator=(InFlightMark &&other) noexcept
{
    if (this != &other) {
        _release();
        _counts = std::move(other._counts);
        _ids = std::move(other._ids);
        other._counts.reset();
        other._ids.clear();
    }
    return *this;
}

WriteTrackingNodeStore::InFlightMark::~InFlightMark()
{
    _release();
}

void WriteTrackingNodeStore::InFlightMark::_release()
{
    if (const auto live = _counts.lock())
        live->end(_ids);
    _counts.reset();
    _ids.clear();
}

WriteTrackingNodeStore::WriteTrackingNodeStore(SupabaseNodeStore &inner) :
    _inner(inner), _counts(std::make_shared<Counts>())
{ }

// Letting go of the counts here makes the weak pointers in outstanding marks expire.
WriteTrackingNodeStore::~WriteTrackingNodeStore() = default;

template<typename T> QCoro::Task<T> WriteTrackingNodeStore::tracked(InFlightMark mark, QCoro::Task<T> write)
{
    // A local, not the parameter: it must end when the write does, not when the frame goes.
    const InFlightMark held = std::move(mark);
    if constexpr (std::is_void_v<T>)
        co_await std::move(write);
    else
        co_return co_await std::move(write);
}

WriteTrackingNodeStore::InFlightMark WriteTrackingNodeStore::markInFlight(QStringList ids)
{
    return InFlightMark(_counts, std::move(ids));
}

WriteTrackingNodeStore::Recording WriteTrackingNodeStore::startRecording()
{
    auto recording = std::make_shared<QSet<QString>>();
    // Writes begun earlier may still land after the reload has read its rows.
    for (auto it = _counts->inFlight.cbegin(); it != _counts->inFlight.cend(); ++it)
        recording->insert(it.key());
    _counts->recordings.append(recording);
    return recording;
}

void WriteTrackingNodeStore::stopRecording(const Recording &recording)
{
    _counts->recordings.removeOne(recording);
}

int WriteTrackingNodeStore::inFlightCount(const QString &id) const
{
    return _counts->inFlight.value(id);
}

bool WriteTrackingNodeStore::hasInFlight() const
{
    return !_counts->inFlight.isEmpty();
}

qsizetype WriteTrackingNodeStore::recordingCount() const
{
    return _counts->recordings.size();
}

QCoro::Task<QList<Node>> WriteTrackingNodeStore::loadNodes(QString workspaceId)
{
    return _inner.loadNodes(std::move(workspaceId));
}

QCoro::Task<QJsonArray> WriteTrackingNodeStore::loadEdges(QString workspaceId)
{
    return _inner.loadEdges(std::move(workspaceId));
}

QCoro::Task<void> WriteTrackingNodeStore::upsertNode(QJsonObject row)
{
    // The mark comes before the call because a QCoro task starts running when called, and because
    // row is moved away there.
    InFlightMark mark = markInFlight(idOfRow(row));
    return tracked(std::move(mark), _inner.upsertNode(std::move(row)));
}

QCoro::Task<QStringList> WriteTrackingNodeStore::upsertNodes(QList<QJsonObject> rows)
{
    QStringList ids;
    for (const QJsonObject &row : std::as_const(rows))
        ids += idOfRow(row);
    InFlightMark mark = markInFlight(ids);
    return tracked(std::move(mark), _inner.upsertNodes(std::move(rows)));
}

QCoro::Task<void> WriteTrackingNodeStore::deleteNode(QString id)
{
    InFlightMark mark = markInFlight({id});
    return tracked(std::move(mark), _inner.deleteNode(std::move(id)));
}

QCoro::Task<void> WriteTrackingNodeStore::deleteNodes(QStringList ids)
{
    InFlightMark mark = markInFlight(ids);
    return tracked(std::move(mark), _inner.deleteNodes(std::move(ids)));
}

QCoro::Task<std::optional<QJsonObject>> WriteTrackingNodeStore::completeNode(
    QString id, bool cascadeChildren, QString timeZone)
{
    // Just the named node is marked, with or without cascadeChildren.
    InFlightMark mark = markInFlight({id});
    return tracked(std::move(mark), _inner.completeNode(std::move(id), cascadeChildren, std::move(timeZone)));
}

QCoro::Task<void> WriteTrackingNodeStore::reopenNode(QString id)
{
    InFlightMark mark = markInFlight({id});
    return tracked(std::move(mark), _inner.reopenNode(std::move(id)));
}

QCoro::Task<qint64> WriteTrackingNodeStore::moveNodeToWorkspace(QString nodeId, QString workspaceId, bool filesCopied)
{
    InFlightMark mark = markInFlight({nodeId});
    return tracked(std::move(mark), _inner.moveNodeToWorkspace(std::move(nodeId), std::move(workspaceId), filesCopied));
}

QCoro::Task<void> WriteTrackingNodeStore::insertEdge(QJsonObject row)
{
    return _inner.insertEdge(std::move(row));
}

QCoro::Task<void> WriteTrackingNodeStore::deleteEdge(
    QString fromNode, QString toNode, QString type, QString workspaceId)
{
    return _inner.deleteEdge(std::move(fromNode), std::move(toNode), std::move(type), std::move(workspaceId));
}

// With a', b local, a, c loaded and a, c recorded, the result is a' alone: b was neither recorded
// nor loaded, and c was written during the reload but is not held locally, as after a local
// delete.
QList<Node> keepNodesWrittenDuringReload(
    const QList<Node> &local, const QList<Node> &loaded, const QSet<QString> &recorded)
{
    if (recorded.isEmpty())
        return loaded;
    QList<Node> nodes;
    nodes.reserve(loaded.size());
    for (const Node &node : local) {
        if (recorded.contains(node.id))
            nodes.append(node);
    }
    for (const Node &node : loaded) {
        if (!recorded.contains(node.id))
            nodes.append(node);
    }
    return nodes;
}

// Nodes a, b, c with b deleted and c', d written become a, c', d. An id that is both deleted and
// written stays deleted.
QList<Node> withQueuedNodeWrites(
    QList<Node> nodes, const QSet<QString> &deleted, QList<Node> written, const std::optional<QString> &newNodesOf)
{
    if (deleted.isEmpty() && written.isEmpty())
        return nodes;
    QHash<QString, qsizetype> at;
    QList<Node> kept;
    kept.reserve(nodes.size());
    for (Node &node : nodes) {
        if (deleted.contains(node.id))
            continue;
        // The size before the append is the index the node gets, so skipped nodes leave no gap.
        at.insert(node.id, kept.size());
        kept.append(std::move(node));
    }
    for (Node &node : written) {
        if (deleted.contains(node.id))
            continue;
        const auto found = at.constFind(node.id);
        if (found != at.constEnd()) {
            // newNodesOf is not asked here: a node already listed is replaced even if its
            // workspace now differs.
            kept[*found] = std::move(node);
        } else if (!newNodesOf || node.workspaceId == *newNodesOf) {
            // Noting the place lets a later written node of the same id replace this one instead
            // of adding a duplicate.
            at.insert(node.id, kept.size());
            kept.append(std::move(node));
        }
    }
    return kept;
}

} // namespace kirt
