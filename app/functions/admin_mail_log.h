#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace kirt {

struct AdminMail;

// Questions about the operators' mail log, so the console can skip or warn about a mail
// that an account already got.

// Trimmed, lower-cased, every run of white space one blank.
QString normalizeMailSubject(const QString &subject);
// The given ids, in their order, that received a mail with the same subject.
QStringList recipientsWhoGotSubject(
    const QList<AdminMail> &mails, const QString &subject, const QStringList &accountIds);
// When a mail with the same subject last reached one of the given ids.
std::optional<QDateTime> subjectLastSentTo(
    const QList<AdminMail> &mails, const QString &subject, const QStringList &accountIds);
// The mails sent or failed to one account, newest first.
QList<AdminMail> mailsAddressedTo(const QList<AdminMail> &mails, const QString &accountId);
// Negative when a comes first: later first, mails without a time last.
int compareMailsNewestFirst(const AdminMail &a, const AdminMail &b);
// Per account (in the order first met), the mails delivered to it, newest first.
QList<std::pair<QString, QList<AdminMail>>> deliveredMailsByUser(const QList<AdminMail> &mails);

} // namespace kirt
