#pragma once

#include "functions/subnode_order.h"
#include "models/edge.h"
#include "models/node.h"
#include "models/node_comment.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

// Where a node hangs and what hangs below it, as the detail panel shows it: the parent crumb,
// the subnode list, the comment stamps and the connection rows. Pure functions over values.

using FindNode = std::function<const Node *(const QString &id)>;

// The crumb's path holds at most this many titles, the nearest ones; a chain that loops is cut
// by the same limit.
inline constexpr qsizetype crumbPathLimit = 8;

struct DetailCrumb {
    // The node's own label, always shown last: its kind's icon, colour key and text.
    QString labelFacet;
    QString labelText;
    // The parent, when one is found.
    std::optional<QString> parentId;
    QString parentFacet;
    // The chip's text: the parent's title, or the fallback when it is blank.
    QString parentText;
    // The titles from the farthest shown ancestor to the parent, blank ones kept.
    QStringList path;
    bool showEllipsis = false;
    QString tooltip;

    friend bool operator==(const DetailCrumb &, const DetailCrumb &) = default;
};
DetailCrumb detailCrumb(const Node &node, const FindNode &find, bool isGerman);

// The day stamp of a comment, in local time on a 24-hour clock: today, yesterday (the calendar
// day of the moment 24 hours before now) or the date without leading zeros.
QString commentStamp(const QDateTime &created, const QDateTime &now, bool isGerman);
// A comment counts as edited when it was updated more than 2 seconds after it was written.
bool commentEdited(const NodeComment &comment);
// The first character of the author's name, upper-cased; "U" without a name.
QString commentInitial(const std::optional<QString> &authorName);

// The subnode list: the blocks as shown and their flat rows (header rows included).
struct SubnodeList {
    QList<SubnodeBlock> blocks;
    QList<SubnodeListRow> rows;
};
// Grouped: by group and board order, open subnodes first in each block. Not grouped (a goal's
// linked tasks): one block in the host's order.
SubnodeList buildSubnodeList(const QList<Node> &children, bool grouped);
// Reordering needs groups and at least two children.
bool subnodeReorderEnabled(bool grouped, qsizetype childCount);
// The drop position that moveInSubnodeList takes, from the gap the row was dropped in (0 before
// the first row, the row count after the last): a gap below the dragged row still counts it.
qsizetype subnodeDropIndex(qsizetype from, qsizetype gap);

// A subnode row's kind, as its buttons and mark depend on it.
struct SubnodeKind {
    QString primary;
    bool task = false;
    bool goal = false;
    bool note = false;
    bool link = false;
    bool file = false;
    bool done = false;
    bool paused = false;

    bool checkable() const { return task || goal; }
    bool zoomable() const { return !note && !file; }

    friend bool operator==(const SubnodeKind &, const SubnodeKind &) = default;
};
SubnodeKind subnodeKind(const Node &node);

// One connection of a node: the other node and the relation as this node sees it.
struct ConnectionRow {
    Edge edge;
    Node other;
    QString relation;
};
// The rows of the node's edges, in edge order; an edge whose other node is not found has none.
QList<ConnectionRow> connectionRows(const QString &nodeId, const QList<Edge> &edges, const FindNode &find);
// The nodes a new connection may go to, in list order: not the node, nor any it is linked with
// in either direction.
QList<Node> connectionCandidates(const QString &nodeId, const QList<Node> &nodes, const QList<Edge> &edges);

} // namespace kirt
