#pragma once

#include "models/email_account.h"
#include "models/email_message.h"

#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

struct InboxFetch;

// What one fetch changed in the cache: the messages new to it, in the fetch's order, and the
// ids of the account's cached messages the server no longer lists.
struct MailSyncChange {
    QList<EmailMessage> added;
    QStringList removedIds;
};

// The user's mail accounts and the cached inbox messages of all of them together, newest
// first. Memory only: its callers persist the changes and notify.
class MailState {
public:
    QList<EmailAccount> accounts;
    QList<EmailMessage> messages;
    bool isSyncingAll = false;
    bool isM365Syncing = false;

    QList<EmailMessage> messagesOf(const QSet<QString> &accountIds) const;
    // Merges one fetch of the account into the cache. Cached messages the fetch lists again keep
    // everything they had (star, related node, extras), taking only a new account name or colour;
    // those it no longer lists leave. Other accounts are never touched.
    MailSyncChange applyFetch(const QString &accountId, const InboxFetch &fetch,
        const std::optional<QString> &accountName = std::nullopt,
        const std::optional<QString> &accountColor = std::nullopt);

    void addAccount(const EmailAccount &account);
    bool replaceAccount(const EmailAccount &account);
    // Drops the account and its messages.
    void removeAccount(const QString &accountId);
    // Undoes a removal the backend refused: the account at its earlier place (unless it is back
    // already) and its messages that are not, in the cache's newest-first order.
    void restoreAccount(const EmailAccount &account, qsizetype position, const QList<EmailMessage> &accountMessages);

    bool setExtras(const QString &messageId, const QList<EmailAttachment> &attachments, const QList<EmailLink> &links);
    bool toggleStarred(const QString &messageId);
    bool linkToNode(const QString &messageId, const QString &nodeId);

    // The account id a message is stored under: "m365" becomes "m365:" and the user id.
    static QString storedAccountId(const QString &accountId, const QString &userId);
    static EmailMessage fromRow(const QJsonObject &row);
    static QJsonObject toRow(const EmailMessage &message, const QString &userId, const QString &workspaceId);
    // The body of a task or note made from the mail: a header of sender, receipt and account, a
    // rule, then the mail's text (or its snippet).
    static QString convertedBody(const EmailMessage &message, bool isGerman);
    // "3.3.2025 09:05": the receipt time as the header shows it.
    static QString headerDate(const QDateTime &received);

private:
    bool update(const QString &messageId, const std::function<EmailMessage(const EmailMessage &)> &change);
};

} // namespace kirt
