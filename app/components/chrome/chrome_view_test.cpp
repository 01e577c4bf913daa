/*
 * Drives the home chrome (top bar, filters, rail, bottom bar, user menu) in a QML harness over an
 * AppState and checks what is drawn, which signals come out and what the state becomes. Most tests
 * load a small QML host, click or press keys on items found by objectName, then read properties
 * back; hosts with a calls list collect the emitted signals there. State changes reach the views
 * through a queued notification, so a test calls nextTurn() between changing the state and reading
 * the view. Language, theme and shared preferences belong to the whole process, so the fixture
 * sets them up and puts them back around each test.
 */
#include "board_filter_model.h"
#include "components/auth/brand_marks.h"
#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/modal_focus.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "models/tag.h"
#include "support/device_store.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QFont>
#include <QJsonDocument>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using testing::ViewHarness;

// The chrome over a state with its own device store, in English unless a test says otherwise.
// Every test fails on any QML warning.
class ChromeView : public ::testing::Test {
protected:
    // The members are built before this body runs, so the state exists before prefs becomes the
    // shared store. Data a test puts in the store later has to be loaded explicitly, as
    // storeProjects() and storeTags() do.
    ChromeView()
    {
        setSharedPrefs(&prefs);
        TextLookup::instance()->setGerman(false);
    }
    // Runs while the members are still alive: the harness can still report its warnings, and the
    // shared pointer is cleared before prefs is destroyed. The singletons outlive the test, so
    // language and theme go back to German and light here. The text scale is not among them; a
    // test that changes it restores it itself.
    ~ChromeView() override
    {
        // EXPECT and not ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a destructor.
        EXPECT_EQ(harness.warnings(), QStringList());
        setSharedPrefs(nullptr);
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    // Adds the imports, so a body is just the root object. A load that fails is recorded and
    // returns null; a test that cannot go on without the root wraps the call in ASSERT_NE.
    QQuickItem *load(const QString &body, QSize size)
    {
        const QByteArray qml = "import QtQuick\nimport Kirt\n" + body.toUtf8();
        QQuickItem *root = harness.load(qml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return root;
    }
    // For items that must exist: a missing one fails the test, yet null still comes back to the
    // caller. Where absence is the expected result, use shown() or harness.find(), which do not
    // fail.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Opens a menu by its button and lets a frame lay out the entries it just created.
    void openMenu(const QString &button)
    {
        harness.click(item(button));
        harness.grab();
    }
    // A popup is looked up as a plain object, not as an item. One that has not been created fails
    // the test instead of passing as closed, so a misspelt name cannot satisfy an EXPECT_FALSE.
    bool popupOpen(const QString &name) const
    {
        QObject *popup = harness.findObject(name);
        EXPECT_NE(popup, nullptr) << name.toStdString();
        return popup && popup->property("visible").toBool();
    }
    // Shown: present and visible up to the window.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        // isVisible() already takes the parents into account. The width check also counts an item
        // squeezed to zero as not shown.
        return found && found->isVisible() && found->width() > 0;
    }
    // Needs a host whose root has the objectName root and a calls list. The entries stand in the
    // order the signals fired, and nothing clears them between steps, so later checks see earlier
    // calls too.
    QStringList calls() const { return harness.findObject(u"root"_s)->property("calls").toStringList(); }
    // Lets the state's coalesced notification through, and a frame lay out what it changed
    // (a click aims at where an item is drawn).
    void nextTurn()
    {
        // The second pass gives a turn to work that handlers queued during the first.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }

    // Without a colour the project's color stays unset, which is how tests get a project that has
    // none of its own.
    static Project project(const QString &id, const QString &name, const std::optional<QString> &color = std::nullopt)
    {
        Project project;
        project.id = id;
        project.name = name;
        project.color = color;
        return project;
    }
    // Goes through the store instead of setting the list directly: each project becomes one
    // compact JSON string, the list replaces what the key held, and the state then loads it as it
    // would stored data.
    void storeProjects(const QList<Project> &projects)
    {
        QStringList entries;
        for (const Project &project : projects)
            entries << QString::fromUtf8(QJsonDocument(project.toJson()).toJson(QJsonDocument::Compact));
        prefs.setStringList(state._deviceListKey(u"user_projects"_s, std::nullopt), entries);
        state._loadProjects();
        nextTurn();
    }
    // Like storeProjects(), but tags belong to a workspace: w1 is made the active one and the list
    // is written under w1's key. Both writes must come before the load, which reads the store as
    // it is then.
    void storeTags(const QList<Tag> &tags)
    {
        QStringList entries;
        for (const Tag &tag : tags)
            entries << QString::fromUtf8(QJsonDocument(tag.toJson()).toJson(QJsonDocument::Compact));
        prefs.setString(u"active_workspace_id"_s, u"w1"_s);
        prefs.setStringList(state._deviceListKey(u"user_tags"_s, u"w1"_s), entries);
        state._loadTagsFromPrefs();
        nextTurn();
    }

    // Closes by calling the popup's own method, so it works whatever has the keyboard focus. The
    // settle lets the closing finish before the next click.
    void closePopup(const QString &name)
    {
        QMetaObject::invokeMethod(harness.findObject(name), "close");
        harness.settle();
    }

    // The order matters. prefs needs the directory's path, and destruction runs backwards: the
    // views go first, then the state they read, then the store, and last the directory with its
    // file.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    ViewHarness harness;
};

// Each handler records one word, so a test can check which signals fired and in what order.
// section and boardMode are properties of the root, so a test can switch them on a bar that is
// already loaded. The notes query is fixed, so an edit in that field starts from "meeting notes".
const QString topBarHost = uR"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    property string section: "canvas"
    property string boardMode: "canvas"
    function record(call) { root.calls = root.calls.concat([call]) }
    HomeTopBar {
        objectName: "bar"
        width: root.width
        section: root.section
        boardMode: root.boardMode
        notesQuery: "meeting notes"
        onQuickCapture: root.record("quick")
        onCreateNode: root.record("form")
        onNewNote: root.record("note")
        onOpenInbox: root.record("inbox")
        onNotesSearchEdited: text => root.record("notes:" + text)
        onOpenSettings: key => root.record("settings:" + key)
    }
}
)"_s;

struct WidthCase {
    const char *name;
    int width;
    bool compact;
    // Expected width of the search slot in pixels. 0 means no exact value: a bar that is not
    // compact then just has to give it more than 100.
    double slot;
};

class TopBarWidth : public ChromeView, public ::testing::WithParamInterface<WidthCase> {};

// One flag decides the whole set: compact hides the icon, undo, redo and the create label and
// shows the user menu, while title, search and create button stay at every width.
TEST_P(TopBarWidth, CompactDropsIconUndoAndRedoForTheUserMenu)
{
    const WidthCase &c = GetParam();
    ASSERT_NE(load(topBarHost, QSize(c.width, 140)), nullptr);
    EXPECT_EQ(shown(u"sectionIcon"_s), !c.compact);
    EXPECT_EQ(shown(u"undoButton"_s), !c.compact);
    EXPECT_EQ(shown(u"redoButton"_s), !c.compact);
    EXPECT_EQ(shown(u"topBarUserMenu"_s), c.compact);
    EXPECT_TRUE(shown(u"sectionTitle"_s)) << "no workspace is loaded, so the title shows";
    EXPECT_TRUE(shown(u"boardSearch"_s));
    EXPECT_TRUE(shown(u"createButton"_s));
    EXPECT_EQ(item(u"createLabel"_s)->isVisible(), !c.compact);
    // The medium slot is the field's share of what the actions leave.
    if (c.slot > 0)
        EXPECT_DOUBLE_EQ(item(u"searchSlot"_s)->width(), c.slot);
    else if (!c.compact)
        EXPECT_GT(item(u"searchSlot"_s)->width(), 100);
}

// 719 and 720 lie on the two sides of the compact switch. At 720 the slot depends on what the
// actions leave, so it gets the lower bound, and at 1100 it has its fixed 340. gtest appends the
// name to the test's name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Chrome, TopBarWidth,
                         ::testing::Values(WidthCase {"Compact719", 719, true, 0}, WidthCase {"Medium720", 720, false, 0},
                                           WidthCase {"Wide1100", 1100, false, 340}),
                         [](const auto &info) { return std::string(info.param.name); });

// In a wide bar the empty slot keeps its 340 pixels, so the layout does not shift between
// sections. In a medium bar that space is given up.
TEST_F(ChromeView, SectionsWithoutSearchKeepTheWideSlotEmptyAndDropItWhenMedium)
{
    QQuickItem *root = load(topBarHost, QSize(1280, 80));
    root->setProperty("section", u"band"_s);
    harness.grab();
    EXPECT_TRUE(shown(u"createButton"_s));
    EXPECT_FALSE(shown(u"boardSearch"_s));
    EXPECT_FALSE(shown(u"notesSearch"_s));
    EXPECT_DOUBLE_EQ(item(u"searchSlot"_s)->width(), 340);

    root->setProperty("section", u"velocity"_s);
    harness.grab();
    EXPECT_FALSE(shown(u"createButton"_s));
    EXPECT_EQ(item(u"sectionTitle"_s)->property("text").toString(), u"Insights"_s);

    // 900 is above the compact border and below the wide layout. The views follow a window resize
    // later, so the check waits instead of reading at once.
    harness.window()->resize(900, 80);
    EXPECT_TRUE(harness.waitFor([&] { return !item(u"searchSlot"_s)->isVisible(); }));
}

// A start that opens on a section without search, then moves to the board, gets a live search
// field at once: the group widths follow the section, not only a resize.
TEST_F(ChromeView, BoardSearchGetsItsWidthWhenTheSectionTurnsToTheBoard)
{
    // The section has to be without search at the moment the bar is created. Setting the property
    // after loading would be too late, so the host's text is changed.
    QString startsOnThePlan = topBarHost;
    startsOnThePlan.replace(u"property string section: \"canvas\""_s, u"property string section: \"band\""_s);
    // If the host's wording changes, replace() finds nothing and the bar would start on the board.
    // This stops the test before it checks the wrong start.
    ASSERT_NE(startsOnThePlan, topBarHost);
    QQuickItem *root = load(startsOnThePlan, QSize(1280, 80));
    harness.grab();
    EXPECT_FALSE(shown(u"boardSearch"_s));
    root->setProperty("section", u"canvas"_s);
    harness.grab();
    ASSERT_TRUE(shown(u"boardSearch"_s));
    EXPECT_GT(item(u"boardSearch"_s)->width(), 100);
    EXPECT_DOUBLE_EQ(item(u"searchSlot"_s)->width(), 340);
}

// The UI scale reaches the top bar: its title is the 15 px title style, 18 px at scale 1.2, in the
// theme's family.
TEST_F(ChromeView, TopBarTitleFollowsTheUiScale)
{
    QQuickItem *root = load(topBarHost, QSize(1280, 80));
    root->setProperty("section", u"velocity"_s);
    harness.grab();
    // Reads the font anew on each call, since a copy taken before the scale change would keep the
    // old size.
    const auto titleFont = [&] { return item(u"sectionTitle"_s)->property("font").value<QFont>(); };
    EXPECT_EQ(titleFont().pixelSize(), 15);
    ThemeTokens::instance()->setTextScale(1.2);
    harness.settle();
    // 15 × 1.2 = 18.
    EXPECT_EQ(titleFont().pixelSize(), 18);
    EXPECT_EQ(titleFont().family(), ThemeTokens::instance()->fontFamily());
    // ThemeTokens is shared by the whole process and the fixture does not reset the scale, so
    // without this line later tests would be laid out at 1.2.
    ThemeTokens::instance()->setTextScale(1.0);
}

// Sorted by title, so a test compares which tasks pass the filters and does not depend on how they
// rank.
QStringList rankedTitles(const AppState &state)
{
    QStringList titles;
    for (const Node *node : state.rankedRootNodes())
        titles << node->title;
    titles.sort();
    return titles;
}

TEST_F(ChromeView, UndoAndRedoButtonsTakeTheBoardsStepsAndRestWithoutOne)
{
    testing::TestClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    // Placing the nodes directly leaves no undo step, which the check on the resting button relies
    // on. The step comes from updateNode() below.
    state._nodes({testing::openTask(u"Buy milk"_s, clock.now())});
    nextTurn();
    load(topBarHost, QSize(1280, 80));
    EXPECT_TRUE(item(u"undoButton"_s)->property("pressAction").isNull()) << "nothing to undo yet";

    // A copy: the state keeps the old title until updateNode() receives the edited node.
    Node edited = state.nodes().first();
    edited.title = u"Buy oat milk"_s;
    state.updateNode(edited);
    nextTurn();
    ASSERT_TRUE(state.canUndo());
    harness.click(item(u"undoButton"_s));
    nextTurn();
    EXPECT_EQ(state.nodes().first().title, u"Buy milk"_s);
    ASSERT_TRUE(state.canRedo());
    harness.click(item(u"redoButton"_s));
    nextTurn();
    EXPECT_EQ(state.nodes().first().title, u"Buy oat milk"_s);
}

// The clock stands still unless the test advances it, so the pause can be checked to the
// millisecond. Keys go in at 0, 100 and 200 ms, and the query arrives at 350, which is 150 ms
// after the last key.
TEST_F(ChromeView, BoardSearchAppliesTheWholeTextAfterAPauseAndComesBackAfterTheNotes)
{
    testing::TestClock clock(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    state._nodes({testing::openTask(u"Buy milk"_s, clock.now()), testing::openTask(u"Bake bread"_s, clock.now())});
    nextTurn();
    QQuickItem *root = load(topBarHost, QSize(1280, 80));
    EXPECT_EQ(rankedTitles(state), QStringList({u"Bake bread"_s, u"Buy milk"_s}));

    harness.click(item(u"searchInput"_s));
    harness.press(Qt::Key_M);
    clock.advance(100ms);
    harness.press(Qt::Key_I);
    clock.advance(100ms);
    // Each key restarts the pause, so nothing has reached the ranking yet.
    EXPECT_EQ(state.searchQuery(), QString());
    EXPECT_EQ(rankedTitles(state).size(), 2);
    harness.press(Qt::Key_L);
    harness.press(Qt::Key_K);
    // One millisecond short of the pause: still nothing. The next single millisecond completes the
    // 150 and applies all four letters in one go.
    clock.advance(149ms);
    EXPECT_EQ(state.searchQuery(), QString());
    clock.advance(1ms);
    EXPECT_EQ(state.searchQuery(), u"milk"_s);
    EXPECT_EQ(rankedTitles(state), QStringList({u"Buy milk"_s}));

    root->setProperty("section", u"notes"_s);
    harness.grab();
    EXPECT_FALSE(shown(u"boardSearch"_s));
    EXPECT_EQ(item(u"notesSearch"_s)->property("text").toString(), u"meeting notes"_s);
    // The notes field is the one on show now, so this name finds its input. Backspace takes the
    // last letter off "meeting notes", and the edit is reported at once, without the board
    // search's pause.
    harness.click(item(u"searchInput"_s));
    harness.press(Qt::Key_Backspace);
    EXPECT_EQ(calls(), QStringList({u"notes:meeting note"_s}));
    EXPECT_EQ(state.searchQuery(), u"milk"_s) << "the notes search is its own";

    root->setProperty("section", u"canvas"_s);
    harness.grab();
    // The board's text comes back as it was, untouched by the typing in the notes field.
    EXPECT_EQ(item(u"boardSearch"_s)->property("text").toString(), u"milk"_s);
}

TEST_F(ChromeView, SyncBadgeTakesNoSpaceOnlineAndShowsTheCountWhenPending)
{
    load(topBarHost, QSize(1280, 80));
    QQuickItem *badge = item(u"syncBadge"_s);
    // The test writes to the badge's own model, so no real sync or lost connection has to be
    // staged.
    QObject *model = badge->property("model").value<QObject *>();
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(badge->isVisible());
    EXPECT_EQ(badge->implicitWidth(), 0);

    // The badge caps its text, so 100 reads "99+", while the tooltip still gives the exact number.
    model->setProperty("pendingCount", 100);
    harness.settle();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->implicitWidth(), 44);
    EXPECT_TRUE(item(u"syncCount"_s)->isVisible());
    EXPECT_EQ(model->property("countText").toString(), u"99+"_s);
    EXPECT_EQ(model->property("tooltip").toString(), u"100 changes pending"_s);

    // Being offline is enough to show the badge. With nothing pending the number is hidden and the
    // tooltip explains the missing connection instead.
    model->setProperty("pendingCount", 0);
    model->setProperty("offline", true);
    harness.settle();
    EXPECT_TRUE(badge->isVisible());
    EXPECT_FALSE(item(u"syncCount"_s)->isVisible());
    EXPECT_EQ(model->property("tooltip").toString(), u"No connection. Changes will be saved once you are back online."_s);
}

TEST_F(ChromeView, CreateButtonRunsTheStoredModeAndRemembersAChoice)
{
    load(topBarHost, QSize(1280, 80));
    QObject *bar = harness.findObject(u"bar"_s)->property("model").value<QObject *>();
    EXPECT_EQ(bar->property("createLabel").toString(), u"Quick capture"_s);
    EXPECT_EQ(bar->property("createTooltip").toString(), u"Quick capture · N or Ctrl+K"_s);
    harness.click(item(u"createPrimary"_s));
    EXPECT_EQ(calls(), QStringList({u"quick"_s}));

    openMenu(u"createArrow"_s);
    EXPECT_TRUE(popupOpen(u"createMenu"_s));
    // Choosing an entry does three things at once: it closes the menu, runs the action and stores
    // the mode for the main button's next press.
    harness.click(item(u"createEntry_form"_s));
    EXPECT_FALSE(popupOpen(u"createMenu"_s));
    EXPECT_EQ(calls(), QStringList({u"quick"_s, u"form"_s}));
    EXPECT_EQ(state.lastCreateMode(), u"form"_s);
    EXPECT_EQ(prefs.getString(u"last_create_mode"_s), u"form"_s);
    // The label follows the state's notification, so it changes a turn after the click.
    nextTurn();
    EXPECT_EQ(bar->property("createLabel").toString(), u"New task"_s);
    EXPECT_EQ(bar->property("createTooltip").toString(), QString());

    // Choosing the current mode runs it again without storing it again.
    prefs.setString(u"last_create_mode"_s, u"untouched"_s);
    openMenu(u"createArrow"_s);
    harness.click(item(u"createEntry_form"_s));
    EXPECT_EQ(calls().last(), u"form"_s);
    // A second store would have replaced this marker with "form".
    EXPECT_EQ(prefs.getString(u"last_create_mode"_s), u"untouched"_s);
}

TEST_F(ChromeView, AnUnknownStoredModeActsAsQuickCapture)
{
    // Saving is a task, so it is run to its end before the bar loads and reads the mode.
    testing::runTask(state.setLastCreateMode(u"sketch"_s));
    load(topBarHost, QSize(1280, 80));
    QObject *bar = harness.findObject(u"bar"_s)->property("model").value<QObject *>();
    // "sketch" matches no entry, so the bar selects quick capture, and the main button acts on
    // that selection.
    EXPECT_EQ(bar->property("createSelected").toString(), u"quick"_s);
    harness.click(item(u"createPrimary"_s));
    EXPECT_EQ(calls(), QStringList({u"quick"_s}));
}

TEST_F(ChromeView, NotesSectionCreatesANoteInTheNoteColour)
{
    QQuickItem *root = load(topBarHost, QSize(1280, 80));
    root->setProperty("section", u"notes"_s);
    harness.grab();
    // Notes have a single way to be created, so there is no menu to open, and the main button
    // reports a note whatever create mode is stored.
    EXPECT_FALSE(shown(u"createArrow"_s));
    EXPECT_EQ(item(u"createButton"_s)->property("fillColor").value<QColor>(), state.noteColor());
    harness.click(item(u"createPrimary"_s));
    EXPECT_EQ(calls(), QStringList({u"note"_s}));
}

// The project switcher's settings request is recorded, since its menu has a manage entry that a
// test clicks. The tag switcher is read through its model and the state.
const QString filterHost = uR"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    HomeProjectFilterSwitcher {
        objectName: "projects"
        x: 10; y: 10
        onOpenSettings: key => root.calls = root.calls.concat(["settings:" + key])
    }
    HomeTagFilterSwitcher { objectName: "tags"; x: 300; y: 10 }
}
)"_s;

// Follows the label through its three forms: none chosen gives "All projects", one gives its name,
// two or more a count.
TEST_F(ChromeView, ProjectRowsToggleWithTheMenuOpenAndAllClears)
{
    storeProjects({project(u"p1"_s, u"Garden"_s, u"#22AA55"_s), project(u"p2"_s, u"Work"_s)});
    load(filterHost, QSize(700, 420));
    QObject *model = harness.findObject(u"projects"_s)->property("model").value<QObject *>();
    EXPECT_EQ(model->property("label").toString(), u"All projects"_s);

    openMenu(u"projectFilterButton"_s);
    ASSERT_TRUE(popupOpen(u"projectFilterMenu"_s));
    harness.click(item(u"filterRow_p1"_s));
    EXPECT_TRUE(popupOpen(u"projectFilterMenu"_s)) << "a row keeps the menu open";
    EXPECT_TRUE(item(u"filterRow_p1"_s)->property("checked").toBool());
    EXPECT_EQ(model->property("label").toString(), u"Garden"_s);
    harness.click(item(u"filterRow_p2"_s));
    EXPECT_EQ(model->property("label").toString(), u"2 projects"_s);
    // Work has no colour of its own and still gets a dot, so the dots match the number of chosen
    // projects.
    EXPECT_EQ(model->property("dotColors").toList().size(), 2);

    // Unlike a project row, the "all" entry closes the menu as it clears the choice.
    harness.click(item(u"filter_all"_s));
    EXPECT_FALSE(popupOpen(u"projectFilterMenu"_s));
    EXPECT_EQ(model->property("label").toString(), u"All projects"_s);

    openMenu(u"projectFilterButton"_s);
    harness.click(item(u"filter_manage"_s));
    EXPECT_EQ(calls(), QStringList({u"settings:projects"_s}));
}

TEST_F(ChromeView, TodayToggleShowsTheCapacityOutlineWhileTheFeatureIsOn)
{
    // A future rail day keeps the whole work window free, whatever the time of the run.
    testing::TestClock clock {state.railDay().addDays(-1)};
    // One task has a 30 minute estimate and the other has none. A task without an estimate is not
    // counted, so the expected count is 1 and not 2.
    state._nodes({testing::estimatedTask(u"fits"_s, 30), testing::estimatedTask(u"no-estimate"_s)});
    load(u"HomeSectionHeader { width: 1400 }"_s, QSize(1400, 60));
    ASSERT_TRUE(shown(u"toggle_today"_s));
    QQuickItem *today = item(u"toggle_today"_s);
    EXPECT_FALSE(today->property("active").toBool());
    // The fitting task is already in the state, but the count stays at 0 until the toggle is
    // switched on.
    EXPECT_EQ(today->property("count").toInt(), 0);

    harness.click(today);
    nextTurn();
    EXPECT_TRUE(state.showTodayCapacityOutline());
    // Looked up again, because the item held from before the change need not be the one now on
    // show.
    today = item(u"toggle_today"_s);
    EXPECT_TRUE(today->property("active").toBool());
    EXPECT_EQ(today->property("count").toInt(), 1) << "the one task that fits";
    EXPECT_TRUE(state.isNodeFittingToday(u"fits"_s));

    state.setShowTodayCapacityOutline(false);
    nextTurn();
    EXPECT_FALSE(shown(u"toggle_today"_s)) << "no toggle while the feature is off";
    EXPECT_FALSE(state.showTodayCapacityOutline());
}

// The icon tells how many are chosen: a single tag lends its own icon, while none or several fall
// back to the generic one.
TEST_F(ChromeView, TwoTagsShowTheCountTextAndClearReturnsToAllTags)
{
    Tag urgent;
    urgent.id = u"t1"_s;
    urgent.name = u"Urgent"_s;
    urgent.icon = u"flame"_s;
    Tag home;
    home.id = u"t2"_s;
    home.name = u"Home"_s;
    storeTags({urgent, home});
    load(filterHost, QSize(700, 420));
    QObject *model = harness.findObject(u"tags"_s)->property("model").value<QObject *>();
    // Read before anything is chosen, as the reference for the two comparisons below.
    const QString genericIcon = model->property("leadingIcon").toString();
    state.toggleTagFilter(u"t1"_s);
    nextTurn();
    EXPECT_EQ(model->property("label").toString(), u"Urgent"_s);
    EXPECT_NE(model->property("leadingIcon").toString(), genericIcon);
    state.toggleTagFilter(u"t2"_s);
    nextTurn();
    EXPECT_EQ(model->property("label").toString(), u"2 tags"_s);
    EXPECT_EQ(model->property("leadingIcon").toString(), genericIcon);
    harness.click(item(u"tagFilterClear"_s));
    // A menu opened by mistake would be visible after this frame, so the next check would notice
    // it.
    harness.grab();
    EXPECT_FALSE(popupOpen(u"tagFilterMenu"_s)) << "the clear button only clears";
    nextTurn();
    EXPECT_TRUE(state.tagFilters().isEmpty());
    EXPECT_EQ(model->property("label").toString(), u"All tags"_s);
    EXPECT_FALSE(item(u"tagFilterClear"_s)->isVisible());
}

// Uses the models alone, without a view. The day plan and the board keep separate filters for
// projects and for tags, so a toggle on one side must leave the other as it was.
TEST_F(ChromeView, DayPlanRowsActOnTheDayPlansFilterAndBoardRowsOnTheBoards)
{
    BoardFilterModel dayPlan;
    dayPlan.setDayPlan(true);
    dayPlan.toggle(u"p1"_s);
    BoardFilterModel tags;
    // Without setKind() a model works on projects, as the first one and the board's show.
    tags.setKind(u"tag"_s);
    tags.setDayPlan(true);
    tags.toggle(u"t1"_s);
    EXPECT_EQ(state.dayPlanProjectFilters(), QSet<QString>({u"p1"_s}));
    EXPECT_EQ(state.dayPlanTagFilters(), QSet<QString>({u"t1"_s}));
    EXPECT_TRUE(state.projectFilters().isEmpty());
    EXPECT_TRUE(state.tagFilters().isEmpty());

    BoardFilterModel board;
    board.toggle(u"p2"_s);
    EXPECT_EQ(state.projectFilters(), QSet<QString>({u"p2"_s}));
    EXPECT_EQ(state.dayPlanProjectFilters(), QSet<QString>({u"p1"_s}));
    // The day plan's model still reports its own choice after the board's has changed.
    EXPECT_EQ(dayPlan.chosen(), QStringList({u"p1"_s}));
}

TEST_F(ChromeView, EmptyProjectListOffersOnlyTheInertEntryAndManage)
{
    load(filterHost, QSize(700, 420));
    QObject *model = harness.findObject(u"projects"_s)->property("model").value<QObject *>();
    // With no project at all the label is the plain word, not "All projects", as there is nothing
    // to filter by.
    EXPECT_EQ(model->property("label").toString(), u"Projects"_s);
    EXPECT_EQ(model->property("tooltip").toString(), u"No project yet"_s);
    openMenu(u"projectFilterButton"_s);
    EXPECT_TRUE(shown(u"filterEmpty"_s));
    // harness.find() is used because the entry must be missing, and item() would fail the test on
    // that.
    EXPECT_EQ(harness.find(u"filter_all"_s), nullptr);
}

const QString railHost = uR"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    property string section: "canvas"
    property string boardMode: "canvas"
    function record(call) { root.calls = root.calls.concat([call]) }
    HomeSectionRail {
        objectName: "rail"
        height: root.height
        section: root.section
        boardMode: root.boardMode
        onBoard: root.record("board")
        onList: root.record("list")
        onNotes: root.record("notes")
        onInsights: root.record("insights")
        onDayPlan: root.record("band")
        onHelp: root.record("help")
        onAdmin: root.record("admin")
        onOpenSettings: key => root.record("settings:" + key)
    }
}
)"_s;

// The stored order names two entries out of five. Those come first as stored, and the others
// follow in their usual order: day plan, list, insights.
TEST_F(ChromeView, RailFollowsTheStoredOrderAndTheSwitches)
{
    state.setNavOrder({u"notes"_s, u"board"_s});
    nextTurn();
    load(railHost, QSize(300, 640));
    const QStringList order {u"rail_notes"_s, u"rail_board"_s, u"rail_band"_s, u"rail_list"_s, u"rail_insights"_s};
    // Compares each entry with the one before it, in scene coordinates, so the result holds even
    // if the entries have different parents.
    for (qsizetype i = 1; i < order.size(); ++i)
        EXPECT_LT(item(order[i - 1])->mapToScene({0, 0}).y(), item(order[i])->mapToScene({0, 0}).y()) << order[i].toStdString();
    EXPECT_TRUE(item(u"rail_board"_s)->property("selected").toBool());

    harness.click(item(u"rail_notes"_s));
    harness.click(item(u"rail_settings"_s));
    EXPECT_EQ(calls(), QStringList({u"notes"_s, u"settings:general"_s}));

    state.setEnableListView(false);
    nextTurn();
    // A switched-off section leaves the rail altogether instead of staying as a hidden entry.
    EXPECT_EQ(harness.find(u"rail_list"_s), nullptr);
}

// The labels name what a click will do, not the present state: "Dark mode" shows while the theme
// is light.
TEST_F(ChromeView, RailModeEntryFlipsTheModeAndItsLabel)
{
    load(railHost, QSize(300, 640));
    QQuickItem *mode = item(u"rail_mode"_s);
    EXPECT_EQ(mode->property("label").toString(), u"Dark mode"_s);
    harness.click(mode);
    nextTurn();
    EXPECT_TRUE(state.isDarkMode());
    EXPECT_EQ(item(u"rail_mode"_s)->property("label").toString(), u"Light mode"_s);

    harness.click(item(u"rail_expand"_s));
    nextTurn();
    EXPECT_TRUE(state.navExpanded());
    EXPECT_EQ(item(u"rail_expand"_s)->property("label").toString(), u"Collapse menu"_s);
}

TEST_F(ChromeView, RailShowsTheBrandMarkCentredThenAtTheLeft)
{
    load(railHost, QSize(300, 640));
    QQuickItem *rail = item(u"rail"_s);
    QQuickItem *mark = item(u"railMark"_s);
    // Checks the item's type, so a picture or a text with the same name would not pass.
    ASSERT_NE(qobject_cast<KirtMarkItem *>(mark), nullptr) << "the product's own mark";
    EXPECT_EQ(mark->width(), 28);
    EXPECT_EQ(mark->height(), 28);
    EXPECT_EQ(mark->property("color").value<QColor>(), state.primaryColor());
    // The mark is 28 wide, so its point at x = 14 is its centre, and that must fall on the middle
    // of the collapsed rail.
    EXPECT_DOUBLE_EQ(mark->mapToItem(rail, {14, 0}).x(), rail->width() / 2);

    state.setNavExpanded(true);
    nextTurn();
    EXPECT_EQ(mark->mapToItem(rail, {0, 0}).x(), 16) << "6 px inside the expanded column's 10 px margin";
}

// The open section is help, which sits inside the More menu, so the More button is the one marked
// as selected.
TEST_F(ChromeView, BottomBarMoreMenuOpensSettingsHelpAndMode)
{
    load(uR"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    HomeBottomNav {
        objectName: "nav"
        anchors.bottom: parent.bottom
        width: root.width
        section: "help"
        onList: root.calls = root.calls.concat(["list"])
        onHelp: root.calls = root.calls.concat(["help"])
        onOpenSettings: key => root.calls = root.calls.concat(["settings:" + key])
    }
}
)"_s, QSize(700, 400));
    EXPECT_TRUE(item(u"bottom_more"_s)->property("selected").toBool());
    EXPECT_FALSE(item(u"bottom_list"_s)->property("selected").toBool());
    harness.click(item(u"bottom_list"_s));
    // The menu closes with each choice, so it has to be opened again for the next entry.
    openMenu(u"bottom_more"_s);
    ASSERT_TRUE(popupOpen(u"moreMenu"_s));
    harness.click(item(u"more_settings"_s));
    EXPECT_FALSE(popupOpen(u"moreMenu"_s));
    openMenu(u"bottom_more"_s);
    harness.click(item(u"more_help"_s));
    EXPECT_EQ(calls(), QStringList({u"list"_s, u"settings:general"_s, u"help"_s}));
}

TEST_F(ChromeView, UnreadDotAppearsWithoutRebuildingTheButton)
{
    load(u"ChatBubbleButton { objectName: \"bubble\"; x: 40; y: 40 }"_s, QSize(200, 200));
    // Kept for the pointer comparison at the end: a rebuilt button would be another object, even
    // though it looked the same.
    QQuickItem *button = item(u"chatButton"_s);
    EXPECT_FALSE(item(u"unreadDot"_s)->isVisible());
    // Sets the flag on the model itself, so no message has to arrive.
    item(u"bubble"_s)->property("model").value<QObject *>()->setProperty("unread", true);
    harness.settle();
    EXPECT_TRUE(item(u"unreadDot"_s)->isVisible());
    EXPECT_EQ(item(u"unreadDot"_s)->width(), 12);
    EXPECT_EQ(item(u"chatButton"_s), button);
}

TEST_F(ChromeView, UserMenuFallsBackAndAsksAGuestBeforeSigningOut)
{
    load(uR"(
Item {
    id: root
    objectName: "root"
    property var calls: []
    HomeUserMenu {
        objectName: "user"
        x: 10; y: 10
        onCreateAccount: root.calls = root.calls.concat(["create"])
        onOpenSettings: key => root.calls = root.calls.concat(["settings:" + key])
    }
}
)"_s, QSize(400, 400));
    QObject *model = harness.findObject(u"user"_s)->property("model").value<QObject *>();
    // Nobody is signed in, so the name falls back to "User" and the initial is its first letter.
    EXPECT_EQ(item(u"userInitial"_s)->property("text").toString(), u"U"_s);
    EXPECT_EQ(harness.findObject(u"userMenuName"_s), nullptr) << "the entries wait for the menu's first opening";
    EXPECT_EQ(harness.findObject(u"guestSignOutDialog"_s), nullptr) << "and the guest's question for its first asking";
    openMenu(u"userButton"_s);
    ASSERT_TRUE(popupOpen(u"userMenu"_s));
    EXPECT_EQ(item(u"userMenuName"_s)->property("text").toString(), u"User"_s);
    EXPECT_EQ(item(u"userMenuSecondLine"_s)->property("text").toString(), u"name@example.com"_s);
    EXPECT_EQ(harness.find(u"userMenuVersion"_s), nullptr) << "no version is loaded";
    harness.click(item(u"userMenu_account"_s));
    EXPECT_EQ(calls(), QStringList({u"settings:account"_s}));

    model->setProperty("guest", true);
    harness.grab();
    // The button reads the session again as it opens the menu; here the guest flag is the test's.
    QMetaObject::invokeMethod(harness.findObject(u"user"_s)->property("menu").value<QObject *>(), "open");
    // Lets a frame lay out the entries, as openMenu() does after its click, so the click below
    // finds them in place.
    harness.grab();
    ASSERT_TRUE(popupOpen(u"userMenu"_s));
    EXPECT_EQ(item(u"userMenuName"_s)->property("text").toString(), u"Guest"_s);
    harness.click(item(u"userMenu_create_account"_s));
    EXPECT_EQ(calls().last(), u"create"_s);

    // Attached before the sign-out entry is clicked, so no emission can be missed. The model is
    // known here as a plain QObject, hence the signal given by its text.
    QSignalSpy signedOut(model, SIGNAL(signedOut()));
    QMetaObject::invokeMethod(harness.findObject(u"user"_s)->property("menu").value<QObject *>(), "open");
    harness.grab();
    harness.click(item(u"userMenu_logout"_s));
    ASSERT_TRUE(popupOpen(u"guestSignOutDialog"_s));
    harness.click(item(u"guestStay"_s));
    EXPECT_FALSE(popupOpen(u"guestSignOutDialog"_s));
    // A sign-out that was merely queued would arrive in this turn, so the zero below also covers a
    // late one.
    nextTurn();
    EXPECT_EQ(signedOut.count(), 0);
}

// Every menu of the chrome is the one popup menu: Down and Up move through its entries and wrap,
// Enter runs the entry the keys are on, Escape closes, and no menu counts as a dialog.
struct MenuCase {
    const char *name;
    // A short key that the test turns into one of the QML hosts. "user", "bar" and "nav" have
    // their own, and any other value means the filter host.
    const char *host;
    QSize size;
    const char *opener;
    const char *menu;
};

const QString userMenuHost = uR"(
Item {
    HomeUserMenu { objectName: "user"; x: 10; y: 10 }
}
)"_s;
const QString bottomNavHost = uR"(
Item {
    id: root
    HomeBottomNav { objectName: "nav"; anchors.bottom: parent.bottom; width: root.width; section: "help" }
}
)"_s;

// Asks a menu for its key position and entries through the menu's own QML functions, so the same
// checks work for every menu in the list.
class MenuKeys : public ChromeView, public ::testing::WithParamInterface<MenuCase> {
protected:
    int currentIndex(QObject *menu)
    {
        // A QML function without declared types returns its value as a QVariant, so the result is
        // fetched as one and converted afterwards.
        QVariant index;
        QMetaObject::invokeMethod(menu, "currentIndex", Q_RETURN_ARG(QVariant, index));
        return index.toInt();
    }
    // The entries in the order the keys visit them, so an index from currentIndex() can be used on
    // this list.
    QList<QObject *> entries(QObject *menu)
    {
        QVariant list;
        QMetaObject::invokeMethod(menu, "menuEntries", Q_RETURN_ARG(QVariant, list));
        QList<QObject *> found;
        for (const QVariant &entry : list.toList())
            found << entry.value<QObject *>();
        return found;
    }
};

TEST_P(MenuKeys, ArrowsMoveEnterRunsAndEscapeCloses)
{
    const MenuCase c = GetParam();
    // Projects and tags are stored for every case, though just the two filter menus need them:
    // without them those menus would lack the rows the keys move through.
    storeProjects({project(u"p1"_s, u"Garden"_s, u"#22AA55"_s), project(u"p2"_s, u"Work"_s)});
    Tag urgent;
    urgent.id = u"t1"_s;
    urgent.name = u"urgent"_s;
    Tag home;
    home.id = u"t2"_s;
    home.name = u"home"_s;
    storeTags({urgent, home});
    const QString host = QString::fromUtf8(c.host);
    load(host == u"user" ? userMenuHost : host == u"bar" ? topBarHost : host == u"nav" ? bottomNavHost : filterHost, c.size);
    const QString menuName = QString::fromUtf8(c.menu);

    openMenu(QString::fromUtf8(c.opener));
    ASSERT_TRUE(popupOpen(menuName));
    harness.settle();
    EXPECT_EQ(ModalFocus::instance()->depth(), 0) << "a menu is no dialog";
    QObject *menu = harness.findObject(menuName);
    const QList<QObject *> list = entries(menu);
    // The steps below need an entry 0 and a different entry 1. The run stops here because list[0]
    // is read directly.
    ASSERT_GE(list.size(), 2);
    // Opening by mouse puts the keys on no entry, so the first Down lands on 0 and not on 1.
    EXPECT_EQ(currentIndex(menu), -1);
    harness.press(Qt::Key_Down);
    EXPECT_EQ(currentIndex(menu), 0);
    EXPECT_TRUE(list[0]->property("visualFocus").toBool()) << "the entry shows where the keys are";
    harness.press(Qt::Key_Down);
    EXPECT_EQ(currentIndex(menu), 1);
    // The first Up goes from 1 to 0 and the second wraps to the last entry.
    harness.press(Qt::Key_Up);
    harness.press(Qt::Key_Up);
    EXPECT_EQ(currentIndex(menu), list.size() - 1) << "Up from the first entry wraps to the last";
    harness.press(Qt::Key_Down);
    EXPECT_EQ(currentIndex(menu), 0) << "Down from the last entry wraps to the first";
    harness.press(Qt::Key_Escape);
    EXPECT_FALSE(popupOpen(menuName));

    openMenu(QString::fromUtf8(c.opener));
    ASSERT_TRUE(popupOpen(menuName));
    harness.press(Qt::Key_Down);
    // The entries are asked for again after reopening, so the spy watches an object of the menu
    // now open. The single Down has put the keys on entry 0, which Enter must click exactly once.
    QSignalSpy clicked(entries(menu).value(0), SIGNAL(clicked()));
    harness.press(Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 1);
    // Some entries close their menu and others, such as the project rows, keep it open, so it is
    // closed here if needed before the final depth check.
    if (popupOpen(menuName))
        closePopup(menuName);
    EXPECT_EQ(ModalFocus::instance()->depth(), 0);
}

// "filters" is none of the three named hosts, so both filter menus load the shared filter host.
INSTANTIATE_TEST_SUITE_P(Chrome, MenuKeys, ::testing::Values(
    MenuCase {"user", "user", QSize(400, 400), "userButton", "userMenu"},
    MenuCase {"create", "bar", QSize(1280, 400), "createArrow", "createMenu"},
    MenuCase {"project", "filters", QSize(700, 420), "projectFilterButton", "projectFilterMenu"},
    MenuCase {"tag", "filters", QSize(700, 420), "tagFilterButton", "tagFilterMenu"},
    MenuCase {"more", "nav", QSize(700, 400), "bottom_more", "moreMenu"}),
    [](const auto &info) { return std::string(info.param.name); });

// The chrome around an empty board at the three widths, with a menu open, in both themes and
// languages. With KIRT_SCREENSHOT_DIR set (scripts/screenshots.sh) the pictures are kept.
using testing::Look;

class ChromeScreenshots : public ChromeView, public ::testing::WithParamInterface<Look> {};

// The assertions here are light, as the pictures are the real result: each load must work, give a
// non-empty frame and, through the fixture, raise no QML warning.
TEST_P(ChromeScreenshots, HomeChromeAtThreeWidths)
{
    const Look look = GetParam();
    // Loaded first, so that every picture is laid out with this font and not a substitute.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    // The theme is set both in the state's preferences and in the tokens, so the two agree before
    // the first view loads. The fixture's destructor turns the tokens back to light.
    state.preferences().setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    storeProjects({project(u"p1"_s, u"Garden"_s, u"#22AA55"_s), project(u"p2"_s, u"Work"_s)});
    // Gives for example "dark-de", so pictures from different looks do not overwrite each other.
    const QString name = QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");

    // One width for each layout of the top bar: 1280 is wide, 900 medium, and 700 falls below 720
    // and is compact.
    for (const int width : {1280, 900, 700}) {
        QQuickItem *root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/ChromeGallery.qml"), QSize(width, 560));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        EXPECT_FALSE(harness.grab().isNull());
        harness.screenshot(u"chrome-"_s + QString::number(width) + u'-' + name);
    }

    // The loop ended at 700, so the gallery is loaded again at full width for the menus.
    QQuickItem *root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/ChromeGallery.qml"), QSize(1280, 560));
    ASSERT_NE(root, nullptr);
    openMenu(u"createArrow"_s);
    harness.screenshot(u"chrome-create-menu-"_s + name);
    // Each menu is closed before the next button is clicked, since an open popup could take that
    // click for itself.
    closePopup(u"createMenu"_s);
    openMenu(u"projectFilterButton"_s);
    // The row keeps the menu open, so the picture shows it with a checked project. The filter
    // stays set for the pictures after it.
    harness.click(item(u"filterRow_p1"_s));
    harness.screenshot(u"chrome-project-menu-"_s + name);
    closePopup(u"projectFilterMenu"_s);
    openMenu(u"userButton"_s);
    harness.screenshot(u"chrome-user-menu-"_s + name);
    closePopup(u"userMenu"_s);

    state.setNavExpanded(true);
    nextTurn();
    // The rail widens over its unfold animation.
    EXPECT_TRUE(harness.waitFor([&] { return item(u"galleryRail"_s)->width() == 208; }));
    harness.screenshot(u"chrome-rail-expanded-"_s + name);
    // Folded again before the narrow load, so the last picture starts from the normal rail
    // setting.
    state.setNavExpanded(false);

    root = harness.loadFile(QStringLiteral(KIRT_SOURCE_DIR "/testing/views/ChromeGallery.qml"), QSize(700, 560));
    ASSERT_NE(root, nullptr);
    openMenu(u"bottom_more"_s);
    harness.screenshot(u"chrome-more-menu-"_s + name);
    closePopup(u"moreMenu"_s);
}

// The shared helpers supply the looks and the name of each, so this suite uses the same set as
// others built on them.
INSTANTIATE_TEST_SUITE_P(Chrome, ChromeScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
