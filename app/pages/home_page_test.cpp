/*
 * Loads the home page's QML in a test window over a real AppState and checks what shows and where
 * its signals lead. A test sets the state's switches, lets the event loop run, loads the page at a
 * width that decides between the narrow and the wide layout, then acts through QML signals, keys,
 * clicks or the HomePageModel. Results are read back by object name, as visibility or properties
 * of the items, or from the model and the state. The fixture holds state, store and window for one
 * test; what is shared by the whole process, such as the preferences pointer and the default
 * locale, is put back when it ends. Settings that the first frame depends on must be made before
 * the page is loaded.
 */
#include "components/home/home_page_model.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/theme_tokens.h"
#include "models/node.h"
#include "support/device_store.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QLocale>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::ViewHarness;

// The home page beside a text field, over a state with its own device store; the app root
// makes the theme follow the state.
constexpr const char *pageWithField = R"(
import QtQuick
import Kirt
Item {
    HomePage { objectName: "page"; anchors.fill: parent }
    TextInput { objectName: "field"; x: 300; y: 8; width: 200; height: 24 }
}
)";

// gtest builds a new fixture for each test, so nodes, selection and preferences start afresh.
// ThemeTokens is a shared instance and outlives the fixture, so a test that changes the theme has
// to set it back itself.
class HomePageView : public ::testing::Test {
protected:
    HomePageView()
    {
        // The shared pointer leads to a member of this fixture, so the destructor has to clear it
        // again; the store is in place before the first setting is changed.
        setSharedPrefs(&prefs);
        state.setStartSection(u"board"_s);
    }
    // The body runs after the test and before the members are destroyed, so the harness can still
    // be asked for its QML warnings: a single one fails the test, even when its own checks passed.
    ~HomePageView() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        setSharedPrefs(nullptr);
        // The default locale belongs to the process, so a language chosen in one test would
        // otherwise reach the next one.
        QLocale::setDefault(QLocale::c());
    }

    // Returns the page's model, or null when the page has none to find. EXPECT is used because
    // gtest's ASSERT macros need a function returning void; a failed load therefore goes on, and
    // callers assert the result themselves. It may be called again within a test, which replaces
    // root.
    HomePageModel *load(int width)
    {
        root = harness.load(pageWithField, QSize(width, 800));
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        return harness.find<HomePageModel>(u"homeModel"_s);
    }
    // A missing item is a test failure here as well as a null result. Where absence is what a test
    // expects, it asks harness.find directly.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A missing object gives an invalid QVariant, which would read as false, 0 or an empty string;
    // the failed expectation keeps that from passing as a real value.
    QVariant prop(const QString &name, const char *property) const
    {
        QObject *object = harness.findObject(name);
        EXPECT_NE(object, nullptr) << name.toStdString();
        return object ? object->property(property) : QVariant();
    }
    // False means that the item exists but is hidden, since item() reports a missing one as a
    // failure. EXPECT_FALSE(shown(...)) therefore also proves that the item has been made.
    bool shown(const QString &name) const { return item(name) && item(name)->isVisible(); }
    // Two passes, because handling the first round of events can queue further ones, as when a
    // changed setting sets off an update that is itself posted.
    void nextTurn()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.settle();
    }
    // The node is selected without being added to the state's list, so these tests see the effect
    // of the selection alone. Passing false clears it with an empty optional.
    void select(bool on)
    {
        Node node;
        node.id = u"n1"_s;
        state.selectNode(on ? std::optional<Node>(node) : std::nullopt);
        harness.settle();
    }
    int shownSection() const { return prop(u"sections"_s, "currentIndex").toInt(); }
    // Invokes a QML signal by name, so the page's handlers run as if the control had sent it,
    // without needing to know where the control lies. The assertion ends only this helper, not the
    // calling test.
    void emitFrom(const QString &name, const char *signal, const QString &argument = {})
    {
        QObject *object = harness.findObject(name);
        ASSERT_NE(object, nullptr) << name.toStdString();
        // A null string means a signal without arguments; an empty but non-null string would still
        // be passed on as an argument.
        if (!argument.isNull())
            QMetaObject::invokeMethod(object, signal, Q_ARG(QString, argument));
        else
            QMetaObject::invokeMethod(object, signal);
        harness.settle();
    }

    // Set by load() and kept so that a test can resize the loaded page.
    QQuickItem *root = nullptr;
    // The order of these members matters, as they are destroyed in reverse: first the harness with
    // the page, then the app root, the state and the store, and last the folder that holds the
    // store's file.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    AppRoot appRoot {&state, nullptr, ThemeTokens::instance()};
    ViewHarness harness;
};

// Needs no window: the path gives a screen name, and that same name gives the QML address, so the
// two lookups together cover the way from route to page.
TEST(HomePageRoute, TheRoutedHomeScreenIsThisPage)
{
    EXPECT_EQ(AppRouter::screenFor(u"/home-page"_s), u"HomePage"_s);
    EXPECT_EQ(AppRoot::screenSourceFor(u"HomePage"_s), QUrl(u"qrc:/qt/qml/Kirt/pages/HomePage.qml"_s));
}

// Checks both sides of the limit: 719 is the last narrow width and 720 the first wide one.
TEST_F(HomePageView, At719TheBottomBarAndAListAt720TheRail)
{
    HomePageModel *home = load(719);
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(shown(u"bottomNav"_s));
    EXPECT_FALSE(shown(u"rail"_s));
    EXPECT_FALSE(shown(u"chatBubble"_s));
    EXPECT_EQ(prop(u"boardArea"_s, "boardViewMode").toString(), u"list"_s);

    // The loaded page is widened rather than loaded again, so the layout has to change while it is
    // running.
    root->setWidth(720);
    harness.settle();
    EXPECT_EQ(harness.find(u"bottomNav"_s), nullptr) << "the bottom bar is made only while the window is narrow";
    EXPECT_TRUE(shown(u"rail"_s));
    EXPECT_EQ(prop(u"boardArea"_s, "boardViewMode").toString(), u"canvas"_s);
    // Compares in scene coordinates: the board's left edge must fall exactly at the rail's width,
    // so there is neither a gap nor an overlap.
    EXPECT_EQ(item(u"boardArea"_s)->mapToScene(QPointF(0, 0)).x(), item(u"rail"_s)->width()) << "the board starts beside the rail";
}

TEST_F(HomePageView, AfterSignInTheBoardShowsAndTheRailAndTopBarSwitchSections)
{
    // These sections depend on feature switches, so they are turned on, and the change is let
    // through, before the page loads.
    state.setEnableDailyBand(true);
    state.setEnableNotesStudio(true);
    state.setEnableInsights(true);
    state.setEnableListView(true);
    nextTurn();
    ASSERT_NE(load(1280), nullptr);
    EXPECT_EQ(shownSection(), 0);
    EXPECT_TRUE(shown(u"boardArea"_s));
    EXPECT_TRUE(shown(u"sectionHeader"_s));

    // Signal names and section names differ: dayPlan leads to the section band, and insights
    // further down to velocity.
    emitFrom(u"rail"_s, "dayPlan");
    EXPECT_TRUE(shown(u"section_band"_s));
    EXPECT_EQ(prop(u"topBar"_s, "section").toString(), u"band"_s);
    EXPECT_FALSE(shown(u"sectionHeader"_s)) << "the header belongs to the board";
    emitFrom(u"rail"_s, "notes");
    EXPECT_TRUE(shown(u"section_notes"_s));
    emitFrom(u"rail"_s, "insights");
    EXPECT_TRUE(shown(u"section_velocity"_s));
    EXPECT_EQ(prop(u"rail"_s, "section").toString(), u"velocity"_s);
    // The list is not a section of its own: the same boardArea shows with its view mode changed
    // from canvas to list, and the board signal at the end of this test changes it back.
    emitFrom(u"rail"_s, "list");
    EXPECT_TRUE(shown(u"boardArea"_s));
    EXPECT_EQ(prop(u"boardArea"_s, "boardViewMode").toString(), u"list"_s);
    emitFrom(u"topBar"_s, "openSettings", u"account"_s);
    EXPECT_TRUE(shown(u"section_settings"_s));
    EXPECT_EQ(prop(u"homeModel"_s, "settingsSection").toString(), u"account"_s);
    emitFrom(u"rail"_s, "help");
    EXPECT_TRUE(shown(u"section_help"_s));
    EXPECT_TRUE(shown(u"helpHub"_s)) << "the help section opens on its hub";
    emitFrom(u"rail"_s, "board");
    EXPECT_TRUE(shown(u"boardArea"_s));
    EXPECT_EQ(prop(u"boardArea"_s, "boardViewMode").toString(), u"canvas"_s);
}

// The model's signals are emitted directly, so no real check for an update or an announcement has
// to run; only the page's answer to them is tested.
TEST_F(HomePageView, TheStartUpChecksRequestsOpenTheUpdateNoticeAndTheAnnouncement)
{
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    emit home->desktopUpdateRequested(false, u"1.11.0"_s, u"1.12.0"_s, u"1.10.0"_s, u"https://kirt.example/download"_s);
    harness.settle();
    QObject *update = harness.findObject(u"desktopUpdateDialog"_s);
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return update->property("opened").toBool(); }));
    EXPECT_FALSE(update->property("required").toBool());
    // Closes the first dialog and waits until it is no longer open, so that the announcement is
    // tested without another dialog in the way.
    QMetaObject::invokeMethod(update, "finished");
    update->setProperty("shown", false);
    EXPECT_TRUE(harness.waitFor([&] { return !update->property("opened").toBool(); }));

    emit home->announcementRequested(u"ann-1"_s);
    harness.settle();
    QObject *announcement = harness.findObject(u"announcementDialog"_s);
    ASSERT_NE(announcement, nullptr);
    EXPECT_TRUE(harness.waitFor([&] { return announcement->property("opened").toBool(); }));
}

TEST_F(HomePageView, ANewNoteOutsideTheNotesSectionOpensInTheNoteWindow)
{
    ASSERT_NE(load(1280), nullptr);
    emitFrom(u"topBar"_s, "newNote");
    // A QPointer turns null when its object is deleted. The wait after the click on close thus
    // proves that the window is destroyed and not just hidden, which a plain pointer could not
    // tell.
    QPointer<QObject> card = harness.findObject(u"noteCard"_s);
    ASSERT_NE(card, nullptr) << "the note window opens over the board";
    ASSERT_FALSE(state.nodes().isEmpty());
    // A copy, so that the title from before closing can be compared with the one in the state
    // afterwards.
    const Node note = state.nodes().constFirst();
    EXPECT_TRUE(note.id.startsWith(u"note-"_s));
    EXPECT_EQ(harness.find(u"noteTitleField"_s)->property("text").toString(), note.title);
    harness.click(item(u"noteClose"_s));
    EXPECT_TRUE(harness.waitFor([&] { return !card; }));
    EXPECT_EQ(state.findNodeById(note.id)->title, note.title) << "a note left as it is stays";
    state._cancelNodeWrites();
}

// Covers both ways the setting counts: read when the page loads, and checked again while it shows,
// when its feature is switched off.
TEST_F(HomePageView, OpensOnTheStoredStartSection)
{
    state.setStartSection(u"band"_s);
    nextTurn();
    ASSERT_NE(load(1280), nullptr);
    EXPECT_TRUE(shown(u"section_band"_s));
    EXPECT_NE(prop(u"section_band"_s, "item").value<QObject *>(), nullptr) << "the plan follows the page's first frame";
    EXPECT_EQ(prop(u"rail"_s, "section").toString(), u"band"_s);
    state.setEnableDailyBand(false);
    nextTurn();
    EXPECT_TRUE(shown(u"boardArea"_s)) << "a start section switched off gives the board";
}

// The sections other than the one shown first are made by their address when first shown; each
// still follows the page's values and reaches the page with its signals.
TEST_F(HomePageView, SectionsAreMadeWhenFirstShownAndFollowThePage)
{
    // Starting on the day plan leaves the board unmade, so its first making can be watched further
    // down.
    state.setStartSection(u"band"_s);
    nextTurn();
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    // Gives the object a section's loader has made, or null when there is no such loader or it is
    // empty. Asking for the loader's visibility would not tell whether its content exists.
    auto section = [&](const QString &name) {
        QObject *loader = harness.findObject(name);
        return loader ? loader->property("item").value<QObject *>() : nullptr;
    };
    EXPECT_EQ(harness.findObject(u"boardArea"_s), nullptr) << "a start on the day plan makes no board";
    EXPECT_EQ(harness.findObject(u"sectionHeader"_s), nullptr) << "nor the board's bar";
    EXPECT_EQ(section(u"section_notes"_s), nullptr);

    // The plan's signals reach the page.
    Node task;
    task.id = u"t1"_s;
    task.title = u"Task"_s;
    // Puts the task straight into the state, so that the id sent with openZoom belongs to a node
    // the state knows.
    state._nodes({task});
    QObject *plan = section(u"section_band"_s);
    ASSERT_NE(plan, nullptr);
    QMetaObject::invokeMethod(plan, "openZoom", Q_ARG(QString, u"t1"_s));
    harness.settle();
    ASSERT_TRUE(state.zoomedNode().has_value());
    EXPECT_EQ(state.zoomedNode()->id, u"t1"_s);

    home->showBoard();
    harness.settle();
    // These pointers would turn null if leaving the board destroyed it. They are read again after
    // the switch to the day plan, and staying set shows that the same objects were kept.
    QPointer<QObject> board = harness.findObject(u"boardArea"_s);
    QPointer<QObject> header = harness.findObject(u"sectionHeader"_s);
    ASSERT_NE(board, nullptr);
    ASSERT_NE(header, nullptr);
    EXPECT_TRUE(shown(u"boardArea"_s));
    EXPECT_TRUE(shown(u"sectionHeader"_s));
    home->showDayPlan();
    harness.settle();
    EXPECT_NE(board, nullptr) << "the board, once made, is kept with its places";
    EXPECT_NE(header, nullptr) << "and so is its bar";
    EXPECT_FALSE(shown(u"sectionHeader"_s));
    // Toggled while the day plan shows, so the hidden board and its bar must take the value over
    // unseen. The bar's own signal then turns it off again: false, true, false.
    home->toggleCompletedPanel();
    harness.settle();
    EXPECT_TRUE(board->property("showCompleted").toBool()) << "a kept board still follows the page";
    EXPECT_TRUE(header->property("showCompleted").toBool());
    QMetaObject::invokeMethod(header, "toggleCompleted");
    harness.settle();
    EXPECT_FALSE(home->showCompletedPanel()) << "the bar's signal reaches the page";

    // Set before the notes section exists, so the first query tests the value it is made with; the
    // second, set afterwards, tests that it follows changes.
    home->setNotesQuery(u"first"_s);
    home->showNotes();
    harness.settle();
    QObject *notes = section(u"section_notes"_s);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->property("searchQuery").toString(), u"first"_s) << "made with the page's query";
    home->setNotesQuery(u"second"_s);
    harness.settle();
    EXPECT_EQ(notes->property("searchQuery").toString(), u"second"_s) << "and following it";

    // Leaving the notes lets their object go, unlike the board, so the notes pointer must not be
    // read from here on.
    home->openSettings(u"general"_s);
    harness.settle();
    EXPECT_EQ(section(u"section_notes"_s), nullptr) << "a section left is let go";
    QObject *settings = section(u"section_settings"_s);
    ASSERT_NE(settings, nullptr);
    // The pick makes a full round: the section's signal changes the model from general to design,
    // and the model's value comes back as the section's own property.
    QMetaObject::invokeMethod(settings, "sectionPicked", Q_ARG(QString, u"design"_s));
    harness.settle();
    EXPECT_EQ(home->settingsSection(), u"design"_s) << "the section's signal reaches the page";
    EXPECT_EQ(settings->property("section").toString(), u"design"_s);
}

TEST_F(HomePageView, KeysOpenQuickCaptureAndLetTheTextFieldHaveItsLetters)
{
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    QSignalSpy quickCapture(home, &HomePageModel::quickCaptureRequested);
    int undos = 0;
    home->canUndo = [] { return true; };
    home->undo = [&undos] { ++undos; };

    harness.press(Qt::Key_N);
    EXPECT_EQ(quickCapture.count(), 1) << "plain N on the page";
    // The window it opens takes the keys until Escape closes it.
    auto quickOpen = [&] {
        QQuickItem *loader = harness.find(u"quickCaptureWindow"_s);
        return loader && loader->property("item").value<QObject *>() != nullptr;
    };
    // Escape goes to whatever has the focus, so it is pressed only once the window's input has it.
    ASSERT_TRUE(harness.waitFor([&] {
        QQuickItem *input = harness.find(u"captureInput"_s);
        return input && input->hasActiveFocus();
    }));
    harness.press(Qt::Key_Escape);
    // Ctrl+Z must wait until the window is gone, or the window would still be taking the keys.
    ASSERT_TRUE(harness.waitFor([&] { return !quickOpen(); }));
    harness.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1);

    QQuickItem *field = item(u"field"_s);
    // With the focus in the field, N is typed and the count stays at 1, Ctrl+Z leaves undos at 1,
    // and only Ctrl+K still reaches the page, raising the count to 2.
    harness.click(field);
    ASSERT_TRUE(field->hasActiveFocus());
    harness.press(Qt::Key_N);
    EXPECT_EQ(quickCapture.count(), 1);
    EXPECT_EQ(field->property("text").toString(), u"n"_s) << "the letter is typed";
    harness.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(undos, 1) << "Ctrl+Z belongs to the text field";
    harness.press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(quickCapture.count(), 2) << "Ctrl+K works while typing";
    EXPECT_FALSE(quickCapture.last().first().toBool()) << "not from the button";
}

// 700 is below the limit of 720, so this is the narrow layout. The bars are hidden, not destroyed,
// and come back once the selection is cleared.
TEST_F(HomePageView, CompactBarsGiveWayToASelectedNode)
{
    ASSERT_NE(load(700), nullptr);
    EXPECT_TRUE(shown(u"topBar"_s));
    EXPECT_TRUE(shown(u"bottomNav"_s));
    select(true);
    EXPECT_FALSE(shown(u"topBar"_s));
    EXPECT_FALSE(shown(u"sectionHeader"_s));
    EXPECT_FALSE(shown(u"bottomNav"_s));
    select(false);
    EXPECT_TRUE(shown(u"topBar"_s));
    EXPECT_TRUE(shown(u"bottomNav"_s));
}

// The bubble shows only while neither the completed panel nor a selected node is there. The panel
// is opened by the header and closed by the board, so both signals have to reach the same value.
TEST_F(HomePageView, ChatBubbleGivesWayToTheCompletedPanelAndASelection)
{
    state.setShowChatBubble(true);
    nextTurn();
    ASSERT_NE(load(1280), nullptr);
    EXPECT_TRUE(shown(u"chatBubble"_s));
    emitFrom(u"sectionHeader"_s, "toggleCompleted");
    EXPECT_TRUE(prop(u"boardArea"_s, "showCompleted").toBool());
    EXPECT_FALSE(shown(u"chatBubble"_s));
    emitFrom(u"boardArea"_s, "closeCompleted");
    EXPECT_TRUE(shown(u"chatBubble"_s));
    select(true);
    EXPECT_FALSE(shown(u"chatBubble"_s));
    EXPECT_TRUE(shown(u"topBar"_s)) << "the wide layout keeps its bars";
}

TEST_F(HomePageView, GlowOnlyWithGlowStops)
{
    state.setGlowStopsCount(0);
    nextTurn();
    ASSERT_NE(load(1280), nullptr);
    EXPECT_FALSE(shown(u"glow"_s));
    EXPECT_FALSE(shown(u"glowWash"_s));
    // The second half changes the count on the loaded page, so the glow has to follow without a
    // reload.
    state.setGlowStopsCount(3);
    nextTurn();
    EXPECT_TRUE(shown(u"glow"_s));
    EXPECT_TRUE(shown(u"glowWash"_s));
}

// Two widths, two themes and two languages give eight pictures, from home_page_1280_light_en to
// home_page_700_dark_de.
TEST_F(HomePageView, PicturesInBothThemesLanguagesAndWidths)
{
    state.setGlowStopsCount(3);
    state.setShowChatBubble(true);
    for (const int width : {1280, 700}) {
        for (const bool dark : {false, true}) {
            for (const QString &language : {u"en"_s, u"de"_s}) {
                state.setDarkMode(dark);
                state.setLanguage(language);
                nextTurn();
                // The theme changes over time, so the picture waits until it has settled; taken
                // earlier it could show colours between the two themes.
                EXPECT_TRUE(ViewHarness::waitFor([] { return !ThemeTokens::instance()->transitioning(); }));
                ASSERT_NE(load(width), nullptr);
                EXPECT_EQ(ThemeTokens::instance()->isDarkMode(), dark);
                harness.screenshot(u"home_page_"_s + QString::number(width) + (dark ? u"_dark_"_s : u"_light_"_s) + language);
            }
        }
    }
    // The theme instance is shared with later tests, so it goes back to light, and the turn lets
    // it follow while the app root still exists.
    state.setDarkMode(false);
    nextTurn();
}

TEST_F(HomePageView, SettingsFrameShowsTheKeptSectionAndReportsPicksBack)
{
    ASSERT_NE(load(1280), nullptr);
    emitFrom(u"topBar"_s, "openSettings", u"tags"_s);
    ASSERT_TRUE(shown(u"section_settings"_s));
    EXPECT_TRUE(prop(u"settingsItem_tags"_s, "selected").toBool());

    // The pick must show in three places: in the model, in the selected item of the list, and as
    // the frame's content.
    harness.click(item(u"settingsItem_design"_s));
    harness.settle();
    EXPECT_EQ(prop(u"homeModel"_s, "settingsSection").toString(), u"design"_s);
    EXPECT_TRUE(prop(u"settingsItem_design"_s, "selected").toBool());
    EXPECT_FALSE(prop(u"settingsItem_tags"_s, "selected").toBool());
    EXPECT_EQ(prop(u"settingsFrame"_s, "contentKey").toString(), u"design"_s);

    // Another screen asks for a page whose item is switched off: the feature switches show.
    state.setEnableInboundSms(false);
    emitFrom(u"rail"_s, "board");
    EXPECT_EQ(harness.find(u"settingsFrame"_s), nullptr) << "the frame is made only while settings show";
    // The content need not match what was asked for: design gave design above, but sms with its
    // switch off gives features, where it can be turned on.
    emitFrom(u"topBar"_s, "openSettings", u"sms"_s);
    EXPECT_EQ(prop(u"settingsFrame"_s, "contentKey").toString(), u"features"_s);
}

// At this width the frame shows either the list or a page, told apart by showNav. Asking for
// general still opens the list, and only a click on an item leads to its page.
TEST_F(HomePageView, NarrowSettingsOpenOnTheListEveryTime)
{
    ASSERT_NE(load(700), nullptr);
    emitFrom(u"bottomNav"_s, "openSettings", u"general"_s);
    EXPECT_TRUE(prop(u"settingsFrame"_s, "showNav").toBool());
    harness.click(item(u"settingsItem_tags"_s));
    harness.settle();
    EXPECT_FALSE(prop(u"settingsFrame"_s, "showNav").toBool());
    EXPECT_EQ(prop(u"homeModel"_s, "settingsSection").toString(), u"tags"_s);

    // Going to the help section leaves the settings, so the next request opens them anew: tags is
    // still marked as selected, but the list shows instead of its page.
    emitFrom(u"bottomNav"_s, "help");
    EXPECT_TRUE(shown(u"helpSection"_s));
    emitFrom(u"bottomNav"_s, "openSettings", u"tags"_s);
    EXPECT_TRUE(prop(u"settingsFrame"_s, "showNav").toBool()) << "opened again, the frame starts on the list";
    EXPECT_TRUE(prop(u"settingsItem_tags"_s, "selected").toBool());
}

// Runs the same steps from both openers. In the second round the spotlight has to move on from the
// first node to the new one.
TEST_F(HomePageView, TheCreateRequestsOpenTheCreateWindowWhoseNodeIsAddedUnselectedAndSpotlighted)
{
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    // The loader holds an object only while the window is open, so an empty loader means closed.
    auto windowOpen = [&] {
        QQuickItem *loader = harness.find(u"createWindow"_s);
        return loader && loader->property("item").value<QObject *>() != nullptr;
    };
    for (const QString &opener : {u"topBar"_s, u"boardArea"_s}) {
        emitFrom(opener, "createNode");
        QQuickItem *title = nullptr;
        ASSERT_TRUE(harness.waitFor([&] {
            title = harness.find(u"titleField"_s);
            return title && title->hasActiveFocus();
        })) << opener.toStdString();
        const QString typed = u"From "_s + opener;
        for (const QChar c : typed)
            QTest::keyClick(harness.window(), c.toLatin1());
        // On the page itself N would open quick capture; here it must end up as a letter in the
        // title, which is why the node is looked up as "From topBarn" or "From boardArean".
        harness.press(Qt::Key_N);
        EXPECT_TRUE(windowOpen()) << "typing stays in the window";
        harness.press(Qt::Key_Return);
        ASSERT_TRUE(harness.waitFor([&] { return !windowOpen(); }));
        const Node *added = nullptr;
        for (const Node &node : state.nodes())
            if (node.title == u"From "_s + opener + u"n"_s)
                added = &node;
        ASSERT_NE(added, nullptr) << opener.toStdString();
        EXPECT_TRUE(added->id.startsWith(u"node-"_s));
        EXPECT_EQ(state.spotlightNodeId(), added->id);
        EXPECT_FALSE(state._selectedNode());
    }
}

TEST_F(HomePageView, TheFormsDraftWaitsForQuickCaptureAndTheNextFormStartsEmpty)
{
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    QSignalSpy quickCapture(home, &HomePageModel::quickCaptureRequested);
    auto windowOpen = [&] {
        QQuickItem *loader = harness.find(u"createWindow"_s);
        return loader && loader->property("item").value<QObject *>() != nullptr;
    };
    // Opened through the model, since this test is about the draft and not about which control
    // asks for the form.
    home->openCreateForm();
    ASSERT_TRUE(harness.waitFor([&] { return harness.find(u"modeTrack"_s) != nullptr; }));
    harness.settle();
    for (const QChar c : u"Half a thought"_s)
        QTest::keyClick(harness.window(), c.toLatin1());
    QQuickItem *track = harness.find(u"modeTrack"_s);
    // A click at 20 percent of the track's width falls on its quick capture side; the next test
    // clicks at 80 percent for the form.
    harness.click(track, QPointF(track->width() * 0.2, track->height() / 2));
    ASSERT_TRUE(harness.waitFor([&] { return !windowOpen(); }));
    EXPECT_EQ(quickCapture.count(), 1);
    EXPECT_TRUE(harness.waitFor([&] { return state.lastCreateMode() == u"quick"_s; }));
    // The quick capture window took the draft over; nothing is left for another window.
    QQuickItem *input = nullptr;
    ASSERT_TRUE(harness.waitFor([&] {
        input = harness.find(u"captureInput"_s);
        return input && input->hasActiveFocus();
    }));
    // The draft arrives with a space added at its end, so further typing starts a new word.
    EXPECT_EQ(input->property("text").toString(), u"Half a thought "_s);
    // The quick capture window has already taken the draft, and taking it empties it, so a later
    // window finds nothing and starts empty.
    EXPECT_TRUE(home->takeHandedDraft().isEmpty()) << "taken once";
}

TEST_F(HomePageView, QuickCaptureOpensFromTheTopBarCapturesToTheBoardAndHandsItsLineToTheForm)
{
    HomePageModel *home = load(1280);
    ASSERT_NE(home, nullptr);
    auto quickOpen = [&] {
        QQuickItem *loader = harness.find(u"quickCaptureWindow"_s);
        return loader && loader->property("item").value<QObject *>() != nullptr;
    };
    auto typeLine = [&](const QString &text) {
        for (const QChar c : text)
            QTest::keyClick(harness.window(), c.toLatin1());
        harness.settle();
    };
    emitFrom(u"topBar"_s, "quickCapture");
    QQuickItem *input = nullptr;
    ASSERT_TRUE(harness.waitFor([&] {
        input = harness.find(u"captureInput"_s);
        return input && input->hasActiveFocus();
    }));
    // The single exclamation mark is read as a star and not as text: the node is titled "Water
    // plants" and has one star.
    typeLine(u"Water plants !"_s);
    harness.press(Qt::Key_Return);
    const Node *added = nullptr;
    for (const Node &node : state.nodes())
        if (node.title == u"Water plants"_s)
            added = &node;
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->stars, 1);
    EXPECT_TRUE(added->id.startsWith(u"node-"_s));
    EXPECT_TRUE(added->id.endsWith(u"-0"_s));
    EXPECT_EQ(state.spotlightNodeId(), added->id);
    EXPECT_FALSE(state._selectedNode());
    EXPECT_TRUE(quickOpen()) << "the window stays for the next line";

    // Typed into the same window after the capture. The form later gets just "Buy seeds", which
    // shows that Return had emptied the line.
    typeLine(u"Buy seeds"_s);
    QQuickItem *track = harness.find(u"modeTrack"_s);
    ASSERT_NE(track, nullptr);
    harness.click(track, QPointF(track->width() * 0.8, track->height() / 2));
    ASSERT_TRUE(harness.waitFor([&] { return !quickOpen(); }));
    QQuickItem *title = nullptr;
    ASSERT_TRUE(harness.waitFor([&] {
        title = harness.find(u"titleField"_s);
        return title && title->hasActiveFocus();
    }));
    // Handed over in this direction the text comes without the added space that quick capture
    // gets.
    EXPECT_EQ(title->property("text").toString(), u"Buy seeds"_s);
    EXPECT_TRUE(harness.waitFor([&] { return state.lastCreateMode() == u"form"_s; }));
}

} // namespace
} // namespace kirt
