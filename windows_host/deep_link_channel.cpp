#include "deep_link_channel.h"

#include "integrations/deep_link_intake.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// One message is one link in UTF-8 and a line end; a link may take up to three bytes a
// character.
constexpr qint64 maxMessageBytes = maxDeepLinkLength * 3 + 1;

// The peer of a local connection runs as this user. The socket's folder and mode keep others
// out already; the check holds even where a folder is shared.
bool isSameUser(QLocalSocket *socket)
{
#ifdef Q_OS_LINUX
    ucred credentials {};
    socklen_t size = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == getuid();
#else
    // Elsewhere the server's access option lets no other user's peer connect.
    Q_UNUSED(socket);
    return true;
#endif
}

QString runtimeFile(const QString &name)
{
    // The runtime folder belongs to the user alone (Qt creates it with mode 0700 where the
    // session names none).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(name);
}

} // namespace

QString deepLinkSocketPath()
{
    return runtimeFile(u"kirt-deep-links"_s);
}

QString instanceLockPath()
{
    return runtimeFile(u"kirt-deep-links.lock"_s);
}

DeepLinkChannel::DeepLinkChannel(QString socketPath, QObject *parent) :
    QObject(parent), _socketPath(std::move(socketPath))
{ }

DeepLinkChannel::~DeepLinkChannel()
{
    if (_server)
        _server->close();
}

bool DeepLinkChannel::listen()
{
    if (_server && _server->isListening())
        return true;
    if (!_server) {
        _server = new QLocalServer(this);
        _server->setSocketOptions(QLocalServer::UserAccessOption);
        _server->setMaxPendingConnections(8);
        connect(_server, &QLocalServer::newConnection, this, &DeepLinkChannel::accept);
    }
    QLocalServer::removeServer(_socketPath);
    return _server->listen(_socketPath);
}

bool DeepLinkChannel::handOver(const QString &socketPath, const QString &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void DeepLinkChannel::accept()
{
    while (QLocalSocket *socket = _server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!isSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void DeepLinkChannel::readFrom(QLocalSocket *socket)
{
    if (!socket->canReadLine()) {
        // A message without a line end within the limit is not one of ours.
        if (socket->bytesAvailable() > maxMessageBytes)
            socket->abort();
        return;
    }
    const QByteArray line = socket->readLine(maxMessageBytes + 1);
    socket->disconnectFromServer();
    const QString text = QString::fromUtf8(line).trimmed();
    if (text.isEmpty()) {
        emit laterLaunch(std::nullopt);
        return;
    }
    // Anything else than a link of ours changes nothing, not even the window.
    if (const std::optional<QUrl> link = acceptedDeepLink(text))
        emit laterLaunch(link);
}

} // namespace kirt
