/*
 * Runs the completing, reopening, deleting and clearing of AppState against a local backend, with
 * a clock the tests move by hand. A test seeds rows, loads them into the state and starts a
 * coroutine, which runs up to its first wait, so the local change can be checked before the
 * backend has answered. Running it to the end then allows a comparison of three things: the list
 * on screen, the rows on the backend and the requests sent. Failures and overlapping reloads are
 * covered by parameterised suites on the same fixture.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "globals/mail_state.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::idsOf;

// The state of a signed-in user on the local backend, with the personal workspace active.
class CompletionTest : public ::testing::Test {
protected:
    CompletionTest()
    {
        messenger.mount(&host);
        // Without an active workspace, deletes and bulk reopening stop after the local change, so
        // one is set before any test body runs.
        state._setActiveWorkspaceId(backend.workspace);
    }

    QDateTime now() const { return backend.clock->now(); }
    // Builds the node in memory only; it reaches the backend and the state through seed().
    Node node(const QString &id, const QString &kind = u"task"_s, const std::optional<QString> &parent = std::nullopt)
    {
        Node made = testing::openTask(id, now().addDays(-1));
        testing::setKind(made, kind);
        made.parentId = parent;
        made.workspaceId = backend.workspace;
        return made;
    }
    // The completion time is passed in, so that a test can tell an earlier completion from one
    // made now.
    Node done(Node made, const QDateTime &at)
    {
        made.status = u"done"_s;
        made.completedAt = at;
        return made;
    }
    // Stores the nodes on the backend and loads them, as a session load does.
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        for (const Node &each : nodes)
            rows.append(each.toJson());
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
        // The load's own requests are dropped, so that a test counts only what its action sends.
        backend.requests.clear();
    }
    // Reads the row from the backend, not from the state. A missing row gives an empty object,
    // which is how the tests prove a deletion.
    QJsonObject backendRow(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // A missing row gives an empty string, so a check that the status is not "done" would pass for
    // a deleted row too.
    QString backendStatus(const QString &id) { return backendRow(id).value(u"status"_s).toString(); }
    QString text(const QString &key) { return AppTranslations::get(key, state.language()); }
    // The texts in the order they were requested, taken from the first argument of each signal.
    QStringList snackBarTexts()
    {
        QStringList texts;
        for (const QList<QVariant> &call : std::as_const(snackBars))
            texts.append(call.at(0).toString());
        return texts;
    }

    // The order of these members matters: the state is built from the backend and the messenger,
    // and the spy needs the messenger. They are destroyed in reverse, so the state goes before
    // what it points to.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

// The cascade reaches every depth and also a dropped task, because only nodes already done are
// passed over. Notes and files stay open, and so does a node outside the tree.
TEST_F(CompletionTest, CompletingAGoalWithItsChildrenMarksEveryOpenTaskBelowItDone)
{
    // Differs from now(), so a completion that stamped the already done task again would show.
    const QDateTime earlier = now().addDays(-2);
    seed({node(u"goal"_s, u"goal"_s), node(u"task"_s, u"task"_s, u"goal"_s), node(u"deep"_s, u"task"_s, u"task"_s),
        node(u"note"_s, u"note"_s, u"goal"_s), node(u"file"_s, u"file"_s, u"task"_s),
        done(node(u"earlier"_s, u"task"_s, u"goal"_s), earlier), node(u"outside"_s)});
    Node dropped = node(u"dropped"_s, u"task"_s, u"goal"_s);
    dropped.status = u"dropped"_s;
    backend.seed(u"nodes"_s, {dropped.toJson()});
    backend.run(state._reloadNodesFromServer());

    // The task is started but not yet run to its end: the checks up to backend.run see the local
    // change alone.
    auto completing = state.completeNode(u"goal"_s, true);
    // Equal to the nodes' stamp only because the test clock stands still until a test advances it.
    const QDateTime stamp = now();
    for (const QString &id : {u"goal"_s, u"task"_s, u"deep"_s, u"dropped"_s}) {
        EXPECT_EQ(state.findNodeById(id)->status, u"done"_s) << id.toStdString() << " shows done at once";
        EXPECT_EQ(state.findNodeById(id)->completedAt, stamp) << "one stamp for all";
    }
    EXPECT_EQ(state.findNodeById(u"note"_s)->status, u"open"_s);
    EXPECT_EQ(state.findNodeById(u"file"_s)->status, u"open"_s);
    EXPECT_EQ(state.findNodeById(u"earlier"_s)->completedAt, earlier);
    EXPECT_EQ(state.findNodeById(u"outside"_s)->status, u"open"_s);

    const std::optional<QJsonObject> reply = backend.run(std::move(completing));
    ASSERT_TRUE(reply.has_value());
    EXPECT_TRUE(reply->contains(u"parent_now_complete"_s));
    for (const QString &id : {u"goal"_s, u"task"_s, u"deep"_s})
        EXPECT_EQ(backendStatus(id), u"done"_s) << id.toStdString();
    // Only "not done" is asked for, since the backend keeps no status for notes.
    EXPECT_NE(backendStatus(u"note"_s), u"done"_s);
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"done"_s) << "the reload agrees";
    EXPECT_EQ(state.findNodeById(u"note"_s)->status, u"open"_s);
    EXPECT_FALSE(state.lastError().has_value());
}

// Covers two limits of the local change: children stay open without the cascade, and a note is
// left alone although the request for it is still sent.
TEST_F(CompletionTest, WithoutTheCascadeOnlyTheNodeIsDoneAndANoteStaysAsItIs)
{
    seed({node(u"parent"_s), node(u"child"_s, u"task"_s, u"parent"_s), node(u"note"_s, u"note"_s)});
    auto completing = state.completeNode(u"parent"_s);
    EXPECT_EQ(state.findNodeById(u"child"_s)->status, u"open"_s);
    ASSERT_TRUE(backend.run(std::move(completing)).has_value());
    EXPECT_EQ(backendStatus(u"parent"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"child"_s), u"open"_s);

    // The whole list is compared, so a changed time stamp on the note would be noticed as well.
    const QList<Node> before = state.nodes();
    auto noting = state.completeNode(u"note"_s);
    EXPECT_EQ(state.nodes(), before) << "a note shows no change";
    backend.run(std::move(noting));
    EXPECT_FALSE(backend.takeRequests("POST", u"/rest/v1/rpc/complete_node"_s).isEmpty()) << "the backend is still asked";
}

// The tick is taken back, with a message that names the cause: the next occurrence only when
// the backend answered with an error, else that the completion needs the connection.
struct FailedCompletion {
    // Becomes the last part of the test's name.
    const char *name;
    bool backendStopped; // else the backend answers the completion with an error
    // A translation key, which is what lastError() holds; the snack bar shows its translated text.
    const char *message;
};

class FailedCompletions : public CompletionTest, public ::testing::WithParamInterface<FailedCompletion> {};

// Both causes must leave the same list behind and differ only in the message and in whether the
// app counts as offline.
TEST_P(FailedCompletions, PutTheListBackExactlyAndNameTheCause)
{
    const FailedCompletion &c = GetParam();
    seed({node(u"goal"_s, u"goal"_s), node(u"task"_s, u"task"_s, u"goal"_s), node(u"other"_s)});
    const QList<Node> before = state.nodes();
    // A stopped server gives no answer at all, while a failing request is still an answer. This is
    // the distinction _reachedBackend makes.
    if (c.backendStopped)
        backend.server().stop();
    else
        backend.server().failRequestsContaining({u"complete_node"_s});
    auto completing = state.completeNode(u"goal"_s, true);
    // Shows that the cascade did change the child first, without which the comparison below would
    // prove little.
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"done"_s);
    EXPECT_EQ(backend.run(std::move(completing)), std::nullopt);
    EXPECT_EQ(state.nodes(), before) << "children changed by the cascade come back too";
    EXPECT_EQ(state.lastError(), QString::fromLatin1(c.message));
    // Exactly one snack bar is expected, so a second report of the same failure would break the
    // test.
    EXPECT_EQ(snackBarTexts(), QStringList {text(QString::fromLatin1(c.message))});
    EXPECT_TRUE(state.errorLog().last().contains(u"completing node"_s));
    // An error that the backend answered must not mark the app offline.
    EXPECT_EQ(state.syncIsOffline(), c.backendStopped);
}

// The names end up in test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Completion, FailedCompletions,
    ::testing::Values(FailedCompletion {"Offline", true, "app_state_error_complete_offline"},
        FailedCompletion {"BackendAnsweredAnError", false, "app_state_could_create_next_occurrence"}),
    [](const auto &info) { return std::string(info.param.name); });

// The edit and the completion touch the same row. Sent in the wrong order, the edit, which still
// holds the open status, would undo the completion.
TEST_F(CompletionTest, AWaitingEditIsSentBeforeTheCompletion)
{
    seed({node(u"task"_s)});
    Node renamed = *state.findNodeById(u"task"_s);
    renamed.title = u"Renamed just before ticking it off"_s;
    state.updateNode(renamed);
    // Makes sure that the edit is still waiting, as the test would otherwise not reach
    // _takePendingWrite's main path.
    ASSERT_TRUE(state.hasPendingNodeWrite(u"task"_s));

    backend.run(state.completeNode(u"task"_s));
    EXPECT_FALSE(state.hasPendingNodeWrite(u"task"_s));
    const QJsonObject row = backendRow(u"task"_s);
    EXPECT_EQ(row.value(u"title"_s).toString(), u"Renamed just before ticking it off"_s);
    EXPECT_EQ(row.value(u"status"_s).toString(), u"done"_s);
    EXPECT_EQ(state.findNodeById(u"task"_s)->title, u"Renamed just before ticking it off"_s);
    // Moves the clock on, to give a write timer left behind the chance to fire.
    backend.clock->advance(1s);
    EXPECT_EQ(backendStatus(u"task"_s), u"done"_s) << "no late write brings the open state back";
}

// The node reads since the last call: whole-board reads and reads of the changed rows apart.
struct NodeReads {
    int whole = 0;
    int changed = 0;
    int other = 0;
};
// Sorts requests by path and query: a read of the nodes with an updated_at=gte. filter counts as
// changed, one without it as whole. Calls of backend functions are left out, and whatever remains,
// such as a POST of a node, is counted as other. Each page of a whole reload counts on its own.
NodeReads nodeReadsOf(const QList<HttpRequest> &requests)
{
    NodeReads reads;
    for (const HttpRequest &request : requests) {
        if (request.method == "GET" && request.path == u"/rest/v1/nodes"_s)
            ++(request.query.contains(u"updated_at=gte."_s) ? reads.changed : reads.whole);
        else if (!(request.method == "POST" && request.path.startsWith(u"/rest/v1/rpc/"_s)))
            ++reads.other;
    }
    return reads;
}

// With the recurring task the board has 1201 nodes. The completion must cost two requests all the
// same, and leave the list equal to what a full load gives.
TEST_F(CompletionTest, ACompletionReadsBackOnlyTheRowsItChangedAndAgreesWithAFullLoad)
{
    // More than one page of nodes, so a whole reload would take several requests.
    QList<Node> nodes;
    for (int i = 0; i < 1200; ++i)
        nodes << node(u"n"_s + QString::number(i));
    // Repeats daily and was due yesterday, so completing it makes the backend create a next
    // occurrence.
    Node daily = node(u"daily"_s);
    daily.recurrenceFreq = u"daily"_s;
    daily.dueDate = now().addDays(-1);
    nodes << daily;
    seed(nodes);
    QSignalSpy changes(&state, &AppState::changed);

    const std::optional<QJsonObject> reply = backend.run(state.completeNode(u"daily"_s));
    ASSERT_TRUE(reply.has_value());
    // Copied before takeRequests, which takes the matching requests out of the log that is counted
    // below.
    const QList<HttpRequest> sent = backend.requests;
    EXPECT_EQ(backend.takeRequests("POST", u"/rest/v1/rpc/complete_node"_s).size(), 1);
    const NodeReads reads = nodeReadsOf(sent);
    EXPECT_EQ(reads.whole, 0) << "the board is not read again";
    EXPECT_EQ(reads.changed, 1);
    EXPECT_EQ(reads.other, 0);
    EXPECT_EQ(sent.size(), 2) << "the completion and one read";

    // The backend's own results arrived: the next occurrence, and the completion as the
    // backend stamped it.
    const QString nextId = reply->value(u"next_id"_s).toString();
    ASSERT_FALSE(nextId.isEmpty());
    const Node *next = state.findNodeById(nextId);
    ASSERT_NE(next, nullptr) << "the next occurrence is on the board";
    // Spare room would mean that adding the new row had let the array grow beyond its need.
    EXPECT_EQ(state.nodes().capacity(), state.nodes().size()) << "the board holds no room beyond its rows";
    EXPECT_EQ(next->status, u"open"_s);
    // The next occurrence and the completed task share a series, named by the id of the first one.
    EXPECT_EQ(next->seriesId, u"daily"_s);
    EXPECT_EQ(state.findNodeById(u"daily"_s)->status, u"done"_s);
    EXPECT_EQ(state.findNodeById(u"daily"_s)->seriesId, u"daily"_s);
    // An upper limit, not an exact count: a notification for each of the 1201 rows would exceed it
    // by far.
    EXPECT_LE(changes.size(), 3) << "shown done at once, then the backend's differences once";

    // Exactly what reading the whole board gives.
    const QList<Node> reconciled = state.nodes();
    // The full load serves as the reference: ids are compared first for a readable failure, then
    // every field.
    backend.run(state._reloadNodesFromServer());
    EXPECT_EQ(idsOf(state.nodes()), idsOf(reconciled));
    EXPECT_EQ(state.nodes(), reconciled);
    EXPECT_FALSE(state.lastError().has_value());
}

// The step below the task is open work, so completeNode sees that copies were made and reads the
// whole board, not just the changed rows.
TEST_F(CompletionTest, ARecurringTaskWithStepsBelowBringsTheCopiesWithTheWholeBoard)
{
    Node daily = node(u"daily"_s);
    daily.recurrenceFreq = u"daily"_s;
    daily.dueDate = now().addDays(-1);
    seed({daily, node(u"step"_s, u"task"_s, u"daily"_s), node(u"other"_s)});
    const std::optional<QJsonObject> reply = backend.run(state.completeNode(u"daily"_s));
    ASSERT_TRUE(reply.has_value());
    const QString nextId = reply->value(u"next_id"_s).toString();
    ASSERT_FALSE(nextId.isEmpty());
    // One request is enough here, as these few rows fit on a single page.
    EXPECT_EQ(nodeReadsOf(backend.requests).whole, 1) << "the copies' ids are known only to the backend";
    ASSERT_NE(state.findNodeById(nextId), nullptr);
    EXPECT_EQ(state.getChildNodes(nextId).size(), 1) << "the next occurrence comes with its copied step";
}

// After the one read of changed rows, a full load must find nothing left to correct.
TEST_F(CompletionTest, ReopeningReadsBackOnlyItsRowAndNothingIsAppliedTwice)
{
    seed({done(node(u"task"_s), now().addDays(-1)), node(u"other"_s)});
    backend.run(state.reopenNode(u"task"_s));
    const NodeReads reads = nodeReadsOf(backend.requests);
    EXPECT_EQ(reads.whole, 0);
    EXPECT_EQ(reads.changed, 1);
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"open"_s);
    EXPECT_EQ(backendStatus(u"task"_s), u"open"_s);
    const QList<Node> reconciled = state.nodes();
    backend.run(state._reloadNodesFromServer());
    EXPECT_EQ(state.nodes(), reconciled);
}

// Calls the read-back directly, with a start it cannot match, to reach the fallback without
// changing the backend's clock.
TEST_F(CompletionTest, ABackendClockBehindTheDevicesFallsBackToReadingTheWholeBoard)
{
    seed({node(u"task"_s), node(u"other"_s)});
    // Another device completed the task; its row is stamped before the device's idea of "just
    // now", as when the backend's clock lags the device's by more than the margin.
    Node doneElsewhere = done(node(u"task"_s), now());
    // Replaces the row behind the state's back, so the list still shows the task open while the
    // backend holds it as done.
    ASSERT_EQ(backend.server().del(u"/rest/v1/nodes?id=eq.task"_s, backend.user.accessToken).status, 204);
    backend.seed(u"nodes"_s, {doneElsewhere.toJson()});
    backend.requests.clear();
    const QString where = u"reloading nodes after completing"_s;
    // The start lies 3600 seconds ahead, so no row is new enough. The task expected as done is
    // then missing from the answer, which is what sets off the whole read.
    backend.run(state._reloadChangedNodesQuietly(where, now().addSecs(3600), {{u"task"_s, u"done"_s}}));
    const NodeReads reads = nodeReadsOf(backend.requests);
    EXPECT_EQ(reads.changed, 1);
    EXPECT_EQ(reads.whole, 1) << "the missing row is read with the whole board";
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"done"_s);
    // The backend's row goes through the same parser as the state's nodes, so both times are
    // compared in one form.
    EXPECT_EQ(state.findNodeById(u"task"_s)->completedAt, Node::fromJson(backendRow(u"task"_s)).completedAt)
        << "the backend's stamp arrived";
    EXPECT_FALSE(state.lastError().has_value());
}

// The edit waits for its timer while the completion reads rows back. It must neither be
// overwritten by that read nor lose its own write later.
TEST_F(CompletionTest, AnEditOfAnotherNodeSurvivesTheReadBack)
{
    seed({node(u"task"_s), node(u"edited"_s)});
    Node local = *state.findNodeById(u"edited"_s);
    local.title = u"Typed here"_s;
    state.updateNode(local);
    backend.run(state.completeNode(u"task"_s));
    EXPECT_EQ(state.findNodeById(u"edited"_s)->title, u"Typed here"_s);
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"done"_s);
    // Moves the clock by exactly the write delay, so that the waiting edit becomes due.
    backend.clock->advance(AppState::nodeWriteDelay);
    // Both conditions are needed: a write that is no longer pending may still be on its way.
    EXPECT_TRUE(backend.waitUntil([&] { return !state.nodeStore().hasInFlight() && !state.hasPendingNodeWrite(u"edited"_s); }));
    EXPECT_EQ(backendRow(u"edited"_s).value(u"title"_s).toString(), u"Typed here"_s);
}

// Neither direction touches the child: reopening handles one node only, and a toggle completes
// without the cascade.
TEST_F(CompletionTest, ToggleDoneReopensOnlyTheNode)
{
    seed({done(node(u"parent"_s), now()), done(node(u"child"_s, u"task"_s, u"parent"_s), now())});
    backend.run(state.toggleDone(u"parent"_s));
    EXPECT_EQ(state.findNodeById(u"parent"_s)->status, u"open"_s);
    // Reopening a single node clears its completion time, unlike reopening all of them.
    EXPECT_EQ(state.findNodeById(u"parent"_s)->completedAt, std::nullopt);
    EXPECT_EQ(state.findNodeById(u"child"_s)->status, u"done"_s);
    EXPECT_EQ(backendStatus(u"parent"_s), u"open"_s);
    EXPECT_EQ(backendStatus(u"child"_s), u"done"_s);

    backend.run(state.toggleDone(u"parent"_s));
    EXPECT_EQ(backendStatus(u"parent"_s), u"done"_s);
}

// Completing the task also clears the sums counted on its parent. Undo must restore both in the
// list, yet write only the task to the backend.
TEST_F(CompletionTest, UndoAndRedoOfACompletionWriteOnlyTheCompletedNode)
{
    Node parent = node(u"parent"_s);
    Node task = node(u"task"_s, u"task"_s, u"parent"_s);
    // Gives the parent a sum to count, so that the comparison of whole lists covers it.
    task.estimateMin = 30;
    seed({parent, task, node(u"other"_s)});
    const QList<Node> before = state.nodes();
    ASSERT_TRUE(backend.run(state.completeNode(u"task"_s)).has_value());
    const QList<Node> completed = state.nodes();
    ASSERT_EQ(backendStatus(u"task"_s), u"done"_s);

    backend.requests.clear();
    backend.run(state.undo());
    EXPECT_EQ(state.nodes(), before) << "the board as it was before the click";
    EXPECT_EQ(backendStatus(u"task"_s), u"open"_s);
    QStringList written;
    // Each request is read as a single object; a body with several rows would give an empty id
    // here and fail the comparison.
    for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/nodes"_s))
        written.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"id"_s).toString());
    EXPECT_EQ(written, QStringList {u"task"_s}) << "only the node the completion changed";
    // The POSTs were taken out above, so any request left would be a read or a write of another
    // kind.
    EXPECT_EQ(backend.requests.size(), 0) << "nothing else is sent or read";

    // A redo followed by another undo shows that the step works both ways more than once.
    backend.run(state.redo());
    EXPECT_EQ(state.nodes(), completed);
    EXPECT_EQ(backendStatus(u"task"_s), u"done"_s);
    backend.run(state.undo());
    EXPECT_EQ(state.nodes(), before);
    EXPECT_EQ(backendStatus(u"task"_s), u"open"_s);
    EXPECT_FALSE(state.lastError().has_value());
}

// The undo history holds no copy of a loaded board: the first click keeps only the records it
// changes, and undoing it after a reload never brings back what the list held before.
TEST_F(CompletionTest, TheFirstUndoAfterAReloadGoesBackToTheReloadedBoard)
{
    seed({node(u"a"_s), node(u"b"_s), node(u"gone"_s)});
    EXPECT_EQ(state.history().distinctRecordCount(), 0) << "nothing is copied at the load";
    EXPECT_FALSE(state.canUndo());

    // Another device renames one node, deletes another and adds a third.
    const QString token = backend.user.accessToken;
    // Dividing by 100 accepts any success status: 200 and 204 both give 2.
    ASSERT_EQ(backend.server().patch(u"/rest/v1/nodes?id=eq.b"_s, QJsonObject {{u"title"_s, u"Renamed elsewhere"_s}}, token).status / 100, 2);
    ASSERT_EQ(backend.server().del(u"/rest/v1/nodes?id=eq.gone"_s, token).status / 100, 2);
    backend.seed(u"nodes"_s, QJsonArray {node(u"added"_s).toJson()});
    backend.run(state._reloadNodesFromServer());
    // A list of its own, so that the board's array is shared with nothing here.
    const QList<Node> reloaded(state.nodes().cbegin(), state.nodes().cend());
    ASSERT_FALSE(state.findNodeById(u"gone"_s));
    ASSERT_EQ(state.findNodeById(u"b"_s)->title, u"Renamed elsewhere"_s);
    EXPECT_EQ(state.history().distinctRecordCount(), 0) << "nor at a reload";

    // The address of the array is kept to show below that the completion changed the node in
    // place. Had the list been shared, Qt would have copied it at the first change.
    const Node *array = state.nodes().constData();
    ASSERT_TRUE(backend.run(state.completeNode(u"a"_s)).has_value());
    EXPECT_EQ(state.history().distinctRecordCount(), 1) << "the first step keeps the one record it changed";
    EXPECT_EQ(state.nodes().constData(), array) << "and the board is not copied";
    backend.requests.clear();
    backend.run(state.undo());
    EXPECT_EQ(state.nodes(), reloaded);
    EXPECT_EQ(backendStatus(u"a"_s), u"open"_s);
    // An undo that restored the list from before the reload would have written this deleted node
    // again.
    EXPECT_TRUE(backendRow(u"gone"_s).isEmpty()) << "nothing of the list before the reload is written back";
    EXPECT_EQ(backendRow(u"b"_s).value(u"title"_s).toString(), u"Renamed elsewhere"_s);
    QStringList written;
    for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/nodes"_s))
        written.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object().value(u"id"_s).toString());
    EXPECT_EQ(written, QStringList {u"a"_s});
    EXPECT_FALSE(state.lastError().has_value());
}

// Only the nodes that the completion changed are put back, so an edit of another node made during
// the wait must remain.
TEST_F(CompletionTest, AFailedCompletionKeepsAnEditMadeWhileItWaited)
{
    seed({node(u"task"_s), node(u"other"_s)});
    backend.server().failRequestsContaining({u"complete_node"_s});
    // Has run up to its first wait here, so the edit below falls between the local change and the
    // failure.
    auto completing = state.completeNode(u"task"_s);
    Node typed = *state.findNodeById(u"other"_s);
    typed.title = u"Typed meanwhile"_s;
    state.updateNode(typed);
    EXPECT_EQ(backend.run(std::move(completing)), std::nullopt);
    EXPECT_EQ(state.findNodeById(u"task"_s)->status, u"open"_s) << "the completion is taken back";
    EXPECT_EQ(state.findNodeById(u"other"_s)->title, u"Typed meanwhile"_s) << "the edit stays for its write";
    // An empty list lifts the failure again, so that the waiting edit can be written.
    backend.server().failRequestsContaining({});
    backend.clock->advance(AppState::nodeWriteDelay);
    EXPECT_TRUE(backend.waitUntil([&] { return !state.nodeStore().hasInFlight() && !state.hasPendingNodeWrite(u"other"_s); }));
    EXPECT_EQ(backendRow(u"other"_s).value(u"title"_s).toString(), u"Typed meanwhile"_s);
    EXPECT_EQ(backendStatus(u"task"_s), u"open"_s);
}

// The comparison covers the completion time too, which reopening had cleared before the request
// failed.
TEST_F(CompletionTest, AFailedReopeningPutsTheListBack)
{
    seed({done(node(u"task"_s), now())});
    const QList<Node> before = state.nodes();
    backend.server().stop();
    backend.run(state.reopenNode(u"task"_s));
    EXPECT_EQ(state.nodes(), before);
    EXPECT_EQ(state.lastError(), u"app_state_error_reopen_offline"_s) << "it never reached the backend";
}

// One tree covers each rule of a delete: a note and what lies below it survive, the rest goes, and
// links to removed nodes from goals, messages and the selection are cleared.
TEST_F(CompletionTest, DeletingKeepsTheNotesBelowAsRootsWithWhatHangsBelowThem)
{
    Node goalLinked = node(u"linked"_s);
    goalLinked.goalId = u"task"_s;
    Node groupedNote = node(u"note"_s, u"note"_s, u"task"_s);
    groupedNote.groupId = u"group-a"_s;
    // Names two pictures, one in the note's own folder and one in another node's. Both get the
    // workspace id, as arg() replaces each %1.
    groupedNote.body = u"Pictures\n![](kirt-file://%1/note/picture.png)\n![](kirt-file://%1/elsewhere/other.png)\n"_s.arg(
        backend.workspace);
    Node file = node(u"file"_s, u"file"_s, u"task"_s);
    file.filePath = backend.workspace + u"/file/report.pdf"_s;
    seed({node(u"task"_s), groupedNote, node(u"under-note"_s, u"task"_s, u"note"_s), node(u"sub"_s, u"task"_s, u"task"_s),
        node(u"under-sub"_s, u"task"_s, u"sub"_s), file, goalLinked});
    // Selects a node that is removed only as a descendant, so clearing the selection for the
    // deleted root alone would not be enough.
    state.selectNode(*state.findNodeById(u"sub"_s));
    state.mailState().messages.append(EmailMessage {.id = u"m1"_s, .relatedNodeId = u"sub"_s});

    backend.run(state.deleteNode(u"task"_s));
    // The survivors keep their order from the list.
    EXPECT_EQ(idsOf(state.nodes()), (QStringList {u"note"_s, u"under-note"_s, u"linked"_s}));
    const Node &note = *state.findNodeById(u"note"_s);
    EXPECT_EQ(note.parentId, std::nullopt);
    EXPECT_EQ(note.groupId, std::nullopt);
    EXPECT_EQ(state.findNodeById(u"under-note"_s)->parentId, u"note"_s) << "below a survivor, the parent stays";
    EXPECT_EQ(state.findNodeById(u"linked"_s)->goalId, std::nullopt);
    EXPECT_EQ(state._selectedNode(), std::nullopt);
    EXPECT_EQ(state.mailState().messages.first().relatedNodeId, std::nullopt);

    EXPECT_TRUE(backendRow(u"task"_s).isEmpty());
    EXPECT_TRUE(backendRow(u"under-sub"_s).isEmpty()) << "the backend removes the subtree";
    // An absent key gives an undefined value, which isNull() rejects, so this also proves that the
    // note's row still exists.
    EXPECT_TRUE(backendRow(u"note"_s).value(u"parent_id"_s).isNull());
    EXPECT_EQ(backendRow(u"under-note"_s).value(u"parent_id"_s).toString(), u"note"_s);
    EXPECT_TRUE(backendRow(u"linked"_s).value(u"goal_id"_s).isNull());

    // Only the deleted file item's own file is removed; the surviving note keeps its images.
    const QList<HttpRequest> removals = backend.takeRequests("DELETE", u"/storage/v1/object/node-files"_s);
    ASSERT_EQ(removals.size(), 1);
    const QString body = QString::fromUtf8(removals.first().body.value_or(QByteArray()));
    EXPECT_TRUE(body.contains(u"file/report.pdf"_s)) << body.toStdString();
    EXPECT_FALSE(body.contains(u"picture.png"_s));

    // A deleted note takes its own images along, never a path it names in another node's folder.
    backend.run(state.deleteNode(u"note"_s));
    // The note is now the root of the delete and goes itself. Its task below is no note and goes
    // with it, which leaves only the linked node.
    EXPECT_TRUE(state.nodes().size() == 1);
    const QList<HttpRequest> noteRemovals = backend.takeRequests("DELETE", u"/storage/v1/object/node-files"_s);
    ASSERT_EQ(noteRemovals.size(), 1);
    const QString noteBody = QString::fromUtf8(noteRemovals.first().body.value_or(QByteArray()));
    EXPECT_TRUE(noteBody.contains(u"note/picture.png"_s)) << noteBody.toStdString();
    EXPECT_FALSE(noteBody.contains(u"elsewhere"_s));
}

// A delete without a connection counts as accepted: it is queued, shows a notice and leaves no
// error, unlike a failed completion, which is taken back.
TEST_F(CompletionTest, AnOfflineDeleteIsQueuedWithANoticeNotReportedAsFailed)
{
    seed({node(u"task"_s), node(u"child"_s, u"task"_s, u"task"_s)});
    backend.server().stop();
    backend.run(state.deleteNode(u"task"_s));
    EXPECT_EQ(state.lastError(), std::nullopt);
    EXPECT_EQ(snackBarTexts(), QStringList {text(u"app_state_change_queued_offline"_s)});
    EXPECT_FALSE(state.writeRecoveryPending());
    EXPECT_EQ(state.findNodeById(u"task"_s), nullptr) << "the delete stays as shown";

    // Nothing is lost: the backend still holds both, and the delete waits for its replay.
    ASSERT_TRUE(backend.server().start());
    EXPECT_FALSE(backendRow(u"task"_s).isEmpty());
    EXPECT_FALSE(backendRow(u"child"_s).isEmpty());
    // One entry stands for both nodes, as the delete names the root and the backend removes what
    // lies below.
    EXPECT_EQ(backend.sync->pendingCount(), 1);
}

// A reload that reads the rows while a delete is on its way must not bring back what the delete
// removes: the node, and the descendants the backend removes along with it.
struct DeleteOverlap {
    const char *name;
    bool clearing;    // clearing the done tasks, else deleting the node
    bool reloadFirst; // the reload is running when the delete starts, else it starts during it
};

// Lets the test framework print a readable name for the parameter; it would otherwise show the raw
// bytes of the struct.
void PrintTo(const DeleteOverlap &overlap, std::ostream *out)
{
    *out << overlap.name;
}

class ReloadDuringDelete : public CompletionTest, public ::testing::WithParamInterface<DeleteOverlap> { };

// The nodes are marked as in flight for as long as the removal runs, and a reload must respect
// that mark whichever of the two started first.
TEST_P(ReloadDuringDelete, KeepsTheRemovedNodesAway)
{
    const DeleteOverlap overlap = GetParam();
    QList<Node> tree {node(u"task"_s), node(u"sub"_s, u"task"_s, u"task"_s), node(u"under-sub"_s, u"task"_s, u"sub"_s)};
    // Clearing takes done nodes only, so the whole tree is completed for those cases.
    if (overlap.clearing) {
        for (Node &each : tree)
            each = done(each, now().addDays(-1));
    }
    // The note below is detached and written first, which keeps the delete going for a while.
    tree.append(node(u"note"_s, u"note"_s, u"task"_s));
    seed(tree);

    // Optional, because the reload is started in one of two places, and a task begins to run as
    // soon as it is made.
    std::optional<QCoro::Task<void>> reload;
    if (overlap.reloadFirst)
        reload.emplace(state._reloadNodesFromServer());
    QCoro::Task<void> removal = overlap.clearing ? state.clearAllCompletedTasks() : state.deleteNode(u"task"_s);
    if (!overlap.reloadFirst)
        reload.emplace(state._reloadNodesFromServer());
    backend.run(std::move(removal));
    backend.run(std::move(*reload));

    EXPECT_EQ(idsOf(state.nodes()), QStringList {u"note"_s});
    EXPECT_EQ(state.findNodeById(u"note"_s)->parentId, std::nullopt);
    // The mark must end with the delete, or later reloads would go on hiding these ids.
    EXPECT_FALSE(state.nodeStore().hasInFlight());
    EXPECT_TRUE(backendRow(u"under-sub"_s).isEmpty());
    EXPECT_EQ(state.lastError(), std::nullopt);

    // Repeated with no mark in force: the nodes now stay away because the backend itself no longer
    // has them.
    backend.run(state._reloadNodesFromServer());
    EXPECT_EQ(idsOf(state.nodes()), QStringList {u"note"_s});
}

INSTANTIATE_TEST_SUITE_P(CompletionTest, ReloadDuringDelete,
    ::testing::Values(DeleteOverlap {"DeleteWithAReloadRunning", false, true},
        DeleteOverlap {"DeleteWithAReloadStartedMidway", false, false},
        DeleteOverlap {"ClearingWithAReloadRunning", true, true},
        DeleteOverlap {"ClearingWithAReloadStartedMidway", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Covers the choice of candidates: a done task above open work stays, while a done task with only
// done work and a note below it goes and leaves the note as a root.
TEST_F(CompletionTest, ClearingKeepsADoneTaskWithOpenWorkBelowIt)
{
    const QDateTime at = now().addDays(-1);
    Node plainDone = done(node(u"plain-done"_s), at);
    // Points to a goal that does not exist; the task must be cleared all the same.
    plainDone.goalId = u"gone"_s;
    seed({done(node(u"holds-open"_s), at), node(u"open-sub"_s, u"task"_s, u"holds-open"_s),
        done(node(u"clearable"_s), at), done(node(u"done-sub"_s, u"task"_s, u"clearable"_s), at),
        node(u"kept-note"_s, u"note"_s, u"clearable"_s), plainDone, node(u"open"_s)});

    backend.run(state.clearAllCompletedTasks());
    EXPECT_EQ(idsOf(state.nodes()), (QStringList {u"holds-open"_s, u"open-sub"_s, u"kept-note"_s, u"open"_s}));
    EXPECT_EQ(state.findNodeById(u"kept-note"_s)->parentId, std::nullopt);
    for (const QString &id : {u"clearable"_s, u"done-sub"_s, u"plain-done"_s})
        EXPECT_TRUE(backendRow(id).isEmpty()) << id.toStdString();
    EXPECT_EQ(backendStatus(u"holds-open"_s), u"done"_s);
    EXPECT_TRUE(backendRow(u"kept-note"_s).value(u"parent_id"_s).isNull());
    // Only the done task that holds open work is left among the completed ones.
    EXPECT_TRUE(state.completedTasks().size() == 1);

    backend.requests.clear();
    QSignalSpy changes(&state, &AppState::changed);
    backend.run(state.clearAllCompletedTasks());
    // Lets queued signals arrive first, so that a late change notice would be counted too.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0) << "nothing to clear, nothing happens";
    EXPECT_TRUE(backend.requests.isEmpty());
}

// The server is stopped before the clearing, so the delete cannot succeed and the list has to be
// filled again.
TEST_F(CompletionTest, AFailedClearingPutsTheRemovedNodesBack)
{
    seed({done(node(u"a"_s), now()), node(u"b"_s)});
    backend.server().stop();
    backend.run(state.clearAllCompletedTasks());
    // The order is not the seeded one, as restored nodes are appended: a, b becomes b, a.
    EXPECT_EQ(idsOf(state.nodes()), (QStringList {u"b"_s, u"a"_s}));
    EXPECT_EQ(state.lastError(), u"app_state_error_clear_completed"_s);
}

// The first half still has its workspace and reaches the backend. Only after the workspace is
// taken away does the same call stay local.
TEST_F(CompletionTest, ReopeningAllWithoutAWorkspaceStaysLocal)
{
    seed({done(node(u"a"_s), now()), node(u"b"_s)});
    backend.run(state.reopenAllCompletedTasks());
    EXPECT_EQ(backendStatus(u"a"_s), u"open"_s);
    EXPECT_EQ(state.findNodeById(u"a"_s)->completedAt, now()) << "the completion time stays";

    backend.run(state.completeNode(u"a"_s));
    // A note done elsewhere (the backend keeps no status for notes).
    QList<Node> withDoneNote = state.nodes();
    withDoneNote.append(done(node(u"n"_s, u"note"_s), now()));
    // Set straight into the list, so the backend knows nothing of this note.
    state._nodes(withDoneNote);
    state._setActiveWorkspaceId(std::nullopt);
    backend.requests.clear();
    backend.run(state.reopenAllCompletedTasks());
    EXPECT_EQ(state.findNodeById(u"a"_s)->status, u"open"_s);
    EXPECT_EQ(state.findNodeById(u"n"_s)->status, u"open"_s) << "every kind is reopened";
    EXPECT_EQ(state.lastError(), u"app_state_no_workspace_not_saved"_s);
    EXPECT_TRUE(backend.requests.isEmpty());
    // The backend still holds the completion made before the workspace was taken away, which
    // proves that the reopening was not sent.
    EXPECT_EQ(backendStatus(u"a"_s), u"done"_s);
}

} // namespace
} // namespace kirt
