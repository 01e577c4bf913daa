/*
 * Wires mail and calendar accounts into the application state: it builds the stores, the account
 * links and the two controllers, works out which mailboxes the active workspace shows, and loads
 * messages, meetings and series rules. The controllers are given the same mail and calendar state
 * objects that AppState reads, and they reach back through callbacks holding a QPointer, so a
 * callback that runs after the state is destroyed returns a fallback value or does nothing. The
 * load methods are coroutines that check after a wait whether the state still exists; a generation
 * number lets them drop messages and series rules that belong to a superseded load.
 */
#include "globals/app_state.h"

#include "globals/account_controller.h"
#include "globals/app_messenger.h"
#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/state_callbacks.h"
#include "globals/workspace_account_links.h"
#include "globals/workspace_controller.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "models/workspace.h"

#include <QCoroTask>
#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace kirt {

WorkspaceAccountLinks &AppState::accountLinks()
{
    return _accountLinks.get();
}

std::unique_ptr<WorkspaceAccountLinks> AppState::_makeAccountLinks()
{
    // Every callback reads the state when it is called.
    const QPointer<AppState> self(this);
    WorkspaceAccountLinks::Callbacks callbacks;
    // Once the state is gone the three callbacks answer with nullopt, an empty string and an empty
    // list, so the links object needs no check of its own for that case.
    callbacks.homeWorkspaceOf = [self](const QString &kind, const QString &accountId) -> std::optional<QString> {
        return self ? self->_homeWorkspaceOf(kind, accountId) : std::nullopt;
    };
    callbacks.currentUserId = [self] { return self ? self->_currentUserIdOrEmpty() : QString(); };
    callbacks.allWorkspaceIds = [self] {
        QStringList ids;
        if (self) {
            for (const Workspace &workspace : self->workspaceController().workspaces())
                ids.append(workspace.id);
        }
        return ids;
    };
    return std::make_unique<WorkspaceAccountLinks>(std::move(callbacks));
}

// Searches the loaded accounts of the given kind. An unknown account and a kind other than "email"
// or "calendar", such as "m365", both end in nullopt. An account that has no id yet matches
// nothing, because an empty optional never equals a string.
std::optional<QString> AppState::_homeWorkspaceOf(const QString &kind, const QString &accountId) const
{
    if (kind == u"email") {
        for (const EmailAccount &account : std::as_const(_mailState->accounts)) {
            if (account.id == accountId)
                return account.workspaceId;
        }
    } else if (kind == u"calendar") {
        for (const CalendarAccount &account : std::as_const(_calendarState->accounts)) {
            if (account.id == accountId)
                return account.workspaceId;
        }
    }
    return std::nullopt;
}

// Resets the state objects by assigning into them instead of replacing them, since the controllers
// were built with references to these very objects.
void AppState::_clearAccountsAndMail()
{
    *_calendarState = CalendarState();
    _googleCalendars->clear();
    *_mailState = MailState();
    // Links that were never created hold nothing to clear, so they are not built just for this.
    if (_accountLinks.isCreated())
        _accountLinks.get().clear();
}

// Created on first use with the client held at that moment; later calls return the same store.
SupabaseCalendarStore &AppState::calendarStore()
{
    if (!_calendarStore)
        _calendarStore = std::make_unique<SupabaseCalendarStore>(_services.client);
    return *_calendarStore;
}

SupabaseMailStore &AppState::mailStore()
{
    if (!_mailStore)
        _mailStore = std::make_unique<SupabaseMailStore>(_services.client);
    return *_mailStore;
}

CalendarController &AppState::calendarController()
{
    return _calendarCtl.get();
}

MailController &AppState::mailController()
{
    return _mailCtl.get();
}

namespace {

// The calendar side asks for mail syncs of accounts it shows again; their answers matter to
// the mail screens only.
QCoro::Task<void> syncMailAccount(QPointer<AppState> state, EmailAccount account)
{
    if (state)
        co_await state->mailController().syncEmailAccount(std::move(account));
}

// These helpers are free functions taking the pointer by value, so it is copied into the coroutine
// frame. A lambda that was itself a coroutine would keep its captures in the lambda object, which
// may be gone when the coroutine resumes.
QCoro::Task<void> syncM365Inbox(QPointer<AppState> state)
{
    if (state)
        co_await state->mailController().syncM365Mail();
}

QCoro::Task<void> addNodeFor(QPointer<AppState> state, Node node, bool select, bool spotlight)
{
    // Without a state there is nowhere to put the node, so it is dropped and the task still
    // finishes normally.
    if (!state)
        co_return;
    AddNodeOptions options;
    options.selectAfterAdd = select;
    options.spotlight = spotlight;
    co_await state->addNode(std::move(node), options);
}

QCoro::Task<void> reloadNodesOf(QPointer<AppState> state)
{
    if (state)
        co_await state->_reloadNodesFromServer();
}

QCoro::Task<QString> attachFor(QPointer<AppState> state, QString nodeId, PickedAttachment file)
{
    // The result is a string, so a vanished state is reported as this failure text and not as an
    // exception.
    if (!state)
        co_return u"file_upload_failed"_s;
    co_return co_await state->attachPickedFileToNode(std::move(nodeId), std::move(file));
}

} // namespace

// Building this controller also brings the stores and the account links into being. The mail
// controller is looked up only when a sync callback runs, so creating one controller does not
// require the other.
std::unique_ptr<CalendarController> AppState::_makeCalendarController()
{
    const QPointer<AppState> self(this);
    CalendarController::MailSync mailSync;
    mailSync.syncEmailAccount = [self](EmailAccount account) { return syncMailAccount(self, std::move(account)); };
    mailSync.syncM365Mail = [self] { return syncM365Inbox(self); };
    CalendarController::Services services;
    services.reloadNodes = [self] { return reloadNodesOf(self); };
    services.showSnackBar = [self](const QString &text, const QColor &background) {
        if (self)
            self->messenger().showSnackBar(text, background);
    };
    services.connectStarted = [self](const QString &provider, const QUrl &authorizeUrl) {
        if (self)
            self->accountController().rememberConnectStart(provider, authorizeUrl);
    };
    return std::make_unique<CalendarController>(calendarStore(), mailStore(), *_calendarState, *_googleCalendars,
        *_mailState, accountLinks(), sharedCallbacks(), std::move(mailSync), std::move(services));
}

std::unique_ptr<MailController> AppState::_makeMailController()
{
    const QPointer<AppState> self(this);
    MailController::Callbacks callbacks;
    callbacks.state = sharedCallbacks();
    callbacks.shownEmailAccounts = [self] { return self ? self->emailAccounts() : QList<EmailAccount>(); };
    callbacks.shownMessageCount = [self]() -> qint64 {
        if (!self)
            return 0;
        // With shown accounts a and b and the Microsoft 365 inbox visible, the set is {a, b, m365}
        // and the result is the number of messages under those three ids. Dereferencing the id is
        // valid because emailAccounts() leaves out accounts without one.
        QSet<QString> ids;
        for (const EmailAccount &account : self->emailAccounts())
            ids.insert(*account.id);
        // The Microsoft 365 inbox shown here counts too.
        if (self->_m365MailboxShown())
            ids.insert(u"m365"_s);
        return self->mailState().messagesOf(ids).size();
    };
    callbacks.m365MailboxShown = [self] { return self && self->_m365MailboxShown(); };
    // An empty string covers three cases: the state is gone, there is no connection, or the
    // connection has no address.
    callbacks.m365Address = [self] {
        if (!self || !self->calendarState().m365Connection)
            return QString();
        return self->calendarState().m365Connection->accountEmail.value_or(QString());
    };
    callbacks.mailEnabled = [self] { return self && self->enableEmail(); };
    callbacks.addNode = [self](Node node, bool select, bool spotlight) {
        return addNodeFor(self, std::move(node), select, spotlight);
    };
    callbacks.attachFileToNode = [self](QString nodeId, PickedAttachment file) {
        return attachFor(self, std::move(nodeId), std::move(file));
    };
    return std::make_unique<MailController>(mailStore(), *_mailState, accountLinks(), std::move(callbacks));
}

// Returns the loaded accounts that the links show in the active workspace, in their stored order.
// Accounts without an id are skipped, and callers rely on that when they dereference it.
QList<EmailAccount> AppState::emailAccounts() const
{
    QList<EmailAccount> shown;
    for (const EmailAccount &account : std::as_const(_mailState->accounts)) {
        if (account.id && _accountLinks.get().isShown(u"email"_s, *account.id, false, _activeWorkspaceId))
            shown.append(account);
    }
    return shown;
}

bool AppState::_m365MailboxShown()
{
    // The order matters: hasM365Mailbox() has to confirm that a connection exists before its id is
    // read.
    return hasM365Mailbox()
        && accountLinks().isShown(u"m365"_s, _calendarState->m365Connection->id, false, _activeWorkspaceId);
}

bool AppState::hasM365Mailbox() const
{
    return _calendarState->m365Connection && _calendarState->m365Connection->hasMailScope();
}

QCoro::Task<void> AppState::_syncCalendarsSilently()
{
    const QPointer<AppState> self(this);
    if (!_activeWorkspaceId)
        co_return;
    // Iterates over a copy, because the account list in the state can be replaced while a sync is
    // suspended, for instance by _clearAccountsAndMail().
    const QList<CalendarAccount> accounts = _calendarState->accounts;
    for (const CalendarAccount &account : accounts) {
        if (!account.isActive || !account.id)
            continue;
        co_await calendarController().syncCalendarAccount(account);
        // The state may have been destroyed during the wait, and the next round would use its
        // members.
        if (!self)
            co_return;
    }
}

// Returns true only if the state survived and no newer load began. For example, if this runs with
// generation 4 and _loadGeneration is 5 when the messages arrive, the rows are discarded and the
// result is false.
QCoro::Task<bool> AppState::_loadMailAndCalendarPhase(qint64 generation)
{
    const QPointer<AppState> self(this);
    const QString userId = _currentUserIdOrEmpty();
    QStringList accountIds;
    for (const EmailAccount &account : std::as_const(_mailState->accounts)) {
        if (account.id)
            accountIds.append(*account.id);
    }
    // The Microsoft 365 inbox is no entry in the account list, so its id is added separately, in
    // the stored form built from the user id.
    accountIds.append(MailState::storedAccountId(u"m365"_s, userId));

    // Started together; awaited one after another.
    QCoro::Task<std::optional<QJsonArray>> messages = _readMailMessages(accountIds);
    QCoro::Task<void> meetings = calendarController().reloadMeetings();
    QCoro::Task<void> m365 = loadM365Data();
    QCoro::Task<void> google = loadGoogleData();
    QCoro::Task<void> seriesRules = _loadSeriesRules(generation);

    const std::optional<QJsonArray> messageRows = co_await std::move(messages);
    if (!self || _loadGeneration != generation)
        co_return false;
    // A failed read gives nullopt and keeps the messages already in memory, whereas a successful
    // read with no rows replaces them with an empty list.
    if (messageRows) {
        QList<EmailMessage> loaded;
        loaded.reserve(messageRows->size());
        for (const QJsonValue &row : *messageRows)
            loaded.append(MailState::fromRow(row.toObject()));
        _mailState->messages = loaded;
    }
    co_await std::move(meetings);
    if (!self || _loadGeneration != generation)
        co_return false;
    // Deliberately not awaited: the account syncs run on beside the remaining steps and do not
    // delay the result of this phase.
    if (!_calendarState->accounts.isEmpty())
        _syncCalendarsSilently();
    co_await std::move(m365);
    if (!self)
        co_return false;
    co_await std::move(google);
    if (!self)
        co_return false;
    co_await std::move(seriesRules);
    // The two waits before this one checked only the pointer, so a load superseded during them is
    // caught here.
    co_return self && _loadGeneration == generation;
}

// Turns a failed read into nullopt after reporting it. An exception let through would surface at
// the await in _loadMailAndCalendarPhase() and end that phase before its other results were
// handled.
QCoro::Task<std::optional<QJsonArray>> AppState::_readMailMessages(QStringList accountIds)
{
    const QPointer<AppState> self(this);
    try {
        // The await has to stay inside the try block; returning the store's task unawaited would
        // let its exception escape the handler.
        co_return co_await mailStore().loadEmailMessagesForAccounts(accountIds);
    } catch (...) {
        if (self)
            _reportError(u"loading mail"_s, std::current_exception());
    }
    co_return std::nullopt;
}

// Replaces the series rules with those of the current user and notifies. Without a user it does
// nothing, and after a failed read or a newer load the previous rules stay.
QCoro::Task<void> AppState::_loadSeriesRules(qint64 generation)
{
    const QPointer<AppState> self(this);
    const QString userId = _currentUserIdOrEmpty();
    if (userId.isEmpty())
        co_return;
    try {
        const QJsonArray rows = co_await calendarStore().loadSeriesRules(userId);
        if (!self || _loadGeneration != generation)
            co_return;
        // The list is completed before it is assigned, so a row that throws while being parsed
        // leaves the old rules whole.
        QList<CalendarSeriesRule> rules;
        for (const QJsonValue &row : rows)
            rules.append(CalendarSeriesRule::fromJson(row.toObject()));
        _calendarState->seriesRules = rules;
        _notify();
    } catch (...) {
        if (self)
            _reportError(u"loading series rules"_s, std::current_exception());
    }
}

// Hands back the mail controller's task directly. This is no coroutine itself, so the arguments
// are moved on at once and failures reach the caller through the returned task.
QCoro::Task<Node> AppState::convertEmailToTask(
    EmailMessage message, QList<EmailAttachment> attachments, std::optional<qint64> estimateMin, QList<EmailLink> links)
{
    return mailController().convertEmailToTask(
        std::move(message), std::move(attachments), estimateMin, std::move(links));
}

QCoro::Task<Node> AppState::convertEmailToNote(
    EmailMessage message, QList<EmailAttachment> attachments, QString folder, QList<EmailLink> links)
{
    return mailController().convertEmailToNote(
        std::move(message), std::move(attachments), std::move(folder), std::move(links));
}

} // namespace kirt
