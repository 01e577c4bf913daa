/*
 * These tests run a signed-in session of the application state against a local backend and compare
 * what the state holds in memory with the rows and requests the backend saw. A test usually seeds
 * rows first, then starts the session or calls one of its coroutines, and pumps the event loop
 * until the state's own flags say the work is over. Several tests start a coroutine and hold its
 * task while something else happens, such as a sign-out or a second switch, and only then run it
 * to its end; that fixes the order in which the steps overlap. Time comes from the backend's
 * clock, which tests move by hand where a delay matters.
 */
#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "models/m365_connection.h"
#include "globals/app_messenger.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "globals/onboarding_controller.h"
#include "globals/preferences_controller.h"
#include "integrations/supabase_workspace_store.h"
#include "globals/workspace_account_links.h"
#include "globals/workspace_controller.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "models/workspace.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// The row goes through Node's own toJson, so seeded rows have the shape the model itself writes.
// The time is fixed at 9:00 on 1 March 2026, so a row does not depend on the day the test runs.
QJsonObject taskRow(const QString &id, const QString &workspace, const QString &title)
{
    Node node = testing::openTask(id, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    node.title = title;
    node.workspaceId = workspace;
    return node.toJson();
}

// The state is built but its session is not started, so a test can seed the backend or the device
// store first and choose the moment of the load.
class SessionTest : public ::testing::Test {
protected:
    // Mounting waits for the constructor body because host is declared after messenger: by then
    // both exist.
    SessionTest() { messenger.mount(&host); }
    // The funnel events a load sends on its own are answered before the backend goes away.
    ~SessionTest() override
    {
        // This body runs before any member is destroyed, so the state and the backend can still
        // finish their exchange. The limit of 5 s keeps a request that never ends from hanging the
        // whole run.
        QElapsedTimer waited;
        waited.start();
        while (state.onboardingBusy() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    // ASSERT_TRUE needs a function that returns void, and it leaves only this helper: after a
    // failed wait the calling test is marked as failed but goes on with its next line.
    void waitUntil(const std::function<bool()> &done) { ASSERT_TRUE(backend.waitUntil(done)); }
    // Asks the backend and not the state, so a title only changed in memory does not pass for a
    // written one. A missing row gives a null string.
    QString backendTitle(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=title&id=eq."_s + id);
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"title"_s).toString();
    }

    // The order of these members matters. They are destroyed from the bottom up, so the state goes
    // first, while the client, the coordinator and the messenger it holds pointers to are still
    // alive.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // The state gets plain pointers; the coordinator stays owned by backend.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(SessionTest, AnOpenSessionLoadsItsPersonalWorkspaceAndBoard)
{
    // The rows must be there before the session starts, as nothing here tells the state about rows
    // added later.
    backend.seed(u"nodes"_s, {taskRow(u"a"_s, backend.workspace, u"A"_s), taskRow(u"b"_s, backend.workspace, u"B"_s)});
    state.startSession();
    // No event has been processed yet, so the flag and the user id must be set before startSession
    // returns.
    EXPECT_TRUE(state.isLoading());
    EXPECT_EQ(state.sessionUserId(), backend.user.id);
    // Waits for the longer of the two loading flags: the board can be ready while the rest of the
    // user's data is still being read.
    waitUntil([&] { return !state.isLoadingUserData(); });

    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    EXPECT_EQ(state.workspaceController().personalWorkspaceId(), backend.workspace);
    QStringList ids = testing::idsOf(state.nodes());
    // Sorted so that the check does not depend on the order in which the nodes are held.
    ids.sort();
    EXPECT_EQ(ids, (QStringList {u"a"_s, u"b"_s}));
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_EQ(state.accountController().email, backend.user.email);
    EXPECT_TRUE(backend.client.hasSession()) << "the start-up check keeps the session of a live account";

    // A second load while none runs is harmless; one while one runs is dropped.
    auto first = state._loadUserData(true);
    // The first call has already run up to its first wait, so this one meets a load in progress.
    // It is run to its end before the first, which shows that leaving early does not clear the
    // flag the first call set.
    auto dropped = state._loadUserData(true);
    backend.run(std::move(dropped));
    EXPECT_TRUE(state.isLoadingUserData()) << "the dropped call left the running load alone";
    backend.run(std::move(first));
    EXPECT_FALSE(state.isLoadingUserData());
}

// The load is started and left hanging, the user signs out, and only then is the load run to its
// end. Its late answers therefore reach a state without a user, which must stay empty.
TEST_F(SessionTest, SigningOutDuringALoadLeavesNothingOfTheOldUser)
{
    backend.seed(u"nodes"_s, {taskRow(u"mine"_s, backend.workspace, u"Private"_s)});
    auto load = state._loadUserData();
    state.startSession(); // the sign-out below reaches the state through the auth listener
    testing::runTask(backend.client.signOut());
    backend.run(std::move(load));

    EXPECT_TRUE(state.nodes().isEmpty());
    EXPECT_EQ(state.activeWorkspaceId(), std::nullopt);
    EXPECT_EQ(state.sessionUserId(), std::nullopt);
    EXPECT_FALSE(state.isLoading());
    // An exact count, so a change in when the generation is raised shows up here.
    EXPECT_EQ(state.loadGeneration(), 1);
}

TEST_F(SessionTest, SwitchingWorkspaceSendsTheWaitingEditsToTheOldOne)
{
    backend.seed(u"nodes"_s, {taskRow(u"home"_s, backend.workspace, u"Home"_s)});
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    // Made elsewhere: creating it here would switch to it at once.
    const std::optional<QJsonObject> made = backend.run(state.workspaceStore().createWorkspace(u"Other"_s, u"#112233"_s));
    // Stops the test here when the backend refused, as the next line reads the value.
    ASSERT_TRUE(made.has_value());
    const std::optional<Workspace> other = Workspace::fromJson(*made);
    backend.seed(u"nodes"_s, {taskRow(u"away"_s, other->id, u"Away"_s)});

    // findNodeById points into the state's own list, so the edit is made on a copy and handed back
    // through updateNode, which is what queues the write.
    Node edited = *state.findNodeById(u"home"_s);
    edited.title = u"Home, edited"_s;
    state.updateNode(edited);
    // The test means something only while the edit is still waiting; had it been written already,
    // the switch would have nothing to send.
    ASSERT_TRUE(state.hasPendingNodeWrite(u"home"_s));

    // The switch runs up to its first wait and raises its flag before the task is handed back, so
    // the state is now in the middle of it.
    auto switching = state.switchWorkspace(other->id);
    EXPECT_TRUE(state.isSwitchingWorkspace());
    // Cleared after the first switch began, so its opening requests are not counted against the
    // second one.
    backend.requests.clear();
    backend.run(state.switchWorkspace(backend.workspace));
    EXPECT_TRUE(backend.requests.isEmpty()) << "a second switch while one runs does nothing";
    // Lets the first switch finish; the checks below then see both its flush of the old workspace
    // and its load of the new one.
    backend.run(std::move(switching));

    EXPECT_EQ(backendTitle(u"home"_s), u"Home, edited"_s);
    EXPECT_EQ(backend.rows(u"nodes?select=workspace_id&id=eq.home"_s).first().toObject().value(u"workspace_id"_s),
        backend.workspace) << "the edit went to the workspace it was made in";
    EXPECT_EQ(state.activeWorkspaceId(), other->id);
    EXPECT_EQ(testing::idsOf(state.nodes()), QStringList {u"away"_s});
    EXPECT_FALSE(state.isSwitchingWorkspace());
    EXPECT_FALSE(state.isLoading());
    EXPECT_FALSE(state.canUndo()) << "the history stays with the workspace left";
    // Cleared again, since the log now holds the requests of the finished switch.
    backend.requests.clear();
    backend.run(state.switchWorkspace(other->id));
    EXPECT_TRUE(backend.requests.isEmpty()) << "switching to the active workspace does nothing";
}

TEST_F(SessionTest, WorkspaceOperationsMoveTheSessionAndReachTheSettings)
{
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });

    // Goes through the controller, which also switches; the test above used the store directly to
    // avoid just that.
    const std::optional<Workspace> created
        = backend.run(state.workspaceController().createWorkspace(u"Team"_s, u"#112233"_s));
    ASSERT_TRUE(created.has_value());
    EXPECT_EQ(state.activeWorkspaceId(), created->id) << "a new workspace is switched to before the call returns";
    EXPECT_FALSE(state.isSwitchingWorkspace());
    // No workspace is named for this task, so the id found in its row was put there by the state
    // from the active workspace.
    backend.run(state.addNode(testing::openTask(u"team-task"_s, backend.clock->now())));
    EXPECT_EQ(backend.rows(u"nodes?select=workspace_id&id=eq.team-task"_s).first().toObject().value(u"workspace_id"_s),
        created->id);

    state.workspaceController().setWorkspaceWorkHours(9, 17);
    EXPECT_EQ(state.preferences().settings().workStartHour, 9);
    EXPECT_EQ(state.preferences().settings().workEndHour, 17);
    // Derived from the two hours: 17 - 9 = 8 hours, times 60 gives 480 minutes.
    EXPECT_EQ(state.preferences().settings().workDayMinutes, 480);
    // The settings change at once in memory and reach the backend in the background, so the row is
    // polled. It may not exist at first, and both hours have to match in the same answer.
    waitUntil([&] {
        const QJsonArray rows = backend.rows(u"user_preferences?select=work_start_hour,work_end_hour"_s);
        return !rows.isEmpty() && rows.first().toObject().value(u"work_start_hour"_s).toInt() == 9
            && rows.first().toObject().value(u"work_end_hour"_s).toInt() == 17;
    });

    // Deleting the active workspace moves to the first one left.
    backend.run(state.workspaceController().deleteWorkspace(created->id));
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    EXPECT_EQ(state.lastError(), std::nullopt);
    // The active id is already right when the delete returns, but the load of that workspace may
    // still run; the next task is added only once it is over.
    waitUntil([&] { return !state.isSwitchingWorkspace() && !state.isLoadingUserData(); });
    // Adding a task after the deletion shows that writes are accepted again and carry the id of
    // the workspace moved to, not of the deleted one.
    backend.run(state.addNode(testing::openTask(u"home-task"_s, backend.clock->now())));
    ASSERT_NE(state.findNodeById(u"home-task"_s), nullptr);
    EXPECT_EQ(backend.rows(u"nodes?select=workspace_id&id=eq.home-task"_s).first().toObject().value(u"workspace_id"_s),
        backend.workspace) << "new items are kept again";
}

// A reload of a large board is still on its way when the user switches to a small workspace:
// whenever it lands, the board shows the workspace switched to.
TEST_F(SessionTest, AReloadThatLandsAfterASwitchIsDropped)
{
    // Ten thousand rows make the reload slow enough to still be under way while the switch to a
    // single-row workspace runs.
    QJsonArray many;
    for (int i = 0; i < 10000; ++i)
        many.append(taskRow(u"big-%1"_s.arg(i), backend.workspace, u"Task %1"_s.arg(i)));
    backend.seed(u"nodes"_s, many);
    const std::optional<QJsonObject> made = backend.run(state.workspaceStore().createWorkspace(u"Small"_s, u"#112233"_s));
    ASSERT_TRUE(made.has_value());
    const QString small = made->value(u"id"_s).toString();
    backend.seed(u"nodes"_s, {taskRow(u"only"_s, small, u"Only"_s)});
    // Sets the workspace without starting a session, so no full load gets in between the reload
    // and the switch.
    state._setActiveWorkspaceId(backend.workspace);

    // The reload is started for the big workspace and held; the switch then runs to its end before
    // the reload is waited for.
    QCoro::Task<void> reload = state._reloadNodesQuietly(u"refreshing nodes on resume"_s);
    backend.run(state.switchWorkspace(small));
    backend.run(std::move(reload));
    EXPECT_EQ(state.activeWorkspaceId(), small);
    // A reload applied after the switch would show the "big-" tasks here in place of the single
    // one.
    EXPECT_EQ(testing::idsOf(state.nodes()), QStringList {u"only"_s});
}

// The session ends under a waiting edit (signed out elsewhere, say): the edit is kept for its
// user and written when that user is back.
TEST_F(SessionTest, AnEditWaitingWhenTheSessionEndsIsWrittenWhenTheUserReturns)
{
    backend.seed(u"nodes"_s, {taskRow(u"t1"_s, backend.workspace, u"Before"_s)});
    // The coordinator has to run here, as the kept edit reaches the backend through its replay.
    backend.sync->start();
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    Node edited = *state.findNodeById(u"t1"_s);
    edited.title = u"Typed as the session ended"_s;
    state.updateNode(edited);

    testing::runTask(backend.client.signOut());
    EXPECT_TRUE(state.nodes().isEmpty());
    // The state no longer holds the write, yet the edit is not lost: the wait for the backend's
    // title below succeeds only if it was kept elsewhere.
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
    testing::runTask(backend.client.signInWithPassword(backend.user.email, backend.user.password));
    // Moves the clock by one full replay interval, so the replay falls due without the test
    // waiting that long.
    backend.clock->advance(SyncCoordinator::replayInterval);
    waitUntil([&] { return backendTitle(u"t1"_s) == u"Typed as the session ended"_s; });
    // The write and the returning user's load run side by side, so the board is checked only after
    // the load is over and the task is on it.
    waitUntil([&] { return !state.isLoadingUserData() && state.findNodeById(u"t1"_s); });
    const Node *shown = state.findNodeById(u"t1"_s);
    ASSERT_NE(shown, nullptr);
    // Also when the replay's write landed while the returning user's board was being read.
    EXPECT_EQ(shown->title, u"Typed as the session ended"_s);
}

// Seeds at least one row of each kind a workspace shows, along with rows that must be left out or
// merged, then checks one load and the clearing at sign-out.
TEST_F(SessionTest, TheWorkspaceLoadsItsWholeContentInPhases)
{
    const QString ws = backend.workspace;
    backend.seed(u"nodes"_s, {taskRow(u"a"_s, ws, u"A"_s), taskRow(u"b"_s, ws, u"B"_s)});
    backend.seed(u"projects"_s, {QJsonObject {{u"id"_s, u"p1"_s}, {u"name"_s, u"Launch"_s}, {u"workspace_id"_s, ws}}});
    backend.seed(u"tags"_s, {QJsonObject {{u"id"_s, u"t1"_s}, {u"name"_s, u"zeta"_s}, {u"workspace_id"_s, ws}},
                                QJsonObject {{u"id"_s, u"t2"_s}, {u"name"_s, u"Alpha"_s}, {u"workspace_id"_s, ws}}});
    backend.seed(u"edges"_s,
        {QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"type"_s, u"blocks"_s}, {u"workspace_id"_s, ws}}});
    // "Work" is there twice on purpose: these three rows must come out as two folder names.
    backend.seed(u"areas"_s, {QJsonObject {{u"name"_s, u"Work"_s}, {u"workspace_id"_s, ws}},
                                 QJsonObject {{u"name"_s, u"General Notes"_s}, {u"workspace_id"_s, ws}},
                                 QJsonObject {{u"name"_s, u"Work"_s}, {u"workspace_id"_s, ws}}});
    backend.seed(u"node_comments"_s, {QJsonObject {{u"id"_s, u"comm-1"_s}, {u"node_id"_s, u"a"_s},
                                         {u"content"_s, u"Looks good"_s}, {u"workspace_id"_s, ws}}});
    // A task of a goal, completed and then deleted: only its completion row is left.
    QJsonObject goneRow = taskRow(u"gone"_s, ws, u"Gone"_s);
    goneRow.insert(u"goal_id"_s, u"goal-1"_s);
    backend.seed(u"nodes"_s, {goneRow});
    // Completing has to come before deleting, since the completion row checked later is written by
    // this call. Both calls must answer below 300, or the test stops.
    ASSERT_LT(backend.server().rpc(u"complete_node"_s,
                  {{u"p_id"_s, u"gone"_s}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, false}},
                  backend.user.accessToken).status, 300);
    ASSERT_LT(backend.server().del(u"/rest/v1/nodes?id=eq.gone"_s, backend.user.accessToken).status, 300);
    // Switched off, so that the load starts no sync against servers that do not exist.
    backend.seed(u"calendar_accounts"_s,
        {QJsonObject {{u"id"_s, u"cal-1"_s}, {u"user_id"_s, backend.user.id}, {u"workspace_id"_s, ws},
            {u"name"_s, u"Team"_s}, {u"server_url"_s, u"https://127.0.0.1:1/dav"_s}, {u"is_active"_s, false}}});
    backend.seed(u"email_accounts"_s,
        {QJsonObject {{u"id"_s, u"box-1"_s}, {u"user_id"_s, backend.user.id}, {u"workspace_id"_s, ws},
            {u"name"_s, u"Work mail"_s}, {u"server_host"_s, u"127.0.0.1"_s}, {u"is_active"_s, false}}});
    // A calendar-only Microsoft 365 connection with two synced events, one of them cancelled;
    // the app cannot write these rows, so the server's test hook puts them in.
    const QDateTime tomorrow = backend.clock->now().toUTC().addDays(1);
    // The two events differ only in id and in the cancelled flag, so that flag alone decides which
    // one is shown.
    const auto m365Event = [&](const QString &id, bool cancelled) {
        return QJsonObject {{u"id"_s, id}, {u"user_id"_s, backend.user.id}, {u"source"_s, u"m365"_s},
            {u"source_uid"_s, id}, {u"starts_at"_s, tomorrow.toString(Qt::ISODate)},
            {u"ends_at"_s, tomorrow.addSecs(3600).toString(Qt::ISODate)}, {u"is_cancelled"_s, cancelled}};
    };
    backend.server().loadFixture(QJsonObject {{u"rows"_s,
        QJsonObject {{u"m365_connections"_s,
                          QJsonArray {QJsonObject {{u"id"_s, u"m365-1"_s}, {u"user_id"_s, backend.user.id},
                              {u"scope_granted"_s, u"Calendars.Read"_s}}}},
            {u"calendar_events"_s, QJsonArray {m365Event(u"ev-1"_s, false), m365Event(u"ev-2"_s, true)}}}}});

    // Attached before the start, so that signals sent early in the load are caught too.
    QSignalSpy changes(&state, &AppState::changed);
    state.startSession();
    // The wait also names the tombstones, so the checks below do not rely on the loading flag
    // covering that part of the load.
    waitUntil([&] { return !state.isLoadingUserData() && !state.goalTombstones().isEmpty(); });

    ASSERT_EQ(state.projects().size(), 1);
    EXPECT_EQ(state.projects()[0].name, u"Launch"_s);
    QStringList tagNames;
    for (const Tag &tag : state.tags())
        tagNames.append(tag.name);
    EXPECT_EQ(tagNames, (QStringList {u"Alpha"_s, u"zeta"_s})) << "sorted by name, ignoring case";
    EXPECT_EQ(sharedPrefs().getStringList(state._listKey(u"user_tags"_s)).value_or(QStringList()).size(), 2)
        << "the device copy follows the backend";
    ASSERT_EQ(state.edges().size(), 1);
    EXPECT_EQ(state.edges()[0].fromNode, u"a"_s);
    EXPECT_EQ(state.noteFolders(), (QStringList {u"General Notes"_s, u"Work"_s}));
    ASSERT_EQ(state.comments().size(), 1);
    EXPECT_EQ(state.comments()[0].content, u"Looks good"_s);
    // The deleted task is known only from its completion row, and it must not come back as a node:
    // the node count at the end of the load is still 2, "a" and "b".
    EXPECT_EQ(testing::idsOf(state.goalTombstones()), QStringList {u"gone"_s});
    ASSERT_EQ(state.calendarState().accounts.size(), 1);
    EXPECT_EQ(state.calendarState().accounts[0].name, u"Team"_s);
    ASSERT_EQ(state.mailState().accounts.size(), 1);
    EXPECT_EQ(state.emailAccounts().size(), 1) << "a mailbox shows in its home workspace";
    EXPECT_TRUE(state.accountLinks().loaded());
    ASSERT_TRUE(state.calendarState().m365Connection.has_value());
    EXPECT_FALSE(state.hasM365Mailbox()) << "a calendar-only grant is no mailbox";
    ASSERT_EQ(state.calendarState().m365Events.size(), 1) << "cancelled events are left out";
    EXPECT_EQ(state.calendarState().m365Events[0].id, u"ev-1"_s);
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_TRUE(state.errorLog().isEmpty()) << state.errorLog().join(u"\n"_s).toStdString();
    EXPECT_FALSE(changes.isEmpty());
    EXPECT_EQ(state.nodes().size(), 2);

    // Signing out forgets all of it.
    testing::runTask(backend.client.signOut());
    EXPECT_TRUE(state.projects().isEmpty());
    EXPECT_TRUE(state.tags().isEmpty());
    EXPECT_TRUE(state.edges().isEmpty());
    EXPECT_TRUE(state.comments().isEmpty());
    EXPECT_TRUE(state.goalTombstones().isEmpty());
    // Without a user the folder list is not empty but falls back to this one name.
    EXPECT_EQ(state.noteFolders(), QStringList {u"General Notes"_s});
    EXPECT_TRUE(state.mailState().accounts.isEmpty());
    EXPECT_FALSE(state.calendarState().m365Connection.has_value());
}

TEST_F(SessionTest, AnEmptyPersonalWorkspaceTakesTheDevicesProjectsAndFolders)
{
    // What this device kept before the backend knew the workspace's lists.
    const QString prefix = u"u_"_s + backend.user.id + u"_ws_"_s + backend.workspace + u'_';
    // This key has no user or workspace prefix, as it is what tells a new state which workspace's
    // lists to read.
    sharedPrefs().setString(u"active_workspace_id"_s, backend.workspace);
    sharedPrefs().setStringList(prefix + u"user_projects"_s,
        {u"{\"id\":\"p-local\",\"name\":\"Garden\",\"color\":\"#00AA00\"}"_s});
    sharedPrefs().setStringList(prefix + u"note_folders"_s, {u"General Notes"_s, u"Recipes"_s});
    sharedPrefs().setStringList(prefix + u"user_tags"_s, {u"{\"id\":\"t-old\",\"name\":\"old\"}"_s});
    // A second state is needed because the fixture's own was built before these lists were stored.
    // The two checks that follow come before startSession, so they see what the constructor read
    // from the device.
    AppState fresh({.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    ASSERT_EQ(fresh.projects().size(), 1);
    ASSERT_EQ(fresh.tags().size(), 1);

    fresh.startSession();
    waitUntil([&] { return !fresh.isLoadingUserData(); });
    EXPECT_EQ(fresh.projects().size(), 1) << "the device's projects stay on screen";
    const QJsonArray uploaded = backend.rows(u"projects?select=id,name,workspace_id"_s);
    ASSERT_EQ(uploaded.size(), 1);
    EXPECT_EQ(uploaded[0].toObject().value(u"name"_s), u"Garden"_s);
    EXPECT_EQ(uploaded[0].toObject().value(u"workspace_id"_s), backend.workspace);
    // Two folders on the device lead to one row; "General Notes" also shows without a row, as
    // after the sign-out in the test above.
    EXPECT_EQ(backend.rows(u"areas?select=name"_s).size(), 1);
    EXPECT_EQ(fresh.noteFolders(), (QStringList {u"General Notes"_s, u"Recipes"_s}));
    // Tags are treated differently from projects: they are not uploaded, and the backend's list
    // replaces the device's even when it is empty.
    EXPECT_TRUE(fresh.tags().isEmpty()) << "the backend's empty tag list wins";
    // The stored value is an optional, and it equals an empty list only when it holds one: the key
    // must still exist, with nothing in it.
    EXPECT_EQ(sharedPrefs().getStringList(prefix + u"user_tags"_s), QStringList());
}

TEST_F(SessionTest, HintsShowOnceAndWaitInLineAndFunnelEventsGoOutOncePerRun)
{
    // Each call takes the matching requests out of the log, so it returns only the events sent
    // since the last call. A request without a body counts as an event with an empty name.
    const auto eventsSent = [&] {
        QStringList events;
        for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/rpc/log_product_event"_s))
            events.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"p_event"_s).toString());
        return events;
    };
    state.logEvent(u"active"_s);
    EXPECT_TRUE(eventsSent().isEmpty()) << "nothing is sent before a user's load started";

    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    // Collected across polls, because whatever one poll takes out of the log is gone for the next.
    QStringList sent;
    waitUntil([&] {
        sent += eventsSent();
        return !sent.isEmpty();
    });
    EXPECT_EQ(sent, QStringList {u"active"_s}) << "the load reports an active session";
    state.logEvent(u"active"_s);
    EXPECT_TRUE(eventsSent().isEmpty()) << "an event goes out once per run";

    // One hint can be on screen and one can wait. The first task shows its hint, the subtask's
    // hint takes the waiting place, and the hint for holding a task finds both taken and is
    // dropped.
    Node root = testing::openTask(u"root"_s, backend.clock->now());
    backend.run(state.addNode(root));
    EXPECT_EQ(state.activeHintKey(), u"hint_first_task"_s);
    Node child = testing::openTask(u"child"_s, backend.clock->now());
    child.parentId = u"root"_s;
    backend.run(state.addNode(child));
    EXPECT_EQ(eventsSent(), QStringList {u"first_task"_s}) << "the second task sends no second event";
    EXPECT_EQ(state.activeHintKey(), u"hint_first_task"_s) << "the subtask hint waits";
    Node held = *state.findNodeById(u"root"_s);
    held.hold = true;
    state.updateNode(held);
    EXPECT_EQ(state.onboarding().queuedHint(), u"hint_new_subtask"_s) << "a later hint never takes the waiting place";

    // This hint was dropped and never shown, so dismissing it must neither close the one on screen
    // nor mark it as seen; it is raised with success further down.
    state.dismissHint(u"hint_hold"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_first_task"_s) << "only the hint on screen is dismissed";
    // Dismissing the shown hint frees the screen and moves the waiting one up at once.
    state.dismissHint(u"hint_first_task"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_new_subtask"_s);
    state.dismissHint(u"hint_new_subtask"_s);
    state.raiseHint(u"hint_first_task"_s);
    EXPECT_EQ(state.activeHintKey(), QString()) << "a seen hint never shows again";
    state.raiseHint(u"hint_hold"_s);
    EXPECT_EQ(state.activeHintKey(), u"hint_hold"_s) << "the dropped hint can be raised again";

    // Another device of the same user learns the seen hints from the cloud row.
    sharedPrefs().remove(state._userKey(u"onboarding_hints_seen"_s));
    waitUntil([&] { return !backend.rows(u"user_preferences?select=onboarding_hints_seen"_s).isEmpty(); });
    AppState other({.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger});
    // Loads only the onboarding part; the second state needs no session of its own for this.
    backend.run(other.onboarding().loadOnboardingState());
    EXPECT_TRUE(other.onboarding().hintsSeen().contains(u"hint_first_task"_s));
    other.raiseHint(u"hint_first_task"_s);
    EXPECT_EQ(other.activeHintKey(), QString());
    // The held task's edit still waits for its write delay. Moving the clock past it and waiting
    // for the store lets the write finish before the fixture is taken down.
    backend.clock->advance(AppState::nodeWriteDelay);
    waitUntil([&] { return !state.nodeStore().hasInFlight(); });
}

// Needs no backend, as the lookup is called on the class itself. Node writes share one message
// whether they save or delete, and insertEdge gets the general one.
TEST(SyncFailureKeys, EachWriteKindNamesWhatFailed)
{
    const QList<std::pair<QString, QString>> cases {{u"upsertNode"_s, u"app_state_error_update_item"_s},
        {u"deleteNodes"_s, u"app_state_error_update_item"_s}, {u"deleteNodeComment"_s, u"app_state_error_delete_comment"_s},
        {u"updateArea"_s, u"app_state_error_rename_folder"_s}, {u"upsertTag"_s, u"app_state_error_save_tag"_s},
        {u"saveUserPreferences"_s, u"app_state_error_saving_settings"_s}, {u"insertEdge"_s, u"sync_error_permanent"_s}};
    for (const auto &[kind, key] : cases)
        EXPECT_EQ(AppState::_errorKeyForSyncKind(kind), key) << kind.toStdString();
}

TEST_F(SessionTest, AGivenUpNodeWriteReloadsTheNodesOnceAndOtherKindsOnlyReport)
{
    // Only the workspace is set and no session is started, so no load adds node requests to the
    // count below.
    state._setActiveWorkspaceId(backend.workspace);
    state.handlePermanentSyncFailure(u"deleteTag"_s, std::runtime_error("refused"));
    EXPECT_EQ(state.lastError(), u"app_state_error_delete_tag"_s);
    EXPECT_FALSE(state.writeRecoveryPending());

    // Both failures are reported before the event loop runs again, so the second one meets a
    // recovery that is already pending and must join it.
    state.handlePermanentSyncFailure(u"upsertNode"_s, std::runtime_error("refused"));
    state.handlePermanentSyncFailure(u"deleteNode"_s, std::runtime_error("refused"));
    EXPECT_EQ(state.lastError(), u"app_state_error_update_item"_s);
    EXPECT_TRUE(state.writeRecoveryPending());
    // The visible error is one message for both, while the log keeps the write kind and the reason
    // of the failure.
    EXPECT_TRUE(state.errorLog().last().contains(u"queued deleteNode: refused"_s));
    backend.requests.clear();
    waitUntil([&] { return !state.writeRecoveryPending(); });
    EXPECT_EQ(backend.takeRequests("GET", u"/rest/v1/nodes"_s).size(), 1) << "two failures, one reload";
}

TEST_F(SessionTest, ResumingReloadsTheNodesAtMostOncePer10Seconds)
{
    state.startSession();
    state.handleApplicationResumed();
    waitUntil([&] { return !state.isLoadingUserData(); });
    backend.requests.clear();
    EXPECT_TRUE(backend.takeRequests("GET", u"/rest/v1/nodes"_s).isEmpty()) << "no reload while the load runs";

    // Moves the backend's clock on by the given time, resumes the application and returns how many
    // node reads followed. The waits add up from call to call.
    const auto reloadsAfter = [&](std::chrono::milliseconds wait) {
        backend.clock->setNow(backend.clock->now().addMSecs(wait.count()));
        state.handleApplicationResumed();
        // A reload that started answers on the loopback well within this.
        QElapsedTimer settle;
        // Measured in real time, because the network answers in real time whatever the backend's
        // clock says. Pumping for the full 300 ms also gives an unwanted reload the chance to show
        // up.
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return backend.takeRequests("GET", u"/rest/v1/nodes"_s).size();
    };
    // The resume made during the load did not start the 10 s interval, or this one would be
    // refused.
    EXPECT_EQ(reloadsAfter(0ms), 1) << "the first resume reloads";
    EXPECT_EQ(reloadsAfter(5s), 0);
    // 5 s + 5 s makes 10 s since the reload, which is just enough. The refused resume in between
    // did not restart the interval, or only 5 s would have passed.
    EXPECT_EQ(reloadsAfter(5s), 1) << "10 s after the last reload";
}

TEST_F(SessionTest, AccountsShowInTheirHomeWorkspaceAndLeaveWithTheUser)
{
    EmailAccount mailbox;
    mailbox.id = u"box"_s;
    mailbox.workspaceId = u"ws-a"_s;
    // Accounts are put straight into memory, with no rows behind them, so the lookups are tested
    // without a load.
    state.mailState().accounts = {mailbox};
    CalendarAccount calendar;
    calendar.id = u"cal"_s;
    calendar.workspaceId = u"ws-b"_s;
    state.calendarState().accounts = {calendar};

    EXPECT_EQ(state._homeWorkspaceOf(u"email"_s, u"box"_s), u"ws-a"_s);
    EXPECT_EQ(state._homeWorkspaceOf(u"calendar"_s, u"cal"_s), u"ws-b"_s);
    EXPECT_EQ(state._homeWorkspaceOf(u"calendar"_s, u"box"_s), std::nullopt) << "ids are looked up per kind";
    EXPECT_EQ(state._homeWorkspaceOf(u"m365"_s, u"box"_s), std::nullopt);
    // The same mailbox is asked for in two workspaces: it shows in its home "ws-a" and not in
    // "ws-b".
    EXPECT_TRUE(state.accountLinks().isShown(u"email"_s, u"box"_s, false, u"ws-a"_s));
    EXPECT_FALSE(state.accountLinks().isShown(u"email"_s, u"box"_s, false, u"ws-b"_s));

    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    // The backend has no row for this mailbox, so it is set again after the load; the sign-out
    // then has something to clear.
    state.mailState().accounts = {mailbox};
    testing::runTask(backend.client.signOut());
    EXPECT_TRUE(state.mailState().accounts.isEmpty());
    EXPECT_TRUE(state.calendarState().accounts.isEmpty());
}

} // namespace
} // namespace kirt
