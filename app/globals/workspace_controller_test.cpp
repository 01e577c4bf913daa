/*
 * Drives a WorkspaceController through a SupabaseWorkspaceStore against a local backend and checks
 * the outcome in the controller's getters, the device preferences, the backend's rows and the
 * fixture's own fields. The fixture's callbacks record what the controller asks for and also move
 * activeId, so a switch made in one call is what the next call sees. Tests prepare rows,
 * preferences or activeId first, then load, then act. Setters of hours and days push to the
 * backend in the background, so settle() has to run before a settings row is read. Creating,
 * renaming and deleting are tasks that backend.run() carries to their end.
 */
#include "globals/workspace_controller.h"

#include "integrations/supabase_workspace_store.h"
#include "integrations/store_log.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The workspace controller on the local backend, with the application state's side kept in
// plain fields: the active id, what was notified, shown, switched to and saved.
class WorkspaceControllerTest : public ::testing::Test {
protected:
    // callbacks() runs while the controller is being built, which works because the fields its
    // lambdas write to are declared, and so constructed, before the controller.
    WorkspaceControllerTest() : store(&backend.client), controller(store, callbacks()) { }

    // The lambdas capture the fixture itself, not copies of its fields. A second controller built
    // from another call therefore shares activeId, the preferred hours and the counters with the
    // first, which the restart test relies on.
    WorkspaceControllerCallbacks callbacks()
    {
        WorkspaceControllerCallbacks c;
        c.notify = [this] { ++notifications; };
        c.reportError = [this](const QString &where, const std::exception_ptr &error) {
            errors.append(where + u": "_s + failureText(error));
        };
        // A cleared error is recorded as an empty entry instead of being dropped, so a test that
        // compares the whole list also notices a clear it did not expect.
        c.setLastError = [this](const std::optional<QString> &key) { shown.append(key.value_or(QString())); };
        c.activeWorkspaceId = [this] { return activeId; };
        c.setActiveWorkspaceId = [this](const std::optional<QString> &id) { activeId = id; };
        c.switchWorkspace = [this](QString id) -> QCoro::Task<void> {
            switches.append(id);
            activeId = id;
            co_return;
        };
        // Kept in a list of its own, so a test can tell a switch forced by a deletion from an
        // ordinary one.
        c.switchAfterDelete = [this](QString id) -> QCoro::Task<void> {
            switchesAfterDelete.append(id);
            activeId = id;
            co_return;
        };
        c.reloadAccountsAndLinks = [this]() -> QCoro::Task<void> {
            ++accountReloads;
            co_return;
        };
        c.dropCapacityCaches = [this] { ++cacheDrops; };
        c.preferredWorkStartHour = [this] { return preferred[0]; };
        c.preferredWorkEndHour = [this] { return preferred[1]; };
        c.setPreferredWorkHours = [this](int start, int end, int minutes) { preferred = {start, end, minutes}; };
        c.savePreferences = [this] { ++preferenceSaves; };
        return c;
    }

    // Pushes started by loading may still be under way when this returns; a test that reads their
    // result from the backend calls settle() next.
    void load() { backend.run(controller.loadWorkspaces()); }
    // Waits until every background settings push has been answered.
    void settle()
    {
        // With nothing pending there may be no further signal to wait for, and the wait below
        // would run into its ten-second limit and fail the test.
        if (!controller.hasPendingPushes())
            return;
        QSignalSpy settled(&controller, &WorkspaceController::pushesSettled);
        // ASSERT_TRUE returns from the enclosing function on failure, so this helper must return
        // void. It leaves settle() alone, not the calling test, which goes on to its next line.
        ASSERT_TRUE(settled.wait(10000));
    }
    // Creates the workspace with a direct call to the backend, past the controller. The
    // controller's list does not hold it until the next load().
    QString createdWorkspace(const QString &name)
    {
        return backend.server()
            .rpc(u"create_workspace"_s, {{u"p_name"_s, name}, {u"p_color"_s, u"#112233"_s}, {u"p_icon"_s, QJsonValue()}},
                backend.user.accessToken)
            .object()
            .value(u"id"_s)
            .toString();
    }
    // Gives an empty object when the backend has no settings row for the workspace. Tests use that
    // to prove that nothing was pushed; a missing number would read as 0 through toInt().
    QJsonObject settingsRow(const QString &workspaceId)
    {
        const QJsonArray rows = backend.rows(u"workspace_user_settings?workspace_id=eq."_s + workspaceId);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Keeps the controller's order, so comparisons with this list check the sorting as well as the
    // members.
    QStringList ids() const
    {
        QStringList list;
        for (const Workspace &workspace : controller.workspaces())
            list.append(workspace.id);
        return list;
    }

    // The order of these members matters: the store takes the address of the backend's client, and
    // the controller takes the store and callbacks into the fields. Being last, the controller is
    // also destroyed first, while everything it refers to still exists.
    testing::SignedInBackend backend;
    SupabaseWorkspaceStore store;
    std::optional<QString> activeId;
    int notifications = 0;
    QStringList errors;
    QStringList shown;
    QStringList switches;
    QStringList switchesAfterDelete;
    int accountReloads = 0;
    int cacheDrops = 0;
    // Start hour, end hour and minutes per day, in the order setPreferredWorkHours passes them: 8
    // to 18 is ten hours, hence 600.
    QList<int> preferred {8, 18, 600};
    int preferenceSaves = 0;
    WorkspaceController controller;
};

// Covers both outcomes for a stored id: one that matches no loaded workspace is replaced by the
// personal workspace, one that matches is kept. The second load starts from an id other than the
// fallback, otherwise the two outcomes would look alike.
TEST_F(WorkspaceControllerTest, LoadingMakesThePersonalWorkspaceActiveWhenTheStoredIdIsUnknown)
{
    const QString second = createdWorkspace(u"Clients"_s);
    activeId = u"gone"_s;
    load();
    EXPECT_EQ(ids(), (QStringList {backend.workspace, second}));
    EXPECT_EQ(controller.personalWorkspaceId(), backend.workspace);
    EXPECT_EQ(activeId, backend.workspace) << "a stored id that is not loaded falls back to the oldest";

    activeId = second;
    load();
    EXPECT_EQ(activeId, second) << "a loaded active id stays";
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// Works without load(): storing and reading the id touch neither the workspace list nor the
// backend's settings. Clearing activeId and storing again must erase the earlier value, or the
// next start would bring it back.
TEST_F(WorkspaceControllerTest, TheActiveIdSurvivesARestartOnTheDevice)
{
    activeId = backend.workspace;
    controller.storeActiveWorkspaceId();
    EXPECT_EQ(controller.readStoredWorkspaceId(), backend.workspace);
    activeId.reset();
    controller.storeActiveWorkspaceId();
    EXPECT_FALSE(controller.readStoredWorkspaceId()) << "no active workspace removes the key";
}

// The hours handed to the setter and the hours expected after clamping.
struct HoursCase {
    int start;
    int end;
    int storedStart;
    int storedEnd;
};

class WorkHourClamps : public WorkspaceControllerTest, public ::testing::WithParamInterface<HoursCase> { };

// One call to the setter has to reach four places with the same clamped pair: the controller, the
// user's preferences, the device keys and the settings row. No active id is set beforehand; load()
// picks the personal workspace, whose keys are checked here.
TEST_P(WorkHourClamps, StoreInMemoryOnTheDeviceInTheSettingsAndTheBackend)
{
    const HoursCase c = GetParam();
    load();
    controller.setWorkspaceWorkHours(c.start, c.end);
    settle();
    EXPECT_EQ(controller.workStartHour(), c.storedStart);
    EXPECT_EQ(controller.workEndHour(), c.storedEnd);
    // The minutes follow from the clamped hours, not from the input: -3 and 30 become 0 and 24, so
    // 24 * 60 = 1440, while 10 and 5 become 10 and 11, so 60.
    EXPECT_EQ(preferred, (QList<int> {c.storedStart, c.storedEnd, (c.storedEnd - c.storedStart) * 60}));
    // Both hours go out in a single save, and the count must still be 1 after the rail range has
    // been set below.
    EXPECT_EQ(preferenceSaves, 1);
    EXPECT_EQ(backend.prefs.getInt(WorkspaceController::workStartHourKey(backend.workspace)), c.storedStart);
    EXPECT_EQ(backend.prefs.getInt(WorkspaceController::workEndHourKey(backend.workspace)), c.storedEnd);
    const QJsonObject row = settingsRow(backend.workspace);
    EXPECT_EQ(row.value(u"work_start_hour"_s).toInt(), c.storedStart);
    EXPECT_EQ(row.value(u"work_end_hour"_s).toInt(), c.storedEnd);

    // The rail clamps the same way and leaves the settings alone.
    controller.setWorkspaceRailRange(c.start, c.end);
    settle();
    EXPECT_EQ(controller.railStartHour(), c.storedStart);
    EXPECT_EQ(controller.railEndHour(), c.storedEnd);
    EXPECT_EQ(preferenceSaves, 1);
    EXPECT_EQ(settingsRow(backend.workspace).value(u"rail_end_hour"_s).toInt(), c.storedEnd);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

// The cases in turn: both ends outside the day are pulled to 0 and 24; an empty span at 23 gets
// its end raised to 24; an end before its start becomes start + 1, so 10 and 5 give 10 and 11; a
// valid pair stays as it is.
INSTANTIATE_TEST_SUITE_P(Workspaces, WorkHourClamps,
    ::testing::Values(HoursCase {-3, 30, 0, 24}, HoursCase {23, 23, 23, 24}, HoursCase {10, 5, 10, 11},
        HoursCase {9, 17, 9, 17}));

// From {7, 1, 1, 9} the 9 is dropped because days run from 1 to 7, the repeated 1 is merged and
// the rest is sorted, which leaves {1, 7}. The device keeps the days as strings, the backend as
// numbers.
TEST_F(WorkspaceControllerTest, WorkDaysAreNormalisedAndTheLastOneCannotBeRemoved)
{
    load();
    controller.setWorkspaceWorkDays({7, 1, 1, 9});
    settle();
    EXPECT_EQ(controller.workDays(), (QList<int> {1, 7}));
    EXPECT_EQ(backend.prefs.getStringList(WorkspaceController::workDaysKey(backend.workspace)),
        (QStringList {u"1"_s, u"7"_s}));
    EXPECT_EQ(settingsRow(backend.workspace).value(u"work_days"_s).toArray(), (QJsonArray {1, 7}));
    EXPECT_EQ(cacheDrops, 1);

    controller.toggleWorkDay(7);
    settle();
    EXPECT_EQ(controller.workDays(), (QList<int> {1}));
    // Taken just before the refused toggle, so that the comparison afterwards isolates that one
    // call from the notifications of the earlier changes.
    const int notified = notifications;
    controller.toggleWorkDay(1);
    EXPECT_FALSE(controller.hasPendingPushes()) << "nothing is written when the last day would go";
    EXPECT_EQ(controller.workDays(), (QList<int> {1}));
    EXPECT_EQ(notifications, notified);
    EXPECT_EQ(backend.prefs.getStringList(WorkspaceController::workDaysKey(backend.workspace)), (QStringList {u"1"_s}));
}

// load() is left out on purpose and activeId stays empty. Days and rail then come from fixed
// defaults, while the work hours come from the user's preferences.
TEST_F(WorkspaceControllerTest, WithoutAWorkspaceTheDefaultsHoldAndNothingIsWritten)
{
    EXPECT_EQ(controller.workDays(), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(controller.railStartHour(), 0);
    EXPECT_EQ(controller.railEndHour(), 24);
    // These differ from the fixture's initial 8 and 18, so the getters below must ask the
    // callbacks at the time of the call and cannot rely on values read at construction.
    preferred = {7, 15, 480};
    EXPECT_EQ(controller.workStartHour(), 7);
    EXPECT_EQ(controller.workEndHour(), 15);
    controller.setWorkspaceWorkDays({1, 2});
    EXPECT_EQ(controller.workDays(), (QList<int> {1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(controller.hasPendingPushes());
}

TEST_F(WorkspaceControllerTest, HoursAndDaysSurviveARestartWithOrWithoutTheBackend)
{
    activeId = backend.workspace;
    load();
    controller.setWorkspaceWorkHours(7, 15);
    controller.setWorkspaceRailRange(6, 20);
    controller.setWorkspaceWorkDays({2, 3});
    // The pushes must be answered before the next controller loads: a backend row wins over the
    // device copy, so an older row would replace the newer values.
    settle();

    // The next run: a new controller over the same device and backend.
    WorkspaceController restarted(store, callbacks());
    backend.run(restarted.loadWorkspaces());
    EXPECT_EQ(restarted.workStartHour(), 7);
    EXPECT_EQ(restarted.workEndHour(), 15);
    EXPECT_EQ(restarted.railStartHour(), 6);
    EXPECT_EQ(restarted.railEndHour(), 20);
    EXPECT_EQ(restarted.workDays(), (QList<int> {2, 3}));

    // Offline, the device copy alone carries them.
    backend.server().failRequestsContaining({u"workspace_user_settings"_s});
    // The failure covers requests that name the settings table; the workspace list itself still
    // loads, so there are records to lay the device values over.
    WorkspaceController offline(store, callbacks());
    backend.run(offline.loadWorkspaces());
    EXPECT_EQ(offline.workStartHour(), 7);
    EXPECT_EQ(offline.railEndHour(), 20);
    EXPECT_EQ(offline.workDays(), (QList<int> {2, 3}));
}

TEST_F(WorkspaceControllerTest, QuickChangesEndWithTheNewestValuesOnTheBackend)
{
    load();
    // The loop makes six changes without waiting for an answer in between. An earlier push must
    // not overwrite a later one, so the row has to end at 6 and not at a value from 1 to 5.
    for (int start = 1; start <= 6; ++start)
        controller.setWorkStartHour(start);
    settle();
    EXPECT_EQ(settingsRow(backend.workspace).value(u"work_start_hour"_s).toInt(), 6);
}

// Neither workspace has a settings row, so what happens depends on the device keys alone. Work
// days count as a user's edit and are sent to the backend; a lone end hour changes the loaded
// record but creates no row.
TEST_F(WorkspaceControllerTest, DeviceValuesArePushedOnlyWhenTheyCameFromEditing)
{
    const QString onlyEnd = createdWorkspace(u"Only end"_s);
    const QString withDays = createdWorkspace(u"With days"_s);
    backend.prefs.setInt(WorkspaceController::workEndHourKey(onlyEnd), 20);
    backend.prefs.setStringList(WorkspaceController::workDaysKey(withDays), {u"2"_s, u"4"_s});
    load();
    settle();
    EXPECT_TRUE(settingsRow(onlyEnd).isEmpty()) << "an end hour alone is not pushed";
    EXPECT_EQ(controller.workspaces().at(1).workEndHour, 20) << "but it is laid over the record";
    EXPECT_EQ(settingsRow(withDays).value(u"work_days"_s).toArray(), (QJsonArray {2, 4}));
}

TEST_F(WorkspaceControllerTest, ABackendRowWinsAndIsMirroredToTheDevice)
{
    backend.seed(u"workspace_user_settings"_s,
        {QJsonObject {{u"workspace_id"_s, backend.workspace}, {u"user_id"_s, backend.user.id},
            {u"work_start_hour"_s, 6}, {u"work_end_hour"_s, 14}, {u"rail_start_hour"_s, 5},
            {u"rail_end_hour"_s, 22}, {u"work_days"_s, QJsonArray {1, 3}}}});
    // The device says 10 and the row says 6, so the start hour shows which side won, and the key
    // read back below shows that the device copy was overwritten.
    backend.prefs.setInt(WorkspaceController::workStartHourKey(backend.workspace), 10);
    activeId = backend.workspace;
    load();
    EXPECT_EQ(controller.workStartHour(), 6);
    EXPECT_EQ(controller.workDays(), (QList<int> {1, 3}));
    EXPECT_EQ(backend.prefs.getInt(WorkspaceController::workStartHourKey(backend.workspace)), 6);
    EXPECT_EQ(backend.prefs.getInt(WorkspaceController::railEndHourKey(backend.workspace)), 22);
    EXPECT_EQ(backend.prefs.getStringList(WorkspaceController::workDaysKey(backend.workspace)),
        (QStringList {u"1"_s, u"3"_s}));
}

// A failed read must not be taken for a missing row. With a missing row the device values may be
// pushed; after a failure the controller knows nothing about the backend's state, so it neither
// pushes nor writes device keys, and the stored 10 stays in use.
TEST_F(WorkspaceControllerTest, AnUnreadableSettingsTableLeavesTheDeviceValuesInForce)
{
    backend.prefs.setInt(WorkspaceController::workStartHourKey(backend.workspace), 10);
    backend.server().failRequestsContaining({u"workspace_user_settings"_s});
    activeId = backend.workspace;
    load();
    EXPECT_FALSE(controller.hasPendingPushes()) << "nothing is pushed";
    EXPECT_EQ(controller.workStartHour(), 10);
    EXPECT_EQ(backend.prefs.getInt(WorkspaceController::workEndHourKey(backend.workspace)), std::nullopt)
        << "nothing is mirrored";
}

TEST_F(WorkspaceControllerTest, CreatingSwitchesToTheNewWorkspaceBeforeItAnswers)
{
    load();
    const std::optional<Workspace> created = backend.run(controller.createWorkspace(u"Studio"_s, u"#AA5500"_s));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->name, u"Studio"_s);
    EXPECT_EQ(switches, QStringList {created->id});
    EXPECT_EQ(ids(), (QStringList {backend.workspace, created->id}));

    // The colour is what the backend turns down here. The caller gets no workspace, the user is
    // shown one error key, and the list stays at two entries.
    const std::optional<Workspace> refused = backend.run(controller.createWorkspace(u"Bad"_s, u"orange"_s));
    EXPECT_FALSE(refused);
    EXPECT_EQ(shown, QStringList {u"app_state_could_create_workspace"_s});
    EXPECT_EQ(ids().size(), 2);
}

TEST_F(WorkspaceControllerTest, RenamingKeepsTheNewNameEvenWhenTheSaveFails)
{
    const QString second = createdWorkspace(u"Clients"_s);
    load();
    // Index 1 is the created workspace, since the personal one comes first in the list.
    Workspace renamed = controller.workspaces().at(1).copyWith({.name = u"Customers"_s});
    backend.run(controller.updateWorkspace(renamed));
    EXPECT_EQ(backend.rows(u"workspaces?id=eq."_s + second).first()[u"name"_s].toString(), u"Customers"_s);

    // Requests that contain this workspace's id fail from here on, which hits the save but not the
    // change already made in memory. The new name therefore stays in the list while the error is
    // shown.
    backend.server().failRequestsContaining({second});
    backend.run(controller.updateWorkspace(renamed.copyWith({.name = u"Partners"_s})));
    EXPECT_EQ(controller.workspaces().at(1).name, u"Partners"_s);
    EXPECT_EQ(shown, QStringList {u"app_state_could_save_workspace"_s});
}

// The refusal is checked with one workspace and again with two, because the personal workspace
// stays protected even when another one would remain. The backend's row count confirms that
// nothing was removed there either.
TEST_F(WorkspaceControllerTest, ThePersonalAndTheOnlyWorkspaceCannotBeDeleted)
{
    load();
    backend.run(controller.deleteWorkspace(backend.workspace));
    EXPECT_EQ(shown, QStringList {u"app_state_personal_workspace_cannot_deleted"_s}) << "the only workspace";

    const QString second = createdWorkspace(u"Clients"_s);
    load();
    backend.run(controller.deleteWorkspace(backend.workspace));
    EXPECT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), u"app_state_personal_workspace_cannot_deleted"_s) << "the personal one";
    EXPECT_EQ(ids(), (QStringList {backend.workspace, second}));
    EXPECT_EQ(backend.rows(u"workspaces?select=id"_s).size(), 2);
}

// The two deletions take different routes: losing the active workspace leads to switchAfterDelete
// with the personal one and no separate account reload, while losing an inactive one reloads
// accounts and switches nothing.
TEST_F(WorkspaceControllerTest, DeletingTheActiveWorkspaceSwitchesAndAnInactiveOneReloadsAccounts)
{
    const QString second = createdWorkspace(u"Second"_s);
    const QString third = createdWorkspace(u"Third"_s);
    activeId = third;
    load();
    backend.run(controller.deleteWorkspace(third));
    EXPECT_EQ(switchesAfterDelete, QStringList {backend.workspace});
    EXPECT_EQ(accountReloads, 0);
    EXPECT_EQ(ids(), (QStringList {backend.workspace, second}));

    // The fixture's callback has meanwhile set activeId to the personal workspace, so the second
    // one counts as inactive.
    backend.run(controller.deleteWorkspace(second));
    EXPECT_EQ(accountReloads, 1);
    EXPECT_EQ(switchesAfterDelete.size(), 1);
    EXPECT_EQ(ids(), QStringList {backend.workspace});
    EXPECT_TRUE(shown.isEmpty());
}

// The workspace may leave the list only once the backend has confirmed the deletion; otherwise it
// would vanish here and return with the next load.
TEST_F(WorkspaceControllerTest, AFailedDeleteKeepsTheList)
{
    const QString second = createdWorkspace(u"Second"_s);
    load();
    backend.server().failRequestsContaining({second});
    backend.run(controller.deleteWorkspace(second));
    EXPECT_EQ(shown, QStringList {u"app_state_could_delete_workspace"_s});
    EXPECT_EQ(ids(), (QStringList {backend.workspace, second}));
}

} // namespace
} // namespace kirt
