#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace kirt {

// The user controls the order of a node's children and may split them into named groups; both
// live in the children themselves (groupId, sortOrder). These rules read, change and write that
// order, and place group cards into the zoom view's two columns. None changes its arguments.

// One group of children in display order; an empty groupId is the block of ungrouped children.
struct SubnodeBlock {
    QString groupId;
    QList<Node> nodes;

    friend bool operator==(const SubnodeBlock &, const SubnodeBlock &) = default;
};

// One row of the subnode list: a child, or the header of its block when node is none.
struct SubnodeListRow {
    QString groupId;
    std::optional<Node> node;

    friend bool operator==(const SubnodeListRow &, const SubnodeListRow &) = default;
};

// Group names of the left (index 0) and right (index 1) column of the zoom view.
using GroupColumns = std::array<QStringList, 2>;

// By sortOrder, then by creation time: negative when a comes first, 0 when tied.
int compareBoardOrder(const Node &a, const Node &b);

// The children in board order, split into blocks by group; named blocks in the order of their
// first child, the ungrouped block last.
QList<SubnodeBlock> subnodeBlocks(const QList<Node> &children);
// Each block with its children that are not done first.
QList<SubnodeBlock> openFirstSubnodeBlocks(const QList<SubnodeBlock> &blocks);
bool subnodeListHasHeaders(const QList<SubnodeBlock> &blocks);
// Once any group is named, every block shows a header row before its children.
QList<SubnodeListRow> subnodeListRows(const QList<SubnodeBlock> &blocks);
// The blocks after dragging row `from` of the flat list to position `to`, counted in the list
// without the dragged row. Headers do not move; a child joins the block whose header is above it.
QList<SubnodeBlock> moveInSubnodeList(const QList<SubnodeBlock> &blocks, qsizetype from, qsizetype to);
// The blocks after moving one child into a group (none: the ungrouped block), at insertIndex or
// at the end. A group that does not exist yet is created.
QList<SubnodeBlock> placeSubnode(const QList<Node> &children, const QString &nodeId,
    const std::optional<QString> &targetGroupId, std::optional<qsizetype> insertIndex);
// The blocks in a saved group order: the named ones first, then the others, ungrouped last.
QList<SubnodeBlock> orderSubnodeGroups(const QList<SubnodeBlock> &blocks, const QStringList &order);
// The children with the group and order of their block written back: child j of block i gets
// sortOrder j + 1000 × i, counting named blocks first and the ungrouped block last.
QList<Node> layoutSubnodeBlocks(const QList<SubnodeBlock> &blocks, const QDateTime &now);

// The group names split into two columns: by their saved column (0 or 1) in the map, the rest
// to the shorter column (the left one on a tie).
GroupColumns splitGroupColumns(const QStringList &groupNames, const QJsonObject &groupColumnMap);
// The layout with one group moved into a column (0 or 1) at insertIndex.
GroupColumns moveGroupInColumns(
    const GroupColumns &layout, const QString &groupName, int column, qsizetype insertIndex);
bool sameGroupColumns(const GroupColumns &a, const GroupColumns &b);

} // namespace kirt
