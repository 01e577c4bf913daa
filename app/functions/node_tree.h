#pragma once

#include "models/node.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kirt {

// The parent links of a node list as a tree, for the walks that score containers and filter
// the board. Stored data can hold a cycle of parent links or a repeated id; every walk stops
// at a node it has already seen, so it always ends.
class NodeTree {
public:
    // Holds a shared copy of the list; the addresses it hands out stay valid while it lives.
    explicit NodeTree(QList<Node> nodes);

    const QList<Node> &nodes() const { return _nodes; }
    // The nodes without a parent, in list order.
    QList<const Node *> roots() const;
    // The direct children of the node with this id, in board order.
    QList<const Node *> childrenOf(const QString &id) const;
    // Every node below the node with this id: its children in board order, then, for each
    // child in turn, that child's descendants by the same rule.
    QList<const Node *> descendantsOf(const QString &id) const;
    // descendantsOf, less the nodes whose status is not "open".
    QList<const Node *> openDescendantsOf(const QString &id) const;
    // The same for a node of the list itself, found by its place rather than by hashing its id
    // (any other node is looked up by its id).
    QList<const Node *> childrenOf(const Node &node) const;
    QList<const Node *> openDescendantsOf(const Node &node) const;

    // The node or one of its descendants is started and open.
    bool isInProgressInTree(const Node &node) const;
    // The tag ids of the node and all its descendants.
    QSet<QString> tagIdsInTree(const Node &node) const;

    // The position of the first node with each id.
    const QHash<QString, qsizetype> &firstPositions() const { return _firstPosition; }

private:
    const QList<qsizetype> &childPositionsOf(const QString &id) const;
    // The place of a node of the list whose id is not repeated, else -1.
    qsizetype ownPositionOf(const Node &node) const;
    // The positions below the node at `startPosition`, or below the id for a node not in the list.
    QList<qsizetype> descendantPositionsOf(const QString &id, qsizetype startPosition) const;
    QList<const Node *> openNodesAt(const QList<qsizetype> &positions) const;

    QList<Node> _nodes;
    // Positions in _nodes of the children of the node at each position, in board order.
    QList<QList<qsizetype>> _childrenAt;
    // The same for parent ids that no node in the list carries.
    QHash<QString, QList<qsizetype>> _orphans;
    // The first position of each id; stored rows can repeat an id, which _repeatedIds notes.
    QHash<QString, qsizetype> _firstPosition;
    bool _repeatedIds = false;
};

} // namespace kirt
