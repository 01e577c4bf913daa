#include "imap_client.h"

#include "outbound_address.h"
#include "outbound_http.h"
#include "server_config.h"

#include <algorithm>
#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimeZone>

#include <libetpan/libetpan.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr time_t timeoutSeconds = 15;
constexpr int tlsPort = 993;

// The configuration's extra CA (a test server's own certificate) joins the trusted roots once.
void trustExtraCa(const ServerConfig &config)
{
    static QMutex mutex;
    static QString added;
    const QMutexLocker locker(&mutex);
    const QString file = config.text(u"proxy.extra_ca_file"_s);
    if (file.isEmpty() || file == added)
        return;
    const QList<QSslCertificate> extra = QSslCertificate::fromPath(file, QSsl::Pem);
    if (extra.isEmpty())
        return;
    QSslConfiguration defaults = QSslConfiguration::defaultConfiguration();
    defaults.addCaCertificates(extra);
    QSslConfiguration::setDefaultConfiguration(defaults);
    added = file;
}

QDateTime toUtc(const mailimap_date_time *date)
{
    if (!date)
        return {};
    const int zone = date->dt_zone;
    const int magnitude = zone < 0 ? -zone : zone;
    const int offset = (zone < 0 ? -1 : 1) * (magnitude / 100 * 3600 + magnitude % 100 * 60);
    const QDateTime local(QDate(date->dt_year, date->dt_month, date->dt_day),
        QTime(date->dt_hour, date->dt_min, date->dt_sec), QTimeZone(offset));
    return local.toUTC();
}

QString serverText(mailimap *session)
{
    return session && session->imap_response ? QString::fromUtf8(session->imap_response).left(200) : QString();
}

// What a fetch answered for one message.
struct FetchItem {
    quint32 uid = 0;
    QDateTime received;
    QByteArray body;
    bool hasBody = false;
};

FetchItem readItem(const mailimap_msg_att *att)
{
    FetchItem item;
    for (clistiter *it = clist_begin(att->att_list); it; it = clist_next(it)) {
        const auto *entry = static_cast<const mailimap_msg_att_item *>(clist_content(it));
        if (entry->att_type != MAILIMAP_MSG_ATT_ITEM_STATIC || !entry->att_data.att_static)
            continue;
        const mailimap_msg_att_static *value = entry->att_data.att_static;
        switch (value->att_type) {
        case MAILIMAP_MSG_ATT_UID:
            item.uid = value->att_data.att_uid;
            break;
        case MAILIMAP_MSG_ATT_INTERNALDATE:
            item.received = toUtc(value->att_data.att_internal_date);
            break;
        case MAILIMAP_MSG_ATT_BODY_SECTION:
            if (value->att_data.att_body_section && value->att_data.att_body_section->sec_body_part) {
                item.body = QByteArray(value->att_data.att_body_section->sec_body_part,
                    qsizetype(value->att_data.att_body_section->sec_length));
                item.hasBody = true;
            }
            break;
        default:
            break;
        }
    }
    return item;
}

void setServerName(mailstream_ssl_context *context, void *data)
{
    mailstream_ssl_set_server_name(context, static_cast<char *>(data));
}

// Limits on what a server may send. libetpan keeps every line, literal and untagged answer of
// a command in memory and parses nested lists recursively, so each is bounded before it gets
// there.
constexpr qint64 maxLineBytes = 256 * 1024;
constexpr int maxNesting = 32;
constexpr qint64 commandSlackBytes = 1024 * 1024;
constexpr qint64 smallLiteralBytes = 64 * 1024;

} // namespace

// Sits between libetpan and the connection: every byte read passes a small scanner of the
// IMAP syntax (lines, quoted strings, literals, parentheses), and every read keeps to the
// session's deadline. A server past a limit finds its connection ended; the libetpan call
// then fails and the session tells why.
struct ImapGuard {
    QDeadlineTimer deadline;
    qint64 maxLiteralBytes = 0;
    mailstream_low *inner = nullptr;
    QString failure;

    qint64 commandBytes = 0;
    qint64 lineBytes = 0;
    qint64 literalLeft = 0;
    int depth = 0;
    bool quoted = false;
    bool escaped = false;
    // A literal announced at the end of a line: "{", digits, "}", CR, LF.
    enum class Brace { None, Digits, Closed, Return } brace = Brace::None;
    qint64 braceValue = 0;

    // Starts counting a command's answer. Only a message fetch may bring a large literal;
    // every other answer is small, so a flood of lines is cut off early.
    void beginCommand(qint64 literalLimit = smallLiteralBytes)
    {
        commandBytes = 0;
        maxLiteralBytes = literalLimit;
    }
    bool fail(const QString &reason)
    {
        if (failure.isEmpty())
            failure = reason;
        return false;
    }

    bool scan(const char *data, qint64 size)
    {
        commandBytes += size;
        if (commandBytes > maxLiteralBytes + commandSlackBytes)
            return fail(u"answer_too_large"_s);
        for (qint64 i = 0; i < size; ++i) {
            if (literalLeft > 0) {
                const qint64 skip = std::min(literalLeft, size - i);
                literalLeft -= skip;
                i += skip - 1;
                continue;
            }
            const char c = data[i];
            if (++lineBytes > maxLineBytes)
                return fail(u"line_too_long"_s);
            if (quoted) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    quoted = false;
                if (c != '\n')
                    continue;
            }
            switch (brace) {
            case Brace::Digits:
                if (c >= '0' && c <= '9') {
                    braceValue = braceValue * 10 + (c - '0');
                    if (braceValue > maxLiteralBytes)
                        return fail(u"literal_too_large"_s);
                    continue;
                }
                brace = c == '}' ? Brace::Closed : Brace::None;
                if (brace == Brace::Closed)
                    continue;
                break;
            case Brace::Closed:
                brace = c == '\r' ? Brace::Return : Brace::None;
                if (brace == Brace::Return)
                    continue;
                break;
            case Brace::Return:
                brace = Brace::None;
                if (c == '\n') {
                    // The literal's bytes follow; the answer goes on after them.
                    literalLeft = braceValue;
                    lineBytes = 0;
                    continue;
                }
                break;
            case Brace::None:
                break;
            }
            switch (c) {
            case '{':
                brace = Brace::Digits;
                braceValue = 0;
                break;
            case '"':
                quoted = true;
                break;
            case '(':
            case '[':
                if (++depth > maxNesting)
                    return fail(u"nesting_too_deep"_s);
                break;
            case ')':
            case ']':
                depth = std::max(0, depth - 1);
                break;
            case '\n':
                // The end of one answer.
                lineBytes = 0;
                depth = 0;
                quoted = false;
                escaped = false;
                break;
            default:
                break;
            }
        }
        return true;
    }

    // Seconds the next wait may take: what is left of the deadline, at least one.
    time_t waitSeconds() const
    {
        const qint64 left = deadline.remainingTime();
        return time_t(std::clamp<qint64>((left + 999) / 1000, 1, timeoutSeconds));
    }
};

namespace {

ImapGuard *guardOf(mailstream_low *low)
{
    return static_cast<ImapGuard *>(low->data);
}

ssize_t guardedRead(mailstream_low *low, void *buffer, size_t count)
{
    ImapGuard *guard = guardOf(low);
    if (!guard->failure.isEmpty())
        return -1;
    if (guard->deadline.hasExpired()) {
        guard->fail(u"deadline_exceeded"_s);
        return -1;
    }
    guard->inner->timeout = guard->waitSeconds();
    const ssize_t read = guard->inner->driver->mailstream_read(guard->inner, buffer, count);
    if (read > 0 && !guard->scan(static_cast<const char *>(buffer), read))
        return -1;
    if (read <= 0 && guard->deadline.hasExpired())
        guard->fail(u"deadline_exceeded"_s);
    return read;
}

ssize_t guardedWrite(mailstream_low *low, const void *buffer, size_t count)
{
    ImapGuard *guard = guardOf(low);
    if (!guard->failure.isEmpty() || guard->deadline.hasExpired()) {
        guard->fail(u"deadline_exceeded"_s);
        return -1;
    }
    guard->inner->timeout = guard->waitSeconds();
    return guard->inner->driver->mailstream_write(guard->inner, buffer, count);
}

int guardedClose(mailstream_low *low)
{
    return mailstream_low_close(guardOf(low)->inner);
}

int guardedFd(mailstream_low *low)
{
    return mailstream_low_get_fd(guardOf(low)->inner);
}

// The guard itself belongs to the session; only the connection below goes with the stream.
void guardedFree(mailstream_low *low)
{
    ImapGuard *guard = guardOf(low);
    if (guard->inner)
        mailstream_low_free(guard->inner);
    guard->inner = nullptr;
    free(low);
}

void guardedCancel(mailstream_low *low)
{
    mailstream_low_cancel(guardOf(low)->inner);
}

struct mailstream_cancel *guardedGetCancel(mailstream_low *low)
{
    return mailstream_low_get_cancel(guardOf(low)->inner);
}

carray *guardedCertificates(mailstream_low *low)
{
    return mailstream_low_get_certificate_chain(guardOf(low)->inner);
}

mailstream_low_driver guardedDriver = {
    guardedRead,
    guardedWrite,
    guardedClose,
    guardedFd,
    guardedFree,
    guardedCancel,
    guardedGetCancel,
    guardedCertificates,
    nullptr,
    nullptr,
    nullptr,
};

// Puts the guard in front of the stream's connection (again after STARTTLS replaced it).
void guardStream(mailstream *stream, ImapGuard *guard)
{
    mailstream_low *current = mailstream_get_low(stream);
    if (current->driver == &guardedDriver)
        return;
    guard->inner = current;
    mailstream_low *wrapped = mailstream_low_new(guard, &guardedDriver);
    mailstream_set_low(stream, wrapped);
}

// A TCP connection to address:port within the wait, or -1.
int connectTcp(const QHostAddress &address, int port, int waitMs)
{
    sockaddr_storage storage {};
    socklen_t length = 0;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&storage);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(quint16(port));
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&in6->sin6_addr, bytes.c, 16);
        length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&storage);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(quint16(port));
        in4->sin_addr.s_addr = htonl(address.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    const int fd = ::socket(storage.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr *>(&storage), length) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        pollfd waiting {fd, POLLOUT, 0};
        int error = 0;
        socklen_t errorLength = sizeof(error);
        if (::poll(&waiting, 1, std::max(1, waitMs)) != 1
            || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &errorLength) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    // libetpan waits on the descriptor itself, with its own time-outs.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

struct ImapSession::Handle {
    mailimap *session = nullptr;
    ImapGuard guard;
    ~Handle()
    {
        if (session) {
            // A server that broke a limit or the deadline gets no more words.
            if (session->imap_stream && guard.failure.isEmpty() && !guard.deadline.hasExpired())
                mailimap_logout(session);
            mailimap_free(session);
        }
    }
};

ImapSession::ImapSession(const ServerConfig &config) :
    _config(config),
    _deadline(int(std::max<qint64>(1, config.integer(u"proxy.call_timeout_ms"_s, 30000) - callQueuedMs()))),
    _maxMessageBytes(defaultMaxMessageBytes)
{ }

ImapSession::~ImapSession() = default;

void ImapSession::close() { _handle.reset(); }

std::optional<ImapFailure> ImapSession::open(const ImapSettings &settings)
{
    trustExtraCa(_config);
    const OutboundTarget target = resolveOutbound(_config, settings.host);
    if (!target.refusal.isEmpty())
        return ImapFailure {target.refusal, target.detail};
    const QString address = target.address.toString();
    ImapFailure failure;
    if (attempt(address, settings.port, settings.useSsl, settings, failure) == Attempt::Done) {
        if (failure.code.isEmpty()) {
            _effectivePort = settings.port;
            return std::nullopt;
        }
        return failure;
    }
    if (settings.port != tlsPort) {
        ImapFailure second;
        if (attempt(address, tlsPort, true, settings, second) == Attempt::Done) {
            if (second.code.isEmpty()) {
                _effectivePort = tlsPort;
                return std::nullopt;
            }
            return second;
        }
    }
    return failure;
}

ImapSession::Attempt ImapSession::attempt(
    const QString &address, int port, bool tls, const ImapSettings &settings, ImapFailure &failure)
{
    close();
    failure = {};
    if (admitTarget && !admitTarget(settings.host.trimmed(), port)) {
        failure = {u"conn_test_rate_limited"_s, {}};
        return Attempt::Done;
    }
    _handle = std::make_unique<Handle>();
    ImapGuard &guard = _handle->guard;
    guard.deadline = _deadline;
    mailimap *session = mailimap_new(0, nullptr);
    _handle->session = session;
    mailimap_set_timeout(session, guard.waitSeconds());
    const QString host = settings.host.trimmed();
    // The name the certificate must carry; an address typed as the host is checked as such.
    const QByteArray serverName = host.toUtf8();
    const bool namedHost = QHostAddress(host).isNull();
    const int connectWaitMs = int(std::min<qint64>(timeoutSeconds * 1000, _deadline.remainingTime()));
    const int fd = connectWaitMs > 0 ? connectTcp(QHostAddress(address), port, connectWaitMs) : -1;
    mailstream_low *low = nullptr;
    if (fd >= 0) {
        low = !tls ? mailstream_low_socket_open(fd)
            : namedHost ? mailstream_low_ssl_open_with_callback_timeout(
                              fd, guard.waitSeconds(), setServerName, const_cast<char *>(serverName.constData()))
                        : mailstream_low_ssl_open_timeout(fd, guard.waitSeconds());
        if (!low)
            ::close(fd);
    }
    int result = MAILIMAP_ERROR_CONNECTION_REFUSED;
    if (low) {
        mailstream *stream = mailstream_new(low, 8192);
        guardStream(stream, &guard);
        guard.beginCommand();
        // Reads the greeting; the session owns the stream from here on, even when this fails.
        result = mailimap_connect(session, stream);
    }
    if (result != MAILIMAP_NO_ERROR_NON_AUTHENTICATED && result != MAILIMAP_NO_ERROR_AUTHENTICATED) {
        const bool reached = low != nullptr;
        // One answer whatever went wrong on the way in: telling a refused port from one that
        // answered in another protocol would map the ports of an address the user chose. Only a
        // server that answered and then broke one of our limits is named by that limit.
        failure = {u"conn_error"_s, !guard.failure.isEmpty() ? guard.failure : u"connection_failed"_s};
        close();
        // A server that answered and then broke a limit is not tried again on another port.
        return reached && !failure.detail.startsWith(u"connection_failed"_s) ? Attempt::Done : Attempt::ConnectFailed;
    }
    if (!tls) {
        mailimap_capability_data *capabilities = nullptr;
        guard.beginCommand();
        if (mailimap_capability(session, &capabilities) == MAILIMAP_NO_ERROR && capabilities)
            mailimap_capability_data_free(capabilities);
        if (!guard.failure.isEmpty()) {
            failure = {u"conn_error"_s, guard.failure};
            close();
            return Attempt::Done;
        }
        if (!mailimap_has_extension(session, const_cast<char *>("STARTTLS"))) {
            failure = {u"conn_starttls_unsupported"_s, {}};
            close();
            return Attempt::Done;
        }
        guard.beginCommand();
        result = namedHost ? mailimap_socket_starttls_with_callback(
                                 session, setServerName, const_cast<char *>(serverName.constData()))
                           : mailimap_socket_starttls(session);
        if (result != MAILIMAP_NO_ERROR) {
            failure = guard.failure.isEmpty() ? ImapFailure {u"conn_starttls_unsupported"_s, serverText(session)}
                                              : ImapFailure {u"conn_error"_s, guard.failure};
            close();
            return Attempt::Done;
        }
        // The encrypted connection replaced the plain one; the guard goes in front of it too.
        guardStream(session->imap_stream, &guard);
    }
    if (std::optional<ImapFailure> certificate = verifyCertificate(host)) {
        failure = *certificate;
        close();
        return Attempt::Done;
    }
    guard.beginCommand();
    result = mailimap_login(session, settings.username.toUtf8().constData(), settings.password.toUtf8().constData());
    if (result != MAILIMAP_NO_ERROR) {
        failure = !guard.failure.isEmpty()        ? ImapFailure {u"conn_error"_s, guard.failure}
            : result == MAILIMAP_ERROR_LOGIN ? ImapFailure {u"conn_auth_failed_401"_s, serverText(session)}
                                             : ImapFailure {u"conn_error"_s, u"login_failed"_s};
        close();
    }
    return Attempt::Done;
}

std::optional<ImapFailure> ImapSession::verifyCertificate(const QString &host)
{
    carray *chain = mailstream_get_certificate_chain(_handle->session->imap_stream);
    if (!chain)
        return ImapFailure {u"conn_tls_certificate_invalid"_s, u"no_certificate"_s};
    QList<QSslCertificate> certificates;
    for (unsigned int i = 0; i < carray_count(chain); ++i) {
        const auto *der = static_cast<const MMAPString *>(carray_get(chain, i));
        certificates.append(QSslCertificate(QByteArray(der->str, qsizetype(der->len)), QSsl::Der));
    }
    mailstream_certificate_chain_free(chain);
    if (certificates.isEmpty())
        return ImapFailure {u"conn_tls_certificate_invalid"_s, u"no_certificate"_s};
    const QList<QSslError> errors = QSslCertificate::verify(certificates, host);
    if (errors.isEmpty())
        return std::nullopt;
    for (const QSslError &error : errors) {
        if (error.error() == QSslError::HostNameMismatch) {
            const QSslCertificate &leaf = certificates.first();
            const QStringList names = leaf.subjectAlternativeNames().values(QSsl::DnsEntry);
            const QString shown = names.isEmpty() ? leaf.subjectInfo(QSslCertificate::CommonName).value(0) : names.first();
            // Only a mismatch alone is reported as one; anything else is a bad certificate.
            if (errors.size() == 1)
                return ImapFailure {u"conn_tls_certificate_mismatch"_s, shown};
        }
    }
    return ImapFailure {u"conn_tls_certificate_invalid"_s, errors.first().errorString()};
}

std::optional<ImapFailure> ImapSession::examineInbox()
{
    mailimap *session = _handle ? _handle->session : nullptr;
    if (!session)
        return ImapFailure {u"conn_error"_s, u"not_connected"_s};
    _handle->guard.beginCommand();
    if (mailimap_examine(session, "INBOX") != MAILIMAP_NO_ERROR)
        return ImapFailure {u"conn_error"_s, failureDetail(u"examine_failed"_s)};
    const mailimap_selection_info *info = session->imap_selection_info;
    _uidValidity = info ? info->sel_uidvalidity : 0;
    _exists = info ? info->sel_exists : 0;
    return std::nullopt;
}

namespace {

// Runs one FETCH (by sequence numbers or by UID) and reads what it answered; none when the
// server refused. Frees the set and the type.
std::optional<QList<FetchItem>> runFetch(mailimap *session, mailimap_set *set, mailimap_fetch_type *type, bool byUid)
{
    clist *result = nullptr;
    const int status = byUid ? mailimap_uid_fetch(session, set, type, &result) : mailimap_fetch(session, set, type, &result);
    mailimap_set_free(set);
    mailimap_fetch_type_free(type);
    if (status != MAILIMAP_NO_ERROR)
        return std::nullopt;
    QList<FetchItem> items;
    for (clistiter *it = clist_begin(result); it; it = clist_next(it)) {
        FetchItem item = readItem(static_cast<const mailimap_msg_att *>(clist_content(it)));
        if (item.uid != 0)
            items.append(std::move(item));
    }
    mailimap_fetch_list_free(result);
    return items;
}

mailimap_fetch_type *uidAndDate()
{
    mailimap_fetch_type *type = mailimap_fetch_type_new_fetch_att_list_empty();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_uid());
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_internaldate());
    return type;
}

} // namespace

std::optional<QList<ImapSession::WindowEntry>> ImapSession::newest(int count, ImapFailure *failure)
{
    QList<WindowEntry> window;
    if (_exists == 0 || count <= 0)
        return window;
    const quint32 first = _exists > quint32(count) ? _exists - quint32(count) + 1 : 1;
    _handle->guard.beginCommand();
    const std::optional<QList<FetchItem>> items
        = runFetch(_handle->session, mailimap_set_new_interval(first, _exists), uidAndDate(), false);
    if (!items) {
        if (failure)
            *failure = {u"conn_error"_s, failureDetail(u"fetch_failed"_s)};
        return std::nullopt;
    }
    for (const FetchItem &item : *items)
        window.append({item.uid, item.received});
    std::sort(window.begin(), window.end(), [](const WindowEntry &a, const WindowEntry &b) { return a.uid > b.uid; });
    return window;
}

std::optional<QList<ImapSession::Fetched>> ImapSession::fetch(const QList<quint32> &uids, ImapFailure *failure)
{
    QList<Fetched> messages;
    // One message per command: what libetpan holds at a time is one message, at most the
    // size limit, which the server is asked to keep to (a partial fetch).
    for (const quint32 uid : uids) {
        mailimap_set *set = mailimap_set_new_single(uid);
        mailimap_fetch_type *type = uidAndDate();
        mailimap_fetch_type_new_fetch_att_list_add(type,
            mailimap_fetch_att_new_body_peek_section_partial(mailimap_section_new(nullptr), 0, uint32_t(_maxMessageBytes)));
        _handle->guard.beginCommand(_maxMessageBytes);
        std::optional<QList<FetchItem>> items = runFetch(_handle->session, set, type, true);
        if (!items) {
            const QString reason = failureDetail(u"fetch_failed"_s);
            // A server that sends a message beyond the limit anyway loses the connection; the
            // messages read so far stand, that one is reported as skipped, the rest wait for
            // the next fetch.
            if (reason == u"literal_too_large" || reason == u"answer_too_large") {
                messages.append({uid, {}, {}, false, true});
                return messages;
            }
            if (failure)
                *failure = {u"conn_error"_s, reason};
            return std::nullopt;
        }
        for (FetchItem &item : *items) {
            if (item.hasBody && item.uid == uid) {
                const bool truncated = item.body.size() >= _maxMessageBytes;
                messages.append({item.uid, item.received, std::move(item.body), truncated, false});
                break;
            }
        }
    }
    return messages;
}

QString ImapSession::failureDetail(const QString &fallback) const
{
    return _handle && !_handle->guard.failure.isEmpty() ? _handle->guard.failure : fallback;
}

} // namespace kirt::backend
