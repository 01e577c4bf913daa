#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class QNetworkAccessManager;
class QProcess;

namespace kirt::testing {

// One HTTP answer of the local backend. status is 0 when no connection could be made.
struct BackendReply {
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray &name) const; // case-insensitive
    QJsonValue json() const;                         // the body as JSON (null when it is not)
    QJsonObject object() const { return json().toObject(); }
    QJsonArray array() const { return json().toArray(); }
};

// A confirmed user made through the server's test mode, with a live session.
struct BackendUser {
    QString id;
    QString email;
    QString password;
    QString accessToken;
    QString refreshToken;
    QJsonObject session; // the session JSON as the auth API answers it
};

// Runs the real `kirt-backend` program for integration tests: on a free loopback port, with a
// fresh temporary data folder, in --test-mode. Tests speak to it over real HTTP, either through
// the helpers below or through their own client pointed at baseUrl() with anonKey().
//
//   LocalBackend backend;            // nothing runs yet
//   ASSERT_TRUE(backend.start());     // picks a free port, waits until the server answers
//   BackendUser alice = backend.createUser(u"alice@example.com"_s);
//   BackendReply r = backend.get(u"/rest/v1/nodes?select=*"_s, alice.accessToken);
//   backend.stop(); backend.start(); // "backend down, then back": same port, same data
//
// The destructor stops the server and removes the folder. Requests wait at most 30 s.
class LocalBackend {
public:
    // config: settings merged into the server's configuration file (dotted keys such as
    // "auth.autoconfirm"). The fixture's defaults: the cheapest password hash (tests create
    // many users), no per-token request limit ("rate.rest_per_second": 0) and no per-client
    // limit of the auth endpoints ("auth.requests_per_ip_per_5min": 0: every test speaks from
    // one address); pass your own values to test those, or null for the server's own default.
    explicit LocalBackend(const QJsonObject &config = {});
    ~LocalBackend();
    LocalBackend(const LocalBackend &) = delete;
    LocalBackend &operator=(const LocalBackend &) = delete;

    // Starts the server and waits until it answers. The first start picks a free port; later
    // starts reuse that port and the same data folder. False (with a test failure recorded)
    // when the server did not come up.
    bool start();
    // Stops the server (SIGTERM, then a kill after 10 s). The data folder stays.
    void stop();
    bool restart();
    bool isRunning() const;
    // Set before start(): the server's access and error log goes to logFile() in the data
    // folder instead of nowhere, for tests that check what it writes.
    bool captureLog = false;
    QString logFile() const;

    quint16 port() const { return _port; }
    // The server process's id (0 when it does not run), to look at it from outside.
    qint64 processId() const;
    // "http://127.0.0.1:<port>", no trailing slash.
    QString baseUrl() const;
    QString dataDir() const;
    QString configFile() const;
    // The anonymous client key, sent as "apikey" on every request.
    const QString &anonKey() const { return _anonKey; }

    struct Request {
        QByteArray method = "GET";
        QString path; // with its query, e.g. "/rest/v1/nodes?select=*"
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // "Authorization: Bearer <token>"; empty sends the anonymous key as the bearer.
        QString bearer;
        bool sendApiKey = true;
    };
    BackendReply send(const Request &request);
    BackendReply get(
        const QString &path, const QString &bearer = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // JSON bodies ("Content-Type: application/json").
    BackendReply post(const QString &path, const QJsonValue &body, const QString &bearer = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    BackendReply patch(const QString &path, const QJsonValue &body, const QString &bearer = {},
        const QList<QPair<QByteArray, QByteArray>> &headers = {});
    BackendReply del(
        const QString &path, const QString &bearer = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // POST /rest/v1/rpc/<name>.
    BackendReply rpc(const QString &name, const QJsonObject &args, const QString &bearer);

    // A confirmed e-mail user with a session (through the test hook, so no mail and no sign-in
    // limit is involved). An empty email makes a unique one. extra may hold "password",
    // "admin" (bool), "user_metadata" (object) and "personal_workspace" (bool).
    BackendUser createUser(const QString &email = {}, const QJsonObject &extra = {});
    // The user's personal workspace (made on first call), through "ensure_personal_workspace".
    QString personalWorkspace(const BackendUser &user);
    // Loads a fixture through the test hook (see the server's loadFixture); answers user ids.
    QJsonObject loadFixture(const QJsonObject &fixture);
    // The mails written by the server, oldest first: [{"id","kind","to","subject","body",...}].
    QJsonArray outbox();
    // Moves the server's clock: now = real time + seconds.
    void setClockOffset(qint64 seconds);
    // Makes the server answer 500 to every table and RPC request whose address or body holds
    // one of these texts (a row id, say); an empty list ends it.
    void failRequestsContaining(const QStringList &texts);

private:
    bool launch();

    QTemporaryDir _root;
    QJsonObject _config;
    std::unique_ptr<QProcess> _process;
    std::unique_ptr<QNetworkAccessManager> _network;
    quint16 _port = 0;
    QString _anonKey;
    int _userCount = 0;
};

// A test suite whose tests share one running backend, started before the suite's first test
// and stopped after its last. Suites that need more set-up call SetUpTestSuite() first.
class BackendSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        backend = new LocalBackend();
        ASSERT_TRUE(backend->start());
    }
    static void TearDownTestSuite()
    {
        delete backend;
        backend = nullptr;
    }

    static inline LocalBackend *backend = nullptr;
};

// A process's resident memory in KiB, from the kernel's view of it; -1 when it cannot be read.
qint64 residentKib(qint64 pid);

} // namespace kirt::testing
