#include "functions/admin_user_sort.h"

#include "models/admin_user.h"

#include <algorithm>

namespace kirt {

namespace {

template<typename T> int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Character code order, no locale rules.
int compareTexts(const QString &a, const QString &b)
{
    return compareValues(QString::compare(a, b, Qt::CaseSensitive), 0);
}

// An account without the date sorts after one with it, whichever the direction.
std::optional<int> missingDateLast(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a && !b)
        return -1;
    if (!a && b)
        return 1;
    return std::nullopt;
}

int compareAccounts(const AdminUser &a, const AdminUser &b, const QString &column, int direction)
{
    int primary = 0;
    if (column == QLatin1String("name")) {
        primary = direction * compareTexts(adminUserSortName(a), adminUserSortName(b));
    } else if (column == QLatin1String("status")) {
        primary = direction * compareValues(a.emailConfirmed, b.emailConfirmed);
    } else if (column == QLatin1String("items")) {
        primary = direction * compareValues(a.totalNodes, b.totalNodes);
    } else {
        const bool created = column == QLatin1String("created");
        const auto &da = created ? a.createdAt : a.lastActiveAt;
        const auto &db = created ? b.createdAt : b.lastActiveAt;
        if (const auto last = missingDateLast(da, db))
            return *last;
        primary = direction * adminUserCompareDates(da, db);
    }
    if (primary != 0)
        return primary;
    return compareTexts(a.email.toLower(), b.email.toLower());
}

} // namespace

int adminUserCompareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (!a || !b)
        return 0;
    return compareValues(*a, *b);
}

QString adminUserSortName(const AdminUser &account)
{
    const QString name = account.name.trimmed().toLower();
    return name.isEmpty() ? account.email.toLower() : name;
}

bool adminUserSortStartsAscending(const QString &column)
{
    return column == QLatin1String("name");
}

QList<AdminUser> sortAdminUsers(const QList<AdminUser> &accounts, const QString &column, bool ascending)
{
    QList<AdminUser> sorted = accounts;
    static const QStringList columns {QStringLiteral("name"), QStringLiteral("status"), QStringLiteral("created"),
        QStringLiteral("last_active"), QStringLiteral("items")};
    if (!columns.contains(column))
        return sorted;
    const int direction = ascending ? 1 : -1;
    std::stable_sort(sorted.begin(), sorted.end(), [&column, direction](const AdminUser &a, const AdminUser &b) {
        return compareAccounts(a, b, column, direction) < 0;
    });
    return sorted;
}

} // namespace kirt
