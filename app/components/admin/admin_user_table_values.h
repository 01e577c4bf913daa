#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace kirt {

struct AdminMail;
struct AdminUser;

// What the console's account and demo tables show, derived from the dashboard's values, so
// the views only lay it out.

// The accounts the table lists: those whose lower-cased "name email" holds the trimmed,
// lower-cased search, in the given order, then ordered by the sort column.
QList<AdminUser> adminVisibleUsers(
    const QList<AdminUser> &users, const QString &search, const QString &sortKey, bool ascending);

enum class AdminCheckState { Unticked, Mixed, Ticked };
// The header box over the visible accounts: ticked when all are selected, unticked when none.
AdminCheckState adminHeaderCheckState(const QList<AdminUser> &visible, const QSet<QString> &selected);
// A press on the header box: a ticked box deselects every visible account, otherwise all are
// selected; accounts hidden by the search keep their state.
QSet<QString> adminToggleVisible(
    const QList<AdminUser> &visible, QSet<QString> selected, AdminCheckState state);
// A press on one row's box.
QSet<QString> adminToggleOne(QSet<QString> selected, const QString &id);
// The accounts a mail to the selection goes to, hidden ones included, in the table's order.
QList<AdminUser> adminSelectedForMail(const QList<AdminUser> &users, const QSet<QString> &selected);

// The console mails delivered to one account.
struct AdminMailFigures {
    int count = 0;
    QString lastSubject;
    std::optional<QDateTime> lastAt;
};
QHash<QString, AdminMailFigures> adminMailFigures(const QList<AdminMail> &mails);

// A moment as "3.11.2025 09:05", or "Never active" when there is none.
QString adminStamp(const std::optional<QDateTime> &time, bool german);
// The name, or the e-mail address of an unnamed account.
QString adminDisplayName(const AdminUser &user);
// The avatar's letter: the display name's first character in upper case, "?" without one.
QString adminAvatarLetter(const AdminUser &user);
// The signed-in operator's own account, whatever the letter case of the address.
bool adminIsSelf(const AdminUser &user, const QString &currentEmail);
// "Guest {id}" with the first 8 characters of the id.
QString adminGuestName(const QString &id, bool german);
// What the delete question names: the e-mail address, or a guest's name.
QString adminDeleteTarget(const AdminUser &user, bool german);
// The time left until a demo user's deletion, in hours below 48 hours, else in days.
QString adminGuestRemainingLabel(const QDateTime &deleteAt, const QDateTime &now, bool german);
// Less than 24 whole hours left, or already past.
bool adminGuestDueSoon(const QDateTime &deleteAt, const QDateTime &now);

} // namespace kirt
