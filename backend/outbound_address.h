#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace kirt::backend {

class RateLimiter;
class ServerConfig;

// Where a proxy may connect: the host is resolved once here and the connection goes to the
// checked address, so a second lookup cannot lead somewhere else. Allowed are the hosts of
// "proxy.allowed_hosts", loopback addresses while "proxy.allow_loopback" holds, and public
// addresses while "proxy.allow_public" holds; private, link-local and multicast ranges only
// when listed.
struct OutboundTarget {
    QHostAddress address;
    // Set when nothing was resolved or every address was refused.
    QString refusal; // "conn_server_not_allowed" or "conn_error"
    QString detail;
};
OutboundTarget resolveOutbound(const ServerConfig &config, const QString &host);

// The IPv4 addresses that an IPv6 address carries inside it and reaches through a translator
// or a tunnel: IPv4-compatible ::/96, NAT64 64:ff9b::/96 and 64:ff9b:1::/48 (every layout of
// that prefix), 6to4 2002::/16 and Teredo 2001::/32 (server and client). Empty for any other
// address, IPv4-mapped ones included (the system connects to those over IPv4 itself).
QList<QHostAddress> embeddedIPv4(const QHostAddress &address);

} // namespace kirt::backend

namespace kirt::backend {

// Whether a user's proxy call may connect to host:port now. The first connection to a target
// within the hour is charged to the user's budget of new targets (budget per hour under
// budgetKey); later connections to it are free. So stored accounts pointed at one port after
// another cannot scan a network past the limit of the connection tests.
bool admitOutboundTarget(RateLimiter &limiter, const QString &budgetKey, int budget, const QString &userId,
    const QString &host, int port, qint64 nowMicros);
// Marks host:port as a target of the user's within the hour without charging the budget: for
// connection tests, which are charged as tests already.
void rememberOutboundTarget(
    RateLimiter &limiter, const QString &userId, const QString &host, int port, qint64 nowMicros);

} // namespace kirt::backend
