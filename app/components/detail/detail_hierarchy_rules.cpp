/*
 * Works out what the detail panel shows about a node's place in the tree and its links, from plain
 * values and a FindNode callback, keeping no state between calls. detailCrumb climbs the parent
 * chain through the callback, while buildSubnodeList turns the children into blocks and then into
 * flat rows. subnodeDropIndex converts a drop gap on those rows into the index that
 * moveInSubnodeList takes. connectionRows lists the nodes already linked, and connectionCandidates
 * those still free to link.
 */
#include "detail_hierarchy_rules.h"

#include "app_translations.h"
#include "functions/edge_relations.h"
#include "functions/facets.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt {

DetailCrumb detailCrumb(const Node &node, const FindNode &find, bool isGerman)
{
    DetailCrumb crumb;
    crumb.labelFacet = node.primaryFacet().toLower();
    // An unset parentId, an empty callback and an id the callback does not know all end as null;
    // the crumb then holds only its label.
    const Node *parent = node.parentId && find ? find(*node.parentId) : nullptr;
    if (parent && crumb.labelFacet == u"task")
        crumb.labelText = AppTranslations::t(u"detail_add_subnode"_s, isGerman);
    else
        crumb.labelText = facetLabel(crumb.labelFacet, isGerman);
    if (!parent)
        return crumb;

    crumb.parentId = parent->id;
    crumb.parentFacet = parent->primaryFacet().toLower();
    crumb.parentText = parent->title.trimmed().isEmpty()
        ? AppTranslations::t(u"zoom_parent_task_fallback"_s, isGerman)
        : parent->title;
    crumb.path = {parent->title};
    // A parent was found, so find is known to be callable here and in the loop.
    const Node *ancestor = parent->parentId ? find(*parent->parentId) : nullptr;
    // Climbing from near to far and prepending keeps the farthest title first, so the limit drops
    // the far ancestors and never the parent.
    while (ancestor && crumb.path.size() < crumbPathLimit) {
        crumb.path.prepend(ancestor->title);
        ancestor = ancestor->parentId ? find(*ancestor->parentId) : nullptr;
    }
    crumb.showEllipsis = crumb.path.size() > 1;
    crumb.tooltip = AppTranslations::t(u"detail_open_parent"_s, isGerman) + u'\n' + crumb.path.join(u" › "_s);
    return crumb;
}

QString commentStamp(const QDateTime &created, const QDateTime &now, bool isGerman)
{
    const QDateTime local = created.toLocalTime();
    const QDate day = local.date();
    const QString time = local.toString(u"HH:mm"_s);
    const QDateTime localNow = now.toLocalTime();
    if (day == localNow.date())
        return AppTranslations::t(u"stamp_today"_s, isGerman, {{u"time"_s, time}});
    if (day == localNow.addSecs(-24 * 3600).date())
        return AppTranslations::t(u"stamp_yesterday"_s, isGerman, {{u"time"_s, time}});
    return u"%1.%2.%3, %4"_s.arg(day.day()).arg(day.month()).arg(day.year()).arg(time);
}

bool commentEdited(const NodeComment &comment)
{
    // An updatedAt before createdAt gives a negative span, which counts as unedited.
    return comment.createdAt.msecsTo(comment.updatedAt) > 2000;
}

QString commentInitial(const std::optional<QString> &authorName)
{
    if (!authorName || authorName->isEmpty())
        return u"U"_s;
    return authorName->left(1).toUpper();
}

SubnodeList buildSubnodeList(const QList<Node> &children, bool grouped)
{
    SubnodeList list;
    if (grouped)
        list.blocks = openFirstSubnodeBlocks(subnodeBlocks(children));
    else if (!children.isEmpty())
        list.blocks = {SubnodeBlock {QString(), children}};
    list.rows = subnodeListRows(list.blocks);
    return list;
}

bool subnodeReorderEnabled(bool grouped, qsizetype childCount)
{
    return grouped && childCount >= 2;
}

qsizetype subnodeDropIndex(qsizetype from, qsizetype gap)
{
    // Taking the row out shifts the gaps below it up by one: from 1, gap 3 becomes index 2, while
    // from 4, gap 1 stays 1.
    return gap > from ? gap - 1 : gap;
}

SubnodeKind subnodeKind(const Node &node)
{
    SubnodeKind kind;
    kind.primary = node.primaryFacet().toLower();
    const QString own = node.kind.toLower();
    // A match on either the primary facet or the node's own kind is enough, so more than one flag
    // can be set.
    const auto is = [&](QStringView name) { return kind.primary == name || own == name; };
    kind.task = is(u"task");
    kind.goal = is(u"goal");
    kind.note = is(u"note");
    kind.link = is(u"link");
    kind.file = node.isFileItem();
    kind.done = node.status == u"done";
    kind.paused = node.hold && !kind.done;
    return kind;
}

QList<ConnectionRow> connectionRows(const QString &nodeId, const QList<Edge> &edges, const FindNode &find)
{
    QList<ConnectionRow> rows;
    for (const Edge &edge : edges) {
        // Expects edges that touch nodeId: any edge not starting there is read as coming in from
        // its fromNode.
        const QString otherId = edge.fromNode == nodeId ? edge.toNode : edge.fromNode;
        const Node *other = find ? find(otherId) : nullptr;
        if (!other)
            continue;
        rows.append({edge, *other, relationOf(edge, nodeId)});
    }
    return rows;
}

QList<Node> connectionCandidates(const QString &nodeId, const QList<Node> &nodes, const QList<Edge> &edges)
{
    // Starting with the node itself keeps it from being offered as its own target.
    QSet<QString> excluded {nodeId};
    for (const Edge &edge : edges) {
        if (edge.fromNode == nodeId)
            excluded.insert(edge.toNode);
        else if (edge.toNode == nodeId)
            excluded.insert(edge.fromNode);
    }
    QList<Node> candidates;
    for (const Node &node : nodes) {
        if (!excluded.contains(node.id))
            candidates.append(node);
    }
    return candidates;
}

} // namespace kirt
