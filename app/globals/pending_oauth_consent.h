#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt {

class DeviceStore;

// An authorisation request that arrived while nobody was signed in: its id is kept (also
// across a restart, through the device store) so that signing in can lead back to the consent
// screen. It is good for 15 minutes and used once. Process-wide; every operation takes "now"
// so that expiry is testable.
class PendingOAuthConsent {
public:
    static constexpr qint64 lifetimeSeconds = 900;
    static const QString idKey;
    static const QString atKey;

    // Restores a remembered id from the store, which is kept for later writes (not owned; null
    // detaches the holder and forgets what it held in memory).
    static void start(DeviceStore *store);
    // Keeps the id with the time; an empty id is ignored.
    static void remember(const QString &authorizationId, const QDateTime &now);
    // The remembered id while it is at most 15 minutes old; an older one is forgotten.
    static std::optional<QString> peek(const QDateTime &now);
    static void clear();
};

} // namespace kirt
