// What a client sees of one keep-alive connection: pipelined requests answered in the order they
// were asked, a reply larger than the socket takes at once arriving whole and before the next
// one, and "Connection: close" ending the connection only after the whole reply; and many such
// connections answered by fewer workers.

#include "testing/backend_fixture.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

// A blocking client socket; every read gives up after 10 s, so a lost reply fails the test
// instead of hanging it.
class RawClient {
public:
    explicit RawClient(quint16 port, int receiveBuffer = 0)
    {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Set before connecting, so the window the server sees is small from the start.
        if (receiveBuffer > 0)
            ::setsockopt(_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        const timeval wait {10, 0};
        ::setsockopt(_fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        _connected = ::connect(_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~RawClient() { ::close(_fd); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return _connected; }

    bool sendAll(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t sent = ::send(_fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            done += sent;
        }
        return true;
    }

    struct Reply {
        int status = 0;
        QByteArray head;
        QByteArray body;
    };

    // The next whole reply on the connection; nullopt when the connection ends or stalls first.
    std::optional<Reply> nextReply()
    {
        qsizetype headEnd = -1;
        while ((headEnd = _buffer.indexOf("\r\n\r\n")) < 0) {
            if (!readMore())
                return std::nullopt;
        }
        Reply reply;
        reply.head = _buffer.left(headEnd);
        reply.status = reply.head.mid(9, 3).toInt();
        const qsizetype at = reply.head.toLower().indexOf("content-length: ");
        const qint64 length = at < 0 ? 0 : reply.head.mid(at + 16, reply.head.indexOf('\r', at) - at - 16).toLongLong();
        while (_buffer.size() < headEnd + 4 + length) {
            if (!readMore())
                return std::nullopt;
        }
        reply.body = _buffer.mid(headEnd + 4, length);
        _buffer.remove(0, headEnd + 4 + length);
        return reply;
    }

    // True when the server ends the connection with nothing more to read.
    bool endsWithNothingMore()
    {
        char byte = 0;
        return _buffer.isEmpty() && ::recv(_fd, &byte, 1, 0) == 0;
    }

private:
    bool readMore()
    {
        char chunk[65536];
        const ssize_t read = ::recv(_fd, chunk, sizeof chunk, 0);
        if (read <= 0)
            return false;
        _buffer.append(chunk, read);
        return true;
    }

    int _fd = -1;
    bool _connected = false;
    QByteArray _buffer;
};

class ServerConnection : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = std::make_unique<LocalBackend>();
        ASSERT_TRUE(backend->start());
        user = backend->createUser();
        workspace = backend->personalWorkspace(user);
    }
    static void TearDownTestSuite() { backend.reset(); }

    static QByteArray request(const QByteArray &method, const QByteArray &target, const QByteArray &extraHeaders = {})
    {
        return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend->anonKey().toLatin1()
            + "\r\nAuthorization: Bearer " + user.accessToken.toLatin1() + "\r\n" + extraHeaders + "\r\n";
    }

    static inline std::unique_ptr<LocalBackend> backend;
    static inline BackendUser user;
    static inline QString workspace;
};

TEST_F(ServerConnection, AnswersPipelinedRequestsInTheOrderAsked)
{
    RawClient client(backend->port());
    ASSERT_TRUE(client.connected());
    // Alternating found and missing tables, all in one write: any reordering shows in the statuses.
    QByteArray burst;
    constexpr int count = 40;
    for (int i = 0; i < count; ++i)
        burst += request("GET", i % 2 == 0 ? "/rest/v1/workspaces?select=id,name" : "/rest/v1/no_such_table");
    ASSERT_TRUE(client.sendAll(burst));
    for (int i = 0; i < count; ++i) {
        const std::optional<RawClient::Reply> reply = client.nextReply();
        ASSERT_TRUE(reply) << "reply " << i << " missing";
        EXPECT_EQ(reply->status, i % 2 == 0 ? 200 : 404) << "reply " << i;
        if (i % 2 == 0)
            EXPECT_TRUE(reply->body.contains(workspace.toLatin1())) << reply->body.constData();
    }
}

// A session signed out by one request of a pipelined burst is refused to every later request on
// the same connection (which one worker may answer in a row), while another user's reads go on.
TEST_F(ServerConnection, RefusesASessionSignedOutEarlierInTheSameBurst)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        const BackendUser leaving = backend->createUser();
        const auto as = [](const BackendUser &who, const QByteArray &method, const QByteArray &target,
                            const QByteArray &body = {}) -> QByteArray {
            return method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + backend->anonKey().toLatin1()
                + "\r\nAuthorization: Bearer " + who.accessToken.toLatin1()
                + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n\r\n" + body;
        };
        RawClient client(backend->port());
        ASSERT_TRUE(client.connected());
        const QByteArray read = "/rest/v1/workspaces?select=id";
        ASSERT_TRUE(client.sendAll(as(leaving, "GET", read) + as(leaving, "POST", "/auth/v1/logout?scope=local", "{}")
            + as(leaving, "GET", read) + as(user, "GET", read) + as(leaving, "GET", read)));
        for (const int expected : {200, 204, 401, 200, 401}) {
            const std::optional<RawClient::Reply> reply = client.nextReply();
            ASSERT_TRUE(reply) << "a reply is missing";
            EXPECT_EQ(reply->status, expected) << reply->body.constData();
            if (expected == 401)
                EXPECT_TRUE(reply->body.contains("PGRST301")) << reply->body.constData();
        }
    }
}

TEST_F(ServerConnection, SendsAReplyLargerThanTheSocketTakesWholeAndBeforeTheNextOne)
{
    // Larger than any socket buffer on loopback, towards a reader whose window is tiny: the
    // server cannot send it in one go.
    QByteArray bytes(8 * 1024 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 7919) >> 3);
    // Uploads are checked against their kind; a file that starts as a PDF is one.
    bytes.replace(0, 9, "%PDF-1.4\n");
    const QString path = workspace + u"/node-large/blob.pdf"_s;
    ASSERT_EQ(backend
                  ->send({"POST", u"/storage/v1/object/node-files/"_s + path, bytes,
                      {{"Content-Type", "application/pdf"}}, user.accessToken})
                  .status,
        200);

    RawClient client(backend->port(), 4096);
    ASSERT_TRUE(client.connected());
    const QByteArray target = "/storage/v1/object/node-files/" + path.toLatin1();
    ASSERT_TRUE(client.sendAll(request("GET", target) + request("GET", "/rest/v1/workspaces?select=id")
        + request("GET", target)));

    const std::optional<RawClient::Reply> first = client.nextReply();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_TRUE(first->body == bytes) << "the large body arrived changed (" << first->body.size() << " bytes)";
    const std::optional<RawClient::Reply> second = client.nextReply();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->status, 200);
    EXPECT_TRUE(second->body.startsWith("[")) << second->body.left(200).constData();
    const std::optional<RawClient::Reply> third = client.nextReply();
    ASSERT_TRUE(third);
    EXPECT_TRUE(third->body == bytes) << "the second large body arrived changed";
}

TEST_F(ServerConnection, ClosesOnRequestOnlyAfterTheWholeReply)
{
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "large reply" : "small reply");
        const QByteArray target = large ? "/storage/v1/object/node-files/" + workspace.toLatin1() + "/node-large/blob.pdf"
                                        : QByteArray("/rest/v1/workspaces?select=id");
        if (large && backend->get(QString::fromLatin1(target), user.accessToken).status != 200) {
            const QByteArray bytes = "%PDF-1.4\n" + QByteArray(3 * 1024 * 1024, 'k');
            ASSERT_EQ(backend
                          ->send({"POST", QString::fromLatin1(target), bytes,
                              {{"Content-Type", "application/pdf"}}, user.accessToken})
                          .status,
                200);
        }
        RawClient client(backend->port(), 4096);
        ASSERT_TRUE(client.connected());
        ASSERT_TRUE(client.sendAll(request("GET", target, "Connection: close\r\n")));
        const std::optional<RawClient::Reply> reply = client.nextReply();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        EXPECT_TRUE(reply->head.contains("Connection: close"));
        EXPECT_TRUE(client.endsWithNothingMore());
    }
}

// More connections than workers, each with a burst of pipelined requests: the requests wait for
// a worker, and every one is answered, in each connection's order (a lost hand-over shows as a
// reply that never comes).
TEST(ServerWorkers, AnswersEveryConnectionWhenTheyOutnumberTheWorkers)
{
    LocalBackend server(QJsonObject {{u"server.worker_threads"_s, 2}});
    ASSERT_TRUE(server.start());
    const BackendUser owner = server.createUser();
    const QString ownWorkspace = server.personalWorkspace(owner);
    const auto request = [&](const QByteArray &target) -> QByteArray {
        return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + server.anonKey().toLatin1()
            + "\r\nAuthorization: Bearer " + owner.accessToken.toLatin1() + "\r\n\r\n";
    };
    constexpr int connections = 12;
    constexpr int perConnection = 10;
    std::vector<std::unique_ptr<RawClient>> clients;
    for (int c = 0; c < connections; ++c) {
        clients.push_back(std::make_unique<RawClient>(server.port()));
        ASSERT_TRUE(clients.back()->connected());
        QByteArray burst;
        for (int i = 0; i < perConnection; ++i)
            burst += request((i + c) % 2 == 0 ? "/rest/v1/workspaces?select=id" : "/rest/v1/no_such_table");
        ASSERT_TRUE(clients.back()->sendAll(burst));
    }
    for (int c = 0; c < connections; ++c) {
        for (int i = 0; i < perConnection; ++i) {
            const std::optional<RawClient::Reply> reply = clients[c]->nextReply();
            ASSERT_TRUE(reply) << "connection " << c << ", reply " << i << " missing";
            EXPECT_EQ(reply->status, (i + c) % 2 == 0 ? 200 : 404) << "connection " << c << ", reply " << i;
            if ((i + c) % 2 == 0)
                EXPECT_TRUE(reply->body.contains(ownWorkspace.toLatin1()));
        }
    }
}

} // namespace
