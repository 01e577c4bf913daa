#include "globals/app_state.h"

#include "globals/app_messenger.h"
#include "globals/calendar_state.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "globals/workspace_controller.h"
#include "integrations/write_tracking_node_store.h"
#include "models/workspace.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

QJsonObject taskRow(const QString &id, const QString &workspace, const QString &title)
{
    Node node = testing::openTask(id, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    node.title = title;
    node.workspaceId = workspace;
    return node.toJson();
}

class SessionTest : public ::testing::Test {
protected:
    SessionTest() { messenger.mount(&host); }

    void waitUntil(const std::function<bool()> &done) { ASSERT_TRUE(backend.waitUntil(done)); }
    QString backendTitle(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=title&id=eq."_s + id);
        return rows.isEmpty() ? QString() : rows.first().toObject().value(u"title"_s).toString();
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(SessionTest, AnOpenSessionLoadsItsPersonalWorkspaceAndBoard)
{
    backend.seed(u"nodes"_s, {taskRow(u"a"_s, backend.workspace, u"A"_s), taskRow(u"b"_s, backend.workspace, u"B"_s)});
    state.startSession();
    EXPECT_TRUE(state.isLoading());
    EXPECT_EQ(state.sessionUserId(), backend.user.id);
    waitUntil([&] { return !state.isLoadingUserData(); });

    EXPECT_FALSE(state.isLoading());
    EXPECT_EQ(state.activeWorkspaceId(), backend.workspace);
    EXPECT_EQ(state.workspaceController().personalWorkspaceId(), backend.workspace);
    QStringList ids = testing::idsOf(state.nodes());
    ids.sort();
    EXPECT_EQ(ids, (QStringList {u"a"_s, u"b"_s}));
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_TRUE(backend.client.hasSession()) << "the start-up check keeps the session of a live account";

    // A second load while none runs is harmless; one while one runs is dropped.
    auto first = state._loadUserData(true);
    auto dropped = state._loadUserData(true);
    backend.run(std::move(dropped));
    EXPECT_TRUE(state.isLoadingUserData()) << "the dropped call left the running load alone";
    backend.run(std::move(first));
    EXPECT_FALSE(state.isLoadingUserData());
}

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
    EXPECT_EQ(state.loadGeneration(), 1);
}

TEST_F(SessionTest, SwitchingWorkspaceSendsTheWaitingEditsToTheOldOne)
{
    backend.seed(u"nodes"_s, {taskRow(u"home"_s, backend.workspace, u"Home"_s)});
    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    const std::optional<Workspace> other = backend.run(state.workspaceController().createWorkspace(u"Other"_s, u"#112233"_s));
    ASSERT_TRUE(other.has_value());
    backend.seed(u"nodes"_s, {taskRow(u"away"_s, other->id, u"Away"_s)});

    Node edited = *state.findNodeById(u"home"_s);
    edited.title = u"Home, edited"_s;
    state.updateNode(edited);
    ASSERT_TRUE(state.hasPendingNodeWrite(u"home"_s));

    auto switching = state.switchWorkspace(other->id);
    EXPECT_TRUE(state.isSwitchingWorkspace());
    backend.run(std::move(switching));

    EXPECT_EQ(backendTitle(u"home"_s), u"Home, edited"_s);
    EXPECT_EQ(backend.rows(u"nodes?select=workspace_id&id=eq.home"_s).first().toObject().value(u"workspace_id"_s),
        backend.workspace) << "the edit went to the workspace it was made in";
    EXPECT_EQ(state.activeWorkspaceId(), other->id);
    EXPECT_EQ(testing::idsOf(state.nodes()), QStringList {u"away"_s});
    EXPECT_FALSE(state.isSwitchingWorkspace());
    EXPECT_FALSE(state.isLoading());
}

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
    state._setActiveWorkspaceId(backend.workspace);
    state.handlePermanentSyncFailure(u"deleteTag"_s, std::runtime_error("refused"));
    EXPECT_EQ(state.lastError(), u"app_state_error_delete_tag"_s);
    EXPECT_FALSE(state.writeRecoveryPending());

    state.handlePermanentSyncFailure(u"upsertNode"_s, std::runtime_error("refused"));
    state.handlePermanentSyncFailure(u"deleteNode"_s, std::runtime_error("refused"));
    EXPECT_EQ(state.lastError(), u"app_state_error_update_item"_s);
    EXPECT_TRUE(state.writeRecoveryPending());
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

    const auto reloadsAfter = [&](std::chrono::milliseconds wait) {
        backend.clock->setNow(backend.clock->now().addMSecs(wait.count()));
        state.handleApplicationResumed();
        // A reload that started answers on the loopback well within this.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return backend.takeRequests("GET", u"/rest/v1/nodes"_s).size();
    };
    EXPECT_EQ(reloadsAfter(0ms), 1) << "the first resume reloads";
    EXPECT_EQ(reloadsAfter(5s), 0);
    EXPECT_EQ(reloadsAfter(5s), 1) << "10 s after the last reload";
}

TEST_F(SessionTest, AccountsShowInTheirHomeWorkspaceAndLeaveWithTheUser)
{
    EmailAccount mailbox;
    mailbox.id = u"box"_s;
    mailbox.workspaceId = u"ws-a"_s;
    state.mailState().accounts = {mailbox};
    CalendarAccount calendar;
    calendar.id = u"cal"_s;
    calendar.workspaceId = u"ws-b"_s;
    state.calendarState().accounts = {calendar};

    EXPECT_EQ(state._homeWorkspaceOf(u"email"_s, u"box"_s), u"ws-a"_s);
    EXPECT_EQ(state._homeWorkspaceOf(u"calendar"_s, u"cal"_s), u"ws-b"_s);
    EXPECT_EQ(state._homeWorkspaceOf(u"calendar"_s, u"box"_s), std::nullopt) << "ids are looked up per kind";
    EXPECT_EQ(state._homeWorkspaceOf(u"m365"_s, u"box"_s), std::nullopt);
    EXPECT_TRUE(state.accountLinks().isShown(u"email"_s, u"box"_s, false, u"ws-a"_s));
    EXPECT_FALSE(state.accountLinks().isShown(u"email"_s, u"box"_s, false, u"ws-b"_s));

    state.startSession();
    waitUntil([&] { return !state.isLoadingUserData(); });
    state.mailState().accounts = {mailbox};
    testing::runTask(backend.client.signOut());
    EXPECT_TRUE(state.mailState().accounts.isEmpty());
    EXPECT_TRUE(state.calendarState().accounts.isEmpty());
}

} // namespace
} // namespace kirt
