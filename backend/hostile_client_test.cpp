// The server against clients that want more than their share: bodies announced larger than
// any route takes, partial bodies, ambiguous framing, idle and half-sent connections by the
// thousand, replies asked for and never read, and one user reading heavily on many connections.
// Each runs against the real server program on loopback.

#include "testing/backend_fixture.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;
using kirt::testing::residentKib;

namespace {

// Ceiling for the server's resident memory: 200 MiB, written in KiB to match what residentKib is
// compared with.
constexpr qint64 residentLimitKib = 200 * 1024;

// One raw connection, optionally from another loopback address (127.0.0.x), so that a test can
// speak as many clients.
class Client {
public:
    // The source address is given in host byte order and converted here. A failed connect does not
    // throw; it shows only through connected().
    explicit Client(quint16 port, quint32 from = INADDR_LOOPBACK, int receiveBuffer = 0)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The receive buffer has to be set before connect, since TCP settles the window scale
        // while the connection is set up.
        if (receiveBuffer > 0)
            ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        if (from != INADDR_LOOPBACK) {
            // The port stays zero, so the system picks a free one and many clients can share one
            // source address.
            sockaddr_in local {};
            local.sin_family = AF_INET;
            local.sin_addr.s_addr = htonl(from);
            ::bind(_fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        }
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    // The object owns its descriptor, so copying is deleted: a copy would close the same
    // descriptor twice.
    ~Client() { ::close(_fd); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool connected() const { return _connected; }

    // Sends what the socket takes within ms; false when the connection broke.
    bool send(const QByteArray &bytes, int ms = 10000)
    {
        qsizetype done = 0;
        QElapsedTimer timer;
        timer.start();
        while (done < bytes.size()) {
            pollfd waiting {_fd, POLLOUT, 0};
            // Running out of time answers true, because a server that has stopped reading has not
            // broken the connection. A true result therefore does not mean that all bytes went
            // out. The time left is held at zero or more, since a negative value would make poll
            // wait for ever.
            if (::poll(&waiting, 1, int(std::max<qint64>(0, ms - timer.elapsed()))) != 1)
                return true;
            // MSG_NOSIGNAL turns a write to a closed connection into an error instead of a SIGPIPE
            // that would end the test program. MSG_DONTWAIT keeps a large send from blocking past
            // the deadline; what did not fit goes back to poll.
            const ssize_t sent
                = ::send(_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            if (sent <= 0)
                return false;
            done += sent;
        }
        return true;
    }

    // The status of the next reply (its body read by Content-Length), 0 when none came in ms.
    int status(int ms = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        // The buffer is examined before the socket is read, so a reply that arrived together with
        // the previous one is answered without waiting.
        for (;;) {
            const qsizetype end = _buffer.indexOf("\r\n\r\n");
            if (end >= 0) {
                const QByteArray head = _buffer.left(end).toLower();
                // The head was put in lower case, so the header is found however the server spells
                // it. Without the header the body counts as empty.
                const qsizetype at = head.indexOf("content-length: ");
                // The number starts 16 bytes in, the length of "content-length: ". If this is the
                // last header, no '\r' follows within head; the computed count is then negative
                // and mid takes the rest.
                const qint64 length = at < 0 ? 0 : head.mid(at + 16, head.indexOf('\r', at) - at - 16).toLongLong();
                if (_buffer.size() >= end + 4 + length) {
                    // In "HTTP/1.1 413" the first nine characters are the version and a blank, so
                    // the code stands at offsets 9 to 11.
                    const int code = _buffer.mid(9, 3).toInt();
                    _lastBody = _buffer.mid(end + 4, length);
                    // Only this reply is removed; bytes of a following one stay for the next call.
                    _buffer.remove(0, end + 4 + length);
                    return code;
                }
            }
            // A connection that closes or fails also ends in 0, so callers cannot tell it from a
            // reply that came too late.
            if (!readSome(int(std::max<qint64>(0, ms - timer.elapsed()))))
                return 0;
        }
    }
    const QByteArray &lastBody() const { return _lastBody; }

    // True when the server ended the connection within ms (what it still sent is dropped).
    bool closedWithin(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms) {
            pollfd waiting {_fd, POLLIN, 0};
            // A quiet connection that is still open makes poll run out of time, which means not
            // closed.
            if (::poll(&waiting, 1, int(ms - timer.elapsed())) != 1)
                return false;
            char chunk[65536];
            const ssize_t read = ::recv(_fd, chunk, sizeof chunk, 0);
            // An orderly end reads as 0 and a reset as -1; both count as closed. Data read before
            // that goes into the local chunk and not into _buffer, so a reply that matters must be
            // fetched with status() first.
            if (read <= 0)
                return true;
        }
        return false;
    }

private:
    // Waits once and reads once, adding up to 64 KiB to _buffer. Time-out, end of connection and
    // error all answer false.
    bool readSome(int ms)
    {
        pollfd waiting {_fd, POLLIN, 0};
        if (::poll(&waiting, 1, ms) != 1)
            return false;
        char chunk[65536];
        const ssize_t read = ::recv(_fd, chunk, sizeof chunk, 0);
        if (read <= 0)
            return false;
        _buffer.append(chunk, read);
        return true;
    }

    int _fd = -1;
    bool _connected = false;
    // Bytes received but not yet handed out as a reply. It may hold part of a reply, or the start
    // of the next one.
    QByteArray _buffer;
    // Replaced only by the next complete reply, so after a status of 0 it still holds the older
    // body.
    QByteArray _lastBody;
};

QByteArray head(const LocalBackend &backend, const QByteArray &method, const QByteArray &target,
    const QString &token, const QByteArray &extra = {})
{
    // The lines in extra must each end with "\r\n", because the blank line that closes the head is
    // added directly after them. An empty token sends the anonymous key as the bearer token as
    // well.
    return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend.anonKey().toLatin1()
        + "\r\nAuthorization: Bearer " + (token.isEmpty() ? backend.anonKey() : token).toLatin1() + "\r\n" + extra
        + "\r\n";
}

// Takes a copy because it sorts. For an even count it answers the upper of the two middle values:
// of 20, the eleventh.
qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A signed-in read on a new connection: its time in ms, or -1 when it failed.
qint64 timedRead(const LocalBackend &backend, const BackendUser &user)
{
    // The clock starts before the connection is made, so the time covers connecting, sending and
    // the full reply. A read may round down to 0 ms and still be a success, which is why callers
    // test for >= 0.
    QElapsedTimer timer;
    timer.start();
    Client client(backend.port());
    if (!client.connected() || !client.send(head(backend, "GET", "/rest/v1/workspaces?select=id", user.accessToken)))
        return -1;
    if (client.status(10000) != 200)
        return -1;
    return timer.elapsed();
}

TEST(HostileClients, BodiesOverTheRouteLimitAreRefusedFromTheirHead)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    // Announced far beyond the JSON limit; only a little of it is ever sent. The answer comes
    // at once, and none of those connections keeps more than a little of the server's memory.
    constexpr int clients = 200;
    std::vector<std::unique_ptr<Client>> open;
    // The head announces 11,000,000 bytes while only 16 KiB follow, so a server that waited for
    // the whole body would never answer.
    const QByteArray announce = head(backend, "POST", "/rest/v1/nodes", user.accessToken,
        "Content-Type: application/json\r\nContent-Length: 11000000\r\n");
    const QByteArray someBody(16 * 1024, '[');
    int refused = 0;
    for (int i = 0; i < clients; ++i) {
        open.push_back(std::make_unique<Client>(backend.port(), INADDR_LOOPBACK + 1 + i / 100));
        ASSERT_TRUE(open.back()->connected());
        open.back()->send(announce + someBody, 1000);
    }
    // Replies are collected only after all 200 clients have sent, and the clients stay in the
    // vector, so none of them has hung up when the memory is measured below.
    for (const std::unique_ptr<Client> &client : open) {
        if (client->status(5000) == 413) {
            ++refused;
            EXPECT_TRUE(client->lastBody().contains("PGRST413")) << client->lastBody().constData();
        }
    }
    EXPECT_EQ(refused, clients);
    EXPECT_LT(residentKib(backend.processId()), residentLimitKib);
    EXPECT_GE(timedRead(backend, user), 0);

    // Each route keeps its own limit and its own shape of refusal.
    Client upload(backend.port());
    // Not one body byte is sent here; the refusal has to come from the announced 40,000,000 alone.
    upload.send(head(backend, "POST", "/storage/v1/object/node-files/w/n/a.pdf", user.accessToken,
        "Content-Type: application/pdf\r\nContent-Length: 40000000\r\n"));
    EXPECT_EQ(upload.status(5000), 413);
    EXPECT_TRUE(upload.lastBody().contains("Payload too large")) << upload.lastBody().constData();
}

TEST(HostileClients, PartialBodiesWithinTheLimitShareABudgetOfTheWholeServer)
{
    // A small budget shows the bound with few bytes: uploads within their route's limit, each
    // sent only in part, are refused (503) once all of them together hold the budget.
    LocalBackend backend(QJsonObject {{u"server.buffered_bytes"_s, 8 * 1024 * 1024}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    constexpr int clients = 12;
    // Each client sends 1 MiB of an announced 9,000,000 bytes, so no upload can complete and give
    // its share of the budget back that way.
    const QByteArray part(1024 * 1024, 'x');
    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < clients; ++i) {
        open.push_back(std::make_unique<Client>(backend.port()));
        ASSERT_TRUE(open.back()->connected());
        open.back()->send(head(backend, "POST", "/storage/v1/object/node-files/w/n/f.pdf", user.accessToken,
                              "Content-Type: application/pdf\r\nContent-Length: 9000000\r\n")
                + part,
            2000);
    }
    int busy = 0;
    // An upload that was let in gets no answer while its body is incomplete, and status() gives 0
    // for it after 300 ms. Only the refused ones count.
    for (const std::unique_ptr<Client> &client : open)
        busy += client->status(300) == 503 ? 1 : 0;
    // At most eight bodies of 1 MiB fit into the 8 MiB budget, so at least 12 - 8 = 4 must be
    // refused. More is allowed, since what else the server charges to the budget is left open.
    EXPECT_GE(busy, clients - 8);
    // An ordinary read must still get through while the partial uploads are held open.
    EXPECT_GE(timedRead(backend, user), 0);
    EXPECT_LT(residentKib(backend.processId()), residentLimitKib);
}

TEST(HostileClients, AmbiguousFramingIsRefusedAndTheConnectionClosed)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    struct Case {
        const char *name;
        QByteArray framing;
        QByteArray body;
    };
    // The first two cases send the same two headers in both orders, so a server that simply
    // believes the first or the last one is caught. For "two lengths" the body has three bytes, so
    // either length would find enough data, and only the contradiction is left as a reason to
    // refuse.
    const QList<Case> cases {
        {"length and chunked", "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n", "2\r\n{}\r\n0\r\n\r\n"},
        {"chunked and length", "Transfer-Encoding: chunked\r\nContent-Length: 2\r\n", "2\r\n{}\r\n0\r\n\r\n"},
        {"two lengths", "Content-Length: 2\r\nContent-Length: 3\r\n", "{} "},
        {"length with a sign", "Content-Length: +2\r\n", "{}"},
        {"length in hex", "Content-Length: 0x2\r\n", "{}"},
        {"length list", "Content-Length: 2, 3\r\n", "{}"},
        {"coding not chunked", "Transfer-Encoding: xchunked\r\n", "2\r\n{}\r\n0\r\n\r\n"},
        {"chunked not last", "Transfer-Encoding: chunked, identity\r\n", "2\r\n{}\r\n0\r\n\r\n"},
        {"folded header line", "Content-Type: application/json\r\n folded: value\r\nContent-Length: 2\r\n", "{}"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        // Each case needs a new connection, because the refusal is expected to end the old one.
        Client client(backend.port());
        ASSERT_TRUE(client.connected());
        client.send(head(backend, "POST", "/rest/v1/rpc/ensure_personal_workspace", user.accessToken, test.framing)
            + test.body);
        EXPECT_EQ(client.status(5000), 400);
        // The connection must go as well: when the length of a body is in doubt, nobody can say
        // where the next request on it would begin.
        EXPECT_TRUE(client.closedWithin(5000));
    }
    // The plain forms of the same request still work.
    for (const QByteArray &framing :
        {QByteArray("Content-Length: 2\r\n"), QByteArray("Transfer-Encoding: chunked\r\n")}) {
        Client client(backend.port());
        // The chunked form sends one chunk of two bytes, "{}", and then the zero chunk that ends
        // the body. These two requests show that the refusals above come from the framing and not
        // from the path, the token or the JSON.
        const QByteArray body = framing.startsWith("Content") ? QByteArray("{}") : QByteArray("2\r\n{}\r\n0\r\n\r\n");
        client.send(head(backend, "POST", "/rest/v1/rpc/ensure_personal_workspace", user.accessToken,
                        "Content-Type: application/json\r\n" + framing)
            + body);
        EXPECT_EQ(client.status(5000), 200) << framing.constData() << client.lastBody().constData();
    }
}

TEST(HostileClients, ThousandsOfIdleConnectionsDoNotStopASignedInRead)
{
    // The server starts with the common default of 1024 descriptors (it may raise it itself);
    // this test's own clients need more.
    rlimit saved {};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // The hard limit is what the soft one can be raised to without privileges, so with too low a
    // hard limit the test is skipped, not failed.
    if (saved.rlim_max < 4200)
        GTEST_SKIP() << "needs 4200 descriptors";
    // A started process inherits the limits of the one that starts it. The soft limit is therefore
    // lowered just around start() and raised again for the 2000 sockets this test opens itself.
    rlimit small = saved;
    small.rlim_cur = 1024;
    ::setrlimit(RLIMIT_NOFILE, &small);
    LocalBackend backend;
    // The result is only stored here and asserted after the limit has been raised. An ASSERT
    // leaves the test at once, and would leave the whole test program at 1024 descriptors.
    const bool started = backend.start();
    rlimit large = saved;
    large.rlim_cur = std::min<rlim_t>(saved.rlim_max, 8192);
    ::setrlimit(RLIMIT_NOFILE, &large);
    ASSERT_TRUE(started);
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);

    // Fresh, half-sent-head and half-sent-body connections from twenty addresses.
    constexpr int idle = 2000;
    std::vector<std::unique_ptr<Client>> open;
    // The blank line is missing, so the server cannot take the head as complete.
    const QByteArray halfHead = "GET /rest/v1/workspaces HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    // The head is complete, but only two of the 100 announced bytes follow.
    const QByteArray halfBody = head(backend, "POST", "/rest/v1/nodes", user.accessToken, "Content-Length: 100\r\n") + "[{";
    for (int i = 0; i < idle; ++i) {
        // Twenty addresses get 100 connections each. As 20 and 3 have no common factor, the three
        // kinds below spread over all the addresses.
        open.push_back(std::make_unique<Client>(backend.port(), INADDR_LOOPBACK + 1 + i % 20));
        if (i % 3 == 1)
            open.back()->send(halfHead, 100);
        else if (i % 3 == 2)
            open.back()->send(halfBody, 100);
    }
    // Five reads are taken and the median checked, so one slow read does not decide the result; a
    // failed read still ends the test.
    std::vector<qint64> times;
    for (int i = 0; i < 5; ++i) {
        const qint64 ms = timedRead(backend, user);
        ASSERT_GE(ms, 0) << "read " << i << " failed";
        times.push_back(ms);
    }
    std::printf("[ figures  ] signed-in read beside %d idle connections: median %lld ms\n", idle, median(times));
    EXPECT_LT(median(times), 100);
}

TEST(HostileClients, ConnectionsThatStallAreClosedAtTheirTimeOuts)
{
    // All three time-outs are cut to 300 ms, while each close is given up to five seconds, so a
    // slow machine does not fail the test.
    LocalBackend backend(QJsonObject {{u"server.head_timeout_ms"_s, 300}, {u"server.body_timeout_ms"_s, 300},
        {u"server.idle_timeout_ms"_s, 300}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    // The four clients each stop at a different stage: nothing sent, half a head, half a body, and
    // a finished request with no further one.
    Client fresh(backend.port());
    Client halfHead(backend.port());
    halfHead.send("GET /rest/v1/workspaces HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    Client halfBody(backend.port());
    halfBody.send(head(backend, "POST", "/rest/v1/nodes", user.accessToken, "Content-Length: 100\r\n") + "[{");
    Client keptAlive(backend.port());
    keptAlive.send(head(backend, "GET", "/rest/v1/workspaces?select=id", user.accessToken));
    // The reply is read first, because closedWithin() would drop it. It also shows that this
    // connection was served before it went idle.
    EXPECT_EQ(keptAlive.status(5000), 200);
    EXPECT_TRUE(fresh.closedWithin(5000)) << "fresh";
    EXPECT_TRUE(halfHead.closedWithin(5000)) << "half a head";
    EXPECT_TRUE(halfBody.closedWithin(5000)) << "half a body";
    EXPECT_TRUE(keptAlive.closedWithin(5000)) << "idle after a reply";
}

TEST(HostileClients, ConnectionsAreCappedPerAddress)
{
    LocalBackend backend(QJsonObject {{u"server.max_connections_per_address"_s, 20}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    backend.personalWorkspace(user);
    std::vector<std::unique_ptr<Client>> open;
    for (int i = 0; i < 30; ++i)
        open.push_back(std::make_unique<Client>(backend.port(), INADDR_LOOPBACK + 7));
    int refused = 0;
    for (const std::unique_ptr<Client> &client : open) {
        // A refused connection gets its 503 at once; an admitted one nothing until it asks.
        refused += client->status(100) == 503 ? 1 : 0;
    }
    // The count is exact: 30 - 20 = 10. Fewer would mean the cap leaks, more that it takes effect
    // too early.
    EXPECT_EQ(refused, 10);
    // Another address is served.
    EXPECT_GE(timedRead(backend, user), 0);
}

TEST(HostileClients, RepliesThatAreNeverReadAreNotKeptWithoutBound)
{
    LocalBackend backend(QJsonObject {{u"server.write_timeout_ms"_s, 1000}});
    ASSERT_TRUE(backend.start());
    const BackendUser user = backend.createUser();
    const QString workspace = backend.personalWorkspace(user);
    // About a megabyte of nodes, read again and again without reading the answers.
    QJsonArray nodes;
    // 100 nodes with 10,000 characters each make every reply at least a million bytes long.
    for (int i = 0; i < 100; ++i) {
        nodes.append(QJsonObject {{u"id"_s, u"node-big-%1"_s.arg(i)}, {u"title"_s, u"big"_s},
            {u"body"_s, QString(10000, u'b')}, {u"kind"_s, u"note"_s}, {u"workspace_id"_s, workspace}});
    }
    // The rows must really be there, or the replies would be too small to put any pressure on the
    // server.
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, nodes, user.accessToken).status, 201);
    const QByteArray read = head(backend, "GET", "/rest/v1/nodes?select=*", user.accessToken);
    QByteArray burst;
    // 400 requests ask for about 400 MB of replies, roughly twice the memory limit, so a server
    // that prepared them all would be caught.
    for (int i = 0; i < 400; ++i)
        burst += read;
    // The small receive buffer lets the client's system take in very little, so the replies have
    // to wait on the server's side.
    Client greedy(backend.port(), INADDR_LOOPBACK, 4096);
    ASSERT_TRUE(greedy.connected());
    // The server stops reading the requests once its replies wait; the client cannot send all.
    greedy.send(burst, 3000);
    qint64 peak = 0;
    // Ten samples over about half a second are taken and the highest is checked, so a short peak
    // between two quiet moments is less easily missed.
    for (int i = 0; i < 10; ++i) {
        peak = std::max(peak, residentKib(backend.processId()));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("[ figures  ] never-reading client: server resident %lld MiB\n", peak / 1024);
    EXPECT_LT(peak, residentLimitKib);
    EXPECT_GE(timedRead(backend, user), 0);
    // Past the write time-out without progress the connection goes (reading now would be
    // progress, so the test waits that long first).
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    // By now the client has read nothing for at least two seconds, against a write time-out of
    // one. The call first drains what still lies in the socket and then looks for the end.
    EXPECT_TRUE(greedy.closedWithin(10000));
}

TEST(HostileClients, OneUserOnManyConnectionsLeavesOthersTheirShare)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser greedy = backend.createUser();
    const QString board = backend.personalWorkspace(greedy);
    // Five posts of 1,000 rows leave 5,000 nodes on the board, all of which match the filter in
    // every greedy request. The page number in the id keeps the rows of different posts apart.
    for (int page = 0; page < 5; ++page) {
        QJsonArray nodes;
        for (int i = 0; i < 1000; ++i) {
            nodes.append(QJsonObject {{u"id"_s, u"node-%1-%2"_s.arg(page).arg(i)}, {u"title"_s, u"task"_s},
                {u"kind"_s, u"task"_s}, {u"status"_s, u"open"_s}, {u"workspace_id"_s, board}});
        }
        ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s, nodes, greedy.accessToken).status, 201);
    }
    const BackendUser other = backend.createUser();
    backend.personalWorkspace(other);

    // The greedy user signs in again and again: every session shares the one user's share.
    QStringList sessions {greedy.accessToken};
    // The list starts with the token from createUser(), so seven more sign-ins make eight
    // sessions.
    while (sessions.size() < 8) {
        const QString token = backend
                                  .post(u"/auth/v1/token?grant_type=password"_s,
                                      QJsonObject {{u"email"_s, greedy.email}, {u"password"_s, greedy.password}})
                                  .object()
                                  .value(u"access_token"_s)
                                  .toString();
        // A failed sign-in must stop the test, because head() replaces an empty token with the
        // anonymous key and the readers would then no longer act as the greedy user.
        ASSERT_FALSE(token.isEmpty());
        sessions.append(token);
    }

    std::atomic<bool> stop {false};
    std::vector<std::thread> readers;
    for (int i = 0; i < 32; ++i) {
        // The 32 connections share the eight sessions in turn, four on each, so a limit kept per
        // connection or per session would not hold this user back.
        const QByteArray heavy = head(backend, "GET",
            "/rest/v1/nodes?select=*&workspace_id=eq." + board.toLatin1() + "&order=sort_order.asc.nullslast",
            sessions.at(i % sessions.size()));
        // The request is copied into the lambda because heavy ends with each round of the loop.
        // The rest is captured by reference, so the threads must be joined before backend and stop
        // go out of scope.
        readers.emplace_back([&, heavy] {
            Client client(backend.port());
            // The flag is looked at only between requests, so a reader finishes the reply it is
            // waiting for before it ends.
            while (!stop && client.send(heavy) && client.status(30000) == 200) { }
        });
    }
    // Gives the readers time to connect and get going; otherwise the first measured reads would
    // run on a quiet server.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // One connection carries all 40 reads and is opened before the clock starts, so the times hold
    // no connection set-up.
    Client light(backend.port());
    const QByteArray one = head(backend, "GET", "/rest/v1/workspaces?select=id", other.accessToken);
    std::vector<qint64> times;
    for (int i = 0; i < 40; ++i) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(light.send(one));
        ASSERT_EQ(light.status(30000), 200);
        times.push_back(timer.elapsed());
    }
    stop = true;
    for (std::thread &thread : readers)
        thread.join();
    std::sort(times.begin(), times.end());
    std::printf("[ figures  ] one-row read beside a greedy user: median %lld ms, worst %lld ms\n", median(times),
        times.back());
    // The worst of 40 stands for the 99th percentile here.
    EXPECT_LT(times[times.size() - 2], 100);
}

TEST(HostileClients, BulkUpsertsOnManyConnectionsLeaveOthersTheirWrites)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    const BackendUser greedy = backend.createUser();
    const QString board = backend.personalWorkspace(greedy);
    const BackendUser other = backend.createUser();
    const QString own = backend.personalWorkspace(other);
    // The other user's single row must exist before the load starts, as it is the target of every
    // PATCH below.
    ASSERT_EQ(backend.post(u"/rest/v1/nodes"_s,
                  QJsonObject {{u"id"_s, u"mine"_s}, {u"title"_s, u"mine"_s}, {u"kind"_s, u"task"_s},
                      {u"status"_s, u"open"_s}, {u"workspace_id"_s, own}},
                  other.accessToken)
                  .status,
        201);

    // As large an upsert as the JSON limit lets through: 21,000 short rows.
    const auto bulk = [&](int writer) -> QByteArray {
        // Ids start with the writer's number, as in "3-20999", so the eight writers do not touch
        // each other's rows. A writer that sends its request again names the same ids, which the
        // merge-duplicates preference lets it do.
        QByteArray body = "[";
        for (int i = 0; i < 21000; ++i) {
            body += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(writer) + '-' + QByteArray::number(i)
                + "\",\"title\":\"t\",\"workspace_id\":\"" + board.toLatin1() + "\"}";
        }
        body += ']';
        // Content-Length is taken from the finished body, which is why the body is built before
        // the head.
        return head(backend, "POST", "/rest/v1/nodes", greedy.accessToken,
                   "Content-Type: application/json\r\nPrefer: resolution=merge-duplicates\r\nContent-Length: "
                       + QByteArray::number(body.size()) + "\r\n")
            + body;
    };
    std::atomic<bool> stop {false};
    // Counts the bulk writes answered with 201. It is atomic because eight threads raise it.
    std::atomic<int> upserts {0};
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        // The request is built on this thread while the lambda is created, and each writer owns
        // its own copy. The board and the token are therefore not read from the threads.
        writers.emplace_back([&, request = bulk(i)] {
            Client client(backend.port());
            while (!stop && client.send(request) && client.status(120000) == 201)
                ++upserts;
        });
    }
    // Until the first bulk writes are under way.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Client light(backend.port());
    const QByteArray rename = R"({"title":"renamed"})";
    // The filter names the one row "mine" and the token is the other user's, so this write has no
    // row in common with the bulk load.
    const QByteArray patch = head(backend, "PATCH", "/rest/v1/nodes?id=eq.mine", other.accessToken,
                                 "Content-Type: application/json\r\nContent-Length: "
                                     + QByteArray::number(rename.size()) + "\r\n")
        + rename;
    std::vector<qint64> times;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(light.send(patch));
        // Each write waits for its reply before the next is sent, so the times do not include
        // queueing behind the client's own requests. The 60 seconds are generous on purpose: a
        // slow write should show up in the figures and not as a missing reply.
        ASSERT_EQ(light.status(60000), 204);
        times.push_back(timer.elapsed());
    }
    stop = true;
    // After the joins no thread can raise the counter any more, so the number printed below is
    // final.
    for (std::thread &thread : writers)
        thread.join();
    std::sort(times.begin(), times.end());
    std::printf("[ figures  ] one-row write beside 8 bulk upserts (%d done): median %lld ms, worst %lld ms\n",
        upserts.load(), median(times), times.back());
    // Held for a whole 21,000-row body, the lock kept such a write waiting for seconds.
    EXPECT_LT(median(times), 500);
    // Two bounds work together: the median of 20 must stay under 500 ms, and even the slowest
    // write under two seconds, so one long wait is not hidden behind many quick writes.
    EXPECT_LT(times.back(), 2000);
}

} // namespace
