#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QKeyEvent>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::ViewHarness;

constexpr const char *panelQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property string shownId
    property string selected
    property string zoomed
    DetailSidebar {
        objectName: "sidebar"
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: implicitWidth
        nodeId: root.shownId
        onSelectNodeRequested: id => root.selected = id
        onZoomRequested: id => root.zoomed = id
    }
}
)";

// The panel's hierarchy sections over the process's application state, driven by real input.
class DetailHierarchyView : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        AppState::of()->_cancelNodeWrites();
        AppState::of()->_nodes({});
        AppState::of()->_clearLocalData();
    }

    QQuickItem *load(const QString &shownId, QSize size = QSize(900, 1000))
    {
        TextLookup::instance()->setGerman(false);
        QQuickItem *root = harness.load(panelQml, size, {{u"shownId"_s, shownId}});
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    Node task(const QString &id, const QString &title, const std::optional<QString> &parent = std::nullopt)
    {
        Node node = testing::openTask(id, clock.now().addDays(-1));
        node.title = title;
        node.parentId = parent;
        return node;
    }
    static Node ofKind(Node node, const QString &kind)
    {
        node.kind = kind;
        node.facets = {kind};
        return node;
    }
    void setNodes(const QList<Node> &nodes)
    {
        AppState::of()->_nodes(nodes);
        AppState::of()->_notify();
        harness.settle();
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        if (!found)
            return false;
        for (QQuickItem *at = found; at; at = at->parentItem()) {
            if (!at->isVisible())
                return false;
        }
        return true;
    }
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    const Node &stored(const QString &id) const { return *AppState::of()->findNodeById(id); }
    void typeText(const QString &typed)
    {
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(harness.window(), &release);
        }
        harness.settle();
    }
    // Brings the item into the panel's scrolled body and answers its middle in the window.
    QPoint reveal(QQuickItem *target)
    {
        auto *body = harness.find<QQuickItem>(u"body"_s);
        bool inside = false;
        for (QQuickItem *at = target; at && !inside; at = at->parentItem())
            inside = at == body;
        if (!inside)
            return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        const QPointF inBody = target->mapToItem(body, QPointF(0, 0));
        const double contentY = body->property("contentY").toDouble();
        const double height = body->height();
        if (inBody.y() < 0 || inBody.y() + target->height() > height) {
            const double maxY = std::max(0.0, body->property("contentHeight").toDouble() - height);
            body->setProperty("contentY", std::clamp(contentY + inBody.y() - 40, 0.0, maxY));
            harness.settle();
        }
        return target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    }
    // A click on the item once it is scrolled into view.
    void tap(QQuickItem *target)
    {
        ASSERT_NE(target, nullptr);
        reveal(target);
        harness.click(target);
        harness.settle();
    }
    // Presses the row's grip and drags it in steps to the window point, then releases it.
    void dragGrip(QQuickItem *row, const std::function<QPoint()> &target, const std::function<void()> &midway = {})
    {
        QQuickItem *grip = ViewHarness::findItem(row, u"grip"_s);
        ASSERT_NE(grip, nullptr);
        const QPoint from = reveal(grip);
        const QPoint to = target();
        QQuickWindow *window = harness.window();
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 10; ++step) {
            QTest::mouseMove(window, from + (to - from) * step / 10);
            harness.settle();
        }
        if (midway)
            midway();
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, to);
        harness.settle();
    }

    testing::TestClock clock {QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ViewHarness harness;
};

TEST_F(DetailHierarchyView, TheCrumbThreeDeepShowsThePathAndOpensTheParent)
{
    setNodes({task(u"a"_s, u"Launch"_s), task(u"b"_s, u"Website"_s, u"a"_s), task(u"c"_s, u"Copy"_s, u"b"_s)});
    QQuickItem *root = load(u"c"_s);
    EXPECT_TRUE(shown(u"crumbEllipsis"_s));
    EXPECT_EQ(text(u"crumbParentText"_s), u"Website"_s);
    EXPECT_EQ(text(u"crumbLabel"_s), u"Subtask"_s);
    EXPECT_EQ(harness.findObject(u"crumbModel"_s)->property("tooltip").toString(), u"Open parent task\nLaunch › Website"_s);
    EXPECT_TRUE(shown(u"moveParentButton"_s));
    harness.screenshotEveryLook(u"detail-crumb-three-deep"_s);

    tap(item(u"crumbParentChip"_s));
    EXPECT_EQ(root->property("selected").toString(), u"b"_s);

    root->setProperty("shownId", u"a"_s);
    harness.settle();
    EXPECT_FALSE(shown(u"crumbEllipsis"_s));
    EXPECT_FALSE(shown(u"crumbParentChip"_s));
    EXPECT_EQ(text(u"crumbLabel"_s), u"Task"_s) << "a top-level task shows only its kind";
}

TEST_F(DetailHierarchyView, TheMoveButtonHangsTheTaskUnderAPickedTask)
{
    setNodes({task(u"a"_s, u"Launch"_s), task(u"b"_s, u"Website"_s), ofKind(task(u"n"_s, u"Idea"_s), u"note"_s)});
    load(u"b"_s);
    tap(item(u"moveParentButton"_s));
    harness.settle();
    ASSERT_TRUE(shown(u"nodePickerEntry_a"_s));
    EXPECT_EQ(harness.find(u"nodePickerEntry_n"_s), nullptr) << "notes are no parents";
    EXPECT_FALSE(shown(u"nodePickerNone"_s)) << "a top-level task has no none entry";
    tap(item(u"nodePickerEntry_a"_s));
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"b"_s).parentId == u"a"_s; }));
    harness.settle();
    EXPECT_EQ(text(u"crumbParentText"_s), u"Launch"_s);
}

TEST_F(DetailHierarchyView, ANodeWithoutChildrenShowsTheEmptyLine)
{
    setNodes({task(u"t"_s, u"Alone"_s)});
    load(u"t"_s);
    EXPECT_EQ(item(u"subnodesHeader"_s)->property("text").toString(), u"ITEMS (0)"_s);
    EXPECT_TRUE(shown(u"addSubnodeButton"_s));
    EXPECT_TRUE(shown(u"subnodesEmpty"_s));
    EXPECT_EQ(text(u"subnodesEmpty"_s), u"No items"_s);
    EXPECT_TRUE(shown(u"noConnections"_s));
    harness.screenshotEveryLook(u"detail-tabs-empty"_s);
    tap(item(u"tab_comments"_s));
    EXPECT_TRUE(shown(u"noComments"_s));
    EXPECT_FALSE(shown(u"commentsHeaderRow"_s));
    harness.screenshotEveryLook(u"detail-comments-empty"_s);
}

TEST_F(DetailHierarchyView, DraggingARowBelowAnotherGroupsHeaderMovesItThere)
{
    Node a = task(u"a"_s, u"Loose end"_s, u"p"_s);
    a.sortOrder = 1000;
    Node g1 = task(u"g1"_s, u"Draft"_s, u"p"_s);
    g1.groupId = u"g"_s;
    Node g2 = task(u"g2"_s, u"Review"_s, u"p"_s);
    g2.groupId = u"g"_s;
    g2.sortOrder = 1;
    setNodes({task(u"p"_s, u"Parent"_s), a, g1, g2});
    load(u"p"_s);

    // Upwards: "a" into the gap between group g's header and its first row.
    const auto between = [&] {
        QQuickItem *header = item(u"group-g"_s);
        QQuickItem *first = item(u"subnode-g1"_s);
        return (header->mapToScene(QPointF(200, header->height())).toPoint()
                   + first->mapToScene(QPointF(200, 0)).toPoint()) / 2;
    };
    dragGrip(item(u"row_a"_s), between, [&] {
        EXPECT_TRUE(shown(u"dropMarker"_s));
        // Another look rebuilds the rows (their texts), which would end the drag: one picture here.
        harness.screenshot(u"detail-subnodes-drag-light-en"_s);
    });
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"a"_s).groupId == u"g"_s; }));
    EXPECT_LT(stored(u"a"_s).sortOrder, stored(u"g1"_s).sortOrder);
    harness.settle();

    // Downwards: "a" (now first of g) to just below "g2"; it lands after g2, not one further.
    const auto below = [&] {
        QQuickItem *last = item(u"subnode-g2"_s);
        return last->mapToScene(QPointF(200, last->height() - 2)).toPoint();
    };
    dragGrip(item(u"row_a"_s), below);
    EXPECT_TRUE(harness.waitFor([&] { return stored(u"a"_s).sortOrder > stored(u"g2"_s).sortOrder; }));
    EXPECT_LT(stored(u"g1"_s).sortOrder, stored(u"g2"_s).sortOrder);
    EXPECT_EQ(stored(u"a"_s).groupId, u"g"_s);
}

TEST_F(DetailHierarchyView, RowButtonsFollowTheKind)
{
    setNodes({task(u"p"_s, u"Parent"_s), ofKind(task(u"l"_s, u"Docs"_s, u"p"_s), u"link"_s),
        ofKind(task(u"n"_s, u"Thoughts"_s, u"p"_s), u"note"_s), ofKind(task(u"f"_s, u"report.pdf"_s, u"p"_s), u"file"_s),
        task(u"s"_s, u"Sub"_s, u"p"_s)});
    QQuickItem *root = load(u"p"_s);
    const auto button = [&](const QString &row, const QString &name) {
        QQuickItem *found = ViewHarness::findItem(item(u"row_"_s + row), name);
        return found && found->isVisible();
    };
    EXPECT_TRUE(button(u"l"_s, u"openLinkButton"_s));
    EXPECT_TRUE(button(u"l"_s, u"zoomButton"_s));
    EXPECT_FALSE(button(u"n"_s, u"openLinkButton"_s));
    EXPECT_FALSE(button(u"n"_s, u"openFileButton"_s));
    EXPECT_FALSE(button(u"n"_s, u"zoomButton"_s));
    EXPECT_TRUE(button(u"f"_s, u"openFileButton"_s));
    EXPECT_FALSE(button(u"f"_s, u"zoomButton"_s));

    tap(ViewHarness::findItem(item(u"row_s"_s), u"zoomButton"_s));
    EXPECT_EQ(root->property("zoomed").toString(), u"s"_s);
    tap(ViewHarness::findItem(item(u"row_s"_s), u"subnodeTitle"_s));
    ASSERT_TRUE(AppState::of()->_selectedNode());
    EXPECT_EQ(AppState::of()->_selectedNode()->id, u"s"_s);
}

TEST_F(DetailHierarchyView, AGoalListsItsLinkedTasksWithoutGripsAndUnlinksThem)
{
    Node goal = ofKind(task(u"goal"_s, u"Run a marathon"_s), u"goal"_s);
    Node first = task(u"t1"_s, u"Buy shoes"_s);
    first.goalId = u"goal"_s;
    Node second = task(u"t2"_s, u"Train 10 km"_s);
    second.goalId = u"goal"_s;
    second.estimateMin = 60;
    setNodes({goal, first, second});
    load(u"goal"_s);
    EXPECT_EQ(item(u"addSubnodeButton"_s)->property("label").toString(), u"Link task"_s);
    EXPECT_FALSE(ViewHarness::findItem(item(u"row_t1"_s), u"grip"_s)->isVisible());
    EXPECT_FALSE(shown(u"tabRow"_s)) << "a goal without connections shows the comments alone";
    EXPECT_TRUE(shown(u"commentsHeader"_s));
    harness.screenshotEveryLook(u"detail-goal-linked-tasks"_s);

    tap(ViewHarness::findItem(item(u"row_t1"_s), u"removeButton"_s));
    EXPECT_FALSE(stored(u"t1"_s).goalId);
}

TEST_F(DetailHierarchyView, WritingEditingAndDeletingACommentByHand)
{
    setNodes({task(u"t"_s, u"Plan"_s), task(u"other"_s, u"Other"_s)});
    load(u"t"_s);
    tap(item(u"tab_comments"_s));
    tap(item(u"commentComposer"_s));
    typeText(u"Call the venue"_s);
    tap(ViewHarness::findItem(item(u"sendCommentButton"_s), u"main"_s));
    ASSERT_EQ(AppState::of()->getCommentsForNode(u"t"_s).size(), 1);
    EXPECT_EQ(item(u"commentComposer"_s)->property("text").toString(), QString());
    EXPECT_FALSE(shown(u"commentsHeaderRow"_s)) << "one comment inside the tabs: no header row";
    const QString id = AppState::of()->getCommentsForNode(u"t"_s).first().id;
    EXPECT_EQ(text(u"commentStamp"_s), u"Today, 12:00"_s);

    clock.advance(5s);
    tap(item(u"editCommentButton"_s));
    QQuickItem *editor = item(u"commentEditor"_s);
    ASSERT_TRUE(editor->hasActiveFocus());
    editor->setProperty("cursorPosition", editor->property("length"));
    typeText(u" on Monday"_s);
    tap(item(u"saveEditButton"_s));
    EXPECT_EQ(AppState::of()->getCommentsForNode(u"t"_s).first().content, u"Call the venue on Monday"_s);
    harness.settle();
    EXPECT_TRUE(shown(u"commentEdited"_s));

    clock.advance(1min);
    tap(item(u"commentComposer"_s));
    typeText(u"Booked"_s);
    tap(ViewHarness::findItem(item(u"sendCommentButton"_s), u"main"_s));
    EXPECT_TRUE(shown(u"commentOrderSwitch"_s)) << "the second comment brings the order switch";
    EXPECT_EQ(text(u"commentOrderText"_s), u"Newest first"_s);
    harness.screenshotEveryLook(u"detail-comments-filled"_s);

    tap(ViewHarness::findItem(item(u"comment_"_s + id), u"deleteCommentButton"_s));
    EXPECT_EQ(AppState::of()->getCommentsForNode(u"t"_s).size(), 1);
}

TEST_F(DetailHierarchyView, ConnectingThroughThePickerWithARelation)
{
    setNodes({task(u"me"_s, u"Ship release"_s), task(u"qa"_s, u"QA sign-off"_s), task(u"docs"_s, u"Docs"_s)});
    QQuickItem *root = load(u"me"_s);
    tap(ViewHarness::findItem(item(u"connectButton"_s), u"main"_s));
    harness.settle();
    ASSERT_TRUE(shown(u"connectRelation"_s));
    EXPECT_EQ(harness.find(u"nodePickerEntry_me"_s), nullptr) << "never the node itself";
    tap(item(u"relation_waits_for"_s));
    tap(item(u"nodePickerEntry_qa"_s));
    harness.settle();
    EXPECT_TRUE(AppState::of()->edges().contains(Edge {u"qa"_s, u"me"_s, u"blocks"_s}));
    EXPECT_EQ(text(u"relationLabel"_s), u"Waits for"_s);
    EXPECT_EQ(text(u"connectionTitle"_s), u"QA sign-off"_s);
    harness.screenshotEveryLook(u"detail-tabs-links"_s);

    tap(item(u"connectionZoom"_s));
    EXPECT_EQ(root->property("zoomed").toString(), u"qa"_s);
    tap(item(u"connectionRemove"_s));
    EXPECT_TRUE(AppState::of()->edges().isEmpty());
}

} // namespace
} // namespace kirt
