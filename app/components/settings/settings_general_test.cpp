// The general settings page in a real window: the language tiles, the work window and days, the
// reminder and update mails against the local backend, and the quick-capture shortcut recorded
// from real key events.

#include "settings_general_model.h"
#include "shortcut_recorder.h"

#include "font_manager.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "globals/workspace_controller.h"
#include "integrations/backend_client.h"
#include "integrations/secret_store.h"
#include "integrations/supabase_service.h"
#include "support/device_store.h"
#include "testing/backend_fixture.h"
#include "testing/looks.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;
using testing::ViewHarness;

// The page on the page background, wide enough for its cards, with an item beside it to click.
const QByteArray pageHost = R"(
import QtQuick
import Kirt

Rectangle {
    color: Theme.page
    SettingsGeneralSection {
        x: 24
        y: 24
        width: 780
    }
    Item {
        objectName: "elsewhere"
        x: 810
        y: 0
        width: 80
        height: 80
    }
}
)";

// Counts the key presses that reach the window's earlier listeners, as the home page's shortcuts
// listen on the window.
class KeyListener : public QObject {
public:
    int presses = 0;

protected:
    // Counts the press and hands the event on, so listening here swallows nothing. Qt calls the
    // filter installed last first, so a filter added to the window later that consumes a key keeps
    // it out of this count.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return QObject::eventFilter(watched, event);
    }
};

// The harness and the page's parts. Every test fails on any QML warning.
class PageView {
public:
    PageView() { TextLookup::instance()->setGerman(false); }
    // Runs after the members of the derived fixture are gone, so a page still loaded has outlived
    // its AppState by now, which the model's QPointer allows for, and warnings from that moment
    // fail the test too. EXPECT is used because the ASSERT macros cannot stand in a destructor.
    // German and light mode are put back because both instances are shared by the tests that
    // follow in the process.
    ~PageView()
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        TextLookup::instance()->setGerman(true);
        ThemeTokens::instance()->setDarkMode(false);
    }

    // The default width of 900 holds both the section, which ends at 804, and the "elsewhere"
    // item, which spans 810 to 890. A test that clicks beside the section needs that width.
    // ASSERT_NE leaves this helper, not the test that called it.
    void load(QSize size = QSize(900, 1500))
    {
        QQuickItem *root = harness.load(pageHost, size);
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // A missing item counts as not shown and fails nothing, unlike item(), so tests can ask for
    // cards and buttons that are meant to be absent.
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    // The turn after the click matters: the state tells the page of a change in a later pass of
    // the event loop, so an expectation read straight after the click could still see the old
    // values.
    void tap(const QString &name)
    {
        harness.click(item(name));
        nextTurn();
    }
    // The switch inside a row or card.
    void flip(const QString &row)
    {
        // The switches share one object name across the rows, so the search starts at the row and
        // not at the window.
        harness.click(ViewHarness::findItem(item(row), u"switch"_s));
        nextTurn();
    }
    bool switchOn(const QString &row) const
    {
        return ViewHarness::findItem(item(row), u"switch"_s)->property("checked").toBool();
    }
    // The selected preset rows.
    QList<int> selectedPresets() const
    {
        QList<int> selected;
        // Collects every selected row instead of stopping at the first, so a test also notices two
        // selected presets at once, or none, which is the right answer for a window such as 7 to
        // 16.
        for (int i = 0; i < 4; ++i) {
            if (item(u"preset_"_s + QString::number(i))->property("selected").toBool())
                selected << i;
        }
        return selected;
    }
    QList<int> selectedHours() const
    {
        QList<int> selected;
        // Walks the model's own choices, so an hour that has no chip, such as 14, yields an empty
        // list instead of a lookup that fails.
        for (const int hour : SettingsGeneralModel::notifyHourChoices()) {
            if (item(u"notifyHour_"_s + QString::number(hour))->property("selected").toBool())
                selected << hour;
        }
        return selected;
    }
    QList<int> daysOn() const
    {
        QList<int> on;
        for (int day = 1; day <= 7; ++day) {
            if (item(u"workDay_"_s + QString::number(day))->property("selected").toBool())
                on << day;
        }
        return on;
    }
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    ShortcutRecorder *recorder() const { return harness.find<ShortcutRecorder>(u"shortcutRecorder"_s); }
    // Picks a row of one of the two hour lists through its menu.
    void pickHour(const QString &list, int row)
    {
        harness.click(item(list));
        // The menu's entries live in the window's overlay, named after their list.
        QQuickItem *entry = harness.find(list + u"Entry_"_s + QString::number(row));
        ASSERT_NE(entry, nullptr);
        // Raises the entry's signal directly once the click has opened the menu, so the entry need
        // not be scrolled into view. The row is a list position and not an hour: hour 8 is row 8
        // of the start list but row 7 of the end list.
        QMetaObject::invokeMethod(entry, "clicked");
        nextTurn();
    }
    // Recording, with a refused combination pressed.
    void startRecordingWithError()
    {
        // Ctrl+Z is refused and recording goes on, so this leaves the card with the recorder
        // active and an error line under it.
        tap(u"shortcutChange"_s);
        harness.press(Qt::Key_Z, Qt::ControlModifier);
        nextTurn();
        EXPECT_EQ(recorder()->error(), u"shortcut_err_app"_s);
    }
    // Lets the state's coalesced notification through and a frame lay out what it changed.
    void nextTurn()
    {
        // The second pass picks up work that the first one queued.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        harness.grab();
    }

    ViewHarness harness;
};

// The page over a state of its own, with no backend and no workspace behind it.
class GeneralPage : public ::testing::Test, public PageView {
protected:
    GeneralPage()
    {
        // The members are already built when this body runs, so the store is shared before the
        // language is set and the language is written to this test's own file.
        setSharedPrefs(&prefs);
        state.setLanguage(u"en"_s);
    }
    // The shared pointer is cleared while prefs still exists, as members are destroyed after this
    // body.
    ~GeneralPage() override { setSharedPrefs(nullptr); }

    // The order of these members matters: prefs takes its path from dir, and destruction in
    // reverse lets the state go first, then the store, then the directory.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppState state;
};

TEST_F(GeneralPage, AnUnknownLanguageReadsAsEnglishAndTheSelectedTileStoresAgain)
{
    state.setLanguage(u"fr"_s);
    load();
    EXPECT_TRUE(item(u"languageTile_en"_s)->property("selected").toBool());
    EXPECT_FALSE(item(u"languageTile_de"_s)->property("selected").toBool());
    EXPECT_EQ(ViewHarness::findItem(item(u"languageCard"_s), u"cardTitle"_s)->property("text").toString(),
        u"Language"_s);

    // The English tile is selected already. With the key removed first, finding it again proves
    // that the tap wrote it although the selection did not change.
    prefs.remove(u"app_language"_s);
    tap(u"languageTile_en"_s);
    EXPECT_EQ(prefs.getString(u"app_language"_s), std::optional(u"en"_s)) << "the selected tile stores its language again";

    tap(u"languageTile_de"_s);
    EXPECT_TRUE(state.isGerman());
    EXPECT_TRUE(item(u"languageTile_de"_s)->property("selected").toBool());
    EXPECT_EQ(ViewHarness::findItem(item(u"languageCard"_s), u"cardTitle"_s)->property("text").toString(),
        u"Sprache"_s);
}

TEST_F(GeneralPage, WithoutAWorkspaceTheHoursChangeTheDefaultsAndTheDaysStay)
{
    load();
    EXPECT_EQ(text(u"workspacePillText"_s), u"Workspace: Workspace"_s);
    EXPECT_EQ(daysOn(), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    tap(u"workDay_3"_s);
    EXPECT_EQ(daysOn(), (QList<int> {1, 2, 3, 4, 5, 6, 7})) << "no workspace id, nothing to change";

    // Preset 1 is 9 to 17. With no workspace to hold them, the hours land in the preferences, and
    // the page reads them back from there to mark the preset.
    tap(u"preset_1"_s);
    EXPECT_EQ(state.preferences().settings().workStartHour, 9);
    EXPECT_EQ(state.preferences().settings().workEndHour, 17);
    EXPECT_EQ(selectedPresets(), QList<int> {1});
}

// The hour lists: what a pick makes of the window, from 9 to 17.
struct HourPickCase {
    const char *list;
    int hour;
    // The window expected after the pick, in hours, with the end going up to 24.
    int start;
    int end;
};

class HourPicks : public GeneralPage, public ::testing::WithParamInterface<HourPickCase> {};

// The start wins whenever a pick would leave no hour in the window, and the end becomes start + 1.
// From 9 to 17, picking end 8 gives 9 to 10, and picking start 17 gives 17 to 18.
TEST_P(HourPicks, KeepTheWindowValid)
{
    const HourPickCase &c = GetParam();
    state.setWorkHours(9, 17);
    load();
    const QString list = QString::fromLatin1(c.list);
    // The start list begins at 0, the end list at 1.
    pickHour(list, list == u"startHour"_s ? c.hour : c.hour - 1);
    EXPECT_EQ(state.workStartHour(), c.start);
    EXPECT_EQ(state.workEndHour(), c.end);
    EXPECT_EQ(item(u"startHour"_s)->property("currentIndex").toInt(), c.start);
    // The end list has no row for hour 0, so its rows lag one behind the hours: an end of 10 shows
    // row 9, and 24 shows row 23.
    EXPECT_EQ(item(u"endHour"_s)->property("currentIndex").toInt(), c.end - 1);
}

// The cases are an end before the start, a start equal to the old end, the last start there is,
// which pushes the end to 24, and an end of 24 that fits and leaves the start at 9.
INSTANTIATE_TEST_SUITE_P(Settings, HourPicks,
    ::testing::Values(HourPickCase {"endHour", 8, 9, 10}, HourPickCase {"startHour", 17, 17, 18},
        HourPickCase {"startHour", 23, 23, 24}, HourPickCase {"endHour", 24, 9, 24}));

TEST_F(GeneralPage, PresetsAreSelectedOnlyForTheirOwnWindow)
{
    load();
    EXPECT_EQ(text(u"workspacePillText"_s), u"Workspace: Workspace"_s);
    state.setWorkHours(0, 24);
    nextTurn();
    EXPECT_EQ(selectedPresets(), QList<int> {3});
    // Selection follows from the hours and not from the last preset used: 7 to 16 equals none of
    // the four windows, so the mark left on 0 to 24 has to disappear.
    state.setWorkHours(7, 16);
    nextTurn();
    EXPECT_EQ(selectedPresets(), QList<int> {});
    tap(u"preset_2"_s);
    EXPECT_EQ(state.workStartHour(), 8);
    EXPECT_EQ(state.workEndHour(), 18);
    EXPECT_EQ(selectedPresets(), QList<int> {2});
    EXPECT_EQ(item(u"startHour"_s)->property("currentIndex").toInt(), 8);
    EXPECT_EQ(item(u"endHour"_s)->property("currentIndex").toInt(), 17);
}

TEST_F(GeneralPage, SwitchingTheOutlineOffHidesItAtOnce)
{
    load();
    // The outline is made visible first so that switching off has something to hide. Being shown
    // and being enabled are separate values: off clears both, and on brings back the enabled one
    // alone.
    state.toggleTodayCapacityOutline();
    ASSERT_TRUE(state.showTodayCapacityOutline());
    EXPECT_TRUE(item(u"outlineSwitch"_s)->property("checked").toBool());
    harness.click(item(u"outlineSwitch"_s));
    nextTurn();
    EXPECT_FALSE(state.capacityFeatureEnabled());
    EXPECT_FALSE(state.showTodayCapacityOutline()) << "the board's outline goes with the switch";
    EXPECT_FALSE(item(u"outlineSwitch"_s)->property("checked").toBool());

    harness.click(item(u"outlineSwitch"_s));
    nextTurn();
    EXPECT_TRUE(state.capacityFeatureEnabled());
    EXPECT_FALSE(state.showTodayCapacityOutline()) << "switching on shows nothing by itself";
}

// The shortcut card, driven by real key events through the window.
class ShortcutCard : public GeneralPage {
protected:
    // Call this while no recording runs, because the same button cancels a recording that is under
    // way.
    void startRecording()
    {
        tap(u"shortcutChange"_s);
        ASSERT_TRUE(recorder()->recording());
    }
    // The stored form is the modifiers and then a number for the key, joined by plus signs: "110"
    // shows as N in the box and "ctrl+107" as Ctrl+K.
    QString stored() const { return state.quickCaptureShortcut(); }
    QString box() const { return text(u"shortcutBoxText"_s); }
};

TEST_F(ShortcutCard, RecordsACombinationFromTheKeyboardAndKeepsEveryKey)
{
    load();
    EXPECT_EQ(box(), u"N"_s);
    EXPECT_FALSE(shown(u"shortcutReset"_s)) << "the default has nothing to reset";
    EXPECT_EQ(text(u"shortcutDescription"_s), u"Applies to this device only. Ctrl+K always opens quick capture as well."_s);

    // Installed before recording starts, as the home page's shortcuts are.
    KeyListener home;
    // The place in the order is the point of the check: the listener is on the window before
    // recording begins, so a zero count later shows that recording takes keys ahead of listeners
    // that were there first.
    harness.window()->installEventFilter(&home);
    startRecording();
    EXPECT_EQ(box(), u"Press a key…"_s);
    EXPECT_EQ(text(u"shortcutLine"_s), u"Press the key or combination you want. Esc cancels."_s);

    harness.press(Qt::Key_Shift);
    EXPECT_TRUE(recorder()->recording()) << "a lone modifier waits for the key";
    EXPECT_EQ(recorder()->error(), QString());

    // Three combinations are refused in a row, each with its own error. A refusal replaces the
    // previous error, keeps the recording open and leaves the stored shortcut at the default.
    harness.press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(recorder()->recording());
    EXPECT_EQ(recorder()->error(), u"shortcut_err_app"_s);
    EXPECT_TRUE(recorder()->lineIsError());
    harness.press(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(recorder()->error(), u"shortcut_err_browser"_s);
    harness.press(Qt::Key_Escape, Qt::ControlModifier);
    EXPECT_TRUE(recorder()->recording()) << "Escape with Ctrl held is no cancel";
    EXPECT_EQ(recorder()->error(), u"shortcut_err_key"_s);
    EXPECT_EQ(stored(), u"110"_s);

    // An accepted combination ends the recording and is stored at once, with no separate
    // confirmation. This press is consumed as well, so the count checked below still covers it.
    harness.press(Qt::Key_K, Qt::ControlModifier);
    EXPECT_FALSE(recorder()->recording());
    EXPECT_EQ(stored(), u"ctrl+107"_s);
    EXPECT_EQ(prefs.getString(u"quick_capture_shortcut"_s), std::optional(u"ctrl+107"_s));
    EXPECT_EQ(box(), u"Ctrl+K"_s);
    EXPECT_TRUE(shown(u"shortcutReset"_s));
    EXPECT_EQ(recorder()->error(), u"shortcut_err_key"_s) << "the last refusal stays until the next recording";
    EXPECT_EQ(home.presses, 0) << "no key pressed while recording reached the window's other listeners";

    harness.press(Qt::Key_J);
    EXPECT_EQ(home.presses, 1) << "after recording the keys pass again";
    EXPECT_EQ(stored(), u"ctrl+107"_s);
    harness.window()->removeEventFilter(&home);
}

TEST_F(ShortcutCard, EscapeCancelsAndRepeatsAndReleasesChangeNothing)
{
    load();
    startRecording();
    // A refusal is set up first so that the test can follow its error through the repeat, the
    // release and the cancel.
    harness.press(Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(recorder()->error(), u"shortcut_err_app"_s);

    // A held key repeating is kept and not taken as a press.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, u"p"_s, true);
    // Sent by hand because the event needs its auto-repeat flag, the last constructor argument
    // above. Neither this event nor the release may end the recording or change the stored value.
    QCoreApplication::sendEvent(harness.window(), &repeat);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_P, Qt::NoModifier, u"p"_s);
    QCoreApplication::sendEvent(harness.window(), &release);
    nextTurn();
    EXPECT_TRUE(recorder()->recording());
    EXPECT_EQ(stored(), u"110"_s);

    harness.press(Qt::Key_Escape);
    EXPECT_FALSE(recorder()->recording());
    EXPECT_EQ(stored(), u"110"_s);
    EXPECT_EQ(text(u"shortcutLine"_s), u"This combination is already taken, for example by undo, copy or paste."_s)
        << "the refusal outlives the recording";
    EXPECT_TRUE(shown(u"shortcutLine"_s));

    startRecording();
    EXPECT_EQ(recorder()->error(), QString()) << "a new recording clears the refusal";
}

TEST_F(ShortcutCard, ClickingElsewhereEndsRecordingWithoutSaving)
{
    load();
    startRecording();
    // The item lies beside the section, so the click hits no control of the page, and losing the
    // recording this way must keep the old shortcut.
    tap(u"elsewhere"_s);
    EXPECT_FALSE(recorder()->recording());
    EXPECT_EQ(stored(), u"110"_s);

    startRecording();
    tap(u"shortcutChange"_s);
    EXPECT_FALSE(recorder()->recording()) << "the button reads Cancel while recording";
}

TEST_F(ShortcutCard, PlainNStoresTheDefaultAndResetGoesBack)
{
    // Run to its end before the page loads, so the box and the reset button start out from a
    // shortcut that is not the default.
    testing::runTask(state.setQuickCaptureShortcut(u"alt+shift+112"_s));
    load();
    EXPECT_EQ(box(), u"Alt+Shift+P"_s);
    ASSERT_TRUE(shown(u"shortcutReset"_s));
    startRecording();
    EXPECT_FALSE(shown(u"shortcutReset"_s)) << "no reset while recording";
    harness.press(Qt::Key_N);
    EXPECT_FALSE(recorder()->recording());
    EXPECT_EQ(stored(), u"110"_s);
    EXPECT_FALSE(prefs.containsKey(u"quick_capture_shortcut"_s)) << "the default is stored as no value";
    EXPECT_FALSE(shown(u"shortcutReset"_s));

    // The second way back to the default is the button. It is shown just for other shortcuts, so
    // the page needs a turn after this change before the button can be clicked.
    testing::runTask(state.setQuickCaptureShortcut(u"shift+107"_s));
    nextTurn();
    tap(u"shortcutReset"_s);
    EXPECT_EQ(stored(), u"110"_s);
    EXPECT_FALSE(prefs.containsKey(u"quick_capture_shortcut"_s));
}

TEST_F(ShortcutCard, GermanLabelsUseStrg)
{
    state.setLanguage(u"de"_s);
    // The language changes the label alone: the stored form keeps "ctrl" while the box shows
    // "Strg".
    testing::runTask(state.setQuickCaptureShortcut(u"ctrl+alt+112"_s));
    load();
    EXPECT_EQ(box(), u"Strg+Alt+P"_s);
    EXPECT_TRUE(text(u"shortcutDescription"_s).contains(u"Strg+K"_s));
}

// The page over a signed-in user on the local backend with the personal workspace active.
class GeneralPageOnBackend : public ::testing::Test, public PageView {
protected:
    GeneralPageOnBackend()
    {
        state.setLanguage(u"en"_s);
        // The active id is set before the workspaces load, so the personal workspace is the active
        // one once they arrive. The request log is cleared last, which leaves each test with its
        // own requests.
        state._setActiveWorkspaceId(backend.workspace);
        backend.run(state.workspaceController().loadWorkspaces());
        backend.requests.clear();
    }
    // A save is run to its end while the state and the backend both still exist.
    ~GeneralPageOnBackend() override { backend.run(state.preferences().saveThemePreferences()); }

    // Counts and then empties the log, so a call also starts a new count, and some tests call it
    // for that alone. Inside waitUntil each poll sees the requests since the previous poll, which
    // is enough to notice the first write. Reads are left out by their GET method.
    int preferenceWrites()
    {
        int writes = 0;
        for (const HttpRequest &request : std::as_const(backend.requests)) {
            if (request.path == u"/rest/v1/user_preferences"_s && request.method != "GET")
                ++writes;
        }
        backend.requests.clear();
        return writes;
    }

    // Declared before the state because the state is given pointers to the client and the sync
    // object in here, and so must be destroyed first.
    testing::SignedInBackend backend;
    AppState state {{.client = &backend.client, .sync = backend.sync.get()}};
};

TEST_F(GeneralPageOnBackend, TheLastWorkDayStaysAndWritesNothing)
{
    load();
    ASSERT_TRUE(state.activeWorkspace());
    EXPECT_EQ(text(u"workspacePillText"_s), QString(u"Workspace: "_s + state.activeWorkspace()->name));
    // All seven days start on, so turning off 1 to 6 leaves Sunday's number, 7, as the last one.
    for (int day = 1; day <= 6; ++day)
        tap(u"workDay_"_s + QString::number(day));
    EXPECT_EQ(daysOn(), QList<int> {7});
    // The pushes from the six taps must have drained first, otherwise the check after the next tap
    // could not tell an old push from a new one.
    ASSERT_TRUE(backend.waitUntil([&] { return !state.workspaceController().hasPendingPushes(); }));
    backend.requests.clear();
    tap(u"workDay_7"_s);
    EXPECT_EQ(daysOn(), QList<int> {7});
    EXPECT_FALSE(state.workspaceController().hasPendingPushes()) << "nothing is written for the last day";
    EXPECT_EQ(backend.prefs.getStringList(u"workspace_"_s + backend.workspace + u"_work_days"_s), QStringList {u"7"_s});
}

TEST_F(GeneralPageOnBackend, NotifyHourChipsWriteOnlyAChange)
{
    // Set and saved before the page loads, so that this write is out of the way when the chip's
    // own write is counted.
    state.setEmailNotifyHour(14);
    backend.run(state.preferences().saveThemePreferences());
    load();
    EXPECT_EQ(selectedHours(), QList<int> {}) << "14 is no chip";
    preferenceWrites();
    tap(u"notifyHour_8"_s);
    EXPECT_EQ(state.emailNotifyHour(), 8);
    EXPECT_EQ(selectedHours(), QList<int> {8});
    EXPECT_TRUE(backend.waitUntil([&] { return preferenceWrites() > 0; }));

    // Finishes whatever the first tap set off and then empties the count, so that a write seen
    // after the second tap could come from that tap alone.
    backend.run(state.preferences().saveThemePreferences());
    preferenceWrites();
    tap(u"notifyHour_8"_s);
    EXPECT_EQ(preferenceWrites(), 0) << "the selected chip saves nothing";
    EXPECT_EQ(selectedHours(), QList<int> {8});
}

TEST_F(GeneralPageOnBackend, UpdateMailsAnsweredOnThenOffStoresFalse)
{
    load();
    // The answer has three values, and the switch looks the same for unanswered and for off. The
    // state is checked next to the switch to tell the two apart.
    ASSERT_EQ(state.updateMails(), std::nullopt);
    EXPECT_FALSE(switchOn(u"updateMailsRow"_s)) << "unanswered shows as off";
    flip(u"updateMailsRow"_s);
    EXPECT_EQ(state.updateMails(), true);
    EXPECT_TRUE(switchOn(u"updateMailsRow"_s));
    flip(u"updateMailsRow"_s);
    EXPECT_EQ(state.updateMails(), false) << "off is an answer, not unanswered";
    EXPECT_FALSE(switchOn(u"updateMailsRow"_s));
}

TEST_F(GeneralPageOnBackend, AFailedUpdateMailWriteTurnsTheSwitchBack)
{
    load();
    // Requests that contain this text fail from here on, so the switch goes on first and is taken
    // back when the write fails. The answer must return to unanswered and not to false, which the
    // switch alone would not show.
    backend.server().failRequestsContaining({u"user_preferences"_s});
    flip(u"updateMailsRow"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return state.lastError().has_value(); }));
    nextTurn();
    EXPECT_EQ(state.lastError(), u"app_state_error_saving_settings"_s);
    EXPECT_EQ(state.updateMails(), std::nullopt);
    EXPECT_FALSE(switchOn(u"updateMailsRow"_s));
    // The empty list ends the failures before the fixture's destructor runs its own save.
    backend.server().failRequestsContaining({});
}

TEST_F(GeneralPageOnBackend, ReminderSwitchesFollowTheState)
{
    load();
    EXPECT_TRUE(switchOn(u"remindersRow"_s));
    EXPECT_FALSE(switchOn(u"overdueRow"_s));
    // The two switches start out opposite and are both flipped, so a row wired to the other one's
    // value would show up.
    flip(u"remindersRow"_s);
    flip(u"overdueRow"_s);
    EXPECT_FALSE(state.emailTaskReminders());
    EXPECT_TRUE(state.emailOverdueDigest());
    EXPECT_FALSE(switchOn(u"remindersRow"_s));
    EXPECT_TRUE(switchOn(u"overdueRow"_s));
}

// A guest session, through the app's own service, so that the page sees it as the app does.
class GeneralPageAsGuest : public testing::BackendSuite, public PageView {
protected:
    GeneralPageAsGuest()
    {
        setSharedPrefs(&prefs);
        // An earlier service is shut down before this one starts on the test's backend. The state
        // comes last because it takes the client of the signed-in service, which is why it is held
        // by pointer and not built as a plain member.
        SupabaseService::shutdown();
        testing::runTask(SupabaseService::instance().initialize({QUrl(backend->baseUrl()), backend->anonKey()}, &secrets));
        testing::runTask(SupabaseService::requireClient().signInAnonymously());
        state = std::make_unique<AppState>(AppState::Services {.client = &SupabaseService::requireClient()});
    }
    ~GeneralPageAsGuest() override
    {
        // Taken down in reverse: the save needs the state and the client, the state must go before
        // the service whose client it points to, and the shared store is released last.
        testing::runTask(state->preferences().saveThemePreferences());
        state.reset();
        SupabaseService::shutdown();
        setSharedPrefs(nullptr);
    }

    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    SecretStore secrets {u"kirt-test"_s, dir.filePath(u"secrets"_s), SecretStore::Mode::FileOnly};
    std::unique_ptr<AppState> state;
};

TEST_F(GeneralPageAsGuest, SeesNoUpdateMailCard)
{
    ASSERT_TRUE(SupabaseService::isGuestSession());
    load();
    EXPECT_FALSE(shown(u"updateMailsCard"_s));
    EXPECT_TRUE(shown(u"emailNotifyCard"_s));
    EXPECT_TRUE(shown(u"shortcutCard"_s));
    // Checks that the hidden card takes up no room. With the mail card at y 500 and 200 high, for
    // example, the shortcut card has to start above 720.
    EXPECT_LT(item(u"shortcutCard"_s)->y() - item(u"emailNotifyCard"_s)->y(),
        item(u"emailNotifyCard"_s)->height() + 20) << "the shortcut card follows the mail card directly";
}

// The page in both themes and languages. With KIRT_SCREENSHOT_DIR set the pictures are kept.
using testing::Look;

QString lookSuffix(const Look &look)
{
    return QString::fromLatin1(look.dark ? "dark-" : "light-") + QString::fromLatin1(look.german ? "de" : "en");
}

// Call this before load(), so the first frame already has the right font, colours and texts. The
// theme and text instances are set directly next to the state, and PageView's destructor puts both
// back.
void applyLook(AppState &state, const Look &look)
{
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    state.preferences().setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    state.setLanguage(look.german ? u"de"_s : u"en"_s);
    TextLookup::instance()->setGerman(look.german);
}

class GeneralPageScreenshots : public GeneralPageOnBackend, public ::testing::WithParamInterface<Look> {};

TEST_P(GeneralPageScreenshots, SignedInShortcutErrorAndEveryPreset)
{
    applyLook(state, GetParam());
    const QString name = lookSuffix(GetParam());
    state.setWorkHours(8, 17);
    load(QSize(830, 1500));
    harness.screenshot(u"settings-general-"_s + name);

    // The refusal stays on the card until another recording starts, so the error line can be seen
    // in the preset pictures that follow as well.
    startRecordingWithError();
    QQuickItem *card = item(u"shortcutCard"_s);
    harness.screenshot(u"settings-general-shortcut-error-"_s + name);
    EXPECT_TRUE(card->isVisible());

    for (int preset = 0; preset < 4; ++preset) {
        tap(u"preset_"_s + QString::number(preset));
        EXPECT_EQ(selectedPresets(), QList<int> {preset});
        harness.screenshot(u"settings-general-preset-"_s + QString::number(preset) + u'-' + name);
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, GeneralPageScreenshots, testing::everyLook(), testing::lookName);

class GeneralPageGuestScreenshots : public GeneralPageAsGuest, public ::testing::WithParamInterface<Look> {};

TEST_P(GeneralPageGuestScreenshots, Guest)
{
    // The fixture's constructor has already built the state, so it can be dereferenced here.
    applyLook(*state, GetParam());
    load(QSize(830, 1400));
    EXPECT_FALSE(shown(u"updateMailsCard"_s));
    harness.screenshot(u"settings-general-guest-"_s + lookSuffix(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Settings, GeneralPageGuestScreenshots, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
