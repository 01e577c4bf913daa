#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace kirt::testing {

// A real IMAP server (Dovecot) for the mail proxy's tests: its own configuration, password
// file, self-made certificate and mail folder under a temporary directory, on free loopback
// ports. Run as root, the server drops to Dovecot's own system users; otherwise it runs as
// the calling user.
//
//   ImapServer imap;                 // TLS on tlsPort(), STARTTLS on port()
//   ASSERT_TRUE(imap.start());
//   imap.deliver(mail::plainMessage(...));
//
// With withTls false the server speaks plain IMAP only and offers no STARTTLS.
class ImapServer {
public:
    explicit ImapServer(bool withTls = true);
    ~ImapServer();
    ImapServer(const ImapServer &) = delete;
    ImapServer &operator=(const ImapServer &) = delete;

    // Before start(): serve TLS on the standard IMAPS port 993 instead of a free one, for the
    // proxy's second try there. False when this process may not take that port (not root, or
    // another server holds it); the caller then skips.
    bool useStandardTlsPort();

    // Writes the files, starts the server and waits until both ports answer. False (with a
    // test failure recorded) when it did not come up.
    bool start();
    void stop();

    // The plain port (STARTTLS when TLS is on) and the port with TLS from the first byte.
    quint16 port() const { return _port; }
    quint16 tlsPort() const { return _tlsPort; }
    // The certificate the server presents (self-signed for "localhost" and 127.0.0.1): the
    // extra trusted CA for the backend's configuration.
    QString certificateFile() const;
    // The user every test mailbox belongs to.
    QString user() const { return QStringLiteral("alice"); }
    QString password() const { return QStringLiteral("Wonderland-42"); }
    // Everything the server logged so far (with authentication debugging on, so a password
    // that reached it would show here).
    QByteArray log() const;

    // Puts one message into the user's inbox as a new Maildir file; received sets the file
    // time, which the server reports as the arrival time. The server gives the next UID.
    void deliver(const QByteArray &message, const QDateTime &received = {});
    // Removes the message with this UID from the inbox, as another mail client would.
    bool expunge(qint64 uid);
    QString configFile() const;

private:
    bool runDoveadm(const QStringList &arguments);

    bool _withTls;
    QTemporaryDir _root;
    std::unique_ptr<QProcess> _process;
    quint16 _port = 0;
    quint16 _tlsPort = 0;
    int _delivered = 0;
    int _mailUid = -1;
    int _mailGid = -1;
};

} // namespace kirt::testing
