/*
 * Settles whether a launch becomes the running instance or passes its message on. claim takes
 * turns at the lock and the holder's socket until one succeeds or the wait is over, so it can also
 * succeed a holder that ends meanwhile. The lock alone decides who is first, even if listening
 * then fails.
 */
#include "single_instance.h"

#include "deep_link_channel.h"

#include <QElapsedTimer>
#include <QThread>

namespace kirt {

namespace {

constexpr int handOverAttemptMs = 500;
constexpr int retryPauseMs = 25;

} // namespace

SingleInstance::SingleInstance(QString socketPath, QString lockPath, int handOverWaitMs) :
    _socketPath(std::move(socketPath)), _lock(std::move(lockPath)), _handOverWaitMs(handOverWaitMs)
{ }

// Members are destroyed in reverse order, so the channel is gone before the lock is released to
// another launch.
SingleInstance::~SingleInstance() = default;

HostPlatform::InstanceClaim SingleInstance::claim(const QString &message)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        if (_lock.tryLock()) {
            _channel = std::make_unique<DeepLinkChannel>(_socketPath);
            QObject::connect(_channel.get(), &DeepLinkChannel::laterLaunch, _channel.get(),
                [this](const std::optional<QUrl> &link) {
                    if (_laterLaunch)
                        _laterLaunch(link);
                });
            if (!_channel->listen())
                qWarning("Links from later launches cannot reach this instance");
            return HostPlatform::InstanceClaim::First;
        }
        // The holder may not listen yet, or may be ending and let the lock go soon.
        if (DeepLinkChannel::handOver(_socketPath, message, handOverAttemptMs))
            return HostPlatform::InstanceClaim::HandedOver;
        // Tested after the attempt, so even a wait of 0 tries the lock and the socket once.
        if (waited.elapsed() >= _handOverWaitMs)
            return HostPlatform::InstanceClaim::NoAnswer;
        QThread::msleep(retryPauseMs);
    }
}

void SingleInstance::setLaterLaunchHandler(std::function<void(const std::optional<QUrl> &link)> handler)
{
    _laterLaunch = std::move(handler);
}

} // namespace kirt
