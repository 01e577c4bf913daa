// The server killed outright in the middle of many writes: what it acknowledged must be there
// after a restart, and the database file must be sound.

#include "testing/backend_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <csignal>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using kirt::testing::BackendUser;
using kirt::testing::LocalBackend;

namespace {

constexpr int writerCount = 8;
// Writes acknowledged before the kill: enough that the kill lands in the middle of the burst.
constexpr int acknowledgedBeforeKill = 400;

// One writer: its own user and connection, inserting nodes one after the other and noting
// each one the server acknowledged, until the connection breaks.
class Writer {
public:
    // Keeps a reference to the backend, which therefore has to outlive the writer. The index goes
    // into each node id to keep the writers' ids apart.
    Writer(const LocalBackend &backend, BackendUser user, QString workspace, int index) :
        _backend(backend), _user(std::move(user)), _workspace(std::move(workspace)), _index(index)
    { }

    // Runs on a thread of its own over a plain blocking socket, with one request at a time: the
    // next insert goes out only after the last answer is complete. At the kill, each writer thus
    // has at most one write whose fate is open.
    void run(std::atomic<int> &acknowledged)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(_backend.port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return;
        }
        char buffer[4096];
        for (int n = 0;; ++n) {
            // Writer 3's eighteenth node is "w3-17". The title repeats the id.
            const QString id = u"w%1-%2"_s.arg(_index).arg(n);
            const QByteArray body = QJsonDocument(QJsonObject {{u"id"_s, id}, {u"title"_s, id},
                                                      {u"kind"_s, u"task"_s}, {u"status"_s, u"open"_s},
                                                      {u"workspace_id"_s, _workspace}})
                                        .toJson(QJsonDocument::Compact);
            const QByteArray request = "POST /rest/v1/nodes HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
                + _backend.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + _user.accessToken.toLatin1()
                + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                + "\r\n\r\n" + body;
            // MSG_NOSIGNAL makes a send to the killed server return an error. By default it would
            // raise SIGPIPE and end the whole test program.
            if (::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) != request.size())
                break;
            QByteArray answer;
            bool whole = false;
            while (!whole) {
                const ssize_t read = ::recv(fd, buffer, sizeof buffer, 0);
                if (read <= 0)
                    break;
                answer.append(buffer, read);
                const qsizetype headEnd = answer.indexOf("\r\n\r\n");
                const qsizetype at = answer.indexOf("Content-Length: ");
                // An answer is whole once the head, the four bytes of the blank line and the
                // announced body are there. With headEnd 120 and "Content-Length: 85", that takes
                // 120 + 4 + 85 = 209 bytes. The 16 is the length of "Content-Length: ". Without
                // that header the head alone is enough.
                whole = headEnd >= 0
                    && (at < 0
                        || answer.size()
                            >= headEnd + 4 + answer.mid(at + 16, answer.indexOf('\r', at) - at - 16).toLongLong());
            }
            // The connection broke before the answer was complete. The write may or may not be
            // stored, so it is not noted and the test demands neither.
            if (!whole)
                break;
            if (!answer.startsWith("HTTP/1.1 201")) {
                // Kept for the main thread, which reports it after the join; any text here fails
                // the test.
                _unexpected = QString::fromUtf8(answer.left(200));
                break;
            }
            // Noted before the shared count goes up, so the lists together hold at least as many
            // ids as the count shows. The list needs no lock: only this thread touches it until
            // the join.
            _acknowledged.append(id);
            ++acknowledged;
        }
        ::close(fd);
    }

    const BackendUser &user() const { return _user; }
    const QStringList &acknowledgedIds() const { return _acknowledged; }
    const QString &unexpected() const { return _unexpected; }

private:
    const LocalBackend &_backend;
    BackendUser _user;
    QString _workspace;
    int _index;
    QStringList _acknowledged;
    QString _unexpected;
};

// Starts the writers, kills the server once enough inserts are acknowledged, restarts it and
// compares each writer's notes with what the server returns. Last, with the server stopped, the
// database file is checked directly.
TEST(CrashRecovery, AcknowledgedWritesSurviveAKillDuringABurst)
{
    LocalBackend backend;
    ASSERT_TRUE(backend.start());
    std::vector<std::unique_ptr<Writer>> writers;
    // Users and workspaces are all made before the first thread starts, so the burst consists of
    // node inserts alone.
    for (int i = 0; i < writerCount; ++i) {
        BackendUser user = backend.createUser();
        const QString workspace = backend.personalWorkspace(user);
        writers.push_back(std::make_unique<Writer>(backend, user, workspace, i));
    }

    std::atomic<int> acknowledged {0};
    std::vector<std::thread> threads;
    // The captured reference names the element in the vector, not a loop copy, so it stays valid
    // as long as writers is not resized.
    for (const auto &writer : writers)
        threads.emplace_back([&writer, &acknowledged] { writer->run(acknowledged); });
    while (acknowledged < acknowledgedBeforeKill)
        std::this_thread::yield();
    // SIGKILL cannot be caught, so the server gets no chance to finish requests or close its
    // database.
    ASSERT_EQ(::kill(pid_t(backend.processId()), SIGKILL), 0);
    // The kill closes the server's sockets, which ends each writer's recv or send and lets its
    // thread return. The notes may be read only after this.
    for (std::thread &thread : threads)
        thread.join();

    backend.stop();
    ASSERT_TRUE(backend.restart());
    int checked = 0;
    for (const auto &writer : writers) {
        EXPECT_TRUE(writer->unexpected().isEmpty()) << writer->unexpected().toStdString();
        QSet<QString> stored;
        for (const QJsonValue &row : backend.get(u"/rest/v1/nodes?select=id"_s, writer->user().accessToken).array())
            stored.insert(row[u"id"_s].toString());
        for (const QString &id : writer->acknowledgedIds()) {
            // Checked in one direction only: a stored node that nobody noted is fine, since its
            // answer may have been cut off by the kill.
            EXPECT_TRUE(stored.contains(id)) << "acknowledged but lost: " << id.toStdString();
            ++checked;
        }
    }
    // Keeps the test from passing on empty lists.
    EXPECT_GE(checked, acknowledgedBeforeKill);
    backend.stop();

    {
        // The inner block destroys the query and the connection handle before removeDatabase,
        // which needs the connection to be out of use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"crash-check"_s);
        db.setDatabaseName(backend.dataDir() + u"/kirt.sqlite"_s);
        ASSERT_TRUE(db.open());
        QSqlQuery check(db);
        ASSERT_TRUE(check.exec(u"PRAGMA integrity_check"_s));
        ASSERT_TRUE(check.next());
        // SQLite answers a single row "ok" for a sound file, and otherwise rows that describe the
        // damage.
        EXPECT_EQ(check.value(0).toString(), u"ok"_s);
    }
    QSqlDatabase::removeDatabase(u"crash-check"_s);
}

} // namespace
