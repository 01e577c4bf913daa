/*
 * Checks how AppState loads, keeps and combines its settings, over a device store in a temporary
 * directory or over a local backend with a signed-in user. The loading tests fill the store before
 * makeState() and then look at what the state made of absent, empty, damaged or foreign entries.
 * The restart test changes settings through one state and reads them from a second one over the
 * same store. Others follow the start section, the theme colours and the update mails question as
 * the settings behind them change.
 */
#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "globals/preferences_controller.h"
#include "integrations/supabase_preferences_store.h"
#include "support/device_store.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Builds one stored entry, for example {"id":"p1","name":"Home"}. The arguments go in unescaped,
// so they must not contain quotes or backslashes.
QString projectEntry(const QString &id, const QString &name)
{
    return uR"({"id":"%1","name":"%2"})"_s.arg(id, name);
}

// An app state over a device store of its own, with no one signed in: its device copies live
// under the signed-out prefix "u_anon_".
class DeviceCopies : public ::testing::Test {
protected:
    // The shared pointer is process-wide and prefs is a member, so the destructor resets it before
    // prefs goes away; otherwise a later test could reach a dead store.
    DeviceCopies() { setSharedPrefs(&prefs); }
    ~DeviceCopies() override { setSharedPrefs(nullptr); }

    // Only the messenger is supplied, so there is no client and no signed-in user. Each call
    // builds a new state over the same store.
    std::unique_ptr<AppState> makeState() { return std::make_unique<AppState>(AppState::Services {.messenger = &messenger}); }

    QTemporaryDir dir;
    // Must stay below dir: members are built in declaration order and the path comes from dir. In
    // reverse, the store is destroyed before its directory is removed.
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    AppMessenger messenger;
};

TEST_F(DeviceCopies, AnAbsentWorkspaceListFallsBackToTheUsersBareList)
{
    // The active workspace has no keys of its own in the store, so u_anon_ws_w1_user_projects is
    // absent and u_anon_user_projects is read instead.
    prefs.setString(u"active_workspace_id"_s, u"w1"_s);
    prefs.setStringList(u"u_anon_user_projects"_s, {projectEntry(u"p1"_s, u"Home"_s), u"not json"_s});
    prefs.setStringList(u"u_anon_note_folders"_s, {u"Ideas"_s});
    prefs.setStringList(u"u_anon_user_tags"_s, {uR"({"id":"t1","name":"a"})"_s});
    auto state = makeState();
    ASSERT_EQ(state->projects().size(), 1) << "a damaged entry is skipped, the others load";
    // The entry carries no colour, so this is the default one.
    EXPECT_EQ(state->projects().first().color, u"#0284C7"_s);
    EXPECT_EQ(state->noteFolders(), QStringList {u"Ideas"_s}) << "kept as stored, without General Notes";
    EXPECT_TRUE(state->tags().isEmpty()) << "tags have no bare fallback";
    EXPECT_TRUE(state->errorLog().last().contains(u"_loadProjects"_s));
}

TEST_F(DeviceCopies, AnEmptyWorkspaceListDoesNotFallBack)
{
    prefs.setString(u"active_workspace_id"_s, u"w1"_s);
    // A list that is present but empty counts as stored, so p1 from the bare list must not appear.
    prefs.setStringList(u"u_anon_ws_w1_user_projects"_s, {});
    prefs.setStringList(u"u_anon_user_projects"_s, {projectEntry(u"p1"_s, u"Home"_s)});
    // Three entries give two tags: "[]" is valid JSON but not an object and is dropped. The blank
    // icon of t2 is replaced by the default.
    prefs.setStringList(u"u_anon_ws_w1_user_tags"_s,
        {uR"({"id":"t1","name":"beta"})"_s, uR"({"id":"t2","name":"Alpha","icon":" "})"_s, u"[]"_s});
    auto state = makeState();
    EXPECT_TRUE(state->projects().isEmpty());
    ASSERT_EQ(state->tags().size(), 2);
    EXPECT_EQ(state->tags().first().name, u"Alpha"_s) << "sorted by name, ignoring case";
    EXPECT_EQ(state->tags().first().icon, u"hash"_s);
    // With neither a workspace list nor a bare list of folders stored, the default folder is
    // supplied.
    EXPECT_EQ(state->noteFolders(), QStringList {u"General Notes"_s});
}

TEST_F(DeviceCopies, WithoutAStoredWorkspaceOnlyTheBareListsLoad)
{
    prefs.setStringList(u"u_anon_user_projects"_s, {projectEntry(u"p1"_s, u"Home"_s)});
    prefs.setStringList(u"u_anon_user_tags"_s, {uR"({"id":"t1","name":"a"})"_s});
    auto state = makeState();
    EXPECT_EQ(state->projects().size(), 1);
    // The stored tag sits under the bare key, which is not read for tags even when no workspace is
    // set.
    EXPECT_TRUE(state->tags().isEmpty());
}

TEST_F(DeviceCopies, GroupTitlesAndColumnsLayOverTheBuiltInOnes)
{
    prefs.setString(u"u_anon_group_title_group-security"_s, u"Team"_s);
    prefs.setString(u"u_anon_group_title_group-compliance"_s, QString());
    // Only g1 and g3 survive, since 1 and 0.0 are numbers for the columns 0 and 1. The value 2 is
    // no accepted column, "1" is a string and true is a boolean.
    prefs.setString(u"u_anon_group_columns"_s, uR"({"g1":1,"g2":2,"g3":0.0,"g4":"1","g5":true})"_s);
    auto state = makeState();
    EXPECT_EQ(state->groupTitles().value(u"group-security"_s), u"Team"_s);
    EXPECT_EQ(state->groupTitles().value(u"group-compliance"_s), u"Compliance & GoBD"_s) << "an empty title keeps it";
    EXPECT_EQ(state->groupColumns(), (QHash<QString, int> {{u"g1"_s, 1}, {u"g3"_s, 0}}));
}

TEST_F(DeviceCopies, BrokenGroupSettingsAreReportedAndTheRestStays)
{
    prefs.setString(u"u_anon_group_title_a"_s, u"A"_s);
    // A number where a title string is expected makes loading report an error, while title a from
    // the same prefix is still there.
    prefs.setInt(u"u_anon_group_title_b"_s, 4);
    prefs.setString(u"u_anon_group_columns"_s, u"{not json"_s);
    auto state = makeState();
    EXPECT_EQ(state->groupTitles().value(u"a"_s), u"A"_s);
    const QString log = state->errorLog().join(u'\n');
    EXPECT_TRUE(log.contains(u"loading group titles"_s));
    EXPECT_TRUE(log.contains(u"loading group columns"_s));
    EXPECT_TRUE(state->groupColumns().isEmpty());
}

TEST_F(DeviceCopies, SettingsSurviveARestartOfTheState)
{
    {
        // The inner scope destroys the first state before the second is built, so the values
        // checked below can only have come through the store.
        auto state = makeState();
        state->setLanguage(u"en"_s);
        state->setDarkMode(true);
        state->setStartSection(u"notes"_s);
        state->setEnableCalendar(false);
        state->setNotesColumnWidths(10, 500);
        // Runs pending events while the first state is still alive, so that work queued by the
        // setters is done before it goes.
        QCoreApplication::processEvents();
    }
    auto state = makeState();
    EXPECT_FALSE(state->isGerman());
    EXPECT_EQ(state->tr(u"app_state_error_saving_settings"_s), u"Could not save the settings."_s);
    EXPECT_TRUE(state->appearance().isDarkMode());
    EXPECT_TRUE(state->theme().dark) << "the dark theme is installed at start";
    EXPECT_EQ(state->effectiveStartSection(), u"notes"_s);
    EXPECT_FALSE(state->enableCalendar());
    // 10 is too narrow for the folder column and comes back as 120; 500 is kept for the list
    // column.
    EXPECT_EQ(state->notesFolderWidth(), 120);
    EXPECT_EQ(state->notesListWidth(), 500);
}

// One row of the table below. The rows are filled by position, so the order of the four switches
// matters.
struct StartCase {
    QString start;
    bool band;
    bool list;
    bool notes;
    bool insights;
    QString expected;
};
// Adds parameters to the existing fixture. WithParamInterface is used because DeviceCopies already
// derives from ::testing::Test, which TestWithParam would bring in a second time.
class EffectiveStartSection : public DeviceCopies, public ::testing::WithParamInterface<StartCase> {};

TEST_P(EffectiveStartSection, FallsBackToTheBoardWhenTheChosenSectionIsOff)
{
    auto state = makeState();
    const StartCase &c = GetParam();
    // The start section and all four switches are set, so the outcome does not depend on their
    // defaults.
    state->setStartSection(c.start);
    state->setEnableDailyBand(c.band);
    state->setEnableListView(c.list);
    state->setEnableNotesStudio(c.notes);
    state->setEnableInsights(c.insights);
    EXPECT_EQ(state->effectiveStartSection(), c.expected);
}

// The first and last rows have other sections switched on and still expect the board, so the
// fallback is not simply the next enabled section. The third shows that the board needs no switch.
INSTANTIATE_TEST_SUITE_P(Settings, EffectiveStartSection,
    ::testing::Values(StartCase {u"insights"_s, true, true, true, false, u"board"_s},
        StartCase {u"insights"_s, false, false, false, true, u"insights"_s},
        StartCase {u"board"_s, false, false, false, false, u"board"_s},
        StartCase {u"band"_s, true, false, false, false, u"band"_s},
        StartCase {u"list"_s, true, false, true, true, u"board"_s}));

TEST_F(DeviceCopies, TheSettingsRequestKeepsTheLastSection)
{
    auto state = makeState();
    state->requestSettings(u"appearance"_s);
    // Replaces the first request, which nobody has cleared yet.
    state->requestSettings(u"mail"_s);
    EXPECT_EQ(state->requestedSettingsSection(), u"mail"_s);
    state->clearSettingsRequest();
    EXPECT_EQ(state->requestedSettingsSection(), std::nullopt);
}

TEST_F(DeviceCopies, ThemeColoursFollowTheModeAndStyle)
{
    auto state = makeState();
    EXPECT_EQ(state->customBgColor(), QColor(u"#F5F4EF"_s));
    EXPECT_EQ(state->customCardColor(), QColor(Qt::white));
    // A fresh store starts in light mode, hence 0.05. The tolerance is needed because QColor keeps
    // alpha as an integer and cannot hold 0.05 exactly.
    EXPECT_NEAR(state->hoverFillColor().alphaF(), 0.05, 1e-3);
    // rgb() leaves the alpha out, so this compares the colours alone.
    EXPECT_EQ(state->hoverFillColor().rgb(), state->textPrimaryColor().rgb()) << "only the alpha changes";
    state->setDarkMode(true);
    state->setBgStyle(u"slate"_s);
    EXPECT_EQ(state->customBgColor(), QColor(u"#0F172A"_s));
    EXPECT_EQ(state->customBorderColor(), QColor(u"#334155"_s));
    // The dark mode alphas apply from here on: 0.12 for the selection where light mode has 0.08,
    // and 0.92 for the frame where it has 0.94.
    EXPECT_NEAR(state->selectedFillColor().alphaF(), 0.12, 1e-3);
    EXPECT_NEAR(state->frameBgColor().alphaF(), 0.92, 1e-3);
    EXPECT_EQ(state->textMutedColor(), QColor(u"#93A0A1"_s));
    state->setThemePreset();
    EXPECT_TRUE(state->isGrayscale());
    EXPECT_EQ(state->theme().primary, QColor(u"#E2E8F0"_s));
}

// Two users on one device, each signed in against the local backend.
class SharedDevice : public ::testing::Test {
protected:
    testing::SignedInBackend backend;
    AppMessenger messenger;

    // The states are locals of the tests and are gone before the fixture's backend and messenger,
    // whose addresses they hold.
    std::unique_ptr<AppState> makeState()
    {
        return std::make_unique<AppState>(
            AppState::Services {.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    }
    // For a user id abc this gives "u_abc_". Keys bound to a workspace continue with "ws_", the
    // workspace id and "_" before the base name.
    QString prefixOf(const QString &userId) const { return u"u_"_s + userId + u'_'; }
};

TEST_F(SharedDevice, AnotherUsersListsAreNeverLoaded)
{
    DeviceStore &prefs = backend.prefs;
    prefs.setString(u"active_workspace_id"_s, backend.workspace);
    // Plants lists under another user's prefix, with and without the workspace part, and one under
    // a key with no prefix at all. None of them may show up.
    const QString other = prefixOf(u"someone-else"_s);
    prefs.setStringList(other + u"ws_"_s + backend.workspace + u"_user_projects"_s, {projectEntry(u"p9"_s, u"Theirs"_s)});
    prefs.setStringList(other + u"user_projects"_s, {projectEntry(u"p9"_s, u"Theirs"_s)});
    prefs.setStringList(other + u"note_folders"_s, {u"Their folder"_s});
    prefs.setString(other + u"group_title_group-security"_s, u"Their title"_s);
    prefs.setStringList(u"user_projects"_s, {projectEntry(u"p8"_s, u"Unowned"_s)});

    auto state = makeState();
    EXPECT_TRUE(state->projects().isEmpty());
    EXPECT_EQ(state->noteFolders(), QStringList {u"General Notes"_s});
    EXPECT_EQ(state->groupTitles().value(u"group-security"_s), u"Security & BSI Auditing"_s);
    EXPECT_EQ(state->deviceListsUserId(), backend.user.id);

    // The counter-check: the same key pattern under the user's own prefix does load, so the empty
    // result above comes from the owner and not from a malformed key.
    const QString own = prefixOf(backend.user.id);
    prefs.setStringList(own + u"ws_"_s + backend.workspace + u"_user_projects"_s, {projectEntry(u"p1"_s, u"Mine"_s)});
    auto again = makeState();
    ASSERT_EQ(again->projects().size(), 1);
    EXPECT_EQ(again->projects().first().name, u"Mine"_s);
}

TEST_F(SharedDevice, ACloudLoadKeepsTheListsUnderTheUsersOwnKeys)
{
    auto state = makeState();
    // Set first because the folder list is stored under a key that contains the active workspace.
    // The group title and column keys checked below have no workspace part.
    state->_setActiveWorkspaceId(backend.workspace);
    const QJsonObject row {{u"note_folders"_s, QJsonArray {u"General Notes"_s, u"Plans"_s}},
        {u"group_titles"_s, QJsonObject {{u"g1"_s, u"Team"_s}}}, {u"group_columns"_s, QJsonObject {{u"g1"_s, 1}}}};
    backend.run(state->preferences().applyCloudPreferences(row, backend.client.session()->user, 0));
    const QString own = prefixOf(backend.user.id);
    EXPECT_EQ(backend.prefs.getStringList(own + u"ws_"_s + backend.workspace + u"_note_folders"_s),
        (QStringList {u"General Notes"_s, u"Plans"_s}));
    EXPECT_EQ(backend.prefs.getString(own + u"group_title_g1"_s), u"Team"_s);
    EXPECT_EQ(backend.prefs.getString(own + u"group_columns"_s), uR"({"g1":1})"_s);
    EXPECT_FALSE(backend.prefs.containsKey(u"note_folders"_s));
}

TEST_F(SharedDevice, TheUpdateMailQuestionWaitsForTheLoadedUsersAnswer)
{
    auto state = makeState();
    EXPECT_FALSE(state->showUpdateMailsBanner()) << "nothing has been read yet";
    // The empty row brings no answer. With it applied and the loaded user known, the question may
    // be asked.
    backend.run(state->preferences().applyCloudPreferences({}, backend.client.session()->user, 0));
    state->_setLoadedUserId(backend.user.id);
    EXPECT_TRUE(state->showUpdateMailsBanner());
    state->setUpdateMails(true);
    EXPECT_FALSE(state->showUpdateMailsBanner()) << "the answer counts at once";
}

} // namespace
} // namespace kirt
