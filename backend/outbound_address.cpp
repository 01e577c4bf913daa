#include "outbound_address.h"

#include "server_config.h"

#include <QHostInfo>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

bool isPrivateOrSpecial(const QHostAddress &address)
{
    if (address.isLinkLocal() || address.isMulticast() || address.isSiteLocal() || address.isUniqueLocalUnicast()
        || address.isBroadcast() || address.isNull())
        return true;
    static const QList<QPair<QHostAddress, int>> ranges {
        QHostAddress::parseSubnet(u"10.0.0.0/8"_s), QHostAddress::parseSubnet(u"172.16.0.0/12"_s),
        QHostAddress::parseSubnet(u"192.168.0.0/16"_s), QHostAddress::parseSubnet(u"100.64.0.0/10"_s),
        QHostAddress::parseSubnet(u"0.0.0.0/8"_s), QHostAddress::parseSubnet(u"169.254.0.0/16"_s),
        QHostAddress::parseSubnet(u"224.0.0.0/4"_s), QHostAddress::parseSubnet(u"240.0.0.0/4"_s)};
    QHostAddress v4 = address;
    bool mapped = false;
    const quint32 ipv4 = address.toIPv4Address(&mapped);
    if (mapped)
        v4 = QHostAddress(ipv4);
    for (const auto &range : ranges) {
        if (v4.isInSubnet(range))
            return true;
    }
    return false;
}

} // namespace

OutboundTarget resolveOutbound(const ServerConfig &config, const QString &host)
{
    OutboundTarget target;
    const QString name = host.trimmed().toLower();
    QList<QHostAddress> addresses;
    if (QHostAddress literal; literal.setAddress(name)) {
        addresses.append(literal);
    } else {
        const QHostInfo info = QHostInfo::fromName(name);
        addresses = info.addresses();
        if (addresses.isEmpty()) {
            target.refusal = u"conn_error"_s;
            target.detail = info.errorString();
            return target;
        }
    }
    const bool listed = config.list(u"proxy.allowed_hosts"_s, {}).contains(name, Qt::CaseInsensitive);
    const bool allowLoopback = config.boolean(u"proxy.allow_loopback"_s, true);
    const bool allowPublic = config.boolean(u"proxy.allow_public"_s, true);
    // IPv4 first: test servers and most mail hosts listen there.
    std::stable_sort(addresses.begin(), addresses.end(), [](const QHostAddress &a, const QHostAddress &b) {
        return a.protocol() == QAbstractSocket::IPv4Protocol && b.protocol() != QAbstractSocket::IPv4Protocol;
    });
    for (const QHostAddress &address : addresses) {
        const bool allowed = listed || (address.isLoopback() ? allowLoopback : (!isPrivateOrSpecial(address) && allowPublic));
        if (allowed) {
            target.address = address;
            return target;
        }
    }
    target.refusal = u"conn_server_not_allowed"_s;
    target.detail = name;
    return target;
}

} // namespace kirt::backend
