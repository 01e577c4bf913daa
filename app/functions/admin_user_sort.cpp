/*
 * Sorts the account table by first building one keyed entry per account, then sorting the entries,
 * then copying the accounts out in the new order. The column text is turned into an enum value
 * once, and the comparison works on that value and the prepared keys. Ties on the column fall back
 * to the lower-cased address, whatever the direction.
 */
#include "functions/admin_user_sort.h"

#include "models/admin_user.h"

#include <algorithm>
#include <vector>

namespace kirt {

namespace {

// Needs nothing but operator< of the type, so it serves numbers, booleans (false before true) and
// dates alike.
template<typename T> int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Character code order, no locale rules.
int compareTexts(const QString &a, const QString &b)
{
    return compareValues(QString::compare(a, b, Qt::CaseSensitive), 0);
}

// An account with the texts its comparisons need, lower-cased once per sort instead of once
// per comparison: a large table is sorted on every keystroke of its search.
struct Keyed {
    // Points into the caller's list, which must stay alive and unchanged until the sorted copy is
    // made.
    const AdminUser *account;
    QString name;
    QString email;
    // The sorted date as an instant; none when the account lacks it.
    std::optional<qint64> date;
};

// The order must match the list of column names in sortAdminUsers, whose index is cast to this
// type.
enum class SortColumn { Name, Status, Created, LastActive, Items };

int compareAccounts(const Keyed &ka, const Keyed &kb, SortColumn column, int direction)
{
    const AdminUser &a = *ka.account;
    const AdminUser &b = *kb.account;
    int primary = 0;
    if (column == SortColumn::Name) {
        primary = direction * compareTexts(ka.name, kb.name);
    } else if (column == SortColumn::Status) {
        primary = direction * compareValues(a.emailConfirmed, b.emailConfirmed);
    } else if (column == SortColumn::Items) {
        primary = direction * compareValues(a.totalNodes, b.totalNodes);
    } else {
        // These returns skip the direction on purpose: undated accounts go last in both ascending
        // and descending order.
        if (ka.date && !kb.date)
            return -1;
        if (!ka.date && kb.date)
            return 1;
        if (ka.date && kb.date)
            primary = direction * compareValues(*ka.date, *kb.date);
    }
    if (primary != 0)
        return primary;
    // Not multiplied by the direction, so equal accounts run from a to z even in a descending
    // sort.
    return compareTexts(ka.email, kb.email);
}

} // namespace

// A missing date ties with every date, which is no consistent order for a sort; compareAccounts
// therefore ranks undated accounts itself.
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
    static const QStringList columns {QStringLiteral("name"), QStringLiteral("status"), QStringLiteral("created"),
        QStringLiteral("last_active"), QStringLiteral("items")};
    const qsizetype index = columns.indexOf(column);
    if (index < 0)
        return accounts;
    const auto kind = SortColumn(index);
    const bool byName = kind == SortColumn::Name;
    std::vector<Keyed> keyed;
    keyed.reserve(accounts.size());
    for (const AdminUser &account : accounts) {
        const std::optional<QDateTime> &date = kind == SortColumn::Created ? account.createdAt : account.lastActiveAt;
        // For the name, status and items columns the date chosen above is ignored and the key
        // stays empty.
        const bool dated = (kind == SortColumn::Created || kind == SortColumn::LastActive) && date;
        keyed.push_back({&account, byName ? adminUserSortName(account) : QString(), account.email.toLower(),
            dated ? std::optional<qint64>(date->toMSecsSinceEpoch()) : std::nullopt});
    }
    const int direction = ascending ? 1 : -1;
    // Being stable, the sort keeps the incoming order of accounts that tie on the address too.
    std::stable_sort(keyed.begin(), keyed.end(), [kind, direction](const Keyed &a, const Keyed &b) {
        return compareAccounts(a, b, kind, direction) < 0;
    });
    QList<AdminUser> sorted;
    sorted.reserve(accounts.size());
    for (const Keyed &entry : keyed)
        sorted.append(*entry.account);
    return sorted;
}

} // namespace kirt
