#include "backend_server.h"

#include "backend_context.h"
#include "dispatch.h"
#include "http_message.h"
#include "server_config.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

const char *const receivedProperty = "kirtReceivedBytes";

// Counts the bytes of the request in progress on each connection before Qt's parser buffers
// them, and cuts a connection that sends more than any route accepts: a huge body costs at
// most that much memory, never the whole upload.
class GuardedTcpServer : public QTcpServer {
public:
    using QTcpServer::QTcpServer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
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
        addPendingConnection(socket);
    }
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

} // namespace

BackendServer::BackendServer(const ServerOptions &options, QObject *parent) :
    QAbstractHttpServer(parent),
    _ctx(std::make_unique<BackendContext>(options)),
    _requestPool(std::make_unique<QThreadPool>()),
    _outboundPool(std::make_unique<QThreadPool>())
{
    _clock.start();
    const ServerConfig &config = _ctx->config();
    const int cores = std::max(1, QThread::idealThreadCount());
    _requestPool->setMaxThreadCount(
        int(std::clamp<qint64>(config.integer(u"server.worker_threads"_s, std::max(4, cores)), 1, 64)));
    _outboundPool->setMaxThreadCount(int(std::clamp<qint64>(config.integer(u"proxy.worker_threads"_s, 4), 1, 64)));
    for (QThreadPool *pool : {_requestPool.get(), _outboundPool.get()}) {
        // Threads stay, and with them their database connections and cached statements.
        pool->setExpiryTimeout(-1);
        // The parsers of the proxies' answers recurse; the stack is not left to the platform.
        pool->setStackSize(workerStackBytes);
    }
}

BackendServer::~BackendServer()
{
    for (QThreadPool *pool : {_requestPool.get(), _outboundPool.get()})
        pool->clear();
    // Ends the worker threads, which closes their connections, while the context still lives.
    _requestPool.reset();
    _outboundPool.reset();
}

quint16 BackendServer::start(const QHostAddress &address, quint16 port)
{
    auto *server = new GuardedTcpServer(this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    const quint16 bound = server->serverPort();
    const QString host
        = address.protocol() == QAbstractSocket::IPv6Protocol ? u'[' + address.toString() + u']' : address.toString();
    if (_ctx->config().text(u"server.base_url"_s).isEmpty())
        _ctx->setBaseUrl(u"http://%1:%2"_s.arg(host).arg(bound));
    else
        _ctx->setBaseUrl(_ctx->config().text(u"server.base_url"_s));
    return bound;
}

bool BackendServer::handleRequest(const QHttpServerRequest &qtRequest, QTcpSocket *socket)
{
    socket->setProperty(receivedProperty, 0);

    Pending pending;
    pending.receivedAtMs = _clock.elapsed();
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

    auto found = _connections.find(socket);
    if (found == _connections.end()) {
        found = _connections.insert(socket, Connection {});
        connect(socket, &QObject::destroyed, this, [this, socket] { _connections.remove(socket); });
    }
    if (found->busy) {
        found->waiting.enqueue(std::move(pending));
        return true;
    }
    found->busy = true;
    startRequest(socket, pending);
    return true;
}

void BackendServer::startRequest(QTcpSocket *socket, const Pending &pending)
{
    QThreadPool &pool = waitsOnOtherServers(pending.request.path) ? *_outboundPool : *_requestPool;
    const QPointer<QTcpSocket> target(socket);
    pool.start([this, target, pending] {
        _ctx->setRequestUser({});
        const HttpResponse response = dispatchRequest(*_ctx, pending.request);
        const QString user = _ctx->requestUser();
        QMetaObject::invokeMethod(
            this, [this, target, pending, response, user] { finishRequest(target, pending, response, user); },
            Qt::QueuedConnection);
    });
}

void BackendServer::finishRequest(
    const QPointer<QTcpSocket> &socket, const Pending &pending, const HttpResponse &response, const QString &user)
{
    const HttpRequest &request = pending.request;
    if (_accessLog) {
        // Method, path, status, user and duration; never headers, tokens or bodies.
        std::fprintf(stderr, "%s %s %s %d %s %lldms\n", qPrintable(_ctx->now()), request.method.constData(),
            qPrintable(loggedPath(request)), response.status, user.isEmpty() ? "-" : qPrintable(user),
            _clock.elapsed() - pending.receivedAtMs);
    }
    if (!socket)
        return;

    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : response.headers)
        out += name + ": " + value + "\r\n";
    const bool noBody = response.status == 204 || response.status == 304 || request.method == "HEAD";
    if (!noBody || request.method == "HEAD")
        out += "Content-Length: " + QByteArray::number(noBody && request.method != "HEAD" ? 0 : response.body.size())
            + "\r\n";
    const bool close = request.header("connection").compare("close", Qt::CaseInsensitive) == 0;
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    socket->write(out);
    // Written on its own: the socket keeps a large array as it is instead of copying it.
    if (!noBody && !response.body.isEmpty())
        socket->write(response.body);
    if (close) {
        _connections.remove(socket.data());
        socket->disconnectFromHost();
        return;
    }

    const auto found = _connections.find(socket.data());
    if (found == _connections.end())
        return;
    if (found->waiting.isEmpty()) {
        found->busy = false;
        return;
    }
    const Pending next = found->waiting.dequeue();
    startRequest(socket.data(), next);
}

void BackendServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

} // namespace kirt::backend
