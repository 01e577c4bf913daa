#include "functions/node_tree.h"

#include "functions/subnode_order.h"

#include <algorithm>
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
        if (_firstPosition.contains(_nodes.at(i).id))
            _repeatedIds = true;
        else
            _firstPosition.insert(_nodes.at(i).id, i);
        if (hasParent(_nodes.at(i)))
            _children[*_nodes.at(i).parentId].append(i);
    }
    for (QList<qsizetype> &children : _children) {
        std::stable_sort(children.begin(), children.end(),
            [this](qsizetype a, qsizetype b) { return compareBoardOrder(_nodes.at(a), _nodes.at(b)) < 0; });
    }
    _childrenAt.resize(_nodes.size());
    if (_repeatedIds) {
        for (qsizetype i = 0; i < _nodes.size(); ++i)
            _childrenAt[i] = _children.value(_nodes.at(i).id);
        return;
    }
    for (auto it = _children.cbegin(); it != _children.cend(); ++it) {
        const qsizetype parent = _firstPosition.value(it.key(), -1);
        if (parent >= 0)
            _childrenAt[parent] = it.value();
    }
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
    QList<const Node *> out;
    const auto it = _children.constFind(id);
    if (it == _children.constEnd())
        return out;
    out.reserve(it->size());
    for (qsizetype position : *it)
        out.append(&_nodes.at(position));
    return out;
}

QList<const Node *> NodeTree::descendantsOf(const QString &id) const
{
    QList<qsizetype> found;
    // Each node has one parent, so with unique ids a walk can only come back to where it started
    // (a cycle of parent links). Only repeated ids can lead it to a node twice by another way.
    const qsizetype startPosition = _firstPosition.value(id, -1);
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
    take(_children.value(id));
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

    QList<const Node *> out;
    out.reserve(found.size());
    for (qsizetype position : std::as_const(found))
        out.append(&_nodes.at(position));
    return out;
}

QList<const Node *> NodeTree::openDescendantsOf(const QString &id) const
{
    QList<const Node *> out = descendantsOf(id);
    out.removeIf([](const Node *node) { return node->status != u"open"; });
    return out;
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
