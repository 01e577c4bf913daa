#include "functions/node_tree.h"

#include "functions/local_days.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace kirt {

namespace {

bool hasParent(const Node &node)
{
    return node.parentId && !node.parentId->isEmpty();
}

} // namespace

NodeTree::NodeTree(QList<Node> nodes) : _nodes(std::move(nodes))
{
    _firstPosition.reserve(_nodes.size());
    for (qsizetype i = 0; i < _nodes.size(); ++i) {
        // One lookup per node: a slot that was there already belongs to an earlier row.
        const qsizetype known = _firstPosition.size();
        qsizetype &slot = _firstPosition[_nodes.at(i).id];
        if (_firstPosition.size() == known)
            _repeatedIds = true;
        else
            slot = i;
    }
    // Children are kept by the position of their parent, so that building the tree and every
    // walk hash an id only where the parent is missing from the list. Each parent's list is
    // allocated once, at the size counted first.
    std::vector<qsizetype> parentAt(size_t(_nodes.size()), -1);
    std::vector<qsizetype> childCount(size_t(_nodes.size()), 0);
    for (qsizetype i = 0; i < _nodes.size(); ++i) {
        if (!hasParent(_nodes.at(i)))
            continue;
        const qsizetype parent = _firstPosition.value(*_nodes.at(i).parentId, -1);
        parentAt[size_t(i)] = parent;
        if (parent >= 0)
            ++childCount[size_t(parent)];
    }
    _childrenAt.resize(_nodes.size());
    for (qsizetype i = 0; i < _nodes.size(); ++i) {
        if (childCount[size_t(i)] > 0)
            _childrenAt[i].reserve(childCount[size_t(i)]);
    }
    for (qsizetype i = 0; i < _nodes.size(); ++i) {
        if (!hasParent(_nodes.at(i)))
            continue;
        const qsizetype parent = parentAt[size_t(i)];
        if (parent >= 0)
            _childrenAt[parent].append(i);
        else
            _orphans[*_nodes.at(i).parentId].append(i);
    }

    // The board order compares creation times, and comparing two local times asks the zone
    // rules each time; the instant of a node is worked out once, when first compared, through
    // the offset memo of its day. An invalid time comes first, as in the comparison of the times.
    LocalDays days;
    constexpr qint64 unknown = std::numeric_limits<qint64>::max();
    std::vector<qint64> created;
    const auto createdAt = [&](qsizetype position) {
        if (created.empty())
            created.assign(size_t(_nodes.size()), unknown);
        qint64 &at = created[size_t(position)];
        if (at == unknown) {
            const QDateTime &time = _nodes.at(position).createdAt;
            at = time.isValid() ? days.epochMsOf(time) : std::numeric_limits<qint64>::min();
        }
        return at;
    };
    const auto before = [&](qsizetype a, qsizetype b) {
        const double orderA = _nodes.at(a).sortOrder;
        const double orderB = _nodes.at(b).sortOrder;
        if (orderA < orderB || orderB < orderA)
            return orderA < orderB;
        return createdAt(a) < createdAt(b);
    };
    const auto sortChildren = [&](QList<qsizetype> &children) {
        if (children.size() < 2)
            return;
        // Most nodes have a few children: a stable insertion sort, which needs no buffer, puts
        // them in the same order as the merge sort does for longer lists.
        constexpr qsizetype shortList = 16;
        if (children.size() > shortList) {
            std::stable_sort(children.begin(), children.end(), before);
            return;
        }
        for (qsizetype i = 1; i < children.size(); ++i) {
            const qsizetype moving = children.at(i);
            qsizetype j = i;
            for (; j > 0 && before(moving, children.at(j - 1)); --j)
                children[j] = children.at(j - 1);
            children[j] = moving;
        }
    };
    for (QList<qsizetype> &children : _childrenAt)
        sortChildren(children);
    for (QList<qsizetype> &children : _orphans)
        sortChildren(children);

    // Every row of a repeated id lists the children of that id.
    if (_repeatedIds) {
        for (qsizetype i = 0; i < _nodes.size(); ++i) {
            const qsizetype first = _firstPosition.value(_nodes.at(i).id);
            if (first != i)
                _childrenAt[i] = _childrenAt.at(first);
        }
    }
}

const QList<qsizetype> &NodeTree::childPositionsOf(const QString &id) const
{
    static const QList<qsizetype> none;
    const qsizetype position = _firstPosition.value(id, -1);
    if (position >= 0)
        return _childrenAt.at(position);
    const auto orphans = _orphans.constFind(id);
    return orphans == _orphans.constEnd() ? none : *orphans;
}

QList<const Node *> NodeTree::roots() const
{
    QList<const Node *> out;
    for (const Node &node : _nodes) {
        if (!hasParent(node))
            out.append(&node);
    }
    return out;
}

QList<const Node *> NodeTree::childrenOf(const QString &id) const
{
    const QList<qsizetype> &positions = childPositionsOf(id);
    QList<const Node *> out;
    out.reserve(positions.size());
    for (qsizetype position : positions)
        out.append(&_nodes.at(position));
    return out;
}

qsizetype NodeTree::ownPositionOf(const Node &node) const
{
    const Node *first = _nodes.constData();
    if (_repeatedIds || &node < first || &node >= first + _nodes.size())
        return -1;
    return &node - first;
}

QList<const Node *> NodeTree::childrenOf(const Node &node) const
{
    const qsizetype position = ownPositionOf(node);
    if (position < 0)
        return childrenOf(node.id);
    const QList<qsizetype> &positions = _childrenAt.at(position);
    QList<const Node *> out;
    out.reserve(positions.size());
    for (qsizetype at : positions)
        out.append(&_nodes.at(at));
    return out;
}

QList<qsizetype> NodeTree::descendantPositionsOf(const QString &id, qsizetype startPosition) const
{
    QList<qsizetype> found;
    // Each node has one parent, so with unique ids a walk can only come back to where it started
    // (a cycle of parent links). Only repeated ids can lead it to a node twice by another way.
    const auto isStart = [&](qsizetype position) {
        return position == startPosition || (_repeatedIds && _nodes.at(position).id == id);
    };
    QSet<qsizetype> seen;
    const auto take = [&](const QList<qsizetype> &children) {
        for (qsizetype position : children) {
            if (isStart(position))
                continue;
            if (_repeatedIds) {
                if (seen.contains(position))
                    continue;
                seen.insert(position);
            }
            found.append(position);
        }
    };

    // Each entry is a range of `found` whose nodes still have to list their own descendants;
    // working through the ranges depth first gives each child's whole subtree before the next.
    take(startPosition >= 0 ? _childrenAt.at(startPosition) : childPositionsOf(id));
    std::vector<std::pair<qsizetype, qsizetype>> pending {{0, found.size()}};
    while (!pending.empty()) {
        auto &[next, end] = pending.back();
        if (next == end) {
            pending.pop_back();
            continue;
        }
        const qsizetype parent = found[next++];
        const qsizetype begin = found.size();
        take(_childrenAt[parent]);
        if (found.size() > begin)
            pending.emplace_back(begin, found.size());
    }
    return found;
}

QList<const Node *> NodeTree::descendantsOf(const QString &id) const
{
    const QList<qsizetype> found = descendantPositionsOf(id, _firstPosition.value(id, -1));
    QList<const Node *> out;
    out.reserve(found.size());
    for (qsizetype position : found)
        out.append(&_nodes.at(position));
    return out;
}

QList<const Node *> NodeTree::openNodesAt(const QList<qsizetype> &positions) const
{
    QList<const Node *> out;
    out.reserve(positions.size());
    for (qsizetype position : positions) {
        const Node &node = _nodes.at(position);
        if (node.status == u"open")
            out.append(&node);
    }
    return out;
}

QList<const Node *> NodeTree::openDescendantsOf(const QString &id) const
{
    return openNodesAt(descendantPositionsOf(id, _firstPosition.value(id, -1)));
}

QList<const Node *> NodeTree::openDescendantsOf(const Node &node) const
{
    const qsizetype position = ownPositionOf(node);
    if (position < 0)
        return openDescendantsOf(node.id);
    return openNodesAt(descendantPositionsOf(node.id, position));
}

bool NodeTree::isInProgressInTree(const Node &node) const
{
    if (node.isInProgress())
        return true;
    const QList<const Node *> below = descendantsOf(node.id);
    return std::any_of(below.cbegin(), below.cend(), [](const Node *n) { return n->isInProgress(); });
}

QSet<QString> NodeTree::tagIdsInTree(const Node &node) const
{
    QSet<QString> out(node.tagIds.cbegin(), node.tagIds.cend());
    for (const Node *below : descendantsOf(node.id)) {
        for (const QString &tagId : below->tagIds)
            out.insert(tagId);
    }
    return out;
}

} // namespace kirt
