#pragma once

#include <QHostAddress>
#include <QString>
#include <QTcpServer>
#include <QUrl>

namespace kirt::testing {

// A loopback address where nothing listens: every request to it fails at once without an
// answer, as when the backend is down.
inline QUrl unreachableBackendAddress()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port));
}

} // namespace kirt::testing
