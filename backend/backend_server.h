#pragma once

#include <QAbstractHttpServer>
#include <QHostAddress>

#include <memory>

namespace kirt::backend {

class BackendContext;
struct ServerOptions;

// The HTTP front of the server: turns Qt's requests into ours, hands them to the dispatcher
// and writes the replies. Paths, methods, headers and status codes stay fully in our hands.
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
    std::unique_ptr<BackendContext> _ctx;
    bool _accessLog = true;
};

} // namespace kirt::backend
