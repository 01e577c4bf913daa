/*
 * Tests starting and stopping a node from both sides: the node held by AppState and the started_at
 * column of the test backend. Each test seeds a node through the backend and a reload, so that
 * both sides begin alike, then runs the call and compares them. The failure test departs from this
 * on purpose and puts a node into the state alone.
 */
#include "globals/node_progress.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class NodeStartedTest : public ::testing::Test {
protected:
    NodeStartedTest()
    {
        // The messenger and the active workspace are in place before a test seeds anything, since
        // seed() reloads the nodes of that workspace.
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }

    void seed(Node node)
    {
        node.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, {node.toJson()});
        backend.run(state._reloadNodesFromServer());
    }
    // Asks the backend's rows rather than AppState. A missing row gives null, just as an empty
    // column does.
    QJsonValue backendStartedAt(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=started_at&id=eq."_s + id);
        return rows.isEmpty() ? QJsonValue() : rows.first().toObject().value(u"started_at"_s);
    }

    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    // Declared last because it takes addresses from the members above: it is built after them and
    // destroyed before them.
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
};

TEST_F(NodeStartedTest, StartingAndStoppingChangeTheNodeAtOnceAndInTheBackend)
{
    seed(testing::openTask(u"t1"_s, backend.clock->now().addDays(-1)));
    backend.run(setNodeStarted(state, u"t1"_s, true));
    const Node *started = state.findNodeById(u"t1"_s);
    // The exact comparison needs backend.clock to give the same time here as during the call.
    EXPECT_EQ(started->startedAt, backend.clock->now());
    EXPECT_EQ(started->touchedAt, backend.clock->now());
    EXPECT_TRUE(backendStartedAt(u"t1"_s).isString());

    backend.run(setNodeStarted(state, u"t1"_s, false));
    // Looked up again, as the pointer in `started` may not outlive a change to the list.
    EXPECT_FALSE(state.findNodeById(u"t1"_s)->startedAt.has_value());
    EXPECT_TRUE(backendStartedAt(u"t1"_s).isNull());
    EXPECT_EQ(state.lastError(), std::nullopt);
}

// The start mark lives in columns that only the backend's calls write; an ordinary edit of the
// node must neither carry it (the backend refuses such a row) nor wipe it.
TEST_F(NodeStartedTest, TheStartMarkSurvivesAnEditAndAReload)
{
    seed(testing::openTask(u"t1"_s, backend.clock->now().addDays(-1)));
    // The order matters: the flush sends the edit before the reload reads the rows back, so the
    // checks afterwards see what the backend stored.
    const auto editAndReload = [this](const QString &title) {
        Node edited = *state.findNodeById(u"t1"_s);
        edited.title = title;
        state.updateNode(edited);
        backend.run(state._flushPendingNodeUpserts());
        backend.run(state._reloadNodesFromServer());
    };

    backend.run(setNodeStarted(state, u"t1"_s, true));
    editAndReload(u"Renamed while started"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->title, u"Renamed while started"_s);
    EXPECT_TRUE(state.findNodeById(u"t1"_s)->isInProgress());
    EXPECT_TRUE(backendStartedAt(u"t1"_s).isString());

    backend.run(setNodeStarted(state, u"t1"_s, false));
    // The other direction: an edit after stopping must not bring the mark back.
    editAndReload(u"Renamed after stopping"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->title, u"Renamed after stopping"_s);
    EXPECT_FALSE(state.findNodeById(u"t1"_s)->startedAt.has_value());
    EXPECT_TRUE(backendStartedAt(u"t1"_s).isNull());
    EXPECT_EQ(state.lastError(), std::nullopt);
}

TEST_F(NodeStartedTest, NotesAndNodesAlreadyInThatStateAreLeftAlone)
{
    Node note = testing::openTask(u"n1"_s, backend.clock->now());
    note.kind = u"note"_s;
    note.facets = {u"note"_s};
    seed(note);
    // Drops the requests made by seeding, so the final check covers just the two calls below.
    backend.requests.clear();
    backend.run(setNodeStarted(state, u"n1"_s, true));
    // The note is not started, so this asks for the state it is already in.
    backend.run(setNodeStarted(state, u"n1"_s, false));
    EXPECT_FALSE(state.findNodeById(u"n1"_s)->startedAt.has_value());
    EXPECT_TRUE(backend.requests.isEmpty());
}

TEST_F(NodeStartedTest, AFailedCallPutsTheNodeBackAndSaysSo)
{
    seed(testing::openTask(u"t1"_s, backend.clock->now().addDays(-1)));
    // A node the backend has never seen: the call fails.
    Node local = testing::openTask(u"local"_s, backend.clock->now());
    QList<Node> nodes = state.nodes();
    nodes.append(local);
    // Goes into the state directly, without a backend row, so the call has a local node to change
    // and then to restore.
    state._nodes(nodes);
    backend.run(setNodeStarted(state, u"local"_s, true));
    EXPECT_EQ(*state.findNodeById(u"local"_s), local);
    EXPECT_EQ(state.lastError(), u"app_state_error_update_item"_s);
}

} // namespace
} // namespace kirt
