#include "imap_client.h"

#include "outbound_address.h"
#include "server_config.h"

#include <QFile>
#include <QHostAddress>
#include <QMutex>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimeZone>

#include <libetpan/libetpan.h>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

constexpr time_t timeoutSeconds = 15;
constexpr int tlsPort = 993;

// The configuration's extra CA (a test server's own certificate) joins the trusted roots once.
void trustExtraCa(const ServerConfig &config)
{
    static QString added;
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

} // namespace

struct ImapSession::Handle {
    mailimap *session = nullptr;
    ~Handle()
    {
        if (session) {
            if (session->imap_stream)
                mailimap_logout(session);
            mailimap_free(session);
        }
    }
};

ImapSession::ImapSession(const ServerConfig &config) : _config(config) { }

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
    mailimap *session = mailimap_new(0, nullptr);
    _handle->session = session;
    mailimap_set_timeout(session, timeoutSeconds);
    const QByteArray ip = address.toLatin1();
    const QString host = settings.host.trimmed();
    // The name the certificate must carry; an address typed as the host is checked as such.
    const QByteArray serverName = host.toUtf8();
    const bool namedHost = QHostAddress(host).isNull();
    int result;
    if (tls) {
        result = namedHost
            ? mailimap_ssl_connect_with_callback(session, ip.constData(), uint16_t(port), setServerName,
                  const_cast<char *>(serverName.constData()))
            : mailimap_ssl_connect(session, ip.constData(), uint16_t(port));
    } else {
        result = mailimap_socket_connect(session, ip.constData(), uint16_t(port));
    }
    if (result != MAILIMAP_NO_ERROR_NON_AUTHENTICATED && result != MAILIMAP_NO_ERROR_AUTHENTICATED) {
        // One answer whatever went wrong: telling a refused port from one that answered in
        // another protocol would map the ports of an address the user chose.
        failure = {u"conn_error"_s, u"connection_failed"_s};
        close();
        return Attempt::ConnectFailed;
    }
    if (!tls) {
        mailimap_capability_data *capabilities = nullptr;
        if (mailimap_capability(session, &capabilities) == MAILIMAP_NO_ERROR && capabilities)
            mailimap_capability_data_free(capabilities);
        if (!mailimap_has_extension(session, const_cast<char *>("STARTTLS"))) {
            failure = {u"conn_starttls_unsupported"_s, {}};
            close();
            return Attempt::Done;
        }
        result = namedHost ? mailimap_socket_starttls_with_callback(
                                 session, setServerName, const_cast<char *>(serverName.constData()))
                           : mailimap_socket_starttls(session);
        if (result != MAILIMAP_NO_ERROR) {
            failure = {u"conn_starttls_unsupported"_s, serverText(session)};
            close();
            return Attempt::Done;
        }
    }
    if (std::optional<ImapFailure> certificate = verifyCertificate(host)) {
        failure = *certificate;
        close();
        return Attempt::Done;
    }
    result = mailimap_login(session, settings.username.toUtf8().constData(), settings.password.toUtf8().constData());
    if (result != MAILIMAP_NO_ERROR) {
        failure = result == MAILIMAP_ERROR_LOGIN ? ImapFailure {u"conn_auth_failed_401"_s, serverText(session)}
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
    if (mailimap_examine(session, "INBOX") != MAILIMAP_NO_ERROR)
        return ImapFailure {u"conn_error"_s, u"examine_failed"_s};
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
    const std::optional<QList<FetchItem>> items
        = runFetch(_handle->session, mailimap_set_new_interval(first, _exists), uidAndDate(), false);
    if (!items) {
        if (failure)
            *failure = {u"conn_error"_s, u"fetch_failed"_s};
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
    if (uids.isEmpty())
        return messages;
    mailimap_set *set = mailimap_set_new_empty();
    for (const quint32 uid : uids)
        mailimap_set_add_single(set, uid);
    mailimap_fetch_type *type = uidAndDate();
    mailimap_fetch_type_new_fetch_att_list_add(type, mailimap_fetch_att_new_body_peek_section(mailimap_section_new(nullptr)));
    std::optional<QList<FetchItem>> items = runFetch(_handle->session, set, type, true);
    if (!items) {
        if (failure)
            *failure = {u"conn_error"_s, u"fetch_failed"_s};
        return std::nullopt;
    }
    for (FetchItem &item : *items) {
        if (item.hasBody && uids.contains(item.uid))
            messages.append({item.uid, item.received, std::move(item.body)});
    }
    return messages;
}

} // namespace kirt::backend
