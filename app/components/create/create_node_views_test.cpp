/*
 * Drives the create window through real key and mouse events inside a small QML owner and checks
 * what the owner receives. Each opening rebuilds the window through a Loader, while the owner
 * lives for the whole test, so its records of created nodes, handed drafts and closes add up over
 * several openings. Tests therefore wait until the old window is gone before they open the next.
 * The last test steers the form model directly for most of its states and takes screenshots of
 * them.
 */
#include "create_node_form_model.h"
#include "create_node_modal_model.h"

#include "components/detail/detail_properties_model.h"
#include "components/dialogs/completion_asker.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QCoroTask>
#include <QPointer>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// Answers without suspending or showing a dialog. All questions but pickDate come back empty;
// pickDate returns whatever the test stored in pickedDate beforehand.
class PickingAsker : public CompletionAsker {
public:
    std::optional<QDate> pickedDate;
    QCoro::Task<std::optional<bool>> ask(YesNoQuestion) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange) override { co_return pickedDate; }
};

// An owner that opens the create window as the home page does: afresh for every opening.
constexpr const char *ownerQml = R"(
import QtQuick
import Kirt
Rectangle {
    id: root
    objectName: "owner"
    color: Theme.page
    property var created: []
    property int closes: 0
    property bool switchMode: true
    property string fixedFacet
    property string parentId
    property var handed: []
    function openWindow() { loader.active = false; loader.active = true; }
    Text { x: 40; y: 40; text: "Board"; font: Theme.headlineSmall; color: Theme.textPrimary }
    Loader {
        id: loader
        objectName: "loader"
        active: false
        sourceComponent: CreateNodeModal {
            objectName: "modal"
            fixedFacet: root.fixedFacet
            parentId: root.parentId
            createAction: node => { root.created = root.created.concat([node]); }
            switchToQuickCaptureAction: root.switchMode ? (draft => { root.handed = root.handed.concat([draft]); }) : null
            onClosed: { root.closes++; Qt.callLater(() => { loader.active = false; }); }
        }
        onLoaded: loader.item.open()
    }
}
)";

// Puts global state into a known condition around each test: the current asker, the theme, the
// language and the node list all live outside the fixture and would otherwise leak from one test
// into the next.
class CreateWindowView : public ::testing::Test {
protected:
    CreateWindowView()
    {
        CompletionAsker::setCurrent(&asker);
        ThemeTokens::instance()->setDarkMode(false);
        // The tests compare visible wording, such as the link title's placeholder, with English
        // text.
        TextLookup::instance()->setGerman(false);
    }
    ~CreateWindowView() override
    {
        // Runs while asker still exists, because members are destroyed only after this body.
        CompletionAsker::clearCurrent(&asker);
        AppState::of()->_nodes({});
    }
    // Makes a warning collected by the harness fail the test, even when all its own checks passed.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // Opens the window in an owner window of that size and waits for its transition to end.
    QQuickItem *open(QSize size, bool switchMode = true, const QString &fixedFacet = {}, const QString &parentId = {})
    {
        // Loaded once per test; a later open() reuses the same owner, so created() and closes()
        // keep counting instead of starting at zero.
        if (!owner) {
            owner = harness.load(ownerQml, size);
            EXPECT_NE(owner, nullptr) << harness.warnings().join(u'\n').toStdString();
        }
        harness.window()->resize(size);
        harness.settle();
        // Set before openWindow, so the new window is built with these values from the start. With
        // switchMode false, the owner passes null as the quick capture action.
        owner->setProperty("switchMode", switchMode);
        owner->setProperty("fixedFacet", fixedFacet);
        owner->setProperty("parentId", parentId);
        QMetaObject::invokeMethod(owner, "openWindow");
        // Full scale marks the end of the opening transition. The focus matters as well, because
        // type() sends its keys to the window and they land in whichever field has focus.
        EXPECT_TRUE(harness.waitFor([&] {
            QQuickItem *shown = card();
            return shown && shown->scale() == 1.0 && shown->isVisible() && title() && title()->hasActiveFocus();
        }));
        harness.settle();
        return card();
    }
    QQuickItem *card() const { return harness.find(u"card"_s); }
    QQuickItem *title() const { return harness.find(u"titleField"_s); }
    CreateNodeFormModel *form() const { return harness.find<CreateNodeFormModel>(u"formModel"_s); }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    int created() const { return owner->property("created").toList().size(); }
    // Needs at least one created node, since last() must not be called on an empty list; callers
    // assert created() first.
    QJsonObject lastCreated() const { return owner->property("created").toList().last().toJsonObject(); }
    int closes() const { return owner->property("closes").toInt(); }
    // The owner unloads the window through Qt.callLater, after it has counted the close, so the
    // item outlives the closed signal for a moment. Tests poll this with waitFor instead of
    // checking it right after a key or click.
    bool windowGone() const
    {
        QQuickItem *loader = harness.find(u"loader"_s);
        return !loader || !loader->property("item").value<QObject *>();
    }
    void type(const QString &text)
    {
        // Only Latin-1 text can be typed this way, since toLatin1() turns other characters into a
        // zero byte.
        for (const QChar c : text)
            QTest::keyClick(harness.window(), c.toLatin1());
        harness.settle();
    }
    // Drags from the middle of the item by that much, in small steps as a hand does.
    void drag(QQuickItem *item, QPointF by)
    {
        QWindow *window = harness.window();
        // Taken once, in scene coordinates, before the press. The item may move along with the
        // card, so working it out again during the drag would add the card's own movement to the
        // mouse's.
        const QPoint from = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step) {
            // For a drag by (-120, 60) the first step is at (-12, 6) from the start and the tenth
            // at the full distance. The division is in floating point, so small steps are not cut
            // to zero before rounding.
            QTest::mouseMove(window, from + (by * step / 10).toPoint());
            harness.settle();
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, from + by.toPoint());
        harness.settle();
    }

    // Waits until the open row's editor has unfolded and stands still.
    void waitUnfolded(const QString &row)
    {
        // Searched inside the given row, so that another row's editor holder cannot be picked by
        // mistake.
        QQuickItem *holder = ViewHarness::findItem(harness.find(row), u"editorHolder"_s);
        ASSERT_NE(holder, nullptr) << row.toStdString();
        // Starts at a height no item reports, so the first poll can never count as still. Two
        // polls in a row must give the same height above zero: 0, 0 goes on waiting, while 120,
        // 120 ends it.
        double last = -1;
        EXPECT_TRUE(harness.waitFor([&] {
            const double now = holder->height();
            const bool still = now > 0 && now == last;
            last = now;
            harness.settle();
            return still;
        })) << row.toStdString();
    }

    // Declared before harness, so it is destroyed after it and outlives the views that may still
    // ask it something.
    PickingAsker asker;
    ViewHarness harness;
    QQuickItem *owner = nullptr;
};

TEST_F(CreateWindowView, TheHomeWindowHangsAtTheTopAndTheSubnodeWindowIsCentred)
{
    QQuickItem *hanging = open(QSize(1280, 800));
    ASSERT_NE(hanging, nullptr);
    EXPECT_EQ(hanging->width(), 600);
    EXPECT_EQ(hanging->y(), 128);
    EXPECT_EQ(hanging->x(), (1280 - 600) / 2);
    // With the top at 128, a card of the full 656 ends at 784, still inside the 800 high window.
    EXPECT_LE(hanging->height(), 656);
    EXPECT_TRUE(shown(u"modeSwitch"_s));
    EXPECT_FALSE(shown(u"closeButton"_s));

    harness.press(Qt::Key_Escape);
    // The next open() would otherwise find the card of the closing window.
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    QQuickItem *centred = open(QSize(1280, 800), false);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->width(), 500);
    EXPECT_EQ(centred->x(), (1280 - 500) / 2);
    // The height follows from the content and may be odd or fractional, so half a pixel of
    // difference is allowed.
    EXPECT_NEAR(centred->y(), (800 - centred->height()) / 2, 0.5);
    EXPECT_FALSE(shown(u"modeSwitch"_s));
    EXPECT_TRUE(shown(u"closeButton"_s));
    EXPECT_TRUE(shown(u"topTitle"_s));
}

TEST_F(CreateWindowView, ANarrowWindowNarrowsTheCard)
{
    QQuickItem *narrow = open(QSize(430, 800));
    ASSERT_NE(narrow, nullptr);
    // 430 - 32 = 398, which leaves 16 on either side of the centred card.
    EXPECT_EQ(narrow->width(), 398);
}

TEST_F(CreateWindowView, TheTopBarMovesTheCardARebuildKeepsItAndReopeningStartsAnew)
{
    QQuickItem *moved = open(QSize(1280, 800));
    ASSERT_NE(moved, nullptr);
    const QPointF start(moved->x(), moved->y());
    // Grabs the bar through the parent of the mode track, as the track itself is what a click uses
    // to switch modes.
    drag(harness.find(u"modeTrack"_s)->parentItem(), QPointF(-120, 60));
    // The first steps go to reaching the drag threshold; the card follows from there.
    EXPECT_LT(moved->x(), start.x() - 80);
    // Asks for only half of the 60 dragged down, and for 80 of the 120 dragged left, to leave room
    // for the distance lost to the threshold.
    EXPECT_GT(moved->y(), start.y() + 30);
    const QPointF dragged(moved->x(), moved->y());

    auto *placement = harness.find<CreateNodeModalModel>(u"placement"_s);
    ASSERT_NE(placement, nullptr);
    const QPointF offset = placement->offset();
    // In switch mode the card's y is the top inset plus the offset, so taking the inset away must
    // give the offset back.
    EXPECT_NEAR(dragged.y() - placement->topInset(), offset.y(), 0.5);
    // Only the height changes. The x place depends on the width and must stay exactly equal, while
    // the top inset may differ and is therefore subtracted again below.
    harness.window()->resize(1280, 820);
    harness.settle();
    EXPECT_EQ(moved->x(), dragged.x()) << "a rebuild keeps the moved place";
    EXPECT_EQ(placement->offset(), offset);
    EXPECT_NEAR(moved->y() - placement->topInset(), offset.y(), 0.5);

    // Turns null when the card is destroyed, which proves that the old window is really gone and
    // not just hidden. The plain pointer must not be used after that.
    QPointer<QQuickItem> old(moved);
    QQuickItem *close = harness.find(u"close"_s);
    ASSERT_NE(close, nullptr);
    harness.click(close);
    ASSERT_TRUE(harness.waitFor([&] { return old.isNull(); }));
    EXPECT_EQ(created(), 0);
    QQuickItem *reopened = open(QSize(1280, 820));
    auto *again = harness.find<CreateNodeModalModel>(u"placement"_s);
    ASSERT_NE(again, nullptr);
    // The offset lives in the placement model, which is built anew with each window and so starts
    // at (0, 0).
    EXPECT_EQ(again->offset(), QPointF());
    EXPECT_EQ(reopened->x(), (reopened->window()->width() - 600) / 2);
    EXPECT_NEAR(reopened->y(), again->topInset(), 0.5);
}

TEST_F(CreateWindowView, EnterInTheTitleAndCtrlEnterAnywhereCreateAndCloseTheWindow)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    // Pressed before anything is typed: the window has to stay open with the focus still in the
    // title, which the typing below relies on.
    harness.press(Qt::Key_Return);
    EXPECT_EQ(created(), 0) << "a blank title creates nothing";
    EXPECT_TRUE(title()->hasActiveFocus());
    type(u"Buy seeds"_s);
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    ASSERT_EQ(created(), 1);
    EXPECT_EQ(lastCreated().value(u"title"_s).toString(), u"Buy seeds"_s);
    EXPECT_EQ(closes(), 1);

    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    type(u"Sow"_s);
    QQuickItem *description = harness.find(u"descriptionField"_s);
    ASSERT_NE(description, nullptr);
    harness.click(description);
    type(u"Carrots"_s);
    // Sent while the multi-line description has the focus, to show that the shortcut is not tied
    // to the title.
    harness.press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    ASSERT_EQ(created(), 2);
    EXPECT_EQ(lastCreated().value(u"body"_s).toString(), u"Carrots"_s);

    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    type(u"Weed"_s);
    // Covers the other Enter key and the other modifier in one go. The count reaches 3 because the
    // owner has kept the two earlier nodes.
    harness.press(Qt::Key_Enter, Qt::MetaModifier);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    EXPECT_EQ(created(), 3);
}

TEST_F(CreateWindowView, ATapOnTheBackdropClosesWithoutCreating)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    type(u"Half typed"_s);
    harness.moveMouseTo(QPointF(40, 700));
    // The card spans x from 340 to 940 here, so x = 40 lies on the backdrop to its left.
    QTest::mouseClick(harness.window(), Qt::LeftButton, {}, QPoint(40, 700));
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    EXPECT_EQ(created(), 0);
    EXPECT_EQ(closes(), 1);

    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    // The point is relative to the card: the middle of its 600 width, 90 above its lower edge.
    harness.click(card(), QPointF(300, card()->height() - 90));
    harness.settle();
    EXPECT_FALSE(windowGone()) << "a tap on the card stays on the card";
}

TEST_F(CreateWindowView, ModeSwitchHandsTheDraftToQuickCapture)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    type(u"Call mum"_s);
    QQuickItem *track = harness.find(u"modeTrack"_s);
    ASSERT_NE(track, nullptr);
    // Three quarters along the track hits the right segment, which is the form itself, so nothing
    // may happen. The click at 0.2 below hits the left one and hands over the draft.
    harness.click(track, QPointF(track->width() * 0.75, track->height() / 2));
    EXPECT_FALSE(windowGone()) << "the form segment is the current mode";
    harness.click(track, QPointF(track->width() * 0.2, track->height() / 2));
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    const QVariantList handedList = owner->property("handed").toList();
    ASSERT_EQ(handedList.size(), 1);
    const QJsonObject handed = handedList.first().toJsonObject();
    EXPECT_EQ(handed.value(u"title"_s).toString(), u"Call mum"_s);
    EXPECT_EQ(handed.value(u"id"_s).toString(), u"draft"_s);
    EXPECT_EQ(created(), 0);
}

TEST_F(CreateWindowView, TheKindChipAddsTheGoalRowsAndNotesAndLinksShowTheirOwnParts)
{
    ASSERT_NE(open(QSize(1280, 800)), nullptr);
    EXPECT_FALSE(shown(u"goalWindowRow"_s));
    EXPECT_TRUE(shown(u"workOnRow"_s));
    EXPECT_FALSE(shown(u"reminderRow"_s)) << "no deadline yet";
    harness.click(harness.find(u"kindChip"_s));
    QQuickItem *goal = nullptr;
    // The menu entry may not exist until the menu has opened, so each poll looks it up again and
    // keeps the result in goal for the click that follows.
    ASSERT_TRUE(harness.waitFor([&] { return (goal = harness.find(u"kindEntry_goal"_s)) && goal->isVisible(); }));
    harness.settle();
    harness.click(goal);
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"goalWindowRow"_s) && shown(u"goalModeRow"_s); }));
    EXPECT_EQ(form()->kind(), u"goal"_s);

    // Must be set before the click on the deadline row, as the asker answers with it at once; an
    // empty answer would leave the task without a deadline and the reminder row hidden.
    asker.pickedDate = QDate::currentDate().addDays(5);
    harness.click(harness.find(u"deadlineRow"_s));
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"reminderRow"_s); }));
    harness.press(Qt::Key_Escape);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));

    // A fixed facet decides the kind in advance, so there is no kind chip to choose with.
    ASSERT_NE(open(QSize(1280, 800), false, u"note"_s), nullptr);
    EXPECT_FALSE(shown(u"kindChip"_s));
    EXPECT_FALSE(shown(u"workOnRow"_s));
    EXPECT_FALSE(shown(u"effortRow"_s));
    EXPECT_TRUE(shown(u"descriptionSection"_s));
    harness.press(Qt::Key_Escape);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));

    ASSERT_NE(open(QSize(1280, 800), false, u"link"_s), nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"linkField"_s); })) << "the address row starts open";
    EXPECT_FALSE(shown(u"descriptionSection"_s));
    EXPECT_EQ(title()->property("placeholderText").toString(), u"What is this link for?"_s);
    type(u"Docs"_s);
    harness.click(harness.find(u"linkField"_s));
    type(u"https://example.org"_s);
    harness.press(Qt::Key_Return);
    ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    // Just one node, because the goal and the note windows before it were left with Escape.
    ASSERT_EQ(created(), 1);
    EXPECT_EQ(lastCreated().value(u"kind"_s).toString(), u"link"_s);
    // A link keeps its address in body, the same field that holds a task's description.
    EXPECT_EQ(lastCreated().value(u"body"_s).toString(), u"https://example.org"_s);
}

TEST_F(CreateWindowView, ASubnodeWindowNamesItsParent)
{
    Node parent = testing::openTask(u"p1"_s, QDateTime::currentDateTime());
    parent.title = u"Move house"_s;
    // The parent has to be in the app state before the window opens, since the window is given
    // only the id p1 and must find the title by it.
    AppState::of()->_nodes({parent});
    AppState::of()->_notify();
    ASSERT_NE(open(QSize(1280, 800), false, u"task"_s, u"p1"_s), nullptr);
    EXPECT_TRUE(shown(u"parentTitle"_s));
    EXPECT_EQ(harness.find(u"parentTitle"_s)->property("text").toString(), u"Move house"_s);
    EXPECT_FALSE(shown(u"kindChip"_s));
}

// Pictures of the form for each kind and mode, wide and compact, with rows open.
TEST_F(CreateWindowView, PicturesInEveryLook)
{
    asker.pickedDate = QDate::currentDate().addDays(3);
    auto picture = [&](const QString &name) {
        harness.settle();
        // Parks the pointer in the corner so that no hover effect shows up in the pictures.
        harness.moveMouseTo(QPointF(2, 2));
        harness.screenshotEveryLook(name);
    };
    auto closeWindow = [&] {
        harness.press(Qt::Key_Escape);
        // A failed assertion here leaves only this lambda; the test itself runs on.
        ASSERT_TRUE(harness.waitFor([&] { return windowGone(); }));
    };

    ASSERT_NE(open(QSize(1280, 860)), nullptr);
    type(u"Plan the garden"_s);
    picture(u"create_task"_s);
    form()->tapWorkOn();
    ASSERT_TRUE(harness.waitFor([&] { return form()->openRow() == u"work"_s; }));
    // Takes the date three days ahead from the asker. The reminder row awaited below appears only
    // once there is a deadline.
    form()->properties()->pickDeadline();
    harness.settle();
    form()->chooseStars(2);
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"reminderRow"_s) && shown(u"hardStart"_s); }));
    waitUnfolded(u"workOnRow"_s);
    picture(u"create_task_rows_open"_s);
    closeWindow();

    ASSERT_NE(open(QSize(1280, 860)), nullptr);
    form()->chooseKind(u"goal"_s);
    type(u"Run a marathon"_s);
    for (const QString mode : {u"subtasks"_s, u"manual"_s, u"metric"_s}) {
        form()->chooseGoalMode(mode);
        // Toggles only when another row or none is open, since toggling the open row would fold
        // it.
        if (form()->openRow() != u"goal_mode")
            form()->toggle(u"goal_mode"_s);
        if (mode == u"metric") {
            form()->setTargetText(u"42,2"_s);
            form()->setUnitText(u"km"_s);
        }
        waitUnfolded(u"goalModeRow"_s);
        // Gives one picture per mode: create_goal_subtasks, create_goal_manual and
        // create_goal_metric.
        picture(u"create_goal_"_s + mode);
    }
    form()->toggle(u"goal_window"_s);
    form()->pickGoalStart(QDateTime(QDate::currentDate(), QTime(0, 0)));
    waitUnfolded(u"goalWindowRow"_s);
    picture(u"create_goal_window"_s);
    closeWindow();

    ASSERT_NE(open(QSize(1280, 860), false, u"note"_s), nullptr);
    type(u"Ideas"_s);
    picture(u"create_note"_s);
    closeWindow();

    ASSERT_NE(open(QSize(1280, 860), false, u"link"_s), nullptr);
    type(u"Seed catalogue"_s);
    // No toggle is needed before this, as the address row of a link starts open.
    waitUnfolded(u"linkRow"_s);
    picture(u"create_link"_s);
    closeWindow();

    ASSERT_NE(open(QSize(420, 760)), nullptr);
    type(u"Small window"_s);
    form()->toggle(u"repeat"_s);
    waitUnfolded(u"repeatRow"_s);
    picture(u"create_task_compact"_s);
    closeWindow();
}

} // namespace
} // namespace kirt
