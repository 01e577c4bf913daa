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

using SharedNode = std::shared_ptr<const Node>;

// The records of `count` nodes, each sharing the record of `older` that equals it at the same
// place or, when another node stands there (one added shifts the rest), under the same id.
// `nodeAt(i)` gives the node; `recordAt(i)` gives a record of it when one exists already, else
// none and a new one is made.
template <typename NodeAt, typename RecordAt>
QList<SharedNode> sharingRecords(qsizetype count, const QList<SharedNode> *older, NodeAt nodeAt, RecordAt recordAt)
{
    QList<SharedNode> records;
    records.reserve(count);
    std::optional<QHash<QString, SharedNode>> byId;
    for (qsizetype i = 0; i < count; ++i) {
        const Node &node = nodeAt(i);
        SharedNode shared;
        if (older) {
            if (i < older->size() && older->at(i)->id == node.id) {
                shared = older->at(i);
            } else {
                if (!byId) {
                    byId.emplace();
                    byId->reserve(older->size());
                    for (const SharedNode &record : *older)
                        byId->insert(record->id, record);
                }
                shared = byId->value(node.id);
            }
        }
        if (!shared || !(*shared == node))
            shared = recordAt(i);
        records.append(shared ? std::move(shared) : std::make_shared<const Node>(node));
    }
    return records;
}

} // namespace

void BoardHistory::record(const QList<Node> &nodes, const QList<Edge> &edges, bool force, const QDateTime &now)
{
    // Each coalesced call moves the time on, so a steady stream of edits stays one step.
    if (!force && _lastRecord && _lastRecord->msecsTo(now) < coalesceMs && !_undo.isEmpty()) {
        _lastRecord = now;
        return;
    }
    // The new step is the current lists themselves; the step before it now differs from it
    // where it differed from them.
    Stored stored;
    stored.size = nodes.size();
    stored.edges = edges;
    _undo.append(std::move(stored));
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

void BoardHistory::noteChangingAt(const QList<Node> &nodes, const QList<qsizetype> &positions)
{
    for (QList<Stored> *side : {&_undo, &_redo}) {
        if (side->isEmpty() || side->last().whole)
            continue;
        Stored &newest = side->last();
        if (newest.size != nodes.size()) {
            // The list changed without a word before: what it held then is not known.
            side->clear();
            continue;
        }
        for (const qsizetype at : positions) {
            if (at >= 0 && at < nodes.size() && !newest.changed.contains(at))
                newest.changed.insert(at, std::make_shared<const Node>(nodes.at(at)));
        }
    }
}

void BoardHistory::noteReplacing(const QList<Node> &nodes)
{
    for (QList<Stored> *side : {&_undo, &_redo}) {
        if (!_makeWhole(*side, nodes))
            side->clear();
    }
}

bool BoardHistory::_makeWhole(QList<Stored> &side, const QList<Node> &nodes)
{
    if (side.isEmpty() || side.last().whole)
        return true;
    Stored &newest = side.last();
    if (newest.size != nodes.size())
        return false;
    const Stored *like = nullptr;
    for (qsizetype i = side.size() - 2; i >= 0 && !like; --i) {
        if (side.at(i).whole)
            like = &side.at(i);
    }
    const auto kept = [&](qsizetype at) { return newest.changed.value(at); };
    if (!like) {
        // Nothing to share with: the records point into the list's own array, which its owner
        // is about to let go of, so the list is kept rather than copied.
        const auto array = std::make_shared<const QList<Node>>(nodes);
        QList<Record> records;
        records.reserve(array->size());
        for (qsizetype i = 0; i < array->size(); ++i) {
            Record own = kept(i);
            records.append(own ? std::move(own) : Record(array, &array->at(i)));
        }
        newest.whole = std::move(records);
    } else {
        newest.whole = sharingRecords(
            nodes.size(), &*like->whole,
            [&](qsizetype at) -> const Node & {
                const auto own = newest.changed.constFind(at);
                return own != newest.changed.constEnd() ? **own : nodes.at(at);
            },
            kept);
    }
    newest.changed.clear();
    return true;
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
    // The step below the target differs from the target, which the current lists turn into;
    // the current lists become the newest step of the other side, and the step that was newest
    // there then differs from them where it differed from the current lists.
    Stored target = from.takeLast();
    if (!target.whole && target.size != nodes.size()) {
        // The list changed without a word: the steps kept against it no longer hold.
        from.clear();
        return std::nullopt;
    }

    QList<std::pair<qsizetype, Node>> patch;
    bool inPlace = true;
    if (!target.whole) {
        for (auto kept = target.changed.cbegin(); kept != target.changed.cend(); ++kept) {
            if (!(nodes.at(kept.key()) == **kept))
                patch.append({kept.key(), **kept});
        }
    } else {
        // A whole step of the same ids in the same order is also put back where it differs.
        const QList<Record> &records = *target.whole;
        inPlace = records.size() == nodes.size();
        for (qsizetype i = 0; inPlace && i < records.size(); ++i) {
            if (records.at(i)->id != nodes.at(i).id)
                inPlace = false;
            else if (!(*records.at(i) == nodes.at(i)))
                patch.append({i, *records.at(i)});
        }
    }

    if (inPlace) {
        Stored current;
        current.size = nodes.size();
        current.edges = edges;
        for (const auto &[at, node] : std::as_const(patch))
            current.changed.insert(at, std::make_shared<const Node>(nodes.at(at)));
        to.append(std::move(current));
        return _patchStep(std::move(patch), nodes, edges, target.edges);
    }
    // The current lists share what they have in common with the step they turn into.
    to.append(_store(nodes, edges, &target));
    Step step {_restore(target), {}, std::nullopt};
    step.diff = diff(BoardSnapshot {nodes, edges}, step.snapshot);
    return step;
}

BoardHistory::Stored BoardHistory::_store(const QList<Node> &nodes, const QList<Edge> &edges, const Stored *like)
{
    Stored stored;
    stored.size = nodes.size();
    stored.edges = edges;
    stored.whole = sharingRecords(
        nodes.size(), like && like->whole ? &*like->whole : nullptr,
        [&](qsizetype at) -> const Node & { return nodes.at(at); }, [](qsizetype) { return Record(); });
    return stored;
}

BoardSnapshot BoardHistory::_restore(const Stored &stored)
{
    BoardSnapshot snapshot;
    snapshot.edges = stored.edges;
    snapshot.nodes.reserve(stored.whole->size());
    for (const Record &record : *stored.whole)
        snapshot.nodes.append(*record);
    return snapshot;
}

qsizetype BoardHistory::distinctRecordCount() const
{
    QSet<const Node *> seen;
    for (const QList<Stored> *side : {&_undo, &_redo}) {
        for (const Stored &stored : *side) {
            if (stored.whole) {
                for (const Record &record : *stored.whole)
                    seen.insert(record.get());
            }
            for (const Record &record : stored.changed)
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

BoardHistory::Step BoardHistory::_patchStep(QList<std::pair<qsizetype, Node>> patch, const QList<Node> &nodes,
    const QList<Edge> &edges, const QList<Edge> &targetEdges)
{
    Step step;
    step.snapshot.edges = targetEdges;
    step.diff = diff(BoardSnapshot {{}, edges}, BoardSnapshot {{}, targetEdges});
    // As the whole comparison would: parents first, by their ancestors in the restored list.
    QList<const Node *> changed;
    for (const auto &[at, node] : std::as_const(patch)) {
        if (comparableRow(nodes.at(at)) != comparableRow(node))
            changed.append(&node);
    }
    QList<std::pair<qsizetype, const Node *>> byDepth;
    if (changed.size() > 1) {
        QHash<qsizetype, const Node *> putBack;
        for (const auto &[at, node] : std::as_const(patch))
            putBack.insert(at, &node);
        QHash<QString, const Node *> after;
        after.reserve(nodes.size());
        for (qsizetype i = 0; i < nodes.size(); ++i) {
            const Node *node = putBack.value(i, &nodes.at(i));
            after.insert(node->id, node);
        }
        const qsizetype limit = nodes.size();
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
