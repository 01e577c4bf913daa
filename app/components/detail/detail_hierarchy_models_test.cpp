/*
 * Checks the panel's models for the parent, the subnodes, the comments and the connections over
 * one shared application state. A test fills the state with setNodes(), chooses the node with
 * show(), acts through a model, and then compares the model's rows with what the state holds.
 * After an action it calls refresh(), so that the models read the state again before they are
 * asked. The clock stands still unless a test advances it, which makes stamps and the edited mark
 * exact.
 */
#include "detail_linked_models.h"
#include "detail_parent_crumb_model.h"
#include "detail_subnodes_model.h"

#include "app_translations.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The panel's hierarchy models over an application state holding only what the test puts in
// it; nothing here reaches a backend.
class DetailHierarchyModels : public ::testing::Test {
protected:
    DetailHierarchyModels()
    {
        crumb.setState(&state);
        subnodes.setState(&state);
        comments.setState(&state);
        connections.setState(&state);
    }
    // Edits may leave node writes waiting; they are dropped before the state goes.
    ~DetailHierarchyModels() override { state._cancelNodeWrites(); }

    Node task(const QString &id, const std::optional<QString> &parent = std::nullopt)
    {
        Node node = testing::openTask(id, clock.now().addDays(-1));
        // The title is derived from the id, so a text such as "Title other" tells which node a
        // model has shown.
        node.title = u"Title "_s + id;
        node.parentId = parent;
        return node;
    }
    static Node ofKind(Node node, const QString &kind)
    {
        // Kind and facets are set together so that the node does not say two different things
        // about itself. The node is taken by value; the caller's copy stays as it was.
        node.kind = kind;
        node.facets = {kind};
        return node;
    }
    void setNodes(const QList<Node> &nodes)
    {
        state._nodes(nodes);
        refresh();
    }
    void refresh()
    {
        crumb.refresh();
        subnodes.refresh();
        comments.refresh();
        connections.refresh();
    }
    void show(const QString &id)
    {
        crumb.setNodeId(id);
        subnodes.setNodeId(id);
        comments.setNodeId(id);
        connections.setNodeId(id);
    }
    QStringList rowKeys() const
    {
        // A header row has the key "group-" and the group's id, with nothing after the dash for
        // the ungrouped ones; a child has "subnode-" and its id.
        QStringList keys;
        for (const QVariant &row : subnodes.rows())
            keys << row.toMap().value(u"key"_s).toString();
        return keys;
    }
    QVariantMap row(const QString &key) const
    {
        for (const QVariant &row : subnodes.rows()) {
            if (row.toMap().value(u"key"_s).toString() == key)
                return row.toMap();
        }
        // An unknown key gives an empty map, whose values read as false and as empty text.
        return {};
    }
    // The id must exist, as the result is used unchecked. It refers into the state, so read it at
    // once and do not keep it over an edit.
    const Node &stored(const QString &id) const { return *state.findNodeById(id); }
    void addComment(const QString &text, const QString &nodeId)
    {
        // Runs the task to its end before the models are refreshed, so the comment is in their
        // rows when this returns.
        testing::runTask(state.addNodeComment(text, nodeId));
        refresh();
    }

    // The clock comes before the state, so that the state already starts at the test's time, and
    // the models come after the state they point to.
    testing::TestClock clock {QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    AppState state;
    DetailParentCrumbModel crumb;
    DetailSubnodesModel subnodes;
    DetailCommentsModel comments;
    DetailConnectionsModel connections;
};

TEST_F(DetailHierarchyModels, TheParentPickerOffersOnlyOpenTasksOutsideTheSubtree)
{
    Node goal = ofKind(task(u"goal"_s), u"goal"_s);
    Node note = ofKind(task(u"note"_s), u"note"_s);
    Node done = task(u"done"_s);
    done.status = u"done"_s;
    // The tasks form a chain, a above b above c, with the rest standing alone.
    setNodes({task(u"a"_s), task(u"b"_s, u"a"_s), task(u"c"_s, u"b"_s), task(u"other"_s), goal, note, done});

    show(u"b"_s);
    EXPECT_TRUE(crumb.canMoveParent());
    // For b, the picker leaves out b itself and c below it, the goal and the note for their kind,
    // and the done task for its status. That leaves a, its present parent, and other.
    EXPECT_EQ(crumb.parentCandidateIds(), QStringList({u"a"_s, u"other"_s}));
    EXPECT_TRUE(crumb.hasParent());

    // An empty id stands for no parent.
    crumb.moveToParent(u""_s);
    refresh();
    EXPECT_FALSE(stored(u"b"_s).parentId) << "none makes it a task of its own";
    EXPECT_FALSE(crumb.hasParent());
    EXPECT_EQ(stored(u"c"_s).parentId, u"b"_s) << "its subtree comes along";

    crumb.moveToParent(u"other"_s);
    refresh();
    EXPECT_EQ(stored(u"b"_s).parentId, u"other"_s);
    EXPECT_EQ(crumb.parentText(), u"Title other"_s);

    // With c as the parent of b, b would be above and below c at once and the chain would never
    // end. The call itself refuses it, even though the picker does not offer c.
    crumb.moveToParent(u"c"_s);
    refresh();
    EXPECT_EQ(stored(u"b"_s).parentId, u"other"_s) << "a descendant is never a parent";

    for (const QString &id : {u"goal"_s, u"note"_s}) {
        show(id);
        EXPECT_FALSE(crumb.canMoveParent()) << id.toStdString();
        EXPECT_TRUE(crumb.parentCandidateIds().isEmpty());
    }
}

TEST_F(DetailHierarchyModels, ANodeWithoutChildrenHasNoRowsAndKindsDecideTheRowButtons)
{
    // The child p has three children of different kinds and the last task has none, so one set of
    // nodes serves both halves of the test.
    setNodes({task(u"p"_s), ofKind(task(u"l"_s, u"p"_s), u"link"_s), ofKind(task(u"n"_s, u"p"_s), u"note"_s),
        ofKind(task(u"f"_s, u"p"_s), u"file"_s), task(u"empty"_s)});
    show(u"empty"_s);
    EXPECT_EQ(subnodes.count(), 0);
    EXPECT_TRUE(subnodes.rows().isEmpty());
    EXPECT_FALSE(subnodes.reorderEnabled());

    show(u"p"_s);
    EXPECT_EQ(subnodes.count(), 3);
    EXPECT_TRUE(subnodes.reorderEnabled());
    struct Case {
        QString key;
        bool link;
        bool file;
        bool zoomable;
        QString mark;
    } cases[] = {
        {u"subnode-l"_s, true, false, true, u""_s},
        {u"subnode-n"_s, false, false, false, u""_s},
        {u"subnode-f"_s, false, true, false, u""_s},
    };
    // The values of a case are link, file, zoomable and mark, in this order. Of these three kinds
    // just the link can be zoomed into.
    for (const Case &c : cases) {
        const QVariantMap values = row(c.key);
        // Without this check a missing row would pass for the note, whose expected values are
        // false and empty throughout.
        ASSERT_FALSE(values.isEmpty()) << c.key.toStdString();
        EXPECT_EQ(values.value(u"link"_s).toBool(), c.link) << c.key.toStdString();
        EXPECT_EQ(values.value(u"file"_s).toBool(), c.file) << c.key.toStdString();
        EXPECT_EQ(values.value(u"zoomable"_s).toBool(), c.zoomable) << c.key.toStdString();
        EXPECT_EQ(values.value(u"mark"_s).toString(), c.mark) << c.key.toStdString();
    }
}

TEST_F(DetailHierarchyModels, ADropBelowAnotherGroupsHeaderMovesTheSubnodeIntoThatGroup)
{
    Node a = task(u"a"_s, u"p"_s);
    // The ungrouped task starts far behind the group's 0 and 1, so its later place before g1 must
    // come from a new sort order.
    a.sortOrder = 1000;
    Node g1 = task(u"g1"_s, u"p"_s);
    g1.groupId = u"g"_s;
    g1.sortOrder = 0;
    Node g2 = task(u"g2"_s, u"p"_s);
    g2.groupId = u"g"_s;
    g2.sortOrder = 1;
    g2.status = u"done"_s;
    setNodes({task(u"p"_s), a, g1, g2});
    show(u"p"_s);
    // The rows count the headers too: group g is row 0, g1 row 1, g2 row 2, the ungrouped header
    // row 3 and "a" row 4. The drops below use these numbers.
    ASSERT_EQ(rowKeys(), QStringList({u"group-g"_s, u"subnode-g1"_s, u"subnode-g2"_s, u"group-"_s, u"subnode-a"_s}));

    // The first number is the dragged row, the second the gap it is dropped into, where gap n lies
    // above row n. Gap 1 is thus between the header and g1.
    subnodes.dropRow(4, 1); // "a" into the gap under group g's header
    refresh();
    EXPECT_EQ(stored(u"a"_s).groupId, u"g"_s);
    // The ungrouped header has gone with its last task.
    EXPECT_EQ(rowKeys(), QStringList({u"group-g"_s, u"subnode-a"_s, u"subnode-g1"_s, u"subnode-g2"_s}));
    EXPECT_LT(stored(u"a"_s).sortOrder, stored(u"g1"_s).sortOrder);
    EXPECT_LT(stored(u"g1"_s).sortOrder, stored(u"g2"_s).sortOrder) << "the done one stays after the open ones";
    EXPECT_TRUE(state.canUndo());

    // Downwards, the gap below a row still counts the dragged row.
    subnodes.dropRow(1, 3);
    refresh();
    // Before this drop "a" was row 1, g1 row 2 and g2 row 3. Gap 3 lay between g1 and g2, and once
    // "a" has left row 1 it ends up as row 2.
    EXPECT_EQ(rowKeys(), QStringList({u"group-g"_s, u"subnode-g1"_s, u"subnode-a"_s, u"subnode-g2"_s}));

    // A drop on a header or where the row stood changes nothing.
    const QList<Node> before = state.nodes();
    // Row 0 is the group's header, which cannot be dragged. "a" is row 2, so gap 2 just above it
    // and gap 3 just below it both mean its present place. Comparing the whole node list shows
    // that no sort order was rewritten either.
    subnodes.dropRow(0, 3);
    subnodes.dropRow(2, 2);
    subnodes.dropRow(2, 3);
    EXPECT_EQ(state.nodes(), before);
}

TEST_F(DetailHierarchyModels, ASingleChildCannotBeDraggedAndAGoalKeepsItsOrderAndUnlinks)
{
    setNodes({task(u"p"_s), task(u"only"_s, u"p"_s)});
    show(u"p"_s);
    EXPECT_FALSE(subnodes.reorderEnabled());
    const QList<Node> before = state.nodes();
    // The model refuses the drop by itself; it does not rely on the view to disable dragging.
    subnodes.dropRow(0, 1);
    EXPECT_EQ(state.nodes(), before);

    Node goal = ofKind(task(u"goal"_s), u"goal"_s);
    Node first = task(u"t1"_s);
    // A goal finds its tasks through goalId and not parentId. One of them also has a group, to
    // show that groups make no headers below a goal.
    first.goalId = u"goal"_s;
    first.groupId = u"x"_s;
    Node second = task(u"t2"_s);
    second.goalId = u"goal"_s;
    setNodes({goal, first, second});
    show(u"goal"_s);
    EXPECT_FALSE(subnodes.grouped());
    EXPECT_FALSE(subnodes.reorderEnabled());
    EXPECT_EQ(rowKeys(), QStringList({u"subnode-t1"_s, u"subnode-t2"_s})) << "no header rows below a goal";
    // Below a goal, removing takes away the link to the goal and leaves the task in the state.
    subnodes.removeSubnode(u"t1"_s);
    refresh();
    EXPECT_FALSE(stored(u"t1"_s).goalId);
    EXPECT_EQ(subnodes.count(), 1);
    EXPECT_TRUE(state.findNodeById(u"t1"_s)) << "unlinking keeps the task";
}

TEST_F(DetailHierarchyModels, TheHeaderRowAndOrderSwitchComeWithTheSecondComment)
{
    setNodes({task(u"t"_s), task(u"u"_s)});
    show(u"t"_s);
    // With the header turned off, the header row has to wait for a second comment, when there is
    // an order to switch.
    comments.setShowHeader(false);
    addComment(u"first"_s, u"t"_s);
    EXPECT_EQ(comments.count(), 1);
    EXPECT_FALSE(comments.showHeaderRow()) << "one comment inside the tabs: no header row";
    EXPECT_FALSE(comments.showOrderSwitch());

    // The minute gives the two comments different times, so their order is certain, and the second
    // one's stamp becomes 12:01 from the clock's 12:00.
    clock.advance(1min);
    addComment(u"second"_s, u"t"_s);
    EXPECT_TRUE(comments.showHeaderRow());
    EXPECT_TRUE(comments.showOrderSwitch());
    ASSERT_TRUE(comments.newestFirst()) << "newest first by default";
    EXPECT_EQ(comments.comments().first().toMap().value(u"content"_s), u"second"_s);
    EXPECT_EQ(comments.comments().first().toMap().value(u"stamp"_s).toString(),
        AppTranslations::t(u"stamp_today"_s, TextLookup::instance()->isGerman(), {{u"time"_s, u"12:01"_s}}));

    comments.reverseOrder();
    refresh();
    EXPECT_FALSE(comments.newestFirst());
    EXPECT_EQ(comments.comments().first().toMap().value(u"content"_s), u"first"_s);
    // Leaves the order as it was found, newest first.
    comments.reverseOrder();
}

TEST_F(DetailHierarchyModels, EditingAComment)
{
    setNodes({task(u"t"_s), task(u"u"_s)});
    show(u"t"_s);
    addComment(u"hello"_s, u"t"_s);
    const QString id = comments.comments().first().toMap().value(u"id"_s).toString();

    comments.startEdit(id);
    EXPECT_EQ(comments.editingId(), id);
    EXPECT_EQ(comments.editText(), u"hello"_s);
    EXPECT_TRUE(comments.comments().first().toMap().value(u"editing"_s).toBool());

    comments.setEditText(u"   "_s);
    // Blank text is refused, not taken as a wish to delete: the editor stays open and the stored
    // comment keeps its words.
    EXPECT_FALSE(comments.saveEdit());
    EXPECT_EQ(comments.editingId(), id) << "a blank edit keeps the editor open";
    EXPECT_EQ(state.getCommentsForNode(u"t"_s).first().content, u"hello"_s);

    // Two seconds after writing is still within the time in which a correction does not mark the
    // comment as edited.
    clock.advance(2s);
    // The spaces around the text are cut off on saving, as the stored content below shows.
    comments.setEditText(u" hello again "_s);
    EXPECT_TRUE(comments.saveEdit());
    refresh();
    EXPECT_TRUE(comments.editingId().isEmpty());
    EXPECT_EQ(state.getCommentsForNode(u"t"_s).first().content, u"hello again"_s);
    EXPECT_FALSE(comments.comments().first().toMap().value(u"edited"_s).toBool()) << "2 s after writing";

    comments.startEdit(id);
    // Now 2 + 1 = 3 s have passed since the comment was written, and the mark appears. The time
    // runs from the writing and not from the last edit, which was just 1 s ago.
    clock.advance(1s);
    comments.setEditText(u"third"_s);
    comments.saveEdit();
    refresh();
    EXPECT_TRUE(comments.comments().first().toMap().value(u"edited"_s).toBool()) << "3 s after writing";

    comments.startEdit(id);
    comments.setDraft(u"unsent"_s);
    // Moving to another node drops the unsent draft and the open editor, so that text meant for
    // one node cannot be sent to the other.
    show(u"u"_s);
    EXPECT_TRUE(comments.draft().isEmpty());
    EXPECT_TRUE(comments.editText().isEmpty());
    EXPECT_TRUE(comments.editingId().isEmpty());

    comments.setDraft(u"  "_s);
    comments.submit();
    refresh();
    EXPECT_EQ(comments.count(), 0) << "a blank comment is not sent";
    // Sent without the spaces around it, and the draft is emptied so that the field is ready for
    // the next comment.
    comments.setDraft(u" new one "_s);
    comments.submit();
    refresh();
    EXPECT_TRUE(comments.draft().isEmpty());
    ASSERT_EQ(comments.count(), 1);
    EXPECT_EQ(comments.comments().first().toMap().value(u"content"_s), u"new one"_s);
}

TEST_F(DetailHierarchyModels, ConnectingWithWaitsForStoresTheReversedBlockingEdge)
{
    setNodes({task(u"me"_s), task(u"a"_s), task(u"b"_s), task(u"c"_s)});
    show(u"me"_s);
    // The shown node is not offered to itself.
    EXPECT_EQ(connections.candidateIds(), QStringList({u"a"_s, u"b"_s, u"c"_s}));

    connections.connectTo(u"a"_s, u"waits_for"_s);
    connections.connectTo(u"b"_s, u"related"_s);
    // The state holds no node with the id "gone", so this edge has an end that cannot be shown.
    testing::runTask(state.addEdge(Edge {u"gone"_s, u"me"_s, u"related"_s}));
    refresh();
    // "me waits for a" is kept as "a blocks me": the ends are swapped and the relation is the
    // blocking one. The row turns it round again and reads as waiting.
    EXPECT_TRUE(state.edges().contains(Edge {u"a"_s, u"me"_s, u"blocks"_s}));
    EXPECT_EQ(connections.edgeCount(), 3) << "an edge to a missing node still counts";
    const QVariantList rows = connections.rows();
    // Two rows for three edges, as the edge to the missing node has no row. Code that goes through
    // the rows must use rows() and not edgeCount() as its limit.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(u"relation"_s), u"waits_for"_s);
    EXPECT_EQ(rows[0].toMap().value(u"relationLabel"_s).toString(),
        AppTranslations::t(u"relation_waits_for"_s, TextLookup::instance()->isGerman()));
    EXPECT_EQ(rows[1].toMap().value(u"relation"_s), u"related"_s);
    EXPECT_EQ(connections.candidateIds(), QStringList({u"c"_s})) << "linked either way is not offered again";

    // Row 0 reads "waits_for", so removing it has to find the swapped edge in the state.
    connections.removeRow(0);
    refresh();
    EXPECT_FALSE(state.edges().contains(Edge {u"a"_s, u"me"_s, u"blocks"_s}));
    EXPECT_EQ(connections.rows().size(), 1);

    // With the first row gone, b has moved up to row 0. Selecting the other end picks b and not
    // the shown node.
    connections.selectOther(0);
    ASSERT_TRUE(state._selectedNode());
    EXPECT_EQ(state._selectedNode()->id, u"b"_s);
}

} // namespace
} // namespace kirt
