#include "globals/board_history.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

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
    _undo.append(BoardSnapshot {nodes, edges});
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
    if (_undo.isEmpty())
        return std::nullopt;
    _lastRecord.reset();
    _redo.append(BoardSnapshot {nodes, edges});
    return _undo.takeLast();
}

std::optional<BoardSnapshot> BoardHistory::stepForward(const QList<Node> &nodes, const QList<Edge> &edges)
{
    if (_redo.isEmpty())
        return std::nullopt;
    _lastRecord.reset();
    _undo.append(BoardSnapshot {nodes, edges});
    return _redo.takeLast();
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

    // Parents first: order by the number of ancestors found in the new list. The walk ends on
    // a cycle once it is longer than the list.
    const qsizetype limit = after.order.size();
    QList<std::pair<qsizetype, QString>> byDepth;
    byDepth.reserve(after.order.size());
    for (const QString &id : after.order) {
        qsizetype depth = 0;
        const Node *current = after.byId.value(id);
        while (current->parentId && depth <= limit) {
            const Node *parent = after.byId.value(*current->parentId);
            if (!parent)
                break;
            ++depth;
            current = parent;
        }
        byDepth.append({depth, id});
    }
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[depth, id] : byDepth) {
        const Node *node = after.byId.value(id);
        const Node *old = before.byId.value(id);
        if (!old || comparableRow(*old) != comparableRow(*node))
            result.upserts.append(*node);
    }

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
