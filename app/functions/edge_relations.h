#pragma once

#include <QString>

namespace kirt {

struct Edge;

// How one node of a link sees it, and the link that gives a node a chosen relation. The
// relation words are "blocks" (this node blocks the other), "waits_for" (this node waits for
// the other) and "related" (a plain link without direction).

// "blocks" or "depends_on" read alike: the from-node blocks, the to-node waits. Any other
// type is "related".
QString relationOf(const Edge &edge, const QString &nodeId);

// "blocks" links the node to the other, "waits_for" the other to the node (both of type
// "blocks"); any other relation gives a "related" link from the node to the other.
Edge buildRelationEdge(const QString &nodeId, const QString &otherNodeId, const QString &relation);

} // namespace kirt
