/*
 * Drives the grouped zoom view in a loaded QML scene with mouse events, then checks the items on
 * screen and the nodes in the state. A small QML host stands in for the zoom window and keeps what
 * the view asks for in properties that the tests read back. Drags go through dragTo(), which
 * follows a target while the layout shifts and lets a test look at the scene before the button is
 * released. The last fixture repeats two moves against a backend and compares the server's rows,
 * the board after a reload and the copy kept on the device.
 */
#include "components/zoom/zoom_group_board_model.h"
#include "components/zoom/zoom_grouped_cards_model.h"

#include "integrations/window_file_drops.h"
#include "testing/zoom_views.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::now;
using testing::task;
using testing::ViewHarness;

// Builds a task under "q". std::nullopt leaves it without a group, which is not the same value as
// an empty group id.
Node child(const QString &id, const std::optional<QString> &groupId, const QString &title, double order)
{
    Node node = task(id, u"q"_s, title);
    node.groupId = groupId;
    node.sortOrder = order;
    return node;
}

// A list the QML host keeps in a `var` property.
QStringList listOf(QVariant value)
{
    // A list assigned by JavaScript arrives wrapped in a QJSValue and has to be unwrapped before
    // it converts to strings. One set from C++ with setProperty() may arrive as a plain list and
    // skips this step.
    if (value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toStringList();
}

// "q" with two groups, the first titled, and two ungrouped children.
QList<Node> groupedChildren()
{
    // Sort orders come in blocks: 0 to 2 for design, 1000 and 1001 for build, 2000 and 2001 for
    // the ungrouped children. Tests rely on the positions in this list as well as on the ids;
    // index 5, for example, is b2, because "q" itself takes index 0.
    return {task(u"q"_s, {}, u"Relaunch the shop"_s), child(u"d1"_s, u"g-design"_s, u"Sketch the layout"_s, 0),
        child(u"d2"_s, u"g-design"_s, u"Pick the colours"_s, 1), child(u"d3"_s, u"g-design"_s, u"Draw the icons"_s, 2),
        child(u"b1"_s, u"g-build"_s, u"Set up the pipeline"_s, 1000),
        child(u"b2"_s, u"g-build"_s, u"Write the deploy script"_s, 1001),
        child(u"u1"_s, std::nullopt, u"Read the brief"_s, 2000),
        child(u"u2"_s, std::nullopt, u"Collect feedback"_s, 2001)};
}

// The host the zoom window will be: it keeps the groups made in this level and records what
// the view asked of it.
const QString kGrouped = uR"(
    property string parentNode: "q"
    property var newIds: []
    property int creates: 0
    property string renamed
    property var ungrouped: []
    ZoomGroupedCardsView {
        id: view
        objectName: "grouped"
        x: 16; y: 16
        width: parent.width - 32
        parentId: root.parentNode
        newGroupIds: root.newIds
        dropIntoNewGroupAction: nodeId => root.newIds = root.newIds.concat([ZoomGroupDrops.newGroupWith(nodeId)])
        createGroupAction: () => root.creates++
        renameGroupAction: (id, title) => root.renamed = id + "|" + title
        deleteGroupAction: (id, items) => root.ungrouped = [id].concat(items)
    }
)"_s;

// These view tests wait for one run against the rebuilt views before they are switched on.
// Drags in the grouped view, with the pointer led to where the target is once the strips it
// passed have closed again.
class ZoomGroupsView : public testing::ZoomBlocksView {
protected:
    // Only the design group gets a title, so the build group can show what a card says without
    // one.
    ZoomGroupsView() { state->setGroupTitle(u"g-design"_s, u"Design"_s); }

    // Returns the root item of the scene, whose parentNode and newIds the tests set to change the
    // level or its new groups.
    QQuickItem *loadGrouped(QSize size = QSize(1000, 1100))
    {
        setNodes(groupedChildren());
        return load(kGrouped, size);
    }
    static QPointF centreOf(QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); }
    // A point in a card's header, away from its buttons.
    static QPointF headerOf(QQuickItem *card) { return card->mapToScene(QPointF(card->width() * 0.6, 30)); }
    QQuickItem *card(const QString &groupId) const { return item(u"groupCard_"_s + groupId); }
    QQuickItem *tile(QQuickItem *under, const QString &id) const { return inside(under, u"tile_"_s + id); }

    // Presses at `from`, moves towards `to` in steps and releases once the aim holds still
    // (and `ready` holds, when given).
    void dragTo(QPointF from, const std::function<QPointF()> &to, const std::function<void()> &midway = {},
        const std::function<bool()> &ready = {})
    {
        // Positions are scene coordinates, as the window's mouse events take them. The target is a
        // function, not a point, because strips that open and close on the way move the items
        // below them.
        QQuickWindow *window = harness.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        QPointF aim = to();
        // Ten even steps give the view a path to react to instead of one jump. From (0, 0) to
        // (100, 50), step 3 lands on (30, 15). The aim stays fixed here; the loop below corrects
        // it.
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, (from + (aim - from) * step / 10.0).toPoint());
            harness.settle();
        }
        // Counts polls in a row with the target on the same pixel. Eight are needed, and any shift
        // starts again from 0, so a strip that is still moving its neighbours holds the release
        // back. After 5000 ms the expectation fails, but the code below still runs and lets go of
        // the button.
        int still = 0;
        EXPECT_TRUE(harness.waitFor([&] {
            const QPointF next = to();
            // Rounded points are compared, so movement that does not reach another pixel does not
            // reset the count.
            still = next.toPoint() == aim.toPoint() ? still + 1 : 0;
            aim = next;
            QTest::mouseMove(window, aim.toPoint());
            return still >= 8 && (!ready || ready());
        }, 5000));
        // The button is still down here, so midway sees markers, gaps and hover texts that vanish
        // with the drop. An ASSERT that fails inside it leaves only the callback, and the release
        // still follows.
        if (midway)
            midway();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, aim.toPoint());
        harness.settle();
    }
    void dragTile(QQuickItem *from, const std::function<QPointF()> &to, const std::function<void()> &midway = {},
        const std::function<bool()> &ready = {})
    {
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_NE(from, nullptr);
        // The press lands at a fixed offset from the tile's top left corner, so a tile must be
        // wider than 200 and taller than 40 to be caught.
        dragTo(from->mapToScene(QPointF(200, 40)), to, midway, ready);
    }

    // Reads the order from the state and not from the view. An empty id gives the ungrouped
    // children, whether their group id is missing or empty.
    QStringList groupOrder(const QString &groupId) const
    {
        QStringList ids;
        for (const Node &node : state->getChildNodes(u"q"_s))
            if (node.groupId.value_or(QString()) == groupId)
                ids << node.id;
        return ids;
    }
    // Every card's badge counts the tiles it shows.
    void expectBadgesMatchTiles()
    {
        // The expected number comes from walking the item tree, not from the model's own counts,
        // so a badge that disagrees with the tiles on screen is caught even if model and badge
        // agree.
        auto *model = harness.find<ZoomGroupedCardsModel>(u"groupedModel"_s);
        ASSERT_NE(model, nullptr);
        const auto tilesIn = [](QQuickItem *under) {
            int count = 0;
            // A std::function, because the lambda calls itself for each level of children.
            // Invisible tiles are not counted, but the walk still goes on below them.
            std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
                for (QQuickItem *child : item->childItems()) {
                    if (child->objectName().startsWith(u"tile_") && child->isVisible())
                        ++count;
                    walk(child);
                }
            };
            walk(under);
            return count;
        };
        // The ids come from the model, so a group that the model lists but the view gives no card
        // stops the check here.
        for (const QString &id : model->groupIds()) {
            QQuickItem *shownCard = card(id);
            ASSERT_NE(shownCard, nullptr);
            const int tiles = tilesIn(shownCard);
            // The singular is used for exactly 1; an empty card is expected to read "0 items".
            EXPECT_EQ(inside(shownCard, u"groupCount"_s)->property("text").toString(),
                tiles == 1 ? u"1 item"_s : QString::number(tiles) + u" items"_s)
                << id.toStdString();
        }
        // The ungrouped card is not on screen in all states, so its badge is checked only while it
        // shows.
        if (shown(u"ungroupedCard"_s)) {
            const int tiles = tilesIn(item(u"ungroupedCard"_s));
            EXPECT_EQ(inside(item(u"ungroupedCard"_s), u"ungroupedCount"_s)->property("text").toString(),
                tiles == 1 ? u"1 item"_s : QString::number(tiles) + u" items"_s);
        }
    }
};

TEST_F(ZoomGroupsView, DISABLED_GroupsStandInTwoColumnsWithTheUngroupedCardAndTheNewGroupBoxBelow)
{
    loadGrouped();
    QQuickItem *design = card(u"g-design"_s);
    QQuickItem *build = card(u"g-build"_s);
    ASSERT_NE(design, nullptr);
    ASSERT_NE(build, nullptr);
    EXPECT_EQ(inside(design, u"groupTitle"_s)->property("text").toString(), u"Design"_s);
    EXPECT_EQ(inside(build, u"groupTitle"_s)->property("text").toString(), u"Group"_s) << "a group without a title";
    // With no columns saved, the first group stands on the left and the second on the right.
    EXPECT_LT(centreOf(design).x(), centreOf(build).x());
    // The ungrouped card below the left card, the new-group box below the right one.
    QQuickItem *ungrouped = item(u"ungroupedCard"_s);
    QQuickItem *box = item(u"newGroupTarget"_s);
    EXPECT_NEAR(centreOf(ungrouped).x(), centreOf(design).x(), 1);
    EXPECT_GT(ungrouped->mapToScene({0, 0}).y(), design->mapToScene({0, design->height()}).y());
    EXPECT_NEAR(centreOf(box).x(), centreOf(build).x(), 1);
    EXPECT_DOUBLE_EQ(box->height(), 140);
    EXPECT_EQ(inside(box, u"newGroupText"_s)->property("text").toString(), u"Drag a subtask here\nor click for a new group"_s);
    // Three tiles carry four strips.
    EXPECT_NE(ViewHarness::findItem(design, u"strip_3"_s), nullptr);
    // Strips count from 0, so strip_3 lies below the last of the three tiles and a strip_4 would
    // be one too many.
    EXPECT_EQ(ViewHarness::findItem(design, u"strip_4"_s), nullptr);
    expectBadgesMatchTiles();

    // The view's parent is the host root that records the calls. A click on the title hands over
    // the id together with the title as shown, which the host joins with a bar.
    harness.click(inside(design, u"groupTitleButton"_s));
    EXPECT_EQ(harness.find(u"grouped"_s)->parentItem()->property("renamed").toString(), u"g-design|Design"_s);
    // The host puts the group id in front of the children it was given. It only records the
    // request, so the group stays and the next click finds the same layout.
    harness.click(inside(build, u"ungroupButton"_s));
    EXPECT_EQ(listOf(harness.find(u"grouped"_s)->parentItem()->property("ungrouped")),
        (QStringList {u"g-build"_s, u"b1"_s, u"b2"_s}));
    harness.click(inside(box, u"newGroupBox"_s));
    EXPECT_EQ(harness.find(u"grouped"_s)->parentItem()->property("creates").toInt(), 1);
}

TEST_F(ZoomGroupsView, DISABLED_ACardTakesChildrenOfOtherGroupsToItsEnd)
{
    loadGrouped();
    // Onto its own card: nothing.
    dragTile(tile(card(u"g-build"_s), u"b1"_s), [&] { return headerOf(card(u"g-build"_s)); });
    EXPECT_EQ(groupOrder(u"g-build"_s), (QStringList {u"b1"_s, u"b2"_s}));
    // Onto another card: to its end.
    dragTile(tile(card(u"g-design"_s), u"d1"_s), [&] { return headerOf(card(u"g-build"_s)); },
        [&] { EXPECT_TRUE(inside(card(u"g-build"_s), u"groupCardDrop"_s)->property("containsDrag").toBool()); });
    // A drop on the header adds to the end, so d1 follows b2, although it was the first tile in
    // its old group.
    EXPECT_EQ(groupOrder(u"g-build"_s), (QStringList {u"b1"_s, u"b2"_s, u"d1"_s}));
    EXPECT_EQ(groupOrder(u"g-design"_s), (QStringList {u"d2"_s, u"d3"_s}));
    harness.settle();
    expectBadgesMatchTiles();

    // An ungrouped child is refused by the ungrouped card; a grouped one goes to its end.
    dragTile(tile(item(u"ungroupedCard"_s), u"u1"_s), [&] { return headerOf(item(u"ungroupedCard"_s)); },
        [&] { EXPECT_FALSE(inside(item(u"ungroupedCard"_s), u"ungroupedCardDrop"_s)->property("containsDrag").toBool()); });
    // Together with containsDrag being false during the drag, this shows that the card did not
    // take the tile at all, rather than taking it and putting it back in place.
    EXPECT_EQ(groupOrder(QString()), (QStringList {u"u1"_s, u"u2"_s}));
    dragTile(tile(card(u"g-design"_s), u"d3"_s), [&] { return headerOf(item(u"ungroupedCard"_s)); });
    EXPECT_EQ(groupOrder(QString()), (QStringList {u"u1"_s, u"u2"_s, u"d3"_s}));
    harness.settle();
    expectBadgesMatchTiles();
}

TEST_F(ZoomGroupsView, DISABLED_StripsPlaceATileBetweenTheirNeighboursAndStayShutAroundItself)
{
    loadGrouped();
    // An empty group name picks the ungrouped card, whose strips are numbered in the same way.
    const auto strip = [&](const QString &group, int index) {
        return inside(group.isEmpty() ? item(u"ungroupedCard"_s) : card(group), u"strip_"_s + QString::number(index));
    };
    // The second tile just above or below itself: no marker, no move.
    for (const int index : {1, 2}) {
        // d2 is the tile at index 1, so strip 1 lies directly above it and strip 2 directly below.
        // The trace tells which of the two failed.
        SCOPED_TRACE(index);
        dragTile(tile(card(u"g-design"_s), u"d2"_s), [&] { return centreOf(strip(u"g-design"_s, index)); },
            [&] {
                EXPECT_FALSE(inside(strip(u"g-design"_s, index), u"insertionMarker"_s)->isVisible());
                // A shut strip is 8 high. The drops below that should count wait for 26, the
                // height of an open one, before they let go.
                EXPECT_DOUBLE_EQ(strip(u"g-design"_s, index)->height(), 8);
            });
        EXPECT_EQ(groupOrder(u"g-design"_s), (QStringList {u"d1"_s, u"d2"_s, u"d3"_s}));
    }
    // Onto the strip above the first tile: to the top.
    dragTile(tile(card(u"g-design"_s), u"d2"_s), [&] { return centreOf(strip(u"g-design"_s, 0)); }, {},
        [&] { return strip(u"g-design"_s, 0)->height() == 26; });
    EXPECT_EQ(groupOrder(u"g-design"_s), (QStringList {u"d2"_s, u"d1"_s, u"d3"_s}));
    harness.settle();

    // From another group onto the last strip, then onto strip 0.
    dragTile(tile(card(u"g-build"_s), u"b1"_s), [&] { return centreOf(strip(u"g-design"_s, 3)); },
        [&] { EXPECT_TRUE(inside(strip(u"g-design"_s, 3), u"insertionMarker"_s)->isVisible()); },
        [&] { return strip(u"g-design"_s, 3)->height() == 26; });
    // With three tiles in the card, strip 3 is the place after the last one, so b1 ends up behind
    // d3.
    EXPECT_EQ(groupOrder(u"g-design"_s), (QStringList {u"d2"_s, u"d1"_s, u"d3"_s, u"b1"_s}));
    harness.settle();
    dragTile(tile(card(u"g-build"_s), u"b2"_s), [&] { return centreOf(strip(u"g-design"_s, 0)); }, {},
        [&] { return strip(u"g-design"_s, 0)->height() == 26; });
    EXPECT_EQ(groupOrder(u"g-design"_s), (QStringList {u"b2"_s, u"d2"_s, u"d1"_s, u"d3"_s, u"b1"_s}));
    // b1 and b2 have both moved to the design group by now, which leaves no child with the build
    // id.
    EXPECT_TRUE(groupOrder(u"g-build"_s).isEmpty());
    harness.settle();

    // A grouped tile onto a strip of the ungrouped card leaves its group for that place.
    dragTile(tile(card(u"g-design"_s), u"d1"_s), [&] { return centreOf(strip(QString(), 1)); }, {},
        [&] { return strip(QString(), 1)->height() == 26; });
    // Strip 1 of this card lies between u1 and u2, and d1 lands there instead of at the end, as a
    // drop on the header would have it.
    EXPECT_EQ(groupOrder(QString()), (QStringList {u"u1"_s, u"d1"_s, u"u2"_s}));
    // The id must be gone, not just empty; groupOrder() treats both alike and could not tell them
    // apart.
    EXPECT_FALSE(state->findNodeById(u"d1"_s)->groupId.has_value());
    harness.settle();
    expectBadgesMatchTiles();
}

TEST_F(ZoomGroupsView, DISABLED_ATileOnTheNewGroupBoxStartsANewGroupThatOutlivesTheLevel)
{
    QQuickItem *root = loadGrouped();
    dragTile(tile(item(u"ungroupedCard"_s), u"u2"_s), [&] { return centreOf(item(u"newGroupTarget"_s)); },
        [&] {
            // The text is read while the tile hovers over the box, since it goes back to the usual
            // invitation after the drop.
            EXPECT_EQ(inside(item(u"newGroupTarget"_s), u"newGroupText"_s)->property("text").toString(),
                u"+ Drop to create a new group"_s);
        });
    // The host's dropIntoNewGroupAction appended the id that newGroupWith() returned. That id is
    // made during the run, so it is kept here for the lookups further down.
    const QStringList made = listOf(root->property("newIds"));
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith(u"group-"_s));
    harness.settle();
    QQuickItem *fresh = card(made.first());
    ASSERT_NE(fresh, nullptr);
    // An untitled group reads "Group", as the build card does, so this text shows that the new
    // group was given a title of its own.
    EXPECT_EQ(inside(fresh, u"groupTitle"_s)->property("text").toString(), u"New group"_s);
    EXPECT_EQ(groupOrder(made.first()), QStringList {u"u2"_s});
    // Zooming in and out empties the window's new groups; the group stays with its child.
    root->setProperty("newIds", QStringList());
    // d1 has no children, so this level shows none of the cards. The way back has to find the
    // group again through the group id of u2 alone, because newIds is empty by then.
    root->setProperty("parentNode", u"d1"_s);
    harness.settle();
    root->setProperty("parentNode", u"q"_s);
    harness.settle();
    ASSERT_NE(card(made.first()), nullptr);
    EXPECT_EQ(inside(card(made.first()), u"groupTitle"_s)->property("text").toString(), u"New group"_s);
    expectBadgesMatchTiles();
}

TEST_F(ZoomGroupsView, DISABLED_AnEmptyNewGroupShowsItsHintAndASingleItemIsCountedSo)
{
    QQuickItem *root = loadGrouped();
    // No child carries this id yet, so the card exists only because the host lists it among the
    // new groups.
    root->setProperty("newIds", QStringList {u"group-1"_s});
    state->setGroupTitle(u"group-1"_s, u"Later"_s);
    harness.settle();
    ASSERT_NE(card(u"group-1"_s), nullptr);
    EXPECT_TRUE(shownIn(card(u"group-1"_s), u"emptyGroupHint"_s));
    EXPECT_EQ(inside(card(u"group-1"_s), u"groupCount"_s)->property("text").toString(), u"0 items"_s);
    QList<Node> nodes = groupedChildren();
    // Index 5 is b2. The build group keeps b1, and group-1 is now named by a child as well as by
    // newIds, so its hint must go and its count become 1.
    nodes[5].groupId = u"group-1"_s;
    setNodes(nodes);
    EXPECT_FALSE(shownIn(card(u"group-1"_s), u"emptyGroupHint"_s));
    EXPECT_EQ(inside(card(u"group-1"_s), u"groupCount"_s)->property("text").toString(), u"1 item"_s);
    expectBadgesMatchTiles();
}

TEST_F(ZoomGroupsView, DISABLED_WithoutGroupsTheUngroupedCardStandsLeftOfTheNewGroupBox)
{
    QList<Node> nodes = groupedChildren();
    // Clears the group ids but keeps the sort orders, so the children remain in their usual order.
    for (Node &node : nodes)
        node.groupId.reset();
    setNodes(nodes);
    load(kGrouped, QSize(1000, 900));
    auto *model = harness.find<ZoomGroupedCardsModel>(u"groupedModel"_s);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->groupIds().isEmpty());
    QQuickItem *ungrouped = item(u"ungroupedCard"_s);
    QQuickItem *box = item(u"newGroupTarget"_s);
    EXPECT_TRUE(ungrouped->isVisible());
    EXPECT_LT(centreOf(ungrouped).x(), centreOf(box).x());
    // Equal top edges within one pixel show that the two stand side by side and not one below the
    // other.
    EXPECT_NEAR(ungrouped->mapToScene({0, 0}).y(), box->mapToScene({0, 0}).y(), 1);
    expectBadgesMatchTiles();
}

TEST_F(ZoomGroupsView, DISABLED_AParentWithoutChildrenShowsTheEmptyStateWithTheGoalHintForAGoal)
{
    // Neither parent has anything below it: "q" comes without children and no task is linked to
    // the goal.
    Node goal = testing::ofKind(task(u"G"_s, {}, u"Grow the shop"_s), u"goal"_s);
    setNodes({task(u"q"_s, {}, u"Relaunch the shop"_s), goal});
    QQuickItem *root = load(kGrouped, QSize(900, 500));
    EXPECT_TRUE(shown(u"groupedEmptyState"_s));
    EXPECT_FALSE(shown(u"groupBoard"_s));
    // The title names the parent, so it differs from level to level, while the hint depends only
    // on whether the parent is a goal.
    EXPECT_EQ(item(u"emptyTitle"_s)->property("text").toString(), u"No subtasks in \"Relaunch the shop\""_s);
    EXPECT_EQ(item(u"emptyHint"_s)->property("text").toString(), u"\"+ Subtask\" adds tasks, notes, links and goals."_s);
    root->setProperty("parentNode", u"G"_s);
    harness.settle();
    EXPECT_EQ(item(u"emptyHint"_s)->property("text").toString(), u"\"Link task\" assigns existing tasks to this goal."_s);
    // A group the window made shows even without children.
    root->setProperty("parentNode", u"q"_s);
    root->setProperty("newIds", QStringList {u"group-7"_s});
    harness.settle();
    // "q" still has no children; the entry in newIds alone ends the empty state.
    EXPECT_FALSE(shown(u"groupedEmptyState"_s));
    EXPECT_NE(card(u"group-7"_s), nullptr);
}

// A goal's linked tasks keep their groups among their real siblings: here the groups only show.
QList<Node> withGoal()
{
    // Links d1, d2, b1 and u1 to the goal. They remain children of "q" with their group ids
    // unchanged, so the goal shows two groups and one ungrouped task, each card with fewer tiles
    // than under "q".
    QList<Node> nodes = groupedChildren();
    nodes << testing::ofKind(task(u"G"_s, {}, u"Grow the shop"_s), u"goal"_s);
    for (Node &node : nodes)
        if (node.id == u"d1" || node.id == u"d2" || node.id == u"b1" || node.id == u"u1")
            node.goalId = u"G"_s;
    return nodes;
}

TEST_F(ZoomGroupsView, DISABLED_AGoalsGroupsOnlyShow)
{
    state->setGroupTitle(u"g-build"_s, u"Build"_s);
    setNodes(withGoal());
    QQuickItem *root = load(kGrouped, QSize(1000, 900));
    // The scene starts on "q" and then changes level, so the cards have to give up their controls
    // when the parent becomes a goal.
    root->setProperty("parentNode", u"G"_s);
    harness.settle();
    QQuickItem *design = card(u"g-design"_s);
    ASSERT_NE(design, nullptr);
    EXPECT_FALSE(shown(u"newGroupTarget"_s));
    EXPECT_FALSE(shownIn(design, u"ungroupButton"_s));
    EXPECT_FALSE(item(u"groupHandle_g-design"_s)->isVisible()) << "no card drag";
    EXPECT_FALSE(inside(design, u"strip_0"_s)->isEnabled());
    EXPECT_FALSE(inside(design, u"groupFileDropZone"_s)->property("acceptsFiles").toBool());
    EXPECT_EQ(fileDropTargetAt(harness.window(), headerOf(design)), nullptr) << "no files from the desktop";

    // Both ways of regrouping are tried, the header and a strip. No open strip is awaited, as the
    // strips are disabled here, and each tile must keep the group it had.
    dragTile(tile(design, u"d1"_s), [&] { return headerOf(card(u"g-build"_s)); });
    EXPECT_EQ(state->findNodeById(u"d1"_s)->groupId, std::optional<QString>(u"g-design"_s));
    dragTile(tile(card(u"g-build"_s), u"b1"_s), [&] { return centreOf(inside(design, u"strip_0"_s)); });
    EXPECT_EQ(state->findNodeById(u"b1"_s)->groupId, std::optional<QString>(u"g-build"_s));
    harness.screenshot(u"zoom-groups-goal"_s);

    // The same cards under the real parent take files.
    root->setProperty("parentNode", u"q"_s);
    harness.settle();
    // The counterpart to the null target above: the same spot on the card finds a drop zone here,
    // so it was the goal that ruled it out and not a badly chosen point.
    EXPECT_NE(fileDropTargetAt(harness.window(), headerOf(card(u"g-design"_s))), nullptr);
}

TEST_F(ZoomGroupsView, DISABLED_ACardDraggedByItsGripOpensAGapAndLandsInTheOtherColumn)
{
    // Long enough that the label following the pointer cannot show it in full, which the width
    // limit and the truncation check below depend on.
    state->setGroupTitle(u"g-build"_s,
        u"Build, test and ship everything the relaunch needs, from the pipeline to the last deploy script"_s);
    loadGrouped();
    auto *board = harness.find<ZoomGroupBoardModel>(u"boardModel"_s);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->leftIds(), QStringList {u"g-design"_s});
    EXPECT_EQ(board->rightIds(), QStringList {u"g-build"_s});

    // Dropped where it stands: nothing is saved.
    QQuickItem *buildGrip = item(u"groupHandle_g-build"_s);
    // The target lies near the top of the dragged card itself, so the drop would leave the order
    // as it is and no gap may open.
    dragTo(centreOf(buildGrip), [&] { return card(u"g-build"_s)->mapToScene(QPointF(40, 10)); },
        [&] {
            EXPECT_FALSE(item(u"rightGap"_s)->isVisible());
            QQuickItem *feedback = harness.find(u"groupDragFeedback"_s);
            ASSERT_NE(feedback, nullptr);
            EXPECT_LE(feedback->width(), 280);
            EXPECT_TRUE(ViewHarness::findItem(feedback, u"groupDragTitle"_s)->property("truncated").toBool());
            // The card keeps its place in the column while it is dragged and is only dimmed; after
            // the drop it must be fully opaque again.
            EXPECT_DOUBLE_EQ(item(u"boardCard_g-build"_s)->opacity(), 0.4);
        });
    // An empty map means that nothing was saved, not even the columns the cards already stand in.
    EXPECT_TRUE(state->groupColumns().isEmpty());
    EXPECT_DOUBLE_EQ(item(u"boardCard_g-build"_s)->opacity(), 1);

    // The design card below the build card on the right.
    QQuickItem *designEntry = item(u"boardCard_g-design"_s);
    // Taken before the drag, so the gap can be compared with the card's height at rest.
    const double designHeight = designEntry->height();
    // The aim is 10 above the lower edge of the build card, which asks for the place below it. The
    // release waits until the gap shows.
    dragTo(centreOf(item(u"groupHandle_g-design"_s)),
        [&] {
            QQuickItem *build = item(u"boardCard_g-build"_s);
            return build->mapToScene(QPointF(40, build->height() - 10));
        },
        [&] {
            QQuickItem *gap = item(u"rightGap"_s);
            ASSERT_TRUE(gap->isVisible());
            EXPECT_DOUBLE_EQ(gap->height(), designHeight);
            EXPECT_GT(gap->mapToScene({0, 0}).y(), item(u"boardCard_g-build"_s)->mapToScene({0, 0}).y());
            EXPECT_LT(gap->mapToScene({0, 0}).y(), item(u"newGroupTarget"_s)->mapToScene({0, 0}).y());
        },
        [&] { return item(u"rightGap"_s)->isVisible(); });
    // Column 1 is the right one, and -1 stands for a group without an entry, which keeps it apart
    // from column 0. The build group did not move but gets an entry too.
    EXPECT_EQ(state->groupColumns().value(u"g-design"_s, -1), 1);
    EXPECT_EQ(state->groupColumns().value(u"g-build"_s, -1), 1);
    harness.settle();
    EXPECT_TRUE(board->leftIds().isEmpty());
    EXPECT_EQ(board->rightIds(), (QStringList {u"g-build"_s, u"g-design"_s}));
    // The build group's children now come first.
    EXPECT_EQ(state->getChildNodes(u"q"_s).first().id, u"b1"_s);
    // With no card left, the ungrouped card stands on the left.
    EXPECT_LT(centreOf(item(u"ungroupedCard"_s)).x(), centreOf(item(u"boardCard_g-design"_s)).x());
}

// Pictures for review in every look: two columns of groups, a drag over a strip with its
// marker, a card drag with its gap, and a goal's groups that only show.
class ZoomGroupsScreenshots : public ZoomGroupsView, public ::testing::WithParamInterface<testing::Look> { };

TEST_P(ZoomGroupsScreenshots, DISABLED_ColumnsStripCardDragAndGoal)
{
    const testing::Look look = GetParam();
    // Theme and language are set before the scene loads, so that it is built in the look under
    // test.
    setLook(look.dark, look.german);
    const QString end = suffix(look);
    // Group titles are data and not translations, so the test supplies them in the language of the
    // look.
    state->setGroupTitle(u"g-build"_s, look.german ? u"Technik"_s : u"Build"_s);
    state->setGroupTitle(u"g-more"_s, look.german ? u"Inhalte und Texte für alle Seiten"_s : u"Content and copy for every page"_s);
    QList<Node> nodes = withGoal();
    // Adds a third group behind all the others. Its task is not linked to the goal, so this group
    // does not appear in the goal's picture.
    nodes << child(u"m1"_s, u"g-more"_s, u"Write the about page"_s, 3000);
    setNodes(nodes);
    QQuickItem *root = load(kGrouped, QSize(1000, 1100));
    harness.screenshot(u"zoom-groups-columns"_s + end);

    // The picture is taken with strip 1 open and the button still down. The drop then goes
    // through, so b1 belongs to the design group in the pictures that follow.
    dragTile(tile(card(u"g-build"_s), u"b1"_s), [&] { return centreOf(inside(card(u"g-design"_s), u"strip_1"_s)); },
        [&] { harness.screenshot(u"zoom-groups-strip"_s + end); },
        [&] { return inside(card(u"g-design"_s), u"strip_1"_s)->height() == 26; });
    harness.settle();

    // Waits for the board model to report its preview, as the picture would otherwise risk showing
    // the drag without its gap.
    dragTo(centreOf(item(u"groupHandle_g-more"_s)),
        [&] { return card(u"g-build"_s)->mapToScene(QPointF(40, 10)); },
        [&] { harness.screenshot(u"zoom-groups-card-drag"_s + end); },
        [&] { return harness.find<ZoomGroupBoardModel>(u"boardModel"_s)->previewShown(); });
    harness.settle();

    root->setProperty("parentNode", u"G"_s);
    harness.settle();
    harness.screenshot(u"zoom-groups-goal"_s + end);
}
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomGroupsScreenshots, testing::everyLook(), testing::lookName);

// Against the local backend: a tile moved into another group and a card moved into the other
// column are what the server holds, and what a reload brings back.
class ZoomGroupsOnBackend : public testing::ZoomTileOnBackend {
protected:
    // Starts from the same nodes as the view tests, so the sort orders expected from the server
    // follow from groupedChildren().
    ZoomGroupsOnBackend() : ZoomTileOnBackend(groupedChildren()) { }
};

TEST_F(ZoomGroupsOnBackend, DISABLED_MovedTilesAndCardsSurviveAReload)
{
    // kGrouped holds only properties and the view, and it refers to its host as root. The imports
    // and an item with that id have to be put around it here.
    const QString source = u"import QtQuick\nimport Kirt\nRectangle {\n    id: root\n    color: Theme.page\n"_s + kGrouped
        + u"\n}\n"_s;
    QQuickItem *root = harness.load(source.toUtf8(), QSize(1000, 1100));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    const auto find = [&](const QString &name) { return harness.find(name); };
    const auto centre = [](QQuickItem *item) { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    // A plainer drag than dragTo(), which belongs to the other fixture. The target is asked for
    // again at each step and once more for the release, but nothing waits for it to hold still.
    const auto drag = [&](QPointF from, const std::function<QPointF()> &to) {
        QQuickWindow *window = harness.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from.toPoint());
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, (from + (to() - from) * step / 10.0).toPoint());
            harness.settle();
        }
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to().toPoint());
        harness.settle();
    };

    // b1 onto the design card's header: to the end of the design group.
    QQuickItem *b1 = ViewHarness::findItem(find(u"groupCard_g-build"_s), u"tile_b1"_s);
    ASSERT_NE(b1, nullptr);
    drag(b1->mapToScene(QPointF(200, 40)),
        [&] { return find(u"groupCard_g-design"_s)->mapToScene(QPointF(find(u"groupCard_g-design"_s)->width() * 0.6, 30)); });
    // The rows and orders checked below build on this move, so the test stops here if it did not
    // happen.
    ASSERT_EQ(state.findNodeById(u"b1"_s)->groupId, std::optional<QString>(u"g-design"_s));
    harness.settle();

    // The build card into the left column, above the design card.
    drag(centre(find(u"groupHandle_g-build"_s)), [&] { return find(u"boardCard_g-design"_s)->mapToScene(QPointF(40, 4)); });
    // Column 0 is the left one; the default of -1 keeps a group without an entry from passing for
    // it.
    ASSERT_EQ(state.groupColumns().value(u"g-build"_s, -1), 0);

    // Returns an empty object while the server has no such row, so the polling below can simply
    // try again.
    const auto serverRow = [&](const QString &id) {
        const QJsonArray rows = backend.rows(u"nodes?select=group_id,sort_order&id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    };
    // The local state changes first and the server follows, so its rows are polled. Build now
    // leads the level, and the sort order of b2 goes from 1001 to 0.
    ASSERT_TRUE(harness.waitFor([&] {
        return serverRow(u"b1"_s).value(u"group_id"_s).toString() == u"g-design"
            && serverRow(u"b2"_s).value(u"sort_order"_s).toDouble() == 0;
    }));
    // Build first (b2), then design (d1, d2, d3, b1), then the ungrouped children.
    EXPECT_EQ(serverRow(u"d1"_s).value(u"sort_order"_s).toDouble(), 1000);
    // The design block now starts at 1000 and b1 is its fourth tile, which makes 1003. The
    // ungrouped block keeps its start at 2000.
    EXPECT_EQ(serverRow(u"b1"_s).value(u"sort_order"_s).toDouble(), 1003);
    EXPECT_EQ(serverRow(u"u1"_s).value(u"sort_order"_s).toDouble(), 2000);
    // The columns are stored apart from the nodes and may arrive later, so they get a wait of
    // their own. A missing entry reads as -1 and cannot be taken for the left column.
    ASSERT_TRUE(harness.waitFor([&] {
        const QJsonArray rows = backend.rows(u"user_preferences?select=group_columns"_s);
        if (rows.isEmpty())
            return false;
        const QJsonObject columns = rows.first()[u"group_columns"_s].toObject();
        return columns.value(u"g-build"_s).toInt(-1) == 0 && columns.value(u"g-design"_s).toInt(-1) == 0;
    }));

    // Fetches the nodes from the server again, so the checks that follow look at what was saved
    // and not at what the drags left in memory. The notification then makes the view take them
    // over.
    backend.run(state._reloadNodesFromServer());
    state._notify();
    harness.settle();
    auto *board = harness.find<ZoomGroupBoardModel>(u"boardModel"_s);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->leftIds(), (QStringList {u"g-build"_s, u"g-design"_s}));
    EXPECT_TRUE(board->rightIds().isEmpty());
    // The group is collected in the order of the reloaded children, so b1 must come back as the
    // last tile and not where it stood in its old group.
    QStringList design;
    for (const Node &node : state.getChildNodes(u"q"_s))
        if (node.groupId == std::optional<QString>(u"g-design"_s))
            design << node.id;
    EXPECT_EQ(design, (QStringList {u"d1"_s, u"d2"_s, u"d3"_s, u"b1"_s}));
    // The device keeps its own copy, which the next start reads.
    bool kept = false;
    // Keys are matched by their ending, as what precedes it is not fixed here. One matching key
    // with both groups in column 0 is enough, and further keys cannot undo that result.
    for (const QString &key : backend.prefs.keys()) {
        if (!key.endsWith(u"group_columns"_s))
            continue;
        // A missing or unreadable value becomes an empty object; both lookups then give -1 and the
        // key does not count.
        const QJsonObject columns = QJsonDocument::fromJson(backend.prefs.getString(key).value_or(QString()).toUtf8()).object();
        kept = kept || (columns.value(u"g-build"_s).toInt(-1) == 0 && columns.value(u"g-design"_s).toInt(-1) == 0);
    }
    EXPECT_TRUE(kept);
}

} // namespace
} // namespace kirt
