/*
 * Turns a flat list of child nodes into blocks, one per group, and back into nodes with new sort
 * numbers. subnodeBlocks sorts and groups; the functions that move a node or reorder groups return
 * changed blocks and leave their input alone. A move only changes the block a node sits in: its
 * own group id and sort order stay old until layoutSubnodeBlocks writes them. An empty group id
 * stands for the ungrouped children, whose block goes last. The functions at the end deal
 * separately with sharing group names between two columns.
 */
#include "functions/subnode_order.h"

#include <algorithm>

namespace kirt {

namespace {

// Each block owns this many sort positions before its numbers reach the next block's.
constexpr double kBlockStride = 1000;

// A missing group id and an empty one become the same key, so both land in the ungrouped block.
QString groupOf(const Node &node)
{
    return node.groupId.value_or(QString());
}

// Returns -1 when there is no such block. Null and empty strings compare equal in Qt, so QString()
// finds the ungrouped block.
qsizetype indexOfGroup(const QList<SubnodeBlock> &blocks, const QString &groupId)
{
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (blocks[i].groupId == groupId)
            return i;
    }
    return -1;
}

QList<SubnodeBlock> withoutEmptyBlocks(QList<SubnodeBlock> blocks)
{
    blocks.removeIf([](const SubnodeBlock &block) { return block.nodes.isEmpty(); });
    return blocks;
}

} // namespace

// The lower sort order comes first, and on a tie the older node. 0 means that neither decides, and
// the stable sort in subnodeBlocks then keeps the order of the input.
int compareBoardOrder(const Node &a, const Node &b)
{
    if (a.sortOrder < b.sortOrder)
        return -1;
    if (b.sortOrder < a.sortOrder)
        return 1;
    if (a.createdAt < b.createdAt)
        return -1;
    if (b.createdAt < a.createdAt)
        return 1;
    return 0;
}

QList<SubnodeBlock> subnodeBlocks(const QList<Node> &children)
{
    QList<Node> sorted = children;
    std::stable_sort(
        sorted.begin(), sorted.end(), [](const Node &a, const Node &b) { return compareBoardOrder(a, b) < 0; });
    QList<SubnodeBlock> blocks;
    // A group takes its place from its first child in sorted order. Children sorted as A, none, B,
    // A give the blocks A (two nodes), B and the ungrouped one, which is moved to the end below.
    for (const Node &child : std::as_const(sorted)) {
        const QString groupId = groupOf(child);
        const qsizetype at = indexOfGroup(blocks, groupId);
        if (at < 0)
            blocks.append(SubnodeBlock {groupId, {child}});
        else
            blocks[at].nodes.append(child);
    }
    const qsizetype ungrouped = indexOfGroup(blocks, QString());
    if (ungrouped >= 0)
        blocks.move(ungrouped, blocks.size() - 1);
    return blocks;
}

// Done nodes go behind the others within their own block; the partition is stable, so both parts
// keep their order.
QList<SubnodeBlock> openFirstSubnodeBlocks(const QList<SubnodeBlock> &blocks)
{
    QList<SubnodeBlock> out = blocks;
    for (SubnodeBlock &block : out) {
        std::stable_partition(
            block.nodes.begin(), block.nodes.end(), [](const Node &node) { return node.status != u"done"; });
    }
    return out;
}

bool subnodeListHasHeaders(const QList<SubnodeBlock> &blocks)
{
    return std::any_of(blocks.cbegin(), blocks.cend(), [](const SubnodeBlock &b) { return !b.groupId.isEmpty(); });
}

// Flattens the blocks into the rows on which moveInSubnodeList counts its positions. A row without
// a node is a header; if all children are ungrouped there are no headers, and row numbers count
// nodes alone.
QList<SubnodeListRow> subnodeListRows(const QList<SubnodeBlock> &blocks)
{
    const bool headers = subnodeListHasHeaders(blocks);
    QList<SubnodeListRow> rows;
    for (const SubnodeBlock &block : blocks) {
        if (headers)
            rows.append(SubnodeListRow {block.groupId, std::nullopt});
        for (const Node &node : block.nodes)
            rows.append(SubnodeListRow {block.groupId, node});
    }
    return rows;
}

QList<SubnodeBlock> moveInSubnodeList(const QList<SubnodeBlock> &blocks, qsizetype from, qsizetype to)
{
    QList<SubnodeListRow> rows = subnodeListRows(blocks);
    // Headers cannot be moved. This check also catches an empty list, for which blocks.first()
    // further down would not be allowed.
    if (from < 0 || from >= rows.size() || !rows[from].node)
        return blocks;
    const SubnodeListRow moved = rows.takeAt(from);
    // The target row is counted after the moved one has been taken out. With rows A, a1, a2, B,
    // b1, moving 1 to 3 gives A, a2, B, a1, b1, so a1 becomes the first node of B.
    rows.insert(std::clamp<qsizetype>(to, 0, rows.size()), moved);

    QList<SubnodeBlock> out;
    for (const SubnodeBlock &block : blocks)
        out.append(SubnodeBlock {block.groupId, {}});
    // A node dropped above the first header has no header before it and joins the first block.
    // Without headers, all rows belong to that single block.
    QString current = blocks.first().groupId;
    for (const SubnodeListRow &row : std::as_const(rows)) {
        if (!row.node) {
            current = row.groupId;
            continue;
        }
        const qsizetype at = indexOfGroup(out, current);
        if (at >= 0)
            out[at].nodes.append(*row.node);
    }
    return withoutEmptyBlocks(std::move(out));
}

// The index counts positions in the target group as it was before the move; without one the node
// goes to the end. An unknown node id leaves the blocks as they were.
QList<SubnodeBlock> placeSubnode(const QList<Node> &children, const QString &nodeId,
    const std::optional<QString> &targetGroupId, std::optional<qsizetype> insertIndex)
{
    QList<SubnodeBlock> blocks = subnodeBlocks(children);
    qsizetype sourceBlock = -1;
    qsizetype sourcePosition = -1;
    for (qsizetype i = 0; i < blocks.size() && sourceBlock < 0; ++i) {
        for (qsizetype j = 0; j < blocks[i].nodes.size(); ++j) {
            if (blocks[i].nodes[j].id == nodeId) {
                sourceBlock = i;
                sourcePosition = j;
                break;
            }
        }
    }
    if (sourceBlock < 0)
        return blocks;
    // A block emptied here stays until the end, so a group's only child can be put back into its
    // own group without the group losing its place.
    const Node moved = blocks[sourceBlock].nodes.takeAt(sourcePosition);
    const QString sourceGroup = blocks[sourceBlock].groupId;

    const QString target = targetGroupId.value_or(QString());
    qsizetype targetBlock = indexOfGroup(blocks, target);
    if (targetBlock < 0) {
        const qsizetype ungrouped = indexOfGroup(blocks, QString());
        // A new group goes in front of the ungrouped block, which has to stay last; a new
        // ungrouped block goes to the end.
        targetBlock = (!target.isEmpty() && ungrouped >= 0) ? ungrouped : blocks.size();
        blocks.insert(targetBlock, SubnodeBlock {target, {}});
    }

    // Taken only now, because inserting a block above could leave an earlier reference dangling.
    QList<Node> &nodes = blocks[targetBlock].nodes;
    qsizetype position = nodes.size();
    // In a, b, c, moving a to index 2 leaves b, c and lowers the position to 1, which gives b, a,
    // c.
    if (insertIndex) {
        position = *insertIndex;
        // Taking the child out moved the later children of its own group up by one.
        if (sourceGroup == target && sourcePosition < position)
            --position;
    }
    nodes.insert(std::clamp<qsizetype>(position, 0, nodes.size()), moved);
    return withoutEmptyBlocks(std::move(blocks));
}

// Three passes: the groups named in the order, then the other groups as they stood, and last the
// ungrouped block. Names without a block are skipped.
QList<SubnodeBlock> orderSubnodeGroups(const QList<SubnodeBlock> &blocks, const QStringList &order)
{
    QList<SubnodeBlock> out;
    QList<bool> taken(blocks.size(), false);
    const auto take = [&](qsizetype i) {
        // Keeps a block from appearing twice when its name is repeated in the order or a later
        // pass meets it again.
        if (!taken[i]) {
            taken[i] = true;
            out.append(blocks[i]);
        }
    };
    for (const QString &name : order) {
        for (qsizetype i = 0; i < blocks.size(); ++i) {
            if (!blocks[i].groupId.isEmpty() && blocks[i].groupId == name)
                take(i);
        }
    }
    for (qsizetype i = 0; i < blocks.size(); ++i) {
        if (!blocks[i].groupId.isEmpty())
            take(i);
    }
    for (qsizetype i = 0; i < blocks.size(); ++i)
        take(i);
    return out;
}

// Ungrouped nodes are put last again, whatever order the blocks come in. Empty blocks are left out
// before numbering, so they use up no range of sort positions.
QList<Node> layoutSubnodeBlocks(const QList<SubnodeBlock> &blocks, const QDateTime &now)
{
    QList<const SubnodeBlock *> ordered;
    for (const SubnodeBlock &block : blocks) {
        if (!block.groupId.isEmpty() && !block.nodes.isEmpty())
            ordered.append(&block);
    }
    for (const SubnodeBlock &block : blocks) {
        if (block.groupId.isEmpty() && !block.nodes.isEmpty())
            ordered.append(&block);
    }

    QList<Node> out;
    for (qsizetype i = 0; i < ordered.size(); ++i) {
        const SubnodeBlock &block = *ordered[i];
        for (qsizetype j = 0; j < block.nodes.size(); ++j) {
            NodeChanges changes;
            if (block.groupId.isEmpty())
                changes.unsetGroupId = true;
            else
                changes.groupId = block.groupId;
            // The third node of the second block gets 2 + 1000 * 1 = 1002.
            changes.sortOrder = double(j) + kBlockStride * double(i);
            changes.updatedAt = now;
            out.append(block.nodes[j].copyWith(changes));
        }
    }
    return out;
}

GroupColumns splitGroupColumns(const QStringList &groupNames, const QJsonObject &groupColumnMap)
{
    GroupColumns columns;
    for (const QString &name : groupNames) {
        const QJsonValue saved = groupColumnMap.value(name);
        // Only an exact 0 or 1 counts as a saved column. A missing entry, text or a number such as
        // 0.5 falls through to the choice below.
        if (saved.isDouble() && (saved.toDouble() == 0 || saved.toDouble() == 1)) {
            columns[saved.toInt()].append(name);
            continue;
        }
        // Goes to the column that is shorter so far, the first on a tie. With A saved in column 0
        // and B and C unsaved, B goes to column 1 and C to column 0.
        columns[columns[1].size() < columns[0].size() ? 1 : 0].append(name);
    }
    return columns;
}

GroupColumns moveGroupInColumns(const GroupColumns &layout, const QString &groupName, int column, qsizetype insertIndex)
{
    GroupColumns out = layout;
    // Removed from both columns first, so the name ends up in the layout exactly once. The insert
    // index therefore counts positions without it.
    for (QStringList &names : out)
        names.removeAll(groupName);
    QStringList &target = out[std::clamp(column, 0, 1)];
    target.insert(std::clamp<qsizetype>(insertIndex, 0, target.size()), groupName);
    return out;
}

bool sameGroupColumns(const GroupColumns &a, const GroupColumns &b)
{
    return a == b;
}

} // namespace kirt
