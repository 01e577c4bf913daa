#include "globals/board_history.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Marks places that the owner of the current lists has not yet confirmed: a snapshot just taken
// or stepped to is compared whole until the owner tells where it changed the lists since.
constexpr qsizetype kUnconfirmed = -1;

bool confirmed(const std::optional<QSet<qsizetype>> &places)
{
    return places && !places->contains(kUnconfirmed);
}

} // namespace

void BoardHistory::record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now)
{
    // Each coalesced call moves the time on, so a steady stream of edits stays one step.
    if (!force && _lastRecord && _lastRecord->msecsTo(now) < coalesceMs && !_undo.isEmpty()) {
        _lastRecord = now;
        return;
    }
    // The first step after a load starts from the copy taken at the load; it ends there.
    std::optional<Stored> loaded = std::exchange(_loaded, std::nullopt);
    Stored *like = !_undo.isEmpty() ? &_undo.last() : (loaded ? &*loaded : nullptr);
    std::optional<Stored> stored;
    if (like && confirmed(like->towardCurrent))
        stored = _storeChanged(nodes, edges, *like, *like->towardCurrent);
    if (!stored) {
        std::optional<QSet<qsizetype>> differs;
        stored = _store(nodes, edges, like, &differs);
        if (!_undo.isEmpty())
            _undo.last().towardCurrent = std::move(differs);
    }
    stored->towardCurrent = QSet<qsizetype> {kUnconfirmed};
    _undo.append(std::move(*stored));
    while (_undo.size() > capacity)
        _undo.removeFirst();
    _redo.clear();
    _lastRecord = now;
}

void BoardHistory::clear()
{
    _undo.clear();
    _redo.clear();
    _loaded.reset();
    _lastRecord.reset();
}

void BoardHistory::noteChangedAt(const QList<qsizetype> &positions)
{
    for (QList<Stored> *side : {&_undo, &_redo}) {
        if (side->isEmpty() || !side->last().towardCurrent)
            continue;
        QSet<qsizetype> &places = *side->last().towardCurrent;
        places.remove(kUnconfirmed);
        for (const qsizetype at : positions)
            places.insert(at);
    }
    if (_loaded && _loaded->towardCurrent) {
        for (const qsizetype at : positions)
            _loaded->towardCurrent->insert(at);
    }
}

void BoardHistory::noteReplaced()
{
    for (QList<Stored> *side : {&_undo, &_redo}) {
        if (!side->isEmpty())
            side->last().towardCurrent.reset();
    }
    // The copy still shares the records that stayed the same; the next record compares whole.
    if (_loaded)
        _loaded->towardCurrent.reset();
}

void BoardHistory::noteLoaded(const QList<Node> &nodes, const QList<Edge> &edges)
{
    noteReplaced();
    if (!_undo.isEmpty()) {
        _loaded.reset();
        return;
    }
    _loaded = _alias(nodes, edges);
    // The copy is the current lists themselves: nothing differs yet.
    _loaded->towardCurrent.emplace();
}

namespace {

// The whole lists of a step, also of one that only puts records back.
BoardSnapshot wholeSnapshot(BoardHistory::Step step, const QList<Node> &nodes)
{
    if (step.patch) {
        step.snapshot.nodes = nodes;
        for (auto &[at, node] : *step.patch)
            step.snapshot.nodes[at] = std::move(node);
    }
    return std::move(step.snapshot);
}

} // namespace

std::optional<BoardSnapshot> BoardHistory::stepBack(const QList<Node> &nodes, const QList<Edge> &edges)
{
    std::optional<Step> step = back(nodes, edges);
    if (!step)
        return std::nullopt;
    return wholeSnapshot(std::move(*step), nodes);
}

std::optional<BoardSnapshot> BoardHistory::stepForward(const QList<Node> &nodes, const QList<Edge> &edges)
{
    std::optional<Step> step = forward(nodes, edges);
    if (!step)
        return std::nullopt;
    return wholeSnapshot(std::move(*step), nodes);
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
    // Once a step is kept the copy of the load is of no more use.
    _loaded.reset();
    // The snapshot below the target already knows where it differs from the target, which the
    // current lists turn into; the current lists become the newest of the other side.
    Stored target = from.takeLast();
    // The newest snapshots of both sides hold once the owner has put the target in place.
    if (!from.isEmpty() && from.last().towardCurrent)
        from.last().towardCurrent->insert(kUnconfirmed);
    // After changes of a few nodes where they lie, only those are put back and compared.
    std::optional<Stored> current;
    if (confirmed(target.towardCurrent))
        current = _storeChanged(nodes, edges, target, *target.towardCurrent);
    if (current) {
        Step step = _patchStep(target, *current, nodes, edges, *target.towardCurrent);
        QSet<qsizetype> places {kUnconfirmed};
        for (const auto &[at, node] : std::as_const(*step.patch))
            places.insert(at);
        current->towardCurrent = std::move(places);
        to.append(std::move(*current));
        return step;
    }
    // The current lists share what they have in common with the snapshot they turn into.
    std::optional<QSet<qsizetype>> differs;
    Stored stored = _store(nodes, edges, &target, &differs);
    if (differs)
        differs->insert(kUnconfirmed);
    stored.towardCurrent = std::move(differs);
    to.append(std::move(stored));
    Step step {_restore(target), {}, std::nullopt};
    step.diff = diff(BoardSnapshot {nodes, edges}, step.snapshot);
    return step;
}

std::optional<BoardHistory::Stored> BoardHistory::_storeChanged(
    const QList<Node> &nodes, const QList<Edge> &edges, const Stored &like, const QSet<qsizetype> &positions)
{
    if (like.nodes.size() != nodes.size())
        return std::nullopt;
    Stored stored {like.nodes, edges, std::nullopt};
    for (const qsizetype at : positions) {
        if (at < 0 || at >= nodes.size())
            return std::nullopt;
        const Node &node = nodes.at(at);
        const Record &was = like.nodes.at(at);
        if (was->id != node.id)
            return std::nullopt;
        if (!(*was == node))
            stored.nodes[at] = std::make_shared<const Node>(node);
    }
    return stored;
}

BoardHistory::Stored BoardHistory::_store(
    const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like, std::optional<QSet<qsizetype>> *differs)
{
    Stored stored;
    stored.edges = edges;
    stored.nodes.reserve(nodes.size());
    bool aligned = like && like->nodes.size() == nodes.size();
    QSet<qsizetype> places;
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
                aligned = false;
                if (!byId) {
                    byId.emplace();
                    byId->reserve(like->nodes.size());
                    for (const Record &record : like->nodes)
                        byId->insert(record->id, record);
                }
                shared = byId->value(node.id);
            }
        }
        if (shared && *shared == node) {
            stored.nodes.append(std::move(shared));
        } else {
            stored.nodes.append(std::make_shared<const Node>(node));
            if (aligned)
                places.insert(i);
        }
    }
    if (differs) {
        if (aligned)
            *differs = std::move(places);
        else
            differs->reset();
    }
    return stored;
}

BoardHistory::Stored BoardHistory::_alias(const QList<Node> &nodes, const QList<Edge> &edges)
{
    // The copy shares the list's array until the owner changes the list, which then copies it.
    // Each record points into that array and keeps it alive, so a board that is only looked at
    // is held once.
    const auto array = std::make_shared<const QList<Node>>(nodes);
    Stored stored;
    stored.edges = edges;
    stored.nodes.reserve(array->size());
    for (const Node &node : *array)
        stored.nodes.append(Record(array, &node));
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
    if (_loaded) {
        for (const Record &record : _loaded->nodes)
            seen.insert(record.get());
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

BoardHistory::Step BoardHistory::_patchStep(const Stored &target, const Stored &current, const QList<Node> &nodes,
    const QList<Edge> &edges, const QSet<qsizetype> &positions)
{
    QList<qsizetype> places(positions.cbegin(), positions.cend());
    std::sort(places.begin(), places.end());
    QList<std::pair<qsizetype, Node>> patch;
    for (const qsizetype at : std::as_const(places)) {
        // A record the current list shares with the target is the same node.
        if (target.nodes.at(at) != current.nodes.at(at))
            patch.append({at, *target.nodes.at(at)});
    }

    Step step;
    step.snapshot.edges = target.edges;
    step.diff = diff(BoardSnapshot {{}, edges}, BoardSnapshot {{}, target.edges});
    // As the whole comparison would: parents first, by their ancestors in the restored list.
    QList<const Node *> changed;
    for (const auto &[at, node] : std::as_const(patch)) {
        if (comparableRow(nodes.at(at)) != comparableRow(node))
            changed.append(&node);
    }
    QList<std::pair<qsizetype, const Node *>> byDepth;
    if (changed.size() > 1) {
        QHash<QString, const Node *> after;
        after.reserve(target.nodes.size());
        for (const Record &record : target.nodes)
            after.insert(record->id, record.get());
        const qsizetype limit = target.nodes.size();
        for (const Node *node : std::as_const(changed)) {
            qsizetype depth = 0;
            const Node *walk = node;
            while (walk->parentId && depth <= limit) {
                const Node *parent = after.value(*walk->parentId);
                if (!parent)
                    break;
                ++depth;
                walk = parent;
            }
            byDepth.append({depth, node});
        }
        std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    } else {
        for (const Node *node : std::as_const(changed))
            byDepth.append({0, node});
    }
    step.diff.upserts.reserve(byDepth.size());
    for (const auto &entry : std::as_const(byDepth))
        step.diff.upserts.append(*entry.second);
    step.patch = std::move(patch);
    return step;
}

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
