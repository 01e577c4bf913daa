#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// One mail an operator sent from the admin console, as its log lists it.
struct AdminMail {
    QString id;
    QString subject;
    QString body;
    std::optional<QDateTime> createdAt;
    // Account ids in the order first listed; an id can stand in both when the log lists it
    // twice with different outcomes.
    QStringList sentUserIds;
    QStringList failedUserIds;

    static AdminMail fromJson(const QJsonObject &json);

    friend bool operator==(const AdminMail &, const AdminMail &) = default;
};

} // namespace kirt
