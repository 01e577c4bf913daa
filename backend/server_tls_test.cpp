// A server given a certificate speaks TLS on every connection: a TLS client gets its answers,
// a client speaking plain HTTP gets none, and the server's own address says https.

#include "backend_context.h"
#include "backend_server.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using namespace Qt::StringLiterals;
using kirt::backend::BackendServer;
using kirt::backend::ServerOptions;

namespace {

// Runs the event loop until done() holds or the time is up; the server's acceptor lives on
// this thread.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 10000)
{
    // Two timers drive the wait: tick tests done() every 5 ms and deadline ends the loop once
    // after timeoutMs. done() may run many times, so a condition with side effects has to tolerate
    // repeats; the tests append readAll(), which hands out new bytes only.
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(5);
    deadline.start(timeoutMs);
    // A condition that already holds skips the loop altogether.
    if (!done())
        loop.exec();
    // Asked once more, so a condition that came true just as the deadline fired still counts as
    // success.
    return done();
}

// Gives each test a fresh self-signed certificate and a running TLS server of its own.
class ServerTls : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_dir.isValid());
        const QString keyFile = _dir.filePath(u"key.pem"_s);
        const QString certFile = _dir.filePath(u"cert.pem"_s);
        QProcess openssl;
        openssl.start(u"openssl"_s,
            {u"req"_s, u"-x509"_s, u"-newkey"_s, u"ec"_s, u"-pkeyopt"_s, u"ec_paramgen_curve:prime256v1"_s, u"-nodes"_s,
                u"-days"_s, u"2"_s, u"-subj"_s, u"/CN=localhost"_s, u"-addext"_s, u"subjectAltName=IP:127.0.0.1"_s,
                u"-keyout"_s, keyFile, u"-out"_s, certFile});
        ASSERT_TRUE(openssl.waitForFinished(20000) && openssl.exitCode() == 0)
            << openssl.readAllStandardError().constData();
        QFile cert(certFile);
        QFile key(keyFile);
        ASSERT_TRUE(cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
        _certificate = QSslCertificate(&cert, QSsl::Pem);
        _key = QSslKey(&key, QSsl::Ec, QSsl::Pem);
        ASSERT_FALSE(_certificate.isNull());
        ASSERT_FALSE(_key.isNull());

        _server = std::make_unique<BackendServer>(ServerOptions {_dir.filePath(u"data"_s), {}, true});
        _server->setAccessLog(false);
        // The certificate and key are set before start(), so no connection can arrive before TLS
        // is configured.
        _server->sslSetup(_certificate, _key);
        // Port 0 lets the system pick a free port; the tests connect to the number returned here.
        _port = _server->start(QHostAddress::LocalHost, 0);
        ASSERT_NE(_port, 0);
    }

    // Members are destroyed in reverse order, so the server goes before the directory that holds
    // its data.
    QTemporaryDir _dir;
    QSslCertificate _certificate;
    QSslKey _key;
    std::unique_ptr<BackendServer> _server;
    quint16 _port = 0;
};

const QByteArray healthRequest = "GET /auth/v1/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";

TEST_F(ServerTls, AnswersATlsClientAndNamesItsAddressHttps)
{
    EXPECT_TRUE(_server->context().baseUrl().startsWith(u"https://127.0.0.1:"_s)) << qPrintable(_server->context().baseUrl());

    QSslSocket client;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // The self-signed certificate is its own issuer; naming it as the CA lets the normal peer
    // check succeed without ignoring errors.
    configuration.setCaCertificates({_certificate});
    client.setSslConfiguration(configuration);
    client.connectToHostEncrypted(u"127.0.0.1"_s, _port);
    // A refused handshake ends in UnconnectedState, so this stops at once instead of waiting out
    // the ten seconds.
    ASSERT_TRUE(runUntil([&] { return client.isEncrypted() || client.state() == QAbstractSocket::UnconnectedState; }))
        << "no handshake";
    ASSERT_TRUE(client.isEncrypted()) << qPrintable(client.errorString());

    // Two requests on one connection: both answered, in order.
    QByteArray answer;
    for (int round = 0; round < 2; ++round) {
        client.write(healthRequest);
        answer.clear();
        ASSERT_TRUE(runUntil([&] {
            answer += client.readAll();
            return answer.contains("\r\n\r\n");
        })) << "no answer over TLS";
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 ")) << answer.constData();
    }
}

TEST_F(ServerTls, GivesPlainHttpNoAnswer)
{
    QTcpSocket plain;
    plain.connectToHost(u"127.0.0.1"_s, _port);
    // The TCP connection succeeds even without TLS; the refusal comes only after bytes are sent.
    ASSERT_TRUE(runUntil([&] { return plain.state() == QAbstractSocket::ConnectedState; }));
    plain.write(healthRequest);
    QByteArray received;
    // The bytes are no TLS greeting: the server drops the connection without an HTTP answer.
    EXPECT_TRUE(runUntil([&] {
        received += plain.readAll();
        return plain.state() == QAbstractSocket::UnconnectedState;
    }));
    received += plain.readAll();
    // Looks for an HTTP answer rather than for silence, since a TLS server may send an alert
    // record before it closes.
    EXPECT_FALSE(received.contains("HTTP/1.1")) << received.constData();
}

} // namespace
