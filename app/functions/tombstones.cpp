/*
 * Turns completed tasks that are gone into done task nodes and merges or indexes them beside the
 * live ones. The facts come from a completion row or from the difference between two node lists;
 * both paths fill a TombstoneFacts and end in makeTombstone, so nodes from either source have the
 * same shape. Where an extra node or an indexed tombstone repeats an id already seen, the earlier
 * one wins. Lookups by id or goal hold addresses into node lists, so those lists must not change
 * while the addresses are in use.
 */
#include "functions/tombstones.h"

#include "models/row_codec.h"

#include <QSet>

namespace kirt {

namespace {

const QString kTask = QStringLiteral("task");
const QString kDone = QStringLiteral("done");

struct TombstoneFacts {
    QString id;
    QDateTime completedAt;
    QDateTime createdAt;
    std::optional<qint64> estimateMin;
    std::optional<QDateTime> deadline;
    std::optional<QString> projectId;
    std::optional<QString> goalId;
    bool wasSubtask = false;
};

// Every field the facts do not name keeps the empty value of a new node.
Node makeTombstone(TombstoneFacts facts)
{
    Node n;
    n.id = std::move(facts.id);
    n.title = QString();
    n.kind = kTask;
    n.facets = QStringList {kTask};
    n.status = kDone;
    n.deadline = std::move(facts.deadline);
    n.estimateMin = facts.estimateMin;
    if (facts.wasSubtask)
        n.parentId = deletedParentMarker();
    n.goalId = std::move(facts.goalId);
    n.projectId = std::move(facts.projectId);
    n.createdAt = std::move(facts.createdAt);
    // completedAt is copied twice and moved only at its last use below; moved any earlier, the
    // other two times would be taken from an emptied value.
    n.updatedAt = facts.completedAt;
    n.touchedAt = facts.completedAt;
    n.completedAt = std::move(facts.completedAt);
    return n;
}

// A number cut toward zero; anything else, a number text included, or a number no integer can
// hold, gives none.
std::optional<qint64> estimateOf(const QJsonObject &row)
{
    const QString key = QStringLiteral("estimate_min");
    // JSON has one number type, so whole numbers pass this check too, while a missing key does
    // not.
    if (!row.value(key).isDouble())
        return std::nullopt;
    try {
        return row::numberToInteger(row, key);
    } catch (const RowTypeError &) {
        // An unusable estimate costs only the estimate; the completion itself still counts.
        return std::nullopt;
    }
}

// The two overloads let merged serve both lists of nodes and lists of node addresses.
const QString &idOf(const Node &node)
{
    return node.id;
}
const QString &idOf(const Node *node)
{
    return node->id;
}

template<typename List> List merged(const List &base, const List &extra)
{
    if (extra.isEmpty())
        return base;
    List out;
    out.reserve(base.size() + extra.size());
    QSet<QString> ids;
    ids.reserve(base.size() + extra.size());
    for (const auto &node : base) {
        out.append(node);
        ids.insert(idOf(node));
    }
    for (const auto &node : extra) {
        if (ids.contains(idOf(node)))
            continue;
        // Recording the id here also drops a second node in `extra` with the same id.
        ids.insert(idOf(node));
        out.append(node);
    }
    return out;
}

} // namespace

const QString &deletedParentMarker()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. QString stores its length, so the leading U+0000 does not end the text.
    static const QString marker = QChar(u'\0') + QStringLiteral("deleted");
    return marker;
}

std::optional<Node> tombstoneFromRow(const QJsonObject &row)
{
    const auto nodeId = row::firstPresent(row, {QStringLiteral("node_id")});
    const auto completedAt = row::dateAsParsed(row, QStringLiteral("completed_at"));
    if (!nodeId || !completedAt)
        return std::nullopt;

    TombstoneFacts facts;
    facts.id = row::valueText(*nodeId);
    facts.completedAt = *completedAt;
    // A row without a readable creation time counts as created when it was completed.
    facts.createdAt = row::dateAsParsed(row, QStringLiteral("created_at")).value_or(*completedAt);
    facts.estimateMin = estimateOf(row);
    facts.deadline = row::dateAsParsed(row, QStringLiteral("deadline"));
    if (const auto project = row::firstPresent(row, {QStringLiteral("project_id")}))
        facts.projectId = row::valueText(*project);
    if (const auto goal = row::firstPresent(row, {QStringLiteral("goal_id")})) {
        QString goalId = row::valueText(*goal);
        // An empty goal text counts as no goal, as it does in countedGoalIdOf.
        if (!goalId.isEmpty())
            facts.goalId = std::move(goalId);
    }
    const QJsonValue isRoot = row.value(QStringLiteral("is_root"));
    // Only an explicit false marks a subtask; a missing or non-boolean value leaves the tombstone
    // a root.
    facts.wasSubtask = isRoot.isBool() && !isRoot.toBool();
    return makeTombstone(std::move(facts));
}

QList<Node> tombstonesOfRemoved(const QList<Node> &before, const QList<Node> &after)
{
    QSet<QString> afterIds;
    afterIds.reserve(after.size());
    for (const Node &node : after)
        afterIds.insert(node.id);
    // Holds addresses into `before`, which stays untouched for the whole function.
    QHash<QString, const Node *> beforeById;
    beforeById.reserve(before.size());
    for (const Node &node : before)
        beforeById.insert(node.id, &node);

    QList<Node> out;
    for (const Node &node : before) {
        if (afterIds.contains(node.id) || node.kind != kTask || node.status != kDone || !node.completedAt)
            continue;
        TombstoneFacts facts;
        facts.id = node.id;
        facts.completedAt = *node.completedAt;
        facts.createdAt = node.createdAt;
        facts.estimateMin = node.estimateMin;
        facts.deadline = node.deadline;
        facts.projectId = node.projectId;
        // The goal must be settled now: the tombstone loses its real parent id, so its ancestors
        // cannot be walked later. Looking in `before` still finds parents that were removed
        // together with the task.
        facts.goalId = countedGoalIdOf(node, beforeById);
        facts.wasSubtask = node.parentId.has_value();
        out.append(makeTombstone(std::move(facts)));
    }
    return out;
}

std::optional<QString> countedGoalIdOf(const Node &node, const QHash<QString, const Node *> &nodesById)
{
    // Guards against parents that form a cycle: with a under b and b under a and no goal on
    // either, the walk ends on meeting a again.
    QSet<QString> visited;
    const Node *current = &node;
    while (current) {
        if (visited.contains(current->id))
            return std::nullopt;
        visited.insert(current->id);
        if (current->goalId && !current->goalId->isEmpty())
            return current->goalId;
        // A node without a parent ends the walk, even when some node carries the empty id.
        if (!current->parentId || current->parentId->isEmpty())
            return std::nullopt;
        // A parent that the map does not hold gives null, which ends the loop without a goal.
        current = nodesById.value(*current->parentId, nullptr);
    }
    return std::nullopt;
}

QList<Node> withTombstones(const QList<Node> &base, const QList<Node> &extra)
{
    return merged(base, extra);
}

NodeRefs withTombstones(const NodeRefs &base, const NodeRefs &extra)
{
    return merged(base, extra);
}

GoalTombstoneIndex::GoalTombstoneIndex(const QList<Node> &tombstones, const NodeRefs &liveNodes) :
    _tombstones(tombstones)
{
    if (_tombstones.isEmpty())
        return;
    QSet<QString> seen;
    seen.reserve(liveNodes.size() + _tombstones.size());
    // Live ids go in first, so a tombstone whose task is back in the list is skipped below and not
    // counted twice.
    for (const Node *node : liveNodes)
        seen.insert(node->id);
    // Walks the member and not the parameter, because the stored addresses must point into data
    // the index itself keeps. The const view prevents a detach, which would copy the whole list.
    for (const Node &tombstone : std::as_const(_tombstones)) {
        // A tombstone without a goal is skipped before its id is recorded, so it does not block a
        // later one with the same id that has a goal.
        if (!tombstone.goalId || tombstone.goalId->isEmpty() || seen.contains(tombstone.id))
            continue;
        seen.insert(tombstone.id);
        auto entry = _byGoal.find(*tombstone.goalId);
        // The first tombstone of a goal also appends the goal to _goalIds, since a QHash keeps no
        // order of its own.
        if (entry == _byGoal.end()) {
            _goalIds.append(*tombstone.goalId);
            entry = _byGoal.insert(*tombstone.goalId, {});
        }
        entry->append(&tombstone);
    }
}

NodeRefs GoalTombstoneIndex::tombstonesOf(const QString &goalId) const
{
    return _byGoal.value(goalId);
}

GoalTombstoneIndex goalTombstoneIndex(const QList<Node> &tombstones, const NodeRefs &liveNodes)
{
    return GoalTombstoneIndex(tombstones, liveNodes);
}

} // namespace kirt
