#include "backend_server.h"

#include "backend_context.h"
#include "dispatch.h"
#include "http_message.h"
#include "server_config.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QMutex>
#include <QHttpServerRequest>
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
#include <optional>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>
#include <cerrno>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

const char *const receivedProperty = "kirtReceivedBytes";

// A TLS handshake that has not finished by then closes its connection, so that half-open
// connections cannot pile up.
constexpr int handshakeTimeoutMs = 10000;

// Hands the connections it is given to the HTTP server it is bound to. It never accepts on its
// own: the listening socket it holds (a copy of the real one) only marks it as listening, and
// the acceptor in the server's own thread decides which connection thread takes a connection.
//
// Counts the bytes of the request in progress on each connection before Qt's parser buffers
// them, and cuts a connection that sends more than any route accepts: a huge body costs at
// most that much memory, never the whole upload.
class HandoffServer : public QTcpServer {
public:
    HandoffServer(const QSslConfiguration *tls, QObject *parent) : QTcpServer(parent), _tls(tls) {}

    void adopt(qintptr descriptor) { incomingConnection(descriptor); }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        QSslSocket *secure = _tls ? new QSslSocket(this) : nullptr;
        QTcpSocket *socket = secure ? secure : new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        // An answer leaves as a head and a body; neither may wait for the peer's acknowledgement.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        // Connected before the HTTP server's own slot, so it sees the bytes first.
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            const qint64 received = socket->property(receivedProperty).toLongLong() + socket->bytesAvailable();
            socket->setProperty(receivedProperty, received);
            if (received > maxRequestBytes) {
                socket->write(
                    "HTTP/1.1 413 Payload Too Large\r\nContent-Type: application/json\r\n"
                    "Connection: close\r\nContent-Length: 74\r\n\r\n"
                    "{\"code\":\"PGRST413\",\"message\":\"Payload Too Large\",\"details\":null,\"hint\":null}");
                socket->flush();
                socket->abort();
            }
        });
        if (!secure) {
            offer(socket);
            return;
        }
        // The HTTP server sees the connection once it is encrypted; one that fails or stalls in
        // its handshake goes without ever reaching it.
        secure->setSslConfiguration(*_tls);
        auto *deadline = new QTimer(secure);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, secure, [secure] {
            secure->abort();
            secure->deleteLater();
        });
        connect(secure, &QSslSocket::encrypted, this, [this, secure, deadline] {
            deadline->stop();
            offer(secure);
        });
        connect(secure, &QAbstractSocket::errorOccurred, secure, [secure] {
            if (!secure->isEncrypted())
                secure->deleteLater();
        });
        deadline->start(handshakeTimeoutMs);
        secure->startServerEncryption();
    }

private:
    void offer(QTcpSocket *socket)
    {
        addPendingConnection(socket);
        // Whichever of the two signals the HTTP server listens to.
        emit newConnection();
    }

    const QSslConfiguration *_tls;
};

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

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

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

    // Drops the waiting work, lets the running work finish and ends the threads.
    ~WorkerPool()
    {
        int count = 0;
        {
            const std::lock_guard locker(_mutex);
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
    };

    QMutex mutex;
    int fd = -1; // the copy; -1 for a TLS connection and once the connection is gone
    bool open = true;
    bool busy = false; // a request of this connection is running
    QQueue<Pending> waiting; // pipelined requests behind it
    int handedOver = 0; // replies given to the connection thread that have not left yet
    // Connection thread only: replies written to the socket that it has not yet sent whole.
    int inSocket = 0;
    // A worker is sending through the copy outside the lock; the copy is then closed by that
    // worker once it is done, so that its number is never reused under it.
    bool sending = false;

    void closeCopy()
    {
        const QMutexLocker locker(&mutex);
        open = false;
        if (fd >= 0 && !sending)
            ::close(fd);
        fd = -1;
    }
};

// One connection thread's HTTP server: parses its connections' requests, hands them to the
// worker pools and writes the replies the workers leave to it, on its own thread.
class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(BackendServer &owner) : _owner(owner) {}
    ~HttpFront() override
    {
        for (const std::shared_ptr<ConnectionChannel> &channel : std::as_const(_connections))
            channel->closeCopy();
    }

    // On the front's thread: binds to a copy of the listening socket, which it never accepts on.
    bool attach(qintptr listening)
    {
        const int copy = ::fcntl(int(listening), F_DUPFD_CLOEXEC, 0);
        if (copy < 0)
            return false;
        auto *handoff = new HandoffServer(_owner._tls.get(), this);
        if (!handoff->setSocketDescriptor(copy)) {
            ::close(copy);
            delete handoff;
            return false;
        }
        handoff->pauseAccepting();
        bind(handoff);
        _handoff = handoff;
        return true;
    }

    void adopt(qintptr descriptor)
    {
        if (_stopping || !_handoff) {
            ::close(int(descriptor));
            return;
        }
        _handoff->adopt(descriptor);
    }

    // No request starts any more; the running ones still write their replies.
    void stop() { _stopping = true; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override
    {
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    }

private:
    using Pending = ConnectionChannel::Pending;
    std::shared_ptr<ConnectionChannel> channelOf(QTcpSocket *socket);
    // On a worker: runs the request, sends its reply and starts the connection's next one.
    void run(const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending);
    // One request of run(): answers the next request that this worker runs as well, if any.
    std::optional<Pending> answer(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const Pending &pending);
    void startRequest(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending);
    // On the connection thread: writes what a worker could not send.
    void writeHandedOver(
        const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const ReplyBytes &reply);

    BackendServer &_owner;
    HandoffServer *_handoff = nullptr;
    QHash<QTcpSocket *, std::shared_ptr<ConnectionChannel>> _connections;
    std::atomic<bool> _stopping {false};
};

std::shared_ptr<ConnectionChannel> HttpFront::channelOf(QTcpSocket *socket)
{
    const auto found = _connections.constFind(socket);
    if (found != _connections.constEnd())
        return *found;
    auto channel = std::make_shared<ConnectionChannel>();
    if (!qobject_cast<QSslSocket *>(socket))
        channel->fd = ::fcntl(int(socket->socketDescriptor()), F_DUPFD_CLOEXEC, 0);
    _connections.insert(socket, channel);
    // The copy goes with the socket: the peer sees the connection end when Qt ends it.
    connect(socket, &QAbstractSocket::disconnected, this, [channel] { channel->closeCopy(); });
    connect(socket, &QObject::destroyed, this, [this, socket, channel] {
        channel->closeCopy();
        _connections.remove(socket);
    });
    connect(socket, &QIODevice::bytesWritten, this, [socket, channel] {
        if (channel->inSocket == 0 || socket->bytesToWrite() > 0)
            return;
        const QMutexLocker locker(&channel->mutex);
        channel->handedOver -= channel->inSocket;
        channel->inSocket = 0;
    });
    return channel;
}

bool HttpFront::handleRequest(const QHttpServerRequest &qtRequest, QTcpSocket *socket)
{
    socket->setProperty(receivedProperty, 0);
    if (_stopping)
        return true;

    Pending pending;
    pending.receivedAtMs = _owner._clock.elapsed();
    HttpRequest &request = pending.request;
    request.method = methodName(qtRequest.method());
    const QUrl url = qtRequest.url();
    request.path = url.path(QUrl::FullyDecoded);
    request.pathIsUtf8 = isUtf8(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    request.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : qtRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = qtRequest.body();
    request.remote = qtRequest.remoteAddress();

    const std::shared_ptr<ConnectionChannel> channel = channelOf(socket);
    {
        const QMutexLocker locker(&channel->mutex);
        if (channel->busy) {
            channel->waiting.enqueue(std::move(pending));
            return true;
        }
        channel->busy = true;
    }
    startRequest(socket, channel, std::move(pending));
    return true;
}

void HttpFront::startRequest(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending)
{
    WorkerPool &pool = waitsOnOtherServers(pending.request.path) ? *_owner._outboundPool : *_owner._requestPool;
    pool.start([this, socket, channel, pending = std::move(pending)] { run(socket, channel, pending); });
}

void HttpFront::run(const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, Pending pending)
{
    std::optional<Pending> next = std::move(pending);
    while (next)
        next = answer(socket, channel, *next);
}

std::optional<HttpFront::Pending> HttpFront::answer(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const Pending &pending)
{
    BackendContext &ctx = *_owner._ctx;
    ctx.setRequestUser({});
    const HttpResponse response = dispatchRequest(ctx, pending.request);
    const HttpRequest &request = pending.request;
    if (_owner._accessLog) {
        // Method, path, status, user and duration; never headers, tokens or bodies.
        const QString user = ctx.requestUser();
        std::fprintf(stderr, "%s %s %s %d %s %lldms\n", qPrintable(ctx.now()), request.method.constData(),
            qPrintable(loggedPath(request)), response.status, user.isEmpty() ? "-" : qPrintable(user),
            _owner._clock.elapsed() - pending.receivedAtMs);
    }
    ReplyBytes reply = replyBytes(request, response);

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
    {
        const QMutexLocker locker(&channel->mutex);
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
            QMetaObject::invokeMethod(
                this, [this, socket, channel, reply] { writeHandedOver(socket, channel, reply); }, Qt::QueuedConnection);
        }
        if (reply.close || channel->waiting.isEmpty() || _stopping)
            channel->busy = false;
        else
            next = channel->waiting.dequeue();
    }
    if (!next)
        return std::nullopt;
    // The connection's next request runs on this worker when it goes to the same pool and no
    // other request waits there: it saves waking another thread. Otherwise it queues like any.
    const bool samePool = waitsOnOtherServers(next->request.path) == waitsOnOtherServers(request.path);
    WorkerPool &pool = waitsOnOtherServers(request.path) ? *_owner._outboundPool : *_owner._requestPool;
    if (samePool && !pool.hasWaiting())
        return next;
    startRequest(socket, channel, std::move(*next));
    return std::nullopt;
}

void HttpFront::writeHandedOver(
    const QPointer<QTcpSocket> &socket, const std::shared_ptr<ConnectionChannel> &channel, const ReplyBytes &reply)
{
    if (!socket)
        return;
    if (!reply.head.isEmpty() || !reply.body.isEmpty()) {
        ++channel->inSocket;
        socket->write(reply.head);
        if (!reply.body.isEmpty())
            socket->write(reply.body);
    } else {
        // Nothing left to write (a closing reply sent whole): counted as gone at once.
        const QMutexLocker locker(&channel->mutex);
        --channel->handedOver;
    }
    if (reply.close) {
        // Qt sends what it still holds, then closes; the copy closes with it.
        socket->disconnectFromHost();
    }
}

BackendServer::BackendServer(const ServerOptions &options, QObject *parent) :
    QObject(parent),
    _ctx(std::make_unique<BackendContext>(options))
{
    _clock.start();
    const ServerConfig &config = _ctx->config();
    const int cores = std::max(1, QThread::idealThreadCount());
    // Threads stay, and with them their database connections and cached statements.
    _requestPool = std::make_unique<WorkerPool>(
        int(std::clamp<qint64>(config.integer(u"server.worker_threads"_s, std::max(4, cores)), 1, 64)),
        u"kirt-worker"_s);
    _outboundPool = std::make_unique<WorkerPool>(
        int(std::clamp<qint64>(config.integer(u"proxy.worker_threads"_s, 4), 1, 64)), u"kirt-proxy"_s);
}

BackendServer::~BackendServer()
{
    // No connection comes in any more, and no request starts; the running ones finish and
    // write their replies before the connection threads and then the context go.
    qDeleteAll(findChildren<AcceptingServer *>(Qt::FindDirectChildrenOnly));
    for (HttpFront *front : _fronts)
        QMetaObject::invokeMethod(front, [front] { front->stop(); }, Qt::BlockingQueuedConnection);
    // Drops the queued requests and ends the worker threads once the running ones finished,
    // which closes their connections, while the context still lives.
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
    if (!acceptor->listen(address, port)) {
        delete acceptor;
        return 0;
    }
    const ServerConfig &config = _ctx->config();
    const int cores = std::max(1, QThread::idealThreadCount());
    const int fronts = int(std::clamp<qint64>(config.integer(u"server.io_threads"_s, std::max(1, cores / 2)), 1, 16));
    const qintptr listening = acceptor->socketDescriptor();
    for (int i = 0; i < fronts; ++i) {
        auto *thread = new QThread;
        thread->setObjectName(u"kirt-io-%1"_s.arg(i));
        auto *front = new HttpFront(*this);
        front->moveToThread(thread);
        // Deleted on its own thread as that thread ends, with its connections.
        connect(thread, &QThread::finished, front, [front] { delete front; }, Qt::DirectConnection);
        thread->start();
        bool attached = false;
        QMetaObject::invokeMethod(
            front, [front, listening, &attached] { attached = front->attach(listening); },
            Qt::BlockingQueuedConnection);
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
    HttpFront *front = _fronts[_nextFront++ % _fronts.size()];
    QMetaObject::invokeMethod(front, [front, descriptor] { front->adopt(descriptor); }, Qt::QueuedConnection);
}

} // namespace kirt::backend
