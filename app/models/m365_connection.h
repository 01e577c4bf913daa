#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// The user's one Microsoft 365 connection ("m365_connections"), serving both calendar and
// mailbox. The refresh token itself lives only on the backend; the app writes single columns
// of the row, never the whole record.
struct M365Connection {
    QString id;
    QString userId;
    std::optional<QString> tenantId;
    std::optional<QString> accountEmail;
    std::optional<QString> refreshTokenSecretId;
    std::optional<QString> scopeGranted;
    std::optional<QString> deltaLink;
    std::optional<QDateTime> lastSyncAt; // local
    std::optional<QString> lastSyncError;
    std::optional<QDateTime> createdAt; // local
    bool useForAvailability = true;
    std::optional<QString> color;
    std::optional<QString> name;

    // Reads a row. Throws RowTypeError on a missing id or user id or a value of the wrong kind.
    static M365Connection fromMap(const QJsonObject &row);

    // A copy whose name and colour are exactly the given values; none clears them.
    M365Connection withDetails(const std::optional<QString> &name, const std::optional<QString> &color) const;
    M365Connection withAvailability(bool useForAvailability) const;

    // The name the user chose, else the account's address, else "Microsoft 365".
    QString calendarName() const;
    // The user granted mail reading, so the connection also serves as a mailbox.
    bool hasMailScope() const;

    friend bool operator==(const M365Connection &, const M365Connection &) = default;
};

} // namespace kirt
