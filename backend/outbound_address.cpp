/*
 * Finds the IPv4 addresses carried inside IPv6 ones, resolves a host to an address that passed the
 * outbound policy, and limits how many new targets a user may reach in an hour. The address part
 * keeps no state. The limiting part keeps its state in the RateLimiter: admitOutboundTarget and
 * rememberOutboundTarget record hits under the same key per user, host and port, so a target
 * recorded by either is free for later calls.
 */
#include "outbound_address.h"

#include "outbound_http.h"
#include "rate_limiter.h"

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Reads four bytes in network order, so 10, 1, 2, 3 gives 0x0a010203. "at" must be at most 12. The
// casts come before the shifts so that a high byte is not shifted into the sign bit of an int.
quint32 readIPv4(const Q_IPV6ADDR &bytes, int at)
{
    return (quint32(bytes[at]) << 24) | (quint32(bytes[at + 1]) << 16) | (quint32(bytes[at + 2]) << 8)
        | quint32(bytes[at + 3]);
}

// The prefix must not exceed 16 bytes, as the index is not checked.
bool startsWith(const Q_IPV6ADDR &bytes, std::initializer_list<quint8> prefix)
{
    int at = 0;
    for (quint8 byte : prefix) {
        if (bytes[at++] != byte)
            return false;
    }
    return true;
}

} // namespace

QList<QHostAddress> embeddedIPv4(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return {};
    const Q_IPV6ADDR bytes = address.toIPv6Address();
    QList<QHostAddress> found;
    if (startsWith(bytes, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})) {
        // "::" and "::1" are addresses of their own, judged as they are.
        const quint32 v4 = readIPv4(bytes, 12);
        if (v4 > 1)
            found.append(QHostAddress(v4));
    } else if (startsWith(bytes, {0x00, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0})) {
        found.append(QHostAddress(readIPv4(bytes, 12)));
    } else if (startsWith(bytes, {0x00, 0x64, 0xff, 0x9b, 0x00, 0x01})) {
        // A local-use prefix of /48 or longer: the address sits where that prefix length puts
        // it, skipping the reserved byte 8; each place is judged.
        const auto spliced = [&bytes](std::initializer_list<int> places) {
            quint32 v4 = 0;
            for (int at : places)
                v4 = (v4 << 8) | bytes[at];
            return QHostAddress(v4);
        };
        // The places for prefix lengths 48, 56 and 64, with 96 on the last line. In
        // 64:ff9b:1:a01:2:300:: bytes 6, 7, 9 and 10 hold 10, 1, 2 and 3, so the first layout
        // yields 10.1.2.3.
        found.append(spliced({6, 7, 9, 10}));
        found.append(spliced({7, 9, 10, 11}));
        found.append(spliced({9, 10, 11, 12}));
        found.append(QHostAddress(readIPv4(bytes, 12)));
    } else if (startsWith(bytes, {0x20, 0x02})) {
        found.append(QHostAddress(readIPv4(bytes, 2)));
    } else if (startsWith(bytes, {0x20, 0x01, 0x00, 0x00})) {
        found.append(QHostAddress(readIPv4(bytes, 4)));
        // Teredo stores the client's address with every bit inverted: f5fe:fdfc becomes 0a01:0203,
        // which is 10.1.2.3.
        found.append(QHostAddress(~readIPv4(bytes, 12)));
    }
    return found;
}

OutboundTarget resolveOutbound(const ServerConfig &config, const QString &host)
{
    OutboundTarget target;
    try {
        // Turns a policy error into the refusal fields, so callers test refusal instead of
        // catching. constFirst needs a non-empty list, so checkedAddresses must throw when it has
        // no address to give.
        target.address = checkedAddresses(OutboundPolicy::fromConfig(config), host.trimmed().toLower()).constFirst();
    } catch (const OutboundError &error) {
        target.refusal = error.code;
        target.detail = error.detail;
    }
    return target;
}

} // namespace kirt::backend

namespace kirt::backend {

namespace {

constexpr qint64 targetWindowSeconds = 3600;

// Trimming and lower-casing make "Mail.Example" and "mail.example" one target, so a different
// spelling is not charged again.
QString targetKey(const QString &userId, const QString &host, int port)
{
    return u"proxy-target:%1|%2:%3"_s.arg(userId, host.trimmed().toLower()).arg(port);
}

} // namespace

bool admitOutboundTarget(RateLimiter &limiter, const QString &budgetKey, int budget, const QString &userId,
    const QString &host, int port, qint64 nowMicros)
{
    const QString known = targetKey(userId, host, port);
    // The count comes first, so a known target never reaches allow and costs nothing. A refused
    // target is not recorded and is treated as new on the next try.
    if (limiter.count(known, targetWindowSeconds, nowMicros) == 0
        && !limiter.allow(budgetKey, budget, targetWindowSeconds, nowMicros))
        return false;
    // Known targets are recorded again too, so one in regular use stays known beyond its first
    // hour.
    limiter.hit(known, nowMicros);
    return true;
}

void rememberOutboundTarget(
    RateLimiter &limiter, const QString &userId, const QString &host, int port, qint64 nowMicros)
{
    limiter.hit(targetKey(userId, host, port), nowMicros);
}

} // namespace kirt::backend
