#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QLocalServer;
class QLocalSocket;

namespace kirt {

// Where the running instance listens for later launches of the same user: a socket in the
// user's own runtime folder; and the file whose lock makes an instance the one that listens.
QString deepLinkSocketPath();
QString instanceLockPath();

// The single-instance channel: the instance that holds the user's lock listens; a later
// launch hands its link (or an empty line: only its wish to see the window) over and ends. A
// message is one line with one link. Only a peer of the same user is heard, and only an empty
// line or a link the app takes as its own asks for the window.
class DeepLinkChannel : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkChannel(QString socketPath, QObject *parent = nullptr);
    ~DeepLinkChannel() override;

    // Listens on the path, in place of a socket file an ended instance left there: only the
    // holder of the instance lock listens, so no live instance owns that file.
    bool listen();

    // Sends the link (or an empty line) to the instance listening on the path; false when none
    // answers within timeoutMs.
    static bool handOver(const QString &socketPath, const QString &message, int timeoutMs = 3000);

signals:
    // A later launch asked for the window, with its link when it brought one.
    void laterLaunch(const std::optional<QUrl> &link);

private:
    void accept();
    void readFrom(QLocalSocket *socket);

    QString _socketPath;
    QLocalServer *_server = nullptr;
};

} // namespace kirt
