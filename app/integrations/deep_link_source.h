#pragma once

#include <QMetaMethod>
#include <QObject>
#include <QUrl>

#include <optional>

namespace kirt {

// Where the app's deep links ("kirt://…") arrive: the host hands over the link the app was
// started with, and every link that a later start of the program forwards to the running one.
class DeepLinkSource : public QObject {
    Q_OBJECT
public:
    explicit DeepLinkSource(QObject *parent = nullptr) : QObject(parent) { }

    // The process's source.
    static DeepLinkSource &instance();

    // The link the app was started with, none without one.
    const std::optional<QUrl> &initialLink() const { return _initialLink; }
    void setInitialLink(const QUrl &link) { _initialLink = link; }
    // A link that arrived while the app runs. One that comes before anyone listens (a second
    // start while this one still starts up) waits as the start's link.
    void deliver(const QUrl &link)
    {
        if (!isSignalConnected(QMetaMethod::fromSignal(&DeepLinkSource::linkReceived))) {
            _initialLink = link;
            return;
        }
        emit linkReceived(link);
    }

signals:
    void linkReceived(const QUrl &link);

private:
    std::optional<QUrl> _initialLink;
};

} // namespace kirt
