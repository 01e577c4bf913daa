#include "integrations/deep_link_intake.h"

#include "integrations/deep_link_source.h"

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

bool isOwnHost(const QString &host)
{
    return host == u"login-callback" || host == u"google-login" || host == u"google" || host == u"m365"
        || host == u"oauth-consent";
}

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
    Q_UNUSED(socket);
    return true;
#endif
}

} // namespace

std::optional<QUrl> acceptedDeepLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > maxDeepLinkLength)
        return std::nullopt;
    const QUrl link(trimmed, QUrl::StrictMode);
    if (!link.isValid() || link.scheme() != u"kirt" || !isOwnHost(link.host()))
        return std::nullopt;
    if (!link.userInfo().isEmpty() || link.port() != -1)
        return std::nullopt;
    return link;
}

std::optional<QUrl> deepLinkFromArguments(const QStringList &arguments)
{
    for (const QString &argument : arguments) {
        if (std::optional<QUrl> link = acceptedDeepLink(argument))
            return link;
    }
    return std::nullopt;
}

QString deepLinkSocketPath()
{
    // The runtime folder belongs to the user alone (Qt creates it with mode 0700 where the
    // session names none).
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return QDir(folder).filePath(u"kirt-deep-links"_s);
}

DeepLinkChannel::DeepLinkChannel(QString socketPath, DeepLinkSource *target, QObject *parent) :
    QObject(parent), _socketPath(std::move(socketPath)), _target(target)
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
    // A running instance that answers keeps the path. This is asked before listening: with
    // access options set, listening puts a new socket file in place of the old one, which
    // would take the path from the running instance.
    {
        QLocalSocket probe;
        probe.connectToServer(_socketPath);
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            return false;
        }
    }
    if (_server->listen(_socketPath))
        return true;
    if (_server->serverError() != QAbstractSocket::AddressInUseError)
        return false;
    // An ended instance left its socket file behind.
    QLocalServer::removeServer(_socketPath);
    return _server->listen(_socketPath);
}

bool DeepLinkChannel::handOver(const QString &socketPath, const std::optional<QUrl> &link, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    const QByteArray message = (link ? link->toString(QUrl::FullyEncoded).toUtf8() : QByteArray()) + '\n';
    socket.write(message);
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
    emit activationRequested();
    const std::optional<QUrl> link = acceptedDeepLink(QString::fromUtf8(line));
    if (link && _target)
        _target->deliver(*link);
}

} // namespace kirt
