/*
 * Runs the board area in a real window against a signed-in test backend and checks what a user
 * sees and what gets stored. A test seeds nodes through the backend, loads the QML, then acts by
 * mouse, keyboard or directly on the state, and reads the result from the items, their models or
 * the backend's rows. Animations pass in real time and are waited for, while the app's own delays
 * are passed by advancing the backend's clock. Theme, language and zoom origin are shared by the
 * whole process, so tests that change or read them put them into a known state themselves.
 */
#include "components/board/board_grid_model.h"
#include "components/board/node_tile_model.h"
#include "components/board/zoom_origin.h"

#include "font_manager.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QFont>
#include <QJsonArray>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The board of a signed-in user, shown by the board area in a real window.
class BoardView : public ::testing::Test {
protected:
    BoardView()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }
    // Holds for every test of the fixture: a QML warning gathered at any point fails the test,
    // even when all its own checks pass.
    void TearDown() override { EXPECT_EQ(harness.warnings(), QStringList()); }

    // Stores the nodes in the backend and loads them, as a session load does.
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        for (Node node : nodes) {
            // Works on a copy and puts the node in the active workspace, so tests need not set
            // one.
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        // The nodes reach the state only by this reload, in the form the backend returned them.
        // Tests therefore fetch them again with findNodeById() instead of using the Node they
        // built.
        backend.run(state._reloadNodesFromServer());
        state._notify();
    }
    // The area on the page colour, as the home page shows it.
    QQuickItem *loadArea(QSize size = QSize(1200, 700), const char *extra = "")
    {
        // The extra text lands inside the HomeBoardArea object, so a test can set properties there
        // or declare signals and handlers of its own.
        const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\nRectangle {\n    color: Theme.page\n"
                                                 "    HomeBoardArea {\n        objectName: \"area\"\n        anchors.fill: parent\n")
            + extra + "\n    }\n}\n";
        QQuickItem *root = harness.load(qml, size);
        // An EXPECT because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return harness.find(u"area"_s);
    }
    // Tiles are made by the grid's repeater, which parents them to the canvas only as items.
    QQuickItem *tile(const QString &id) const
    {
        QQuickItem *canvas = harness.find(u"canvas"_s);
        if (!canvas)
            return nullptr;
        // Walks the visual children, since findChild() follows QObject parents and would miss the
        // tiles. The result is null when the node has no tile at the moment, which also happens
        // when it is merely scrolled far away.
        for (QQuickItem *child : canvas->childItems())
            if (child->objectName() == u"tile-" + id)
                return child;
        return nullptr;
    }
    NodeTileModel *tileModel(const QString &id) const
    {
        QQuickItem *item = tile(id);
        return item ? item->findChild<NodeTileModel *>(u"tileModel"_s) : nullptr;
    }
    QQuickItem *inTile(const QString &id, const QString &name) const
    {
        QQuickItem *item = tile(id);
        return item ? item->findChild<QQuickItem *>(name) : nullptr;
    }
    BoardGridModel *grid() const { return harness.find<BoardGridModel>(u"gridModel"_s); }
    // The content of the right panel once its swap has run.
    QString panel() const
    {
        // Gives an empty name while the swap is running, so waiting for a panel's name also waits
        // for its animation to end. An empty result never means that no panel is open; that state
        // has the name "noPanel".
        QObject *stack = harness.findObject(u"rightPanel"_s);
        QObject *current = stack ? stack->property("currentItem").value<QObject *>() : nullptr;
        const bool busy = stack && stack->property("busy").toBool();
        return current && !busy ? current->objectName() : QString();
    }
    QString selectedId() const { return state._selectedNode() ? state._selectedNode()->id : QString(); }
    // Lets the writes started so far reach the backend.
    void waitForWrites()
    {
        QElapsedTimer waited;
        waited.start();
        // Gives up after ten seconds without reporting it; the check that follows on the backend's
        // rows is what fails then.
        while (state.nodeStore().hasInFlight() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    }
    QString backendStatus(const QString &id)
    {
        // Asks the backend itself, so a change that exists only in the app's memory does not
        // count. A missing row gives an empty string.
        const QJsonArray rows = backend.rows(u"nodes?select=status&id=eq."_s + id);
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"status"_s).toString();
    }
    Node task(const QString &id, const QString &title, std::optional<qint64> estimate = std::nullopt)
    {
        Node node = testing::openTask(id, now);
        node.title = title;
        node.estimateMin = estimate;
        return node;
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Built from pointers to the backend's client and sync and to the messenger, so those members
    // have to be declared before it.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    // Taken once per test, so that all its dates are measured from the same moment.
    QDateTime now = QDateTime::currentDateTime();
    // Declared last and so destroyed first, while the state shown by its views still exists.
    testing::ViewHarness harness;
};

TEST_F(BoardView, ATapSelectsDimsTheOthersAndTheEmptyCanvasClears)
{
    seed({task(u"a"_s, u"Write the report"_s, 30), task(u"b"_s, u"Call back"_s, 10), task(u"c"_s, u"Plan"_s)});
    loadArea();
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->tileCount(), 3) << state.nodes().size();
    EXPECT_EQ(grid()->rowCount(), 3);
    ASSERT_NE(tile(u"a"_s), nullptr);

    // A point in the tile's body, away from the toggle and the zoom button, which have clicks of
    // their own.
    harness.click(tile(u"a"_s), QPointF(100, 60));
    EXPECT_EQ(selectedId(), u"a"_s);
    EXPECT_TRUE(harness.waitFor([&] { return qFuzzyCompare(tile(u"b"_s)->opacity(), 0.35); }));
    // Checked without waiting, as this tile fades together with the one just waited for.
    EXPECT_DOUBLE_EQ(tile(u"c"_s)->opacity(), 0.35);
    EXPECT_DOUBLE_EQ(tile(u"a"_s)->opacity(), 1);
    EXPECT_TRUE(tileModel(u"a"_s)->selected());
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"detailPanel"; }));
    EXPECT_EQ(harness.findObject(u"detailPanel"_s)->property("nodeId").toString(), u"a"_s);

    // Beneath the tiles, left of the panel: nothing but the canvas.
    harness.click(harness.find(u"canvas"_s), QPointF(300, 650));
    EXPECT_EQ(selectedId(), QString());
    EXPECT_TRUE(harness.waitFor([&] { return qFuzzyCompare(tile(u"b"_s)->opacity(), 1.0); }));
    // The emptied panel is a state of its own, and its name appears only after the detail panel
    // has slid out.
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"noPanel"; }));
}

// Tiles draw in the app's font like the panel beside them, and their text grows with the UI
// scale: the 14 px title is 17 px at 1.2.
TEST_F(BoardView, TileTextUsesTheAppFontAndTheUiScale)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    loadArea();
    ASSERT_NE(inTile(u"a"_s, u"title"_s), nullptr);
    // Looks the title up anew on each call, so the font is read from the tile that exists at that
    // moment.
    const auto titleFont = [&] { return inTile(u"a"_s, u"title"_s)->property("font").value<QFont>(); };
    EXPECT_EQ(titleFont().pixelSize(), 14);
    ThemeTokens::instance()->setTextScale(1.2);
    harness.settle();
    EXPECT_EQ(titleFont().pixelSize(), 17);
    EXPECT_EQ(titleFont().family(), ThemeTokens::instance()->fontFamily());
    // The scale belongs to the process-wide theme, and tests that run later would inherit it.
    // Nothing between the two calls can leave the test early.
    ThemeTokens::instance()->setTextScale(1.0);
}

TEST_F(BoardView, TheToggleFadesThenCompletesAndASecondTapIsIgnored)
{
    seed({task(u"a"_s, u"Write the report"_s, 30), task(u"b"_s, u"Call back"_s, 10)});
    loadArea();
    ASSERT_NE(tile(u"a"_s), nullptr);
    // Fetched before the click, because the tile that owns it disappears once the node is
    // completed.
    QObject *fade = tile(u"a"_s)->findChild<QObject *>(u"completionFade"_s);
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(NodeTileModel::completionFadeMs, 320);

    harness.click(inTile(u"a"_s, u"toggle"_s));
    EXPECT_TRUE(tileModel(u"a"_s)->completing());
    EXPECT_TRUE(tileModel(u"a"_s)->done()) << "the title is struck through at once";
    EXPECT_TRUE(fade->property("running").toBool());
    // The model already reports done() while the node's status is still open; the two agree only
    // after the fade. The second tap falls into this gap and must neither complete the node early
    // nor take the completion back.
    EXPECT_EQ(state.findNodeById(u"a"_s)->status, u"open"_s) << "nothing completes before the fade ends";
    harness.click(inTile(u"a"_s, u"toggle"_s));
    EXPECT_EQ(state.findNodeById(u"a"_s)->status, u"open"_s);

    // The fade runs in real time, so the status is waited for. The tile goes a moment later, when
    // the board has been laid out again without the node, and needs a wait of its own.
    EXPECT_TRUE(harness.waitFor([&] { return state.findNodeById(u"a"_s)->status == u"done"; }));
    EXPECT_TRUE(harness.waitFor([&] { return tile(u"a"_s) == nullptr; })) << "the completed node leaves the board";
    ASSERT_NE(tile(u"b"_s), nullptr);

    // The write to the backend is held back for this delay. Moving the clock releases it, and only
    // then is there something for waitForWrites() to wait on.
    backend.clock->advance(AppState::nodeWriteDelay);
    waitForWrites();
    EXPECT_EQ(backendStatus(u"a"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"b"_s), u"open"_s);
}

TEST_F(BoardView, ADoneNodeReopensAtOnceWithoutAFade)
{
    Node done = task(u"d"_s, u"Finished"_s);
    done.status = u"done"_s;
    done.completedAt = now;
    seed({done});
    // Uses a detached grid model and a bare tile model, with no view: reopening runs no animation,
    // so calling toggleTapped() is enough. The grid must have its input before the tile model gets
    // its id, as the id is looked up there.
    BoardGridModel board {BoardGridModel::Detached {}};
    board.setInput(boardInputOf({NodeTileFacts {.node = *state.findNodeById(u"d"_s), .lane = u"xs"_s}}));
    NodeTileModel model;
    model.setGrid(&board);
    model.setNodeId(u"d"_s);
    ASSERT_TRUE(model.done());
    model.toggleTapped();
    EXPECT_FALSE(model.completing());
    EXPECT_EQ(state.findNodeById(u"d"_s)->status, u"open"_s);
    // The completion time has to go along with the status, or the node would be open and completed
    // at once.
    EXPECT_FALSE(state.findNodeById(u"d"_s)->completedAt.has_value());
    waitForWrites();
    EXPECT_EQ(backendStatus(u"d"_s), u"open"_s);
}

TEST_F(BoardView, TheZoomButtonCapturesTheTileAndAsksForTheZoomView)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    // Declares a signal on the area that passes the zoom request on. It exists only in QML, so the
    // spy below has to name it as text instead of by a member pointer.
    QQuickItem *area = loadArea(QSize(1200, 700), "signal zoomed(string id)\nonZoom: id => zoomed(id)");
    QSignalSpy zoomed(area, SIGNAL(zoomed(QString)));
    // Empties the shared origin, so that a rectangle left by an earlier test cannot pass for the
    // one captured here.
    ZoomOrigin::instance()->take();
    harness.click(inTile(u"a"_s, u"zoomArea"_s));
    ASSERT_EQ(zoomed.size(), 1);
    EXPECT_EQ(zoomed.first().first().toString(), u"a"_s);
    const std::optional<QRectF> origin = ZoomOrigin::instance()->take();
    ASSERT_TRUE(origin.has_value());
    EXPECT_EQ(origin->size(), tile(u"a"_s)->size());
    // The origin is kept in global coordinates, which stay meaningful after the board's own items
    // are replaced by another view.
    EXPECT_EQ(origin->topLeft(), tile(u"a"_s)->mapToGlobal(QPointF(0, 0)));
    EXPECT_FALSE(ZoomOrigin::instance()->rect().has_value()) << "taking empties it";

    QQuickItem unsized;
    ZoomOrigin::instance()->capture(&unsized);
    EXPECT_FALSE(ZoomOrigin::instance()->rect().has_value()) << "a view that is not laid out leaves no origin";
}

TEST_F(BoardView, ALongPressOnTheToggleAsksHowMuchIsDone)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    loadArea();
    QSignalSpy asked(grid(), &BoardGridModel::partialDoneRequested);
    QQuickItem *toggle = inTile(u"a"_s, u"toggle"_s);
    ASSERT_NE(toggle, nullptr);
    // Mouse events go to the window, so the centre of the toggle is turned into scene coordinates
    // first.
    const QPoint at = toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint();
    // Test programs share one X display, where another program's pointer can cut a held
    // press short; a press that ends without the prompt is tried again.
    for (int attempt = 0; attempt < 3 && asked.isEmpty(); ++attempt) {
        harness.moveMouseTo(at);
        QTest::mousePress(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
        // Ends as soon as the prompt is asked for or the press is lost, whichever comes first; the
        // loop tells the two apart by the spy.
        harness.waitFor([&] { return !asked.isEmpty() || !toggle->property("pressed").toBool(); }, 5000);
        // The toggle lets go of a cut press, so this release is no tap.
        if (asked.isEmpty() && !toggle->property("pressed").toBool())
            QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    }
    // Exactly one request, with the button still held down: the prompt comes from holding, not
    // from letting go. The release after it must then not count as a tap.
    ASSERT_EQ(asked.size(), 1);
    QTest::mouseRelease(harness.window(), Qt::LeftButton, Qt::NoModifier, at);
    harness.settle();
    EXPECT_EQ(asked.first().first().toString(), u"a"_s);
    EXPECT_FALSE(tileModel(u"a"_s)->completing()) << "a long press does not complete";
}

TEST_F(BoardView, ASpotlightedCriticalTileShowsTheAccentThenTheDanger)
{
    Node urgent = task(u"u"_s, u"Due today"_s, 20);
    urgent.deadline = testing::dayAt(now, 0, 0, 1);
    seed({urgent, task(u"b"_s, u"Other"_s)});
    loadArea();
    state._spotlight(*state.findNodeById(u"u"_s));
    state._notify();
    harness.settle();
    ASSERT_NE(tileModel(u"u"_s), nullptr);
    EXPECT_TRUE(tileModel(u"u"_s)->spotlighted());
    // Spotlight and danger both want the border. While the spotlight lasts it wins, with 2 px of
    // accent at 0.35 opacity; afterwards the danger colour shows at 1.5 px.
    EXPECT_DOUBLE_EQ(tileModel(u"u"_s)->borderWidth(), 2);
    QColor accent = ThemeTokens::instance()->primaryAccent();
    accent.setAlphaF(0.35f);
    EXPECT_EQ(tileModel(u"u"_s)->borderColor(), accent);

    // Ends the spotlight without waiting for it in real time.
    backend.clock->advance(AppState::spotlightDuration);
    harness.settle();
    EXPECT_FALSE(tileModel(u"u"_s)->spotlighted());
    EXPECT_EQ(tileModel(u"u"_s)->borderColor(), ThemeTokens::instance()->danger());
    EXPECT_DOUBLE_EQ(tileModel(u"u"_s)->borderWidth(), 1.5);
}

TEST_F(BoardView, ASpotlightFarRightScrollsItIntoView)
{
    QList<Node> nodes;
    for (int i = 0; i < 60; ++i)
        nodes << task(u"n"_s + QString::number(i), u"Task "_s + QString::number(i), 10);
    seed(nodes);
    loadArea(QSize(900, 600));
    QQuickItem *flick = harness.find(u"boardFlick"_s);
    ASSERT_NE(flick, nullptr);
    EXPECT_DOUBLE_EQ(flick->property("contentX").toDouble(), 0);
    // The lowest-ranked of equal scores stands last, in the rightmost column.
    const QRectF last = grid()->tileRect(u"n59"_s);
    state._spotlight(*state.findNodeById(u"n59"_s));
    state._notify();
    // The tile's right edge plus the inset of 20 and the reveal margin of 24 must meet the right
    // edge of the 900 px view. This is the sum revealScrollTarget() makes for a tile that lies to
    // the right.
    const double expected = last.right() + 20 + 24 - 900;
    EXPECT_TRUE(harness.waitFor([&] { return qAbs(flick->property("contentX").toDouble() - expected) < 0.5; }))
        << flick->property("contentX").toDouble() << " " << expected;
    // The tile's rectangle was known from the layout before any item existed for it; the item is
    // made once the scroll brings its column near the view.
    ASSERT_TRUE(harness.waitFor([&] { return tile(u"n59"_s) != nullptr; })) << "the revealed tile is made";
}

TEST_F(BoardView, LoadingAndEmptyStatesOfferTheRightAction)
{
    seed({});
    QQuickItem *area = loadArea(QSize(900, 600), "signal created()\nonCreateNode: created()");
    BoardGridModel *model = grid();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->boardState(), u"empty"_s);
    QQuickItem *create = harness.find(u"boardCreateButton"_s);
    ASSERT_NE(create, nullptr);
    EXPECT_TRUE(create->isVisible());
    QSignalSpy created(area, SIGNAL(created()));
    harness.click(create);
    EXPECT_EQ(created.size(), 1);

    // Sets the model's input by hand to bring about loading. It holds one node on purpose, as
    // loading has to hide the tiles even when there are some.
    BoardInput loading = boardInputOf({NodeTileFacts {.node = task(u"x"_s, u"X"_s), .lane = u"xs"_s}});
    loading.loading = true;
    model->setInput(loading);
    harness.settle();
    EXPECT_TRUE(harness.find(u"loadingSpinner"_s)->isVisible());
    EXPECT_FALSE(harness.find(u"boardFlick"_s)->isVisible());
    EXPECT_FALSE(create->isVisible());

    // The state's own filters: in progress only, and a search that matches nothing.
    state.setInProgressOnly(true);
    state.setSearchQuery(u"zebra"_s);
    backend.clock->advance(1s);
    harness.settle();
    EXPECT_EQ(model->boardState(), u"inProgressEmpty"_s);
    EXPECT_TRUE(harness.find(u"clearFilterButton"_s)->isVisible());
    EXPECT_FALSE(create->isVisible());
    // The button lifts the in-progress filter alone. The search for "zebra" stays, so the board
    // moves on to "noMatches" and still offers no create button, although it has no nodes at all.
    harness.click(harness.find(u"clearFilterButton"_s));
    EXPECT_FALSE(state.inProgressOnly());
    EXPECT_EQ(model->boardState(), u"noMatches"_s);
    EXPECT_FALSE(harness.find(u"clearFilterButton"_s)->isVisible());
    EXPECT_FALSE(create->isVisible());
}

// The empty board's button is reached and pressed by keyboard, like any other control.
TEST_F(BoardView, TheEmptyBoardsButtonWorksByKeyboard)
{
    seed({});
    QQuickItem *area = loadArea(QSize(900, 600), "signal created()\nonCreateNode: created()");
    QQuickItem *create = harness.find(u"boardCreateButton"_s);
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isVisible());
    QSignalSpy created(area, SIGNAL(created()));
    // A single Tab has to be enough, so the button is the first stop in the focus order of an
    // empty board.
    harness.press(Qt::Key_Tab);
    ASSERT_TRUE(ViewHarness::waitFor([&] { return create->hasActiveFocus(); }, 2000)) << "Tab reaches the button";
    harness.press(Qt::Key_Return);
    EXPECT_EQ(created.size(), 1);
    harness.press(Qt::Key_Space);
    EXPECT_EQ(created.size(), 2);
}

// The panel that slides out keeps showing the node it was made for, both when another node is
// selected and when the selection is cleared.
TEST_F(BoardView, ThePanelSlidingOutKeepsItsNode)
{
    seed({task(u"a"_s, u"Write the report"_s, 30), task(u"b"_s, u"Call back"_s, 10)});
    loadArea();
    state.selectNode(*state.findNodeById(u"a"_s));
    ASSERT_TRUE(harness.waitFor([&] { return panel() == u"detailPanel"; }));
    // A guarded pointer, because the panel may be destroyed as soon as it has slid out. The checks
    // on a leaving panel are therefore made only while it still exists.
    QPointer<QObject> first = harness.findObject(u"rightPanel"_s)->property("currentItem").value<QObject *>();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("nodeId").toString(), u"a"_s);

    state.selectNode(*state.findNodeById(u"b"_s));
    harness.settle();
    if (first)
        EXPECT_EQ(first->property("nodeId").toString(), u"a"_s) << "the old panel still shows its node while it leaves";
    // Both panels are called "detailPanel", so only the busy flag behind panel() tells the old one
    // from the new. The settle() above lets the swap begin; without it this wait could end at once
    // on the old panel.
    ASSERT_TRUE(harness.waitFor([&] { return panel() == u"detailPanel"; }));
    QPointer<QObject> second = harness.findObject(u"rightPanel"_s)->property("currentItem").value<QObject *>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->property("nodeId").toString(), u"b"_s);

    // Clearing the selection leaves no next node, so a panel bound directly to the selected node
    // would go blank during its way out.
    state.selectNode(std::nullopt);
    harness.settle();
    if (second)
        EXPECT_EQ(second->property("nodeId").toString(), u"b"_s) << "deselecting does not blank the leaving panel";
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"noPanel"; }));
}

// A click on the panel's header that is not on a control stays in the panel: the node stays
// selected, and a click on the title starts renaming it.
TEST_F(BoardView, ThePanelTakesItsOwnClicks)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    loadArea();
    harness.click(tile(u"a"_s), QPointF(100, 60));
    ASSERT_TRUE(harness.waitFor([&] { return panel() == u"detailPanel"; }));
    QQuickItem *detail = harness.find(u"detailPanel"_s);
    ASSERT_NE(detail, nullptr);
    // The toolbar's empty middle.
    harness.click(detail, QPointF(detail->width() / 2, 24));
    EXPECT_EQ(selectedId(), u"a"_s);
    QQuickItem *title = harness.find(u"titleText"_s);
    ASSERT_NE(title, nullptr);
    harness.click(title, QPointF(20, title->height() / 2));
    EXPECT_EQ(selectedId(), u"a"_s);
    QQuickItem *field = harness.find(u"titleField"_s);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible()) << "the title is renamed in place";
    EXPECT_TRUE(field->hasActiveFocus());
    // Escape ends the renaming only; the panel stays open and the node selected.
    harness.press(Qt::Key_Escape);
    EXPECT_EQ(panel(), u"detailPanel"_s);
}

// A search that narrows the board starts it from the first tiles again: the best matches are
// on screen, not left of a scroll offset that belonged to the longer board.
TEST_F(BoardView, NarrowingTheBoardScrollsBackToItsStart)
{
    QList<Node> nodes;
    for (int i = 0; i < 60; ++i)
        nodes << task(u"n"_s + QString::number(i), (i % 2 ? u"Call "_s : u"Write "_s) + QString::number(i), 10);
    // Even numbers are called "Write" and odd ones "Call", so the search below keeps 30 of the 60
    // nodes.
    seed(nodes);
    loadArea(QSize(900, 600));
    QQuickItem *flick = harness.find(u"boardFlick"_s);
    ASSERT_NE(flick, nullptr);
    const double farRight = flick->property("contentWidth").toDouble() - flick->width();
    // Makes sure that the board is clearly wider than the view; otherwise a return to 0 would
    // prove nothing.
    ASSERT_GT(farRight, 200);
    flick->setProperty("contentX", farRight);
    harness.settle();
    state._searchQuery(u"Write"_s);
    state._notify();
    harness.settle();
    EXPECT_DOUBLE_EQ(flick->property("contentX").toDouble(), 0);
    EXPECT_DOUBLE_EQ(flick->property("contentY").toDouble(), 0);

    // A change that keeps the same search and filters leaves the scroll alone.
    flick->setProperty("contentX", 50.0);
    // Node n0 is one of those the search kept, so selecting it changes neither the filter nor the
    // set of tiles.
    state.selectNode(*state.findNodeById(u"n0"_s));
    harness.settle();
    EXPECT_DOUBLE_EQ(flick->property("contentX").toDouble(), 50);
}

// List mode, and so every narrow window, shows the grouped task list in place of the grid.
TEST_F(BoardView, ListModeShowsTheTaskListInPlaceOfTheGrid)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    QQuickItem *area = loadArea(QSize(600, 700), "boardViewMode: \"list\"");
    QQuickItem *listView = harness.find(u"taskListView"_s);
    ASSERT_NE(listView, nullptr);
    EXPECT_TRUE(listView->isVisible());
    // The grid is not just hidden but absent from the item tree, and the same holds for the list
    // after the switch back. Code that reaches into either view must expect null in the other
    // mode.
    EXPECT_EQ(harness.find(u"boardGrid"_s), nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return harness.find(u"list-row-a"_s) != nullptr; }));
    area->setProperty("boardViewMode", u"canvas"_s);
    harness.settle();
    EXPECT_EQ(harness.find(u"taskListView"_s), nullptr);
    EXPECT_NE(tile(u"a"_s), nullptr);
}

// Three conditions decide on the panel: a selection comes first, then showCompleted, and the
// latter counts only in grid mode.
TEST_F(BoardView, TheCompletedPanelShowsOnlyWithoutSelectionInGridMode)
{
    seed({task(u"a"_s, u"Write the report"_s, 30)});
    QQuickItem *area = loadArea(QSize(1200, 700), "showCompleted: true");
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"completedPanel"; }));
    state.selectNode(*state.findNodeById(u"a"_s));
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"detailPanel"; }));
    // Emits the panel's signal by name, as its close button would. The selection goes, and the
    // completed panel returns because showCompleted is still set.
    QMetaObject::invokeMethod(harness.findObject(u"detailPanel"_s), "closeRequested");
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"completedPanel"; }));
    area->setProperty("boardViewMode", u"list"_s);
    EXPECT_TRUE(harness.waitFor([&] { return panel() == u"noPanel"; }));
    EXPECT_TRUE(harness.find(u"taskListView"_s)->isVisible());
}

// The tiles the grid's repeater has made, counted on the canvas.
int tilesMade(QQuickItem *canvas)
{
    // Counts by name prefix, since the canvas may have other children too. A missing canvas counts
    // as zero tiles, so a test that needs the canvas to exist has to check that separately.
    int made = 0;
    for (QQuickItem *child : canvas ? canvas->childItems() : QList<QQuickItem *>())
        made += child->objectName().startsWith(u"tile-"_s) ? 1 : 0;
    return made;
}

TEST_F(BoardView, AHiddenBoardMakesNoTileAndAShownOneOnlyThoseNearTheView)
{
    QList<Node> nodes;
    for (int i = 0; i < 400; ++i)
        nodes << task(u"n"_s + QString::number(i), u"Task "_s + QString::number(i), 10);
    seed(nodes);
    // The home page keeps the board in a stack of sections; another section is shown first.
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport QtQuick.Layouts\nimport Kirt\n"
                                             "StackLayout {\n    objectName: \"sections\"\n    currentIndex: 1\n"
                                             "    HomeBoardArea { objectName: \"area\" }\n    Item { }\n}\n");
    QQuickItem *sections = harness.load(qml, QSize(900, 600));
    // Stops here when loading failed, as the steps below work on this item.
    ASSERT_NE(sections, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    ASSERT_NE(grid(), nullptr);
    EXPECT_FALSE(grid()->shown());
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(grid()->tileCount(), 0) << "a hidden board is not even laid out";
    EXPECT_EQ(tilesMade(harness.find(u"canvas"_s)), 0);

    // An edit while hidden is caught up when the board is shown.
    state.updateNode(state.findNodeById(u"n0"_s)->copyWith(NodeChanges {.title = u"Renamed"_s}));
    harness.settle();
    // The edit must not trigger a layout either: the count stays 0 until the board is shown.
    EXPECT_EQ(grid()->tileCount(), 0);

    sections->setProperty("currentIndex", 0);
    harness.settle();
    EXPECT_TRUE(grid()->shown());
    EXPECT_EQ(grid()->tileCount(), 400);
    // Comparing this number with rowCount() ties the model to the screen: each row of the model
    // has exactly one item, and no item is left over from an earlier state.
    const int made = tilesMade(harness.find(u"canvas"_s));
    EXPECT_EQ(made, grid()->rowCount());
    EXPECT_GT(made, 0);
    // 900 px show about four columns of five rows; half a screen on either side at most doubles that.
    EXPECT_LE(made, 8 * 5) << "only the tiles in and near the view are made";
    ASSERT_NE(tile(u"n0"_s), nullptr) << "the most urgent tile stands at the left";

    // Hidden again (another section), the grid lets go of its tiles.
    sections->setProperty("currentIndex", 1);
    harness.settle();
    EXPECT_FALSE(grid()->shown());
    EXPECT_EQ(grid()->rowCount(), 0);
    // The rows are gone at once, but the items may outlive them by a turn of the event loop, so
    // their number is waited for.
    EXPECT_TRUE(harness.waitFor([&] { return tilesMade(harness.find(u"canvas"_s)) == 0; }));
}

// A view can be in the tree before it has been given a size. It must make no tiles then, and must
// make them without further help once the size arrives.
TEST_F(BoardView, ABoardOfNoSizeMakesNoTile)
{
    seed({task(u"a"_s, u"Write the report"_s, 30), task(u"b"_s, u"Call back"_s, 10)});
    const QByteArray qml = QByteArrayLiteral("import QtQuick\nimport Kirt\nItem {\n"
                                             "    HomeBoardArea { objectName: \"area\"; width: 0; height: 0 }\n}\n");
    ASSERT_NE(harness.load(qml, QSize(900, 600)), nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    ASSERT_NE(grid(), nullptr);
    EXPECT_EQ(grid()->rowCount(), 0);
    EXPECT_EQ(tilesMade(harness.find(u"canvas"_s)), 0);

    // Nothing but the size changes here, so the two tiles can only come from the resize.
    harness.find(u"area"_s)->setSize(QSizeF(900, 600));
    harness.settle();
    EXPECT_EQ(grid()->rowCount(), 2);
    EXPECT_EQ(tilesMade(harness.find(u"canvas"_s)), 2);
}

// Renders a board with tiles in every state, in both themes and languages; with
// KIRT_SCREENSHOT_DIR set (scripts/screenshots.sh) the pictures are kept for review.
using testing::Look;

// BoardView is already a gtest Test, so the parameter comes from WithParamInterface; TestWithParam
// would bring in the Test base a second time.
class BoardScreenshots : public BoardView, public ::testing::WithParamInterface<Look> {};

TEST_P(BoardScreenshots, TilesInEveryState)
{
    const Look look = GetParam();
    // Loaded before the first item is drawn, so that the pictures do not show a fallback font.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    // Part of the pictures' names, such as "dark-de", which keeps the looks from overwriting each
    // other.
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    Node critical = task(u"crit"_s, u"Submit the tax return"_s, 90);
    critical.deadline = testing::dayAt(now, 0, 0, 1);
    critical.stars = 2;
    Node overripe = task(u"ripe"_s, u"Clean up the backlog of old tickets"_s, 45);
    overripe.dueDate = testing::dayAt(now, -10, 9);
    overripe.deferCount = 4;
    Node paused = task(u"pause"_s, u"Renovate the kitchen"_s, 120);
    paused.hold = true;
    paused.area = u"Home"_s;
    Node big = task(u"big"_s, u"Migrate the billing system to the new provider"_s, 480);
    big.project = u"Platform"_s;
    big.body = u"Plan the **cut-over**, freeze the old system,\n- export the invoices\n- check the totals"_s;
    Node goal = task(u"goal"_s, u"Run a half marathon"_s);
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.goalMode = u"manual"_s;
    // The period runs from 30 days ago to 30 days ahead, so the goal stands at 40 with half of its
    // time gone.
    goal.goalCurrent = 40;
    goal.goalStart = testing::dayAt(now, -30);
    goal.goalEnd = testing::dayAt(now, 30);
    Node parent = task(u"parent"_s, u"Prepare the workshop"_s, 60);
    parent.deadline = testing::dayAt(now, 5, 17);
    Node child1 = task(u"c1"_s, u"Book the room"_s, 15);
    child1.parentId = u"parent"_s;
    Node child2 = task(u"c2"_s, u"Send the invitations"_s, 30);
    child2.parentId = u"parent"_s;
    Node child3 = task(u"c3"_s, u"Print handouts"_s, 15);
    child3.parentId = u"parent"_s;
    // One of the parent's three children is done, which gives its tile partial progress to show.
    child3.status = u"done"_s;
    child3.completedAt = now;
    Node started = task(u"started"_s, u"Review the pull request"_s, 25);
    started.startedAt = now.addSecs(-3600);
    started.recurrenceFreq = u"weekly"_s;
    Node small = task(u"xs"_s, u"Pay the invoice"_s, 5);
    small.dueDate = testing::dayAt(now, 1, 9);
    small.deadline = testing::dayAt(now, 3, 18);
    Node linked = task(u"linked"_s, u"Run 10 km"_s, 70);
    linked.goalId = u"goal"_s;
    linked.dueDate = testing::dayAt(now, 2, 8);
    Node spanish = task(u"spanish"_s, u"Learn Spanish"_s);
    spanish.kind = u"goal"_s;
    spanish.facets = {u"goal"_s};
    spanish.goalMode = u"subtasks"_s;
    QList<Node> notes;
    for (int i = 0; i < 12; ++i) {
        Node note = task(u"note"_s + QString::number(i), u"Vocabulary "_s + QString::number(i));
        note.kind = u"note"_s;
        note.facets = {u"note"_s};
        note.parentId = u"spanish"_s;
        notes << note;
    }
    // The tags have to be created before the nodes are seeded, because the nodes refer to them by
    // the ids the backend gives out. One tile gets two of them and another all five, to show a
    // short and an overlong row.
    QStringList tagIds;
    for (const auto &[tagName, icon] : QList<std::pair<QString, QString>> {{u"taxes"_s, u"receipt"_s}, {u"home"_s, u"house"_s},
             {u"calls"_s, u"phone"_s}, {u"reading"_s, u"book_open"_s}, {u"deep work"_s, u"brain"_s}}) {
        const std::optional<Tag> made = backend.run(state.createTag(tagName, icon));
        ASSERT_TRUE(made.has_value());
        tagIds << made->id;
    }
    critical.tagIds = tagIds.mid(0, 2);
    big.tagIds = tagIds;
    seed(QList<Node> {critical, overripe, paused, big, goal, parent, child1, child2, child3, started, small, linked, spanish}
         + notes);
    // Selected before the area is loaded, so the first picture has the detail panel open and the
    // other tiles dimmed.
    state.selectNode(*state.findNodeById(u"linked"_s));
    loadArea(QSize(1600, 800));
    harness.settle();
    // Waits for the fade to finish, or the picture would catch the tiles at an opacity that
    // changes from run to run.
    EXPECT_TRUE(harness.waitFor([&] { return tile(u"big"_s) && qFuzzyCompare(tile(u"big"_s)->opacity(), 0.35); }));
    // The hint bubble over the board, a hint of its own per picture as each shows once.
    const QString hint = look.dark ? (look.german ? u"hint_first_task"_s : u"hint_zoom_opened"_s)
                                   : (look.german ? u"hint_work_on"_s : u"hint_hard_start"_s);
    state.raiseHint(hint);
    QQuickItem *bubble = harness.find(u"hintBubble"_s);
    ASSERT_NE(bubble, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return bubble->property("progress").toDouble() == 1.0; }));
    // The lower edge of the bubble stands 22 px above the bottom of the 800 px window. The
    // position is read once the bubble's progress has reached 1, as it would still be moving
    // before.
    EXPECT_DOUBLE_EQ(bubble->mapToScene(QPointF(0, bubble->height())).y(), 800 - 22);
    harness.screenshot(u"board-"_s + name);
    // Taken away again so that the pictures that follow show the board without it.
    state.dismissHint(hint);

    state.selectNode(std::nullopt);
    EXPECT_TRUE(harness.waitFor([&] { return tile(u"big"_s) && qFuzzyCompare(tile(u"big"_s)->opacity(), 1.0); }));
    harness.screenshot(u"board-unselected-"_s + name);

    // Empties the grid model directly; the nodes in the state stay as they are.
    grid()->setInput(BoardInput {});
    harness.settle();
    harness.screenshot(u"board-empty-"_s + name);

    // Theme and language are process-wide, so they end on one fixed look whatever the parameter
    // was, and tests that follow do not depend on which picture came last.
    ThemeTokens::instance()->setDarkMode(false);
    TextLookup::instance()->setGerman(true);
}

INSTANTIATE_TEST_SUITE_P(Board, BoardScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
