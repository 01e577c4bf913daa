#include "globals/board_history.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

void BoardHistory::record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now)
{
    // Each coalesced call moves the time on, so a steady stream of edits stays one step.
    if (!force && _lastRecord && _lastRecord->msecsTo(now) < coalesceMs && !_undo.isEmpty()) {
        _lastRecord = now;
        return;
    }
    _undo.append(_store(nodes, edges, _undo.isEmpty() ? nullptr : &_undo.last()));
    while (_undo.size() > capacity)
        _undo.removeFirst();
    _redo.clear();
    _lastRecord = now;
}

void BoardHistory::clear()
{
    _undo.clear();
    _redo.clear();
    _lastRecord.reset();
}

std::optional<BoardSnapshot> BoardHistory::stepBack(const QList<Node> &nodes, const QList<Edge> &edges)
{
    std::optional<Step> step = back(nodes, edges);
    if (!step)
        return std::nullopt;
    return std::move(step->snapshot);
}

std::optional<BoardSnapshot> BoardHistory::stepForward(const QList<Node> &nodes, const QList<Edge> &edges)
{
    std::optional<Step> step = forward(nodes, edges);
    if (!step)
        return std::nullopt;
    return std::move(step->snapshot);
}

std::optional<BoardHistory::Step> BoardHistory::back(const QList<Node> &nodes, const QList<Edge> &edges)
{
    return _step(_undo, _redo, nodes, edges);
}

std::optional<BoardHistory::Step> BoardHistory::forward(const QList<Node> &nodes, const QList<Edge> &edges)
{
    // The undo side may hold one more than 20 here, as after any redo.
    return _step(_redo, _undo, nodes, edges);
}

std::optional<BoardHistory::Step> BoardHistory::_step(
    QList<Stored> &from, QList<Stored> &to, const QList<Node> &nodes, const QList<Edge> &edges)
{
    if (from.isEmpty())
        return std::nullopt;
    _lastRecord.reset();
    Stored target = from.takeLast();
    // The current lists share what they have in common with the snapshot they turn into.
    to.append(_store(nodes, edges, &target));
    Step step {_restore(target), {}};
    step.diff = diff(BoardSnapshot {nodes, edges}, step.snapshot);
    return step;
}

BoardHistory::Stored BoardHistory::_store(const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like)
{
    Stored stored;
    stored.edges = edges;
    stored.nodes.reserve(nodes.size());
    // Most steps change a few records in place; an added node shifts the rest, so a record not
    // found at its own position is looked up by id.
    std::optional<QHash<QString, Record>> byId;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const Node &node = nodes.at(i);
        Record shared;
        if (like) {
            if (i < like->nodes.size() && like->nodes.at(i)->id == node.id) {
                shared = like->nodes.at(i);
            } else {
                if (!byId) {
                    byId.emplace();
                    byId->reserve(like->nodes.size());
                    for (const Record &record : like->nodes)
                        byId->insert(record->id, record);
                }
                shared = byId->value(node.id);
            }
        }
        if (shared && *shared == node)
            stored.nodes.append(std::move(shared));
        else
            stored.nodes.append(std::make_shared<const Node>(node));
    }
    return stored;
}

BoardSnapshot BoardHistory::_restore(const Stored &stored)
{
    BoardSnapshot snapshot;
    snapshot.edges = stored.edges;
    snapshot.nodes.reserve(stored.nodes.size());
    for (const Record &record : stored.nodes)
        snapshot.nodes.append(*record);
    return snapshot;
}

qsizetype BoardHistory::distinctRecordCount() const
{
    QSet<const Node *> seen;
    for (const QList<Stored> *side : {&_undo, &_redo}) {
        for (const Stored &stored : *side) {
            for (const Record &record : stored.nodes)
                seen.insert(record.get());
        }
    }
    return seen.size();
}

namespace {

// Nodes by id in list order; a repeated id keeps its first place and its last value.
struct NodeIndex {
    QStringList order;
    QHash<QString, const Node *> byId;
};

NodeIndex indexNodes(const QList<Node> &nodes)
{
    NodeIndex index;
    for (const Node &node : nodes) {
        if (!index.byId.contains(node.id))
            index.order.append(node.id);
        index.byId.insert(node.id, &node);
    }
    return index;
}

QString edgeKey(const Edge &edge)
{
    return edge.fromNode + u'_' + edge.toNode;
}

struct EdgeIndex {
    QStringList order;
    QHash<QString, Edge> byKey;
};

EdgeIndex indexEdges(const QList<Edge> &edges)
{
    EdgeIndex index;
    for (const Edge &edge : edges) {
        const QString key = edgeKey(edge);
        if (!index.byKey.contains(key))
            index.order.append(key);
        index.byKey.insert(key, edge);
    }
    return index;
}

// The row as the backend keeps it, without the stamps that every edit moves.
QByteArray comparableRow(const Node &node)
{
    QJsonObject row = node.toJson();
    row.remove(u"updated_at"_s);
    row.remove(u"touched_at"_s);
    return QJsonDocument(row).toJson(QJsonDocument::Compact);
}

} // namespace

SnapshotDiff BoardHistory::diff(const BoardSnapshot &from, const BoardSnapshot &to)
{
    SnapshotDiff result;
    const NodeIndex before = indexNodes(from.nodes);
    const NodeIndex after = indexNodes(to.nodes);
    for (const QString &id : before.order) {
        if (!after.byId.contains(id))
            result.deletedIds.append(id);
    }

    // Parents first: order the changed nodes by the number of their ancestors found in the new
    // list. The walk ends on a cycle once it is longer than the list. Records that compare
    // equal need no row comparison.
    const qsizetype limit = after.order.size();
    QList<std::pair<qsizetype, const Node *>> byDepth;
    for (const QString &id : after.order) {
        const Node *node = after.byId.value(id);
        const Node *old = before.byId.value(id);
        if (old && (*old == *node || comparableRow(*old) == comparableRow(*node)))
            continue;
        qsizetype depth = 0;
        const Node *current = node;
        while (current->parentId && depth <= limit) {
            const Node *parent = after.byId.value(*current->parentId);
            if (!parent)
                break;
            ++depth;
            current = parent;
        }
        byDepth.append({depth, node});
    }
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    result.upserts.reserve(byDepth.size());
    for (const auto &entry : std::as_const(byDepth))
        result.upserts.append(*entry.second);

    const EdgeIndex edgesBefore = indexEdges(from.edges);
    const EdgeIndex edgesAfter = indexEdges(to.edges);
    for (const QString &key : edgesBefore.order) {
        if (!edgesAfter.byKey.contains(key))
            result.removedEdges.append(edgesBefore.byKey.value(key));
    }
    for (const QString &key : edgesAfter.order) {
        if (!edgesBefore.byKey.contains(key))
            result.addedEdges.append(edgesAfter.byKey.value(key));
    }
    return result;
}

} // namespace kirt
