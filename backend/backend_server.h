#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>

#include <atomic>
#include <memory>
#include <vector>

class QSslCertificate;
class QSslConfiguration;
class QSslKey;
class QThread;

namespace kirt::backend {

class BackendContext;
class HttpFront;
class WorkerPool;
struct ServerOptions;

// The HTTP server: reads requests off the connections with a strict reader (Boost.Beast's parser
// plus the checks it leaves open), hands them to the dispatcher and writes the replies. Paths,
// methods, headers and status codes stay fully in our hands, and so do the limits a hostile or
// greedy client meets: a body over its route's limit is refused from its head, every buffered
// byte counts against the connection and the process, heads, bodies, idle and unread
// connections time out, connections are capped in all and per address, and each caller gets a
// fair share of the workers and of the proxies' calls.
//
// Threads: the thread that made the server only accepts connections and hands each, in turn,
// to one of a few connection threads ("server.io_threads"); a connection thread reads and
// parses its connections' requests, so no single thread carries every byte. It never waits on a
// handler either: each request runs on a worker thread, which also sends the reply of a plain
// connection itself when the socket takes it at once (the rest, and every TLS reply, goes out
// through the connection thread, in order). A worker runs with that
// thread's own SQLite connection (BackendContext::db()): reads run side by side, SQLite
// serialises the writes under the busy timeout. Two pools of workers: one for everything
// answered from the database, one for the calendar and mail proxies, whose calls wait on
// servers elsewhere for up to their whole deadline; however many of those hang, the plain
// requests keep their own threads. A connection's requests are answered one after the other,
// in order (a pipelining client gets its replies in the order it asked); a worker that finds
// the connection's next request waiting runs it too, unless other requests wait for a worker.
// A request reaches an idle worker without a lock that all of them share (WorkerPool). Shared
// services of the context (rate limiter, clock, activity cache) lock for their few steps. On
// destruction the queued requests are dropped and the running ones finished before the
// context goes, so every worker's connection closes on its own thread.
class BackendServer : public QObject {
    Q_OBJECT
public:
    explicit BackendServer(const ServerOptions &options, QObject *parent = nullptr);
    ~BackendServer() override;

    // Listens on address:port (port 0 picks a free one); returns the port, or 0 on failure.
    quint16 start(const QHostAddress &address, quint16 port);
    BackendContext &context() { return *_ctx; }
    void setAccessLog(bool on) { _accessLog = on; }
    // From the next start() on, every connection speaks TLS with this certificate and key;
    // one that does not finish its handshake in time is closed.
    void sslSetup(const QSslCertificate &certificate, const QSslKey &key);

private:
    friend class HttpFront;
    void handOff(qintptr descriptor);
    void stopFronts();

    std::unique_ptr<BackendContext> _ctx;
    std::atomic<bool> _accessLog {true};
    QElapsedTimer _clock;
    std::unique_ptr<QSslConfiguration> _tls;
    // The connection layer's limits, the shared byte budget and the fair shares of the pools.
    struct Guards;
    std::unique_ptr<Guards> _guards;
    // Declared after the context: they end (and close their connections) before it does.
    std::unique_ptr<WorkerPool> _requestPool;
    std::unique_ptr<WorkerPool> _outboundPool;
    std::vector<QThread *> _ioThreads;
    std::vector<HttpFront *> _fronts;
    std::size_t _nextFront = 0;
};

} // namespace kirt::backend
