#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace kirt {

class DeepLinkSource;

// The app's own links: scheme "kirt" and one of the hosts the app answers ("login-callback",
// "google-login", "google", "m365", "oauth-consent"), no user, password or port, at most maxDeepLinkLength
// characters. Anything else is none, so a stray argument or message never reaches a flow.
constexpr qsizetype maxDeepLinkLength = 32767;
std::optional<QUrl> acceptedDeepLink(const QString &text);

// The first accepted link among the arguments of a start (the program name left out).
std::optional<QUrl> deepLinkFromArguments(const QStringList &arguments);

// Where the running app listens for later starts of the same user: a socket in the user's
// own runtime folder.
QString deepLinkSocketPath();

// The single-instance channel: the first start listens; a later start hands its link (or
// only its wish to be shown) over and ends. Only a peer of the same user is heard, and only an
// accepted link reaches the deep-link source.
class DeepLinkChannel : public QObject {
    Q_OBJECT
public:
    DeepLinkChannel(QString socketPath, DeepLinkSource *target, QObject *parent = nullptr);
    ~DeepLinkChannel() override;

    // False when another instance already listens on the path (a stale socket of an ended
    // instance is taken over).
    bool listen();

    // Sends the link (or an empty line) to the instance listening on the path; false when none
    // answers within timeoutMs.
    static bool handOver(const QString &socketPath, const std::optional<QUrl> &link, int timeoutMs = 3000);

signals:
    // A later start asked for the window, with or without a link.
    void activationRequested();

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QString _socketPath;
    QPointer<DeepLinkSource> _target;
    QLocalServer *_server = nullptr;
};

} // namespace kirt
