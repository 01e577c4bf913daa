/*
 * Puts a mixed load on a local backend and checks that no write got lost. The test gives each
 * client its own user and workspace, starts them together and runs an event loop. A client has one
 * request in flight: the answer to it triggers the next one until its share is used up. Clients
 * note the ids and titles they send, and the test compares these notes with the stored rows at the
 * end.
 */
#include "testing/backend_fixture.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

constexpr int clientCount = 8;
constexpr int defaultRequests = 10000;
constexpr int timeLimitMs = 120000;

// One client of the load: its own user, workspace and keep-alive connection, sending one
// request after the other over a plain socket (a full HTTP client costs more than the server).
// Every fourth request creates a node, every fourth renames one, the rest read.
class LoadClient : public QObject {
public:
    // Keeps a reference to the backend, which must outlive the client; the test declares the
    // backend first for that.
    LoadClient(LocalBackend &backend, const BackendUser &user, const QString &workspace, int requests) :
        _backend(backend), _user(user), _workspace(workspace), _left(requests)
    {
        connect(&_socket, &QTcpSocket::readyRead, this, &LoadClient::read);
        connect(&_socket, &QTcpSocket::errorOccurred, this, [this] { fail(u"socket: "_s + _socket.errorString()); });
    }

    void begin()
    {
        // The first request is written before the connection stands; QTcpSocket buffers it until
        // then.
        _socket.connectToHost(QHostAddress::LocalHost, _backend.port());
        next();
    }

    bool done() const { return _done; }
    int errors() const { return _errors; }
    const QString &firstError() const { return _firstError; }
    const QStringList &created() const { return _created; }
    const QHash<QString, QString> &titles() const { return _titles; }
    const BackendUser &user() const { return _user; }
    const QString &workspace() const { return _workspace; }

private:
    void send(const QByteArray &method, const QString &target, const QByteArray &body, const QByteArray &extra = {})
    {
        // Content-Length goes out even for an empty body, as 0, so the server can tell where the
        // request ends on a kept-open connection.
        QByteArray request = method + ' ' + target.toUtf8()
            + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + _backend.anonKey().toLatin1() + "\r\nAuthorization: Bearer "
            + _user.accessToken.toLatin1() + "\r\nContent-Type: application/json\r\n" + extra
            + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        _socket.write(request);
    }

    void next()
    {
        // Reached after the last answer has been read, so a finished client has nothing
        // outstanding.
        if (_left == 0) {
            _done = true;
            _socket.disconnectFromHost();
            return;
        }
        --_left;
        const int step = _sent++;
        const QString base = u"/rest/v1/nodes"_s;
        // Step 0 lands here, so the later branches find at least one id in _created.
        if (step % 4 == 0 || _created.isEmpty()) {
            const QString id = u"load-%1-%2"_s.arg(_user.id.left(8)).arg(step);
            const QJsonObject row {
                {u"id"_s, id}, {u"title"_s, u"created"_s}, {u"workspace_id"_s, _workspace}, {u"sort_order"_s, step}};
            send("POST", base, QJsonDocument(row).toJson(QJsonDocument::Compact),
                "Prefer: resolution=merge-duplicates\r\n");
            // Noted on sending, not on success: a create that failed shows up in the final
            // comparison.
            _created.append(id);
        } else if (step % 4 == 1) {
            // Spreads renames over the nodes so far: at step 5 two nodes exist (steps 0 and 4),
            // and 5 % 2 picks the second.
            const QString id = _created.at(step % _created.size());
            const QString title = u"renamed %1"_s.arg(step);
            send("PATCH", base + u"?id=eq." + id,
                QJsonDocument(QJsonObject {{u"title"_s, title}}).toJson(QJsonDocument::Compact));
            // Overwrites an earlier rename of the same node. Requests of one client run in order,
            // so the last title sent is the one to expect.
            _titles.insert(id, title);
        } else if (step % 4 == 2) {
            send("GET", base + u"?select=id,title&id=eq." + _created.last(), {});
        } else {
            send("GET",
                base + u"?select=*&workspace_id=eq." + _workspace + u"&order=sort_order.asc.nullslast&limit=20&offset="
                    + QString::number(step % 40),
                {});
        }
    }

    // Reads one answer (status line, headers, Content-Length body), then sends the next request.
    void read()
    {
        // An answer may arrive in pieces; the two early returns below keep the bytes until the
        // next readyRead.
        _buffer += _socket.readAll();
        const qsizetype headerEnd = _buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QByteArray head = _buffer.first(headerEnd);
        qsizetype length = 0;
        // Splitting at "\n" leaves a "\r" on the line, which trimmed() removes. Without the header
        // the body counts as empty.
        for (const QByteArray &line : head.split('\n')) {
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        }
        if (_buffer.size() < headerEnd + 4 + length)
            return;
        // In "HTTP/1.1 200 OK" the status starts at character 9.
        const int status = head.mid(9, 3).toInt();
        if (status < 200 || status >= 300)
            fail(QString::fromUtf8(head.first(12) + ' ' + _buffer.mid(headerEnd + 4, length)));
        // The answer must leave the buffer before the next request, or its bytes would be read as
        // the next answer.
        _buffer.remove(0, headerEnd + 4 + length);
        next();
    }

    void fail(const QString &reason)
    {
        ++_errors;
        if (_firstError.isEmpty())
            _firstError = reason;
        // On a live connection a bad status is only counted, and the client goes on.
        if (_socket.state() != QAbstractSocket::ConnectedState) {
            // A broken connection ends this client; the test then fails on the count.
            _done = true;
        }
    }

    LocalBackend &_backend;
    BackendUser _user;
    QString _workspace;
    QTcpSocket _socket;
    QByteArray _buffer;
    int _left;
    // Requests sent so far; it numbers the steps and makes the node ids distinct within a client.
    int _sent = 0;
    int _errors = 0;
    bool _done = false;
    QString _firstError;
    QStringList _created;
    QHash<QString, QString> _titles;
};

// Loopback only, bounded in count and in time. KIRT_LOAD_REQUESTS sets another count.
TEST(Load, MixedReadsAndWritesFromEightClients)
{
    const int total = qEnvironmentVariableIsSet("KIRT_LOAD_REQUESTS")
        ? qEnvironmentVariableIntValue("KIRT_LOAD_REQUESTS")
        : defaultRequests;
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    std::vector<std::unique_ptr<LoadClient>> clients;
    for (int i = 0; i < clientCount; ++i) {
        const BackendUser user = backend.createUser();
        const QString workspace = backend.personalWorkspace(user);
        ASSERT_FALSE(workspace.isEmpty());
        // The remainder goes to the first clients: 10003 requests give three clients 1251 and five
        // 1250.
        clients.push_back(std::make_unique<LoadClient>(
            backend, user, workspace, total / clientCount + (i < total % clientCount ? 1 : 0)));
    }

    QElapsedTimer timer;
    // Started after users and workspaces exist, so the rate covers the requests alone.
    timer.start();
    for (const auto &client : clients)
        client->begin();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        bool all = true;
        for (const auto &client : clients)
            all = all && client->done();
        // The time limit ends the loop even when a client hangs; the check on done() then reports
        // it.
        if (all || timer.elapsed() > timeLimitMs)
            loop.quit();
    });
    poll.start(10);
    loop.exec();
    const qint64 elapsed = timer.elapsed();

    int errors = 0;
    for (const auto &client : clients) {
        ASSERT_TRUE(client->done()) << "the load did not finish within the time limit";
        errors += client->errors();
        EXPECT_EQ(client->errors(), 0) << qPrintable(client->firstError());
    }
    EXPECT_EQ(errors, 0);
    // At least 1 ms, so a very short run does not divide by zero.
    const double perSecond = total * 1000.0 / double(qMax<qint64>(elapsed, 1));
    std::printf("load: %d requests from %d clients in %lld ms, %.0f requests per second\n", total, clientCount, elapsed,
        perSecond);
    ::testing::Test::RecordProperty("requests_per_second", int(perSecond));

    // No write was lost: every created node is there, with the title of its last rename.
    for (const auto &client : clients) {
        const QJsonArray rows = backend
                                    .get(u"/rest/v1/nodes?select=id,title&workspace_id=eq."_s + client->workspace(),
                                        client->user().accessToken)
                                    .array();
        QHash<QString, QString> stored;
        for (const QJsonValue &row : rows)
            stored.insert(row.toObject().value(u"id"_s).toString(), row.toObject().value(u"title"_s).toString());
        // Catches missing rows as well as unexpected ones.
        EXPECT_EQ(stored.size(), client->created().size());
        for (const QString &id : client->created())
            EXPECT_EQ(stored.value(id), client->titles().value(id, u"created"_s)) << qPrintable(id);
    }
}

} // namespace
