/*
 * Checks the hierarchy rules on hand-built nodes, with no application state or backend behind
 * them. The helpers build tasks at a fixed creation time, Lookup stands behind the FindNode
 * callback, and keys flattens subnode rows into strings so that a whole list compares in one step.
 * The crumb, stamp, row kind and connection tests call one rule at a time. The drop test chains
 * several: it builds a list, converts the gap, moves the row and flattens the result again.
 */
#include "detail_hierarchy_rules.h"

#include "app_translations.h"
#include "testing/node_fixture.h"

#include <QHash>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QDateTime created(QDate(2026, 3, 1), QTime(9, 0));

// The title is derived from the id, so a test can tell from "Title a" which node a text came from.
// The parent is only an id and need not exist in a Lookup.
Node task(const QString &id, const std::optional<QString> &parent = std::nullopt)
{
    Node node = testing::openTask(id, created);
    node.title = u"Title "_s + id;
    node.parentId = parent;
    return node;
}

// Sets kind and facets together because subnodeKind accepts a match from either; changing just one
// could leave the node counting as two kinds.
Node ofKind(Node node, const QString &kind)
{
    node.kind = kind;
    node.facets = {kind};
    return node;
}

// Looks nodes up by id in a fixed list, as the state does.
struct Lookup {
    explicit Lookup(const QList<Node> &nodes)
    {
        for (const Node &node : nodes)
            byId.insert(node.id, node);
    }
    // The callback captures this and returns pointers into byId, so the Lookup must outlive both
    // and its hash must not change while they are in use.
    FindNode find() const
    {
        return [this](const QString &id) {
            const auto found = byId.constFind(id);
            return found == byId.constEnd() ? nullptr : &*found;
        };
    }
    QHash<QString, Node> byId;
};

// Expected texts come from the same translation table as the code under test, in English, so
// rewording an entry does not break these tests.
QString text(const QString &key)
{
    return AppTranslations::t(key, false);
}

TEST(DetailCrumb, ShowsTheKindAndTheParentByWhereTheNodeHangs)
{
    const Node top = task(u"top"_s);
    const Node child = task(u"child"_s, u"top"_s);
    const Node note = ofKind(task(u"note"_s, u"top"_s), u"note"_s);
    const Node orphan = task(u"orphan"_s, u"gone"_s);
    const Lookup lookup({top, child, note});

    // A node without a parent returns before the tooltip is built, which is why it stays empty.
    const DetailCrumb alone = detailCrumb(top, lookup.find(), false);
    EXPECT_EQ(alone.labelText, text(u"facet_task_upper"_s));
    EXPECT_FALSE(alone.parentId);
    EXPECT_TRUE(alone.tooltip.isEmpty());

    // The parent top has no parent of its own, so the path holds one title and the tooltip's
    // second line is just that title.
    const DetailCrumb under = detailCrumb(child, lookup.find(), false);
    EXPECT_EQ(under.labelText, text(u"detail_add_subnode"_s));
    EXPECT_EQ(under.parentId, u"top"_s);
    EXPECT_EQ(under.parentText, u"Title top"_s);
    EXPECT_FALSE(under.showEllipsis) << "one title in the path: no ellipsis";
    EXPECT_EQ(under.tooltip, text(u"detail_open_parent"_s) + u"\nTitle top"_s);

    // Only a task takes the subnode label under a parent; a note in the same place keeps the text
    // of its facet, in either language.
    EXPECT_EQ(detailCrumb(note, lookup.find(), false).labelText, text(u"facet_note_upper"_s));
    EXPECT_EQ(detailCrumb(note, lookup.find(), true).labelText, AppTranslations::t(u"facet_note_upper"_s, true));

    // The orphan names the parent "gone", which the lookup does not hold, so its task label falls
    // back to the facet text as if it were at the top.
    const DetailCrumb lost = detailCrumb(orphan, lookup.find(), false);
    EXPECT_FALSE(lost.parentId) << "a parent that is not loaded shows only the label";
    EXPECT_EQ(lost.labelText, text(u"facet_task_upper"_s));
}

TEST(DetailCrumb, ThreeDeepShowsTheEllipsisAndTheWholePathInTheTooltip)
{
    // From c the walk meets b first and then a, yet the path must read a, b. The node's own title
    // is not part of it.
    const Lookup lookup({task(u"a"_s), task(u"b"_s, u"a"_s), task(u"c"_s, u"b"_s)});
    const DetailCrumb crumb = detailCrumb(lookup.byId[u"c"_s], lookup.find(), false);
    EXPECT_TRUE(crumb.showEllipsis);
    EXPECT_EQ(crumb.parentText, u"Title b"_s);
    EXPECT_EQ(crumb.path, QStringList({u"Title a"_s, u"Title b"_s}));
    EXPECT_EQ(crumb.tooltip, text(u"detail_open_parent"_s) + u"\nTitle a › Title b"_s);
}

TEST(DetailCrumb, LongChainsAndLoopsKeepTheEightNearestTitles)
{
    // Ten nodes in one line, n0 at the top. Seen from n9 there are nine ancestors, n8 to n0, one
    // more than the limit, so n0 is the title that drops out.
    QList<Node> chain {task(u"n0"_s)};
    for (int i = 1; i < 10; ++i)
        chain.append(task(u"n%1"_s.arg(i), u"n%1"_s.arg(i - 1)));
    const Lookup lookup(chain);
    const DetailCrumb deep = detailCrumb(lookup.byId[u"n9"_s], lookup.find(), false);
    QStringList nearest;
    for (int i = 1; i <= 8; ++i)
        nearest << u"Title n%1"_s.arg(i);
    EXPECT_EQ(deep.path, nearest);

    // x and y are each other's parent. The walk from x collects y, x, y and so on, and ends only
    // because the path reaches the limit.
    const Lookup loop({task(u"x"_s, u"y"_s), task(u"y"_s, u"x"_s)});
    EXPECT_EQ(detailCrumb(loop.byId[u"x"_s], loop.find(), false).path.size(), crumbPathLimit);
}

TEST(DetailCrumb, ABlankParentTitleShowsTheFallbackButKeepsTheBlankInThePath)
{
    Node parent = task(u"p"_s);
    // Blanks rather than an empty title, so the test fails if the rule checks for emptiness
    // without trimming.
    parent.title = u"  "_s;
    const Lookup lookup({parent, task(u"c"_s, u"p"_s)});
    const DetailCrumb crumb = detailCrumb(lookup.byId[u"c"_s], lookup.find(), false);
    EXPECT_EQ(crumb.parentText, text(u"zoom_parent_task_fallback"_s));
    EXPECT_EQ(crumb.path, QStringList({u"  "_s}));
    EXPECT_EQ(crumb.tooltip, text(u"detail_open_parent"_s) + u"\n  "_s);
}

TEST(CommentStamp, NamesTodayAndYesterdayByCalendarDay)
{
    // The second case is 24 hours 5 minutes old and the third 23 hours 56 minutes, yet both read
    // yesterday, since the calendar day decides and not the age. The first is today although it
    // was written just after midnight.
    const QDate today(2026, 3, 10);
    struct Case {
        QDateTime created;
        QDateTime now;
        QString english;
        QString german;
    } cases[] = {
        {QDateTime(today, QTime(0, 10)), QDateTime(today, QTime(15, 0)), u"Today, 00:10"_s, u"Heute, 00:10"_s},
        {QDateTime(today.addDays(-1), QTime(23, 50)), QDateTime(today, QTime(23, 55)), u"Yesterday, 23:50"_s,
            u"Gestern, 23:50"_s},
        {QDateTime(today.addDays(-1), QTime(0, 5)), QDateTime(today, QTime(0, 1)), u"Yesterday, 00:05"_s,
            u"Gestern, 00:05"_s},
        {QDateTime(today.addDays(-3), QTime(7, 4)), QDateTime(today, QTime(12, 0)), u"7.3.2026, 07:04"_s,
            u"7.3.2026, 07:04"_s},
        {QDateTime(QDate(2025, 12, 31), QTime(18, 30)), QDateTime(today, QTime(12, 0)), u"31.12.2025, 18:30"_s,
            u"31.12.2025, 18:30"_s},
    };
    // Each case runs in both languages; the plain date holds no words, so its two expected texts
    // are the same.
    for (const Case &c : cases) {
        EXPECT_EQ(commentStamp(c.created, c.now, false), c.english) << c.created.toString().toStdString();
        EXPECT_EQ(commentStamp(c.created, c.now, true), c.german) << c.created.toString().toStdString();
    }
    // A stamp read in UTC shows local time.
    const QDateTime local(today, QTime(0, 10));
    // The same instant in another time spec must give the same stamp. Ten past midnight is used
    // because in a zone ahead of UTC the UTC date is still the day before.
    EXPECT_EQ(commentStamp(local.toUTC(), QDateTime(today, QTime(9, 0)), false), u"Today, 00:10"_s);
}

TEST(CommentStamp, AnEditCountsOnlyMoreThanTwoSecondsAfterWriting)
{
    NodeComment comment;
    comment.createdAt = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
    // 2000 and 2001 sit on both sides of the limit: exactly two seconds is not an edit yet.
    for (const auto &[msecs, edited] : {std::pair {0, false}, {2000, false}, {2001, true}, {3000, true}}) {
        comment.updatedAt = comment.createdAt.addMSecs(msecs);
        EXPECT_EQ(commentEdited(comment), edited) << msecs;
    }
    EXPECT_EQ(commentInitial(u"ada"_s), u"A"_s);
    EXPECT_EQ(commentInitial(u""_s), u"U"_s);
    EXPECT_EQ(commentInitial(std::nullopt), u"U"_s);
}

// The parent id is fixed and never looked up here, as the list rules take the children as given.
// Without a group the child belongs to the ungrouped block.
Node child(const QString &id, int order, const std::optional<QString> &group = std::nullopt, bool done = false)
{
    Node node = task(id, u"parent"_s);
    node.sortOrder = order;
    node.groupId = group;
    if (done)
        node.status = u"done"_s;
    return node;
}

// A row without a node is a header. The ungrouped block's header has no group id to add and so
// reads just "group-".
QStringList keys(const QList<SubnodeListRow> &rows)
{
    QStringList out;
    for (const SubnodeListRow &row : rows)
        out << (row.node ? u"subnode-"_s + row.node->id : u"group-"_s + row.groupId);
    return out;
}

TEST(SubnodeList, GroupsGetHeadersOnlyOnceOneIsNamedAndDoneSubnodesFollowOpenOnes)
{
    // By board order a (1) would lead, but it is done and so follows the open b and c. No group is
    // named, hence no header row.
    const QList<Node> plain {child(u"b"_s, 2), child(u"a"_s, 1, std::nullopt, true), child(u"c"_s, 3)};
    EXPECT_EQ(keys(buildSubnodeList(plain, true).rows),
        QStringList({u"subnode-b"_s, u"subnode-c"_s, u"subnode-a"_s}));

    // The named group comes before the ungrouped block, though a stands first in the input. Within
    // g the done g2 falls behind g3 despite its lower order.
    const QList<Node> grouped {child(u"a"_s, 1), child(u"g1"_s, 0, u"g"_s), child(u"g2"_s, 1, u"g"_s, true),
        child(u"g3"_s, 2, u"g"_s)};
    EXPECT_EQ(keys(buildSubnodeList(grouped, true).rows),
        QStringList({u"group-g"_s, u"subnode-g1"_s, u"subnode-g3"_s, u"subnode-g2"_s, u"group-"_s, u"subnode-a"_s}));

    // A goal's tasks keep the host's order, without headers.
    EXPECT_EQ(keys(buildSubnodeList(grouped, false).rows),
        QStringList({u"subnode-a"_s, u"subnode-g1"_s, u"subnode-g2"_s, u"subnode-g3"_s}));
    EXPECT_TRUE(buildSubnodeList({}, true).rows.isEmpty());

    EXPECT_FALSE(subnodeReorderEnabled(true, 1));
    EXPECT_TRUE(subnodeReorderEnabled(true, 2));
    EXPECT_FALSE(subnodeReorderEnabled(false, 5));
}

TEST(SubnodeList, TheDropGapBecomesTheIndexAfterTheDraggedRowIsTakenOut)
{
    // Rows: [group-g, g1, g3, group-, a]. Dragging "a" (4) into the gap below the header
    // (gap 1) puts it first in group g; dragging g1 (1) into the gap below g3 (gap 3) puts it
    // after g3; dragging g1 below "a" (gap 5) moves it to the ungrouped block's end.
    const QList<Node> children {child(u"a"_s, 1), child(u"g1"_s, 0, u"g"_s), child(u"g3"_s, 2, u"g"_s)};
    const SubnodeList list = buildSubnodeList(children, true);
    // Gaps 1 and 2 both touch row 1 and convert to index 1, so the list stays as it was. Gap 0
    // lies above the first header, where no subnode can stand, so g3 lands first in group g. From
    // 1, gap 5 converts to 4, the end of the four rows that remain.
    struct Case {
        qsizetype from;
        qsizetype gap;
        QStringList rows;
    } cases[] = {
        {4, 1, {u"group-g"_s, u"subnode-a"_s, u"subnode-g1"_s, u"subnode-g3"_s}},
        {1, 3, {u"group-g"_s, u"subnode-g3"_s, u"subnode-g1"_s, u"group-"_s, u"subnode-a"_s}},
        {1, 5, {u"group-g"_s, u"subnode-g3"_s, u"group-"_s, u"subnode-a"_s, u"subnode-g1"_s}},
        {1, 1, {u"group-g"_s, u"subnode-g1"_s, u"subnode-g3"_s, u"group-"_s, u"subnode-a"_s}},
        {1, 2, {u"group-g"_s, u"subnode-g1"_s, u"subnode-g3"_s, u"group-"_s, u"subnode-a"_s}},
        {2, 0, {u"group-g"_s, u"subnode-g3"_s, u"subnode-g1"_s, u"group-"_s, u"subnode-a"_s}},
    };
    for (const Case &c : cases) {
        const QList<SubnodeBlock> moved = moveInSubnodeList(list.blocks, c.from, subnodeDropIndex(c.from, c.gap));
        EXPECT_EQ(keys(subnodeListRows(moved)), c.rows) << c.from << " to gap " << c.gap;
    }
}

TEST(SubnodeKind, DecidesTheMarkAndTheButtonsOfARow)
{
    Node paused = child(u"p"_s, 0);
    paused.hold = true;
    // Both on hold and done, to show that done wins over the pause.
    Node pausedDone = child(u"pd"_s, 0, std::nullopt, true);
    pausedDone.hold = true;
    const Node link = ofKind(child(u"l"_s, 0), u"link"_s);
    const Node note = ofKind(child(u"n"_s, 0), u"note"_s);
    const Node file = ofKind(child(u"f"_s, 0), u"file"_s);

    EXPECT_TRUE(subnodeKind(paused).paused);
    EXPECT_FALSE(subnodeKind(pausedDone).paused) << "a done subnode is never paused";
    EXPECT_TRUE(subnodeKind(link).zoomable());
    EXPECT_FALSE(subnodeKind(link).checkable());
    EXPECT_FALSE(subnodeKind(note).zoomable());
    EXPECT_FALSE(subnodeKind(file).zoomable());
    EXPECT_TRUE(subnodeKind(file).file);
    EXPECT_TRUE(subnodeKind(ofKind(child(u"g"_s, 0), u"goal"_s)).checkable());
}

TEST(Connections, RowsSeeTheRelationFromThisNodeAndSkipMissingNodes)
{
    const Lookup lookup({task(u"me"_s), task(u"a"_s), task(u"b"_s), task(u"c"_s)});
    // Four edges but three rows: "gone" is not in the lookup. The depends_on edge comes in from b,
    // so it reads waits_for when seen from "me".
    const QList<Edge> edges {{u"me"_s, u"a"_s, u"blocks"_s}, {u"b"_s, u"me"_s, u"depends_on"_s},
        {u"me"_s, u"gone"_s, u"related"_s}, {u"c"_s, u"me"_s, u"related"_s}};
    const QList<ConnectionRow> rows = connectionRows(u"me"_s, edges, lookup.find());
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].other.id, u"a"_s);
    EXPECT_EQ(rows[0].relation, u"blocks"_s);
    EXPECT_EQ(rows[1].other.id, u"b"_s);
    EXPECT_EQ(rows[1].relation, u"waits_for"_s);
    EXPECT_EQ(rows[2].other.id, u"c"_s);
    EXPECT_EQ(rows[2].relation, u"related"_s);
}

TEST(Connections, CandidatesLeaveOutTheNodeAndEveryLinkedOneEitherWay)
{
    // a is left out by an outgoing edge, c by an incoming one, and "me" as the node itself. The
    // edge between b and d does not touch "me", so both stay, in list order.
    const QList<Node> nodes {task(u"a"_s), task(u"me"_s), task(u"b"_s), task(u"c"_s), task(u"d"_s)};
    const QList<Edge> edges {{u"me"_s, u"a"_s, u"blocks"_s}, {u"c"_s, u"me"_s, u"related"_s},
        {u"b"_s, u"d"_s, u"related"_s}};
    QStringList ids;
    for (const Node &node : connectionCandidates(u"me"_s, nodes, edges))
        ids << node.id;
    EXPECT_EQ(ids, QStringList({u"b"_s, u"d"_s}));
}

} // namespace
} // namespace kirt
