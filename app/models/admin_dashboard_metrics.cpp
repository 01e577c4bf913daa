/*
 * Builds the admin console's overview figures from JSON and answers questions about them by
 * period. The top-level counts are read tolerantly, while the counts in series days and security
 * events are read strictly, so one malformed count in either list throws and no metrics come back.
 * The period lookups share one key mapping, and the percentage builds on the lookup for active
 * users.
 */
#include "models/admin_dashboard_metrics.h"

#include "models/admin_values.h"

namespace kirt {

namespace {

// Picks one of three figures, which callers must pass in the order day, week, month. The key has
// to match exactly, so "24H" or an empty key gets the month figure.
qint64 byPeriod(const QString &period, qint64 day, qint64 week, qint64 month)
{
    if (period == QLatin1String("24h"))
        return day;
    if (period == QLatin1String("7d"))
        return week;
    return month;
}

} // namespace

AdminDailyPoint AdminDailyPoint::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    AdminDailyPoint p;
    p.day = adminvalue::day(json, QStringLiteral("day"))
                .value_or(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
    p.registered = strictCount(json, QStringLiteral("registered"));
    p.activeUsers = strictCount(json, QStringLiteral("active_users"));
    p.itemsCreated = strictCount(json, QStringLiteral("items_created"));
    p.itemsChanged = strictCount(json, QStringLiteral("items_changed"));
    return p;
}

AdminSecurityEvent AdminSecurityEvent::fromJson(const QJsonObject &json)
{
    using namespace adminvalue;
    return {text(json, QStringLiteral("source")), text(json, QStringLiteral("kind")),
        strictCount(json, QStringLiteral("count"))};
}

AdminDashboardMetrics AdminDashboardMetrics::fromJson(
    const QJsonObject &metrics, const QJsonArray &series, const QJsonArray &securityEvents)
{
    // The text "12" reads as 12, the number 2.5 as 2 and the text "x" as 0.
    const auto count
        = [&metrics](const char *key) { return adminvalue::tolerantCount(metrics, QString::fromLatin1(key)); };
    AdminDashboardMetrics m;
    m.totalUsers = count("total_users");
    m.activeUsers24h = count("active_users_24h");
    m.activeUsers7d = count("active_users_7d");
    m.activeUsers30d = count("active_users_30d");
    m.totalNodes = count("total_nodes");
    m.nodesAdded24h = count("nodes_added_24h");
    m.nodesAdded7d = count("nodes_added_7d");
    m.nodesAdded30d = count("nodes_added_30d");
    m.nodesChanged24h = count("nodes_changed_24h");
    m.nodesChanged7d = count("nodes_changed_7d");
    m.nodesChanged30d = count("nodes_changed_30d");
    m.securityEvents24h = count("security_events_24h");
    for (const QJsonValue &entry : series) {
        if (entry.isObject())
            m.series.append(AdminDailyPoint::fromJson(entry.toObject()));
    }
    for (const QJsonValue &entry : securityEvents) {
        if (entry.isObject())
            m.securityEvents.append(AdminSecurityEvent::fromJson(entry.toObject()));
    }
    return m;
}

qint64 AdminDashboardMetrics::activeUsersFor(const QString &period) const
{
    return byPeriod(period, activeUsers24h, activeUsers7d, activeUsers30d);
}

qint64 AdminDashboardMetrics::nodesAddedFor(const QString &period) const
{
    return byPeriod(period, nodesAdded24h, nodesAdded7d, nodesAdded30d);
}

qint64 AdminDashboardMetrics::nodesChangedFor(const QString &period) const
{
    return byPeriod(period, nodesChanged24h, nodesChanged7d, nodesChanged30d);
}

qint64 AdminDashboardMetrics::activeUsersPercent(const QString &period) const
{
    // One active user of eight is 12.5 percent and gives 13; with no users at all the result is 0.
    return adminvalue::percentOf(activeUsersFor(period), totalUsers);
}

} // namespace kirt
