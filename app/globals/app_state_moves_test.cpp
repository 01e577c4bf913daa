/*
 * Drives an AppState against a test backend and checks how edits to a board travel between the
 * state's memory and the stored rows. A test usually seeds node rows, lets the state reload them,
 * starts a change and runs its coroutine to the end, then compares the node in memory with the row
 * read back from the backend. The backend's request log and the spy on the messenger show what was
 * sent and what the user was told; both pile up between steps, so tests empty them before the step
 * they measure. Covered are undo and redo, postponing, moves under a parent or into another
 * workspace, the start mark and subnode groups.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/subnode_order.h"
#include "globals/app_messenger.h"
#include "globals/onboarding_controller.h"
#include "integrations/backend_client.h"
#include "integrations/node_file_service.h"
#include "integrations/picked_attachment.h"
#include "integrations/supabase_workspace_store.h"
#include "integrations/sync_coordinator.h"
#include "integrations/write_tracking_node_store.h"
#include "models/workspace.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

const QString nodesPath = u"/rest/v1/nodes"_s;

// The application state of a signed-in user on the personal workspace, with the nodes it was
// given loaded from the backend.
class BoardChangesTest : public ::testing::Test {
protected:
    BoardChangesTest()
    {
        messenger.mount(&host);
        // The workspace is set directly instead of through startSession(), so a test has no nodes
        // to work on until seed() has stored and loaded them.
        state._setActiveWorkspaceId(backend.workspace);
    }

    // Takes the list by value because it stamps the active workspace on each node. A node meant
    // for another workspace therefore cannot go through here and has to be seeded on the backend
    // directly.
    void seed(QList<Node> nodes)
    {
        QJsonArray rows;
        for (Node &node : nodes) {
            node.workspaceId = backend.workspace;
            rows.append(node.toJson());
        }
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
        // Drops the requests of the reload, so that a test sees just the traffic of its own steps.
        backend.requests.clear();
    }
    // Reads the backend and not the state, so it proves that a change was written. A missing row
    // gives an empty object, whose values are undefined and equal neither a string nor JSON null.
    QJsonObject backendRow(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // A missing id fails the test without ending it: the caller gets an empty static node and its
    // further checks still run. The result is a reference to what findNodeById() points at, so a
    // test that needs the value from before a change copies the node first.
    const Node &node(const QString &id)
    {
        const Node *found = state.findNodeById(id);
        EXPECT_NE(found, nullptr) << id.toStdString();
        static const Node none;
        return found ? *found : none;
    }
    // The ids of the node rows written since the last call, in the order they were sent.
    QStringList writtenIds()
    {
        QStringList ids;
        for (const HttpRequest &request : backend.takeRequests("POST", nodesPath)) {
            // A write may carry one row as an object or several as an array. QJsonDocument gives
            // an empty array for an object and the other way round, so one body adds its ids
            // through one of the two branches, and a request without a body adds none.
            const QJsonDocument body = QJsonDocument::fromJson(request.body.value_or(QByteArray()));
            if (body.isObject())
                ids.append(body.object().value(u"id"_s).toString());
            for (const QJsonValue &row : body.array())
                ids.append(row.toObject().value(u"id"_s).toString());
        }
        return ids;
    }
    // Hands out the snack bar texts gathered so far and empties the spy, so a second call returns
    // just what was shown in between.
    QStringList texts()
    {
        QStringList shown;
        for (const QList<QVariant> &call : std::as_const(snackBars))
            shown.append(call.at(0).toString());
        snackBars.clear();
        return shown;
    }
    // Uses the state's own language, so the expected texts match whichever language the state is
    // set to.
    QString t(const QString &key, const TextParams &params = {}) { return AppTranslations::t(key, state.isGerman(), params); }

    // The order of these members matters: the file service and the state take pointers to the
    // backend's client, and the state also to the messenger and the file service. Members are
    // destroyed in reverse, so the state goes before the objects it points to.
    testing::SignedInBackend backend;
    NodeFileService fileService {&backend.client};
    AppMessenger messenger;
    QObject host;
    AppState state {
        {.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger, .files = &fileService}};
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

// --- Undo and redo

TEST_F(BoardChangesTest, UndoingACompletionWritesTheOpenRowInsteadOfReopening)
{
    seed({testing::openTask(u"t1"_s, backend.clock->now().addDays(-1))});
    backend.run(state.completeNode(u"t1"_s));
    ASSERT_EQ(backendRow(u"t1"_s).value(u"status"_s), u"done"_s);
    // Clears the traffic of the completion, so that the check for reopen calls covers the undo
    // alone.
    backend.requests.clear();

    backend.run(state.undo());
    EXPECT_EQ(node(u"t1"_s).status, u"open"_s) << "restored at once";
    EXPECT_TRUE(backend.takeRequests("POST", u"/rest/v1/rpc/reopen_node"_s).isEmpty());
    // Drops what the undo sent; otherwise writtenIds() after the redo could report t1 twice.
    backend.requests.clear();
    EXPECT_EQ(backendRow(u"t1"_s).value(u"status"_s), u"open"_s);

    backend.run(state.redo());
    EXPECT_EQ(node(u"t1"_s).status, u"done"_s);
    EXPECT_EQ(writtenIds(), QStringList {u"t1"_s});
    EXPECT_EQ(backendRow(u"t1"_s).value(u"status"_s), u"done"_s);
}

// A difference whose first delete fails: what follows it is not sent, the user is told once,
// the board shows the backend's state again, and the next step still writes its difference.
TEST_F(BoardChangesTest, AFailedWriteEndsItsDifferenceAndTheNextUndoStillWrites)
{
    const QDateTime now = backend.clock->now();
    // The board and the backend both change to the given nodes, as if written by earlier edits.
    const auto setBoard = [&](QList<Node> nodes) {
        for (Node &each : nodes) {
            each.workspaceId = backend.workspace;
            // Writing through the store and then setting the list directly keeps both sides equal,
            // while the test itself decides with saveSnapshot() where a step begins.
            backend.run(state.nodeStore().upsertNode(each.toJson()));
        }
        state._nodes(nodes);
    };
    Node kept = testing::openTask(u"kept"_s, now);
    kept.title = u"First"_s;
    seed({kept});
    // A snapshot is taken before the change it can undo. The history ends up with "First" and then
    // "Second", while the board shows "Third" together with x1 and x2.
    state.saveSnapshot(true);
    kept.title = u"Second"_s;
    setBoard({kept});
    state.saveSnapshot(true);
    kept.title = u"Third"_s;
    setBoard({testing::openTask(u"x1"_s, now), testing::openTask(u"x2"_s, now), kept});
    backend.requests.clear();

    // Going back to "Second" means deleting x1 and x2 and writing the title of kept. The delete of
    // x1 fails, so x2 must survive and kept must still be "Third" on the backend.
    backend.server().failRequestsContaining({u"x1"_s});
    backend.run(state.undo());
    EXPECT_EQ(texts(), QStringList {t(u"app_state_error_undo_sync"_s)}) << "one message, after the second try";
    EXPECT_EQ(state.lastError(), u"app_state_error_undo_sync"_s);
    const QList<HttpRequest> deletes = backend.takeRequests("DELETE", nodesPath);
    for (const HttpRequest &request : deletes)
        EXPECT_FALSE(request.query.contains(u"x2"_s)) << "nothing after the failed delete is sent";
    EXPECT_EQ(backendRow(u"kept"_s).value(u"title"_s), u"Third"_s);
    EXPECT_EQ(backendRow(u"x2"_s).value(u"id"_s), u"x2"_s);
    // The recovery can outlast the undo's own task, so the board is read after the pending mark is
    // gone.
    EXPECT_TRUE(backend.waitUntil([&] { return !state.writeRecoveryPending(); }));
    EXPECT_EQ(node(u"kept"_s).title, u"Third"_s) << "the board shows what the backend holds";
    ASSERT_TRUE(state.canUndo());

    backend.server().failRequestsContaining({});
    // The failed undo has used up the step to "Second", so this one goes from "Third" straight to
    // "First". Its difference is taken against the recovered board and therefore contains the
    // deletes of x1 and x2 again.
    backend.run(state.undo());
    EXPECT_EQ(node(u"kept"_s).title, u"First"_s);
    EXPECT_EQ(backendRow(u"kept"_s).value(u"title"_s), u"First"_s);
    EXPECT_TRUE(backendRow(u"x2"_s).isEmpty());
    EXPECT_TRUE(texts().isEmpty());
}

TEST_F(BoardChangesTest, UndoingALinkRemovesItsRowAndRedoWritesItAgain)
{
    const QDateTime now = backend.clock->now();
    seed({testing::openTask(u"a"_s, now), testing::openTask(u"b"_s, now)});
    backend.run(state.addEdge(Edge {u"a"_s, u"b"_s, u"blocks"_s}));
    // seed() stores nodes but no edges, so the number of rows is enough to tell whether the link
    // is stored.
    ASSERT_EQ(backend.rows(u"edges?select=from_node"_s).size(), 1);
    backend.run(state.undo());
    EXPECT_TRUE(state.edges().isEmpty());
    EXPECT_TRUE(backend.rows(u"edges?select=from_node"_s).isEmpty());
    backend.run(state.redo());
    EXPECT_EQ(state.edges().size(), 1);
    EXPECT_EQ(backend.rows(u"edges?select=from_node"_s).size(), 1);
}

// Each step keeps only the records that differ from its neighbour: twenty steps of a one-node
// edit hold the twenty changed records, and the board itself only in its owner's list.
TEST(BoardHistoryMemory, StepsKeepOnlyTheRecordsThatChanged)
{
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0));
    QList<Node> nodes;
    for (int i = 0; i < 500; ++i)
        nodes.append(testing::openTask(u"n%1"_s.arg(i), start));
    BoardHistory history;
    for (int step = 0; step < 20; ++step) {
        // The snapshot has to come before the edit, or it would hold the new title. The index
        // about to change is named in between, while the list still has the old record.
        history.record(nodes, {}, true, start.addSecs(step));
        history.noteChangingAt(nodes, {step});
        nodes[step].title = u"Edited %1"_s.arg(step);
    }
    EXPECT_EQ(history.undoCount(), 20);
    // Full copies would come to 20 times 500, or 10000 records. Each step edits a different node,
    // so 20 old records are enough.
    EXPECT_EQ(history.distinctRecordCount(), 20);

    // Stepping restores each snapshot exactly, and the difference names only the changed node.
    std::optional<BoardHistory::Step> back = history.back(nodes, {});
    ASSERT_TRUE(back && back->patch);
    ASSERT_EQ(back->patch->size(), 1);
    // The last round edited index 19, so one step back patches that place with its original title.
    EXPECT_EQ(back->patch->at(0).first, 19);
    EXPECT_EQ(back->patch->at(0).second.title, testing::openTask(u"n19"_s, start).title);
    EXPECT_EQ(testing::idsOf(back->diff.upserts), QStringList {u"n19"_s});
    // Both boards have the same ids, so the difference for the backend is one upsert and no
    // delete.
    EXPECT_TRUE(back->diff.deletedIds.isEmpty());
    EXPECT_EQ(history.distinctRecordCount(), 20);
}

// --- Postponing

TEST_F(BoardChangesTest, PostponingMovesTheWorkOnDateAndCountsIt)
{
    const QDateTime now = backend.clock->now();
    Node loose = testing::openTask(u"loose"_s, now.addDays(-2));
    Node bound = testing::openTask(u"bound"_s, now.addDays(-2));
    // Deadline and due date fall on the same day, three days ahead, so postponing by even one day
    // would pass the deadline.
    bound.deadline = testing::dayAt(now, 3, 18);
    bound.dueDate = testing::dayAt(now, 3, 9);
    seed({loose, bound});

    backend.run(state.postponeNode(node(u"loose"_s), 1));
    const Node &moved = node(u"loose"_s);
    // The new date counts from today, not from the node's old dates, and is cut to whole seconds:
    // at 14:30:15.250 the result is tomorrow at 14:30:15.
    const QDateTime expected(now.date().addDays(1), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    EXPECT_EQ(moved.dueDate, expected) << "tomorrow at the current time of day";
    EXPECT_EQ(moved.deferDate, expected);
    EXPECT_EQ(moved.deferCount, 1);

    // A copy is needed here: a reference would be compared with itself after the call and prove
    // nothing.
    const Node before = node(u"bound"_s);
    backend.run(state.postponeNode(before, 1));
    EXPECT_EQ(node(u"bound"_s), before) << "the deadline day is the last one";
    // The earlier postponing may have left a message of its own in the spy, so the last text is
    // the one checked.
    EXPECT_EQ(texts().last(), t(u"postpone_blocked_by_deadline"_s, {{u"date"_s, formatDayMonthYear(*before.deadline)}}));
}

// --- Moves inside the workspace

TEST_F(BoardChangesTest, ParentCandidatesLeaveOutTheSubtreeGoalsNotesAndDoneTasks)
{
    const QDateTime now = backend.clock->now();
    Node goal = testing::openTask(u"goal"_s, now);
    testing::setKind(goal, u"goal"_s);
    Node note = testing::openTask(u"note"_s, now);
    testing::setKind(note, u"note"_s);
    Node dropped = testing::openTask(u"dropped"_s, now);
    dropped.status = u"dropped"_s;
    seed({testing::openTask(u"node"_s, now), testing::childTask(u"child"_s, u"node"_s, now),
        testing::childTask(u"grandchild"_s, u"child"_s, now), goal, note, testing::doneTask(u"done"_s, now),
        dropped, testing::openTask(u"other"_s, now)});
    const QStringList candidates = testing::idsOf(state.parentCandidatesFor(u"node"_s));
    EXPECT_TRUE(candidates.contains(u"other"_s));
    // The two closed-looking states differ here: a dropped task can still become a parent, a done
    // one cannot.
    EXPECT_TRUE(candidates.contains(u"dropped"_s));
    for (const QString &never : {u"node"_s, u"child"_s, u"grandchild"_s, u"goal"_s, u"note"_s, u"done"_s})
        EXPECT_FALSE(candidates.contains(never)) << never.toStdString();
}

TEST_F(BoardChangesTest, MovingUnderAParentIsOneUndoStepAndClearsDoubleGoalLinks)
{
    const QDateTime now = backend.clock->now();
    Node goal = testing::openTask(u"goal"_s, now);
    testing::setKind(goal, u"goal"_s);
    Node top = testing::openTask(u"top"_s, now);
    top.goalId = u"goal"_s;
    Node middle = testing::childTask(u"middle"_s, u"top"_s, now);
    Node grouped = testing::childTask(u"grouped"_s, u"middle"_s, now);
    grouped.groupId = u"g"_s;
    grouped.sortOrder = 7;
    // The moved node brings a child, and both link to the goal that top, the later grandparent, is
    // linked to. This is the double link that the move has to clear on the node and on what lies
    // below it.
    Node moving = testing::openTask(u"moving"_s, now);
    moving.goalId = u"goal"_s;
    moving.sortOrder = 4;
    moving.groupId = u"old"_s;
    Node below = testing::childTask(u"below"_s, u"moving"_s, now);
    below.goalId = u"goal"_s;
    seed({goal, top, middle, grouped, moving, below});

    state.moveNodeToParent(u"moving"_s, u"middle"_s);
    EXPECT_EQ(node(u"moving"_s).parentId, u"middle"_s);
    // Just the ungrouped children of the new parent count for the place. The one child of middle
    // has group g and order 7, so the moved node starts at 0 and neither follows the 7 nor keeps
    // its own 4.
    EXPECT_EQ(node(u"moving"_s).sortOrder, 0) << "the only child there is grouped";
    EXPECT_EQ(node(u"moving"_s).groupId, std::nullopt);
    EXPECT_EQ(node(u"moving"_s).goalId, std::nullopt) << "top already counts for a goal";
    EXPECT_EQ(node(u"below"_s).goalId, std::nullopt);
    EXPECT_EQ(texts(), QStringList {t(u"detail_moved_to_parent"_s, {{u"name"_s, node(u"middle"_s).title}})});
    // The move returns before its row is written. Advancing the test clock by the write delay
    // releases the waiting write, and the wait then lets it reach the backend.
    backend.clock->advance(AppState::nodeWriteDelay);
    EXPECT_TRUE(backend.waitUntil([&] { return backendRow(u"moving"_s).value(u"parent_id"_s) == u"middle"_s; }));

    backend.run(state.undo());
    EXPECT_EQ(node(u"moving"_s).parentId, std::nullopt);
    // JSON null proves that the row exists and its parent was cleared; a missing row would give an
    // undefined value and fail the comparison.
    EXPECT_EQ(backendRow(u"moving"_s).value(u"parent_id"_s), QJsonValue::Null) << "the undo of a move is written";

    // To the top level: the order stays, the group goes; the same place again takes no step.
    state.moveNodeToParent(u"grouped"_s, std::nullopt);
    EXPECT_EQ(node(u"grouped"_s).sortOrder, 7);
    EXPECT_EQ(node(u"grouped"_s).groupId, std::nullopt);
    // Counted after the first move to the top level, so the repeated move must leave the number as
    // it is.
    const qsizetype steps = state.history().undoCount();
    state.moveNodeToParent(u"grouped"_s, std::nullopt);
    EXPECT_EQ(state.history().undoCount(), steps);
    EXPECT_EQ(texts().last(), t(u"detail_moved_to_top"_s));

    const Node before = node(u"top"_s);
    // Since middle is a child of top, accepting this move would close a ring of parents.
    state.moveNodeToParent(u"top"_s, u"middle"_s);
    EXPECT_EQ(node(u"top"_s), before) << "never under its own descendant";
}

// --- Moves into another workspace

class WorkspaceMoveTest : public BoardChangesTest {
protected:
    // Adds a second workspace to move into. If it cannot be created, target stays empty, and the
    // tests check that first, because gtest's fatal assertions cannot be used in a constructor.
    WorkspaceMoveTest()
    {
        const std::optional<QJsonObject> made
            = backend.run(state.workspaceStore().createWorkspace(u"Other"_s, u"#112233"_s));
        target = made ? made->value(u"id"_s).toString() : QString();
    }
    // Stores a 16-byte image and returns its path, which the tests put into a note's links or a
    // node's file path.
    QString upload(const QString &name, const QString &folder, const QString &workspace)
    {
        return backend.run(fileService.upload(PickedAttachment {name, u"image/png"_s, QByteArray(16, 'p')}, folder, workspace));
    }
    // The argument is used as a path prefix, so callers also pass a workspace followed by a folder
    // to list a single node's files.
    QStringList stored(const QString &workspace)
    {
        QStringList paths;
        const QJsonArray listed = backend.server()
                                      .post(u"/storage/v1/object/list/node-files"_s,
                                          QJsonObject {{u"prefix"_s, workspace}}, backend.user.accessToken)
                                      .array();
        for (const QJsonValue &entry : listed)
            paths.append(entry.toObject().value(u"name"_s).toString());
        return paths;
    }

    QString target;
};

TEST_F(WorkspaceMoveTest, ANoteMovesWithTheImagesOfItsOwnFolderOnly)
{
    ASSERT_FALSE(target.isEmpty());
    const QDateTime now = backend.clock->now();
    const QString first = upload(u"a.png"_s, u"note-1"_s, backend.workspace);
    const QString second = upload(u"b.png"_s, u"note-1"_s, backend.workspace);
    const QString foreign = upload(u"c.png"_s, u"someone-else"_s, backend.workspace);
    // The node's id equals the folder of the first two images, which makes them its own. The third
    // lies in the same workspace but under another folder.
    Node note = testing::openTask(u"note-1"_s, now);
    testing::setKind(note, u"note"_s);
    note.body = u"![a](kirt-file://%1)\n![b](kirt-file://%2)\n![c](kirt-file://%3)"_s.arg(first, second, foreign);
    seed({note, testing::openTask(u"stays"_s, now)});
    // Without a step in the history, the later check that undo is gone would hold for no reason.
    state.saveSnapshot(true);
    ASSERT_TRUE(state.canUndo());

    // An edit still waiting for its write reaches the backend before the move.
    Node edited = node(u"note-1"_s);
    edited.title = u"Edited just before"_s;
    // Leaves the edit waiting for its delayed write. The clock is not advanced here, so the move
    // itself has to send it first.
    state.updateNode(edited);
    backend.requests.clear();

    EXPECT_TRUE(backend.run(state.moveNodeToWorkspace(u"note-1"_s, target)));
    const QList<HttpRequest> moves = backend.takeRequests("POST", u"/rest/v1/rpc/move_node_to_workspace"_s);
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(moves.first().body.value_or(QByteArray())).object().value(u"p_files_copied"_s), true);
    EXPECT_EQ(state.findNodeById(u"note-1"_s), nullptr);
    EXPECT_NE(state.findNodeById(u"stays"_s), nullptr);
    EXPECT_FALSE(state.canUndo()) << "the history goes with the moved nodes";
    EXPECT_FALSE(state.canRedo());

    const QJsonObject row = backendRow(u"note-1"_s);
    EXPECT_EQ(row.value(u"workspace_id"_s), target);
    EXPECT_EQ(row.value(u"title"_s), u"Edited just before"_s);
    const QString body = row.value(u"body"_s).toString();
    // The link must follow the file: the same path, but placed under the target workspace.
    EXPECT_TRUE(body.contains(NodeFileService::pathInWorkspace(first, target)));
    EXPECT_TRUE(body.contains(NodeFileService::pathInWorkspace(second, target)));
    EXPECT_TRUE(body.contains(foreign)) << "a link elsewhere is left as it is";

    const QStringList inTarget = stored(target + u"/note-1"_s);
    EXPECT_EQ(inTarget.size(), 2);
    EXPECT_TRUE(stored(backend.workspace + u"/note-1"_s).isEmpty()) << "the old copies are removed";
    EXPECT_EQ(stored(backend.workspace + u"/someone-else"_s).size(), 1) << "the file elsewhere is untouched";

    // Another device of the user finds the note in the other workspace.
    BackendClient secondClient(BackendClient::Options {{QUrl(backend.server().baseUrl()), backend.server().anonKey()}});
    backend.run(secondClient.signInWithPassword(backend.user.email, backend.user.password));
    SyncCoordinator secondSync(&secondClient);
    secondSync.setUserId(backend.user.id);
    // This state has its own client and sync and starts without nodes, so the title it shows can
    // come from the backend row alone and not from the first state's memory.
    AppState other({.client = &secondClient, .sync = &secondSync, .messenger = &messenger});
    other._setActiveWorkspaceId(target);
    backend.run(other._reloadNodesFromServer());
    ASSERT_NE(other.findNodeById(u"note-1"_s), nullptr);
    EXPECT_EQ(other.findNodeById(u"note-1"_s)->title, u"Edited just before"_s);
}

TEST_F(WorkspaceMoveTest, AFailedMoveRemovesTheCopiesAndChangesNothing)
{
    ASSERT_FALSE(target.isEmpty());
    const QDateTime now = backend.clock->now();
    const QString image = upload(u"a.png"_s, u"file-1"_s, backend.workspace);
    Node file = testing::openTask(u"file-1"_s, now);
    testing::setKind(file, u"file"_s);
    // Here the stored path sits in the node's file path and not in a link in the body.
    file.filePath = image;
    seed({file});
    const QList<Node> before = state.nodes();

    // Fails the call that moves the row but not the copying of the file, so the move breaks off
    // after the copy exists.
    backend.server().failRequestsContaining({u"move_node_to_workspace"_s});
    EXPECT_FALSE(backend.run(state.moveNodeToWorkspace(u"file-1"_s, target)));
    backend.server().failRequestsContaining({});
    EXPECT_EQ(state.nodes(), before);
    EXPECT_EQ(state.lastError(), u"app_state_error_move_item"_s);
    EXPECT_TRUE(stored(target).isEmpty()) << "the copy made before the failure is gone";
    // The original must outlive the failure, so it may be removed only after the row has moved.
    EXPECT_EQ(stored(backend.workspace + u"/file-1"_s).size(), 1);
    EXPECT_EQ(backendRow(u"file-1"_s).value(u"workspace_id"_s), backend.workspace);

    EXPECT_FALSE(backend.run(state.moveNodeToWorkspace(u"file-1"_s, backend.workspace))) << "already there";
    EXPECT_FALSE(backend.run(state.moveNodeToWorkspace(u"missing"_s, target)));
}

TEST_F(WorkspaceMoveTest, AMoveDuringASwitchLeavesTheNewWorkspaceAlone)
{
    ASSERT_FALSE(target.isEmpty());
    const QDateTime now = backend.clock->now();
    Node away = testing::openTask(u"away"_s, now);
    away.workspaceId = target;
    // Seeded directly, because seed() would overwrite the workspace with the active one.
    backend.seed(u"nodes"_s, {away.toJson()});
    // With no active workspace, startSession() has to choose one itself; the checks below confirm
    // that it is the home workspace before the move begins.
    state._setActiveWorkspaceId(std::nullopt);
    state.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !state.isLoadingUserData() && state.activeWorkspaceId(); }));
    const QString home = *state.activeWorkspaceId();
    ASSERT_EQ(home, backend.workspace);
    backend.run(state.addNode(testing::openTask(u"moving"_s, now)));

    // A QCoro task starts running when it is called and stops at its first wait, so the move is
    // under way while the switch runs to its end. The move is finished afterwards, when another
    // workspace is active.
    QCoro::Task<bool> moving = state.moveNodeToWorkspace(u"moving"_s, target);
    backend.run(state.switchWorkspace(target));
    EXPECT_TRUE(backend.run(std::move(moving)));
    EXPECT_EQ(state.activeWorkspaceId(), target);
    EXPECT_NE(state.findNodeById(u"away"_s), nullptr) << "the lists of the workspace switched to stay";
    EXPECT_EQ(backendRow(u"moving"_s).value(u"workspace_id"_s), target);
    QElapsedTimer waited;
    // The session start can leave onboarding work running. It gets up to five seconds to end
    // before the fixture is torn down, in slices of 20 ms, and running out of time does not fail
    // the test.
    waited.start();
    while (state.onboardingBusy() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

// --- The start mark

TEST_F(BoardChangesTest, StartingIsNoUndoStepAndAFailureTakesBackOnlyTheMark)
{
    seed({testing::openTask(u"t1"_s, backend.clock->now().addDays(-1)), testing::openTask(u"t2"_s, backend.clock->now())});
    backend.run(state.setNodeStarted(node(u"t1"_s), true));
    EXPECT_TRUE(node(u"t1"_s).isInProgress());
    EXPECT_FALSE(state.canUndo());
    EXPECT_TRUE(backendRow(u"t1"_s).value(u"started_at"_s).isString());
    // Reading the row above also makes requests, so the log is emptied before checking that a
    // repeated start sends none.
    backend.requests.clear();
    backend.run(state.setNodeStarted(node(u"t1"_s), true));
    EXPECT_TRUE(backend.requests.isEmpty()) << "already started";

    backend.server().failRequestsContaining({u"set_node_started"_s});
    // The task is held and not run yet, which leaves a gap to check the early display and to make
    // another edit before the failure arrives.
    QCoro::Task<void> stopping = state.setNodeStarted(node(u"t1"_s), false);
    EXPECT_FALSE(node(u"t1"_s).isInProgress()) << "shown at once";
    Node renamed = node(u"t2"_s);
    renamed.title = u"Renamed meanwhile"_s;
    // If the failure restored the whole list from before the call, this rename would be lost; just
    // the mark of t1 may return.
    state.updateNode(renamed);
    backend.run(std::move(stopping));
    backend.server().failRequestsContaining({});
    EXPECT_TRUE(node(u"t1"_s).isInProgress());
    EXPECT_EQ(node(u"t2"_s).title, u"Renamed meanwhile"_s) << "another change made meanwhile stays";
    EXPECT_EQ(state.lastError(), u"app_state_error_update_item"_s);
}

// --- Subnode groups and the zoom

TEST_F(BoardChangesTest, GroupsAreOrderedColumnByColumnAsOneUndoStep)
{
    const QDateTime now = backend.clock->now();
    const auto child = [&](const QString &id, const std::optional<QString> &group, double order) {
        Node node = testing::childTask(id, u"p"_s, now);
        node.groupId = group;
        node.sortOrder = order;
        return node;
    };
    // The children begin in the order C, B, A, one group per thousand, with the ungrouped one at
    // 3000.
    seed({testing::openTask(u"p"_s, now), child(u"c1"_s, u"C"_s, 0), child(u"b1"_s, u"B"_s, 1000),
        child(u"a1"_s, u"A"_s, 2000), child(u"a2"_s, u"A"_s, 2001), child(u"loose"_s, std::nullopt, 3000)});

    backend.run(state.moveZoomGroup(u"p"_s, {u"A"_s}, {u"B"_s}));
    EXPECT_EQ(state.groupColumns().value(u"A"_s), 0);
    EXPECT_EQ(state.groupColumns().value(u"B"_s), 1);
    EXPECT_EQ(testing::idsOf(state._siblingsOf(u"p"_s)), (QStringList {u"a1"_s, u"a2"_s, u"b1"_s, u"c1"_s, u"loose"_s}));
    EXPECT_EQ(node(u"loose"_s).sortOrder, 3000) << "the ungrouped children come last";
    // The order works out as column times 1000 plus the place in the group: b1 is first in column
    // 1 and gets 1000, a2 is second in column 0 and gets 1, down from 2001.
    EXPECT_EQ(backendRow(u"b1"_s).value(u"sort_order"_s).toDouble(), 1000);
    EXPECT_EQ(backendRow(u"a2"_s).value(u"sort_order"_s).toDouble(), 1);

    // Place 0 counts inside group B, so the node lands before b1 but still after the children of
    // A.
    backend.run(state.moveNodeToGroup(u"loose"_s, u"B"_s, 0));
    EXPECT_EQ(node(u"loose"_s).groupId, u"B"_s);
    EXPECT_EQ(testing::idsOf(state._siblingsOf(u"p"_s)), (QStringList {u"a1"_s, u"a2"_s, u"loose"_s, u"b1"_s, u"c1"_s}));
    EXPECT_EQ(backendRow(u"loose"_s).value(u"group_id"_s), u"B"_s);

    backend.run(state.undo());
    // A single undo takes back this move, returning the node to no group both on the board and in
    // its row.
    EXPECT_EQ(node(u"loose"_s).groupId, std::nullopt);
    EXPECT_EQ(backendRow(u"loose"_s).value(u"group_id"_s), QJsonValue::Null);

    // Selects a node first, so that there is a selection for the zoom to clear.
    state.selectNode(node(u"a1"_s));
    state.zoomNode(node(u"p"_s));
    EXPECT_EQ(state.zoomedNode()->id, u"p"_s);
    EXPECT_EQ(state._selectedNode(), std::nullopt) << "zooming clears the selection";
    state.zoomNode(std::nullopt);
    EXPECT_EQ(state.zoomedNode(), std::nullopt);
}

} // namespace
} // namespace kirt
