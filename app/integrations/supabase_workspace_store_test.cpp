// The workspace, preferences and product-event stores against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_plan_store.h"
#include "integrations/supabase_preferences_store.h"
#include "integrations/supabase_workspace_store.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using kirt::testing::BackendUser;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// A request with no body, or with one that is not a JSON object, gives an empty list, so a
// comparison of keys fails plainly instead of crashing.
QStringList keysOf(const HttpRequest &request)
{
    return QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().keys();
}

// The three stores share one client, so signing in or out through backend.client changes the user
// for all of them. The tests count traffic in backend.requests and clear it before the step they
// measure.
class WorkspaceStoreTest : public ::testing::Test {
protected:
    // Runs a task whose first attempts meet a stopped backend; the backend comes back before
    // the attempt numbered succeedingAttempt (never when 0). Answers the waits between the
    // attempts, as the test clock measured them.
    // The task starts as soon as it is made, so it is made once the backend is down.
    template<typename T>
    QList<qint64> runWithBackendDown(
        std::function<QCoro::Task<T>()> start, int succeedingAttempt, std::optional<T> &result)
    {
        backend.server().stop();
        QEventLoop loop;
        testing::detail::Outcome<T> outcome;
        // The value or the error lands in outcome and is not thrown here, so the loop below can
        // run to its end and bring the backend back first.
        auto settling = testing::detail::settle(start(), &outcome, &loop);
        QList<qint64> waits;
        // A retry wait shows as a timer due within longestSkippedWait. Timers further off are no
        // part of the retries and must not be skipped to.
        const auto waiting = [this] {
            const auto next = backend.clock->timeToNextTimer();
            return next && *next <= SignedInBackend::longestSkippedWait;
        };
        // Each turn finds the task in one of two states: an attempt is on the network, which needs
        // real events and real time, or an attempt has failed and the task waits on the test
        // clock, which moves only when advanced here.
        while (!outcome.done) {
            if (!waiting()) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
                continue;
            }
            // With n waits behind it the task has failed n + 1 times, so the attempt after this
            // wait is number n + 2. For succeedingAttempt 3 the server starts during the second
            // wait (1 + 2); 0 never matches, as the sum is at least 2. It must start before the
            // clock moves, because the end of the wait sets off the next attempt.
            if (waits.size() + 2 == succeedingAttempt)
                EXPECT_TRUE(backend.server().start());
            qint64 waited = 0;
            // The clock moves in steps of 50 ms until the timer is gone, so a wait of 400 ms is
            // counted in 8 steps, and one that is no multiple of 50 is rounded up.
            while (waiting()) {
                backend.clock->advance(50ms);
                waited += 50;
            }
            waits.append(waited);
        }
        // Reached with the server still down when no attempt was meant to succeed. It is started
        // before the rethrow, so the rest of the test has a backend again.
        if (!backend.server().isRunning())
            EXPECT_TRUE(backend.server().start());
        if (outcome.error)
            std::rethrow_exception(outcome.error);
        // Left untouched when the task threw, so an empty result tells a caller that no value came
        // back.
        result = std::move(outcome.value);
        return waits;
    }

    // Signs the client in as a user of its own, made without a workspace.
    BackendUser signInNewUser()
    {
        const BackendUser user = backend.server().createUser();
        backend.run(backend.client.signInWithPassword(user.email, user.password));
        // Drops what creating the session sent, so the tests count from the first store call.
        backend.requests.clear();
        return user;
    }

    // Declared first because the stores below are built from its client and sync; it is also
    // destroyed after them.
    SignedInBackend backend;
    SupabaseWorkspaceStore workspaces {&backend.client};
    SupabasePreferencesStore preferences {&backend.client, backend.sync.get()};
    SupabasePlanStore plans {&backend.client};
};

TEST_F(WorkspaceStoreTest, AUserWithoutWorkspacesGetsThePersonalOneFromTheBackend)
{
    signInNewUser();
    EXPECT_TRUE(backend.run(workspaces.loadWorkspaces()).isEmpty());
    // Loading takes a second request only when there are memberships to look up, so a user without
    // any costs one.
    EXPECT_EQ(backend.requests.size(), 1);

    const std::optional<QString> personal = backend.run(workspaces.ensurePersonalWorkspace());
    ASSERT_TRUE(personal.has_value());
    EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/rpc/ensure_personal_workspace"_s).size(), 1);
    const QJsonArray rows = backend.run(workspaces.loadWorkspaces());
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"id"_s), *personal);
}

TEST_F(WorkspaceStoreTest, TheOldestMembershipIsThePersonalWorkspace)
{
    const std::optional<QJsonObject> made = backend.run(workspaces.createWorkspace(u"Work"_s, u"#112233"_s));
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(made->value(u"name"_s), u"Work"_s);
    // Creating the workspace sent requests too; the check two lines down must see only those of
    // ensurePersonalWorkspace.
    backend.requests.clear();
    EXPECT_EQ(backend.run(workspaces.ensurePersonalWorkspace()), backend.workspace);
    // An existing membership answers the question, so the backend is not asked to make a
    // workspace.
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/ensure_personal_workspace"_s).isEmpty());

    // updateWorkspace writes each column it is given except "id", so those that are no part of
    // this rename are taken out of the row first.
    QJsonObject renamed = *made;
    for (const QString &key :
        {u"created_at"_s, u"work_start_hour"_s, u"work_end_hour"_s, u"rail_start_hour"_s, u"rail_end_hour"_s})
        renamed.remove(key);
    renamed.insert(u"name"_s, u"Office"_s);
    backend.run(workspaces.updateWorkspace(renamed));
    const QJsonArray rows = backend.run(workspaces.loadWorkspaces());
    ASSERT_EQ(rows.size(), 2);
    // Oldest first: the workspace from sign-up keeps index 0 and the one made in this test
    // follows.
    EXPECT_EQ(rows.at(0).toObject().value(u"id"_s), backend.workspace);
    EXPECT_EQ(rows.at(1).toObject().value(u"name"_s), u"Office"_s);

    backend.run(workspaces.deleteWorkspace(made->value(u"id"_s).toString()));
    EXPECT_EQ(backend.run(workspaces.loadWorkspaces()).size(), 1);
    // The backend refuses this deletion, and its reason must reach the caller unchanged as the
    // error's message.
    try {
        backend.run(workspaces.deleteWorkspace(backend.workspace));
        ADD_FAILURE() << "the personal workspace was deleted";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.message(), u"personal_workspace"_s);
    }
}

TEST_F(WorkspaceStoreTest, EnsuringThePersonalWorkspaceWaits400And800MsBetweenTries)
{
    const auto ensure = [this] { return workspaces.ensurePersonalWorkspace(); };
    // Two layers: the outer optional says whether the task ended with a value, the inner one is
    // the store's own answer, which may be none.
    std::optional<std::optional<QString>> found;
    EXPECT_EQ(runWithBackendDown<std::optional<QString>>(ensure, 3, found), (QList<qint64> {400, 800}));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(*found, backend.workspace);

    std::optional<std::optional<QString>> never;
    // With no attempt succeeding, the third failure is passed on to the caller and not turned into
    // an empty answer.
    EXPECT_THROW(runWithBackendDown<std::optional<QString>>(ensure, 0, never), BackendFailure);
    EXPECT_FALSE(never.has_value());
}

TEST_F(WorkspaceStoreTest, HoursPerWorkspaceAreTheUsersOwn)
{
    const auto none = backend.run(workspaces.loadWorkspaceUserSettings());
    // An empty map means that nothing has been saved yet; none would mean that the load failed or
    // nobody is signed in.
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->isEmpty());
    WorkspaceHours hours;
    hours.workStartHour = 7;
    hours.workEndHour = 15;
    hours.railStartHour = 6;
    hours.railEndHour = 22;
    hours.workDays = {1, 2, 3, 4};
    EXPECT_TRUE(backend.run(workspaces.saveWorkspaceUserSettings(backend.workspace, hours)));
    // The second save must replace the row of the first: below there is still one row, now with 16
    // in place of 15.
    hours.workEndHour = 16;
    EXPECT_TRUE(backend.run(workspaces.saveWorkspaceUserSettings(backend.workspace, hours)));
    const auto settings = backend.run(workspaces.loadWorkspaceUserSettings());
    ASSERT_TRUE(settings.has_value());
    ASSERT_EQ(settings->size(), 1);
    const QJsonObject row = settings->value(backend.workspace);
    EXPECT_EQ(row.value(u"work_start_hour"_s), QJsonValue(7));
    EXPECT_EQ(row.value(u"work_end_hour"_s), QJsonValue(16));
    EXPECT_EQ(row.value(u"rail_end_hour"_s), QJsonValue(22));
    EXPECT_EQ(row.value(u"work_days"_s), (QJsonArray {1, 2, 3, 4}));

    // A workspace the user does not belong to is refused, and the store says so.
    EXPECT_FALSE(backend.run(workspaces.saveWorkspaceUserSettings(u"someone-elses"_s, hours)));
    // Without a user each call answers with its empty value (false, none or an empty list) and
    // does not throw.
    backend.run(backend.client.signOut());
    EXPECT_FALSE(backend.run(workspaces.saveWorkspaceUserSettings(backend.workspace, hours)));
    EXPECT_FALSE(backend.run(workspaces.loadWorkspaceUserSettings()).has_value());
    EXPECT_TRUE(backend.run(workspaces.loadWorkspaces()).isEmpty());
    EXPECT_EQ(backend.run(workspaces.ensurePersonalWorkspace()), std::nullopt);
}

TEST_F(WorkspaceStoreTest, APartialSaveKeepsEveryColumnItDoesNotName)
{
    // The values cover the JSON types a column may hold. 4294967295 does not fit a signed 32-bit
    // int, hence the qint64.
    const QJsonObject full {{u"is_dark"_s, true}, {u"language"_s, u"de"_s}, {u"ui_scale"_s, 1.25},
        {u"primary_color"_s, qint64(4294967295)}, {u"note_folders"_s, QJsonArray {u"Ideas"_s}},
        {u"group_titles"_s, QJsonObject {{u"g1"_s, u"Later"_s}}}, {u"display_name"_s, u"Ada"_s}};
    backend.run(preferences.saveUserPreferences(full));
    backend.requests.clear();
    backend.run(preferences.saveUserPreferences({{u"language"_s, u"en"_s}}));
    const QList<HttpRequest> sent = backend.takeRequests("POST", u"/rest/v1/user_preferences"_s);
    ASSERT_EQ(sent.size(), 1);
    QStringList keys = keysOf(sent.first());
    keys.sort();
    // The store adds user_id and updated_at itself. No other column is sent, so the backend has
    // nothing to overwrite them with.
    EXPECT_EQ(keys, (QStringList {u"language"_s, u"updated_at"_s, u"user_id"_s}));

    const std::optional<QJsonObject> row = backend.run(preferences.loadUserPreferences(backend.user.id));
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(u"language"_s), u"en"_s);
    for (auto it = full.constBegin(); it != full.constEnd(); ++it) {
        if (it.key() != u"language")
            EXPECT_EQ(row->value(it.key()), it.value()) << qPrintable(it.key());
    }
}

TEST_F(WorkspaceStoreTest, PreferencesLoadWaits400And800MsAfterRefusals)
{
    backend.run(preferences.saveUserPreferences({{u"theme_preset"_s, u"forest"_s}}));
    const auto load = [this] { return preferences.loadUserPreferences(backend.user.id); };
    std::optional<std::optional<QJsonObject>> row;
    EXPECT_EQ(runWithBackendDown<std::optional<QJsonObject>>(load, 3, row), (QList<qint64> {400, 800}));
    ASSERT_TRUE(row.has_value() && row->has_value());
    EXPECT_EQ((*row)->value(u"theme_preset"_s), u"forest"_s);

    std::optional<std::optional<QJsonObject>> never;
    EXPECT_THROW(runWithBackendDown<std::optional<QJsonObject>>(load, 0, never), BackendFailure);
    // A missing row is an answer, not a failure: none comes back without an exception.
    EXPECT_EQ(backend.run(preferences.loadUserPreferences(u"nobody"_s)), std::nullopt);
}

TEST_F(WorkspaceStoreTest, TheLanguageIsWrittenToTheMetadataOnlyWhenItChanges)
{
    backend.run(preferences.syncLanguageMetadata(u"en"_s));
    EXPECT_EQ(backend.takeRequests("PUT", u"/auth/v1/user"_s).size(), 1);
    EXPECT_EQ(backend.client.session()->user.value(u"user_metadata"_s).toObject().value(u"language"_s), u"en"_s);
    // The session already holds "en" from the first call, so this one has nothing to send.
    backend.run(preferences.syncLanguageMetadata(u"en"_s));
    EXPECT_TRUE(backend.requests.isEmpty());

    backend.run(backend.client.signOut());
    // Signing out may send a request of its own, which must not count against the two calls below.
    backend.requests.clear();
    backend.run(preferences.syncLanguageMetadata(u"de"_s));
    backend.run(preferences.saveUserPreferences({{u"language"_s, u"de"_s}}));
    EXPECT_TRUE(backend.requests.isEmpty());
}

TEST_F(WorkspaceStoreTest, ProductEventsNeverFail)
{
    backend.run(plans.logProductEvent(u"onboarding_done"_s));
    EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/rpc/log_product_event"_s).size(), 1);
    backend.run(plans.logProductEvent(u"Not a valid name"_s)); // refused, logged, swallowed

    // A second client that cannot reach a server, so that the failure is one of the connection and
    // not a refusal.
    BackendClient offline(BackendClient::Options {{testing::unreachableBackendAddress(), backend.server().anonKey()}});
    SupabasePlanStore unreachable(&offline);
    EXPECT_NO_THROW(backend.run(unreachable.logProductEvent(u"active"_s)));
}

TEST_F(WorkspaceStoreTest, AGuestBoardIsSeededOnce)
{
    EXPECT_EQ(backend.run(plans.seedGuestBoard(u"en"_s)), 0); // not a guest
    backend.run(backend.client.signInAnonymously());
    const qint64 seeded = backend.run(plans.seedGuestBoard(u"en"_s));
    EXPECT_GT(seeded, 0);
    // The guest is a new user, so backend.workspace is not theirs and the seeded workspace has to
    // be looked up.
    const std::optional<QString> personal = backend.run(workspaces.ensurePersonalWorkspace());
    ASSERT_TRUE(personal.has_value());
    const QJsonArray nodes
        = backend.run(backend.client.from(u"nodes"_s).select(u"id"_s).eq(u"workspace_id"_s, *personal).fetch());
    EXPECT_EQ(nodes.size(), seeded);
    // The board has nodes by now, so a second call adds none and answers 0.
    EXPECT_EQ(backend.run(plans.seedGuestBoard(u"en"_s)), 0);
}

} // namespace
} // namespace kirt
