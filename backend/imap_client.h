#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace kirt::backend {

class ServerConfig;

struct ImapSettings {
    QString host;
    int port = 993;
    bool useSsl = true;
    QString username;
    QString password;
};

// A failure as the proxies answer it: a code for the app's text table and a short detail.
struct ImapFailure {
    QString code;
    QString detail;
};

// One read-only session with an IMAP server, through libetpan (which parses the server's
// responses: ENVELOPE, literals, capabilities). Every step blocks for at most the connect or
// read time-out (15 s each), and the whole session keeps to the call's deadline
// ("proxy.call_timeout_ms", 30 s) however slowly the server trickles its bytes. Lines,
// literals, nesting and each command's answer are bounded (imap_client.cpp); a server past a
// bound ends the session with "conn_error" and the bound's name as the detail.
//
// Passwords only travel encrypted: TLS from the first byte when useSsl is set, else STARTTLS,
// and a server that does not offer STARTTLS gets no LOGIN at all. The certificate is checked
// (chain and host name) before the password is sent.
class ImapSession {
public:
    explicit ImapSession(const ServerConfig &config);
    ~ImapSession();
    ImapSession(const ImapSession &) = delete;
    ImapSession &operator=(const ImapSession &) = delete;

    // Connects, secures and logs in. When the connection itself fails on a port other than
    // 993, one more attempt goes to 993 with TLS; effectivePort() then tells.
    std::optional<ImapFailure> open(const ImapSettings &settings);
    int effectivePort() const { return _effectivePort; }
    // Asked before each connection attempt with the typed host and the port; false ends the
    // attempt with "conn_test_rate_limited". Unset: every attempt is made.
    std::function<bool(const QString &host, int port)> admitTarget;

    // EXAMINE "INBOX" (read-only: nothing is marked as seen).
    std::optional<ImapFailure> examineInbox();
    quint32 uidValidity() const { return _uidValidity; }
    quint32 messageCount() const { return _exists; }

    struct WindowEntry {
        quint32 uid = 0;
        QDateTime received; // INTERNALDATE, UTC
    };
    // The newest count messages of the examined mailbox, newest first.
    std::optional<QList<WindowEntry>> newest(int count, ImapFailure *failure);

    struct Fetched {
        quint32 uid = 0;
        QDateTime received;
        QByteArray message; // the message as the server keeps it, up to the size limit
        bool truncated = false; // the message is longer than the limit and was cut there
        bool skipped = false;   // the server sent more than the limit; nothing of it is read
    };
    // Messages by UID, in that order (BODY.PEEK[], so nothing is marked as seen), each up to
    // the message size limit; UIDs that no longer exist are missing from the list. A server
    // that ignores the limit ends the list with that message, marked skipped.
    std::optional<QList<Fetched>> fetch(const QList<quint32> &uids, ImapFailure *failure);

    // Room for a message that carries a few attachments at the 10 MiB limit, encoded.
    static constexpr qint64 defaultMaxMessageBytes = 48 * 1024 * 1024;
    void setMaxMessageBytes(qint64 bytes) { _maxMessageBytes = bytes; }

private:
    enum class Attempt { Done, ConnectFailed };
    Attempt attempt(const QString &address, int port, bool tls, const ImapSettings &settings, ImapFailure &failure);
    std::optional<ImapFailure> verifyCertificate(const QString &host);
    void close();
    // Why the last command failed: the limit the server broke, else the fallback.
    QString failureDetail(const QString &fallback) const;

    const ServerConfig &_config;
    struct Handle;
    std::unique_ptr<Handle> _handle;
    QDeadlineTimer _deadline;
    qint64 _maxMessageBytes;
    int _effectivePort = 0;
    quint32 _uidValidity = 0;
    quint32 _exists = 0;
};

} // namespace kirt::backend
