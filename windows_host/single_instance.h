#pragma once

#include "host_platform.h"
#include "instance_lock.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace kirt {

class DeepLinkChannel;

// One instance a user, on every system: the launch that takes the user's lock listens on the
// user's socket; a launch that finds the lock taken hands its message to that socket, trying
// for a while since the holder may not listen yet, and never becomes a second instance.
class SingleInstance {
public:
    SingleInstance(QString socketPath, QString lockPath, int handOverWaitMs);
    ~SingleInstance();

    HostPlatform::InstanceClaim claim(const QString &message);
    void setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler);

private:
    QString _socketPath;
    InstanceLock _lock;
    int _handOverWaitMs;
    std::unique_ptr<DeepLinkChannel> _channel;
    std::function<void(const std::optional<QUrl> &)> _laterLaunch;
};

} // namespace kirt
