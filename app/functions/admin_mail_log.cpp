/*
 * Answers from a list of mails who already got a subject, when it last went out, and which mails
 * belong to an account. Subjects are compared in normalized form, and dated lists share one order,
 * newest first, in which mails of equal rank keep their input order. The lists passed in are left
 * unchanged.
 */
#include "functions/admin_mail_log.h"

#include "models/admin_mail.h"

#include <QRegularExpression>

#include <algorithm>

namespace kirt {

namespace {

bool sameSubject(const AdminMail &mail, const QString &normalized)
{
    // A blank subject matches nothing, not even mails that have no subject themselves.
    return !normalized.isEmpty() && normalizeMailSubject(mail.subject) == normalized;
}

void sortNewestFirst(QList<AdminMail> &mails)
{
    std::stable_sort(mails.begin(), mails.end(),
        [](const AdminMail &a, const AdminMail &b) { return compareMailsNewestFirst(a, b) < 0; });
}

} // namespace

QString normalizeMailSubject(const QString &subject)
{
    // The Unicode option lets \s match spaces beyond ASCII, such as the no-break space. "  Hello
    // World " becomes "hello world".
    static const QRegularExpression whiteRun(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    return subject.trimmed().toLower().replace(whiteRun, QStringLiteral(" "));
}

QStringList recipientsWhoGotSubject(
    const QList<AdminMail> &mails, const QString &subject, const QStringList &accountIds)
{
    const QString normalized = normalizeMailSubject(subject);
    QStringList found;
    // Ids come out once each, by the first matching mail that reached them: mails sent to [b] and
    // then [a, b], asked for [a, b], give [b, a].
    for (const AdminMail &mail : mails) {
        if (!sameSubject(mail, normalized))
            continue;
        for (const QString &id : accountIds) {
            if (mail.sentUserIds.contains(id) && !found.contains(id))
                found.append(id);
        }
    }
    return found;
}

std::optional<QDateTime> subjectLastSentTo(
    const QList<AdminMail> &mails, const QString &subject, const QStringList &accountIds)
{
    const QString normalized = normalizeMailSubject(subject);
    std::optional<QDateTime> last;
    for (const AdminMail &mail : mails) {
        // Mails without a date cannot tell when, so they are passed over; if no other mail
        // matches, the result is empty.
        if (!mail.createdAt || !sameSubject(mail, normalized))
            continue;
        const bool reached = std::any_of(
            accountIds.begin(), accountIds.end(), [&mail](const QString &id) { return mail.sentUserIds.contains(id); });
        if (reached && (!last || *mail.createdAt > *last))
            last = mail.createdAt;
    }
    return last;
}

QList<AdminMail> mailsAddressedTo(const QList<AdminMail> &mails, const QString &accountId)
{
    QList<AdminMail> addressed;
    for (const AdminMail &mail : mails) {
        // Failed deliveries count as addressed too, unlike in deliveredMailsByUser.
        if (mail.sentUserIds.contains(accountId) || mail.failedUserIds.contains(accountId))
            addressed.append(mail);
    }
    sortNewestFirst(addressed);
    return addressed;
}

int compareMailsNewestFirst(const AdminMail &a, const AdminMail &b)
{
    if (a.createdAt && b.createdAt) {
        if (*a.createdAt == *b.createdAt)
            return 0;
        return *a.createdAt > *b.createdAt ? -1 : 1;
    }
    // Undated mails go last and are equal among themselves, which keeps the order consistent, as
    // the sort requires.
    if (a.createdAt)
        return -1;
    if (b.createdAt)
        return 1;
    return 0;
}

QList<std::pair<QString, QList<AdminMail>>> deliveredMailsByUser(const QList<AdminMail> &mails)
{
    QList<AdminMail> sorted = mails;
    sortNewestFirst(sorted);
    QList<std::pair<QString, QList<AdminMail>>> byUser;
    QHash<QString, qsizetype> index;
    for (const AdminMail &mail : sorted) {
        for (const QString &id : mail.sentUserIds) {
            auto it = index.constFind(id);
            if (it == index.constEnd()) {
                // The size before the append is the position of the new entry. Users thus stand in
                // the order of their newest mail, which the hash alone would not keep.
                it = index.insert(id, byUser.size());
                byUser.append({id, {}});
            }
            byUser[*it].second.append(mail);
        }
    }
    return byUser;
}

} // namespace kirt
