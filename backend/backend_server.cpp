#include "backend_server.h"

#include "backend_context.h"
#include "dispatch.h"
#include "http_framing.h"
#include "http_message.h"
#include "jwt.h"
#include "outbound_http.h"
#include "server_config.h"

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QPointer>
#include <QQueue>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <bit>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace kirt::backend {


namespace {

// Takes the connections on the listening socket and passes each to the server, which picks the
// connection thread that serves it.
class AcceptingServer : public QTcpServer {
public:
    AcceptingServer(std::function<void(qintptr)> handOff, QObject *parent) :
        QTcpServer(parent),
        _handOff(std::move(handOff))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override { _handOff(descriptor); }

private:
    std::function<void(qintptr)> _handOff;
};


QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 406:
        return "Not Acceptable";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 415:
        return "Unsupported Media Type";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Paths whose query strings carry credentials are logged without them.
QString loggedPath(const HttpRequest &request)
{
    if (request.path.startsWith(u"/auth/v1/") || request.path.startsWith(u"/storage/v1/object/sign/")
        || request.rawQuery.isEmpty())
        return request.path;
    return request.path + u'?' + QString::fromUtf8(request.rawQuery);
}

// The calendar and mail proxies wait on servers elsewhere; they run on threads of their own.
bool waitsOnOtherServers(const QString &path)
{
    return path == u"/functions/v1/caldav-proxy" || path == u"/functions/v1/email-proxy";
}

// Room for the recursive parsers of the proxies' answers (whose nesting is bounded anyway).
constexpr uint workerStackBytes = 8 * 1024 * 1024;

// Replies up to this size leave in one write with their head.
constexpr qsizetype smallBodyBytes = 64 * 1024;

} // namespace

namespace {

// What a connection's reply is made of: the head and, apart from it so that a large one is
// never copied, the body.
struct ReplyBytes {
    QByteArray head;
    QByteArray body;
    bool close = false;
};

ReplyBytes replyBytes(const HttpRequest &request, const HttpResponse &response)
{
    ReplyBytes reply;
    QByteArray &out = reply.head;
    out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    const bool noBody = response.status == 204 || response.status == 304 || request.method == "HEAD";
    if (!noBody || request.method == "HEAD")
        out += "Content-Length: " + QByteArray::number(noBody && request.method != "HEAD" ? 0 : response.body.size())
            + "\r\n";
    reply.close = request.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    if (reply.close)
        out += "Connection: close\r\n";
    out += "\r\n";
    if (!noBody && !response.body.isEmpty()) {
        // A small body goes with its head in one piece.
        if (response.body.size() <= smallBodyBytes)
            out += response.body;
        else
            reply.body = response.body;
    }
    return reply;
}

// Sends as much of the two pieces as the socket takes now, without waiting; the bytes it did
// not take are returned. Nullopt when the connection is broken.
std::optional<QByteArray> sendNow(int fd, const QByteArray &head, const QByteArray &body)
{
    iovec pieces[2] = {{const_cast<char *>(head.constData()), size_t(head.size())},
        {const_cast<char *>(body.constData()), size_t(body.size())}};
    msghdr message {};
    message.msg_iov = pieces;
    message.msg_iovlen = body.isEmpty() ? 1 : 2;
    ssize_t sent = -1;
    do {
        sent = ::sendmsg(fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
        return std::nullopt;
    const qsizetype done = std::max<qsizetype>(0, sent);
    if (done >= head.size())
        return body.mid(done - head.size());
    return head.mid(done) + body;
}

} // namespace

// The worker threads of one kind of request. A worker that has nothing to do marks itself idle
// in a bit mask and sleeps on its own wake-up; a request goes straight to an idle worker it
// claims from the mask. Only when none is idle and every thread runs does a request wait in the
// shared queue, which the workers look at before they go idle. So the connection threads and the
// workers do not queue behind one lock for every request (a shared pool's lock was where they
// queued under load). Threads start as they are needed, up to the maximum, and stay.
class WorkerPool {
public:
    WorkerPool(int maxThreads, const QString &name) : _max(std::clamp(maxThreads, 1, maxWorkers)), _name(name) { }
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    ~WorkerPool() { shutdown(); }

    // Drops the waiting work, lets the running work finish and ends the threads. Once it
    // returns no worker runs any more, so nothing a job reaches can still be in use.
    void shutdown()
    {
        int count = 0;
        {
            const std::lock_guard locker(_mutex);
            if (_joined)
                return;
            _joined = true;
            _stopping = true;
            _queue.clear();
            _queued = 0;
            count = _count;
        }
        for (int i = 0; i < count; ++i) {
            Worker &worker = *_workers[i];
            {
                const std::lock_guard locker(worker.mutex);
                worker.stop = true;
            }
            worker.wake.notify_one();
        }
        for (int i = 0; i < count; ++i) {
            _workers[i]->thread->wait();
            delete _workers[i]->thread;
            _workers[i]->thread = nullptr;
        }
    }

    // Work waits in the queue for a worker.
    bool hasWaiting() const { return _queued.load() > 0; }

    void start(std::function<void()> job)
    {
        if (deliverToIdle(job))
            return;
        {
            const std::lock_guard locker(_mutex);
            if (_stopping)
                return;
            if (_count < _max) {
                startWorker(std::move(job));
                return;
            }
            _queue.push_back(std::move(job));
            ++_queued;
        }
        // A worker may have gone idle after the mask was read but before it could see the
        // queued work: one of the idle ones is woken to take it. (Both sides change one atomic,
        // then read the other, in one total order: at least one of them sees the other.)
        std::function<void()> look;
        deliverToIdle(look);
    }

private:
    static constexpr int maxWorkers = 64;

    struct Worker {
        QThread *thread = nullptr;
        quint64 bit = 0;
        std::mutex mutex;
        std::condition_variable wake;
        std::function<void()> job;
        bool delivered = false;
        bool stop = false;
    };

    // Claims an idle worker and hands it the job (an empty one sends it to the queue); the job
    // is left as it was when no worker is idle.
    bool deliverToIdle(std::function<void()> &job)
    {
        quint64 idle = _idle.load();
        while (idle != 0) {
            const int index = std::countr_zero(idle);
            const quint64 bit = quint64(1) << index;
            if (!_idle.compare_exchange_weak(idle, idle & ~bit))
                continue;
            Worker &worker = *_workers[index];
            {
                const std::lock_guard locker(worker.mutex);
                worker.job = std::move(job);
                worker.delivered = true;
            }
            worker.wake.notify_one();
            return true;
        }
        return false;
    }

    // Under _mutex.
    void startWorker(std::function<void()> first)
    {
        const int index = _count++;
        auto *worker = new Worker;
        worker->bit = quint64(1) << index;
        _workers[index].reset(worker);
        worker->thread = QThread::create([this, worker, first = std::move(first)]() mutable { loop(*worker, std::move(first)); });
        worker->thread->setObjectName(u"%1-%2"_s.arg(_name).arg(index));
        // The parsers of the proxies' answers recurse; the stack is not left to the platform.
        worker->thread->setStackSize(workerStackBytes);
        worker->thread->start();
    }

    std::function<void()> takeQueued()
    {
        if (_queued.load() == 0)
            return {};
        const std::lock_guard locker(_mutex);
        if (_queue.empty())
            return {};
        std::function<void()> job = std::move(_queue.front());
        _queue.pop_front();
        --_queued;
        return job;
    }

    void loop(Worker &worker, std::function<void()> job)
    {
        for (;;) {
            if (job) {
                job();
                job = nullptr;
            }
            job = takeQueued();
            if (job)
                continue;
            _idle.fetch_or(worker.bit);
            if (_queued.load() > 0 && (_idle.fetch_and(~worker.bit) & worker.bit) != 0) {
                // Still unclaimed: it takes the queued work itself.
                continue;
            }
            std::unique_lock locker(worker.mutex);
            worker.wake.wait(locker, [&worker] { return worker.delivered || worker.stop; });
            if (worker.delivered) {
                // Claimed: the job given, or (empty) a look at the queue.
                job = std::move(worker.job);
                worker.job = nullptr;
                worker.delivered = false;
                continue;
            }
            return;
        }
    }

    const int _max;
    const QString _name;
    std::unique_ptr<Worker> _workers[maxWorkers];
    std::atomic<quint64> _idle {0};
    std::atomic<qsizetype> _queued {0};
    std::mutex _mutex;
    std::deque<std::function<void()>> _queue;
    int _count = 0;
    bool _stopping = false;
    bool _joined = false;
};


namespace {

// What the connection layer allows each connection and all of them together. Every value comes
// from the configuration ("server.*"), with these defaults; BACKEND.md lists them with their
// answers.
struct ConnectionLimits {
    qsizetype headBytes = 16 * 1024;              // 431, then closed
    qint64 headTimeoutMs = 10000;                 // a head not whole by then: closed
    qint64 bodyTimeoutMs = 60000;                 // a body not whole by then: closed
    qint64 idleTimeoutMs = 60000;                 // keep-alive without a request: closed
    qint64 writeTimeoutMs = 60000;                // unsent replies with no progress: closed
    qint64 bufferedBytes = 64 * 1024 * 1024;      // request bodies held by all: 503, closed
    qint64 connectionBufferedBytes = 12 * 1024 * 1024; // bodies queued on one connection: reading pauses
    int pipelined = 16;                           // requests queued on one connection: reading pauses
    qint64 unsentBytes = 1024 * 1024;             // unsent replies of one connection: next request waits
    int connections = 1024;                       // in all; the oldest idle one gives way, else 503
    int connectionsPerAddress = 128;              // per client address: 503
    int userRunning = 0;                          // requests of one caller running at once (0: derived)
    int userQueued = 256;                         // requests of one caller waiting: 429
    int proxyUserRunning = 2;                     // proxy calls of one caller running at once
    int proxyUserQueued = 4;                      // proxy calls of one caller waiting: 429
};

// Keeps the descriptors for the listener, the database and the proxies: each plain connection
// holds two (its socket and the workers' copy), so connections are capped below what the
// process may open.
int connectionsWithinDescriptors(int wanted)
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return wanted;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    constexpr rlim_t reserved = 256;
    if (limit.rlim_cur == RLIM_INFINITY)
        return wanted;
    const qint64 room = limit.rlim_cur > reserved ? qint64((limit.rlim_cur - reserved) / 2) : 16;
    return int(std::clamp<qint64>(room, 16, wanted));
}

// The bytes of request bodies that the whole process holds: a body is counted as it arrives and
// let go when its request has been answered.
class ByteBudget {
public:
    explicit ByteBudget(qint64 limit) : _limit(limit) { }
    bool take(qint64 bytes)
    {
        qint64 used = _used.load();
        do {
            if (used + bytes > _limit)
                return false;
        } while (!_used.compare_exchange_weak(used, used + bytes));
        return true;
    }
    void give(qint64 bytes) { _used.fetch_sub(bytes); }

private:
    const qint64 _limit;
    std::atomic<qint64> _used {0};
};

// A share of the budget; given back when the last holder lets go.
class BudgetHold {
public:
    explicit BudgetHold(ByteBudget &budget) : _budget(budget) { }
    ~BudgetHold() { _budget.give(_bytes); }
    BudgetHold(const BudgetHold &) = delete;
    BudgetHold &operator=(const BudgetHold &) = delete;
    bool growTo(qint64 bytes)
    {
        if (bytes <= _bytes)
            return true;
        if (!_budget.take(bytes - _bytes))
            return false;
        _bytes = bytes;
        return true;
    }
    qint64 bytes() const { return _bytes; }

private:
    ByteBudget &_budget;
    qint64 _bytes = 0;
};

// Shares one pool's workers fairly among callers. A caller (a token, or a client address without
// one) runs at most perKey requests at once and queues the rest, up to a bound (further ones are
// refused at once); a worker that ends a request takes the next one of the callers in turn, so
// one caller with many connections waits behind the others instead of in front of them.
class FairGate {
public:
    struct Job {
        QByteArray key;
        std::function<void()> run;
    };
    enum class Admission { Run, Queued, Refused };

    FairGate(int total, int perKey, int perKeyQueued) :
        _total(std::max(1, total)), _perKey(std::clamp(perKey, 1, _total)), _perKeyQueued(perKeyQueued)
    {
    }

    Admission submit(const QByteArray &key, std::function<void()> &run)
    {
        const std::lock_guard locker(_mutex);
        if (_stopped)
            return Admission::Refused;
        Entry &entry = _entries[key];
        if (entry.waiting.empty() && entry.running < _perKey && _running < _total) {
            ++entry.running;
            ++_running;
            return Admission::Run;
        }
        if (qsizetype(entry.waiting.size()) >= _perKeyQueued) {
            if (entry.running == 0 && entry.waiting.empty())
                _entries.remove(key);
            return Admission::Refused;
        }
        if (entry.waiting.empty())
            _turns.push_back(key);
        entry.waiting.push_back(std::move(run));
        return Admission::Queued;
    }

    // The caller's request ended: the next request to run in its place, if any.
    Job finish(const QByteArray &key)
    {
        const std::lock_guard locker(_mutex);
        --_running;
        const auto found = _entries.find(key);
        if (found != _entries.end()) {
            --found->running;
            if (found->running == 0 && found->waiting.empty())
                _entries.erase(found);
        }
        if (_stopped)
            return {};
        for (qsizetype i = 0, n = qsizetype(_turns.size()); i < n; ++i) {
            QByteArray next = std::move(_turns.front());
            _turns.pop_front();
            Entry &entry = _entries[next];
            if (entry.running >= _perKey) {
                _turns.push_back(std::move(next));
                continue;
            }
            Job job {next, std::move(entry.waiting.front())};
            entry.waiting.pop_front();
            if (!entry.waiting.empty())
                _turns.push_back(next);
            ++entry.running;
            ++_running;
            return job;
        }
        return {};
    }

    // Drops what waits; no request starts any more.
    void stop()
    {
        const std::lock_guard locker(_mutex);
        _stopped = true;
        for (Entry &entry : _entries)
            entry.waiting.clear();
        _turns.clear();
    }

private:
    struct Entry {
        int running = 0;
        std::deque<std::function<void()>> waiting;
    };
    const int _total;
    const int _perKey;
    const int _perKeyQueued;
    std::mutex _mutex;
    QHash<QByteArray, Entry> _entries;
    std::deque<QByteArray> _turns;
    int _running = 0;
    bool _stopped = false;
};

// Whose share a request counts against: the bearer token (the holder of a token is the only one
// who can spend its share), or the client address for calls with the anonymous key or none.
// The caller whose share a request uses: the user a token verifies as, so that one user's many
// sign-ins share one share; a client address for calls without a user, and for tokens that do
// not verify, which a client could otherwise make up afresh for every request.
QByteArray shareKey(const HttpRequest &request, const QByteArray &secret)
{
    QByteArray token = request.header("authorization");
    if (token.startsWith("Bearer ") || token.startsWith("bearer "))
        token = token.mid(7).trimmed();
    if (!token.isEmpty() && token != request.header("apikey")) {
        const std::optional<QJsonObject> claims = jwt::verify(QString::fromLatin1(token), secret);
        const QString user = claims ? claims->value(u"sub"_s).toString() : QString();
        if (!user.isEmpty())
            return "user:" + user.toUtf8();
    }
    return "addr:" + request.remote.toString().toLatin1();
}

QByteArray knownMethod(const QByteArray &method)
{
    static const QByteArray known[] = {"GET", "PUT", "DELETE", "POST", "HEAD", "OPTIONS", "PATCH"};
    for (const QByteArray &name : known) {
        if (method == name)
            return name;
    }
    return "UNKNOWN";
}

HttpResponse connectionRefusal(int status, const char *message)
{
    HttpResponse response = HttpResponse::json(status, QJsonObject {{u"message"_s, QString::fromLatin1(message)}});
    return response;
}

// Sends a short refusal on a connection that is not served at all, without waiting, and closes it.
void refuseDescriptor(int fd)
{
    static const char reply[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
                                "Retry-After: 1\r\nConnection: close\r\nContent-Length: 36\r\n\r\n"
                                "{\"message\":\"too_many_connections\"}\r\n";
    ssize_t ignored = ::send(fd, reply, sizeof reply - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
    (void)ignored;
    ::close(fd);
}

QByteArray peerKey(int fd)
{
    sockaddr_storage address {};
    socklen_t length = sizeof address;
    if (::getpeername(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return {};
    QHostAddress host(reinterpret_cast<const sockaddr *>(&address));
    // An IPv4 peer on a dual-stack socket counts as that IPv4 address.
    bool isV4 = false;
    const quint32 v4 = host.toIPv4Address(&isV4);
    if (isV4)
        host = QHostAddress(v4);
    return host.toString().toLatin1();
}

} // namespace

// What the server shares with its connection threads and workers about limits.
struct BackendServer::Guards {
    ConnectionLimits limits;
    ByteBudget budget {limits.bufferedBytes};
    std::unique_ptr<FairGate> requestGate;
    std::unique_ptr<FairGate> proxyGate;
    QMutex addressMutex;
    QHash<QByteArray, int> perAddress;

    explicit Guards(const ConnectionLimits &given) : limits(given), budget(given.bufferedBytes) { }

    bool admitAddress(const QByteArray &key)
    {
        const QMutexLocker locker(&addressMutex);
        int &count = perAddress[key];
        if (count >= limits.connectionsPerAddress)
            return false;
        ++count;
        return true;
    }
    void releaseAddress(const QByteArray &key)
    {
        const QMutexLocker locker(&addressMutex);
        const auto found = perAddress.find(key);
        if (found != perAddress.end() && --*found <= 0)
            perAddress.erase(found);
    }
};

// What a connection's worker and its connection thread share. A plain connection's reply leaves
// from the worker that made it, through a descriptor of the connection's own (a copy of the
// socket's, closed only here, so it can never name another connection): the connection thread
// is not woken for every reply. Whatever the socket does not take at once, every reply of a
// TLS connection, and every reply behind one still queued on the connection thread goes through
// the socket on the connection thread, in order.
struct ConnectionChannel {
    struct Pending {
        HttpRequest request;
        qint64 receivedAtMs = 0;
        QByteArray shareKey;
        // The body's share of the process's budget, given back once the request is answered.
        std::shared_ptr<BudgetHold> hold;
        // Answered with this instead of running (refusals of the connection layer).
        std::optional<HttpResponse> refusal;
        bool closeAfter = false;
    };

    QMutex mutex;
    int fd = -1; // the copy; -1 for a TLS connection and once the connection is gone
    bool open = true;
    bool busy = false; // a request of this connection is running
    QQueue<Pending> waiting; // pipelined requests behind it
    qint64 waitingBodyBytes = 0;
    int handedOver = 0; // replies given to the connection thread that have not left yet
    qint64 handedOverBytes = 0; // their bytes
    qint64 socketBacklog = 0; // bytes the socket holds unsent (as the connection thread last saw)
    // Connection thread only: replies written to the socket that it has not yet sent whole.
    int inSocket = 0;
    // A worker is sending through the copy outside the lock; the copy is then closed by that
    // worker once it is done, so that its number is never reused under it.
    bool sending = false;
    // The connection thread stopped reading this connection until its queue or output shrinks.
    bool readPaused = false;
    // When a request of this connection was last answered.
    qint64 lastAnsweredMs = 0;

    qint64 unsent() const { return handedOverBytes + socketBacklog; }

    void closeCopy()
    {
        const QMutexLocker locker(&mutex);
        open = false;
        if (fd >= 0 && !sending)
            ::close(fd);
        fd = -1;
    }
};

// One connection thread: reads its connections' requests through the strict reader, hands them
// to the worker pools and writes the replies the workers leave to it, on its own thread. It
// keeps every connection within its limits: head and body sizes, time-outs, queued requests and
// unsent replies.
class HttpFront : public QObject {
public:
    explicit HttpFront(BackendServer &owner, int maxConnections) : _owner(owner), _maxConnections(maxConnections) { }
    ~HttpFront() override
    {
        for (auto it = _connections.begin(); it != _connections.end(); ++it) {
            it.value()->channel->closeCopy();
            _owner._guards->releaseAddress(it.value()->addressKey);
        }
        _connections.clear();
    }

    bool attach()
    {
        _sweep = new QTimer(this);
        const ConnectionLimits &limits = _owner._guards->limits;
        const qint64 shortest = std::min({limits.headTimeoutMs, limits.bodyTimeoutMs, limits.idleTimeoutMs,
            limits.writeTimeoutMs});
        _sweep->setInterval(int(std::clamp<qint64>(shortest / 4, 10, 1000)));
        connect(_sweep, &QTimer::timeout, this, [this] { sweep(); });
        _sweep->start();
        return true;
    }

    void adopt(qintptr descriptor, const QByteArray &addressKey);

    // No request starts any more; the running ones still write their replies.
    void stop() { _stopping = true; }

private:
    using Pending = ConnectionChannel::Pending;
    enum class Phase { Fresh, Idle, Head, Body, Closing };
    struct Connection {
        QTcpSocket *socket = nullptr;
        std::shared_ptr<ConnectionChannel> channel;
        std::unique_ptr<RequestReader> reader;
        QByteArray inbox;
        Phase phase = Phase::Fresh;
        qint64 phaseSinceMs = 0;
        qint64 lastWriteMs = 0;
        QByteArray addressKey;
        Pending pending; // the request whose body is being read
        qint64 bodyLimit = 0;
        qint64 discarded = 0; // bytes thrown away while closing
        bool closeSent = false; // the closing reply is in the socket
    };

    void serve(QTcpSocket *socket, const QByteArray &addressKey);
    void pump(QTcpSocket *socket);
    void readRequests(Connection &connection);
    void headReady(Connection &connection);
    void requestDone(Connection &connection);
    // Answers with a refusal in order behind what the connection already asked, then closes it.
    void refuse(Connection &connection, HttpResponse response);
    void deliver(Connection &connection, Pending pending);
    void sweep();
    bool evictIdle();
    void drop(QTcpSocket *socket);
    void onWritten(QTcpSocket *socket);

    // On a worker: runs the request, sends its reply and starts the connection's next one.
    void run(const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending);
    // One request of run(): the connection's next request, if it may start now.
    std::optional<Pending> answer(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending &pending);
    void startRequest(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending);
    // On the connection thread: writes what a worker could not send.
    void writeHandedOver(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const ReplyBytes &reply);
    void resumeLater(QTcpSocket *socket);

    BackendServer &_owner;
    const int _maxConnections;
    QTimer *_sweep = nullptr;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> _connections;
    std::atomic<bool> _stopping {false};
};

void HttpFront::adopt(qintptr descriptor, const QByteArray &addressKey)
{
    if (_stopping || (_connections.size() >= _maxConnections && !evictIdle())) {
        refuseDescriptor(int(descriptor));
        _owner._guards->releaseAddress(addressKey);
        return;
    }
    const QSslConfiguration *tls = _owner._tls.get();
    QSslSocket *secure = tls ? new QSslSocket(this) : nullptr;
    QTcpSocket *socket = secure ? secure : new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(int(descriptor));
        _owner._guards->releaseAddress(addressKey);
        return;
    }
    // An answer leaves as a head and a body; neither may wait for the peer's acknowledgement.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Qt reads no more of a connection than this ahead of the reader.
    socket->setReadBufferSize(64 * 1024);
    serve(socket, addressKey);
    if (secure) {
        // The connection is read once it is encrypted; the head time-out covers the handshake.
        secure->setSslConfiguration(*tls);
        connect(secure, &QSslSocket::encrypted, this, [this, secure] { pump(secure); });
        secure->startServerEncryption();
    }
}

void HttpFront::serve(QTcpSocket *socket, const QByteArray &addressKey)
{
    auto connection = std::make_shared<Connection>();
    connection->socket = socket;
    connection->addressKey = addressKey;
    connection->reader = std::make_unique<RequestReader>(_owner._guards->limits.headBytes);
    connection->phaseSinceMs = _owner._clock.elapsed();
    auto channel = std::make_shared<ConnectionChannel>();
    if (!qobject_cast<QSslSocket *>(socket))
        channel->fd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    connection->channel = channel;
    _connections.insert(socket, connection);
    connect(socket, &QIODevice::readyRead, this, [this, socket] { pump(socket); });
    // The copy goes with the socket: the peer sees the connection end when Qt ends it.
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket, channel] {
        channel->closeCopy();
        drop(socket);
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] {
        if (socket->state() == QAbstractSocket::UnconnectedState)
            drop(socket);
    });
    connect(socket, &QIODevice::bytesWritten, this, [this, socket] { onWritten(socket); });
}

void HttpFront::drop(QTcpSocket *socket)
{
    const auto found = _connections.find(socket);
    if (found == _connections.end())
        return;
    const std::shared_ptr<Connection> connection = *found;
    _connections.erase(found);
    connection->channel->closeCopy();
    _owner._guards->releaseAddress(connection->addressKey);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void HttpFront::onWritten(QTcpSocket *socket)
{
    const auto found = _connections.constFind(socket);
    if (found == _connections.constEnd())
        return;
    Connection &connection = **found;
    const std::shared_ptr<ConnectionChannel> &channel = connection.channel;
    connection.lastWriteMs = _owner._clock.elapsed();
    const qint64 backlog = socket->bytesToWrite();
    std::optional<Pending> next;
    bool resume = false;
    {
        const QMutexLocker locker(&channel->mutex);
        channel->socketBacklog = backlog;
        if (backlog == 0 && channel->inSocket > 0) {
            channel->handedOver -= channel->inSocket;
            channel->inSocket = 0;
        }
        const bool outputLow = channel->unsent() <= _owner._guards->limits.unsentBytes;
        if (outputLow && !channel->busy && !channel->waiting.isEmpty() && channel->open && !_stopping) {
            channel->busy = true;
            next = channel->waiting.dequeue();
            channel->waitingBodyBytes -= next->request.body.size();
        }
        if (outputLow && channel->readPaused) {
            channel->readPaused = false;
            resume = true;
        }
    }
    if (connection.closeSent && backlog == 0 && !qobject_cast<QSslSocket *>(socket)) {
        // Everything said: the peer sees the end, and what it still sends is read and dropped
        // for a moment, so that it gets the answer rather than a reset.
        ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    }
    if (next)
        startRequest(socket, channel, std::move(*next));
    if (resume)
        pump(socket);
}

void HttpFront::resumeLater(QTcpSocket *socket)
{
    const QPointer<QTcpSocket> guarded(socket);
    QMetaObject::invokeMethod(
        this, [this, guarded] {
            if (guarded)
                pump(guarded);
        },
        Qt::QueuedConnection);
}

void HttpFront::pump(QTcpSocket *socket)
{
    const auto found = _connections.constFind(socket);
    if (found == _connections.constEnd())
        return;
    const std::shared_ptr<Connection> connection = *found;
    if (auto *secure = qobject_cast<QSslSocket *>(socket); secure && !secure->isEncrypted())
        return;
    try {
        readRequests(*connection);
    } catch (const std::bad_alloc &) {
        // Out of memory for this connection: it goes, the server stays.
        drop(socket);
    }
}

void HttpFront::readRequests(Connection &connection)
{
    QTcpSocket *socket = connection.socket;
    const ConnectionLimits &limits = _owner._guards->limits;
    const std::shared_ptr<ConnectionChannel> &channel = connection.channel;
    RequestReader &reader = *connection.reader;
    char buffer[64 * 1024];
    for (;;) {
        if (connection.phase == Phase::Closing) {
            // Read and dropped, up to a bound; the sweep ends the connection soon anyway.
            while (socket->bytesAvailable() > 0) {
                const qint64 got = socket->read(buffer, sizeof buffer);
                if (got <= 0)
                    break;
                connection.discarded += got;
            }
            if (connection.discarded > 16 * 1024 * 1024)
                drop(socket);
            return;
        }
        if (_stopping)
            return;
        {
            // A connection whose requests queue or whose replies are not read waits to be read.
            const QMutexLocker locker(&channel->mutex);
            if (channel->waiting.size() >= limits.pipelined
                || channel->waitingBodyBytes >= limits.connectionBufferedBytes
                || channel->unsent() > limits.unsentBytes) {
                channel->readPaused = true;
                return;
            }
        }
        // The reader takes what it can of the bytes already read.
        qsizetype taken = 0;
        if (!connection.inbox.isEmpty()) {
            taken = reader.feed(connection.inbox.constData(), connection.inbox.size());
            connection.inbox.remove(0, taken);
        }
        const RequestReader::State state = reader.state();
        if (state == RequestReader::State::Failed) {
            const int status = reader.failureStatus();
            if (status == 413)
                refuse(connection, tooLargeReply(connection.pending.request.path));
            else if (status == 431)
                refuse(connection, connectionRefusal(431, "request_head_too_large"));
            else if (status == 503)
                refuse(connection, connectionRefusal(503, "server_busy"));
            else
                refuse(connection, connectionRefusal(400, "bad_request_framing"));
            return;
        }
        if (state == RequestReader::State::HeadReady) {
            headReady(connection);
            if (connection.phase == Phase::Closing)
                return;
            continue;
        }
        if (state == RequestReader::State::Done) {
            requestDone(connection);
            continue;
        }
        if (state == RequestReader::State::ReadingHead && taken > 0)
            continue;
        if (state == RequestReader::State::ReadingBody) {
            // Every byte of a body counts against the process's budget as it arrives.
            if (!connection.pending.hold->growTo(reader.bodyBytes())) {
                refuse(connection, connectionRefusal(503, "server_busy"));
                return;
            }
            // Only a chunk's head may stay unread, and that is short.
            if (connection.inbox.size() > limits.headBytes) {
                refuse(connection, connectionRefusal(400, "bad_request_framing"));
                return;
            }
        }
        const qint64 room = state == RequestReader::State::ReadingHead
            ? std::min<qint64>(qint64(sizeof buffer), limits.headBytes + 4 - connection.inbox.size())
            : qint64(sizeof buffer);
        if (room <= 0) {
            refuse(connection, connectionRefusal(431, "request_head_too_large"));
            return;
        }
        const qint64 got = socket->read(buffer, room);
        if (got <= 0)
            return;
        if (connection.phase == Phase::Fresh || connection.phase == Phase::Idle) {
            connection.phase = Phase::Head;
            connection.phaseSinceMs = _owner._clock.elapsed();
        }
        connection.inbox.append(buffer, got);
    }
}

void HttpFront::headReady(Connection &connection)
{
    RequestReader &reader = *connection.reader;
    Pending &pending = connection.pending;
    pending = Pending {};
    pending.receivedAtMs = _owner._clock.elapsed();
    HttpRequest &request = pending.request;
    request.method = knownMethod(reader.method());
    QByteArray target = reader.target();
    if (!target.startsWith('/')) {
        // The absolute form: the path starts after the authority.
        const qsizetype authority = target.indexOf("//") + 2;
        const qsizetype slash = target.indexOf('/', authority);
        target = slash < 0 ? QByteArray("/") : target.mid(slash);
    }
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    const QByteArray decodedPath = QByteArray::fromPercentEncoding(rawPath);
    request.path = QString::fromUtf8(decodedPath);
    request.pathIsUtf8 = isUtf8(decodedPath);
    request.rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    for (const auto &[name, value] : reader.headers())
        request.headers.insert(name.toLower(), value.trimmed());
    request.remote = connection.socket->peerAddress();
    bool isV4 = false;
    const quint32 v4 = request.remote.toIPv4Address(&isV4);
    if (isV4)
        request.remote = QHostAddress(v4);
    pending.shareKey = shareKey(request, _owner._ctx->config().jwtSecret());
    pending.hold = std::make_shared<BudgetHold>(_owner._guards->budget);

    // Refused before any of the body is read: the route's limit is known from the path.
    connection.bodyLimit = requestBodyLimit(request.path);
    const std::optional<qint64> announced = reader.contentLength();
    if (announced && *announced > connection.bodyLimit) {
        refuse(connection, tooLargeReply(request.path));
        return;
    }
    reader.acceptBody(connection.bodyLimit);
    if (reader.state() == RequestReader::State::ReadingBody) {
        connection.phase = Phase::Body;
        connection.phaseSinceMs = _owner._clock.elapsed();
        // A client that waits for leave to send its body gets it now, when nothing else of
        // this connection is being answered (the interim reply must not cut into another).
        if (request.header("expect").compare("100-continue", Qt::CaseInsensitive) == 0) {
            const std::shared_ptr<ConnectionChannel> &channel = connection.channel;
            const QMutexLocker locker(&channel->mutex);
            if (!channel->busy && channel->waiting.isEmpty() && channel->handedOver == 0)
                connection.socket->write("HTTP/1.1 100 Continue\r\n\r\n");
        }
    }
}

void HttpFront::requestDone(Connection &connection)
{
    Pending pending = std::move(connection.pending);
    connection.pending = Pending {};
    pending.request.body = connection.reader->takeBody();
    if (pending.hold && !pending.hold->growTo(pending.request.body.size())) {
        connection.reader->reset();
        refuse(connection, connectionRefusal(503, "server_busy"));
        return;
    }
    connection.reader->reset();
    connection.phase = Phase::Idle;
    connection.phaseSinceMs = _owner._clock.elapsed();
    deliver(connection, std::move(pending));
}

void HttpFront::refuse(Connection &connection, HttpResponse response)
{
    Pending pending;
    pending.receivedAtMs = _owner._clock.elapsed();
    pending.request.method = connection.pending.request.method.isEmpty() ? QByteArray("GET")
                                                                       : connection.pending.request.method;
    pending.request.path = connection.pending.request.path;
    pending.request.remote = connection.pending.request.remote;
    response.setHeader("Connection", "close");
    pending.refusal = std::move(response);
    pending.closeAfter = true;
    connection.pending = Pending {};
    connection.inbox.clear();
    connection.phase = Phase::Closing;
    connection.phaseSinceMs = _owner._clock.elapsed();
    deliver(connection, std::move(pending));
}

void HttpFront::deliver(Connection &connection, Pending pending)
{
    if (_stopping)
        return;
    const std::shared_ptr<ConnectionChannel> &channel = connection.channel;
    {
        const QMutexLocker locker(&channel->mutex);
        if (channel->busy || channel->unsent() > _owner._guards->limits.unsentBytes) {
            channel->waitingBodyBytes += pending.request.body.size();
            channel->waiting.enqueue(std::move(pending));
            return;
        }
        channel->busy = true;
    }
    startRequest(connection.socket, channel, std::move(pending));
}

bool HttpFront::evictIdle()
{
    // The connection that has waited longest without a request gives way to a new one.
    QTcpSocket *oldest = nullptr;
    qint64 since = std::numeric_limits<qint64>::max();
    for (auto it = _connections.cbegin(); it != _connections.cend(); ++it) {
        const Connection &connection = **it;
        if (connection.phase != Phase::Fresh && connection.phase != Phase::Idle && connection.phase != Phase::Closing)
            continue;
        const QMutexLocker locker(&connection.channel->mutex);
        if (connection.channel->busy || !connection.channel->waiting.isEmpty() || connection.channel->unsent() > 0)
            continue;
        const qint64 last = std::max(connection.phaseSinceMs, connection.channel->lastAnsweredMs);
        if (last < since) {
            since = last;
            oldest = connection.socket;
        }
    }
    if (!oldest)
        return false;
    drop(oldest);
    return true;
}

void HttpFront::sweep()
{
    const ConnectionLimits &limits = _owner._guards->limits;
    const qint64 now = _owner._clock.elapsed();
    QList<QTcpSocket *> expired;
    for (auto it = _connections.cbegin(); it != _connections.cend(); ++it) {
        const Connection &connection = **it;
        const ConnectionChannel &channel = *connection.channel;
        bool quiet = false;
        bool paused = false;
        qint64 unsent = 0;
        qint64 lastAnswered = 0;
        {
            const QMutexLocker locker(&connection.channel->mutex);
            quiet = !channel.busy && channel.waiting.isEmpty();
            paused = channel.readPaused;
            unsent = channel.unsent();
            lastAnswered = channel.lastAnsweredMs;
        }
        unsent += connection.socket->bytesToWrite();
        if (unsent > 0 && now - std::max(connection.lastWriteMs, lastAnswered) > limits.writeTimeoutMs) {
            expired.append(connection.socket);
            continue;
        }
        // A connection the server itself stopped reading is not timed for its head or body.
        if (paused)
            continue;
        switch (connection.phase) {
        case Phase::Fresh:
            if (now - connection.phaseSinceMs > limits.headTimeoutMs)
                expired.append(connection.socket);
            break;
        case Phase::Idle:
            if (quiet && unsent == 0 && now - std::max(connection.phaseSinceMs, lastAnswered) > limits.idleTimeoutMs)
                expired.append(connection.socket);
            break;
        case Phase::Head:
            if (now - connection.phaseSinceMs > limits.headTimeoutMs)
                expired.append(connection.socket);
            break;
        case Phase::Body:
            if (now - connection.phaseSinceMs > limits.bodyTimeoutMs)
                expired.append(connection.socket);
            break;
        case Phase::Closing:
            // The refusal went out (or could not); the rest of what the peer sends is not waited for.
            if (quiet && unsent == 0 && now - std::max(connection.phaseSinceMs, lastAnswered) > 2000)
                expired.append(connection.socket);
            else if (now - connection.phaseSinceMs > limits.writeTimeoutMs)
                expired.append(connection.socket);
            break;
        }
    }
    for (QTcpSocket *socket : std::as_const(expired))
        drop(socket);
}

void HttpFront::startRequest(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending)
{
    if (_stopping)
        return;
    BackendServer::Guards &guards = *_owner._guards;
    const bool outbound = !pending.refusal && waitsOnOtherServers(pending.request.path);
    WorkerPool &pool = outbound ? *_owner._outboundPool : *_owner._requestPool;
    if (pending.refusal) {
        // Outside the shares: a refusal costs nothing to answer.
        pool.start([this, socket, channel, pending = std::move(pending)]() mutable { run(socket, channel, std::move(pending)); });
        return;
    }
    FairGate &gate = outbound ? *guards.proxyGate : *guards.requestGate;
    const QByteArray key = pending.shareKey;
    auto shared = std::make_shared<Pending>(std::move(pending));
    std::function<void()> job = [this, socket, channel, shared] { run(socket, channel, std::move(*shared)); };
    switch (gate.submit(key, job)) {
    case FairGate::Admission::Run:
        pool.start([&gate, key, job = std::move(job)]() mutable {
            FairGate::Job current {key, std::move(job)};
            while (current.run) {
                current.run();
                current = gate.finish(current.key);
            }
        });
        return;
    case FairGate::Admission::Queued:
        return;
    case FairGate::Admission::Refused:
        break;
    }
    // Past the caller's share of waiting requests: answered at once.
    Pending refused = std::move(*shared);
    refused.request.body.clear();
    refused.hold.reset();
    refused.refusal = outbound ? connectionRefusal(429, "rate_limited")
                               : restError(429, u"PGRST429"_s, u"Too many requests"_s).response();
    _owner._requestPool->start([this, socket, channel, refused = std::move(refused)]() mutable {
        run(socket, channel, std::move(refused));
    });
}

void HttpFront::run(const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending)
{
    std::optional<Pending> next;
    try {
        next = answer(socket, channel, pending);
    } catch (const std::bad_alloc &) {
        // No memory for the reply: the connection goes, the server stays.
        {
            const QMutexLocker locker(&channel->mutex);
            channel->busy = false;
            channel->open = false;
            channel->waiting.clear();
        }
        const QPointer<QTcpSocket> guarded = socket;
        QMetaObject::invokeMethod(
            this, [this, guarded] {
                if (guarded)
                    drop(guarded);
            },
            Qt::QueuedConnection);
        return;
    }
    if (next)
        startRequest(socket, channel, std::move(*next));
}

std::optional<HttpFront::Pending> HttpFront::answer(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending &pending)
{
    {
        // A connection that went while its request waited is not answered at all.
        const QMutexLocker locker(&channel->mutex);
        if (!channel->open)
            return std::nullopt;
    }
    BackendContext &ctx = *_owner._ctx;
    ctx.setRequestUser({});
    const bool outbound = !pending.refusal && waitsOnOtherServers(pending.request.path);
    if (outbound)
        setCallQueuedMs(_owner._clock.elapsed() - pending.receivedAtMs);
    HttpResponse response;
    try {
        response = pending.refusal ? *pending.refusal : dispatchRequest(ctx, pending.request);
    } catch (const std::bad_alloc &) {
        response = connectionRefusal(503, "server_busy");
    }
    if (outbound)
        setCallQueuedMs(0);
    const HttpRequest &request = pending.request;
    if (_owner._accessLog) {
        // Method, path, status, user and duration; never headers, tokens or bodies.
        const QString user = ctx.requestUser();
        std::fprintf(stderr, "%s %s %s %d %s %lldms\n", qPrintable(ctx.now()), request.method.constData(),
            qPrintable(loggedPath(request)), response.status, user.isEmpty() ? "-" : qPrintable(user),
            _owner._clock.elapsed() - pending.receivedAtMs);
    }
    ReplyBytes reply = replyBytes(request, response);
    reply.close = reply.close || pending.closeAfter;
    if (pending.closeAfter && !reply.head.contains("Connection: close"))
        reply.head.insert(reply.head.indexOf("\r\n\r\n") + 2, "Connection: close\r\n");
    // The body is answered: its share of the budget goes back.
    pending.request.body.clear();
    pending.hold.reset();

    // The send itself runs outside the lock: on loopback it carries the reply to the peer at
    // once, and the peer's next request would otherwise find its connection thread waiting
    // here for the lock.
    int direct = -1;
    {
        const QMutexLocker locker(&channel->mutex);
        if (!channel->open)
            return std::nullopt;
        // Only this request's worker hands replies over, so none is handed over meanwhile.
        if (channel->fd >= 0 && channel->handedOver == 0) {
            direct = channel->fd;
            channel->sending = true;
        }
    }
    std::optional<QByteArray> rest;
    if (direct >= 0)
        rest = sendNow(direct, reply.head, reply.body);

    std::optional<Pending> next;
    bool resume = false;
    {
        const QMutexLocker locker(&channel->mutex);
        channel->lastAnsweredMs = _owner._clock.elapsed();
        if (direct >= 0) {
            channel->sending = false;
            // The connection went while the reply left: its copy is closed here.
            if (channel->fd != direct)
                ::close(direct);
        }
        if (!channel->open)
            return std::nullopt;
        bool sent = false;
        if (direct >= 0) {
            // A broken connection is Qt's to notice and close; nothing more goes to it.
            if (!rest)
                return std::nullopt;
            sent = rest->isEmpty();
            if (!sent) {
                reply.head = *rest;
                reply.body.clear();
            }
        }
        if (!sent || reply.close) {
            if (sent) {
                reply.head.clear();
                reply.body.clear();
            }
            ++channel->handedOver;
            channel->handedOverBytes += reply.head.size() + reply.body.size();
            QMetaObject::invokeMethod(
                this, [this, socket, channel, reply] { writeHandedOver(socket, channel, reply); }, Qt::QueuedConnection);
        }
        // The next request waits while the replies before it are not read: a client that asks
        // and never reads holds one reply, not all of them.
        const bool outputLow = channel->unsent() <= _owner._guards->limits.unsentBytes;
        if (reply.close || channel->waiting.isEmpty() || _stopping || !outputLow) {
            channel->busy = false;
        } else {
            next = channel->waiting.dequeue();
            channel->waitingBodyBytes -= next->request.body.size();
        }
        if (reply.close)
            channel->waiting.clear();
        if (channel->readPaused && outputLow && !reply.close) {
            channel->readPaused = false;
            resume = true;
        }
    }
    if (resume && socket)
        resumeLater(socket.data());
    return next;
}

void HttpFront::writeHandedOver(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const ReplyBytes &reply)
{
    if (!socket)
        return;
    const qint64 bytes = reply.head.size() + reply.body.size();
    if (bytes > 0) {
        ++channel->inSocket;
        socket->write(reply.head);
        if (!reply.body.isEmpty())
            socket->write(reply.body);
    }
    {
        const QMutexLocker locker(&channel->mutex);
        channel->handedOverBytes -= bytes;
        channel->socketBacklog = socket->bytesToWrite();
        // Nothing left to write (a closing reply sent whole): counted as gone at once.
        if (bytes == 0)
            --channel->handedOver;
    }
    const auto found = _connections.constFind(socket.data());
    if (found != _connections.constEnd())
        (*found)->lastWriteMs = _owner._clock.elapsed();
    if (reply.close) {
        if (found != _connections.constEnd() && !qobject_cast<QSslSocket *>(socket.data())) {
            // The peer gets the whole answer and then the end; what it still sends is dropped
            // for a moment instead of answered with a reset.
            Connection &connection = **found;
            connection.closeSent = true;
            connection.phase = Phase::Closing;
            connection.phaseSinceMs = _owner._clock.elapsed();
            if (socket->bytesToWrite() == 0)
                ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
            pump(socket.data());
        } else {
            // Qt sends what it still holds, then closes; the copy closes with it.
            socket->disconnectFromHost();
        }
    }
}

BackendServer::BackendServer(const ServerOptions &options, QObject *parent) :
    QObject(parent),
    _ctx(std::make_unique<BackendContext>(options))
{
    _clock.start();
    const ServerConfig &config = _ctx->config();
    const int cores = std::max(1, QThread::idealThreadCount());
    const int workers = int(std::clamp<qint64>(config.integer(u"server.worker_threads"_s, std::max(4, cores)), 1, 64));
    const int proxies = int(std::clamp<qint64>(config.integer(u"proxy.worker_threads"_s, 4), 1, 64));

    ConnectionLimits limits;
    auto read = [&config](const char *key, qint64 fallback, qint64 low, qint64 high) {
        return std::clamp<qint64>(config.integer(QString::fromLatin1(key), fallback), low, high);
    };
    limits.headBytes = read("server.head_bytes", limits.headBytes, 1024, 1024 * 1024);
    limits.headTimeoutMs = read("server.head_timeout_ms", limits.headTimeoutMs, 10, 3600000);
    limits.bodyTimeoutMs = read("server.body_timeout_ms", limits.bodyTimeoutMs, 10, 3600000);
    limits.idleTimeoutMs = read("server.idle_timeout_ms", limits.idleTimeoutMs, 10, 3600000);
    limits.writeTimeoutMs = read("server.write_timeout_ms", limits.writeTimeoutMs, 10, 3600000);
    limits.bufferedBytes = read("server.buffered_bytes", limits.bufferedBytes, 1024 * 1024, qint64(1) << 40);
    limits.connectionBufferedBytes
        = read("server.connection_buffered_bytes", limits.connectionBufferedBytes, 64 * 1024, qint64(1) << 40);
    limits.pipelined = int(read("server.pipelined_requests", limits.pipelined, 1, 1024));
    limits.unsentBytes = read("server.unsent_bytes", limits.unsentBytes, 16 * 1024, qint64(1) << 40);
    limits.connections = connectionsWithinDescriptors(int(read("server.max_connections", limits.connections, 16, 100000)));
    limits.connectionsPerAddress
        = int(read("server.max_connections_per_address", limits.connectionsPerAddress, 1, 100000));
    // One caller keeps some workers free for the others.
    limits.userRunning = int(read("server.user_running_requests", std::max(1, workers - std::max(1, workers / 4)), 1, 64));
    limits.userQueued = int(read("server.user_queued_requests", limits.userQueued, 1, 100000));
    limits.proxyUserRunning = int(read("proxy.user_running_calls", std::min(limits.proxyUserRunning, proxies), 1, 64));
    limits.proxyUserQueued = int(read("proxy.user_queued_calls", limits.proxyUserQueued, 0, 10000));

    _guards = std::make_unique<Guards>(limits);
    _guards->requestGate = std::make_unique<FairGate>(workers, limits.userRunning, limits.userQueued);
    _guards->proxyGate = std::make_unique<FairGate>(proxies, limits.proxyUserRunning, limits.proxyUserQueued);
    // Threads stay, and with them their database connections and cached statements.
    _requestPool = std::make_unique<WorkerPool>(workers, u"kirt-worker"_s);
    _outboundPool = std::make_unique<WorkerPool>(proxies, u"kirt-proxy"_s);
}

BackendServer::~BackendServer()
{
    // No connection comes in any more, and no request starts; the running ones finish and
    // write their replies before the connection threads and then the context go.
    qDeleteAll(findChildren<AcceptingServer *>(Qt::FindDirectChildrenOnly));
    for (HttpFront *front : _fronts)
        QMetaObject::invokeMethod(front, [front] { front->stop(); }, Qt::BlockingQueuedConnection);
    _guards->requestGate->stop();
    _guards->proxyGate->stop();
    // Every worker of both pools has ended before either pool goes: a worker that has just
    // answered still looks at the pools (to start its connection's next request).
    _requestPool->shutdown();
    _outboundPool->shutdown();
    _requestPool.reset();
    _outboundPool.reset();
    stopFronts();
}

void BackendServer::stopFronts()
{
    for (QThread *thread : _ioThreads) {
        thread->quit();
        thread->wait();
        delete thread;
    }
    _ioThreads.clear();
    _fronts.clear();
}

void BackendServer::sslSetup(const QSslCertificate &certificate, const QSslKey &key)
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    _tls = std::make_unique<QSslConfiguration>(configuration);
}

quint16 BackendServer::start(const QHostAddress &address, quint16 port)
{
    auto *acceptor = new AcceptingServer([this](qintptr descriptor) { handOff(descriptor); }, this);
    // Bursts of connections wait in the kernel rather than being turned away there.
    acceptor->setListenBacklogSize(1024);
    if (!acceptor->listen(address, port)) {
        delete acceptor;
        return 0;
    }
    const ServerConfig &config = _ctx->config();
    const int cores = std::max(1, QThread::idealThreadCount());
    const int fronts = int(std::clamp<qint64>(config.integer(u"server.io_threads"_s, std::max(1, cores / 2)), 1, 16));
    const int perFront = std::max(1, (_guards->limits.connections + fronts - 1) / fronts);
    for (int i = 0; i < fronts; ++i) {
        auto *thread = new QThread;
        thread->setObjectName(u"kirt-io-%1"_s.arg(i));
        auto *front = new HttpFront(*this, perFront);
        front->moveToThread(thread);
        // Deleted on its own thread as that thread ends, with its connections.
        connect(thread, &QThread::finished, front, [front] { delete front; }, Qt::DirectConnection);
        thread->start();
        bool attached = false;
        QMetaObject::invokeMethod(front, [front, &attached] { attached = front->attach(); }, Qt::BlockingQueuedConnection);
        _ioThreads.push_back(thread);
        _fronts.push_back(front);
        if (!attached) {
            delete acceptor;
            stopFronts();
            return 0;
        }
    }
    const quint16 bound = acceptor->serverPort();
    const QString host
        = address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
    const QString scheme = _tls ? u"https"_s : u"http"_s;
    if (config.text(u"server.base_url"_s).isEmpty())
        _ctx->setBaseUrl(u"%1://%2:%3"_s.arg(scheme, host).arg(bound));
    else
        _ctx->setBaseUrl(config.text(u"server.base_url"_s));
    return bound;
}

void BackendServer::handOff(qintptr descriptor)
{
    if (_fronts.empty()) {
        ::close(int(descriptor));
        return;
    }
    // Each client address has its share of the connections; one past it is turned away.
    const QByteArray key = peerKey(int(descriptor));
    if (!_guards->admitAddress(key)) {
        refuseDescriptor(int(descriptor));
        return;
    }
    HttpFront *front = _fronts[_nextFront++ % _fronts.size()];
    QMetaObject::invokeMethod(front, [front, descriptor, key] { front->adopt(descriptor, key); }, Qt::QueuedConnection);
}

} // namespace kirt::backend
