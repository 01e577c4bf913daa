#pragma once

#include <QByteArray>
#include <QDateTime>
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
// read time-out (15 s each).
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
        QByteArray message; // the whole message as the server keeps it
    };
    // Whole messages by UID (BODY.PEEK[], so nothing is marked as seen); UIDs that no longer
    // exist are missing from the list.
    std::optional<QList<Fetched>> fetch(const QList<quint32> &uids, ImapFailure *failure);

private:
    enum class Attempt { Done, ConnectFailed };
    Attempt attempt(const QString &address, int port, bool tls, const ImapSettings &settings, ImapFailure &failure);
    std::optional<ImapFailure> verifyCertificate(const QString &host);
    void close();

    const ServerConfig &_config;
    struct Handle;
    std::unique_ptr<Handle> _handle;
    int _effectivePort = 0;
    quint32 _uidValidity = 0;
    quint32 _exists = 0;
};

} // namespace kirt::backend
