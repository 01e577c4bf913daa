/*
 * Holds the mail accounts and one list of cached messages, and converts messages to and from their
 * stored rows. A fetch passes through applyFetch, which merges it and returns what came and went,
 * so that the caller can store just the difference. Edits to a single message go through update,
 * which puts a changed copy in the same place. The list stays newest first because the merge and
 * restoreAccount sort it again, while the edits leave the receipt time alone.
 */
#include "globals/mail_state.h"

#include "app_translations.h"
#include "models/inbox_fetch.h"
#include "support/iso_date.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// In memory the Microsoft mailbox has this one fixed id. In rows the prefix and the user's id
// replace it, which keeps different users' mailboxes apart.
const QString kM365 = u"m365"_s;
const QString kStoredM365Prefix = u"m365:"_s;

} // namespace

QList<EmailMessage> MailState::messagesOf(const QSet<QString> &accountIds) const
{
    QList<EmailMessage> result;
    for (const EmailMessage &message : messages) {
        if (accountIds.contains(message.accountId))
            result.append(message);
    }
    return result;
}

MailSyncChange MailState::applyFetch(const QString &accountId, const InboxFetch &fetch,
    const std::optional<QString> &accountName, const std::optional<QString> &accountColor)
{
    // Ids named by the fetch decide alone which cached messages stay, even if it brings no
    // messages. Without them its messages count as the whole inbox, so an empty fetch then removes
    // all that was cached for the account.
    QSet<QString> present;
    if (fetch.presentIds) {
        present = QSet<QString>(fetch.presentIds->begin(), fetch.presentIds->end());
    } else {
        for (const EmailMessage &message : fetch.messages)
            present.insert(message.id);
    }

    MailSyncChange change;
    QList<EmailMessage> kept;
    QSet<QString> seen;
    kept.reserve(messages.size());
    for (const EmailMessage &message : std::as_const(messages)) {
        if (message.accountId != accountId) {
            kept.append(message);
        } else if (present.contains(message.id)) {
            seen.insert(message.id);
            if (accountName || accountColor) {
                EmailMessageChanges details;
                details.accountName = accountName;
                details.accountColor = accountColor;
                kept.append(message.copyWith(details));
            } else {
                kept.append(message);
            }
        } else {
            change.removedIds.append(message.id);
        }
    }
    // A message already cached is not added again, so its fetched copy is dropped and the star,
    // node and extras of the cached one survive.
    for (const EmailMessage &message : fetch.messages) {
        if (!seen.contains(message.id))
            change.added.append(message);
    }
    // New messages go in front, and the sort is stable, so at equal times a new message comes
    // before a cached one.
    QList<EmailMessage> merged = change.added;
    merged.append(kept);
    std::stable_sort(merged.begin(), merged.end(),
        [](const EmailMessage &a, const EmailMessage &b) { return a.receivedAt > b.receivedAt; });
    messages = std::move(merged);
    return change;
}

void MailState::addAccount(const EmailAccount &account)
{
    accounts.append(account);
}

// Never inserts: an unknown id leaves the list as it is and gives false.
bool MailState::replaceAccount(const EmailAccount &account)
{
    for (EmailAccount &current : accounts) {
        if (current.id == account.id) {
            current = account;
            return true;
        }
    }
    return false;
}

void MailState::removeAccount(const QString &accountId)
{
    accounts.removeIf([&](const EmailAccount &account) { return account.id == accountId; });
    messages.removeIf([&](const EmailMessage &message) { return message.accountId == accountId; });
}

void MailState::restoreAccount(const EmailAccount &account, qsizetype position, const QList<EmailMessage> &accountMessages)
{
    const bool present = std::any_of(
        accounts.cbegin(), accounts.cend(), [&](const EmailAccount &current) { return current.id == account.id; });
    // The list may have become shorter since the removal. With two accounts left, position 5
    // becomes 2, the end; a negative one becomes 0.
    if (!present)
        accounts.insert(std::clamp<qsizetype>(position, 0, accounts.size()), account);
    QSet<QString> cached;
    for (const EmailMessage &message : std::as_const(messages))
        cached.insert(message.id);
    // A message that is cached again already stays as it is; the saved copy does not overwrite it.
    for (const EmailMessage &message : accountMessages) {
        if (!cached.contains(message.id))
            messages.append(message);
    }
    std::stable_sort(messages.begin(), messages.end(),
        [](const EmailMessage &a, const EmailMessage &b) { return a.receivedAt > b.receivedAt; });
}

// Gives false if the id is not cached, and change is then not called. The list is not sorted
// afterwards, so change must keep the id and the receipt time.
bool MailState::update(const QString &messageId, const std::function<EmailMessage(const EmailMessage &)> &change)
{
    for (EmailMessage &message : messages) {
        if (message.id == messageId) {
            message = change(message);
            return true;
        }
    }
    return false;
}

// Empty lists are stored as well, which tells a mail without files or links from one whose extras
// are not yet known.
bool MailState::setExtras(const QString &messageId, const QList<EmailAttachment> &attachments, const QList<EmailLink> &links)
{
    return update(messageId, [&](const EmailMessage &message) {
        EmailMessageChanges changes;
        changes.attachments = attachments;
        changes.links = links;
        return message.copyWith(changes);
    });
}

bool MailState::toggleStarred(const QString &messageId)
{
    return update(messageId, [](const EmailMessage &message) {
        EmailMessageChanges changes;
        changes.isStarred = !message.isStarred;
        return message.copyWith(changes);
    });
}

bool MailState::linkToNode(const QString &messageId, const QString &nodeId)
{
    return update(messageId, [&](const EmailMessage &message) {
        EmailMessageChanges changes;
        changes.relatedNodeId = nodeId;
        return message.copyWith(changes);
    });
}

QString MailState::storedAccountId(const QString &accountId, const QString &userId)
{
    return accountId == kM365 ? kStoredM365Prefix + userId : accountId;
}

EmailMessage MailState::fromRow(const QJsonObject &row)
{
    EmailMessage message = EmailMessage::fromJson(row);
    if (message.accountId.startsWith(kStoredM365Prefix))
        message.accountId = kM365;
    // Rows carry UTC, the cache local time; toRow turns it back.
    message.receivedAt = message.receivedAt.toLocalTime();
    return message;
}

QJsonObject MailState::toRow(const EmailMessage &message, const QString &userId, const QString &workspaceId)
{
    QJsonObject row = message.toJson();
    row.insert(u"account_id"_s, storedAccountId(message.accountId, userId));
    row.insert(u"workspace_id"_s, workspaceId);
    row.insert(u"received_at"_s, formatUtcIso(message.receivedAt));
    return row;
}

QString MailState::headerDate(const QDateTime &received)
{
    const QDateTime local = received.toLocalTime();
    const QDate date = local.date();
    return QString::number(date.day()) + u'.' + QString::number(date.month()) + u'.' + QString::number(date.year())
        + u' ' + local.toString(u"HH:mm"_s);
}

QString MailState::convertedBody(const EmailMessage &message, bool isGerman)
{
    // The empty lines around the rule are needed: in Markdown, dashes directly below a text turn
    // that text into a heading. A body that is set but empty still wins over the snippet.
    const QStringList lines {
        AppTranslations::t(u"email_convert_sender"_s, isGerman,
            {{u"name"_s, message.senderName}, {u"address"_s, message.senderEmail}}),
        AppTranslations::t(u"email_convert_received"_s, isGerman, {{u"date"_s, headerDate(message.receivedAt)}}),
        AppTranslations::t(u"email_convert_account"_s, isGerman, {{u"name"_s, message.accountName}}),
        QString(),
        u"---"_s,
        QString(),
        message.bodyText.value_or(message.snippet),
    };
    QString body;
    for (const QString &line : lines)
        body += line + u'\n';
    return body;
}

} // namespace kirt
