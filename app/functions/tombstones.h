#pragma once

#include "models/node.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// A completed task that was deleted later still counts in throughput, the insights and the
// progress of its goal. It is kept as a tombstone: a done task node with only the fields the
// statistics read, built from the backend's completion rows or from a done task that left
// the node list.

// The parent id of a tombstone whose task was a subtask: U+0000 and "deleted". No node carries
// it as its id, so such a tombstone is no root and still belongs to no live node.
const QString &deletedParentMarker();

// A row of "task_completions" as a tombstone; none without "node_id" or without a readable
// "completed_at". Times stay in the zone they were written in.
std::optional<Node> tombstoneFromRow(const QJsonObject &row);

// The tombstones of the done tasks that are in `before` and missing from `after`, in the
// order of `before`.
QList<Node> tombstonesOfRemoved(const QList<Node> &before, const QList<Node> &after);

// The goal a node's completion counts for: its own goal link, else the nearest one up its
// parents as the map finds them; none when no goal is linked or the parents form a cycle.
std::optional<QString> countedGoalIdOf(const Node &node, const QHash<QString, const Node *> &nodesById);

// The base list followed by the extra nodes whose ids it does not hold yet, each id once.
// With no extra nodes this is the base list itself, sharing its data. The statistics read the
// live nodes merged with the tombstones by address; lists of tombstones merge by value.
QList<Node> withTombstones(const QList<Node> &base, const QList<Node> &extra);
NodeRefs withTombstones(const NodeRefs &base, const NodeRefs &extra);

// The tombstones of each goal, for the goals' progress. A tombstone whose task is live again,
// or whose id was indexed already, is left out. The index shares the tombstone list it was
// built from, so the addresses it hands out stay valid while it lives.
class GoalTombstoneIndex {
public:
    GoalTombstoneIndex() = default;
    GoalTombstoneIndex(const QList<Node> &tombstones, const NodeRefs &liveNodes);

    // The goals in the order of their first tombstone.
    const QStringList &goalIds() const { return _goalIds; }
    // The goal's tombstones; empty for a goal without any.
    NodeRefs tombstonesOf(const QString &goalId) const;

private:
    QList<Node> _tombstones;
    QStringList _goalIds;
    QHash<QString, NodeRefs> _byGoal;
};

GoalTombstoneIndex goalTombstoneIndex(const QList<Node> &tombstones, const NodeRefs &liveNodes);

} // namespace kirt
