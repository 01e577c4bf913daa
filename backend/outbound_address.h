#pragma once

#include <QHostAddress>
#include <QString>

#include <optional>

namespace kirt::backend {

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

} // namespace kirt::backend
