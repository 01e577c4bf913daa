/*
 * Runs a private Dovecot for a test and feeds its mailbox. start() prepares everything under the
 * temporary folder _root in order: certificate, Maildir folders, password file, ports and
 * configuration; then it launches the server and polls its ports. deliver() bypasses IMAP and
 * writes straight into the Maildir, while expunge() goes through doveadm with the same
 * configuration file. Both rely on what start() has made, and deliver() also on the owner ids it
 * stored. Chosen ports stay in _port and _tlsPort, so a start() after stop() uses them again.
 */
#include "testing/imap_server.h"

#include "testing/child_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utime.h>

namespace kirt::testing {

namespace {

// Listening on port 0 makes the system pick an unused port. The probe closes on return, which
// frees the port for the server to bind.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A completed TCP connection within 200 ms counts as an answer; no IMAP greeting is read and no
// TLS handshake is made.
bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

QString userName(uid_t uid)
{
    // getpwuid() returns storage that later lookups may overwrite, so the name is copied. A uid
    // without an entry gives an empty name.
    const passwd *entry = getpwuid(uid);
    return entry ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

} // namespace

ImapServer::ImapServer(bool withTls) : _withTls(withTls) { }

// The server has to end before _root's destructor removes the folder that holds its configuration,
// log and mail.
ImapServer::~ImapServer() { stop(); }

QString ImapServer::certificateFile() const { return _root.filePath(QStringLiteral("cert.pem")); }
QString ImapServer::configFile() const { return _root.filePath(QStringLiteral("dovecot.conf")); }

QByteArray ImapServer::log() const
{
    QFile file(_root.filePath(QStringLiteral("dovecot.log")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool ImapServer::useStandardTlsPort()
{
    constexpr quint16 standardTlsPort = 993;
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, standardTlsPort))
        return false;
    // A port that is already set makes start() skip its own choice. The probe lets go of 993 on
    // return so that the server can bind it.
    _tlsPort = standardTlsPort;
    return true;
}

bool ImapServer::start()
{
    if (!_root.isValid()) {
        ADD_FAILURE() << "no temporary folder for the IMAP server";
        return false;
    }
    const QString root = _root.path();
    // Dovecot's own users must reach the folder when the server runs as root.
    ::chmod(QFile::encodeName(root).constData(), 0755);
    // Only root can switch to other users, so for any other caller all three of the server's roles
    // fall to that caller.
    const bool asRoot = ::geteuid() == 0;
    QString loginUser, internalUser, mailUser;
    if (asRoot) {
        loginUser = QStringLiteral("dovenull");
        internalUser = QStringLiteral("dovecot");
        mailUser = QStringLiteral("dovecot");
    } else {
        loginUser = internalUser = mailUser = userName(::geteuid());
    }
    const passwd *mailEntry = getpwnam(mailUser.toLocal8Bit().constData());
    if (!mailEntry) {
        ADD_FAILURE() << "no system user " << mailUser.toStdString() << " for the IMAP server";
        return false;
    }
    // Copied out of the shared passwd storage because deliver() needs the ids later to give each
    // message file to the mail user.
    _mailUid = int(mailEntry->pw_uid);
    _mailGid = int(mailEntry->pw_gid);

    if (_withTls) {
        QProcess openssl;
        // With -nodes the key has no passphrase, so the server can load it unattended. The
        // subjectAltName entries let clients verify the certificate whether they connect by name
        // or by address.
        openssl.start(QStringLiteral("openssl"),
            {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                QStringLiteral("-nodes"), QStringLiteral("-keyout"), _root.filePath(QStringLiteral("key.pem")),
                QStringLiteral("-out"), certificateFile(), QStringLiteral("-days"), QStringLiteral("2"),
                QStringLiteral("-subj"), QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
            ADD_FAILURE() << "openssl could not make the test certificate: " << openssl.readAllStandardError().toStdString();
            return false;
        }
        ::chmod(QFile::encodeName(_root.filePath(QStringLiteral("key.pem"))).constData(), 0644);
    }

    const QString mailDir = root + QStringLiteral("/mail/") + user();
    // The empty entry stands for the mailbox folder itself, so that it changes owner too. mkpath()
    // also creates the "mail" parent, which is why that one is handed over after the loop.
    for (const char *sub : {"", "/new", "/cur", "/tmp"}) {
        QDir().mkpath(mailDir + QLatin1String(sub));
        ::chown(QFile::encodeName(mailDir + QLatin1String(sub)).constData(), _mailUid, _mailGid);
    }
    ::chown(QFile::encodeName(root + QStringLiteral("/mail")).constData(), _mailUid, _mailGid);
    // The {PLAIN} prefix names the password scheme. The remaining fields stay empty because the
    // static userdb in the configuration supplies uid, gid and home.
    writeFile(_root.filePath(QStringLiteral("passwd")), (user() + QStringLiteral(":{PLAIN}") + password() + QStringLiteral("::::::\n")).toUtf8());
    QDir().mkpath(_root.filePath(QStringLiteral("run")));

    if (_port == 0)
        _port = freePort();
    if (_tlsPort == 0)
        _tlsPort = freePort();
    // Plain logins are allowed on the unencrypted port on purpose: the proxy must refuse to
    // send a password there, and the log (with passwords in its debug lines) shows whether
    // one arrived.
    QString conf = QStringLiteral(
        "base_dir = %1/run\nstate_dir = %1/run\nlog_path = %1/dovecot.log\n"
        "protocols = imap\nlisten = 127.0.0.1\n"
        "disable_plaintext_auth = no\nauth_mechanisms = plain login\n"
        "auth_verbose = yes\nauth_debug = yes\nauth_debug_passwords = yes\n"
        // Wrong passwords are answered at once (the server still slows down repeated failures
        // from one address).
        "auth_failure_delay = 0\n"
        "default_login_user = %2\ndefault_internal_user = %3\n"
        "mail_uid = %4\nmail_gid = %4\nfirst_valid_uid = 1\n"
        "mail_location = maildir:%1/mail/%u\n"
        "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN %1/passwd\n}\n"
        "userdb {\n  driver = static\n  args = uid=%4 gid=%4 home=%1/mail/%u\n}\n"
        "service anvil {\n  chroot =\n}\n")
                       .arg(root, loginUser, internalUser, mailUser);
    if (_withTls) {
        conf += QStringLiteral("ssl = yes\nssl_cert = <%1/cert.pem\nssl_key = <%1/key.pem\n"
                               "service imap-login {\n  chroot =\n  inet_listener imap {\n    port = %2\n  }\n"
                               "  inet_listener imaps {\n    port = %3\n    ssl = yes\n  }\n}\n")
                    .arg(root, QString::number(_port), QString::number(_tlsPort));
    } else {
        // Port 0 switches the imaps listener off; otherwise Dovecot would try to open its default
        // one. _tlsPort holds a number in this mode too, but nothing listens there.
        conf += QStringLiteral("ssl = no\nservice imap-login {\n  chroot =\n  inet_listener imap {\n    port = %1\n  }\n"
                               "  inet_listener imaps {\n    port = 0\n  }\n}\n")
                    .arg(QString::number(_port));
    }
    if (!writeFile(configFile(), conf.toUtf8())) {
        ADD_FAILURE() << "could not write the IMAP server's configuration";
        return false;
    }

    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    endWithTestProgram(*_process);
    // With -F Dovecot stays in the foreground, so _process is the server itself and its state and
    // signals apply to it.
    _process->start(QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), configFile()});
    if (!_process->waitForStarted(10000)) {
        ADD_FAILURE() << "dovecot did not start";
        return false;
    }
    // Up to 100 rounds with 50 ms pauses give about 5 seconds, plus the time the probes take. A
    // server that has already exited, for instance over a bad configuration, ends the wait early.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (answers(_port) && (!_withTls || answers(_tlsPort)))
            return true;
        if (_process->state() == QProcess::NotRunning)
            break;
        QThread::msleep(50);
    }
    ADD_FAILURE() << "dovecot did not answer: " << log().toStdString();
    return false;
}

void ImapServer::stop()
{
    if (!_process || _process->state() == QProcess::NotRunning)
        return;
    // The polite request comes first so that Dovecot's master process can shut down its child
    // processes; kill() follows only after 10 seconds.
    _process->terminate();
    if (!_process->waitForFinished(10000)) {
        _process->kill();
        _process->waitForFinished(5000);
    }
    _process.reset();
}

void ImapServer::deliver(const QByteArray &message, const QDateTime &received)
{
    // The counter keeps names apart when several messages arrive within one second, for example
    // 1767225600.M1P4242.kirt-test and 1767225600.M2P4242.kirt-test.
    const QString name = QStringLiteral("%1.M%2P%3.kirt-test").arg(QDateTime::currentSecsSinceEpoch()).arg(++_delivered).arg(::getpid());
    const QString base = _root.path() + QStringLiteral("/mail/") + user();
    const QString temporary = base + QStringLiteral("/tmp/") + name;
    if (!writeFile(temporary, message)) {
        ADD_FAILURE() << "could not write a test message";
        return;
    }
    const QByteArray path = QFile::encodeName(temporary);
    ::chown(path.constData(), _mailUid, _mailGid);
    // Without a valid time the file keeps the moment it was written. The time is set before the
    // rename so that the server reads the right one when it first sees the message.
    if (received.isValid()) {
        utimbuf times {time_t(received.toSecsSinceEpoch()), time_t(received.toSecsSinceEpoch())};
        ::utime(path.constData(), &times);
    }
    // Moving the finished file from tmp to new is the Maildir way of delivery: the server never
    // picks up a half-written message.
    QFile::rename(temporary, base + QStringLiteral("/new/") + name);
}

bool ImapServer::expunge(qint64 uid)
{
    return runDoveadm({QStringLiteral("expunge"), QStringLiteral("-u"), user(), QStringLiteral("mailbox"),
        QStringLiteral("INBOX"), QStringLiteral("uid"), QString::number(uid)});
}

bool ImapServer::runDoveadm(const QStringList &arguments)
{
    QProcess doveadm;
    doveadm.start(QStringLiteral("doveadm"), QStringList {QStringLiteral("-c"), configFile()} + arguments);
    // False when doveadm cannot start, runs longer than 30 seconds, crashes or returns a nonzero
    // code. The exit code means something only after a normal exit, hence the check before it.
    return doveadm.waitForFinished(30000) && doveadm.exitStatus() == QProcess::NormalExit && doveadm.exitCode() == 0;
}

} // namespace kirt::testing
