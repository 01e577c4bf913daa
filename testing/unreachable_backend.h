#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace kirt::testing {

// A loopback address where nothing listens: every request to it fails at once without an
// answer, as when the backend is down. Its port stays bound, without listening, for the whole
// run: a port only looked up and let go could be taken meanwhile by a server of a test running
// beside this one, and a request would then reach that server.
inline QUrl unreachableBackendAddress()
{
    static const quint16 port = [] {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
            || ::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            qFatal("No loopback port could be kept for the unreachable backend");
        // The socket stays open until the process ends.
        return quint16(ntohs(address.sin_port));
    }();
    return QUrl(QStringLiteral("http://127.0.0.1:") + QString::number(port));
}

} // namespace kirt::testing
