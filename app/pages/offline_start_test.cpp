// A start while the backend is away: each section (board, list, day plan, notes) says that it
// could not be loaded and will load by itself, never an empty plan or board and never a "last
// state" that this run never had; the sync badge shows offline and the snack bar the translated
// error. Once the backend answers again everything loads by itself, on the next try or at once
// when the app comes back to the front. A failure after a load of this run keeps that load on
// screen and says so.

#include "app_translations.h"
#include "globals/app_root.h"
#include "globals/app_router.h"
#include "globals/app_state.h"
#include "globals/preferences_controller.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "font_manager.h"
#include "testing/looks.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/view_harness.h"

#include <QJsonArray>
#include <QLocale>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::Look;
using testing::ViewHarness;

constexpr const char *pageWithSnackBar = R"(
import QtQuick
import Kirt
Item {
    HomePage { objectName: "page"; anchors.fill: parent }
    UiSnackBar {
        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
    }
}
)";

class OfflineStart : public ::testing::Test {
protected:
    OfflineStart()
    {
        state.setStartSection(u"board"_s);
        Node task = testing::openTask(u"t1"_s, backend.clock->now().addDays(-1));
        task.title = u"Water the plants"_s;
        task.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, QJsonArray {task.toJson()});
    }
    ~OfflineStart() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        QLocale::setDefault(QLocale::c());
    }

    void load()
    {
        QQuickItem *root = harness.load(pageWithSnackBar, QSize(1100, 700));
        ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
    }
    bool shown(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        return found && found->isVisible();
    }
    QString textOf(const QString &name) const
    {
        QObject *found = harness.findObject(name);
        return found ? found->property("text").toString() : QString();
    }
    QString tr(const QString &key) const { return AppTranslations::t(key, state.isGerman()); }

    // A start with the backend away: the load finds nobody and gives up for now.
    void startOffline()
    {
        backend.server().stop();
        backend.run(state._loadUserData());
        harness.settle();
    }

    testing::SignedInBackend backend;
    AppState state {{.client = &backend.client, .sync = backend.sync.get()}};
    AppRoot appRoot {&state, nullptr, ThemeTokens::instance()};
    ViewHarness harness;
};

TEST_F(OfflineStart, ShowsTheErrorAndOfflineThenLoadsOnTheNextTry)
{
    load();
    startOffline();
    EXPECT_TRUE(state.boardLoadFailed());
    EXPECT_TRUE(state.loadFailedWithNothingShown());
    EXPECT_TRUE(state.syncIsOffline());
    EXPECT_EQ(state.lastError(), u"app_state_error_load_offline"_s);
    EXPECT_TRUE(state.nodes().isEmpty());
    // Not "Board is empty", and no last state: nothing was loaded in this run.
    EXPECT_TRUE(shown(u"loadFailedState"_s));
    EXPECT_FALSE(shown(u"sections"_s));
    EXPECT_EQ(textOf(u"loadFailedTitle"_s), tr(u"home_load_failed_board"_s));
    EXPECT_EQ(textOf(u"loadFailedHint"_s), tr(u"home_load_failed_offline_hint"_s));
    EXPECT_TRUE(shown(u"syncBadge"_s));
    EXPECT_TRUE(harness.waitFor([&] { return shown(u"snackBar"_s); }));
    EXPECT_EQ(textOf(u"snackBarText"_s), tr(u"app_state_error_load_offline"_s));

    // Still away at the first try: the next one waits twice as long.
    backend.clock->advance(AppState::_loadRetryWait(0));
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData(); }));
    EXPECT_TRUE(state.boardLoadFailed());
    EXPECT_EQ(AppState::_loadRetryWait(1), 2 * AppState::_loadRetryWait(0));

    ASSERT_TRUE(backend.server().start());
    backend.clock->advance(AppState::_loadRetryWait(1));
    ASSERT_TRUE(backend.waitUntil([&] { return state.nodes().size() == 1 && !state.isLoadingUserData(); }));
    harness.settle();
    EXPECT_FALSE(state.boardLoadFailed());
    EXPECT_FALSE(state.syncIsOffline());
    EXPECT_FALSE(shown(u"loadFailedState"_s));
    EXPECT_TRUE(shown(u"tile-t1"_s));
    EXPECT_FALSE(shown(u"syncBadge"_s));
}

// Each section that shows the user's data says which part could not be loaded, and gives way
// to its content once the backend is back.
struct SectionCase {
    const char *name;
    const char *startSection;
    const char *titleKey;
    const char *content; // an item of the section's own content, hidden while the failure shows
};

class OfflineStartSections : public OfflineStart, public ::testing::WithParamInterface<SectionCase> { };

TEST_P(OfflineStartSections, ShowTheFailureInsteadOfAnEmptySectionAndRecover)
{
    const SectionCase &c = GetParam();
    state.preferences().setEnableDailyBand(true);
    state.preferences().setEnableNotesStudio(true);
    state.preferences().setEnableListView(true);
    state.setStartSection(QString::fromLatin1(c.startSection));
    load();
    startOffline();
    ASSERT_TRUE(shown(u"loadFailedState"_s));
    EXPECT_EQ(textOf(u"loadFailedTitle"_s), tr(QString::fromLatin1(c.titleKey)));
    EXPECT_FALSE(shown(QString::fromLatin1(c.content)));

    ASSERT_TRUE(backend.server().start());
    state.handleApplicationResumed();
    ASSERT_TRUE(backend.waitUntil([&] { return state.nodes().size() == 1 && !state.isLoadingUserData(); }));
    harness.settle();
    EXPECT_FALSE(shown(u"loadFailedState"_s));
    // The loaded account's own settings now choose the section; the sections are back.
    EXPECT_TRUE(shown(u"sections"_s));
}

INSTANTIATE_TEST_SUITE_P(Sections, OfflineStartSections,
    ::testing::Values(SectionCase {"Board", "board", "home_load_failed_board", "section_canvas"},
        SectionCase {"List", "list", "home_load_failed_list", "section_canvas"},
        SectionCase {"DayPlan", "band", "home_load_failed_day_plan", "section_band"},
        SectionCase {"Notes", "notes", "home_load_failed_notes", "section_notes"}),
    [](const ::testing::TestParamInfo<SectionCase> &info) { return std::string(info.param.name); });

TEST_F(OfflineStart, AFailureAfterALoadOfThisRunKeepsThatLoadAndSaysSo)
{
    load();
    backend.run(state._loadUserData());
    harness.settle();
    ASSERT_EQ(state.nodes().size(), 1);
    backend.server().stop();
    backend.run(state._loadUserData());
    harness.settle();
    EXPECT_TRUE(state.boardLoadFailed());
    EXPECT_FALSE(state.loadFailedWithNothingShown());
    EXPECT_EQ(state.lastError(), u"app_state_error_load_board"_s);
    EXPECT_FALSE(shown(u"loadFailedState"_s));
    EXPECT_TRUE(shown(u"tile-t1"_s)) << "the last state stays on screen";
}

TEST_F(OfflineStart, ComingBackToTheFrontTriesAtOnce)
{
    startOffline();
    ASSERT_TRUE(state.boardLoadFailed());
    ASSERT_TRUE(backend.server().start());
    state.handleApplicationResumed();
    ASSERT_TRUE(backend.waitUntil([&] { return state.nodes().size() == 1 && !state.isLoadingUserData(); }));
    EXPECT_FALSE(state.boardLoadFailed());
    EXPECT_FALSE(state.syncIsOffline());
}

TEST(LoadRetryWait, DoublesFromTwoSecondsUpToAMinute)
{
    using std::chrono::milliseconds;
    EXPECT_EQ(AppState::_loadRetryWait(0), milliseconds(2000));
    EXPECT_EQ(AppState::_loadRetryWait(1), milliseconds(4000));
    EXPECT_EQ(AppState::_loadRetryWait(4), milliseconds(32000));
    EXPECT_EQ(AppState::_loadRetryWait(5), milliseconds(60000));
    EXPECT_EQ(AppState::_loadRetryWait(40), milliseconds(60000));
}

TEST_F(OfflineStart, ASignOutEndsTheTries)
{
    startOffline();
    ASSERT_TRUE(state.boardLoadFailed());
    state._clearLocalData();
    EXPECT_FALSE(state.boardLoadFailed());
    ASSERT_TRUE(backend.server().start());
    backend.clock->advance(AppState::_loadRetryWait(0));
    QCoreApplication::processEvents();
    EXPECT_FALSE(state.isLoadingUserData());
    EXPECT_TRUE(state.nodes().isEmpty());
}

// The offline start in both themes and languages (kept with KIRT_SCREENSHOT_DIR set).
class OfflineStartLooks : public OfflineStart, public ::testing::WithParamInterface<Look> { };

TEST_P(OfflineStartLooks, Pictured)
{
    const Look look = GetParam();
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    state.preferences().setLanguage(look.german ? u"de"_s : u"en"_s);
    state.preferences().setDarkMode(look.dark);
    ThemeTokens::instance()->setDarkMode(look.dark);
    TextLookup::instance()->setGerman(look.german);
    load();
    startOffline();
    ASSERT_TRUE(harness.waitFor([&] { return shown(u"snackBar"_s) && harness.find(u"snackBar"_s)->opacity() == 1; }));
    EXPECT_EQ(textOf(u"loadFailedTitle"_s), tr(u"home_load_failed_board"_s));
    harness.screenshot(u"offline-start-"_s + (look.dark ? u"dark-"_s : u"light-"_s) + (look.german ? u"de"_s : u"en"_s));
    ThemeTokens::instance()->setDarkMode(false);
}

INSTANTIATE_TEST_SUITE_P(Looks, OfflineStartLooks, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
