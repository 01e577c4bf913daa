/*
 * Computes what the account and guest tables show, as free functions without shared state: the
 * filtered and sorted accounts, selection changes, mail figures and display texts. The toggle
 * functions work on a copy of the selection and return it, so the caller has to store the result.
 * The accounts from adminVisibleUsers feed adminHeaderCheckState, and the state it returns decides
 * what adminToggleVisible does on a press. Translated texts use the language passed in.
 */
#include "admin_user_table_values.h"

#include "app_translations.h"
#include "functions/admin_mail_log.h"
#include "functions/admin_user_sort.h"
#include "functions/date_utils.h"
#include "models/admin_mail.h"
#include "models/admin_user.h"

namespace kirt {

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kMillisPerHour = 3600LL * 1000;
constexpr qint64 kGuestIdLength = 8;

} // namespace

QList<AdminUser> adminVisibleUsers(
    const QList<AdminUser> &users, const QString &search, const QString &sortKey, bool ascending)
{
    // Only the ends are trimmed, so blanks inside the search have to match; an empty or blank-only
    // search lists everyone, still sorted.
    const QString query = search.trimmed().toLower();
    if (query.isEmpty())
        return sortAdminUsers(users, sortKey, ascending);
    QList<AdminUser> visible;
    QString haystack;
    for (const AdminUser &user : users) {
        // Joined by one blank, so a search that runs from the end of the name into the address
        // still matches.
        haystack.clear();
        haystack.append(user.name.toLower()).append(u' ').append(user.email.toLower());
        if (haystack.contains(query))
            visible.append(user);
    }
    return sortAdminUsers(visible, sortKey, ascending);
}

AdminCheckState adminHeaderCheckState(const QList<AdminUser> &visible, const QSet<QString> &selected)
{
    qsizetype ticked = 0;
    for (const AdminUser &user : visible) {
        if (selected.contains(user.id))
            ++ticked;
    }
    // Tested before the comparison with the size: for an empty list both numbers are 0, and the
    // box would otherwise be ticked.
    if (ticked == 0)
        return AdminCheckState::Unticked;
    return ticked == visible.size() ? AdminCheckState::Ticked : AdminCheckState::Mixed;
}

QSet<QString> adminToggleVisible(const QList<AdminUser> &visible, QSet<QString> selected, AdminCheckState state)
{
    for (const AdminUser &user : visible) {
        if (state == AdminCheckState::Ticked)
            selected.remove(user.id);
        else
            selected.insert(user.id);
    }
    return selected;
}

QSet<QString> adminToggleOne(QSet<QString> selected, const QString &id)
{
    // remove() reports whether the id was present, so the insert follows only when it was not.
    if (!selected.remove(id))
        selected.insert(id);
    return selected;
}

QList<AdminUser> adminSelectedForMail(const QList<AdminUser> &users, const QSet<QString> &selected)
{
    QList<AdminUser> chosen;
    for (const AdminUser &user : users) {
        if (selected.contains(user.id))
            chosen.append(user);
    }
    return chosen;
}

QHash<QString, AdminMailFigures> adminMailFigures(const QList<AdminMail> &mails)
{
    QHash<QString, AdminMailFigures> figures;
    for (const auto &[userId, delivered] : deliveredMailsByUser(mails)) {
        AdminMailFigures &entry = figures[userId];
        entry.count = int(delivered.size());
        // first() needs a non-empty list. Taking it as the latest mail relies on
        // deliveredMailsByUser listing each account's mails newest first.
        if (!delivered.isEmpty()) {
            entry.lastSubject = delivered.first().subject;
            entry.lastAt = delivered.first().createdAt;
        }
    }
    return figures;
}

QString adminStamp(const std::optional<QDateTime> &time, bool german)
{
    if (!time)
        return AppTranslations::t(u"admin_never_active"_s, german);
    return formatDayMonthYear(*time) + u' ' + formatTimeHm(*time);
}

QString adminDisplayName(const AdminUser &user)
{
    return user.name.isEmpty() ? user.email : user.name;
}

QString adminAvatarLetter(const AdminUser &user)
{
    const QString name = adminDisplayName(user);
    if (name.isEmpty())
        return u"?"_s;
    // A letter outside the basic plane is two code units; it stays whole.
    const qsizetype length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(length).toUpper();
}

bool adminIsSelf(const AdminUser &user, const QString &currentEmail)
{
    // Without a signed-in address no account is the operator's, not even one without an address.
    return !currentEmail.isEmpty() && user.email.toLower() == currentEmail.toLower();
}

QString adminGuestName(const QString &id, bool german)
{
    // left() returns the whole id when it is shorter than the limit, so 1234 stays 1234.
    return AppTranslations::t(u"admin_guest_name"_s, german, {{u"id"_s, id.left(kGuestIdLength)}});
}

QString adminDeleteTarget(const AdminUser &user, bool german)
{
    return user.isGuest ? adminGuestName(user.id, german) : user.email;
}

QString adminGuestRemainingLabel(const QDateTime &deleteAt, const QDateTime &now, bool german)
{
    const qint64 left = now.msecsTo(deleteAt);
    if (left < 0)
        return AppTranslations::t(u"admin_guest_delete_due"_s, german);
    // Whole hours, rounded down: 47 h 59 min gives 47 and stays in hours, 48 h gives 48 / 24 = 2
    // days, and 71 h 59 min is still 2 days.
    const qint64 hours = left / kMillisPerHour;
    if (hours >= 48)
        return AppTranslations::plural(u"admin_guest_delete_in_days"_s, hours / 24, german);
    // With less than an hour left the division gives 0, which is raised to 1 so the label never
    // says 0 hours.
    return AppTranslations::plural(u"admin_guest_delete_in_hours"_s, std::max<qint64>(hours, 1), german);
}

bool adminGuestDueSoon(const QDateTime &deleteAt, const QDateTime &now)
{
    // Truncated towards zero: anything in the past is below 24 as well.
    return now.msecsTo(deleteAt) / kMillisPerHour < 24;
}

} // namespace kirt
