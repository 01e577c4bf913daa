/*
 * Loads small QML snippets that host the zoom components (a child tile, the columns by kind, the
 * ancestor rims, the description card and the creator panel) and checks them through clicks, drags
 * and property writes. The snippets are bodies without an outer element, so whatever loads them
 * must supply an item with the id root. Their handlers write what a component reports into
 * properties of root, and the tests read those back from C++. A typical test sets the nodes first,
 * then loads a snippet, changes a property of root to switch the node shown, and lets the view
 * settle before it looks again.
 */
#include "components/zoom/zoom_stack_model.h"
#include "components/zoom/zoom_subnode_tile_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"
#include "testing/zoom_views.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

using testing::ZoomBlocksView;
using testing::ZoomTileOnBackend;
using testing::everyKindOfChild;
using testing::now;
using testing::ofKind;
using testing::task;

// Hosts a single tile under the parent p. The three handlers keep the id that the tile sends, so a
// test can tell which request came and for which node. Writing tileId moves the same tile to
// another node through its binding, without a second load.
const QString kTile = uR"(
    property string edited
    property string zoomed
    property string removed
    property string tileId: "a"
    ZoomSubnodeTile {
        objectName: "tile"
        x: 10; y: 10; width: 440
        nodeId: root.tileId
        parentId: "p"
        onEditRequested: id => root.edited = id
        onZoomRequested: id => root.zoomed = id
        onRemoveRequested: id => root.removed = id
    }
)"_s;

TEST_F(ZoomBlocksView, ATasksButtonsGoToTheHost)
{
    setNodes(everyKindOfChild());
    QQuickItem *root = load(kTile);
    QQuickItem *tile = item(u"tile"_s);
    EXPECT_TRUE(shownIn(tile, u"score"_s));
    EXPECT_TRUE(shownIn(tile, u"zoomButton"_s));
    // The children's count is read from the label's text, so the fixture's node a must keep
    // exactly two counted children for this to hold.
    EXPECT_EQ(inside(tile, u"childCount"_s)->property("text").toString(), u"2"_s);
    EXPECT_TRUE(shownIn(tile, u"subtaskProgressBar"_s));
    EXPECT_TRUE(shownIn(tile, u"metaRow"_s));
    EXPECT_FALSE(shownIn(tile, u"goalBadge"_s));

    harness.click(inside(tile, u"editButton"_s));
    EXPECT_EQ(root->property("edited").toString(), u"a"_s);
    harness.click(inside(tile, u"zoomButton"_s));
    EXPECT_EQ(root->property("zoomed").toString(), u"a"_s);
    harness.click(inside(tile, u"removeButton"_s));
    EXPECT_EQ(root->property("removed").toString(), u"a"_s);
    // The edit button has already left "a" in this property. Clearing it first means that the
    // value found after the next click can only come from the text block.
    root->setProperty("edited", QString());
    harness.click(inside(tile, u"textBlock"_s));
    EXPECT_EQ(root->property("edited").toString(), u"a"_s) << "a task's text opens it in the sidebar";
}

// Runs the same tile against a signed-in backend, so a click is followed through the local state
// and on to the stored row.
TEST_F(ZoomTileOnBackend, ItsToggleCompletesTheChild)
{
    // Builds the outer element by hand: kTile reads root.tileId and writes root.edited, so the
    // Rectangle around it has to carry the id root.
    const QString source = u"import QtQuick\nimport Kirt\nRectangle {\n    id: root\n    color: Theme.page\n"_s + kTile
        + u"\n}\n"_s;
    QQuickItem *root = harness.load(source.toUtf8(), QSize(520, 400));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    QQuickItem *tile = harness.find(u"tile"_s);
    ASSERT_NE(tile, nullptr);
    // Another open sibling stays, so no question about the parent comes.
    harness.click(ViewHarness::findItem(tile, u"toggle"_s));
    // The change is awaited in the local state first. The tile's look is checked next, and the
    // backend's row last, since that one arrives on its own time.
    EXPECT_TRUE(harness.waitFor([&] { return state.findNodeById(u"a"_s)->status == u"done"; }));
    harness.settle();
    QQuickItem *score = ViewHarness::findItem(tile, u"score"_s);
    // A score that was removed and one that is merely hidden both pass, which is why a null result
    // is accepted here.
    EXPECT_FALSE(score && score->isVisible());
    EXPECT_TRUE(ViewHarness::findItem(tile, u"title"_s)->property("font").value<QFont>().strikeOut());
    // Asks the backend again until the row for a says done. An empty answer counts as not yet, so
    // the wait goes on instead of reading a first row that isn't there.
    EXPECT_TRUE(harness.waitFor([&] {
        const QJsonArray rows = backend.rows(u"nodes?select=status&id=eq.a"_s);
        return !rows.isEmpty() && rows.first().toObject().value(u"status"_s).toString() == u"done"_s;
    }));
}

TEST_F(ZoomBlocksView, ANotesEditButtonAndTextOpenTheNoteWindow)
{
    setNodes(everyKindOfChild());
    QQuickItem *root = load(kTile, QSize(1100, 760));
    // The tile was loaded for a and now becomes the note n. Settling lets the bindings and the
    // layout catch up before the controls are looked up.
    root->setProperty("tileId", u"n"_s);
    harness.settle();
    QQuickItem *tile = item(u"tile"_s);
    // Both controls have to open the same window. Each round closes it again, so the second round
    // can't pass on the card left by the first.
    for (const QString &control : {u"editButton"_s, u"textBlock"_s}) {
        SCOPED_TRACE(control.toStdString());
        EXPECT_FALSE(shownIn(tile, u"toggle"_s));
        EXPECT_FALSE(shownIn(tile, u"zoomButton"_s));
        EXPECT_FALSE(shownIn(tile, u"score"_s));
        harness.click(inside(tile, control));
        // A QPointer turns null when its object is destroyed, so the wait after the close click
        // proves that the card is really gone and not just hidden.
        QPointer<QObject> card = harness.findObject(u"noteCard"_s);
        ASSERT_NE(card, nullptr) << "the note window opens";
        harness.settle();
        harness.click(item(u"noteClose"_s));
        EXPECT_TRUE(harness.waitFor([&] { return !card; }));
    }
    // Checked after both rounds: neither click may have reached onEditRequested, which would have
    // stored "n" here.
    EXPECT_EQ(root->property("edited").toString(), QString()) << "a note never opens in the sidebar";
}

TEST_F(ZoomBlocksView, AFileShowsItsSizeAndNeitherEditNorZoom)
{
    setNodes(everyKindOfChild());
    QQuickItem *root = load(kTile);
    root->setProperty("tileId", u"f"_s);
    harness.settle();
    QQuickItem *tile = item(u"tile"_s);
    // Edit and zoom are missing for a file while remove stays, so a file can still be taken out of
    // its parent from the tile.
    EXPECT_FALSE(shownIn(tile, u"editButton"_s));
    EXPECT_FALSE(shownIn(tile, u"zoomButton"_s));
    EXPECT_TRUE(shownIn(tile, u"removeButton"_s));
    EXPECT_TRUE(shownIn(tile, u"attachmentIcon"_s));
    EXPECT_EQ(inside(tile, u"fileSize"_s)->property("text").toString(), u"48 KB"_s);
}

TEST_F(ZoomBlocksView, AGoalParentsLinkedTaskShowsNoBadgeAnotherGoalsDoes)
{
    QList<Node> nodes = everyKindOfChild();
    setNodes(nodes);
    QQuickItem *root = load(kTile);
    root->setProperty("tileId", u"z"_s);
    harness.settle();
    QQuickItem *tile = item(u"tile"_s);
    // Under the parent p the linked goal is named on the badge. This has to hold first, or the
    // badge's absence further down would prove nothing.
    ASSERT_TRUE(shownIn(tile, u"goalBadge"_s));
    EXPECT_EQ(inside(tile, u"goalBadge"_s)->property("title").toString(), u"Grow the audience"_s);
    EXPECT_TRUE(shownIn(tile, u"postponedBadge"_s));
    EXPECT_EQ(inside(tile, u"postponedText"_s)->property("text").toString(), u"Postponed 3x"_s);
    // Only the parent changes, to g, while the tile still shows z. The badge's disappearance
    // therefore comes from the parent being the linked goal, not from another node.
    tile->setProperty("parentId", u"g"_s);
    harness.settle();
    EXPECT_FALSE(shownIn(tile, u"goalBadge"_s));
}

TEST_F(ZoomBlocksView, DraggingATileCarriesItsNodeUnderAFadedPlace)
{
    setNodes(everyKindOfChild());
    // Adds a drop target to the same root as the tile. The area reacts just to drags that carry
    // the key zoomnode, and hovering counts entries, so 1 means that the pointer came in once. The
    // drop handler reads both the id and the row's title from the drag's source, which shows that
    // the source can still reach its node at the moment of the drop.
    QQuickItem *root = load(kTile + uR"(
    property string dropped
    property int hovering: 0
    DropArea {
        objectName: "target"
        x: 10; y: 300; width: 440; height: 80
        keys: ["zoomnode"]
        onEntered: root.hovering++
        onDropped: drop => { root.dropped = drop.source.nodeId + "|" + drop.source.nodeRow().title; drop.accept(); }
    }
)"_s, QSize(900, 420));
    QQuickItem *tile = item(u"tile"_s);
    QQuickItem *content = inside(tile, u"tileContent"_s);
    // Both points are 200, 40 inside their item. In root's coordinates the tile at 10, 10 gives
    // 210, 50 and the target at 10, 300 gives 210, 340, so the drag goes straight down and ends
    // inside the target.
    const QPoint from = tile->mapToScene(QPointF(200, 40)).toPoint();
    const QPoint to = item(u"target"_s)->mapToScene(QPointF(200, 40)).toPoint();
    // These checks run while the drag is still held over the target. A failed ASSERT in here
    // leaves just the lambda, so the release and the checks after it still run.
    drag(from, to, [&] {
        QQuickItem *copy = harness.find(u"tileDragCopy"_s);
        ASSERT_NE(copy, nullptr) << "a copy follows the pointer";
        // The copy is 480 wide although the tile is 440, so it has a width of its own. The next
        // check shows that the point 200, 40 still lies under the pointer in spite of that.
        EXPECT_DOUBLE_EQ(copy->width(), 480);
        const QPointF grabbed = copy->mapToScene(QPointF(200, 40));
        EXPECT_NEAR(grabbed.x(), to.x(), 1) << "the point taken stays under the pointer";
        EXPECT_NEAR(grabbed.y(), to.y(), 1);
        EXPECT_DOUBLE_EQ(content->opacity(), 0.2);
        EXPECT_EQ(root->property("hovering").toInt(), 1);
        harness.screenshot(u"zoom-tile-dragging"_s);
    });
    // After the release the target must have the id and title, the copy must be gone and the
    // tile's content must be fully opaque again. A copy or a faded tile left behind would fail
    // here.
    EXPECT_EQ(root->property("dropped").toString(), u"a|Write the landing page copy"_s);
    EXPECT_EQ(harness.find(u"tileDragCopy"_s), nullptr);
    EXPECT_DOUBLE_EQ(content->opacity(), 1);
}

// The content is 32 higher than the view: 16 above it from its y and 16 below. The parent and the
// selected id come from root, so a test can change either after loading.
const QString kColumns = uR"(
    property string selected
    property string parentNode: "p"
    Flickable {
        anchors.fill: parent
        contentHeight: view.implicitHeight + 32
        ZoomByTypeColumnsView {
            id: view
            objectName: "columns"
            x: 16; y: 16
            width: parent.width - 32
            parentId: root.parentNode
            selectedId: root.selected
        }
    }
)"_s;

TEST_F(ZoomBlocksView, TheColumnsSortChildrenByKindAndMarkTheSelectedInEach)
{
    // The facets are changed in a copy of the list before setNodes gets it. The positions matter:
    // index 1 has to be a and index 10 has to be f, as the lookups of tile_a and tile_f below rely
    // on it.
    QList<Node> nodes = everyKindOfChild();
    // A task that is a goal as well, and a file item that is a task.
    nodes[1].facets = {u"task"_s, u"goal"_s};
    nodes[10].facets = {u"file"_s, u"task"_s};
    setNodes(nodes);
    QQuickItem *root = load(kColumns, QSize(1000, 1400));
    root->setProperty("selected", u"a"_s);
    harness.settle();

    // Every column has an item named columnHeader, so the search has to start inside the column
    // for the key and not at the window.
    const auto header = [&](const QString &key) {
        return inside(item(u"column_"_s + key), u"columnHeader"_s)->property("text").toString();
    };
    // a, d, z, h and the file that is a task as well.
    EXPECT_EQ(header(u"task"_s), u"Tasks · 5"_s);
    // A node stands in a column for each facet it has. The five counts add up to 10 because a
    // (task and goal) and f (file and task) are counted twice, which leaves 8 different children.
    EXPECT_EQ(header(u"note"_s), u"Notes · 1"_s);
    EXPECT_EQ(header(u"link"_s), u"Links · 1"_s);
    EXPECT_EQ(header(u"goal"_s), u"Goals · 2"_s);
    EXPECT_EQ(header(u"file"_s), u"Files · 1"_s);
    // The selection goes by id, so the two tiles that show a must both be marked, one in each
    // column.
    for (const QString &key : {u"task"_s, u"goal"_s}) {
        QQuickItem *tile = inside(item(u"column_"_s + key), u"tile_a"_s);
        ASSERT_NE(tile, nullptr);
        // The property arrives as a QVariant, and value gives null if it holds another type, hence
        // the assertion before the model is used.
        auto *model = tile->property("model").value<ZoomSubnodeTileModel *>();
        ASSERT_NE(model, nullptr);
        EXPECT_TRUE(model->selected()) << key.toStdString();
        EXPECT_DOUBLE_EQ(model->borderWidth(), 2) << key.toStdString();
    }
    EXPECT_NE(ViewHarness::findItem(item(u"column_task"_s), u"tile_f"_s), nullptr);
    EXPECT_EQ(ViewHarness::findItem(item(u"column_task"_s), u"tile_n"_s), nullptr);
}

TEST_F(ZoomBlocksView, AnEmptyParentShowsFiveEmptyCardsAndLinksStayLinksInGerman)
{
    // The arguments are dark and german, so this is the light theme in German.
    setLook(false, true);
    setNodes({task(u"p"_s, {}, u"Empty"_s)});
    load(kColumns, QSize(1000, 900));
    for (const QString &key : {u"task"_s, u"note"_s, u"link"_s, u"goal"_s, u"file"_s}) {
        QQuickItem *column = item(u"column_"_s + key);
        ASSERT_NE(column, nullptr);
        EXPECT_TRUE(shownIn(column, u"columnEmpty"_s)) << key.toStdString();
        EXPECT_EQ(inside(column, u"columnEmpty"_s)->property("text").toString(), u"Noch keine Elemente"_s);
        // Only the count at the end is compared, as the word before it differs by column. The link
        // and task headers are checked in full below.
        EXPECT_TRUE(inside(column, u"columnHeader"_s)->property("text").toString().endsWith(u" · 0"_s));
    }
    EXPECT_EQ(inside(item(u"column_link"_s), u"columnHeader"_s)->property("text").toString(), u"Links · 0"_s);
    EXPECT_EQ(inside(item(u"column_task"_s), u"columnHeader"_s)->property("text").toString(), u"Aufgaben · 0"_s);
    // Links and goals side by side in the second row, files alone in the third.
    EXPECT_DOUBLE_EQ(item(u"column_link"_s)->mapToScene({0, 0}).y(), item(u"column_goal"_s)->mapToScene({0, 0}).y());
    EXPECT_GT(item(u"column_file"_s)->mapToScene({0, 0}).y(), item(u"column_goal"_s)->mapToScene({0, 0}).y());
}

// The stack model works out the rims, and the Repeater makes one item for each, centred over the
// 700 wide window. The window starts at rimBand, below the rims. A tap pops the stack to the rim's
// own stackIndex, which also gives the item its name for the tests.
const QString kRims = uR"(
    ZoomStackModel {
        id: stack
        objectName: "stack"
        rootId: "a"
        windowWidth: 700
    }
    Item {
        objectName: "windowColumn"
        x: 50; y: 20; width: 700; height: 400
        Repeater {
            model: stack.rims
            ZoomAncestorRim {
                required property var modelData
                objectName: "rim_" + modelData.stackIndex
                x: (700 - width) / 2
                y: modelData.top
                width: modelData.width
                title: modelData.title
                tapAction: () => stack.popTo(modelData.stackIndex)
            }
        }
        Rectangle {
            objectName: "zoomWindow"
            y: stack.rimBand
            width: 700; height: 300
            radius: 12
            color: Theme.card
            border.color: Theme.divider
        }
    }
)"_s;

TEST_F(ZoomBlocksView, RimsStackAboveTheWindowAndATapGoesBackToThatLevel)
{
    QList<Node> nodes {task(u"a"_s, {},
                              u"Company offsite in the mountains, with every session, every trip, every dinner, the "
                              u"evening programme, the travel plans of all teams and the budget for the whole week"_s),
        task(u"b"_s, u"a"_s, u"Programme"_s), task(u"c"_s, u"b"_s, u"Day two"_s), task(u"d"_s, u"c"_s, u"Hike"_s)};
    setNodes(nodes);
    load(kRims, QSize(800, 460));
    auto *stack = harness.find<ZoomStackModel>(u"stack"_s);
    ASSERT_NE(stack, nullptr);
    // The stack now holds a, b, c and d with d on show, so the rims are rim_0 for a, rim_1 for b
    // and rim_2 for c.
    stack->push(u"b"_s, u"Programme"_s);
    stack->push(u"c"_s, u"Day two"_s);
    stack->push(u"d"_s, u"Hike"_s);
    harness.settle();
    QQuickItem *outer = item(u"rim_0"_s);
    QQuickItem *direct = item(u"rim_2"_s);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(direct, nullptr);
    // A rim loses 34 in width for each level it lies behind the window: the direct parent is 666
    // wide and the outermost, three levels back, 598. Centred, that is 17 more on each side per
    // level, the same as the step in height checked below.
    EXPECT_DOUBLE_EQ(outer->width(), 700 - 102);
    EXPECT_DOUBLE_EQ(direct->width(), 700 - 34);
    EXPECT_DOUBLE_EQ(item(u"rim_1"_s)->y() - outer->y(), 17);
    EXPECT_DOUBLE_EQ(direct->y() - item(u"rim_1"_s)->y(), 17);
    EXPECT_TRUE(inside(outer, u"rimTitle"_s)->property("truncated").toBool()) << "a long title ends in an ellipsis";
    // The next rim begins 17 lower, so a height of 8 lies in the strip where the outer rim is not
    // covered.
    harness.moveMouse(outer, QPointF(outer->width() / 2, 8));
    harness.settle();
    EXPECT_TRUE(harness.waitFor([&] { return inside(outer, u"rimCard"_s)->y() == -3; })) << "the rim rises under the mouse";
    harness.screenshot(u"zoom-rims-hover"_s);

    // Tapping rim_0 pops to a, which has no ancestor on the stack. The rims' items go with the
    // emptied list, so outer and direct must not be used after this click.
    harness.click(outer, QPointF(outer->width() / 2, 8));
    EXPECT_EQ(stack->currentId(), u"a"_s);
    EXPECT_TRUE(stack->rims().isEmpty()) << "every rim goes";
    EXPECT_DOUBLE_EQ(item(u"zoomWindow"_s)->y(), 0) << "the window stands at the top again";
}

// The row a view handed to its host, whether it arrived as a JavaScript object or a map.
Node nodeOfRow(QVariant row)
{
    // A QML var property can hand its object to C++ wrapped in a QJSValue. Unwrapping it gives a
    // plain map, which then takes the same way to JSON as a row that came as a map.
    if (row.metaType() == QMetaType::fromType<QJSValue>())
        row = row.value<QJSValue>().toVariant();
    return Node::fromJson(row.toJsonObject());
}

const QString kDescription = uR"(
    property var lastRow: null
    property string shownId: "p"
    ZoomDescriptionCard {
        objectName: "card"
        x: 16; y: 16; width: 480
        nodeId: root.shownId
        changeAction: row => root.lastRow = row
    }
)"_s;

TEST_F(ZoomBlocksView, TheDescriptionIsTrimmedClearedWhenBlankAndFreshPerNode)
{
    QList<Node> nodes = everyKindOfChild();
    nodes[0].body = u"Launch before the trade fair"_s;
    setNodes(nodes);
    QQuickItem *root = load(kDescription, QSize(520, 420));
    QQuickItem *field = item(u"zoomDescriptionField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(shown(u"card"_s));
    EXPECT_EQ(field->property("value").toString(), u"Launch before the trade fair"_s);
    EXPECT_EQ(field->property("sourceKey").toString(), u"zoom-desc-p"_s);

    // Raises the field's signal by name instead of typing. The handlers run before the call
    // returns, so lastRow can be read on the next line.
    QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, u"  \n\n  "_s));
    Node changed = nodeOfRow(root->property("lastRow"));
    EXPECT_EQ(changed.id, u"p"_s);
    EXPECT_FALSE(changed.body.has_value()) << "only spaces and line breaks clear the description";
    EXPECT_EQ(changed.touchedAt, now());

    QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, u" Launch in May \n"_s));
    changed = nodeOfRow(root->property("lastRow"));
    // The comparison holds just when a body is present and equal. The space in front and the line
    // break at the end are cut, while the spaces between the words stay.
    EXPECT_EQ(std::optional<QString>(changed.body), u"Launch in May"_s);

    // Zooming into a child gives a field of its own.
    root->setProperty("shownId", u"a"_s);
    harness.settle();
    // The field is the same item as before, read again: its key has moved from zoom-desc-p to
    // zoom-desc-a, and its value is now the text of a, with its inner line break kept.
    EXPECT_EQ(field->property("sourceKey").toString(), u"zoom-desc-a"_s);
    EXPECT_EQ(field->property("value").toString(), u"Hero, three features,\nand the pricing table"_s);

    root->setProperty("shownId", u"l"_s);
    harness.settle();
    EXPECT_FALSE(shown(u"card"_s)) << "a link has no description card";
}

// The marker %1 takes the kind to start with, so arg has to be called before loading. Each created
// row goes into a new array through concat, since changing the array of a var property in place
// sends no change signal.
const QString kCreator = uR"(
    property var created: []
    property int cancels: 0
    property string kind: "%1"
    ZoomCreatorPanel {
        objectName: "panel"
        anchors.right: parent.right
        width: 440; height: parent.height
        parentId: "p"
        createKind: root.kind
        createdAction: row => root.created = root.created.concat([row])
        cancelAction: () => root.cancels++
    }
)"_s;

TEST_F(ZoomBlocksView, TheCreatorPanelStartsAsTaskOrLinkAndClosingLeavesNoNode)
{
    setNodes(everyKindOfChild());
    // Counted before the panel is loaded, so a node added just by opening the panel would show up
    // as well as one added by closing it.
    const qsizetype before = state->nodes().size();
    QQuickItem *root = load(kCreator.arg(QString()), QSize(900, 760));
    auto *form = harness.findObject(u"formModel"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("kind").toString(), u"task"_s);
    EXPECT_EQ(form->property("parentId").toString(), u"p"_s);

    harness.click(item(u"closeButton"_s));
    EXPECT_EQ(root->property("cancels").toInt(), 1);
    EXPECT_EQ(root->property("created").toList().size(), 0);
    EXPECT_EQ(state->nodes().size(), before);

    load(kCreator.arg(u"link"_s), QSize(900, 760));
    // The second load brings another panel, so the form is looked up again and the earlier pointer
    // is not reused.
    form = harness.findObject(u"formModel"_s);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->property("kind").toString(), u"link"_s);
}

// Pictures for review: tiles of every kind, the filled and the empty columns, three rims and
// the creator panel, in both themes and languages.
class ZoomBlocksScreenshots : public ZoomBlocksView, public ::testing::WithParamInterface<testing::Look> { };

TEST_P(ZoomBlocksScreenshots, TilesColumnsRimsAndCreator)
{
    const testing::Look look = GetParam();
    setLook(look.dark, look.german);
    // The look is part of each picture's name, which keeps the runs for the different looks from
    // overwriting one another.
    const QString end = suffix(look);
    QList<Node> nodes = everyKindOfChild();
    nodes[0].body = u"Launch before the trade fair in May."_s;
    setNodes(nodes);

    // The window is 492 wide: the 460 of the tiles and 16 on both sides. Only h is drawn as
    // selected, so both states appear in one picture.
    load(uR"(
    Column {
        x: 16; y: 16; width: 460
        Repeater {
            model: ["a", "d", "z", "h", "s", "n", "l", "f"]
            ZoomSubnodeTile {
                required property string modelData
                width: 460
                nodeId: modelData
                parentId: "p"
                selected: modelData === "h"
            }
        }
    }
)"_s, QSize(492, 1000));
    harness.screenshot(u"zoom-tiles"_s + end);

    QQuickItem *root = load(kColumns, QSize(1000, 1500));
    harness.screenshot(u"zoom-columns"_s + end);
    // The link l serves as a parent without children, which gives the empty columns without
    // changing the nodes or loading again.
    root->setProperty("parentNode", u"l"_s);
    harness.settle();
    harness.screenshot(u"zoom-columns-empty"_s + end);

    load(kRims, QSize(800, 460));
    auto *stack = harness.find<ZoomStackModel>(u"stack"_s);
    ASSERT_NE(stack, nullptr);
    // Replaces the root a set in the snippet. With three pushes on top of p the picture has three
    // rims, for p, a and a1, with a2 as the current level.
    stack->setRootId(u"p"_s);
    stack->push(u"a"_s, u"Write the landing page copy"_s);
    stack->push(u"a1"_s, u"Draft"_s);
    stack->push(u"a2"_s, u"Done"_s);
    harness.settle();
    harness.screenshot(u"zoom-rims"_s + end);

    // Both bodies go into one root, which works as long as their property names differ. The arg
    // call applies to kCreator alone, before the two texts are joined.
    load(kDescription + kCreator.arg(QString()), QSize(1000, 760));
    harness.screenshot(u"zoom-description-creator"_s + end);
}
INSTANTIATE_TEST_SUITE_P(Zoom, ZoomBlocksScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
