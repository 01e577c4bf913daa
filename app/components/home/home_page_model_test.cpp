/*
 * Checks the home page from its plain rules up to the start-up sequence. Sections, board mode,
 * chrome, glow and shortcuts are free functions and are called directly, partly through tables of
 * cases. HomeModel puts a model on a real AppState with preferences in a temporary directory,
 * while HomeNewNote and StartupChecks work against a local backend. Scheduled work and answers
 * arrive through the event loop, which the tests turn by hand; StartupChecks writes down what the
 * checks ask for as lines in one list and compares that list.
 */
#include "components/home/home_page_model.h"
#include "components/home/home_sections.h"
#include "components/home/home_shortcuts.h"
#include "components/home/home_startup_checks.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/onboarding_controller.h"
#include "globals/preferences_controller.h"
#include "integrations/app_version_service.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "models/node.h"
#include "testing/case_name.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::CaseName;

// --- Which section shows

struct SectionCase {
    const char *name;
    // Empty means that nothing has been picked in this run, so the start section counts.
    std::optional<QString> picked;
    QString startSection;
    HomeSectionSwitches switches;
    // The wanted section before the switches are applied; the next field is what is left after
    // them.
    QString mode;
    QString shown;
};

class HomeSection : public ::testing::TestWithParam<SectionCase> { };

TEST_P(HomeSection, ModeAndShownSection)
{
    const SectionCase &c = GetParam();
    // The same two steps as in HomePageModel: the first result is the input of the second.
    const QString mode = homeSectionModeOf(c.picked, c.startSection);
    EXPECT_EQ(mode, c.mode);
    EXPECT_EQ(effectiveHomeSection(mode, c.switches), c.shown);
}

// The base for cases in which no switch may get in the way.
constexpr HomeSectionSwitches allOn {.isAdmin = true, .enableInsights = true, .enableNotesStudio = true, .enableDailyBand = true};

// A switch not named in the braces is false. The "switched off" rows therefore leave out the one
// under test and expect two different answers: the mode keeps the pick, for example "notes", and
// the shown section falls back to "canvas". An id that no section has ends there too.
INSTANTIATE_TEST_SUITE_P(Home, HomeSection,
    ::testing::Values(SectionCase {"start board", std::nullopt, u"board"_s, allOn, u"canvas"_s, u"canvas"_s},
        SectionCase {"start list is the board", std::nullopt, u"list"_s, allOn, u"canvas"_s, u"canvas"_s},
        SectionCase {"start day plan", std::nullopt, u"band"_s, allOn, u"band"_s, u"band"_s},
        SectionCase {"start notes", std::nullopt, u"notes"_s, allOn, u"notes"_s, u"notes"_s},
        SectionCase {"start insights is velocity", std::nullopt, u"insights"_s, allOn, u"velocity"_s, u"velocity"_s},
        SectionCase {"picked beats the start", u"help"_s, u"band"_s, allOn, u"help"_s, u"help"_s},
        SectionCase {"settings always show", u"settings"_s, u"board"_s, {}, u"settings"_s, u"settings"_s},
        SectionCase {"day plan switched off shows the board", u"band"_s, u"board"_s,
            {.isAdmin = true, .enableInsights = true, .enableNotesStudio = true}, u"band"_s, u"canvas"_s},
        SectionCase {"notes switched off", u"notes"_s, u"board"_s, {.enableDailyBand = true}, u"notes"_s, u"canvas"_s},
        SectionCase {"insights switched off", u"velocity"_s, u"board"_s, {.enableNotesStudio = true}, u"velocity"_s,
            u"canvas"_s},
        SectionCase {"admin for an admin", u"admin"_s, u"board"_s, allOn, u"admin"_s, u"admin"_s},
        SectionCase {"admin right lost", u"admin"_s, u"board"_s,
            {.enableInsights = true, .enableNotesStudio = true, .enableDailyBand = true}, u"admin"_s, u"canvas"_s},
        SectionCase {"unknown picked id", u"nowhere"_s, u"board"_s, allOn, u"nowhere"_s, u"canvas"_s}),
    CaseName());

struct BoardModeCase {
    const char *name;
    double width;
    bool listView;
    // Stands for the model's main section having a value, whatever that section is.
    bool picked;
    QString startSection;
    // The model's board mode, which is "canvas" before any pick; that is why the start list rows
    // carry it.
    QString pickedMode;
    QString mode;
};

class HomeBoardMode : public ::testing::TestWithParam<BoardModeCase> { };

TEST_P(HomeBoardMode, ByWidthSettingAndStart)
{
    const BoardModeCase &c = GetParam();
    // The limit is written out here, so a changed layout limit must be changed here as well.
    const bool compact = c.width < 720;
    EXPECT_EQ(homeBoardMode(compact, c.listView, c.picked, c.startSection, c.pickedMode), c.mode);
}

// The rows show the order of the rules. A narrow page is a list even with the list view off; on a
// wide page that setting forces the grid; next comes the start section, and last the picked mode.
// The two "start list" rows differ just in whether something was picked, which turns "list" into
// "canvas".
INSTANTIATE_TEST_SUITE_P(Home, HomeBoardMode,
    ::testing::Values(BoardModeCase {"719 is always a list", 719, true, true, u"board"_s, u"canvas"_s, u"list"_s},
        BoardModeCase {"719 with the list view off", 719, false, true, u"board"_s, u"canvas"_s, u"list"_s},
        BoardModeCase {"720 keeps the grid", 720, true, true, u"board"_s, u"canvas"_s, u"canvas"_s},
        BoardModeCase {"720 keeps a picked list", 720, true, true, u"board"_s, u"list"_s, u"list"_s},
        BoardModeCase {"list view off forces the grid", 1280, false, true, u"board"_s, u"list"_s, u"canvas"_s},
        BoardModeCase {"start list before any pick", 1280, true, false, u"list"_s, u"canvas"_s, u"list"_s},
        BoardModeCase {"start list after a pick", 1280, true, true, u"list"_s, u"canvas"_s, u"canvas"_s}),
    CaseName());

TEST(HomeChrome, BarsGiveWayToASelectionOnlyOnTheBoardAndTheDayPlan)
{
    // Runs over all section ids, so a section added later is expected not to give way until this
    // test says otherwise.
    for (const QString &section : homeSectionIds()) {
        const bool givesWay = section == u"canvas"_s || section == u"band"_s;
        EXPECT_EQ(homeChromeHidesForSelection(true, section), givesWay) << section.toStdString();
        // In the wide layout the bars stay in every section.
        EXPECT_FALSE(homeChromeHidesForSelection(false, section)) << section.toStdString();
        EXPECT_EQ(homeSectionGivesWayToSelection(section), givesWay) << section.toStdString();
    }
}

TEST(HomeChrome, ChatBubbleOnlyInTheWideLayoutAwayFromAdminAndTheCompletedPanel)
{
    // The arguments are compact, the user's setting, the section and the open completed panel. The
    // four lines that follow each change one of them from this showing case.
    EXPECT_TRUE(homeChatBubbleShows(false, true, u"canvas"_s, false));
    EXPECT_FALSE(homeChatBubbleShows(true, true, u"canvas"_s, false));
    EXPECT_FALSE(homeChatBubbleShows(false, false, u"canvas"_s, false));
    EXPECT_FALSE(homeChatBubbleShows(false, true, u"admin"_s, false));
    EXPECT_FALSE(homeChatBubbleShows(false, true, u"canvas"_s, true));
    EXPECT_TRUE(homeChatBubbleShows(false, true, u"band"_s, true)) << "the completed panel only opens over the board";
}

// --- The glow

QColor faded(const char *name, double alpha)
{
    // The colour is read from hexadecimal text and stays in integer form, so comparing two of them
    // compares rounded alpha values and not floating-point ones.
    QColor color(QString::fromLatin1(name));
    color.setAlphaF(float(alpha));
    return color;
}

TEST(HomeGlow, StopsFollowTheTable)
{
    const QColor c1(u"#112233"_s), c2(u"#445566"_s), c3(u"#778899"_s);
    // No stops at all is how the glow is switched off.
    EXPECT_TRUE(homeGlowStops(0, true, c1, c2, c3).isEmpty());
    // One colour still makes three stops, all of the same colour with falling alpha. In each list
    // here the last stop repeats the colour before it at alpha 0, so the glow fades out without
    // changing its hue.
    EXPECT_EQ(homeGlowStops(1, true, c1, c2, c3),
        (QList<GlowStop> {{faded("#112233", 0.38), 0}, {faded("#112233", 0.12), 0.45}, {faded("#112233", 0), 1}}));
    // The light theme takes the same positions with weaker alphas.
    EXPECT_EQ(homeGlowStops(1, false, c1, c2, c3),
        (QList<GlowStop> {{faded("#112233", 0.22), 0}, {faded("#112233", 0.06), 0.45}, {faded("#112233", 0), 1}}));
    EXPECT_EQ(homeGlowStops(2, false, c1, c2, c3),
        (QList<GlowStop> {{faded("#112233", 0.24), 0}, {faded("#445566", 0.14), 0.5}, {faded("#445566", 0), 1}}));
    // Three colours need four stops, which is as many as the model has slots for.
    EXPECT_EQ(homeGlowStops(3, true, c1, c2, c3),
        (QList<GlowStop> {{faded("#112233", 0.38), 0}, {faded("#445566", 0.22), 0.35}, {faded("#778899", 0.12), 0.7},
            {faded("#778899", 0), 1}}));
    EXPECT_EQ(homeGlowWashColor(true, c1), faded("#112233", 0.14));
    EXPECT_EQ(homeGlowWashColor(false, c1), faded("#112233", 0.08));
}

// --- Shortcuts

struct ShortcutCase {
    const char *name;
    QKeyCombination press;
    // The stored shortcut: an optional "ctrl+" and the code of the lower-case letter, so 113 is q,
    // 106 is j and 98 is b.
    QString spec;
    bool typing;
    HomeCommand command;
    // True by default, so a row that expects None for an undo or redo key has to give the reason
    // itself.
    bool canUndo = true;
    bool canRedo = true;
    // Set when the focused editor uses format keys such as Ctrl+K itself.
    bool editorOwnsFormatKeys = false;
};

class HomeShortcut : public ::testing::TestWithParam<ShortcutCase> { };

TEST_P(HomeShortcut, Command)
{
    const ShortcutCase &c = GetParam();
    // The braces fill the context by position and four of its fields are bool, so a changed field
    // order would still compile and show up just as wrong commands.
    EXPECT_EQ(homeShortcutCommand(c.press, {c.spec, c.typing, c.canUndo, c.canRedo, c.editorOwnsFormatKeys}), c.command);
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto meta = Qt::MetaModifier;
constexpr auto shift = Qt::ShiftModifier;

// Plain letters are text while typing, but combinations with Ctrl or Cmd can still capture. An
// unknown stored key falls back to plain N without its modifier: "ctrl+999999" while typing is
// therefore None. The bools after the command are canUndo, canRedo and editorOwnsFormatKeys. With
// the last one set, Ctrl+K and Ctrl+B belong to the editor, while Ctrl+J, no format key, still
// captures.
INSTANTIATE_TEST_SUITE_P(Home, HomeShortcut,
    ::testing::Values(ShortcutCase {"ctrl k", ctrl | Qt::Key_K, {}, false, HomeCommand::QuickCapture},
        ShortcutCase {"ctrl k while typing", ctrl | Qt::Key_K, {}, true, HomeCommand::QuickCapture},
        ShortcutCase {"cmd k while typing", meta | Qt::Key_K, {}, true, HomeCommand::QuickCapture},
        ShortcutCase {"plain k", QKeyCombination(Qt::Key_K), {}, false, HomeCommand::None},
        ShortcutCase {"default plain n", QKeyCombination(Qt::Key_N), {}, false, HomeCommand::QuickCapture},
        ShortcutCase {"plain n while typing types", QKeyCombination(Qt::Key_N), {}, true, HomeCommand::None},
        ShortcutCase {"stored plain q", QKeyCombination(Qt::Key_Q), u"113"_s, false, HomeCommand::QuickCapture},
        ShortcutCase {"stored q replaces n", QKeyCombination(Qt::Key_N), u"113"_s, false, HomeCommand::None},
        ShortcutCase {"stored ctrl j while typing", ctrl | Qt::Key_J, u"ctrl+106"_s, true, HomeCommand::QuickCapture},
        ShortcutCase {"stored ctrl j needs ctrl", QKeyCombination(Qt::Key_J), u"ctrl+106"_s, false, HomeCommand::None},
        ShortcutCase {"unknown key falls back to n", QKeyCombination(Qt::Key_N), u"999999"_s, false,
            HomeCommand::QuickCapture},
        ShortcutCase {"fallback n never eats typing", QKeyCombination(Qt::Key_N), u"ctrl+999999"_s, true,
            HomeCommand::None},
        ShortcutCase {"ctrl z undoes", ctrl | Qt::Key_Z, {}, false, HomeCommand::Undo},
        ShortcutCase {"cmd z undoes", meta | Qt::Key_Z, {}, false, HomeCommand::Undo},
        ShortcutCase {"ctrl z in a text field is the field's", ctrl | Qt::Key_Z, {}, true, HomeCommand::None},
        ShortcutCase {"nothing to undo lets it through", ctrl | Qt::Key_Z, {}, false, HomeCommand::None, false},
        ShortcutCase {"ctrl y redoes", ctrl | Qt::Key_Y, {}, false, HomeCommand::Redo},
        ShortcutCase {"ctrl shift z redoes", ctrl | shift | Qt::Key_Z, {}, false, HomeCommand::Redo},
        ShortcutCase {"cmd shift z redoes", meta | shift | Qt::Key_Z, {}, false, HomeCommand::Redo},
        ShortcutCase {"nothing to redo", ctrl | Qt::Key_Y, {}, false, HomeCommand::None, true, false},
        ShortcutCase {"ctrl alt z is nothing", ctrl | Qt::AltModifier | Qt::Key_Z, {}, false, HomeCommand::None},
        ShortcutCase {"ctrl k in the description editor inserts a link there", ctrl | Qt::Key_K, {}, true,
            HomeCommand::None, true, true, true},
        ShortcutCase {"cmd k in the description editor", meta | Qt::Key_K, {}, true, HomeCommand::None, true, true, true},
        ShortcutCase {"a stored ctrl b is bold in the description editor", ctrl | Qt::Key_B, u"ctrl+98"_s, true,
            HomeCommand::None, true, true, true},
        ShortcutCase {"a stored ctrl j still captures from the description editor", ctrl | Qt::Key_J, u"ctrl+106"_s,
            true, HomeCommand::QuickCapture, true, true, true}),
    CaseName());

// --- The model over the application state

class HomeModel : public ::testing::Test {
protected:
    // This body runs after all members are built, so the store it shares is complete.
    HomeModel() { setSharedPrefs(&prefs); }
    // Runs before the members are destroyed, so nobody is left with a pointer to a store that is
    // gone.
    ~HomeModel() override { setSharedPrefs(nullptr); }

    // The order of the members matters: the store takes its path from the directory and the model
    // takes the state. They go in reverse order, the model first.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
    HomePageModel model {&state, nullptr};
};

TEST_F(HomeModel, At719TheBottomBarAndAListAt720TheRail)
{
    // The last width of the compact layout; 720 below is the first of the wide one.
    model.setPageWidth(719);
    EXPECT_TRUE(model.compact());
    EXPECT_FALSE(model.showRail());
    EXPECT_FALSE(model.showChatBubble());
    EXPECT_EQ(model.boardMode(), u"list"_s);
    model.setPageWidth(720);
    EXPECT_FALSE(model.compact());
    EXPECT_TRUE(model.showRail());
    EXPECT_EQ(model.boardMode(), u"canvas"_s);
}

TEST_F(HomeModel, DayPlanSwitchedOffShowsTheBoardAndComesBack)
{
    model.setPageWidth(1280);
    state.setEnableDailyBand(true);
    model.showDayPlan();
    EXPECT_EQ(model.section(), u"band"_s);
    // Takes away the shown section but not the pick, which is why switching it on again needs no
    // new pick.
    state.setEnableDailyBand(false);
    EXPECT_EQ(model.section(), u"canvas"_s);
    EXPECT_EQ(model.sectionMode(), u"band"_s);
    EXPECT_EQ(model.mainSection(), u"band"_s);
    state.setEnableDailyBand(true);
    EXPECT_EQ(model.section(), u"band"_s);
}

TEST_F(HomeModel, StartListOpensAListUntilTheFirstPick)
{
    model.setPageWidth(1280);
    // With the list view off the start section "list" would show the grid.
    state.setEnableListView(true);
    state.setStartSection(u"list"_s);
    EXPECT_EQ(model.section(), u"canvas"_s);
    EXPECT_EQ(model.boardMode(), u"list"_s);
    // Any pick ends the influence of the start section, even one that has nothing to do with the
    // board.
    model.showHelp();
    model.showBoard();
    EXPECT_EQ(model.boardMode(), u"canvas"_s);
}

TEST_F(HomeModel, SwitchesSetSectionAndBoardMode)
{
    model.setPageWidth(1280);
    // Without this setting showList() would still show the grid on a wide page.
    state.setEnableListView(true);
    model.showList();
    EXPECT_EQ(model.section(), u"canvas"_s);
    EXPECT_EQ(model.boardMode(), u"list"_s);
    model.openSettings(u"tags"_s);
    EXPECT_EQ(model.section(), u"settings"_s);
    EXPECT_EQ(model.settingsSection(), u"tags"_s);
    // Changes the page alone; the settings section was already open.
    model.settingsPageChanged(u"projects"_s);
    EXPECT_EQ(model.settingsSection(), u"projects"_s);
    model.showBoard();
    EXPECT_EQ(model.boardMode(), u"canvas"_s);
    EXPECT_TRUE(model.showSectionHeader());
    // The pick is stored, but without the admin right the shown section stays the board.
    model.showAdmin();
    EXPECT_EQ(model.section(), u"canvas"_s) << "no administrator is signed in";
}

TEST_F(HomeModel, OpeningTheCompletedPanelClosesTheSelectedNode)
{
    Node node;
    node.id = u"n1"_s;
    state.selectNode(node);
    // Opening clears the selection in the state; the second toggle just closes the panel.
    model.toggleCompletedPanel();
    EXPECT_TRUE(model.showCompletedPanel());
    EXPECT_FALSE(state._selectedNode());
    model.toggleCompletedPanel();
    EXPECT_FALSE(model.showCompletedPanel());
}

TEST_F(HomeModel, QuickCaptureHintFromTheSecondButtonOpeningOnly)
{
    QSignalSpy hints(&model, &HomePageModel::hintRequested);
    QSignalSpy opened(&model, &HomePageModel::quickCaptureRequested);
    // The first opening by the button brings the count to 1, which is one short of the hint.
    model.openQuickCapture(true);
    model.quickCaptureClosed();
    EXPECT_EQ(hints.count(), 0);
    // Three openings by key leave the count at 1. If they counted, the second of these closes
    // would raise the hint.
    for (int i = 0; i < 3; ++i) {
        model.openQuickCapture(false);
        model.quickCaptureClosed();
    }
    EXPECT_EQ(hints.count(), 0) << "opening by key never raises it";
    // The count reaches 2 and then 3, and each close raises the hint, which gives two in all.
    model.openQuickCapture(true);
    model.quickCaptureClosed();
    model.openQuickCapture(true);
    model.quickCaptureClosed();
    ASSERT_EQ(hints.count(), 2);
    EXPECT_EQ(hints.first().first().toString(), u"hint_quick_capture_key"_s);
    // The state gets it through the connection made in the model's constructor.
    EXPECT_EQ(state.onboarding().activeHint(), u"hint_quick_capture_key"_s) << "the state shows it";
    EXPECT_EQ(model.quickCaptureButtonOpens(), 3);
    // Three by the button and three by key: the request goes out for both kinds.
    EXPECT_EQ(opened.count(), 6);
}

TEST_F(HomeModel, NewNoteInTheNotesSectionOnlyAsksTheSection)
{
    model.setPageWidth(1280);
    // With the notes section off the board would show, and newNote() would add the note itself.
    state.setEnableNotesStudio(true);
    model.showNotes();
    QSignalSpy editor(&model, &HomePageModel::noteEditorRequested);
    model.newNote();
    EXPECT_EQ(model.noteCreateRequest(), 1);
    EXPECT_TRUE(state.nodes().isEmpty());
    EXPECT_EQ(editor.count(), 0);
}

TEST_F(HomeModel, CompactZoomOnlySelects)
{
    Node node;
    node.id = u"n1"_s;
    // The node must be in the state's list, because openZoom() looks it up by id and does nothing
    // for an unknown one.
    state._nodes({node});
    QSignalSpy zoom(&model, &HomePageModel::zoomViewRequested);
    // Below 720, so the node is selected and the zoom view is not asked for.
    model.setPageWidth(700);
    model.openZoom(u"n1"_s);
    EXPECT_EQ(zoom.count(), 0);
    ASSERT_TRUE(state._selectedNode());
    EXPECT_FALSE(state.zoomedNode());
    // Clears what the compact call left, so the wide part starts without a selection.
    state.selectNode(std::nullopt);
    model.setPageWidth(1280);
    model.openZoom(u"n1"_s);
    EXPECT_EQ(zoom.count(), 1);
    ASSERT_TRUE(state.zoomedNode());
    EXPECT_EQ(state.zoomedNode()->id, u"n1"_s);
    model.zoomClosed();
    EXPECT_FALSE(state.zoomedNode());
}

TEST_F(HomeModel, RequestedSettingsAreClearedAtOnceAndOpenAfterTheFrame)
{
    model.setPageWidth(1280);
    state.requestSettings(u"tags"_s);
    const QString before = model.section();
    // Without an item there is no window to watch, but the checks run as usual.
    model.pageShown(nullptr);
    EXPECT_FALSE(state.requestedSettingsSection()) << "taken at once";
    EXPECT_EQ(model.section(), before) << "opened only after the frame";
    // One turn of the loop stands for the frame after which the checks do their scheduled work.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.section(), u"settings"_s);
    EXPECT_EQ(model.settingsSection(), u"tags"_s);

    // A request made later, from a dialog over the page, arrives with the state's notification.
    model.showBoard();
    state.requestSettings(u"projects"_s);
    // More than one turn, since the request has to pass from the state's notification through
    // rebuild() to the work the checks schedule.
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(state.requestedSettingsSection());
    EXPECT_EQ(model.section(), u"settings"_s);
    EXPECT_EQ(model.settingsSection(), u"projects"_s);
}

// --- A new note from the board, against the local backend

TEST(HomeNewNote, OutsideTheNotesSectionItIsAddedSelectedAndItsEditorOpens)
{
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    state._setActiveWorkspaceId(backend.workspace);
    // Declared after the state and so destroyed before it.
    HomePageModel model {&state, nullptr};
    model.setPageWidth(1280);
    // The id and the three times below are compared with this value, so the model's clock must
    // give the same instant when it makes the note.
    const QDateTime now = backend.clock->now();
    QSignalSpy editor(&model, &HomePageModel::noteEditorRequested);

    model.newNote();

    const QString id = u"note-"_s + QString::number(now.toMSecsSinceEpoch());
    ASSERT_EQ(editor.count(), 1);
    EXPECT_EQ(editor.first().first().toString(), id);
    const Node *note = state.findNodeById(id);
    // Stops the test here, as the lines below read through the pointer.
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->title, u"Neue Notiz"_s) << "in the UI language";
    EXPECT_EQ(note->kind, u"note"_s);
    EXPECT_EQ(note->facets, QStringList {u"note"_s});
    EXPECT_EQ(note->status, u"open"_s);
    EXPECT_TRUE(note->tagIds.isEmpty());
    EXPECT_EQ(note->area, u"General Notes"_s);
    EXPECT_EQ(note->recurrenceInterval, 1);
    EXPECT_EQ(note->recurrenceAnchor, u"due_date"_s);
    EXPECT_EQ(note->createdAt, now);
    EXPECT_EQ(note->updatedAt, now);
    EXPECT_EQ(note->touchedAt, now);
    ASSERT_TRUE(state._selectedNode());
    EXPECT_EQ(state._selectedNode()->id, id);

    QElapsedTimer waited;
    waited.start();
    // The write is awaited to its end: the state must not go while its store still works.
    while (state.nodeStore().hasInFlight() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // One more turn for whatever the finished write has left in the queue.
    QCoreApplication::processEvents();
    // Asks the backend and not the state, which held the note before the write was done.
    const QJsonArray rows = backend.rows(u"nodes?select=id,title,area&id=eq."_s + id);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"area"_s), u"General Notes"_s);
}

// --- The start-up checks, against the local backend's release settings and announcements

class StartupChecks : public ::testing::Test {
protected:
    // Each signal becomes a line in one list, so a single comparison checks both which requests
    // came and in which order.
    StartupChecks()
    {
        connect(&HomeStartupChecks::seedDemoBoardRequested, u"seed"_s);
        connect(&HomeStartupChecks::onboardingRequested, u"onboarding"_s);
        connect(&HomeStartupChecks::guestPasswordRequested, u"guestPassword"_s);
        QObject::connect(&checks, &HomeStartupChecks::announcementRequested,
            [this](const QString &id) { seen << u"announcement "_s + id; });
        QObject::connect(&checks, &HomeStartupChecks::settingsRequested,
            [this](const QString &key) { seen << u"settings "_s + key; });
        // The line holds the kind and the three versions, as in "required 1.11.0 1.12.3 1.12"; the
        // download address is left out.
        QObject::connect(&checks, &HomeStartupChecks::desktopUpdateRequested,
            [this](bool required, const QString &current, const QString &latest, const QString &minimum, const QString &) {
                seen << (required ? u"required "_s : u"available "_s) + current + u" "_s + latest + u" "_s + minimum;
            });
    }
    template<typename Signal> void connect(Signal signal, const QString &name)
    {
        QObject::connect(&checks, signal, [this, name] { seen << name; });
    }
    void publishAnnouncement(QJsonObject announcement)
    {
        // Added here, so each test states just what matters to it.
        announcement.insert(u"is_active"_s, true);
        backend.server().loadFixture({{u"announcements"_s, QJsonArray {announcement}}});
    }
    void publishVersions(const QString &latest, const QString &minimum)
    {
        backend.server().loadFixture({{u"rows"_s,
            QJsonObject {{u"app_settings"_s,
                QJsonArray {QJsonObject {{u"win_latest_version"_s, latest}, {u"win_min_version"_s, minimum}}}}}}});
    }
    // Lets the scheduled work and the backend's answers arrive.
    void settle(int expectedEntries)
    {
        // Turns the loop at least once, even when no entry is expected, and gives up after five
        // seconds so that the caller's comparison can show what is missing. Asking for one entry
        // more than should come makes it wait out that time, which gives an unwanted entry the
        // chance to appear.
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        while (seen.size() < expectedEntries && waited.elapsed() < 5000);
        // Give a late, unexpected answer a moment to show.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QList<HttpRequest> markSeenRequests()
    {
        return backend.takeRequests("POST", u"/rest/v1/rpc/mark_announcements_seen"_s);
    }
    static HomeStartupInputs everythingDue(std::optional<QString> settings = u"tags"_s)
    {
        HomeStartupInputs inputs;
        inputs.onboardingPending = true;
        inputs.needsPasswordAfterGuestLink = true;
        // Gives its key once and nothing after that, as the model's callback does when it clears
        // the request. The lambda must be mutable to change its own copy.
        inputs.takeSettingsRequest = [settings]() mutable { return std::exchange(settings, std::nullopt); };
        return inputs;
    }

    // The service points to the backend's client and the checks to the service, so they are
    // declared in this order and destroyed in reverse.
    testing::SignedInBackend backend;
    AppInfoService service {&backend.client};
    HomeStartupChecks checks {&service};
    QStringList seen;
};

TEST_F(StartupChecks, RunInOrderAfterTheFrameAndOnlyOnce)
{
    checks.run(everythingDue());
    EXPECT_TRUE(seen.isEmpty()) << "nothing runs before the frame";
    // The flags are set at once although the signals come later, so another run before the frame
    // cannot schedule the same request twice.
    EXPECT_TRUE(checks.onboardingShowing());
    EXPECT_TRUE(checks.guestPasswordAsked());
    EXPECT_TRUE(checks.announcementChecked());
    settle(4);
    EXPECT_EQ(seen, (QStringList {u"seed"_s, u"onboarding"_s, u"guestPassword"_s, u"settings tags"_s}));

    seen.clear();
    // Seeding is asked for at each run; that it happens once is left to the state. The others are
    // held back by their flags.
    checks.run(everythingDue(std::nullopt));
    settle(1);
    EXPECT_EQ(seen, QStringList {u"seed"_s}) << "onboarding is showing, the password was asked, the announcement checked";

    // Gives back the onboarding flag alone. The password stays asked, so it is missing from the
    // next list.
    checks.onboardingClosed();
    seen.clear();
    checks.run(everythingDue(std::nullopt));
    settle(2);
    EXPECT_EQ(seen, (QStringList {u"seed"_s, u"onboarding"_s})) << "still pending after its close: shown again";
}

TEST_F(StartupChecks, NothingAppliesNothingRuns)
{
    HomeStartupInputs inputs;
    // Default inputs do lead to a seed request in other tests here, so an empty list shows that
    // the loading flags hold it back.
    inputs.loadingWorkspace = true;
    inputs.loading = true;
    checks.run(inputs);
    settle(0);
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_FALSE(checks.announcementChecked()) << "the announcement waits for the load";
}

TEST_F(StartupChecks, AnnouncementIsShownAndMarkedSeenUpToItsPublishingTime)
{
    const QDateTime published(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    publishAnnouncement({{u"id"_s, u"ann-1"_s}, {u"title"_s, u"Neu"_s}, {u"published_at"_s, published.toString(Qt::ISODate)}});
    // Drops what signing in and the setup sent, so the requests found later come from the checks.
    backend.requests.clear();
    checks.run({});
    settle(2);
    EXPECT_EQ(seen, (QStringList {u"seed"_s, u"announcement ann-1"_s}));
    ASSERT_TRUE(checks.announcement());
    QElapsedTimer waited;
    waited.start();
    QList<HttpRequest> marks;
    // The mark leaves no entry in the list and needs a wait of its own. Looking for requests also
    // takes them out, so the result is kept for the checks below.
    while ((marks = markSeenRequests()).isEmpty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(marks.size(), 1);
    // The mark carries the publishing time with milliseconds added, not the time at which the
    // announcement was shown.
    EXPECT_EQ(QJsonDocument::fromJson(marks.first().body.value_or(QByteArray())).object().value(u"p_until"_s),
        u"2026-03-01T09:30:00.000Z"_s);
}

TEST_F(StartupChecks, AnnouncementMeetingOnboardingIsNeitherShownNorMarkedSeen)
{
    publishAnnouncement({{u"id"_s, u"ann-2"_s}, {u"title"_s, u"Neu"_s}, {u"published_at"_s, u"2026-03-01T09:30:00Z"_s}});
    HomeStartupInputs inputs;
    inputs.onboardingPending = true;
    backend.requests.clear();
    checks.run(inputs);
    // Just two entries are due, so this waits the full time for an announcement that must not
    // come.
    settle(3);
    EXPECT_EQ(seen, (QStringList {u"seed"_s, u"onboarding"_s}));
    EXPECT_TRUE(markSeenRequests().isEmpty());
    // The service still offers it, because it was not marked as seen.
    EXPECT_TRUE(backend.run(service.nextAnnouncement())) << "it comes again on the next start";
}

TEST_F(StartupChecks, GuestSessionNeverAsksForAnnouncements)
{
    publishAnnouncement({{u"id"_s, u"ann-3"_s}, {u"title"_s, u"Neu"_s}, {u"published_at"_s, u"2026-03-01T09:30:00Z"_s}});
    HomeStartupInputs inputs;
    inputs.guestSession = true;
    backend.requests.clear();
    checks.run(inputs);
    settle(2);
    EXPECT_EQ(seen, QStringList {u"seed"_s});
    // The guest does not even cause a request, which is more than not showing the answer.
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/next_announcement"_s).isEmpty());
    EXPECT_FALSE(checks.announcementChecked());
}

TEST(AnnouncementSeen, UpToItsPublishingTimeOrNow)
{
    const QDateTime now(QDate(2026, 12, 14), QTime(10, 0));
    AppAnnouncement announcement;
    // Without a publishing time the current time is the limit.
    EXPECT_EQ(announcementSeenUntil(announcement, now), now);
    announcement.publishedAt = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
    // The publishing time wins although it lies months back, so an announcement published since
    // then stays unseen.
    EXPECT_EQ(announcementSeenUntil(announcement, now), *announcement.publishedAt);
}

TEST_F(StartupChecks, RequiredUpdateComesBackAfterEveryClose)
{
    // The running version, 1.11.0, is below the minimum 1.12, which makes the update required.
    publishVersions(u"1.12.3"_s, u"1.12"_s);
    checks.scheduleUpdateCheck();
    settle(1);
    ASSERT_EQ(seen, QStringList {u"required 1.11.0 1.12.3 1.12"_s});
    checks.desktopUpdateClosed();
    checks.desktopUpdateClosed();
    // The first notice and one more for each of the two closes. They are sent directly, without a
    // turn of the loop.
    EXPECT_EQ(seen.size(), 3);
    checks.unmount();
    checks.desktopUpdateClosed();
    EXPECT_EQ(seen.size(), 3) << "not once the page is gone";
}

TEST_F(StartupChecks, OptionalUpdateIsShownOnce)
{
    // 1.11.0 meets the minimum 1.10.0 and is below 1.11.1, so the notice is optional and its close
    // does not bring it back.
    publishVersions(u"1.11.1"_s, u"1.10.0"_s);
    checks.scheduleUpdateCheck();
    settle(1);
    ASSERT_EQ(seen, QStringList {u"available 1.11.0 1.11.1 1.10.0"_s});
    checks.desktopUpdateClosed();
    EXPECT_EQ(seen.size(), 1);
}

TEST_F(StartupChecks, BuildSuffixOfTheLatestVersionIsIgnored)
{
    // Without "+5" the latest version equals the running one, and there is nothing to offer.
    publishVersions(u"1.11.0+5"_s, u"1.0"_s);
    checks.scheduleUpdateCheck();
    // Asks for an entry that must not come and so waits the full time for a late one.
    settle(1);
    EXPECT_TRUE(seen.isEmpty());
}

TEST_F(StartupChecks, WorkScheduledForAPageThatIsGoneIsSkipped)
{
    checks.run(everythingDue());
    // Falls between scheduling and the frame: the work is already in the queue and has to find out
    // for itself that the page is gone.
    checks.unmount();
    settle(1);
    EXPECT_EQ(seen, QStringList {u"seed"_s}) << "seeding needs no screen";
    EXPECT_FALSE(checks.onboardingShowing()) << "the onboarding flag is given back";
}

} // namespace
} // namespace kirt
