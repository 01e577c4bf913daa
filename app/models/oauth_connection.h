#pragma once

#include <QDateTime>
#include <QString>

namespace kirt {

// An assistant client the user has connected, as the settings list shows it.
struct OAuthConnection {
    QString clientId;
    // May be empty.
    QString clientName;
    // The short form of the client's redirect address saved at approval; empty when none.
    QString redirectHost;
    // The client may change data, not only read it.
    bool canWrite = false;
    QDateTime grantedAt;

    friend bool operator==(const OAuthConnection &, const OAuthConnection &) = default;
};

} // namespace kirt
