// The calendar and mail proxies against servers that answer slowly, endlessly or maliciously.
// Each scenario is a small server on loopback; while the proxy call runs, eight other clients
// keep reading their workspaces. Every call must end within the call deadline with its reason,
// the server must stay alive and small, and the readers must keep getting their answers.

#include "testing/backend_fixture.h"
#include "testing/caldav_fixture.h"
#include "testing/imap_server.h"
#include "testing/mail_samples.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;
using kirt::testing::BackendReply;
using kirt::testing::BackendUser;
using kirt::testing::ImapServer;
using kirt::testing::LocalBackend;
namespace mail = kirt::testing::mail;

using kirt::testing::residentKib;

namespace {

// The proxies' whole-call deadline in these tests, and what a reply may take beyond it (the
// server's own work after the deadline, a loaded machine).
constexpr int callDeadlineMs = 3000;
// With the shared server's 3000 ms deadline a call has to be answered in under 3000 + 8000 = 11000
// ms. The test that starts its own server with a 30000 ms deadline gets 38000 ms.
constexpr int replySlackMs = 8000;
// Resident memory the server may hold at any point of a scenario.
constexpr qint64 residentLimitKib = 200 * 1024;
// Worst wait of a reader while a proxy call runs. Readers on one thread with the proxy used
// to wait for the whole call (seconds, up to its deadline); the figure itself is reported. The
// bound leaves room for a sanitised build on a machine busy with other work.
constexpr qint64 readerLimitMs = 2500;
constexpr int readerCount = 8;

// Blocks while the peer leaves its receive buffer full, so a flooding scenario moves no faster
// than the proxy reads. A false result is how scenarios learn that the proxy has hung up. Empty
// input succeeds without a send.
bool sendAll(int fd, const QByteArray &bytes)
{
    qsizetype at = 0;
    while (at < bytes.size()) {
        // send may take part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
        // connection into an error return; without it SIGPIPE would end the whole test process.
        const ssize_t sent = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        at += sent;
    }
    return true;
}

// Waits up to ms for bytes and appends them; false when the peer closed or nothing came.
bool receiveSome(int fd, QByteArray &into, int ms)
{
    pollfd waiting {fd, POLLIN, 0};
    // A timeout (0) and a poll error (-1) both end here, so recv below runs only when it has data,
    // a close or an error to report and does not block.
    if (::poll(&waiting, 1, ms) != 1)
        return false;
    char buffer[65536];
    const ssize_t read = ::recv(fd, buffer, sizeof buffer, 0);
    // Zero is an orderly close by the peer, a negative value a socket error; callers treat both as
    // the end of the connection.
    if (read <= 0)
        return false;
    into.append(buffer, read);
    return true;
}

// A server on a free loopback port whose every connection is handed to the scenario on a
// thread of its own. The scenario talks raw bytes and returns when done, when a write fails
// (the proxy gave up) or when stopping() turns true.
class RawServer {
public:
    using Scenario = std::function<void(int fd, RawServer &server)>;

    // The socket is bound and listening before the constructor returns, so port() can be handed to
    // the proxy at once: connections made before the first accept wait in the backlog of 16.
    explicit RawServer(Scenario scenario) : _scenario(std::move(scenario))
    {
        _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        // Zero initialisation leaves the port at 0, which makes bind pick a free one; getsockname
        // then reads back which it was.
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        EXPECT_EQ(::bind(_listener, reinterpret_cast<sockaddr *>(&address), length), 0);
        EXPECT_EQ(::listen(_listener, 16), 0);
        ::getsockname(_listener, reinterpret_cast<sockaddr *>(&address), &length);
        _port = ntohs(address.sin_port);
        // Started last, in the constructor body, because the loop uses the listener, the scenario
        // and _connections, which is declared after _acceptor but already constructed by now.
        _acceptor = std::thread([this] { acceptLoop(); });
    }
    // Returns only when the scenarios have returned. One that waits in receiveSome can hold it for
    // that call's timeout, and one blocked in send holds it until the peer reads or closes.
    ~RawServer()
    {
        _stop = true;
        // The acceptor is joined before the connection threads: afterwards nothing can append to
        // _connections, so the loop below walks it without a lock.
        _acceptor.join();
        for (std::thread &thread : _connections)
            thread.join();
        ::close(_listener);
    }
    quint16 port() const { return _port; }
    bool stopping() const { return _stop; }

    // Writes bytes and then waits ms, unless stopping; false once the peer is gone.
    bool trickle(int fd, const QByteArray &bytes, int ms)
    {
        if (!sendAll(fd, bytes))
            return false;
        // Sleeping in slices of 20 ms lets a stop be noticed within about one slice. A pause of
        // 300 ms is 15 slices.
        for (int waited = 0; waited < ms && !_stop; waited += 20)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A stop also gives false, so a scenario needs just this one result to know that it should
        // return.
        return !_stop;
    }

private:
    void acceptLoop()
    {
        while (!_stop) {
            pollfd waiting {_listener, POLLIN, 0};
            // The 50 ms limit brings the loop back to _stop regularly; a plain blocking accept
            // would leave the destructor's join waiting for a connection that may never come.
            if (::poll(&waiting, 1, 50) != 1)
                continue;
            // Close-on-exec keeps a process started during the test from inheriting the
            // connection. An inherited copy would hold it open after the close here, and the proxy
            // would not see the end of the answer.
            const int fd = ::accept4(_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            // The thread owns fd and closes it once the scenario returns, so scenarios must not
            // close it themselves. That close is also what ends an answer sent without a length.
            _connections.emplace_back([this, fd] {
                _scenario(fd, *this);
                ::close(fd);
            });
        }
    }

    // Called from several connection threads at once when the proxy opens several connections, so
    // whatever a scenario captures must be read-only or synchronised.
    Scenario _scenario;
    int _listener = -1;
    quint16 _port = 0;
    std::atomic<bool> _stop {false};
    std::thread _acceptor;
    // Appended to by the acceptor thread and read by the destructor after that thread has ended.
    // Finished threads stay here, unjoined, until then.
    std::vector<std::thread> _connections;
};

// Reads one HTTP request (head and a body by its Content-Length); answers its method.
QByteArray readHttpRequest(int fd)
{
    // Empty when the peer closes early or stays silent for 5 s. The limit applies to a single
    // wait, not to the request as a whole.
    QByteArray data;
    qsizetype headEnd = -1;
    while ((headEnd = data.indexOf("\r\n\r\n")) < 0) {
        if (!receiveSome(fd, data, 5000))
            return {};
    }
    // Stays 0 when no length is given, which makes the body loop below end as soon as the head is
    // complete.
    qint64 length = 0;
    for (const QByteArray &line : data.left(headEnd).split('\n')) {
        // The name is matched in lower case because header names ignore case. Its 15 characters,
        // colon included, are then skipped, and trimmed() drops the carriage return that splitting
        // at '\n' leaves behind.
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // The 4 is the blank line that ends the head. Reading the body to its end matters: closing a
    // socket with unread bytes can reset the connection and lose the answer.
    while (data.size() < headEnd + 4 + length) {
        if (!receiveSome(fd, data, 5000))
            return {};
    }
    // The request line starts with the method, so "PROPFIND /cal/ HTTP/1.1" gives "PROPFIND".
    return data.left(data.indexOf(' '));
}

// A negative length leaves Content-Length out, so the body lasts until the connection closes; 0
// still writes the header. The reason phrase stays "Multi-Status" whatever the status, since
// clients go by the number.
QByteArray httpHead(int status, qint64 length = -1)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " Multi-Status\r\nContent-Type: application/xml\r\n";
    if (length >= 0)
        head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    return head + "Connection: close\r\n\r\n";
}

// Besides being the normal PROPFIND answer, its first 60 bytes serve as a believable start for
// broken ones. They end right after the opening quote of xmlns:C, so the root element's start tag
// is still open there.
const QByteArray calendarCollection
    = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" xmlns:C=\"urn:ietf:params:xml:ns:caldav\">"
      "<D:response><D:href>/cal/</D:href><D:propstat><D:prop><D:resourcetype><D:collection/><C:calendar/>"
      "</D:resourcetype></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response></D:multistatus>";

// A multistatus holding one resource per calendar text.
QByteArray reportOf(const QList<QByteArray> &calendars)
{
    QByteArray body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\" "
                      "xmlns:C=\"urn:ietf:params:xml:ns:caldav\">";
    // Numbers the resources /cal/0.ics, /cal/1.ics and so on, so that no two calendars share an
    // address.
    int n = 0;
    for (const QByteArray &calendar : calendars) {
        // The calendar text is escaped because it sits inside XML: a bare '<' or '&' in it would
        // break the multistatus instead of reaching the calendar parser.
        body += "<D:response><D:href>/cal/" + QByteArray::number(n++) + ".ics</D:href><D:propstat><D:prop>"
                "<C:calendar-data>"
            + QString::fromUtf8(calendar).toHtmlEscaped().toUtf8()
            + "</C:calendar-data></D:prop><D:status>HTTP/1.1 200 OK</D:status></D:propstat></D:response>";
    }
    return body + "</D:multistatus>";
}

// A calendar server that names its address a calendar and then answers the query as told.
RawServer::Scenario calendarServer(std::function<void(int fd, RawServer &server)> answerQuery)
{
    // Handles one request per connection, matching the "Connection: close" in the heads, so
    // PROPFIND and REPORT arrive on separate connections. Another method, or a request that could
    // not be read, gets a close without an answer.
    return [answerQuery](int fd, RawServer &server) {
        const QByteArray method = readHttpRequest(fd);
        if (method == "PROPFIND")
            sendAll(fd, httpHead(207, calendarCollection.size()) + calendarCollection);
        else if (method == "REPORT")
            answerQuery(fd, server);
    };
}

RawServer::Scenario answersCalendars(const QList<QByteArray> &calendars)
{
    // Built once and captured by value: the scenario outlives this function, and its connections
    // share the one body, which none of them changes.
    const QByteArray body = reportOf(calendars);
    return calendarServer([body](int fd, RawServer &) { sendAll(fd, httpHead(207, body.size()) + body); });
}

// Window of the calendar fetches: one day.
const QString windowStart = u"2026-03-02T00:00:00.000Z"_s;
const QString windowEnd = u"2026-03-03T00:00:00.000Z"_s;

// The lines must end with CRLF themselves, because END:VEVENT follows directly. The uid doubles as
// the summary.
QByteArray event(const QByteArray &uid, const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + uid + "\r\nSUMMARY:" + uid + "\r\n" + lines + "END:VEVENT\r\n";
}

// Takes finished components, one after another, each ending in CRLF. A time zone and the event
// that uses it can be passed together this way.
QByteArray calendar(const QByteArray &inside)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//hostile//EN\r\n" + inside + "END:VCALENDAR\r\n";
}

// Lies from 09:00 to 10:00 UTC inside the fetched day, so it must turn up wherever a hostile
// calendar leaves the rest readable.
const QByteArray plainEvent
    = calendar(event("plain", "DTSTART:20260302T090000Z\r\nDTEND:20260302T100000Z\r\n"));

// Readers that keep asking for their workspaces, each on its own connection and thread, and
// note their slowest answer.
class Readers {
public:
    Readers(const LocalBackend &backend, const QString &token)
    {
        // Asks for no close, so under HTTP/1.1 the connection stays open and a reader sends this
        // same request on it again and again.
        const QByteArray request = "GET /rest/v1/workspaces?select=id HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
            + backend.anonKey().toLatin1() + "\r\nAuthorization: Bearer " + token.toLatin1() + "\r\n\r\n";
        // The request and the port are captured by value, so the threads do not touch the backend
        // object while the test thread uses it.
        for (int i = 0; i < readerCount; ++i)
            _threads.emplace_back([this, request, port = backend.port()] { read(port, request); });
    }
    ~Readers() { stop(); }
    // Can be called twice: call() stops the readers before it takes their figures and the
    // destructor stops them again, when joinable() skips the threads already joined.
    void stop()
    {
        _stop = true;
        for (std::thread &thread : _threads) {
            if (thread.joinable())
                thread.join();
        }
    }
    qint64 worstMs() const { return _worstMicros / 1000; }
    qint64 answers() const { return _answers; }
    qint64 failures() const { return _failures; }

private:
    void read(quint16 port, const QByteArray &request)
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without Nagle's delay a small request leaves at once, so the measured time is the
        // server's and not the socket's.
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            // A reader that cannot connect counts one failure and ends. It adds no answers, and
            // call() expects the failure count to be 0.
            ++_failures;
            ::close(fd);
            return;
        }
        // The flag is looked at between requests, so stop() waits for an answer still under way
        // instead of cutting it off and counting it as a failure.
        while (!_stop) {
            const auto started = std::chrono::steady_clock::now();
            QByteArray answer;
            bool complete = sendAll(fd, request);
            while (complete) {
                // Recomputed after each receive, since the head may arrive in pieces.
                const qsizetype headEnd = answer.indexOf("\r\n\r\n");
                if (headEnd >= 0) {
                    const qsizetype at = answer.toLower().indexOf("content-length:");
                    // Relies on the head carrying a Content-Length. Lowering the case keeps
                    // positions, so the place found in the copy fits the original: for
                    // "Content-Length: 42" the 15 characters of the name are skipped and the text
                    // up to '\r' gives 42.
                    const qint64 length = answer.mid(at + 15, answer.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                    if (answer.size() >= headEnd + 4 + length)
                        break;
                }
                // Far longer than readerLimitMs, so a reader held up for some seconds reports how
                // long it waited instead of just failing.
                complete = receiveSome(fd, answer, 30000);
            }
            // A broken or refused read ends this reader after counting it. Its time does not enter
            // the worst wait, which covers complete 200 answers only.
            if (!complete || !answer.startsWith("HTTP/1.1 200")) {
                ++_failures;
                break;
            }
            const qint64 micros
                = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started)
                      .count();
            qint64 worst = _worstMicros;
            // Raises the shared maximum without a lock. A failed exchange reloads worst: with 900
            // measured against a stored 500, another thread may store 1200 first; worst then
            // becomes 1200 and the loop ends without overwriting it.
            while (micros > worst && !_worstMicros.compare_exchange_weak(worst, micros)) { }
            ++_answers;
        }
        ::close(fd);
    }

    std::atomic<bool> _stop {false};
    std::atomic<qint64> _worstMicros {0};
    std::atomic<qint64> _answers {0};
    std::atomic<qint64> _failures {0};
    std::vector<std::thread> _threads;
};

// A call that got no HTTP answer leaves status 0, and a body that is not a JSON object leaves
// reply empty, so the checks on either fail instead of crashing.
struct Outcome {
    QJsonObject reply;
    int status = 0;
    qint64 elapsedMs = 0;
    qint64 peakKib = 0;
    qint64 readerWorstMs = 0;
    qint64 readerAnswers = 0;
};

class HostileUpstream : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The mail server comes first because the backend's settings need the path of its
        // certificate, which makes the proxy accept TLS connections to it.
        imap = new ImapServer();
        ASSERT_TRUE(imap->start());
        backend = new LocalBackend(QJsonObject {{u"proxy.call_timeout_ms"_s, callDeadlineMs},
            {u"proxy.extra_ca_file"_s, imap->certificateFile()}});
        ASSERT_TRUE(backend->start());
        reader = new BackendUser(backend->createUser(u"reader@example.com"_s));
        backend->personalWorkspace(*reader);
    }
    // Each test measures the server's memory from a fresh process (same data, same users):
    // what the sanitizer's quarantine kept from earlier tests is not this test's peak.
    void SetUp() override { ASSERT_TRUE(backend->restart()); }
    static void TearDownTestSuite()
    {
        // Reverse order of creation: the backend goes before the mail server whose certificate it
        // was configured with. The pointers are cleared so that nothing stale stays in the
        // statics.
        delete reader;
        delete backend;
        delete imap;
        reader = nullptr;
        backend = nullptr;
        imap = nullptr;
    }

    // Runs one proxy call while the readers read, watching the server's memory meanwhile.
    static Outcome call(const QString &function, const QJsonObject &body, const BackendUser &user)
    {
        return call(*backend, function, body, user);
    }
    // The readers run on threads of their own, while the request, the memory samples and the wait
    // share this thread's event loop. A server that stalls therefore cannot stop the sampling.
    static Outcome call(
        LocalBackend &server, const QString &function, const QJsonObject &body, const BackendUser &user)
    {
        Outcome outcome;
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(server.baseUrl() + u"/functions/v1/"_s + function));
        request.setRawHeader("apikey", server.anonKey().toLatin1());
        request.setRawHeader("Authorization", "Bearer " + user.accessToken.toLatin1());
        request.setRawHeader("Content-Type", "application/json");
        // At 63 s this lies beyond the longest time a test accepts, 38 s, so what ends a call is
        // the server's own deadline and not this client giving up first.
        request.setTransferTimeout(callDeadlineMs + 60000);
        // The shared reader is an account of the shared backend, so its token is meant for that
        // server; another server gets a user of its own here.
        const BackendUser readerHere = &server == backend ? *reader : server.createUser();
        server.personalWorkspace(readerHere);
        // Started before the clock and the request, so the readers are already at work when the
        // proxy call begins.
        Readers readers(server, readerHere.accessToken);
        QElapsedTimer timer;
        timer.start();
        QNetworkReply *reply = network.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout, [&] {
            outcome.peakKib = std::max(outcome.peakKib, residentKib(server.processId()));
        });
        // A sample every 25 ms can miss a shorter spike, so the peak is the highest value seen and
        // not a guaranteed maximum.
        sampler.start(25);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Taken before the readers are stopped: joining them can wait for their last answers,
        // which is not part of the call's time.
        outcome.elapsedMs = timer.elapsed();
        // One more sample after the answer gives a call that finished within the first 25 ms a
        // figure too.
        outcome.peakKib = std::max(outcome.peakKib, residentKib(server.processId()));
        // The counters are read after this join, so the numbers below are final and belong
        // together.
        readers.stop();
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.reply = QJsonDocument::fromJson(reply->readAll()).object();
        outcome.readerWorstMs = readers.worstMs();
        outcome.readerAnswers = readers.answers();
        EXPECT_EQ(readers.failures(), 0);
        delete reply;
        return outcome;
    }

    static void expectServerWell(const Outcome &outcome, const char *scenario)
    {
        expectServerWell(*backend, outcome, scenario, callDeadlineMs);
    }
    static void expectServerWell(LocalBackend &server, const Outcome &outcome, const char *scenario, int deadlineMs)
    {
        std::printf("[ figures  ] %s: answered in %lld ms, peak resident %lld MiB, readers' worst %lld ms over %lld "
                    "answers\n",
            scenario, outcome.elapsedMs, outcome.peakKib / 1024, outcome.readerWorstMs, outcome.readerAnswers);
        EXPECT_LT(outcome.elapsedMs, deadlineMs + replySlackMs) << scenario;
        EXPECT_LT(outcome.peakKib, residentLimitKib) << scenario;
        EXPECT_LT(outcome.readerWorstMs, readerLimitMs) << scenario;
        // Needed beside the limit on the worst wait: readers that never got an answer would leave
        // that figure at 0 and pass it.
        EXPECT_GT(outcome.readerAnswers, 0) << scenario;
        // Asked after the call has ended, so a process that answered and then died or hung is
        // noticed here.
        EXPECT_EQ(server.get(u"/_test/health"_s).status, 200) << scenario;
    }

    static QString calendarAccount(const BackendUser &user, quint16 port)
    {
        return kirt::testing::addCalendarAccount(*backend, user, backend->personalWorkspace(user),
            u"http://127.0.0.1:%1/cal/"_s.arg(port), u"alice"_s, u"secret"_s);
    }

    static Outcome fetchEvents(const RawServer::Scenario &scenario, const char *name)
    {
        // Declared first, so it is listening before the account stores its port and stays up until
        // the call and its checks are over.
        RawServer server(scenario);
        // A new user per scenario keeps accounts, and calls counted against a caller, from
        // carrying over to the next one.
        const BackendUser user = backend->createUser();
        const QString account = calendarAccount(user, server.port());
        const Outcome outcome = call(u"caldav-proxy"_s,
            {{u"action"_s, u"fetch_events"_s}, {u"accountId"_s, account}, {u"startDate"_s, windowStart},
                {u"endDate"_s, windowEnd}},
            user);
        expectServerWell(outcome, name);
        return outcome;
    }

    // The mail proxy's connection test against a raw server speaking plain IMAP.
    static Outcome testMail(const RawServer::Scenario &scenario, const char *name)
    {
        RawServer server(scenario);
        const BackendUser user = backend->createUser();
        // The connection settings and the password travel in the request itself, so no account has
        // to be stored beforehand.
        const Outcome outcome = call(u"email-proxy"_s,
            {{u"action"_s, u"test"_s}, {u"accountType"_s, u"imap"_s}, {u"host"_s, u"127.0.0.1"_s},
                {u"port"_s, server.port()}, {u"useSsl"_s, false}, {u"username"_s, u"alice"_s},
                {u"password"_s, u"secret"_s}},
            user);
        expectServerWell(outcome, name);
        return outcome;
    }

    static inline ImapServer *imap = nullptr;
    static inline LocalBackend *backend = nullptr;
    static inline BackendUser *reader = nullptr;
};

// detail may name alternatives ("a|b"): a bound that one machine meets by count and a slower
// one by time.
void expectFailure(const Outcome &outcome, const QString &code, const QString &detail, const char *scenario)
{
    // A failing upstream is reported inside a normal 200 reply: success is false, message holds
    // the code and detail the reason.
    EXPECT_EQ(outcome.status, 200) << scenario;
    // The default of true makes a reply without a success field fail this check instead of passing
    // as a reported failure.
    EXPECT_FALSE(outcome.reply[u"success"_s].toBool(true)) << scenario;
    EXPECT_EQ(outcome.reply[u"message"_s].toString(), code) << scenario;
    // Compares whole entries, not parts: "answer_too_large|deadline_exceeded" accepts either word,
    // but a longer detail that merely contains one of them fails.
    EXPECT_TRUE(detail.split(u'|').contains(outcome.reply[u"detail"_s].toString()))
        << scenario << ": " << outcome.reply[u"detail"_s].toString().toStdString();
}

TEST_F(HostileUpstream, CalendarServersThatStallOrFloodEndAtTheirLimits)
{
    struct Case {
        const char *name;
        RawServer::Scenario scenario;
        QString detail;
    };
    const QList<Case> cases {
        {"answer trickled a byte at a time", calendarServer([](int fd, RawServer &server) {
             if (!sendAll(fd, httpHead(207, calendarCollection.size())))
                 return;
             // At 300 ms a byte about ten bytes get through before the 3000 ms deadline. Something
             // arrives all the time, so a limit on silence alone would never end this; PROPFIND is
             // answered normally and the query is what stalls.
             for (const char byte : calendarCollection) {
                 if (!server.trickle(fd, QByteArray(1, byte), 300))
                     return;
             }
         }),
            u"deadline_exceeded"_s},
        {"endless answer without a length", [](int fd, RawServer &server) {
             readHttpRequest(fd);
             const QByteArray block(64 * 1024, 'x');
             if (!sendAll(fd, httpHead(207) + calendarCollection.left(60)))
                 return;
             // The 'x' blocks continue the attribute value cut open by left(60), so the parser
             // never sees a finished element. The loop ends when the proxy closes and the send
             // fails.
             while (!server.stopping() && sendAll(fd, block)) { }
         },
            u"answer_too_large|deadline_exceeded"_s},
        {"length beyond the cap", [](int fd, RawServer &) {
             readHttpRequest(fd);
             // Announces 60 MiB but sends 60 bytes and closes. The expected reason is
             // answer_too_large alone, so the refusal has to come from the announced length and
             // not from counting bytes.
             sendAll(fd, httpHead(207, 60LL * 1024 * 1024) + calendarCollection.left(60));
         },
            u"answer_too_large"_s},
        {"unclosed elements", [](int fd, RawServer &) {
             readHttpRequest(fd);
             QByteArray body = "<?xml version=\"1.0\"?><D:multistatus xmlns:D=\"DAV:\">";
             // An opening tag is 8 bytes, so 1 MiB holds about 131 000 elements, each nested in
             // the one before. The size is modest; the depth is what has to be refused.
             while (body.size() < 1024 * 1024)
                 body += "<D:prop>";
             sendAll(fd, httpHead(207, body.size()) + body);
         },
            u"answer_too_complex"_s},
        {"fifty secondly series", [] {
             QByteArray inside;
             // A secondly series has 86 400 starts in the one-day window, so fifty make 4.32
             // million. Here the fetch as a whole fails, whereas five such series are cut and
             // reported.
             for (int i = 0; i < 50; ++i) {
                 inside += event("every-second-" + QByteArray::number(i),
                     "DTSTART:20260302T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY\r\n");
             }
             return answersCalendars({calendar(inside)});
         }(),
            u"too_many_occurrences|expansion_time_exceeded"_s},
        {"rule that never matches", answersCalendars({calendar(event("never",
                                        "DTSTART:20200101T000000Z\r\nDURATION:PT1S\r\n"
                                        "RRULE:FREQ=SECONDLY;BYMONTH=2;BYMONTHDAY=30\r\n"))}),
            u"calendar_too_complex"_s},
    };
    for (const Case &test : cases) {
        const Outcome outcome = fetchEvents(test.scenario, test.name);
        expectFailure(outcome, u"conn_error"_s, test.detail, test.name);
    }
}

TEST_F(HostileUpstream, CalendarTextsThatWouldExplodeAreReadWithinBounds)
{
    // Nesting thousands deep is left out; the plain event beside it is read.
    QByteArray nested = "BEGIN:VCALENDAR\r\n";
    // The components are opened and never closed. They form a resource of their own, so the plain
    // event in the second resource shows that one bad text does not spoil the others.
    for (int i = 0; i < 100000; ++i)
        nested += "BEGIN:VEVENT\r\n";
    const Outcome deep = fetchEvents(answersCalendars({nested, plainEvent}), "components nested 100000 deep");
    ASSERT_TRUE(deep.reply[u"success"_s].toBool()) << QJsonDocument(deep.reply).toJson().toStdString();
    ASSERT_EQ(deep.reply[u"events"_s].toArray().size(), 1);
    EXPECT_EQ(deep.reply[u"events"_s][0][u"uid"_s].toString(), u"plain"_s);

    // A zone whose offsets "change" every minute since 1970 is read without that rule.
    const QByteArray zone = "BEGIN:VTIMEZONE\r\nTZID:Hostile/Minutes\r\nBEGIN:STANDARD\r\n"
                            "DTSTART:19700101T000000\r\nRRULE:FREQ=MINUTELY\r\nTZOFFSETFROM:+0100\r\n"
                            "TZOFFSETTO:+0100\r\nTZNAME:HM\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    const Outcome zoned = fetchEvents(answersCalendars({calendar(zone
                                          + event("zoned", "DTSTART;TZID=Hostile/Minutes:20260302T100000\r\n"
                                                           "DTEND;TZID=Hostile/Minutes:20260302T110000\r\n"))}),
        "time zone ruled every minute since 1970");
    ASSERT_TRUE(zoned.reply[u"success"_s].toBool()) << QJsonDocument(zoned.reply).toJson().toStdString();
    ASSERT_EQ(zoned.reply[u"events"_s].toArray().size(), 1);
    // 10:00 at +0100 is 09:00 UTC: the zone's offset must still apply although its rule is left
    // out. Ignoring the zone altogether would give 10:00.
    EXPECT_EQ(zoned.reply[u"events"_s][0][u"start_time"_s].toString(), u"2026-03-02T09:00:00Z"_s);

    // A minutely series begun in 1970 is expanded over the window only, every instance of it.
    const Outcome minutely = fetchEvents(answersCalendars({calendar(event("each-minute",
                                             "DTSTART:19700101T000000Z\r\nDURATION:PT30S\r\nRRULE:FREQ=MINUTELY\r\n"))}),
        "minutely series since 1970");
    ASSERT_TRUE(minutely.reply[u"success"_s].toBool()) << QJsonDocument(minutely.reply).toJson().toStdString();
    const QJsonArray instances = minutely.reply[u"events"_s].toArray();
    // The series has run for some 29.5 million minutes before the window, which must not be walked
    // or counted against a limit. Inside it lie 24 * 60 = 1440 starts: 00:00 is included, the
    // window's end is not, so the last is 23:59.
    ASSERT_EQ(instances.size(), 24 * 60);
    EXPECT_EQ(instances.first()[u"start_time"_s].toString(), u"2026-03-02T00:00:00Z"_s);
    EXPECT_EQ(instances.last()[u"start_time"_s].toString(), u"2026-03-02T23:59:00Z"_s);
    // An instance's uid is the series' uid, an underscore and its start in UTC, which tells the
    // instances of one series apart.
    EXPECT_EQ(instances.first()[u"uid"_s].toString(), u"each-minute_20260302T000000Z"_s);
}

// Runaway series are cut each at its own budget: the rest of the calendar still arrives, and
// the answer names the series that were cut.
TEST_F(HostileUpstream, RunawaySeriesAreCutWhileTheRestOfTheCalendarArrives)
{
    QByteArray inside;
    for (int i = 0; i < 5; ++i) {
        inside += event("every-second-" + QByteArray::number(i),
            "DTSTART:20260302T000000Z\r\nDURATION:PT1S\r\nRRULE:FREQ=SECONDLY\r\n");
    }
    // Added after the five runaway series, so it arrives only if they have not used up what is
    // left for the events behind them.
    inside += event("plain", "DTSTART:20260302T090000Z\r\nDTEND:20260302T100000Z\r\n");
    const Outcome outcome = fetchEvents(answersCalendars({calendar(inside)}), "five secondly series and one event");
    ASSERT_TRUE(outcome.reply[u"success"_s].toBool()) << QJsonDocument(outcome.reply).toJson().toStdString();
    bool plainArrived = false;
    // The whole list is searched because the cut series may contribute many instances before or
    // after this event.
    for (const QJsonValue item : outcome.reply[u"events"_s].toArray())
        plainArrived = plainArrived || item[u"uid"_s].toString() == u"plain"_s;
    EXPECT_TRUE(plainArrived) << outcome.reply[u"events"_s].toArray().size() << " events, cut: "
                              << QJsonDocument(outcome.reply[u"truncated_series"_s].toArray()).toJson().toStdString();
    const QJsonArray cut = outcome.reply[u"truncated_series"_s].toArray();
    // The cut series are named by their uid, and the count of five shows that none was shortened
    // silently.
    EXPECT_EQ(cut.size(), 5);
    EXPECT_TRUE(cut.contains(u"every-second-0"_s));
}

// A caller whose calendar server never answers fires many calls at once: past its share they
// are refused at once (429), and another caller's call against a healthy server runs at once
// instead of queueing behind them.
TEST_F(HostileUpstream, OneCallersHangingCalendarCallsLeaveOthersTheirShare)
{
    RawServer hanging([](int fd, RawServer &server) {
        // Accepts and reads, never answers; ends when the proxy gives up or the test ends.
        QByteArray ignored;
        // Reading and dropping the bytes keeps the connection healthy from the proxy's side, so
        // the missing answer is the only trouble. The 50 ms poll lets the loop notice the end of
        // the test.
        while (!server.stopping()) {
            pollfd waiting {fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) == 1) {
                char buffer[4096];
                if (::recv(fd, buffer, sizeof buffer, 0) <= 0)
                    return;
            }
        }
    });
    const BackendUser greedy = backend->createUser();
    const QString greedyAccount = calendarAccount(greedy, hanging.port());
    const QByteArray body = QJsonDocument(QJsonObject {{u"action"_s, u"fetch_events"_s},
                                              {u"accountId"_s, greedyAccount}, {u"startDate"_s, windowStart},
                                              {u"endDate"_s, windowEnd}})
                                .toJson(QJsonDocument::Compact);
    // Written by hand and sent over plain sockets because call() waits for its answer, while these
    // requests must all be pending together.
    const QByteArray request = "POST /functions/v1/caldav-proxy HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: "
        + backend->anonKey().toLatin1() + "\r\nAuthorization: Bearer " + greedy.accessToken.toLatin1()
        + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
        + body;
    constexpr int greedyCalls = 40;
    std::vector<int> sockets;
    // Nothing is read in this loop: the answers, refusals included, wait in the sockets' buffers
    // until they are counted at the end.
    for (int i = 0; i < greedyCalls; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(backend->port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ASSERT_TRUE(sendAll(fd, request));
        sockets.push_back(fd);
    }

    // The other caller's account points to a server that answers at once, so any delay in its
    // fetch comes from the backend and not from the upstream.
    RawServer healthy(answersCalendars({plainEvent}));
    const BackendUser other = backend->createUser();
    const QString otherAccount = calendarAccount(other, healthy.port());
    const Outcome outcome = call(u"caldav-proxy"_s,
        {{u"action"_s, u"fetch_events"_s}, {u"accountId"_s, otherAccount}, {u"startDate"_s, windowStart},
            {u"endDate"_s, windowEnd}},
        other);
    std::printf("[ figures  ] another caller's fetch beside %d hanging ones: %lld ms\n", greedyCalls, outcome.elapsedMs);
    EXPECT_TRUE(outcome.reply[u"success"_s].toBool()) << QJsonDocument(outcome.reply).toJson().toStdString();
    // Well below the 3000 ms deadline: a fetch queued behind the hanging calls could wait until
    // they time out and would miss this bound.
    EXPECT_LT(outcome.elapsedMs, 1000);

    // Those past the share were refused without waiting for the hanging server.
    int refused = 0;
    for (const int fd : sockets) {
        QByteArray answer;
        // A refusal was sent long before, so 200 ms is enough and one read holds the status line.
        // Calls that were let in and ended at their deadline answer differently and are not
        // counted.
        if (receiveSome(fd, answer, 200) && answer.startsWith("HTTP/1.1 429"))
            ++refused;
        ::close(fd);
    }
    // At least 32 of the 40 must have been refused, which leaves room for a share of up to 8 calls
    // running at once.
    EXPECT_GE(refused, greedyCalls - 8);
}

TEST_F(HostileUpstream, MailServersThatStallOrFloodEndAtTheirLimits)
{
    struct Case {
        const char *name;
        RawServer::Scenario scenario;
        QString detail;
    };
    // Each server greets (or starts to) and answers the proxy's first command its own way.
    const auto answering = [](QByteArray greeting, std::function<void(int, RawServer &)> answer) {
        return [greeting, answer](int fd, RawServer &server) {
            if (!sendAll(fd, greeting))
                return;
            QByteArray command;
            // Waits for one full command line but does not look at its tag. None of the answers
            // below contains a tagged completion, so the proxy's command stays unfinished and a
            // limit has to end it.
            while (!command.contains('\n')) {
                if (!receiveSome(fd, command, 5000))
                    return;
            }
            answer(fd, server);
        };
    };
    const auto flood = [](const QByteArray &start, const QByteArray &repeated) {
        return [start, repeated](int fd, RawServer &server) {
            QByteArray block;
            // Made of whole repeats, so lines are not cut where blocks meet: the 17 bytes of "* OK
            // still here\r\n" give 3856 lines, or 65 552 bytes.
            while (block.size() < 64 * 1024)
                block += repeated;
            // An empty start passes straight through, since sendAll succeeds on empty input; the
            // endless untagged lines use it that way.
            if (!sendAll(fd, start))
                return;
            while (!server.stopping() && sendAll(fd, block)) { }
        };
    };
    const QList<Case> cases {
        {"endless greeting line", flood("* OK ", "a"), u"line_too_long"_s},
        {"greeting trickled a byte at a time", [](int fd, RawServer &server) {
             // The greeting has 42 bytes with its line end, so at 300 ms each it would take 12.6
             // s, far past the 3 s deadline.
             for (const char byte : QByteArray("* OK ready, almost, nearly, any time now\r\n")) {
                 if (!server.trickle(fd, QByteArray(1, byte), 300))
                     return;
             }
         },
            u"deadline_exceeded"_s},
        {"endless untagged lines", answering("* OK ready\r\n", flood({}, "* OK still here\r\n")),
            u"answer_too_large|deadline_exceeded"_s},
        {"literal of 200 MB", answering("* OK ready\r\n", flood("* CAPABILITY {200000000}\r\n", "x")),
            u"literal_too_large"_s},
        {"lists nested 100000 deep", answering("* OK ready\r\n", flood("* CAPABILITY ", "(")),
            u"nesting_too_deep"_s},
        {"answer trickled a byte at a time", answering("* OK ready\r\n", [](int fd, RawServer &server) {
             // The pieces would go on for 300 s without ever ending the line. Each comes soon
             // after the last, so the deadline for the whole call has to stop it, not a limit on
             // one read.
             for (int i = 0; i < 1000; ++i) {
                 if (!server.trickle(fd, "* ", 300))
                     return;
             }
         }),
            u"deadline_exceeded"_s},
    };
    for (const Case &test : cases) {
        const Outcome outcome = testMail(test.scenario, test.name);
        expectFailure(outcome, u"conn_error"_s, test.detail, test.name);
    }
}

TEST_F(HostileUpstream, HostileMailIsReadWithinBounds)
{
    // Reading these mails is real work (a sanitised build on a busy machine takes seconds):
    // this server gives the calls a longer deadline, so that the bounds are what ends them.
    constexpr int patientDeadlineMs = 30000;
    LocalBackend patient(QJsonObject {{u"proxy.call_timeout_ms"_s, patientDeadlineMs},
        {u"proxy.extra_ca_file"_s, imap->certificateFile()}});
    ASSERT_TRUE(patient.start());
    // Hides the fixture's static of the same name, so the set-up below goes to this server. The
    // short forms of call() and expectServerWell() would still use the shared one, which is why
    // patient is passed to them explicitly.
    LocalBackend *const backend = &patient;
    const BackendUser user = backend->createUser();
    const QString account = u"mail-hostile"_s;
    // The row holds the address and user name but no password; that is stored separately through
    // set_account_secret below, and the fetch needs both.
    const QJsonObject row {{u"id"_s, account}, {u"workspace_id"_s, backend->personalWorkspace(user)},
        {u"name"_s, account}, {u"email_address"_s, u"alice@example.org"_s}, {u"server_host"_s, u"localhost"_s},
        {u"server_port"_s, imap->tlsPort()}, {u"use_ssl"_s, true}, {u"username"_s, imap->user()}};
    ASSERT_EQ(backend->post(u"/rest/v1/email_accounts"_s, row, user.accessToken).status, 201);
    ASSERT_EQ(backend
                  ->rpc(u"set_account_secret"_s,
                      {{u"p_kind"_s, u"email"_s}, {u"p_account_id"_s, account}, {u"p_secret"_s, imap->password()}},
                      user.accessToken)
                  .status,
        200);

    // A fixed base instead of the current time keeps runs alike. The four mails follow 60, 120,
    // 180 and 240 s after it, so their times differ and rise in order of delivery.
    const QDateTime received = QDateTime::fromSecsSinceEpoch(1767225600);
    // Multiparts nested 5000 deep.
    QByteArray nested = "From: Deep <deep@example.org>\r\nTo: alice@example.org\r\nSubject: Deep\r\n"
                        "MIME-Version: 1.0\r\n";
    // A level names its boundary in its header and opens it at once, and what follows are the next
    // level's headers. No boundary is ever closed, so the text "bottom" lies 5000 levels down.
    for (int i = 0; i < 5000; ++i)
        nested += "Content-Type: multipart/mixed; boundary=\"b" + QByteArray::number(i) + "\"\r\n\r\n--b"
            + QByteArray::number(i) + "\r\n";
    nested += "Content-Type: text/plain\r\n\r\nbottom\r\n";
    imap->deliver(nested, received.addSecs(60));
    // 640 KB of HTML whose scripts and anchors never close.
    mail::Sample scripts;
    scripts.subject = "Scripts";
    QString html = u"<p>Visible start</p>"_s;
    while (html.size() < 640 * 1024)
        html += u"<a href=\"https://example.org/x\">x <script>var a = 1;"_s;
    scripts.html = html;
    imap->deliver(mail::compose(scripts), received.addSecs(120));
    // 40 000 anchors, each closed.
    mail::Sample anchors;
    anchors.subject = "Anchors";
    QString linked;
    for (int i = 0; i < 40000; ++i)
        linked += u"<a href=\"https://example.org/%1\">link %1</a> "_s.arg(i);
    anchors.html = linked;
    imap->deliver(mail::compose(anchors), received.addSecs(180));
    // A message larger than an inbox row reads.
    mail::Sample large;
    large.subject = "Large";
    large.plain = u"Large start "_s + QString(6 * 1024 * 1024, u'y');
    imap->deliver(mail::compose(large), received.addSecs(240));

    // The limit of 10 leaves room for all four mails, so one that is missing was lost in reading
    // and not cut off by the count.
    const Outcome inbox = call(patient, u"email-proxy"_s,
        {{u"action"_s, u"fetch_inbox"_s}, {u"accountId"_s, account}, {u"limit"_s, 10}, {u"knownIds"_s, QJsonArray {}}},
        user);
    expectServerWell(patient, inbox, "hostile mails in the inbox", patientDeadlineMs);
    // Just the first 400 bytes are printed, since a reply carrying these bodies can be very long.
    ASSERT_TRUE(inbox.reply[u"success"_s].toBool()) << QJsonDocument(inbox.reply).toJson().left(400).toStdString();
    QHash<QString, QJsonObject> bySubject;
    for (const QJsonValue &message : inbox.reply[u"messages"_s].toArray())
        bySubject.insert(message[u"subject"_s].toString(), message.toObject());
    // A later mail with the same subject would replace an earlier one in the hash, so a size of
    // four shows that all four distinct mails came through.
    ASSERT_EQ(bySubject.size(), 4);
    EXPECT_TRUE(bySubject[u"Deep"_s][u"truncated"_s].toBool());
    // The nested parts are given up, but the message's own headers must still be read.
    EXPECT_EQ(bySubject[u"Deep"_s][u"sender_email"_s].toString(), u"deep@example.org"_s);
    EXPECT_TRUE(bySubject[u"Scripts"_s][u"body_text"_s].toString().startsWith(u"Visible start"_s));
    EXPECT_TRUE(bySubject[u"Anchors"_s][u"body_text"_s].toString().startsWith(u"link 0 link 1"_s));
    EXPECT_TRUE(bySubject[u"Large"_s][u"truncated"_s].toBool());
    EXPECT_TRUE(bySubject[u"Large"_s][u"body_text"_s].toString().startsWith(u"Large start yyy"_s));
    // The body of over 6 million characters is handed out as exactly 100 000, counting the "Large
    // start " at its beginning.
    EXPECT_EQ(bySubject[u"Large"_s][u"body_text"_s].toString().size(), 100000);
    // The field is missing altogether when nothing was cut, so this looks for its absence and not
    // for false.
    EXPECT_FALSE(bySubject[u"Scripts"_s].contains(u"truncated"_s));

    // Uses the id from the inbox reply, so it depends on the fetch above having found the mail.
    const Outcome described = call(patient, u"email-proxy"_s,
        {{u"action"_s, u"describe_message"_s}, {u"accountId"_s, account},
            {u"messageId"_s, bySubject[u"Anchors"_s][u"id"_s].toString()}},
        user);
    expectServerWell(patient, described, "describing 40 000 anchors", patientDeadlineMs);
    const QJsonArray links = described.reply[u"links"_s].toArray();
    // The list stops at 100 of the 40 000 links and keeps the first ones in order: numbering
    // starts at 0, so the last entry is link 99.
    ASSERT_EQ(links.size(), 100);
    EXPECT_EQ(links[99][u"url"_s].toString(), u"https://example.org/99"_s);
    EXPECT_EQ(links[99][u"text"_s].toString(), u"link 99"_s);
}

} // namespace
