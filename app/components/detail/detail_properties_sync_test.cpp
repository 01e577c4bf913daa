/*
 * Checks how edits in the properties model and the goal tracker reach the backend. A signed-in
 * application state writes to a local backend under a clock that the tests advance by hand. The
 * tests make several quick edits, advance the clock, count the POST requests to the nodes path and
 * read the stored row back as JSON.
 */
#include "detail_goal_tracker_model.h"
#include "detail_properties_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/node_writes.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

const QString nodesPath = u"/rest/v1/nodes"_s;

using testing::waitForWrites;

// The property editors of a signed-in user's node, writing through the application state to the
// local backend.
class DetailPropertiesSync : public ::testing::Test {
protected:
    // Seeds both nodes in the backend and loads them through the state, so both sides start out
    // equal. The requests of that loading are cleared, so the tests count just the writes of their
    // own edits.
    DetailPropertiesSync()
    {
        state._setActiveWorkspaceId(backend.workspace);
        Node node = testing::openTask(u"t1"_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        node.workspaceId = backend.workspace;
        node.deadline = QDateTime(QDate(2026, 4, 1), QTime(0, 0));
        Node goal = testing::openTask(u"g1"_s, QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        goal.kind = u"goal"_s;
        goal.facets = {u"goal"_s};
        goal.goalMode = u"metric"_s;
        goal.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, {node.toJson(), goal.toJson()});
        backend.run(state._reloadNodesFromServer());
        backend.requests.clear();
        properties.setState(&state);
        properties.setNodeId(u"t1"_s);
        tracker.setState(&state);
        tracker.setNodeId(u"g1"_s);
    }
    QJsonObject backendRow(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }

    // The order matters: the state points into the backend and to the messenger, and the models
    // point to the state. Members are destroyed in reverse, so each goes before what it uses.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    DetailPropertiesModel properties;
    DetailGoalTrackerModel tracker;
};

TEST_F(DetailPropertiesSync, EditsReachTheBackendOnce600msAfterTheLastChange)
{
    properties.chooseReminder(1); // on the day
    backend.clock->advance(200ms);
    properties.chooseFrequency(u"weekly"_s);
    backend.clock->advance(200ms);
    properties.stepInterval(1);
    properties.stepInterval(1);
    // Nothing has been sent yet; the edits build on each other in the state, from 1 over 2 to 3.
    EXPECT_EQ(state.findNodeById(u"t1"_s)->recurrenceInterval, 3) << "each edit starts from the one before";

    // By now 999 ms have passed since the first edit but 599 since the last. A delay counted from
    // the first edit would have sent its write already.
    backend.clock->advance(599ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
    backend.clock->advance(1ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);

    const QJsonObject row = backendRow(u"t1"_s);
    // The default of -1 keeps a missing value from passing as the stored 0.
    EXPECT_EQ(row.value(u"reminder_days"_s).toInteger(-1), 0);
    EXPECT_EQ(row.value(u"recurrence_freq"_s).toString(), u"weekly"_s);
    EXPECT_EQ(row.value(u"recurrence_interval"_s).toInteger(), 3);

    properties.chooseReminder(0); // none
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    EXPECT_TRUE(backendRow(u"t1"_s).value(u"reminder_days"_s).isNull()) << "none is stored as no reminder, not 0";
}

TEST_F(DetailPropertiesSync, TypingIntoTheGoalFieldsIsOneWrite)
{
    // The pauses of 100 ms are shorter than the delay of 600 ms, so each keystroke puts the write
    // off again.
    for (const QString &text : {u"1"_s, u"12"_s, u"12,"_s, u"12,5"_s}) {
        tracker.editCurrent(text);
        backend.clock->advance(100ms);
    }
    tracker.editUnit(u" kg "_s);
    backend.clock->advance(600ms);
    waitForWrites(state, &*backend.clock);
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    const QJsonObject row = backendRow(u"g1"_s);
    // The German comma is read as a decimal point and the unit loses its blanks, while the field's
    // text stays as typed.
    EXPECT_EQ(row.value(u"goal_current"_s).toDouble(), 12.5);
    EXPECT_EQ(row.value(u"goal_unit"_s).toString(), u"kg"_s);
    EXPECT_EQ(tracker.currentText(), u"12,5"_s);
}

} // namespace
} // namespace kirt
