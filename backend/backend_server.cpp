#include "backend_server.h"

#include "backend_context.h"
#include "dispatch.h"
#include "http_message.h"

#include <QElapsedTimer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>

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

} // namespace

BackendServer::BackendServer(const ServerOptions &options, QObject *parent) :
    QAbstractHttpServer(parent), _ctx(std::make_unique<BackendContext>(options))
{ }

BackendServer::~BackendServer() = default;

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
    QElapsedTimer timer;
    timer.start();
    socket->setProperty(receivedProperty, 0);

    HttpRequest request;
    request.method = methodName(qtRequest.method());
    const QUrl url = qtRequest.url();
    request.path = url.path(QUrl::FullyDecoded);
    request.pathIsUtf8 = isUtf8(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
    request.rawQuery = url.query(QUrl::FullyEncoded).toLatin1();
    for (const auto &[name, value] : qtRequest.headers())
        request.headers.insert(name.toLower(), value);
    request.body = qtRequest.body();
    request.remote = qtRequest.remoteAddress();

    _ctx->setRequestUser({});
    HttpResponse response = dispatchRequest(*_ctx, request);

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
    if (close)
        socket->disconnectFromHost();

    if (_accessLog) {
        // Method, path, status, user and duration; never headers, tokens or bodies.
        std::fprintf(stderr, "%s %s %s %d %s %lldms\n", qPrintable(_ctx->now()), request.method.constData(),
            qPrintable(loggedPath(request)), response.status,
            _ctx->requestUser().isEmpty() ? "-" : qPrintable(_ctx->requestUser()), timer.elapsed());
    }
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

} // namespace kirt::backend
