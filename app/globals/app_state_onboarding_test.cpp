// Hints, funnel events and the start board through the application state, against the local
// backend.

#include "globals/app_state.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/onboarding_controller.h"
#include "integrations/supabase_preferences_store.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Runs a whole AppState against the local backend. A test may seed rows or sign in as a guest
// first, then calls load() and drives the state, and reads the outcome from the state, the device
// preferences and the backend's rows.
class Onboarding : public ::testing::Test {
protected:
    Onboarding() { messenger.mount(&host); }
    ~Onboarding() override
    {
        // The destructor body runs before the members are destroyed, so pending onboarding work
        // can still use the state and the backend here. The limit of 5000 ms keeps a stuck request
        // from hanging the test run.
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    void load()
    {
        state.startSession();
        ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
        // The funnel events and state reads of the load itself are answered first.
        ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    }
    // The funnel events sent since the last call, by name.
    QStringList takeEvents()
    {
        QStringList names;
        // Taking the requests also removes them, so tests call this with the result ignored to
        // drop earlier events. A request without a body gives an empty name and still counts.
        for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/rpc/log_product_event"_s))
            names.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"p_event"_s).toString());
        return names;
    }
    QJsonObject cloudRow()
    {
        const QJsonArray rows = backend.rows(u"user_preferences?select=*"_s);
        // Without a row the empty object makes each lookup undefined, which reads as false or as
        // an empty array in the checks.
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Writes the row straight into the backend, so the state knows of the task only after a load.
    // The workspace has to be the backend's own for the task to belong to the board that is
    // loaded.
    void seedTask(const QString &id)
    {
        Node node = testing::openTask(id, QDateTime::currentDateTime());
        node.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, {node.toJson()});
    }

    // The state keeps pointers to the backend's parts and to the messenger, so it is declared
    // last: it is built after them and destroyed before them.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(Onboarding, OneHintShowsAtATimeWithOneWaitingBehindIt)
{
    load();
    state.raiseHint(u"hint_hold"_s);
    // The repeat must not take the waiting place; otherwise hint_postpone below could not be
    // queued.
    state.raiseHint(u"hint_hold"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_hold"_s);
    state.raiseHint(u"hint_postpone"_s);
    // One hint is on screen and one waits, so this third one is dropped and not marked as seen,
    // which is why it can be raised again further down.
    state.raiseHint(u"hint_zoom_opened"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_hold"_s) << "a hint raised while another shows waits";
    EXPECT_EQ(state.onboarding().queuedHint(), u"hint_postpone"_s) << "a later one never replaces the waiting one";

    state.dismissHint(u"hint_postpone"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_hold"_s) << "only the hint on screen can be dismissed";
    EXPECT_EQ(state.onboarding().queuedHint(), u"hint_postpone"_s);

    // Dismissing the visible hint moves the waiting one up without another raise.
    state.dismissHint(u"hint_hold"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_postpone"_s);
    state.dismissHint(u"hint_postpone"_s);
    EXPECT_TRUE(state.activeHintKey().isEmpty());
    state.raiseHint(u"hint_hold"_s);
    EXPECT_TRUE(state.activeHintKey().isEmpty()) << "a hint once shown never shows again";
    state.raiseHint(u"hint_zoom_opened"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_zoom_opened"_s) << "the dropped hint can be raised again";

    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    // Three hints reached the screen: hold, postpone and zoom_opened. The repeated and dropped
    // raises add nothing, and the cloud row and the device list have to agree on the count.
    const QJsonArray seen = cloudRow().value(u"onboarding_hints_seen"_s).toArray();
    EXPECT_EQ(seen.size(), 3);
    EXPECT_EQ(sharedPrefs().getStringList(state._userKey(u"onboarding_hints_seen"_s))->size(), 3);
}

TEST_F(Onboarding, AnEventIsSentOncePerRunAndNeverBeforeALoadOrForAGuest)
{
    state.logEvent(u"capacity_seen"_s);
    EXPECT_TRUE(takeEvents().isEmpty()) << "no user's data load has started";
    load();
    // Drops what the load itself logged, so the check below sees only capacity_seen. That it is
    // sent now also shows that the call before the load did not use up its one sending.
    takeEvents();
    state.logEvent(u"capacity_seen"_s);
    state.logEvent(u"capacity_seen"_s);
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    EXPECT_EQ(takeEvents(), QStringList {u"capacity_seen"_s});

    // The same state goes on as a guest, and events from the change of session are dropped before
    // the check. A different event name is used, since capacity_seen would be held back as a
    // repeat anyway.
    backend.run(state.signOut());
    backend.run(state.signInAsGuest());
    ASSERT_TRUE(backend.waitUntil([&] { return state.sessionUserId() && !state.isLoadingUserData(); }));
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    takeEvents();
    state.logEvent(u"onboarding_done"_s);
    EXPECT_TRUE(takeEvents().isEmpty());
}

TEST_F(Onboarding, AGuestWithAnEmptyBoardGetsTheBackendsBoardWithItsFirstLoadAndNoDialog)
{
    backend.run(state.signInAsGuest());
    // Forgets the requests of the sign-in, so that the single read of nodes counted below belongs
    // to the load.
    backend.requests.clear();
    load();
    // Seeded before the board is read: the first load already brings it.
    EXPECT_FALSE(state.nodes().isEmpty()) << "the seeded board was loaded";
    EXPECT_EQ(backend.takeRequests("GET", u"/rest/v1/nodes"_s).size(), 1);
    takeEvents();
    // The board already came with the load, so this call must neither read the nodes again nor
    // open the dialog.
    backend.run(state.maybeSeedDemoBoard());
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData(); }));
    EXPECT_TRUE(backend.takeRequests("GET", u"/rest/v1/nodes"_s).isEmpty()) << "no second load";
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_FALSE(state.onboarding().seeding());
    EXPECT_TRUE(takeEvents().isEmpty());
    // Asked again in the same run, the start board is not decided a second time.
    const qsizetype seeded = state.nodes().size();
    backend.run(state.maybeSeedDemoBoard());
    EXPECT_EQ(state.nodes().size(), seeded);
}

TEST_F(Onboarding, AGuestSeedThatFailedBeforeTheLoadIsAskedForAgainAfterIt)
{
    backend.run(state.signInAsGuest());
    // Only the seeding call fails; the load itself still completes, with an empty board.
    backend.server().failRequestsContaining({u"seed_guest_board"_s});
    load();
    ASSERT_TRUE(state.nodes().isEmpty());
    // An empty list lifts the failure, so the next attempt to seed gets through. The new board
    // then arrives by a further load, which the wait below covers.
    backend.server().failRequestsContaining({});
    backend.run(state.maybeSeedDemoBoard());
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && !state.nodes().isEmpty(); }));
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_FALSE(state.onboarding().seeding());
}

// An account that already has a task counts as decided: demoSeeded() becomes true although no demo
// task was added, and the flag is kept both on the device and in the cloud row.
TEST_F(Onboarding, ABoardWithNodesIsDecidedWithoutDialogOrSeeding)
{
    seedTask(u"node-existing"_s);
    load();
    backend.run(state.maybeSeedDemoBoard());
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_TRUE(state.onboarding().demoSeeded());
    EXPECT_EQ(state.nodes().size(), 1);
    EXPECT_EQ(sharedPrefs().getBool(state._userKey(u"onboarding_demo_seeded"_s)), true);
    EXPECT_TRUE(cloudRow().value(u"onboarding_demo_seeded"_s).toBool());
}

// Adds the chosen start as a parameter, so one test body runs for each value listed in the
// instantiation below.
class StartChoice : public Onboarding, public ::testing::WithParamInterface<const char *> {};

TEST_P(StartChoice, AnotherStartThanTheDemoDecidesTheAccountAndSeedsNothing)
{
    load();
    backend.run(state.maybeSeedDemoBoard());
    ASSERT_TRUE(state.isOnboardingPending()) << "an undecided account with an empty board gets the dialog";
    // The callback is filled in when the controller is built, so it is tested for being set before
    // it is called.
    EXPECT_TRUE(state.onboardingPending && state.onboardingPending());

    backend.run(state.completeOnboarding(QString::fromUtf8(GetParam())));
    EXPECT_FALSE(state.isOnboardingPending());
    EXPECT_TRUE(state.onboarding().demoSeeded());
    EXPECT_TRUE(state.nodes().isEmpty());
    EXPECT_FALSE(state.demoBoardActive());
    EXPECT_EQ(sharedPrefs().getBool(state._userKey(u"onboarding_demo_seeded"_s)), true);
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    EXPECT_TRUE(cloudRow().value(u"onboarding_demo_seeded"_s).toBool());
    // The backend is asked as well, as an empty list in the state alone would not show that
    // nothing was stored.
    EXPECT_TRUE(backend.rows(u"nodes?select=id"_s).isEmpty());
}

// The last value is no known choice on purpose: whatever is not "demo" has to end like an empty
// start.
INSTANTIATE_TEST_SUITE_P(Onboarding, StartChoice, ::testing::Values("import", "empty", "anything else"));

TEST_F(Onboarding, TheDemoStartSeedsFiveTasksThatCanBeClearedOrKept)
{
    load();
    backend.run(state.maybeSeedDemoBoard());
    ASSERT_TRUE(state.isOnboardingPending());
    backend.run(state.completeOnboarding(u"demo"_s));
    ASSERT_EQ(state.nodes().size(), 5);
    const QStringList ids = state.onboarding().demoNodeIds();
    ASSERT_EQ(ids.size(), 5);
    // The ids carry their position as a suffix, from -0 to -4, in the order of the list.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(ids.at(i).startsWith(u"node-demo-"_s) && ids.at(i).endsWith(u'-' + QString::number(i))) << qPrintable(ids.at(i));
    // The first demo task is the overdue one: its deadline is yesterday and its title comes from
    // the translations for the state's language.
    const Node *overdue = state.findNodeById(ids.first());
    ASSERT_TRUE(overdue && overdue->deadline);
    EXPECT_EQ(overdue->deadline->date(), QDate::currentDate().addDays(-1));
    EXPECT_EQ(overdue->title, AppTranslations::get(u"demo_overdue_title"_s, state.language()));
    EXPECT_TRUE(state.demoBoardActive());
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy() && backend.rows(u"nodes?select=id"_s).size() == 5; }));
    EXPECT_EQ(cloudRow().value(u"onboarding_demo_node_ids"_s).toArray().size(), 5);

    // One demo task already deleted by the user is skipped; the others go.
    backend.run(state.deleteNode(ids.at(2)));
    seedTask(u"node-own"_s);
    backend.run(state.clearDemoBoard());
    EXPECT_FALSE(state.demoBoardActive());
    EXPECT_TRUE(state.onboarding().demoNodeIds().isEmpty());
    for (const QString &id : ids)
        EXPECT_FALSE(state.findNodeById(id)) << qPrintable(id);
    ASSERT_TRUE(backend.waitUntil([&] { return !state.onboardingBusy(); }));
    EXPECT_TRUE(cloudRow().value(u"onboarding_demo_node_ids"_s).toArray().isEmpty());
    // On the device the key is removed altogether, while the cloud row is checked for an empty
    // array.
    EXPECT_FALSE(sharedPrefs().containsKey(state._userKey(u"onboarding_demo_node_ids"_s)));
}

TEST_F(Onboarding, TheCloudListOfDemoTasksIsAdoptedWhenTheDeviceHasNone)
{
    seedTask(u"node-demo-1-0"_s);
    // Saved through a separate store before the load, so the list is in the cloud while this state
    // has written none to the device.
    backend.run(SupabasePreferencesStore(&backend.client, backend.sync.get())
                    .saveUserPreferences({{u"onboarding_demo_node_ids"_s, QJsonArray {u"node-demo-1-0"_s}},
                        {u"onboarding_demo_seeded"_s, true}}));
    load();
    EXPECT_EQ(state.onboarding().demoNodeIds(), QStringList {u"node-demo-1-0"_s});
    EXPECT_TRUE(state.demoBoardActive());
    // Keeping only ends the demo state of the board; the task itself is still there afterwards,
    // unlike with clearDemoBoard().
    backend.run(state.keepDemoBoard());
    EXPECT_FALSE(state.demoBoardActive());
    EXPECT_EQ(state.nodes().size(), 1) << "kept tasks stay as they are";
}

} // namespace
} // namespace kirt
