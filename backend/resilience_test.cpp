// The server under hostile or unlucky load: many distinct query shapes, values that once made
// it loop, locks held by another writer, stops during a long request and very deep subtrees.
// Every test runs against the real program on loopback.

#include "testing/backend_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

using kirt::testing::residentKib;

namespace {

// Requests whose answers are not waited for, so that the test can act while the server works.
class PendingRequests {
public:
    explicit PendingRequests(const LocalBackend &backend) : _backend(backend) { }

    // The reply belongs to the network manager and is deleted with this object, so tests neither
    // delete it nor keep it longer. A body that is neither array nor object is sent as {}.
    QNetworkReply *post(const QString &path, const QJsonValue &body, const QString &bearer)
    {
        QNetworkRequest request(QUrl(_backend.baseUrl() + path));
        request.setRawHeader("apikey", _backend.anonKey().toLatin1());
        request.setRawHeader("Authorization", "Bearer " + bearer.toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        const QByteArray bytes = body.isArray() ? QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
        return _network.post(request, bytes);
    }
    QNetworkReply *get(const QString &path)
    {
        QNetworkRequest request(QUrl(_backend.baseUrl() + path));
        return _network.get(request);
    }
    // Runs the event loop until the reply finished or ms passed; true when it finished.
    static bool waitFor(QNetworkReply *reply, int ms)
    {
        // A reply that is already finished sends no further signal, so without this test the loop
        // would run until the timeout.
        if (reply->isFinished())
            return true;
        QEventLoop loop;
        QTimer timeout;
        timeout.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
        timeout.start(ms);
        loop.exec();
        return reply->isFinished();
    }

private:
    const LocalBackend &_backend;
    QNetworkAccessManager _network;
};

// Another writer on the server's database file: holds its write lock until released.
class LockHolder {
public:
    explicit LockHolder(const QString &dataDir) : _name(u"lock-holder-"_s + dataDir)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, _name);
        db.setDatabaseName(dataDir + u"/kirt.sqlite"_s);
        EXPECT_TRUE(db.open());
        // IMMEDIATE takes the write lock at once; a plain BEGIN would take it only at the first
        // write and hold nothing yet.
        EXPECT_TRUE(QSqlQuery(db).exec(u"BEGIN IMMEDIATE"_s));
    }
    ~LockHolder() { release(); }
    // May be called early and again by the destructor; the flag makes the second call do nothing.
    void release()
    {
        if (_released)
            return;
        _released = true;
        {
            // The inner block destroys the handle before removeDatabase, which Qt wants called
            // only when no handle or query uses the connection.
            QSqlDatabase db = QSqlDatabase::database(_name);
            QSqlQuery(db).exec(u"ROLLBACK"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(_name);
    }

private:
    QString _name;
    bool _released = false;
};

QJsonObject taskRow(const QString &id, const QString &workspace, const QJsonValue &parent = QJsonValue::Null)
{
    return QJsonObject {{u"id"_s, id}, {u"title"_s, id}, {u"kind"_s, u"task"_s}, {u"status"_s, u"open"_s},
        {u"workspace_id"_s, workspace}, {u"parent_id"_s, parent}};
}

// Sends 7000 different query texts over one connection and compares the server's resident memory
// after the first 2000 with that after the last one, then checks that oversized lists are refused.
TEST(Resilience, DistinctQueryShapesKeepTheServersMemoryFlat)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const QStringList columns {u"app_version"_s, u"win_latest_version"_s, u"win_min_version"_s, u"win_download_url"_s,
        u"mac_latest_version"_s, u"mac_min_version"_s, u"mac_download_url"_s, u"updated_at"_s};
    // Each request another select list and in-list length: a query text never seen before,
    // with only the anonymous key.
    const auto shape = [&](int i) -> QString {
        // i / 28 picks the columns and i % 28 the list length, so no pair repeats. For i = 6999,
        // the last one, the mask is 1 + 249 = 250, binary 11111010, which selects six columns, and
        // the list holds 28 values. Starting at 1 keeps the select list from being empty, and 250
        // still fits the eight columns.
        const int mask = 1 + i / 28;
        QStringList selected;
        for (int c = 0; c < columns.size(); ++c) {
            if (mask & (1 << c))
                selected.append(columns.at(c));
        }
        QStringList values;
        for (int v = 0; v <= i % 28; ++v)
            values.append(QString::number(v));
        return u"/rest/v1/app_settings?select="_s + selected.join(u',') + u"&app_version=in.("_s + values.join(u',')
            + u')';
    };
    // One plain connection with the fewest headers: the sanitizer's allocator of a test build
    // grows with every header a full client sends, which would hide what the server keeps.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, backend.port());
    ASSERT_TRUE(socket.waitForConnected(5000));
    const auto get = [&](const QString &path) {
        socket.write("GET " + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend.anonKey().toLatin1()
            + "\r\nAuthorization: Bearer " + backend.anonKey().toLatin1() + "\r\n\r\n");
        QByteArray answer;
        qsizetype bodyStart = -1;
        qsizetype length = 0;
        // Reads until the header end is found and the announced body has arrived. The whole answer
        // must be taken off the socket, or its rest would be read as the start of the next one.
        while (bodyStart < 0 || answer.size() < bodyStart + length) {
            if (!socket.waitForReadyRead(30000))
                return QByteArray();
            answer += socket.readAll();
            const qsizetype end = answer.indexOf("\r\n\r\n");
            if (bodyStart < 0 && end >= 0) {
                bodyStart = end + 4;
                const qsizetype at = answer.toLower().indexOf("content-length: ");
                // "content-length: " is 16 characters, so the number lies between at + 16 and the
                // line's end.
                length = answer.mid(at + 16, answer.indexOf("\r\n", at) - at - 16).toLongLong();
            }
        }
        return answer.left(answer.indexOf("\r\n"));
    };
    // Measured over 5,000 shapes once the statement cache and the allocator have settled.
    constexpr int settling = 2000;
    qint64 warm = 0;
    for (int i = 0; i < settling + 5000; ++i) {
        const QByteArray status = get(shape(i));
        ASSERT_EQ(status, "HTTP/1.1 200 OK") << i;
        if (i == settling - 1)
            warm = residentKib(backend.processId());
    }
    const qint64 after = residentKib(backend.processId());
    // Two readings of 0 would show no growth and pass, so the first must be a real one.
    ASSERT_GT(warm, 0);
    // 8 * 1024 KiB is 8 MiB; over 5000 shapes that leaves about 1.6 KiB each, so a server that
    // kept more than that per shape would fail.
    EXPECT_LT(after - warm, 8 * 1024) << "resident KiB grew from " << warm << " to " << after;

    // One statement stays bounded: longer lists and select lists are refused up front.
    QStringList tooMany;
    for (int v = 0; v < 1001; ++v)
        tooMany.append(QString::number(v));
    const BackendReply longList = backend.get(u"/rest/v1/app_settings?app_version=in.("_s + tooMany.join(u',') + u')');
    EXPECT_EQ(longList.status, 400);
    EXPECT_EQ(longList.object().value(u"code"_s), u"PGRST100"_s);
    // The same column 201 times: the name exists, so the refusal must come from the length of the
    // list.
    const BackendReply wideSelect
        = backend.get(u"/rest/v1/app_settings?select="_s + QStringList(201, u"app_version"_s).join(u','));
    EXPECT_EQ(wideSelect.status, 400);
    EXPECT_EQ(wideSelect.object().value(u"code"_s), u"PGRST100"_s);
}

// Huge intervals must be refused on write, and a stored row that already has one must complete at
// once, without a long loop over the periods.
TEST(Resilience, RecurrenceIntervalsCannotStallTheServer)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const BackendUser other = backend.createUser();
    const QString workspace = backend.personalWorkspace(user);
    const auto recurring = [&](const QString &id, const QString &freq, qint64 interval) {
        QJsonObject row = taskRow(id, workspace);
        row.insert(u"recurrence_freq"_s, freq);
        row.insert(u"recurrence_interval"_s, interval);
        row.insert(u"due_date"_s, u"2025-01-31T09:00:00Z"_s);
        return row;
    };

    // 2147483648 is 2^31, one above the largest signed 32-bit integer.
    const BackendReply refused
        = backend.post(u"/rest/v1/nodes"_s, recurring(u"huge"_s, u"monthly"_s, 2147483648LL), user.accessToken);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.object().value(u"code"_s), u"23514"_s);
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id"_s, other.accessToken).status, 200);
    EXPECT_LT(timer.elapsed(), 1000);

    // Rows stored before the check still complete at once; a day past the calendar is none.
    backend.loadFixture(QJsonObject {{u"rows"_s,
        QJsonObject {{u"nodes"_s,
            QJsonArray {recurring(u"old-monthly"_s, u"monthly"_s, 2147483648LL),
                recurring(u"old-daily"_s, u"daily"_s, 4000000000000LL)}}}}});
    for (const QString &id : {u"old-monthly"_s, u"old-daily"_s}) {
        const BackendReply done = backend.rpc(u"complete_node"_s,
            {{u"p_id"_s, id}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, true}}, user.accessToken);
        ASSERT_EQ(done.status, 200) << id.toStdString();
        EXPECT_TRUE(done.object().value(u"next_id"_s).isNull()) << id.toStdString();
    }

    // The largest interval allowed lands in one step, the 31st kept.
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, recurring(u"far"_s, u"monthly"_s, 1000), user.accessToken).status, 201);
    const BackendReply far = backend.rpc(u"complete_node"_s,
        {{u"p_id"_s, u"far"_s}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, true}}, user.accessToken);
    ASSERT_EQ(far.status, 200);
    const QString nextId = far.object().value(u"next_id"_s).toString();
    const QJsonArray next = backend.get(u"/rest/v1/nodes?select=due_date&id=eq."_s + nextId, user.accessToken).array();
    ASSERT_EQ(next.size(), 1);
    // 1000 months are 83 years and 4 months: January 2025 becomes May 2108, and as May has 31 days
    // the day stays the 31st.
    EXPECT_EQ(next[0].toObject().value(u"due_date"_s), u"2108-05-31T09:00:00.000000Z"_s);
}

// Fills one worker with a write that cannot get the lock, and checks that a stop does not wait for
// it.
TEST(Resilience, StopEndsTheServerWhileARequestWaitsForALock)
{
    // At 60 s the lock wait far outlasts the test, so the write cannot end by itself before the
    // stop.
    LocalBackend backend(QJsonObject {{u"database.busy_timeout_ms"_s, 60000}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspace = backend.personalWorkspace(user);
    // Declared after the backend, so it is destroyed first and lets go of the file while the
    // backend object still exists.
    LockHolder lock(backend.dataDir());
    PendingRequests pending(backend);
    QNetworkReply *write = pending.post(u"/rest/v1/nodes"_s, taskRow(u"waiting"_s, workspace), user.accessToken);
    // Not expected to finish: the 300 ms give the write time to reach the lock.
    PendingRequests::waitFor(write, 300);
    // One worker waits in the write; the others answer everyone else meanwhile.
    QNetworkReply *health = pending.get(u"/_test/health"_s);
    ASSERT_TRUE(PendingRequests::waitFor(health, 10000));
    // If the write had been answered already, the stop below would prove nothing.
    EXPECT_FALSE(write->isFinished());
    QElapsedTimer timer;
    timer.start();
    backend.stop(); // SIGTERM, and a kill only after 10 s
    // Well under both the 60 s lock wait and the 10 s kill, so the server must have cut the wait
    // short and ended by itself.
    EXPECT_LT(timer.elapsed(), 3500);
}

// A write that fails on a lock must not leave its transaction open on the connection, where later
// requests would join it.
TEST(Resilience, ALockHeldElsewhereLeavesNoTransactionBehind)
{
    LocalBackend backend(QJsonObject {{u"database.busy_timeout_ms"_s, 200}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspace = backend.personalWorkspace(user);
    ASSERT_EQ(backend.get(u"/rest/v1/nodes?select=id"_s, user.accessToken).status, 200);

    {
        LockHolder lock(backend.dataDir());
        // Two rows share one transaction; after the 200 ms timeout it fails as a whole with 503,
        // so neither a1 nor a2 may show up later.
        const BackendReply busy = backend.post(u"/rest/v1/nodes"_s,
            QJsonArray {taskRow(u"a1"_s, workspace), taskRow(u"a2"_s, workspace)}, user.accessToken);
        EXPECT_EQ(busy.status, 503);
        EXPECT_EQ(busy.object().value(u"code"_s), u"55P03"_s);
    }

    // Later requests run in transactions of their own again: a refused batch writes nothing.
    QJsonObject bad = taskRow(u"b2"_s, workspace);
    bad.insert(u"status"_s, u"bogus"_s);
    const BackendReply refused
        = backend.post(u"/rest/v1/nodes"_s, QJsonArray {taskRow(u"b1"_s, workspace), bad}, user.accessToken);
    EXPECT_EQ(refused.status, 400);
    // a1 and a2 would show up here if the failed transaction had stayed open and been committed by
    // a later request.
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id&id=in.(a1,a2,b1,b2)"_s, user.accessToken).array(), QJsonArray());
    EXPECT_EQ(backend.post(u"/rest/v1/nodes"_s, taskRow(u"c1"_s, workspace), user.accessToken).status, 201);
}

TEST(Resilience, FixturesAreNotLoadedBesideARunningServer)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    QTemporaryDir folder;
    QFile fixture(folder.filePath(u"fixture.json"_s));
    ASSERT_TRUE(fixture.open(QIODevice::WriteOnly));
    fixture.write(R"({"users": [{"email": "fixture@example.com", "password": "long enough", "confirmed": true}]})");
    fixture.close();
    // Runs the server program as a command on the same data folder and configuration; returns its
    // exit code and passes back what it wrote to stderr.
    const auto load = [&](QByteArray *errors) {
        QProcess process;
        process.start(QStringLiteral(KIRT_BACKEND_EXECUTABLE),
            {u"load-fixture"_s, fixture.fileName(), u"--data"_s, backend.dataDir(), u"--config"_s,
                backend.configFile()});
        EXPECT_TRUE(process.waitForFinished(30000));
        *errors = process.readAllStandardError();
        return process.exitCode();
    };
    QByteArray errors;
    EXPECT_EQ(load(&errors), 1);
    EXPECT_TRUE(errors.contains("in use by a running kirt-backend")) << errors.constData();
    backend.stop();
    // The same command passes once the server is gone, so the refusal was due to the server and
    // not to the fixture.
    EXPECT_EQ(load(&errors), 0) << errors.constData();
}

// Builds one chain of 10000 nodes, n0 at the top and n9999 at the bottom, and runs each subtree
// operation on n0 alone.
TEST(Resilience, DeepSubtreesCompleteMoveAndDeleteInOnePass)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspace = backend.personalWorkspace(user);
    constexpr int depth = 10000;
    QJsonArray chain;
    // Each parent stands before its child in the array, so it exists when the child is inserted.
    for (int i = 0; i < depth; ++i)
        chain.append(taskRow(u"n%1"_s.arg(i), workspace, i == 0 ? QJsonValue() : QJsonValue(u"n%1"_s.arg(i - 1))));
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, chain, user.accessToken).status, 201);
    // Joins the deepest node to one near the top, so the subtree also carries an edge besides its
    // parent links.
    ASSERT_EQ(
        backend
            .post(u"/rest/v1/edges"_s,
                QJsonObject {{u"from_node"_s, u"n9999"_s}, {u"to_node"_s, u"n5"_s}, {u"workspace_id"_s, workspace}},
                user.accessToken)
            .status,
        201);

    const BackendReply done = backend.rpc(u"complete_node"_s,
        {{u"p_id"_s, u"n0"_s}, {u"p_tz"_s, u"UTC"_s}, {u"p_cascade_children"_s, true}}, user.accessToken);
    ASSERT_EQ(done.status, 200);
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id&status=eq.done"_s, user.accessToken).array().size(), depth);
    EXPECT_EQ(backend.get(u"/rest/v1/task_completions?select=node_id"_s, user.accessToken).array().size(), depth);

    const QString other
        = backend
              .rpc(u"create_workspace"_s,
                  {{u"p_name"_s, u"Other"_s}, {u"p_color"_s, u"#000000"_s}, {u"p_icon"_s, QJsonValue::Null}},
                  user.accessToken)
              .object()
              .value(u"id"_s)
              .toString();
    const BackendReply moved = backend.rpc(u"move_node_to_workspace"_s,
        {{u"p_node_id"_s, u"n0"_s}, {u"p_workspace_id"_s, other}, {u"p_files_copied"_s, false}}, user.accessToken);
    ASSERT_EQ(moved.status, 200);
    // The call answers the number of moved nodes, here the whole chain.
    EXPECT_EQ(moved.json(), QJsonValue(depth));

    // The filter names n0 alone; the other 9999 nodes and the edge must go with it.
    EXPECT_EQ(backend.del(u"/rest/v1/nodes?id=eq.n0"_s, user.accessToken).status, 204);
    EXPECT_EQ(backend.get(u"/rest/v1/nodes?select=id"_s, user.accessToken).array(), QJsonArray());
    EXPECT_EQ(backend.get(u"/rest/v1/edges?select=id"_s, user.accessToken).array(), QJsonArray());
}

} // namespace
