#pragma once

#include "http_message.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QQueue>
#include <QTcpSocket>
#include <QThreadPool>

#include <memory>

namespace kirt::backend {

class BackendContext;
struct ServerOptions;

// The HTTP front of the server: turns Qt's requests into ours, hands them to the dispatcher
// and writes the replies. Paths, methods, headers and status codes stay fully in our hands.
//
// Threads: the thread that made the server owns the listening socket and every connection; it
// only parses requests and writes replies, so it never waits on a handler. Each request runs on
// a worker thread, with that thread's own SQLite connection (BackendContext::db()): reads run
// side by side, SQLite serialises the writes under the busy timeout. Two pools of workers:
// one for everything answered from the database, one for the calendar and mail proxies, whose
// calls wait on servers elsewhere for up to their whole deadline; however many of those hang,
// the plain requests keep their own threads. A connection's requests are answered one after
// the other, in order (a pipelining client gets its replies in the order it asked). Shared
// services of the context (rate limiter, clock, token and activity caches) lock for their few
// steps. On destruction the queued requests are dropped and the running ones finished before
// the context goes, so every worker's connection closes on its own thread.
class BackendServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    explicit BackendServer(const ServerOptions &options, QObject *parent = nullptr);
    ~BackendServer() override;

    // Listens on address:port (port 0 picks a free one); returns the port, or 0 on failure.
    quint16 start(const QHostAddress &address, quint16 port);
    BackendContext &context() { return *_ctx; }
    void setAccessLog(bool on) { _accessLog = on; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Pending {
        HttpRequest request;
        qint64 receivedAtMs = 0;
    };
    struct Connection {
        bool busy = false;
        QQueue<Pending> waiting;
    };
    void startRequest(QTcpSocket *socket, const Pending &pending);
    void finishRequest(
        const QPointer<QTcpSocket> &socket, const Pending &pending, const HttpResponse &response, const QString &user);

    std::unique_ptr<BackendContext> _ctx;
    bool _accessLog = true;
    QElapsedTimer _clock;
    QHash<QTcpSocket *, Connection> _connections;
    // Declared after the context: they end (and close their connections) before it does.
    std::unique_ptr<QThreadPool> _requestPool;
    std::unique_ptr<QThreadPool> _outboundPool;
};

} // namespace kirt::backend
