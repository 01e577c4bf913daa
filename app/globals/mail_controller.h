#pragma once

#include "globals/state_callbacks.h"
#include "integrations/picked_attachment.h"
#include "models/email_account.h"
#include "models/email_attachment.h"
#include "models/email_link.h"
#include "models/email_message.h"
#include "models/node.h"

#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class MailState;
class SupabaseMailStore;
class WorkspaceAccountLinks;
struct MailSyncChange;
struct MailExtras;

// The answer of every account save and sync. status: "saved", "synced", "sync_failed" or
// "save_failed".
struct EmailAccountSaveResult {
    QString status;
    qint64 syncedCount = 0;
    std::optional<QString> errorKey;
    std::optional<QString> accountId;

    friend bool operator==(const EmailAccountSaveResult &, const EmailAccountSaveResult &) = default;
};

// The user's IMAP accounts and inboxes: adds, edits and deletes accounts (the password goes
// once to the backend as a secret, never to the device), syncs each inbox through the mail
// service into the mail state and the "email_messages" table, loads a message's attachments
// and links once, and flips stars.
class MailController {
public:
    struct Callbacks {
        StateCallbacks state;
        // The IMAP accounts shown in the active workspace.
        std::function<QList<EmailAccount>()> shownEmailAccounts;
        // The number of messages of the shown mailboxes.
        std::function<qint64()> shownMessageCount;
        // A Microsoft 365 connection exists, grants mail reading and shows in this inbox.
        std::function<bool()> m365MailboxShown;
        // The connection's account e-mail ("" when none).
        std::function<QString()> m365Address;
        std::function<bool()> mailEnabled;
        // Adds a node to the board: node, select after adding, spotlight.
        std::function<QCoro::Task<void>(Node node, bool select, bool spotlight)> addNode;
        // Attaches a file to a node; answers "file_attached" or the reason it was refused.
        std::function<QCoro::Task<QString>(QString nodeId, PickedAttachment file)> attachFileToNode;
    };

    MailController(SupabaseMailStore &store, MailState &mail, WorkspaceAccountLinks &links, Callbacks callbacks);

    QCoro::Task<EmailAccountSaveResult> syncEmailAccount(EmailAccount account);
    QCoro::Task<void> syncAllEmails(bool silent = false);
    QCoro::Task<void> syncM365Mail();
    QCoro::Task<EmailAccountSaveResult> addEmailAccount(QString accountType, QString color, QString emailAddress,
        QString name, std::function<void()> onSyncStart, QString password, QString serverHost, qint64 serverPort,
        bool useSsl, QString username);
    QCoro::Task<EmailAccountSaveResult> updateEmailAccount(QString accountType, QString color, QString emailAddress,
        QString accountId, bool isActive, QString name, std::optional<QString> newPassword,
        std::function<void()> onSyncStart, QString serverHost, qint64 serverPort, bool useSsl, QString username);
    QCoro::Task<void> deleteEmailAccount(QString accountId);
    QCoro::Task<void> ensureMailExtras(QString messageId);
    bool isLoadingExtras(const QString &messageId) const { return _extrasLoading.contains(messageId); }
    QCoro::Task<void> toggleEmailStarred(QString messageId);
    // A task (or note) made from the mail, with a child link node per chosen web link and the
    // chosen attachments as its files; a notice tells when not all of them could be taken.
    QCoro::Task<Node> convertEmailToTask(
        EmailMessage message, QList<EmailAttachment> attachments, std::optional<qint64> estimateMin, QList<EmailLink> links);
    QCoro::Task<Node> convertEmailToNote(
        EmailMessage message, QList<EmailAttachment> attachments, QString folder, QList<EmailLink> links);

    void reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey = {});

private:
    QStringList _knownIds(const QString &accountId) const;
    // The cached account of that id as it is now, or none when it is gone.
    std::optional<EmailAccount> _cachedAccount(const QString &accountId) const;
    QCoro::Task<void> _storeChange(MailSyncChange change, std::optional<QString> workspaceId);
    QCoro::Task<void> _updateStored(QString messageId, QJsonObject fields);
    static QJsonObject _extrasRow(const MailExtras &extras);
    void _notify();
    QCoro::Task<Node> _convert(EmailMessage message, QList<EmailAttachment> attachments, QList<EmailLink> links,
        bool asTask, std::optional<qint64> estimateMin, QString folder);
    QCoro::Task<void> _attachExtras(QString nodeId, EmailMessage message, QList<EmailLink> links,
        QList<EmailAttachment> attachments);

    SupabaseMailStore &_store;
    MailState &_mail;
    WorkspaceAccountLinks &_links;
    Callbacks _callbacks;
    QSet<QString> _extrasRequested;
    QSet<QString> _extrasLoading;
    // Expires with the controller: a call still in flight when the application state goes
    // away touches nothing of it when it comes back.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace kirt
