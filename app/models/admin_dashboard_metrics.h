#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kirt {

// One day of the console's overview series.
struct AdminDailyPoint {
    QDateTime day;
    qint64 registered = 0;
    qint64 activeUsers = 0;
    qint64 itemsCreated = 0;
    qint64 itemsChanged = 0;

    // The counts must be numbers (RowTypeError otherwise); a day that does not read is
    // 1 January 2000.
    static AdminDailyPoint fromJson(const QJsonObject &json);

    friend bool operator==(const AdminDailyPoint &, const AdminDailyPoint &) = default;
};

// One kind of refused request, counted over the last 24 hours.
struct AdminSecurityEvent {
    QString source;
    QString kind;
    qint64 count = 0;

    static AdminSecurityEvent fromJson(const QJsonObject &json);

    friend bool operator==(const AdminSecurityEvent &, const AdminSecurityEvent &) = default;
};

// The overview figures of the admin console. All counts 0 and both lists empty stands for
// "not loaded".
struct AdminDashboardMetrics {
    qint64 totalUsers = 0;
    qint64 activeUsers24h = 0;
    qint64 activeUsers7d = 0;
    qint64 activeUsers30d = 0;
    qint64 totalNodes = 0;
    qint64 nodesAdded24h = 0;
    qint64 nodesAdded7d = 0;
    qint64 nodesAdded30d = 0;
    qint64 nodesChanged24h = 0;
    qint64 nodesChanged7d = 0;
    qint64 nodesChanged30d = 0;
    QList<AdminDailyPoint> series;
    qint64 securityEvents24h = 0;
    QList<AdminSecurityEvent> securityEvents;

    // Counts accept numbers and texts of whole numbers; non-object list entries are skipped.
    static AdminDashboardMetrics fromJson(
        const QJsonObject &metrics, const QJsonArray &series, const QJsonArray &securityEvents);

    // By period key "24h", "7d"; any other key means 30 days.
    qint64 activeUsersFor(const QString &period) const;
    qint64 nodesAddedFor(const QString &period) const;
    qint64 nodesChangedFor(const QString &period) const;
    qint64 activeUsersPercent(const QString &period) const;

    friend bool operator==(const AdminDashboardMetrics &, const AdminDashboardMetrics &) = default;
};

} // namespace kirt
