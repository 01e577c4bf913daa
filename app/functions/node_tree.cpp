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
    for (qsizetype i = 0; i < _nodes.size(); ++i) {
        if (hasParent(_nodes[i]))
            _children[*_nodes[i].parentId].append(i);
    }
    for (QList<qsizetype> &children : _children) {
        std::stable_sort(children.begin(), children.end(),
            [this](qsizetype a, qsizetype b) { return compareBoardOrder(_nodes[a], _nodes[b]) < 0; });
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
        out.append(&_nodes[position]);
    return out;
}

QList<const Node *> NodeTree::descendantsOf(const QString &id) const
{
    QList<const Node *> out;
    QSet<qsizetype> seen;
    const auto appendChildren = [&](const QString &parentId) {
        const auto it = _children.constFind(parentId);
        if (it == _children.constEnd())
            return;
        for (qsizetype position : *it) {
            // A parent link back to the start, or a node reached before, closes a cycle.
            if (_nodes[position].id == id || seen.contains(position))
                continue;
            seen.insert(position);
            out.append(&_nodes[position]);
        }
    };

    // Each entry is a range of `out` whose nodes still have to list their own descendants;
    // working through the ranges depth first gives each child's whole subtree before the next.
    appendChildren(id);
    std::vector<std::pair<qsizetype, qsizetype>> pending {{0, out.size()}};
    while (!pending.empty()) {
        auto &[next, end] = pending.back();
        if (next == end) {
            pending.pop_back();
            continue;
        }
        const Node *node = out[next++];
        const qsizetype begin = out.size();
        appendChildren(node->id);
        if (out.size() > begin)
            pending.emplace_back(begin, out.size());
    }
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
