/*
 * Makes blocking HTTP/1.1 calls to hosts that the outbound policy admits. OutboundClient::send
 * runs sendOnce for the first URL and again for each redirect it follows, so a new target passes
 * the same checks as the first. sendOnce resolves and checks the host, connects to one of the
 * checked addresses, adds TLS for https, writes the request and hands incoming bytes to a
 * ResponseReader until a whole response is there. The waits on the socket draw on one deadline,
 * which starts with the client and is shortened by the time the call spent queued on this thread.
 * Refusals and failures leave as OutboundError.
 */
#include "outbound_http.h"

#include "outbound_address.h"
#include "server_config.h"

#include <QFile>
#include <QHostInfo>
#include <QSslConfiguration>
#include <QSslSocket>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Counts the hops followed after the first request, so one send makes at most four requests.
constexpr int maxRedirects = 3;
// The largest answer read from a calendar server, head and body, whatever its length says.
constexpr qsizetype maxResponseBytes = 16 * 1024 * 1024;
constexpr qsizetype maxHeadBytes = 64 * 1024;

// Private also stands for link-local, multicast, reserved and unspecified addresses: whatever is
// neither this machine nor publicly reachable.
enum class AddressRange { Loopback, Private, Public };

// Declared ahead because embeddedRange and rangeOf call each other.
AddressRange rangeOf(QHostAddress address);

// An address that carries an IPv4 address is judged by it; one that carries this machine's or a
// private network's address is never let through (the translator or tunnel sits outside).
std::optional<AddressRange> embeddedRange(const QHostAddress &address)
{
    const QList<QHostAddress> embedded = embeddedIPv4(address);
    if (embedded.isEmpty())
        return std::nullopt;
    // One inner address that is not public condemns the whole address. A loopback one is reported
    // as Private too, since Loopback would pass when allowLoopback is on.
    for (const QHostAddress &v4 : embedded) {
        if (rangeOf(v4) != AddressRange::Public)
            return AddressRange::Private;
    }
    return AddressRange::Public;
}

AddressRange rangeOf(QHostAddress address)
{
    if (const std::optional<AddressRange> embedded = embeddedRange(address))
        return *embedded;
    bool mapped = false;
    const quint32 v4 = address.toIPv4Address(&mapped);
    if (mapped)
        address = QHostAddress(v4);
    if (address.isLoopback())
        return AddressRange::Loopback;
    // Private, shared, link-local, multicast, reserved and unspecified ranges.
    static const QList<QPair<QHostAddress, int>> closed {
        QHostAddress::parseSubnet(u"0.0.0.0/8"_s),
        QHostAddress::parseSubnet(u"10.0.0.0/8"_s),
        QHostAddress::parseSubnet(u"100.64.0.0/10"_s),
        QHostAddress::parseSubnet(u"169.254.0.0/16"_s),
        QHostAddress::parseSubnet(u"172.16.0.0/12"_s),
        QHostAddress::parseSubnet(u"192.0.0.0/24"_s),
        QHostAddress::parseSubnet(u"192.168.0.0/16"_s),
        QHostAddress::parseSubnet(u"198.18.0.0/15"_s),
        QHostAddress::parseSubnet(u"224.0.0.0/3"_s),
        QHostAddress::parseSubnet(u"::/128"_s),
        QHostAddress::parseSubnet(u"fc00::/7"_s),
        QHostAddress::parseSubnet(u"fe80::/10"_s),
        QHostAddress::parseSubnet(u"ff00::/8"_s),
    };
    for (const auto &subnet : closed) {
        if (address.isInSubnet(subnet))
            return AddressRange::Private;
    }
    return AddressRange::Public;
}

// A listed host skips the range check altogether. That is the one way to reach a private range,
// for which the policy has no switch.
bool allowed(const OutboundPolicy &policy, const QHostAddress &address, bool listed)
{
    if (listed)
        return true;
    switch (rangeOf(address)) {
    case AddressRange::Loopback:
        return policy.allowLoopback;
    case AddressRange::Private:
        return false;
    case AddressRange::Public:
        return policy.allowPublic;
    }
    return false;
}

OutboundError transportError(const QString &detail)
{
    return OutboundError(u"conn_error"_s, detail);
}

// The host a certificate was made for, for the user to compare with what they typed.
QString certificateHost(const QSslCertificate &certificate)
{
    // DNS names in the certificate come first; the common name is a fallback for certificates
    // without them. With neither, the result is an empty string.
    const QStringList names = certificate.subjectAlternativeNames().values(QSsl::DnsEntry);
    if (!names.isEmpty())
        return names.first();
    const QStringList common = certificate.subjectInfo(QSslCertificate::CommonName);
    return common.isEmpty() ? QString() : common.first();
}

// bodyAt is the offset of the first body byte in the data that was parsed, just past the blank
// line.
struct ResponseHead {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    qsizetype bodyAt = 0;
};

// Answers nothing while the blank line that ends the head has not arrived, so the caller can retry
// with more bytes. A complete head with a bad status line throws.
std::optional<ResponseHead> readHead(const QByteArray &data)
{
    const qsizetype end = data.indexOf("\r\n\r\n");
    if (end < 0)
        return std::nullopt;
    // Splitting at the line feed leaves a carriage return on each line; the trimming below takes
    // it off.
    const QList<QByteArray> lines = data.left(end).split('\n');
    ResponseHead head;
    // "HTTP/1.1 200 OK" splits into three parts, and the second, "200", is the status. The reason
    // phrase may be absent, so two parts are enough.
    const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
    bool ok = false;
    if (statusLine.size() >= 2 && statusLine.first().startsWith("HTTP/"))
        head.status = statusLine.at(1).toInt(&ok);
    if (!ok || head.status < 100 || head.status > 599)
        throw transportError(u"The server sent a malformed response."_s);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped rather than failing the
        // response.
        if (colon > 0)
            head.headers.append({lines.at(i).left(colon).trimmed(), lines.at(i).mid(colon + 1).trimmed()});
    }
    head.bodyAt = end + 4;
    return head;
}

QByteArray headerOf(const QList<QPair<QByteArray, QByteArray>> &headers, const QByteArray &name)
{
    // The first match wins when a header is repeated. A missing header and an empty one both come
    // back empty.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

OutboundError tooLarge()
{
    return OutboundError(u"conn_error"_s, u"answer_too_large"_s);
}

// Reads one response as its bytes arrive, each byte looked at once: the head, then the body
// by its length, by chunks, or up to the end of the connection. Whatever the server claims,
// no more than maxResponseBytes are kept.
class ResponseReader {
public:
    explicit ResponseReader(QByteArray method) : _method(std::move(method)) { }

    // Takes more bytes; the complete response once it is there. closed: the peer closed the
    // connection, so a body without a length ends here.
    std::optional<OutboundResponse> feed(const QByteArray &bytes, bool closed)
    {
        _pending += bytes;
        // The head is parsed once. Later calls find _head set and go straight on with the body.
        if (!_head) {
            _head = readHead(_pending);
            if (!_head) {
                // A peer that keeps sending without ever ending its head is given up on here, so
                // the buffer cannot grow until the deadline.
                if (_pending.size() > maxHeadBytes)
                    throw transportError(u"The server sent a malformed response."_s);
                return std::nullopt;
            }
            // From here on _pending starts with the first byte of the body.
            _pending.remove(0, _head->bodyAt);
            _response.status = _head->status;
            _response.headers = _head->headers;
            // These answers carry no body even when they state a length, as a HEAD answer may.
            // Waiting for one would run into the deadline.
            if (_method == "HEAD" || _head->status == 204 || _head->status == 304 || _head->status < 200)
                return _response;
            _chunked = headerOf(_head->headers, "Transfer-Encoding").toLower().contains("chunked");
            const QByteArray lengthText = headerOf(_head->headers, "Content-Length");
            // Chunked coding overrides Content-Length, as HTTP requires, so a length sent along
            // with it is not even parsed.
            if (!_chunked && !lengthText.isEmpty()) {
                bool ok = false;
                _length = lengthText.toLongLong(&ok);
                // A negative length must not get through: -1 in _length means that no length was
                // given.
                if (!ok || _length < 0)
                    throw transportError(u"The server sent a malformed response."_s);
                // Refused on the stated length alone, before the body is collected.
                if (_length > maxResponseBytes)
                    throw tooLarge();
            }
        }
        if (_chunked)
            return readChunks(closed);
        // Zero is a real length and completes at once with an empty body. If the peer closes
        // early, this keeps answering nothing, and sendOnce turns that into an error.
        if (_length >= 0) {
            if (_pending.size() < _length)
                return std::nullopt;
            _response.body = _pending.left(_length);
            return _response;
        }
        // Without a length or chunks, the close marks the end of the body. The size is checked on
        // each call, not just at the close, so an endless stream is stopped on the way.
        if (_pending.size() > maxResponseBytes)
            throw tooLarge();
        if (!closed)
            return std::nullopt;
        _response.body = std::move(_pending);
        return _response;
    }

private:
    std::optional<OutboundResponse> readChunks(bool closed)
    {
        // Takes as many whole chunks as the buffer holds. _at moves on only past finished pieces,
        // so a break leaves it at the start of an incomplete one, which is read again from its
        // size line when more bytes come.
        for (;;) {
            const qsizetype lineEnd = _pending.indexOf("\r\n", _at);
            if (lineEnd < 0) {
                // Neither a chunk size line nor a trailer line needs this much room, so a longer
                // stretch without a line end is refused.
                if (_pending.size() - _at > 1024)
                    throw transportError(u"The server sent a malformed response."_s);
                break;
            }
            if (_finished) {
                // The trailer's lines, up to an empty one.
                const bool last = lineEnd == _at;
                // The comparison above has to come before this step: an empty line is one whose
                // end lies right at _at.
                _at = lineEnd + 2;
                if (last)
                    return _response;
                continue;
            }
            // The size is hexadecimal and may be followed by an extension: "1a;name=value" is cut
            // to "1a", which is 26 bytes.
            QByteArray sizeText = _pending.mid(_at, lineEnd - _at);
            const qsizetype extension = sizeText.indexOf(';');
            if (extension >= 0)
                sizeText.truncate(extension);
            bool ok = false;
            const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
            if (!ok || size < 0)
                throw transportError(u"The server sent a malformed response."_s);
            // Written as a subtraction because size can be close to the largest qint64, where
            // adding to it would overflow. It also keeps the sums below in range.
            if (size > maxResponseBytes - _response.body.size())
                throw tooLarge();
            // A zero size ends the data but not the message. In "0\r\n\r\n" the line end is at 1
            // and _at becomes 3, where the next round finds the empty line that closes the
            // trailer.
            if (size == 0) {
                _finished = true;
                _at = lineEnd + 2;
                continue;
            }
            // The chunk is taken only with its data and closing line end present. For
            // "5\r\nhello\r\n" the line end is at 1, the data starts at 3 and the next chunk at
            // 10.
            if (_pending.size() < lineEnd + 2 + size + 2)
                break;
            _response.body.append(_pending.constData() + lineEnd + 2, size);
            _at = lineEnd + 2 + size + 2;
        }
        // What was read is dropped, so the buffer holds at most one chunk in progress.
        _pending.remove(0, _at);
        // The removal shifted the buffer, so the position starts over with it.
        _at = 0;
        // A chunked body announces its own end, so a close before that means the answer is cut
        // short.
        if (closed)
            throw transportError(u"The server closed the connection."_s);
        return std::nullopt;
    }

    QByteArray _method;
    QByteArray _pending;
    std::optional<ResponseHead> _head;
    OutboundResponse _response;
    bool _chunked = false;
    bool _finished = false;
    // -1 means no Content-Length was given, or that chunked coding made it irrelevant.
    qint64 _length = -1;
    qsizetype _at = 0;
};

QByteArray requestTarget(const QUrl &url)
{
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    return target;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme() == b.scheme() && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == u"https" ? 443 : 80) == b.port(b.scheme() == u"https" ? 443 : 80);
}

} // namespace

OutboundError::OutboundError(const QString &code, const QString &detail)
    : std::runtime_error(code.toStdString())
    , code(code)
    , detail(detail)
{
}

namespace {
// Each worker thread has its own value. It stays until that thread sets it again, so it has to be
// set for each call, before fromConfig reads it.
thread_local qint64 queuedMs = 0;
} // namespace

void setCallQueuedMs(qint64 ms)
{
    // A negative wait would lengthen the deadline in fromConfig, which subtracts this value.
    queuedMs = std::max<qint64>(0, ms);
}

qint64 callQueuedMs()
{
    return queuedMs;
}

OutboundPolicy OutboundPolicy::fromConfig(const ServerConfig &config)
{
    OutboundPolicy policy;
    policy.allowLoopback = config.boolean(u"proxy.allow_loopback"_s, true);
    policy.allowPublic = config.boolean(u"proxy.allow_public"_s, true);
    policy.allowedHosts = config.list(u"proxy.allowed_hosts"_s, {});
    policy.connectTimeoutMs = int(config.integer(u"proxy.connect_timeout_ms"_s, policy.connectTimeoutMs));
    // With a limit of 30000 ms and 12000 ms spent queued, 18000 ms remain. At least 1 ms is kept,
    // because the subtraction could reach -1, which QDeadlineTimer takes as never expiring.
    policy.callTimeoutMs = int(std::max<qint64>(
        1, config.integer(u"proxy.call_timeout_ms"_s, policy.callTimeoutMs) - callQueuedMs()));
    const QString caFile = config.text(u"proxy.extra_ca_file"_s);
    if (!caFile.isEmpty())
        policy.extraCertificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
    return policy;
}

QList<QHostAddress> checkedAddresses(const OutboundPolicy &policy, const QString &host)
{
    if (host.isEmpty())
        throw OutboundError(u"conn_server_not_allowed"_s, u"The address has no host."_s);
    const bool listed = std::any_of(policy.allowedHosts.begin(), policy.allowedHosts.end(),
        [&](const QString &entry) { return entry.compare(host, Qt::CaseInsensitive) == 0; });
    QList<QHostAddress> addresses;
    const QHostAddress literal(host);
    if (!literal.isNull()) {
        addresses.append(literal);
    } else {
        // Resolved once here; the connection goes to these addresses, never to a second lookup.
        const QHostInfo info = QHostInfo::fromName(host);
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty())
            throw transportError(info.errorString());
        addresses = info.addresses();
    }
    for (const QHostAddress &address : addresses) {
        if (!allowed(policy, address, listed))
            throw OutboundError(u"conn_server_not_allowed"_s, host);
    }
    // The stable sort keeps the resolver's own order within IPv4 and within the rest.
    std::stable_sort(addresses.begin(), addresses.end(), [](const QHostAddress &a, const QHostAddress &b) {
        return a.protocol() == QAbstractSocket::IPv4Protocol && b.protocol() != QAbstractSocket::IPv4Protocol;
    });
    return addresses;
}

QByteArray OutboundResponse::header(const QByteArray &name) const
{
    return headerOf(headers, name);
}

// The deadline reads the moved-in _policy, which works because the class declares _policy before
// _deadline.
OutboundClient::OutboundClient(OutboundPolicy policy)
    : _policy(std::move(policy))
    , _deadline(_policy.callTimeoutMs)
{
}

int OutboundClient::remainingMs() const
{
    // Never negative, since Qt's socket waits take -1 as no time limit.
    return int(std::max<qint64>(0, _deadline.remainingTime()));
}

OutboundResponse OutboundClient::send(OutboundRequest request)
{
    // Later hops are measured against the URL the caller asked for, not against the hop before.
    const QUrl first = request.url;
    for (int redirects = 0;; ++redirects) {
        OutboundResponse response = sendOnce(request);
        response.url = request.url;
        const bool redirect = response.status == 301 || response.status == 302 || response.status == 303
            || response.status == 307 || response.status == 308;
        // When the limit is reached the redirect answer itself is returned, so callers can receive
        // a 3xx status.
        if (!redirect || redirects >= maxRedirects)
            return response;
        const QUrl target = request.url.resolved(QUrl(QString::fromUtf8(response.header("Location"))));
        if (!target.isValid() || target.scheme() != u"https"
            || target.host().compare(first.host(), Qt::CaseInsensitive) != 0)
            return response;
        if (!sameOrigin(target, first)) {
            request.headers.removeIf([](const auto &header) {
                return header.first.compare("Authorization", Qt::CaseInsensitive) == 0;
            });
        }
        request.url = target;
    }
}

OutboundResponse OutboundClient::sendOnce(const OutboundRequest &request)
{
    const QUrl &url = request.url;
    const bool tls = url.scheme() == u"https";
    if (!url.isValid() || url.host().isEmpty() || (!tls && url.scheme() != u"http"))
        throw transportError(u"The server address is not valid."_s);
    const int port = url.port(tls ? 443 : 80);
    if (port < 1 || port > 65535)
        throw OutboundError(u"conn_server_not_allowed"_s, url.host());
    const QList<QHostAddress> addresses = checkedAddresses(_policy, url.host());
    // Asked after the address check, so a target the policy refuses never reaches this callback.
    if (_policy.admitTarget && !_policy.admitTarget(url.host(), port))
        throw OutboundError(u"conn_test_rate_limited"_s, QString());
    // Passwords never travel in the clear, except to this machine.
    if (!tls && rangeOf(addresses.first()) != AddressRange::Loopback)
        throw OutboundError(u"conn_server_not_allowed"_s, url.host());

    QSslSocket socket;
    if (tls) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // Added to the default authorities, not put in their place.
        if (!_policy.extraCertificates.isEmpty())
            configuration.addCaCertificates(_policy.extraCertificates);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
        socket.setSslConfiguration(configuration);
        // The socket connects to a bare address, so it has to be told the name that the
        // certificate must match.
        socket.setPeerVerifyName(url.host());
    }
    bool connected = false;
    for (const QHostAddress &address : addresses) {
        // Each address gets the connect timeout, but no more than the call has left. With the
        // defaults, two silent addresses can use up the whole 30 s.
        const int wait = std::min(_policy.connectTimeoutMs, remainingMs());
        if (wait <= 0)
            break;
        socket.connectToHost(address, quint16(port));
        if (socket.waitForConnected(wait)) {
            connected = true;
            break;
        }
        // Resets the socket so that the next address can be tried on it.
        socket.abort();
    }
    // One answer for a refused, unanswered or dropped connection: the socket's own words would
    // tell an open port from a closed one of an address the user chose.
    if (!connected)
        throw transportError(u"connection_failed"_s);
    if (tls) {
        socket.startClientEncryption();
        if (!socket.waitForEncrypted(remainingMs())) {
            // A certificate can fail for several reasons at once. All are searched for a host
            // mismatch first, because that answer tells the user which host the certificate names.
            const QList<QSslError> errors = socket.sslHandshakeErrors();
            for (const QSslError &error : errors) {
                if (error.error() == QSslError::HostNameMismatch)
                    throw OutboundError(
                        u"conn_tls_certificate_mismatch"_s, certificateHost(socket.peerCertificate()));
            }
            if (!errors.isEmpty())
                throw OutboundError(u"conn_tls_certificate_invalid"_s, errors.first().errorString());
            throw transportError(u"connection_failed"_s);
        }
    }

    QByteArray head = request.method + ' ' + requestTarget(url) + " HTTP/1.1\r\n";
    head += "Host: " + url.host(QUrl::FullyEncoded).toLatin1();
    // The port is sent only when the URL spells one out; port() gives -1 otherwise.
    if (url.port() > 0)
        head += ':' + QByteArray::number(url.port());
    // Asking for a close makes the peer end the connection after its answer, which is what ends a
    // body sent without a length.
    head += "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(request.body.size()) + "\r\n";
    for (const auto &[name, value] : request.headers)
        head += name + ": " + value + "\r\n";
    head += "\r\n";
    socket.write(head + request.body);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(remainingMs())) {
            // A peer that drops the connection while the request is written answers as one that
            // dropped it before: the same words, whichever moment the drop fell on.
            const bool timedOut = socket.error() == QAbstractSocket::SocketTimeoutError;
            throw transportError(timedOut ? u"Operation timed out."_s : u"connection_failed"_s);
        }
    }

    ResponseReader reader(request.method);
    for (;;) {
        // Taken before readAll: once the socket is closed no more bytes can arrive, so that read
        // is sure to hold the last of them.
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        if (std::optional<OutboundResponse> response = reader.feed(socket.readAll(), closed))
            return *response;
        if (closed)
            throw transportError(u"connection_failed"_s);
        // Checked each round, because a server that sends a byte now and then would satisfy every
        // single wait and never meet the deadline.
        if (remainingMs() <= 0)
            throw OutboundError(u"conn_error"_s, u"deadline_exceeded"_s);
        // The wait also fails when the peer closes. That case, or data already buffered, goes
        // round once more so the reader sees the final bytes.
        if (!socket.waitForReadyRead(remainingMs()) && socket.state() == QAbstractSocket::ConnectedState
            && socket.bytesAvailable() == 0)
            throw OutboundError(u"conn_error"_s, u"deadline_exceeded"_s);
    }
}

} // namespace kirt::backend
