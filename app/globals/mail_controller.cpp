/*
 * Keeps mail accounts and inboxes in step between the mail service, the shared mail state and the
 * stored tables, and turns mails into board nodes. A sync passes the ids already held to the
 * fetch, applies the answer to the state, stores the difference and then writes the account's
 * status. The methods are coroutines, and after a wait they touch members only once a weak pointer
 * to _alive shows that the controller still exists. Changes to the state are followed by _notify,
 * and backend failures in the sync and account methods become a report or a result key instead of
 * an exception.
 */
#include "globals/mail_controller.h"

#include "app_translations.h"
#include "email_service.h"
#include "functions/file_types.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/supabase_mail_store.h"
#include "models/inbox_fetch.h"
#include "models/row_codec.h"
#include "support/clock.h"

#include <QJsonArray>

#include <qcorotask.h>

namespace kirt {

namespace {

// The kind under which account links are added and removed; both sides must use the same text, or
// a deleted account would leave its link behind.
const QString emailKind = QStringLiteral("email");

// A missing workspace id and an empty one both count as no workspace.
bool hasWorkspace(const std::optional<QString> &workspace) { return workspace && !workspace->isEmpty(); }

// Rethrows the stored exception to get its type back: a std::exception is mapped by
// AppTranslations, anything else becomes "conn_error". The pointer must hold an exception, since
// rethrowing a null one is undefined.
QString errorKeyOf(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return AppTranslations::errorKey(failure);
    } catch (...) {
        return QStringLiteral("conn_error");
    }
}

} // namespace

// The store, the mail state and the links are held by reference and must outlive the controller.
// Of the callbacks, currentUserId, activeWorkspaceId, addNode and attachFileToNode are called
// without a check and must be set; the others may be left empty.
MailController::MailController(
    SupabaseMailStore &store, MailState &mail, WorkspaceAccountLinks &links, Callbacks callbacks) :
    _store(store), _mail(mail), _links(links), _callbacks(std::move(callbacks))
{ }

void MailController::_notify()
{
    if (_callbacks.state.notify)
        _callbacks.state.notify();
}

void MailController::reportError(const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    if (_callbacks.state.reportError)
        _callbacks.state.reportError(where, error, userKey);
}

// The ids of the messages held for one account, handed to a fetch so that the mail service knows
// what is already here. An account without messages gives an empty list.
QStringList MailController::_knownIds(const QString &accountId) const
{
    QStringList ids;
    for (const EmailMessage &message : _mail.messagesOf({accountId}))
        ids.append(message.id);
    return ids;
}

// Returns a copy, so the result stays valid when the account list changes during a later wait. An
// account without an id never matches, because an empty optional is unequal to every string.
std::optional<EmailAccount> MailController::_cachedAccount(const QString &accountId) const
{
    for (const EmailAccount &account : _mail.accounts) {
        if (account.id == accountId)
            return account;
    }
    return std::nullopt;
}

// Syncs one inbox and answers with "synced", "sync_failed" or "saved". "saved" means that no sync
// was finished: the preconditions did not hold, the user changed, or the controller or the account
// went away during a wait.
QCoro::Task<EmailAccountSaveResult> MailController::syncEmailAccount(EmailAccount account)
{
    const EmailAccountSaveResult saved {QStringLiteral("saved"), 0, std::nullopt, account.id};
    const QString userId = _callbacks.state.currentUserId();
    // The account must belong to the signed-in user and have its secret in the vault. The id is
    // tested here, before it is dereferenced below.
    if (!hasWorkspace(_callbacks.state.activeWorkspaceId()) || !account.isActive || !account.id || userId.isEmpty()
        || userId != account.userId || !account.hasVaultSecret())
        co_return saved;
    const QString accountId = *account.id;
    // The controller may be gone when a wait ends (the app closing mid-sync aborts the request).
    const std::weak_ptr<bool> alive = _alive;
    EmailAccountChanges syncing;
    syncing.syncStatus = QStringLiteral("syncing");
    // The "syncing" status is shown only in the state and is not stored at this point; listeners
    // are told only when the account was really replaced.
    if (_mail.replaceAccount(account.copyWith(syncing)))
        _notify();

    // A catch handler may not contain co_await, so the exception is kept here and handled after
    // the try block, where the error status can be stored.
    std::exception_ptr failure;
    try {
        const QStringList knownIds = _knownIds(accountId);
        const InboxFetch fetch = co_await EmailService::fetchInbox(account, knownIds);
        // The expiry test has to come first, because _callbacks is a member and is gone with the
        // controller. A fetch that ends after a change of user is dropped, so that one user's mail
        // does not enter another's state.
        if (alive.expired() || _callbacks.state.currentUserId() != account.userId)
            co_return saved;
        const MailSyncChange change = _mail.applyFetch(accountId, fetch, account.name, account.color);
        // The rows are written before the answer, so a caller that reads the table next sees them.
        co_await _storeChange(change, account.workspaceId);
        if (alive.expired())
            co_return saved;

        const QDateTime now = Clock::current().now();
        EmailAccountChanges changes;
        changes.syncStatus = QStringLiteral("ok");
        changes.lastSyncedAt = now;
        changes.unsetErrorMessage = true;
        changes.updatedAt = now;
        // When the fetch reports the port it really used, that port replaces the configured one
        // and SSL is switched on. An account set to 143 whose fetch reports 993 is kept as 993
        // with useSsl true.
        if (fetch.effectivePort) {
            changes.serverPort = *fetch.effectivePort;
            changes.useSsl = true;
        }
        // The account as it is now: a rename or a deactivation made during the fetch stays, and
        // an account deleted meanwhile is not written back.
        const std::optional<EmailAccount> current = _cachedAccount(accountId);
        if (!current)
            co_return saved;
        const EmailAccount updated = current->copyWith(changes);
        const QJsonObject updatedRow = updated.toJson();
        // A failed write of the account row is only reported: the mail has already arrived, so the
        // state still shows "ok" and the answer stays "synced". The inner try keeps this failure
        // out of the outer handler, which would mark the sync as failed.
        std::exception_ptr updateFailure;
        try {
            co_await _store.upsertEmailAccount(updatedRow);
        } catch (...) {
            updateFailure = std::current_exception();
        }
        if (alive.expired())
            co_return saved;
        if (updateFailure)
            reportError(QStringLiteral("updating email account in Supabase"), updateFailure);
        _mail.replaceAccount(updated);
        _notify();
        // The count is the number of messages now held for the account, not the number of new
        // ones: 40 held messages of which 3 just arrived give 40.
        const EmailAccountSaveResult synced {
            QStringLiteral("synced"), qint64(_mail.messagesOf({accountId}).size()), std::nullopt, accountId};
        co_return synced;
    } catch (...) {
        failure = std::current_exception();
    }

    // Only an exception leads here, since each other path in the try block returns; failure is
    // therefore set when errorKeyOf reads it.
    if (alive.expired() || _callbacks.state.currentUserId() != account.userId)
        co_return saved;
    // The same key is stored as the account's error message and returned to the caller, so the
    // account list and the dialog can tell the same reason.
    const QString key = errorKeyOf(failure);
    EmailAccountChanges errorChanges;
    errorChanges.syncStatus = QStringLiteral("error");
    errorChanges.errorMessage = key;
    errorChanges.updatedAt = Clock::current().now();
    // Read again after the wait for the same reason as on the success path: the error is laid over
    // the newest version of the account, and a deleted account stays deleted.
    const std::optional<EmailAccount> current = _cachedAccount(accountId);
    if (!current)
        co_return saved;
    const EmailAccount failed = current->copyWith(errorChanges);
    const QJsonObject failedRow = failed.toJson();
    std::exception_ptr storeFailure;
    try {
        co_await _store.upsertEmailAccount(failedRow);
    } catch (...) {
        storeFailure = std::current_exception();
    }
    if (alive.expired())
        co_return saved;
    if (storeFailure)
        reportError(QStringLiteral("syncEmailAccount"), storeFailure);
    // The error status is shown even when storing it failed, as the user should see the state of
    // the inbox either way.
    _mail.replaceAccount(failed);
    _notify();
    const EmailAccountSaveResult syncFailed {QStringLiteral("sync_failed"), 0, key, accountId};
    co_return syncFailed;
}

// Syncs the shown accounts one after the other and then the Microsoft 365 mailbox. A failing
// account does not stop the next, because syncEmailAccount turns fetch failures into a result. A
// silent run leaves isSyncingAll alone and shows no closing message.
QCoro::Task<void> MailController::syncAllEmails(bool silent)
{
    // A list of its own, so accounts added or removed during the waits do not disturb the loop. A
    // callback that is not set counts as no accounts.
    const QList<EmailAccount> shown = _callbacks.shownEmailAccounts ? _callbacks.shownEmailAccounts() : QList<EmailAccount>();
    const bool m365 = _callbacks.m365MailboxShown && _callbacks.m365MailboxShown();
    if (shown.isEmpty() && !m365)
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    if (!silent) {
        _mail.isSyncingAll = true;
        _notify();
    }
    for (const EmailAccount &account : shown) {
        if (account.isActive && account.id)
            co_await syncEmailAccount(account);
        if (alive.expired())
            co_return;
    }
    // Called without a condition, since syncM365Mail checks for itself whether the mailbox is
    // shown and mail is enabled.
    co_await syncM365Mail();
    if (alive.expired())
        co_return;
    if (!silent) {
        _mail.isSyncingAll = false;
        _notify();
        const qint64 count = _callbacks.shownMessageCount ? _callbacks.shownMessageCount() : 0;
        if (_callbacks.state.showInfo) {
            _callbacks.state.showInfo(AppTranslations::t(QStringLiteral("app_state_emails_synced"),
                _callbacks.state.isGerman && _callbacks.state.isGerman(), {{QStringLiteral("count"), count}}));
        }
    }
}

// Does for the Microsoft 365 mailbox what syncEmailAccount does for an IMAP account, but there is
// no account row to update: progress is one flag in the mail state, and a failure is only
// reported.
QCoro::Task<void> MailController::syncM365Mail()
{
    if (!_callbacks.m365MailboxShown || !_callbacks.m365MailboxShown() || !_callbacks.mailEnabled
        || !_callbacks.mailEnabled())
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    // Raised before the first wait and lowered after the try block, so a failed fetch or a change
    // of user does not leave the indicator running.
    _mail.isM365Syncing = true;
    _notify();
    // Remembered now and compared after the fetch, as there is no account object here whose owner
    // could be checked.
    const QString userId = _callbacks.state.currentUserId();
    const QString address = _callbacks.m365Address ? _callbacks.m365Address() : QString();
    // Every argument is a named local: GCC destroys a conditional's temporary inside a
    // co_await expression twice.
    QString accountName = address;
    if (accountName.isEmpty())
        accountName = QStringLiteral("Microsoft 365");
    // "m365" stands in for an account id. The lookup here and applyFetch below must use the same
    // text, or the held messages would not be found as known ones.
    const QStringList knownIds = _knownIds(QStringLiteral("m365"));
    try {
        const InboxFetch fetch = co_await EmailService::fetchM365Inbox(address, accountName, knownIds);
        if (!alive.expired() && _callbacks.state.currentUserId() == userId) {
            const MailSyncChange change = _mail.applyFetch(QStringLiteral("m365"), fetch);
            const std::optional<QString> workspaceId = _callbacks.state.activeWorkspaceId();
            co_await _storeChange(change, workspaceId);
        }
    } catch (...) {
        if (!alive.expired())
            reportError(QStringLiteral("syncing M365 mail"), std::current_exception());
    }
    if (alive.expired())
        co_return;
    _mail.isM365Syncing = false;
    _notify();
}

// Writes a sync's difference to the message table: removed ids are deleted first, then the added
// messages are inserted. Failures are reported here and not passed on, so a sync whose rows could
// not be stored still counts as done. The arguments are taken by value because they must live
// through the waits.
QCoro::Task<void> MailController::_storeChange(MailSyncChange change, std::optional<QString> workspaceId)
{
    const QString userId = _callbacks.state.currentUserId();
    if (userId.isEmpty() || !hasWorkspace(workspaceId))
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    try {
        // An empty list costs no request. When the delete throws, the insert is skipped too, since
        // both share this try block.
        if (!change.removedIds.isEmpty())
            co_await _store.deleteEmailMessages(change.removedIds);
        if (alive.expired())
            co_return;
        QJsonArray rows;
        // Reading through as_const keeps the loop from detaching, and so copying, the shared list.
        for (const EmailMessage &message : std::as_const(change.added))
            rows.append(MailState::toRow(message, userId, *workspaceId));
        if (!rows.isEmpty())
            co_await _store.insertEmailMessages(rows);
    } catch (...) {
        if (!alive.expired())
            reportError(QStringLiteral("storing mail messages"), std::current_exception());
    }
}

// Creates an account in steps that build on each other: the row is stored to get an id, the
// password is stored under that id, the account enters the state, and the first sync runs. Up to
// the secret, a failure answers "save_failed" and leaves the list untouched; afterwards the answer
// is that of the sync.
QCoro::Task<EmailAccountSaveResult> MailController::addEmailAccount(QString accountType, QString color,
    QString emailAddress, QString name, std::function<void()> onSyncStart, QString password, QString serverHost,
    qint64 serverPort, bool useSsl, QString username)
{
    const EmailAccountSaveResult failed {
        QStringLiteral("save_failed"), 0, QStringLiteral("app_state_error_add_email_account"), std::nullopt};
    const QString userId = _callbacks.state.currentUserId();
    const std::optional<QString> workspace = _callbacks.state.activeWorkspaceId();
    if (userId.isEmpty() || !hasWorkspace(workspace))
        co_return failed;
    const std::weak_ptr<bool> alive = _alive;
    try {
        const QDateTime now = Clock::current().now();
        // The draft has no id and does not carry the password, which goes to the backend
        // separately through setEmailSecret.
        EmailAccount draft;
        draft.userId = userId;
        draft.workspaceId = *workspace;
        draft.name = name;
        draft.emailAddress = emailAddress;
        draft.accountType = accountType;
        draft.serverHost = serverHost;
        draft.serverPort = serverPort;
        draft.useSsl = useSsl;
        draft.username = username;
        draft.color = color;
        draft.isActive = true;
        draft.syncStatus = QStringLiteral("idle");
        draft.createdAt = now;
        draft.updatedAt = now;
        const QJsonObject draftRow = draft.toJson();
        const QJsonObject row = co_await _store.upsertEmailAccount(draftRow);
        // An empty row means the backend gave nothing back to work with; it ends the attempt
        // without a report.
        if (alive.expired() || row.isEmpty())
            co_return failed;
        EmailAccount account = EmailAccount::fromJson(row);
        // The row as the backend stored it must name the account, or nothing can be tied to it.
        if (!account.id || account.id->isEmpty())
            throw RowTypeError(QStringLiteral("id"), QStringLiteral("a text"));
        std::exception_ptr secretFailure;
        try {
            const QString secretId = co_await _store.setEmailSecret(*account.id, password);
            EmailAccountChanges secret;
            secret.passwordSecretId = secretId;
            // The copy carries the secret id into the account list and into the sync, which turns
            // away an account without a vault secret.
            account = account.copyWith(secret);
        } catch (...) {
            secretFailure = std::current_exception();
        }
        if (alive.expired())
            co_return failed;
        if (secretFailure) {
            // An account whose password could not be kept is of no use: it goes again.
            reportError(QStringLiteral("storing email credential"), secretFailure);
            std::exception_ptr deleteFailure;
            try {
                co_await _store.deleteEmailAccount(*account.id);
            } catch (...) {
                deleteFailure = std::current_exception();
            }
            if (alive.expired())
                co_return failed;
            if (deleteFailure)
                reportError(QStringLiteral("addEmailAccount"), deleteFailure);
            _notify();
            co_return failed;
        }
        // The account is listed only now, when both its row and its secret are stored, so the
        // steps above have nothing to undo in the state.
        _mail.addAccount(account);
        _links.addHomeLink(emailKind, *account.id, workspace);
        _notify();
        // Runs after the account is saved and before the fetch begins, so a caller can tell the
        // saving phase from the syncing phase.
        if (onSyncStart)
            onSyncStart();
        const EmailAccountSaveResult result = co_await syncEmailAccount(account);
        co_return result;
    } catch (...) {
        if (!alive.expired())
            reportError(QStringLiteral("adding email account"), std::current_exception());
        co_return failed;
    }
}

// Stores the edited account, replaces the password only when a new one is given, and then syncs.
// The state changes after the backend has accepted the edit, so a refused edit leaves the list as
// it was.
QCoro::Task<EmailAccountSaveResult> MailController::updateEmailAccount(QString accountType, QString color,
    QString emailAddress, QString accountId, bool isActive, QString name, std::optional<QString> newPassword,
    std::function<void()> onSyncStart, QString serverHost, qint64 serverPort, bool useSsl, QString username)
{
    const EmailAccountSaveResult failed {
        QStringLiteral("save_failed"), 0, QStringLiteral("app_state_error_update_email_account"), std::nullopt};
    const QString userId = _callbacks.state.currentUserId();
    if (userId.isEmpty() || !hasWorkspace(_callbacks.state.activeWorkspaceId()))
        co_return failed;
    // The iterator points into the shared list and may dangle after a wait; it is read for the
    // last time by copyWith, before the first co_await.
    const auto cached = std::find_if(_mail.accounts.cbegin(), _mail.accounts.cend(),
        [&accountId](const EmailAccount &account) { return account.id == accountId; });
    if (cached == _mail.accounts.cend())
        co_return failed;
    const std::weak_ptr<bool> alive = _alive;
    try {
        EmailAccountChanges edit;
        edit.name = name;
        edit.emailAddress = emailAddress;
        edit.accountType = accountType;
        edit.serverHost = serverHost;
        edit.serverPort = serverPort;
        edit.useSsl = useSsl;
        edit.username = username;
        edit.color = color;
        edit.isActive = isActive;
        edit.updatedAt = Clock::current().now();
        EmailAccount account = cached->copyWith(edit);
        const QJsonObject editedRow = account.toJson();
        const QJsonObject row = co_await _store.upsertEmailAccount(editedRow);
        if (alive.expired() || row.isEmpty())
            co_return failed;
        // No password and an empty one both mean that the stored secret stays in use.
        if (newPassword && !newPassword->isEmpty()) {
            EmailAccountChanges secret;
            secret.passwordSecretId = co_await _store.setEmailSecret(accountId, *newPassword);
            account = account.copyWith(secret);
            if (alive.expired())
                co_return failed;
        }
        _mail.replaceAccount(account);
        _notify();
        // A deactivated account is not synced, and onSyncStart is not called for it.
        if (!account.isActive) {
            const EmailAccountSaveResult saved {QStringLiteral("saved"), 0, std::nullopt, accountId};
            co_return saved;
        }
        if (onSyncStart)
            onSyncStart();
        const EmailAccountSaveResult result = co_await syncEmailAccount(account);
        co_return result;
    } catch (...) {
        if (!alive.expired())
            reportError(QStringLiteral("updating email account"), std::current_exception());
        co_return failed;
    }
}

// Removes the account from the state at once and from the backend afterwards. What is needed to
// undo this (account, position, messages and links) is collected before the removal, because it
// could not be read from the state later.
QCoro::Task<void> MailController::deleteEmailAccount(QString accountId)
{
    if (accountId.isEmpty())
        co_return;
    // Without a workspace nothing could be stored, so nothing leaves the list either.
    if (!hasWorkspace(_callbacks.state.activeWorkspaceId())) {
        if (_callbacks.state.setLastError)
            _callbacks.state.setLastError(QStringLiteral("app_state_no_workspace_not_saved"));
        _notify();
        co_return;
    }
    const auto found = std::find_if(_mail.accounts.cbegin(), _mail.accounts.cend(),
        [&accountId](const EmailAccount &account) { return account.id == accountId; });
    // Copied before removeAccount, which makes the iterator invalid. An unknown id gives no
    // account to restore, but the backend is still asked to delete it.
    const std::optional<EmailAccount> removed
        = found == _mail.accounts.cend() ? std::nullopt : std::optional<EmailAccount>(*found);
    // The index at which the account returns if the backend refuses: the second of three accounts
    // gives 1.
    const qsizetype position = found - _mail.accounts.cbegin();
    QList<EmailMessage> removedMessages;
    for (const EmailMessage &message : std::as_const(_mail.messages)) {
        if (message.accountId == accountId)
            removedMessages.append(message);
    }
    _mail.removeAccount(accountId);
    const QList<WorkspaceAccountLink> removedLinks = _links.removeAccount(emailKind, accountId);
    _notify();
    const std::weak_ptr<bool> alive = _alive;
    try {
        // Messages go before the account; if this request throws, the account's own row has not
        // been touched.
        co_await _store.deleteEmailMessagesOfAccount(accountId);
        if (alive.expired())
            co_return;
        co_await _store.deleteEmailAccount(accountId);
    } catch (...) {
        if (alive.expired())
            co_return;
        // The backend refused: the account is still stored, so it comes back as it was.
        if (removed)
            _mail.restoreAccount(*removed, position, removedMessages);
        _links.putBack(removedLinks);
        reportError(QStringLiteral("deleting email account"), std::current_exception(),
            QStringLiteral("app_state_error_delete_email_account"));
        _notify();
    }
}

// The row form of a message's extras: "attachments" as {"id","name","mime","size"} and
// "links" as {"url","text"}.
QJsonObject MailController::_extrasRow(const MailExtras &extras)
{
    QJsonArray attachments;
    for (const EmailAttachment &attachment : extras.attachments)
        attachments.append(attachment.toJson());
    QJsonArray links;
    for (const EmailLink &link : extras.links)
        links.append(QJsonObject {{QStringLiteral("url"), link.url}, {QStringLiteral("text"), link.text}});
    return QJsonObject {{QStringLiteral("attachments"), attachments}, {QStringLiteral("links"), links}};
}

// Loads a mail's attachments and links, shows them and stores them with the message. It does
// nothing when the mail is unknown, when both are already there, or when they were requested
// before.
QCoro::Task<void> MailController::ensureMailExtras(QString messageId)
{
    const auto found = std::find_if(_mail.messages.cbegin(), _mail.messages.cend(),
        [&messageId](const EmailMessage &message) { return message.id == messageId; });
    if (found == _mail.messages.cend() || (found->attachments && found->links) || _extrasRequested.contains(messageId))
        co_return;
    // A copy, because the list that the iterator points into may change during the wait.
    const EmailMessage message = *found;
    const QString where = QStringLiteral("describing mail ") + messageId;
    const std::weak_ptr<bool> alive = _alive;
    // Both sets are filled before _notify, so a listener that asks for the same mail again at once
    // returns early and isLoadingExtras already answers true. The id is not taken out of
    // _extrasRequested again, so a failed load is not repeated by this controller.
    _extrasRequested.insert(messageId);
    _extrasLoading.insert(messageId);
    _notify();
    std::exception_ptr failure;
    try {
        const MailExtras extras = co_await EmailService::describeMessage(message);
        if (alive.expired())
            co_return;
        // Shown before they are stored; the reader need not wait for the table.
        if (_mail.setExtras(messageId, extras.attachments, extras.links))
            _notify();
        const QJsonObject extrasRow = _extrasRow(extras);
        co_await _updateStored(messageId, extrasRow);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired())
        co_return;
    if (failure)
        reportError(where, failure);
    // Reached after success and after failure alike, so the loading mark does not stay on a mail
    // whose extras could not be fetched.
    _extrasLoading.remove(messageId);
    _notify();
}

// Writes single fields of a stored message. A failure is reported and not rethrown, so callers go
// on after it, but a caller that uses members afterwards must check _alive itself.
QCoro::Task<void> MailController::_updateStored(QString messageId, QJsonObject fields)
{
    const std::weak_ptr<bool> alive = _alive;
    try {
        co_await _store.updateEmailMessage(messageId, fields);
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(QStringLiteral("updating mail message"), std::current_exception());
    }
}

// Flips the star in the state first, so it shows at once, and then stores the new value. An
// unknown message ends here without a request.
QCoro::Task<void> MailController::toggleEmailStarred(QString messageId)
{
    if (!_mail.toggleStarred(messageId))
        co_return;
    _notify();
    // Looked up after the flip, so the value written is the one now shown.
    const auto found = std::find_if(_mail.messages.cbegin(), _mail.messages.cend(),
        [&messageId](const EmailMessage &message) { return message.id == messageId; });
    if (found == _mail.messages.cend())
        co_return;
    QJsonObject fields;
    fields.insert(QStringLiteral("is_starred"), found->isStarred);
    co_await _updateStored(messageId, fields);
}

QCoro::Task<Node> MailController::convertEmailToTask(
    EmailMessage message, QList<EmailAttachment> attachments, std::optional<qint64> estimateMin, QList<EmailLink> links)
{
    // _convert reads the folder only for notes, so a task passes an empty one.
    const QString noFolder;
    const Node node
        = co_await _convert(std::move(message), std::move(attachments), std::move(links), true, estimateMin, noFolder);
    co_return node;
}

QCoro::Task<Node> MailController::convertEmailToNote(
    EmailMessage message, QList<EmailAttachment> attachments, QString folder, QList<EmailLink> links)
{
    // The estimate is read only for tasks.
    const std::optional<qint64> noEstimate;
    const Node node
        = co_await _convert(std::move(message), std::move(attachments), std::move(links), false, noEstimate, folder);
    co_return node;
}

// Builds the node, adds it to the board, links the mail to it and then adds links and files. The
// order matters: the children and files refer to the node's id, so the node is added first. When
// the controller goes away in between, the node built so far is still returned.
QCoro::Task<Node> MailController::_convert(EmailMessage message, QList<EmailAttachment> attachments,
    QList<EmailLink> links, bool asTask, std::optional<qint64> estimateMin, QString folder)
{
    const bool german = _callbacks.state.isGerman && _callbacks.state.isGerman();
    const QDateTime now = Clock::current().now();
    Node node;
    // Kind, message id and milliseconds form the id, so converting the same mail again later gives
    // another node. Message "m1" at 1700000000000 becomes "task-email-m1-1700000000000".
    node.id = (asTask ? QStringLiteral("task-email-") : QStringLiteral("note-email-")) + message.id + u'-'
        + QString::number(now.toMSecsSinceEpoch());
    node.title = message.subject;
    // Only a subject without a single character gets the title made from the sender's name.
    if (node.title.isEmpty()) {
        node.title = AppTranslations::t(asTask ? QStringLiteral("email_convert_task_title") : QStringLiteral("email_convert_note_title"),
            german, {{QStringLiteral("sender"), message.senderName}});
    }
    node.body = MailState::convertedBody(message, german);
    node.kind = asTask ? QStringLiteral("task") : QStringLiteral("note");
    node.facets = {node.kind};
    node.stars = asTask ? 1 : 0;
    if (asTask) {
        // A task is due at once and is filed under the mail account's name, or under "Inbox" when
        // the mail carries none.
        node.dueDate = now;
        node.estimateMin = estimateMin;
        node.area = message.accountName.isEmpty() ? QStringLiteral("Inbox") : message.accountName;
    } else {
        node.area = folder;
    }
    node.createdAt = now;
    node.updatedAt = now;
    node.touchedAt = now;
    const std::weak_ptr<bool> alive = _alive;
    co_await _callbacks.addNode(node, false, true);
    if (alive.expired())
        co_return node;
    // The link back to the node is stored only when the state accepted it.
    if (_mail.linkToNode(message.id, node.id)) {
        _notify();
        QJsonObject fields;
        fields.insert(QStringLiteral("related_node_id"), node.id);
        co_await _updateStored(message.id, fields);
        if (alive.expired())
            co_return node;
    }
    co_await _attachExtras(node.id, message, links, attachments);
    co_return node;
}

// Adds a child node for each web link and then attaches the files one at a time. A refused or
// failed file does not stop the others; one closing message gives the number taken and a reason.
QCoro::Task<void> MailController::_attachExtras(
    QString nodeId, EmailMessage message, QList<EmailLink> links, QList<EmailAttachment> attachments)
{
    const QDateTime stamp = Clock::current().now();
    // Read once for the whole batch, so the counter is what makes the ids differ. Counting comes
    // after the web-link test, so three links whose second is skipped end in -1 and -2.
    const qint64 micros = Clock::current().epochMicros();
    const std::weak_ptr<bool> alive = _alive;
    int count = 0;
    for (const EmailLink &link : std::as_const(links)) {
        if (!link.isWebLink())
            continue;
        ++count;
        Node child;
        child.id = QStringLiteral("link-email-%1-%2").arg(micros).arg(count);
        const QString text = link.text.trimmed();
        QString host = link.host();
        if (host.startsWith(QStringLiteral("www.")))
            host = host.mid(4);
        child.title = text.isEmpty() ? host : text;
        child.body = link.url;
        child.kind = QStringLiteral("link");
        child.facets = {child.kind};
        child.parentId = nodeId;
        child.createdAt = stamp;
        child.updatedAt = stamp;
        child.touchedAt = stamp;
        co_await _callbacks.addNode(child, false, false);
        if (alive.expired())
            co_return;
    }
    if (attachments.isEmpty())
        co_return;

    // Error keys that may be shown to the user as they are; another failure is told as the general
    // "email_attachment_fetch_failed".
    static const QStringList knownReasons {QStringLiteral("file_too_large"), QStringLiteral("file_type_not_allowed"),
        QStringLiteral("file_upload_failed"), QStringLiteral("mail_gone"), QStringLiteral("mail_attachment_gone")};
    // 10 × 1024 × 1024 bytes. A file of exactly this size passes, one byte more is refused.
    constexpr qint64 maxBytes = 10485760;
    int taken = 0;
    // Holds the latest refusal only. With three files, of which the first has a forbidden type,
    // the second is too large and the third is attached, the message says 1 of 3 and names the
    // size.
    QString reason;
    for (const EmailAttachment &attachment : std::as_const(attachments)) {
        if (!isAllowedAttachment(attachment.name)) {
            reason = QStringLiteral("file_type_not_allowed");
            continue;
        }
        // Type and stated size are tested before the download, so a file that would be refused is
        // not fetched.
        if (attachment.size > maxBytes) {
            reason = QStringLiteral("file_too_large");
            continue;
        }
        std::exception_ptr failure;
        try {
            // Named, not a temporary inside the co_await: the compiler mishandles aggregate
            // temporaries there.
            PickedAttachment file;
            file.name = attachment.name;
            file.mimeType = attachment.mime;
            file.bytes = co_await EmailService::fetchAttachment(message, attachment);
            if (alive.expired())
                co_return;
            // An answer other than "file_attached" is itself the reason and is translated as a key
            // below.
            const QString answer = co_await _callbacks.attachFileToNode(nodeId, file);
            if (answer == u"file_attached")
                ++taken;
            else
                reason = answer;
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired())
            co_return;
        // Covers a failed download and a failed attach alike, as both calls share the try block.
        if (failure) {
            reportError(QStringLiteral("fetching mail attachment"), failure);
            const QString key = errorKeyOf(failure);
            reason = knownReasons.contains(key) ? key : QStringLiteral("email_attachment_fetch_failed");
        }
    }
    // Silence means that all files were taken. When one is missing, reason is set, because each
    // path that does not count a file stores one.
    if (taken < attachments.size() && _callbacks.state.showInfo) {
        const bool german = _callbacks.state.isGerman && _callbacks.state.isGerman();
        const QString reasonText
            = AppTranslations::t(reason, german, {{QStringLiteral("limit"), formatFileSize(maxBytes)}});
        _callbacks.state.showInfo(AppTranslations::t(QStringLiteral("email_convert_attachments_partial"), german,
            {{QStringLiteral("taken"), taken}, {QStringLiteral("total"), qint64(attachments.size())},
                {QStringLiteral("reason"), reasonText}}));
    }
}

} // namespace kirt
