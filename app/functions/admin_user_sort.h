#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

struct AdminUser;

// The order of the admin console's account table by a chosen column: "name", "status",
// "created", "last_active" or "items". Any other column keeps the backend's order.
QList<AdminUser> sortAdminUsers(const QList<AdminUser> &accounts, const QString &column, bool ascending);
// 0 when either date is missing, else negative when a is earlier.
int adminUserCompareDates(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b);
// The name trimmed and lower-cased, or the e-mail address lower-cased for an unnamed account.
QString adminUserSortName(const AdminUser &account);
// A newly chosen column starts ascending only for "name".
bool adminUserSortStartsAscending(const QString &column);

} // namespace kirt
