#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kirt {

// One account of the admin console's account list: a registered user or a guest.
struct AdminUser {
    QString id;
    QString email;
    QString name;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> lastSignInAt;
    std::optional<QDateTime> lastActiveAt;
    bool emailConfirmed = false;
    qint64 totalNodes = 0;
    qint64 nodesChanged24h = 0;
    std::optional<QDateTime> lastNodeChange;
    bool isGuest = false;
    std::optional<QDateTime> deleteAt;
    std::optional<bool> updateMails;
    std::optional<QDateTime> updateMailsAt;

    // Lenient: odd values fall back to defaults, but the item counts must be numbers
    // (RowTypeError otherwise).
    static AdminUser fromJson(const QJsonObject &json);

    friend bool operator==(const AdminUser &, const AdminUser &) = default;
};

} // namespace kirt
