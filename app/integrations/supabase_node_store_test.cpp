// The node store and the write tracking against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_node_store.h"
#include "integrations/write_tracking_node_store.h"
#include "models/json_row_view.h"
#include "models/node.h"
#include "models/row_codec.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"

#include <QCoroSignal>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <deque>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

const QString nodesPath = u"/rest/v1/nodes"_s;

class NodeStoreTest : public ::testing::Test {
protected:
    // Rows made here share the same four columns, which lets upsertNodes put them into one batch;
    // a test that needs a row apart removes or adds a key.
    QJsonObject nodeRow(const QString &id, double sortOrder = 0) const
    {
        return {{u"id"_s, id}, {u"title"_s, QString(u"Task "_s + id)}, {u"workspace_id"_s, backend.workspace},
            {u"sort_order"_s, sortOrder}};
    }
    // The sort order runs against the insertion order: with a count of 3, node-0 gets 3 and node-2
    // gets 1. A load that ignored "sort_order" would therefore come back the wrong way round.
    void seedNodes(qsizetype count)
    {
        QJsonArray rows;
        for (qsizetype i = 0; i < count; ++i)
            rows.append(nodeRow(u"node-%1"_s.arg(i), double(count - i)));
        backend.seed(u"nodes"_s, rows);
    }
    // Asks the backend directly instead of the store under test, and sorts by id so that a
    // comparison does not depend on the order of writing.
    QStringList storedIds()
    {
        QStringList ids;
        for (const QJsonValue &row : backend.rows(u"nodes?select=id&order=id.asc"_s))
            ids.append(row.toObject().value(u"id"_s).toString());
        return ids;
    }

    // Declared before the store, which keeps pointers to its client and sync: members are
    // destroyed in reverse, so the store goes first.
    SignedInBackend backend;
    SupabaseNodeStore store {&backend.client, backend.sync.get()};
};

// A board size and the page reads it must cost. A full page cannot tell that it was the last, so
// 1000 nodes take a second, empty read while 999 take one.
struct PageCase {
    qsizetype nodes;
    qsizetype requests;
};

class PagedNodeLoad : public NodeStoreTest, public ::testing::WithParamInterface<PageCase> { };

TEST_P(PagedNodeLoad, ReadsPagesOfAThousandUntilAShortPage)
{
    seedNodes(GetParam().nodes);
    // Drops what was recorded up to here, so that the count below covers the load alone.
    backend.requests.clear();
    const QList<Node> nodes = backend.run(store.loadNodes(backend.workspace));
    EXPECT_EQ(backend.takeRequests("GET", nodesPath).size(), GetParam().requests);
    ASSERT_EQ(nodes.size(), GetParam().nodes);
    // The empty board ends here, since first() and last() need a list with an element.
    if (nodes.isEmpty())
        return;
    // Ordered by "sort_order", which the seed counts down.
    EXPECT_EQ(nodes.first().id, u"node-%1"_s.arg(GetParam().nodes - 1));
    // The first node seeded carries the highest sort order: of 2500 nodes, node-2499 has 1 and
    // node-0 has 2500.
    EXPECT_EQ(nodes.last().id, u"node-0"_s);
}

// The sizes sit on both sides of the page limit: 1001 leaves one row for the second page, and 2500
// reads 1000, 1000 and 500. The size also forms the test's name, such as "1000Nodes", so each size
// may be listed once.
INSTANTIATE_TEST_SUITE_P(NodeStore, PagedNodeLoad,
    ::testing::Values(PageCase {0, 1}, PageCase {999, 1}, PageCase {1000, 2}, PageCase {1001, 2},
        PageCase {2500, 3}),
    [](const ::testing::TestParamInfo<PageCase> &info) { return std::to_string(info.param.nodes) + "Nodes"; });

// Pages the local backend never writes: a loopback server that answers each page read with the
// text given for its offset, so that a broken page shows how the load fails.
class PageServer {
public:
    explicit PageServer(QHash<qint64, QByteArray> pages) : _pages(std::move(pages))
    {
        // Port 0 lets the system pick a free port, which address() reads back.
        _server.listen(QHostAddress::LocalHost, 0);
        // One signal may stand for several waiting connections, hence the loop until none is left.
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket *socket = _server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
        });
    }
    QUrl address() const { return QUrl(u"http://127.0.0.1:%1"_s.arg(_server.serverPort())); }

private:
    // Bytes are gathered per connection, because one readyRead may bring half a request or
    // several. Each blank line ends a request and gets one response; a request with a body would
    // be misread, so this serves plain reads alone.
    void answer(QTcpSocket *socket)
    {
        QByteArray &held = _received[socket];
        held += socket->readAll();
        qsizetype end;
        while ((end = held.indexOf("\r\n\r\n")) >= 0) {
            const QByteArray head = held.left(end);
            // Takes away the answered head with its four closing bytes, so that the search starts
            // at the next request. The head above is a copy and stays valid.
            held.remove(0, end + 4);
            // A request without an offset gets the page for 0, and an offset with no page given
            // gets an empty array, which ends a load.
            const auto offset = QRegularExpression(u"[?&]offset=(\\d+)"_s).match(QString::fromLatin1(head));
            const QByteArray body = _pages.value(offset.hasMatch() ? offset.captured(1).toLongLong() : 0, "[]");
            // The connection stays open for further pages, so the length is what tells the client
            // where the body ends.
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QTcpServer _server;
    QHash<qint64, QByteArray> _pages;
    QHash<QTcpSocket *, QByteArray> _received;
};

// Gives the ids n0, n1 and so on. A count of 1000 makes a full page, after which the load asks for
// offset 1000.
QByteArray pageOfRows(qsizetype count)
{
    QByteArray page = "[";
    for (qsizetype i = 0; i < count; ++i)
        page += (i ? "," : "") + QByteArray(R"({"id":"n)") + QByteArray::number(i) + R"(","title":"T"})";
    return page + "]";
}

// The task is run to its end before the client and the store leave scope, and a failure of the
// load comes out of this call as an exception.
QList<Node> loadFrom(PageServer &server)
{
    BackendClient client(BackendClient::Options {{server.address(), u"key"_s}});
    SupabaseNodeStore store(&client);
    return kirt::testing::runTask(store.loadNodes(u"ws"_s));
}

// The responses carry no range header, so the load has to find the end from the page lengths. The
// ids on both sides of the seam, at 999 and 1000, show that nothing is lost or swapped there.
TEST(NodeStorePages, ReadsPagesInOrderWithoutARangeHeader)
{
    PageServer server({{0, pageOfRows(1000)}, {1000, R"([{"id":"last","title":"L"}])"}});
    const QList<Node> nodes = loadFrom(server);
    ASSERT_EQ(nodes.size(), 1001);
    EXPECT_EQ(nodes.first().id, u"n0"_s);
    EXPECT_EQ(nodes.at(999).id, u"n999"_s);
    EXPECT_EQ(nodes.last().id, u"last"_s);
}

// A page that cannot be read fails the whole load, even when earlier pages were fine: a board
// with rows missing must never show as the whole board.
TEST(NodeStorePages, APageThatCannotBeReadFailsTheLoad)
{
    {
        PageServer server({{0, "<html>busy</html>"}});
        EXPECT_THROW(loadFrom(server), JsonShapeError);
    }
    {
        // The second page is valid JSON with a number for a title, so the failure comes from
        // reading the row and names the key.
        PageServer server({{0, pageOfRows(1000)}, {1000, R"([{"id":"x","title":5}])"}});
        try {
            loadFrom(server);
            FAIL() << "a row without a text title was read";
        } catch (const RowTypeError &error) {
            EXPECT_EQ(error.key(), u"title"_s);
        }
    }
}

TEST_F(NodeStoreTest, LoadsOnlyTheWorkspacesEdgesInInsertionOrder)
{
    // The edge from b is seeded before the one from a, so that sorting by node would turn them
    // round and show.
    backend.seed(u"edges"_s,
        {QJsonObject {{u"from_node"_s, u"b"_s}, {u"to_node"_s, u"c"_s}, {u"workspace_id"_s, backend.workspace}},
            QJsonObject {{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"workspace_id"_s, backend.workspace},
                {u"type"_s, u"related"_s}}});
    const QJsonArray edges = backend.run(store.loadEdges(backend.workspace));
    ASSERT_EQ(edges.size(), 2);
    EXPECT_EQ(edges.at(0).toObject().value(u"from_node"_s), u"b"_s);
    EXPECT_EQ(edges.at(1).toObject().value(u"type"_s), u"related"_s);
}

TEST_F(NodeStoreTest, DeletesNothingForNoIds)
{
    // Without ids the store must send no request at all, not a delete whose filter names nothing.
    backend.run(store.deleteNodes({}));
    EXPECT_TRUE(backend.requests.isEmpty());
}

TEST_F(NodeStoreTest, DeletesInChunksOfEightyAndQuotesEveryId)
{
    // Ids that would change an unquoted "in" list: the survivors must survive.
    const QStringList odd {u"x\",\"survivor"_s, u"y)"_s, u"back\\slash"_s};
    // Three odd ids and node-0 to node-77 make 81, one more than a chunk holds.
    QStringList doomed = odd;
    for (int i = 0; doomed.size() < 81; ++i)
        doomed.append(u"node-%1"_s.arg(i));
    QJsonArray rows;
    // Put in quotes without escaping, the first odd id would read as the two ids x and survivor;
    // an unquoted "y)" would close the list after y. These three rows would be the ones lost.
    for (const QString &id : doomed + QStringList {u"survivor"_s, u"x"_s, u"y"_s})
        rows.append(nodeRow(id));
    backend.seed(u"nodes"_s, rows);
    backend.requests.clear();

    backend.run(store.deleteNodes(doomed));

    const QList<HttpRequest> deletes = backend.takeRequests("DELETE", nodesPath);
    ASSERT_EQ(deletes.size(), 2);
    // The encoded text is the quote, comma, quote between two neighbouring ids, so 80 ids have 79
    // of them. The odd id adds none, because its escaped quotes put a backslash after the comma.
    EXPECT_EQ(deletes.at(0).query.count(u"%22%2C%22"_s), 79); // 80 quoted ids
    EXPECT_EQ(deletes.at(1).query.count(u"%22%2C%22"_s), 0);
    EXPECT_EQ(storedIds(), (QStringList {u"survivor"_s, u"x"_s, u"y"_s}));
}

// A single row may be sent as a bare object; wrapping it lets both forms compare alike. A missing
// body becomes one empty object, which equals no seeded row.
QJsonArray bodyArray(const HttpRequest &request)
{
    const QJsonDocument document = QJsonDocument::fromJson(request.body.value_or(QByteArray()));
    return document.isArray() ? document.array() : QJsonArray {document.object()};
}

TEST_F(NodeStoreTest, BatchesRowsWithTheSameColumnsAndWritesAnOddRowAlone)
{
    QJsonObject lacking = nodeRow(u"b"_s);
    lacking.remove(u"sort_order"_s);
    const QStringList failed = backend.run(store.upsertNodes({nodeRow(u"a"_s), lacking, nodeRow(u"c"_s)}));
    EXPECT_TRUE(failed.isEmpty());
    const QList<HttpRequest> posts = backend.takeRequests("POST", nodesPath);
    ASSERT_EQ(posts.size(), 2);
    // Rows a and c share a batch although b stood between them, so the order of writing is not the
    // order given.
    EXPECT_EQ(bodyArray(posts.at(0)), (QJsonArray {nodeRow(u"a"_s), nodeRow(u"c"_s)}));
    EXPECT_EQ(bodyArray(posts.at(1)), (QJsonArray {lacking}));
    EXPECT_EQ(storedIds(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));
}

TEST_F(NodeStoreTest, RefusedBatchFallsBackToRowsAndAnswersTheFailedIds)
{
    QJsonObject broken = nodeRow(u"b"_s);
    // The backend refuses an interval of 0. The other two rows carry the same column with accepted
    // values, so that all three go out as one batch and the bad row spoils it for its neighbours.
    broken.insert(u"recurrence_interval"_s, 0);
    QJsonObject first = nodeRow(u"a"_s);
    first.insert(u"recurrence_interval"_s, 1);
    QJsonObject last = nodeRow(u"c"_s);
    last.insert(u"recurrence_interval"_s, 2);

    const QStringList failed = backend.run(store.upsertNodes({first, broken, last}));

    // The batch write answers a refused row by its id and does not throw, so the caller has to
    // look at the list.
    EXPECT_EQ(failed, QStringList {u"b"_s});
    // The batch, then a, b twice (the guard's second try) and c.
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 5);
    EXPECT_EQ(storedIds(), (QStringList {u"a"_s, u"c"_s}));
}

TEST_F(NodeStoreTest, SingleWritesReachTheBackend)
{
    backend.run(store.upsertNode(nodeRow(u"one"_s)));
    QJsonObject renamed = nodeRow(u"one"_s);
    renamed.insert(u"title"_s, u"Renamed"_s);
    backend.run(store.upsertNode(renamed));
    // Exactly one row comes back, so the second write changed the first instead of adding to it.
    EXPECT_EQ(backend.rows(u"nodes?select=title"_s), (QJsonArray {QJsonObject {{u"title"_s, u"Renamed"_s}}}));
    backend.run(store.deleteNode(u"one"_s));
    EXPECT_TRUE(storedIds().isEmpty());
}

TEST_F(NodeStoreTest, UnlinkingRemovesOnlyTheLinkOfThatType)
{
    for (const QString &type : {u"blocks"_s, u"related"_s})
        backend.run(store.insertEdge({{u"from_node"_s, u"a"_s}, {u"to_node"_s, u"b"_s}, {u"type"_s, type},
            {u"workspace_id"_s, backend.workspace}}));
    // The two links differ in nothing but their type; a delete by the nodes alone would take both.
    backend.run(store.deleteEdge(u"a"_s, u"b"_s, u"related"_s, backend.workspace));
    EXPECT_EQ(backend.rows(u"edges?select=type"_s), (QJsonArray {QJsonObject {{u"type"_s, u"blocks"_s}}}));
}

TEST_F(NodeStoreTest, RpcsAnswerWhatTheCallerReads)
{
    backend.seed(u"nodes"_s, {nodeRow(u"parent"_s)});
    QJsonObject child = nodeRow(u"child"_s);
    child.insert(u"parent_id"_s, u"parent"_s);
    backend.seed(u"nodes"_s, {child});

    // The child is the parent's only one, so completing it completes the parent's children too,
    // and the reply has to say so.
    const std::optional<QJsonObject> reply = backend.run(store.completeNode(u"child"_s, true, u"Europe/Berlin"_s));
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->value(u"parent_now_complete"_s), true);
    EXPECT_EQ(reply->value(u"parent_id"_s), u"parent"_s);
    backend.run(store.reopenNode(u"child"_s));
    EXPECT_EQ(
        backend.rows(u"nodes?select=status&id=eq.child"_s), (QJsonArray {QJsonObject {{u"status"_s, u"open"_s}}}));
    EXPECT_EQ(backend.run(store.moveNodeToWorkspace(u"parent"_s, backend.workspace, false)), 0);
    EXPECT_THROW(backend.run(store.reopenNode(u"missing"_s)), BackendError);
}

// A backend store whose upserts wait until the test lets each one through, so a write can be
// held in flight while a reload runs.
class Gate : public QObject {
    Q_OBJECT
signals:
    // A signal is not remembered: emitted before the upsert waits for it, it would be lost.
    void opened();
};

// Holds back upsertNode alone; loads and the other calls go straight to the backend. Gates are
// numbered in the order the upserts began.
class HeldNodeStore : public SupabaseNodeStore {
public:
    using SupabaseNodeStore::SupabaseNodeStore;

    // The task runs up to its first wait as soon as it is called, so its gate exists when the call
    // returns. The row is taken by value because the caller's may be gone by the time the gate
    // opens.
    QCoro::Task<void> upsertNode(QJsonObject row) override
    {
        auto gate = std::make_shared<Gate>();
        _gates.push_back(gate);
        co_await qCoro(gate.get(), &Gate::opened);
        co_await SupabaseNodeStore::upsertNode(row);
    }
    // Gates stay in the list after opening, so an index keeps its meaning; an index with no upsert
    // behind it throws.
    void release(std::size_t index) { emit _gates.at(index)->opened(); }

private:
    std::deque<std::shared_ptr<Gate>> _gates;
};

class WriteTrackingTest : public NodeStoreTest {
protected:
    // Declared before the tracking store that wraps it, so that it is destroyed after it.
    HeldNodeStore held {&backend.client, backend.sync.get()};
    WriteTrackingNodeStore tracking {held};
};

TEST_F(WriteTrackingTest, OverlappingWritesKeepTheNodeInFlightUntilTheLastEnds)
{
    auto first = tracking.upsertNode(nodeRow(u"n"_s));
    auto second = tracking.upsertNode(nodeRow(u"n"_s));
    // Writes are counted per node, not merely noted: a plain set of ids would forget the node when
    // the first of the two ended.
    EXPECT_EQ(tracking.inFlightCount(u"n"_s), 2);
    // The gate has to open before the task is run to its end, or the run would wait for a write
    // that cannot go on.
    held.release(0);
    backend.run(std::move(first));
    EXPECT_EQ(tracking.inFlightCount(u"n"_s), 1);
    held.release(1);
    backend.run(std::move(second));
    EXPECT_FALSE(tracking.hasInFlight());
}

TEST_F(WriteTrackingTest, ARowWithoutIdIsNotTracked)
{
    QJsonObject row = nodeRow(u"x"_s);
    row.remove(u"id"_s);
    auto write = tracking.upsertNode(row);
    EXPECT_FALSE(tracking.hasInFlight());
    // Untracked does not mean dropped: the write was still passed on and waits at gate 0, and its
    // failure reaches the caller.
    held.release(0);
    EXPECT_THROW(backend.run(std::move(write)), BackendError);
}

TEST_F(WriteTrackingTest, AFailedWriteEndsItsTrackingAndFailsUnchanged)
{
    auto completion = tracking.completeNode(u"missing"_s, true, u"UTC"_s);
    // Completions are tracked as well as upserts, from the call on and before any answer is in.
    EXPECT_EQ(tracking.inFlightCount(u"missing"_s), 1);
    try {
        backend.run(std::move(completion));
        ADD_FAILURE() << "completing a missing node succeeded";
    } catch (const BackendError &error) {
        EXPECT_EQ(error.message(), u"node_not_found"_s);
    }
    EXPECT_FALSE(tracking.hasInFlight());
}

TEST_F(WriteTrackingTest, ReloadDuringAWriteKeepsTheLocalNode)
{
    backend.seed(u"nodes"_s, {nodeRow(u"edited"_s), nodeRow(u"other"_s, 1)});
    QJsonObject localRow = nodeRow(u"edited"_s);
    localRow.insert(u"title"_s, u"Typed locally"_s);
    const QList<Node> local {Node::fromJson(localRow), Node::fromJson(nodeRow(u"other"_s, 1))};

    auto write = tracking.upsertNode(localRow); // held: the backend has not seen it yet
    // The recording starts with the ids already in flight, which is how "edited" gets into it
    // although its write began earlier.
    const WriteTrackingNodeStore::Recording recording = tracking.startRecording();
    auto lateWrite = tracking.upsertNode(nodeRow(u"late"_s)); // begins while the reload runs
    // The backend still has the old title "Task edited", so this list alone would undo what was
    // typed.
    const QList<Node> loaded = backend.run(tracking.loadNodes(backend.workspace));
    // Ends the recording for the store; the caller's handle keeps the collected ids readable for
    // the merge.
    tracking.stopRecording(recording);
    EXPECT_EQ(tracking.recordingCount(), 0);
    EXPECT_EQ(*recording, (QSet<QString> {u"edited"_s, u"late"_s}));

    const QList<Node> merged = keepNodesWrittenDuringReload(local, loaded, *recording);
    // "late" was recorded but is in neither list, so the merge does not invent a node for it.
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged.at(0).title, u"Typed locally"_s);
    EXPECT_EQ(merged.at(1).id, u"other"_s);

    // Gate 0 belongs to "edited" and gate 1 to "late", in the order of the calls.
    held.release(0);
    held.release(1);
    backend.run(std::move(write));
    backend.run(std::move(lateWrite));
    EXPECT_FALSE(tracking.hasInFlight());
    EXPECT_EQ(backend.rows(u"nodes?select=title&id=eq.edited"_s),
        (QJsonArray {QJsonObject {{u"title"_s, u"Typed locally"_s}}}));
}

} // namespace
} // namespace kirt

#include "supabase_node_store_test.moc"
