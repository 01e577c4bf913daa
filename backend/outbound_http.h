#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <stdexcept>

namespace kirt::backend {

class ServerConfig;

// What the proxies may connect to, and how long they may take. Read from the configuration:
// "proxy.allow_loopback" and "proxy.allow_public" (both on by default), "proxy.allowed_hosts"
// (host names or addresses allowed whatever their range), "proxy.extra_ca_file" (extra trusted
// certificates, PEM), "proxy.connect_timeout_ms" (15 s) and "proxy.call_timeout_ms" (30 s).
struct OutboundPolicy {
    bool allowLoopback = true;
    bool allowPublic = true;
    QStringList allowedHosts;
    QList<QSslCertificate> extraCertificates;
    int connectTimeoutMs = 15000;
    int callTimeoutMs = 30000;
    // Asked before every connection (redirects included); false refuses it with
    // "conn_test_rate_limited". Unset: every target is admitted.
    std::function<bool(const QString &host, int port)> admitTarget;

    static OutboundPolicy fromConfig(const ServerConfig &config);
};

// A refused or failed outbound call, as a reason code of the connection tests
// ("conn_server_not_allowed", "conn_tls_certificate_mismatch", "conn_tls_certificate_invalid",
// "conn_error") and a detail for the user.
class OutboundError : public std::runtime_error {
public:
    OutboundError(const QString &code, const QString &detail);
    QString code;
    QString detail;
};

// Resolves the host once and checks every address it has against the policy; answers the
// addresses to connect to (IPv4 first), so the connection goes exactly where the check looked.
// Throws OutboundError.
QList<QHostAddress> checkedAddresses(const OutboundPolicy &policy, const QString &host);

struct OutboundRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

struct OutboundResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Where the answer came from, after redirects.
    QUrl url;

    QByteArray header(const QByteArray &name) const; // case-insensitive
};

// A blocking HTTP/1.1 client for the proxies, which run on worker threads of their own
// (backend_server.h): a blocking socket waits on its own descriptor only. The whole call,
// redirects and all requests of one client included, keeps to one deadline that starts with
// the client, and an answer's body is cut off at maxResponseBytes whether or not it said its
// length.
class OutboundClient {
public:
    explicit OutboundClient(OutboundPolicy policy);

    // Follows at most 3 redirects, only to https on the same host; the "Authorization" header
    // goes along only to the same origin. Non-2xx answers are answers, not errors.
    // Throws OutboundError.
    OutboundResponse send(OutboundRequest request);

    const OutboundPolicy &policy() const { return _policy; }
    // What is left of the call's deadline.
    int remainingMs() const;

private:
    OutboundResponse sendOnce(const OutboundRequest &request);

    OutboundPolicy _policy;
    QDeadlineTimer _deadline;
};

// How long the call this thread is answering waited for a worker before it ran: its deadline
// counts from its arrival, so a call that queued behind others has that much less time.
void setCallQueuedMs(qint64 ms);
qint64 callQueuedMs();

} // namespace kirt::backend
