/*
 * Translates between an edge's type and direction and the relation word one of its nodes uses; for
 * two different nodes, each of the three words survives buildRelationEdge followed by relationOf.
 */
#include "functions/edge_relations.h"

#include "models/edge.h"

namespace kirt {

QString relationOf(const Edge &edge, const QString &nodeId)
{
    if (edge.type == u"blocks" || edge.type == u"depends_on")
        return edge.fromNode == nodeId ? QStringLiteral("blocks") : QStringLiteral("waits_for");
    return QStringLiteral("related");
}

Edge buildRelationEdge(const QString &nodeId, const QString &otherNodeId, const QString &relation)
{
    if (relation == u"blocks")
        return {nodeId, otherNodeId, QStringLiteral("blocks")};
    // The ends are swapped because the from-node is the one that blocks.
    if (relation == u"waits_for")
        return {otherNodeId, nodeId, QStringLiteral("blocks")};
    return {nodeId, otherNodeId, QStringLiteral("related")};
}

} // namespace kirt
