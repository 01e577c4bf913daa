/*
 * Gives the application state one surface for mail and calendar work. Actions are passed to the
 * mail or calendar controller, which does the work and whose task goes back to the caller, while
 * plain reads go straight to the state objects that hold accounts, connections, events and rules.
 * The readers at the end decide what a workspace sees: isAccountShown is the common test for
 * account visibility, and the account lists, the Microsoft 365 mailbox and the message list build
 * on it. They compute their answer on each call, so a changed link or another active workspace
 * shows in the next read.
 */
#include "globals/app_state.h"

#include "globals/calendar_controller.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_controller.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "models/calendar_account.h"
#include "models/calendar_event_item.h"
#include "models/calendar_series_rule.h"
#include "models/email_account.h"
#include "models/email_message.h"
#include "models/google_calendar_info.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

// --- Mail forwarders

QCoro::Task<void> AppState::syncAllEmails(bool silent)
{
    // Like most forwarders here, this is a plain function and not a coroutine: it hands back the
    // controller's own task, so the caller awaits the controller directly and no second coroutine
    // frame is kept alive.
    return mailController().syncAllEmails(silent);
}

QCoro::Task<EmailAccountSaveResult> AppState::syncEmailAccount(EmailAccount account)
{
    // The argument arrives by value and is moved on, so the controller gets its own copy and
    // nothing refers to the caller's data while the task is suspended.
    return mailController().syncEmailAccount(std::move(account));
}

QCoro::Task<void> AppState::syncM365Mail()
{
    return mailController().syncM365Mail();
}

QCoro::Task<EmailAccountSaveResult> AppState::addEmailAccount(QString accountType, QString color,
    QString emailAddress, QString name, std::function<void()> onSyncStart, QString password, QString serverHost,
    qint64 serverPort, bool useSsl, QString username)
{
    // Many neighbouring arguments are plain strings, so the compiler cannot catch two that are
    // swapped. The order must match the controller's signature exactly.
    return mailController().addEmailAccount(std::move(accountType), std::move(color), std::move(emailAddress),
        std::move(name), std::move(onSyncStart), std::move(password), std::move(serverHost), serverPort, useSsl,
        std::move(username));
}

QCoro::Task<EmailAccountSaveResult> AppState::updateEmailAccount(QString accountType, QString color,
    QString emailAddress, QString accountId, bool isActive, QString name, std::optional<QString> newPassword,
    std::function<void()> onSyncStart, QString serverHost, qint64 serverPort, bool useSsl, QString username)
{
    // The order differs from addEmailAccount: the account id stands between address and name, and
    // the password comes after the name. The password is optional, so that none given stays
    // distinct from an empty one.
    return mailController().updateEmailAccount(std::move(accountType), std::move(color), std::move(emailAddress),
        std::move(accountId), isActive, std::move(name), std::move(newPassword), std::move(onSyncStart),
        std::move(serverHost), serverPort, useSsl, std::move(username));
}

QCoro::Task<void> AppState::deleteEmailAccount(QString accountId)
{
    return mailController().deleteEmailAccount(std::move(accountId));
}

QCoro::Task<void> AppState::ensureMailExtras(QString messageId)
{
    return mailController().ensureMailExtras(std::move(messageId));
}

bool AppState::isLoadingMailExtras(const QString &messageId)
{
    // A direct answer and not a task, so a view can ask for it while it draws.
    return mailController().isLoadingExtras(messageId);
}

QCoro::Task<void> AppState::toggleEmailStarred(QString messageId)
{
    return mailController().toggleEmailStarred(std::move(messageId));
}

// --- Calendar forwarders

QCoro::Task<void> AppState::addCalendarAccount(
    QString accountType, QString color, QString name, QString password, QString serverUrl, QString username)
{
    return calendarController().addCalendarAccount(std::move(accountType), std::move(color), std::move(name),
        std::move(password), std::move(serverUrl), std::move(username));
}

QCoro::Task<void> AppState::updateCalendarAccount(QString accountType, QString color, QString accountId,
    bool isActive, QString name, std::optional<QString> password, QString serverUrl, QString username)
{
    // As with mail accounts, an absent password is passed on as absent and not turned into an
    // empty string.
    return calendarController().updateCalendarAccount(std::move(accountType), std::move(color),
        std::move(accountId), isActive, std::move(name), std::move(password), std::move(serverUrl),
        std::move(username));
}

QCoro::Task<void> AppState::deleteCalendarAccount(QString accountId)
{
    return calendarController().deleteCalendarAccount(std::move(accountId));
}

QCoro::Task<void> AppState::syncCalendarAccount(CalendarAccount account)
{
    return calendarController().syncCalendarAccount(std::move(account));
}

QCoro::Task<void> AppState::setCalendarAvailability(QString accountId, bool useForAvailability)
{
    return calendarController().setCalendarAvailability(std::move(accountId), useForAvailability);
}

QCoro::Task<void> AppState::setAccountShown(
    QString kind, QString accountId, QString workspaceId, bool show, std::optional<bool> calendar)
{
    // The last argument has three states, true, false and not given, and goes through unchanged; a
    // default filled in here would hide the third from the controller.
    return calendarController().setAccountShown(
        std::move(kind), std::move(accountId), std::move(workspaceId), show, calendar);
}

QCoro::Task<void> AppState::syncAllCalendars(bool silent)
{
    return calendarController().syncAllCalendars(silent);
}

QCoro::Task<void> AppState::loadGoogleData()
{
    return calendarController().loadGoogleData();
}

QCoro::Task<void> AppState::requestGoogleSync(QString connectionId)
{
    return calendarController().requestGoogleSync(std::move(connectionId));
}

QCoro::Task<std::optional<QList<GoogleCalendarInfo>>> AppState::listGoogleCalendars(QString connectionId)
{
    return calendarController().listGoogleCalendars(std::move(connectionId));
}

QCoro::Task<void> AppState::setGoogleCalendars(QString connectionId, QStringList calendarIds)
{
    return calendarController().setGoogleCalendars(std::move(connectionId), std::move(calendarIds));
}

bool AppState::isGoogleSyncing(const QString &connectionId) const
{
    // Reads the Google calendar state without going through the controller, which lets the method
    // be const and answer at once.
    return _googleCalendars->isSyncing(connectionId);
}

QCoro::Task<void> AppState::disconnectGoogle(QString connectionId)
{
    // The controller reports a failure itself; whether it went is for callers that tell of it.
    const bool ignored = co_await calendarController().disconnectGoogle(std::move(connectionId));
    // The controller's task yields a bool and this method promises none, so the task cannot simply
    // be returned as in the forwarders around it. It is awaited and the result dropped, and no
    // member is touched after the await.
    Q_UNUSED(ignored);
}

QCoro::Task<void> AppState::setGoogleDetails(QString connectionId, QString name, QString color)
{
    return calendarController().setGoogleDetails(std::move(connectionId), std::move(name), std::move(color));
}

QCoro::Task<void> AppState::setGoogleAvailability(QString connectionId, bool useForAvailability)
{
    return calendarController().setGoogleAvailability(std::move(connectionId), useForAvailability);
}

QCoro::Task<void> AppState::startGoogleAuth()
{
    return calendarController().startGoogleAuth();
}

QCoro::Task<void> AppState::loadM365Data()
{
    return calendarController().loadM365Data();
}

QCoro::Task<void> AppState::startM365Auth()
{
    return calendarController().startM365Auth();
}

QCoro::Task<void> AppState::disconnectM365()
{
    // Awaited for the same reason as disconnectGoogle: the controller returns a bool that this
    // signature has no place for.
    const bool ignored = co_await calendarController().disconnectM365();
    Q_UNUSED(ignored);
}

QCoro::Task<void> AppState::setM365Details(QString name, QString color)
{
    return calendarController().setM365Details(std::move(name), std::move(color));
}

QCoro::Task<void> AppState::setM365Availability(bool useForAvailability)
{
    return calendarController().setM365Availability(useForAvailability);
}

QCoro::Task<void> AppState::requestM365SyncManual()
{
    return calendarController().requestM365SyncManual();
}

QCoro::Task<bool> AppState::saveSeriesRule(CalendarSeriesRule rule)
{
    // Here the bool does reach the caller, unlike in the disconnect methods.
    return calendarController().saveSeriesRule(std::move(rule));
}

QCoro::Task<void> AppState::deleteSeriesRule(QString ruleId)
{
    return calendarController().deleteSeriesRule(std::move(ruleId));
}

QCoro::Task<std::optional<QString>> AppState::createTaskFromM365Event(QString eventId)
{
    return calendarController().createTaskFromM365Event(std::move(eventId));
}

// --- Direct readers

QList<GoogleConnection> AppState::googleConnections() const
{
    // Returns the list by value. Qt shares the data until one side changes, so the copy is cheap,
    // and a caller can loop over it while a sync replaces the original.
    return _googleCalendars->connections;
}

std::optional<GoogleConnection> AppState::googleConnectionById(const QString &id) const
{
    return _googleCalendars->byId(id);
}

QList<CalendarEventItem> AppState::googleCalendarEvents() const
{
    return _googleCalendars->allEvents();
}

bool AppState::isAnyGoogleSyncing() const
{
    return _googleCalendars->isAnySyncing();
}

std::optional<CalendarSeriesRule> AppState::seriesRuleFor(const CalendarEventItem &event) const
{
    return _calendarState->seriesRuleFor(event);
}

QStringList AppState::workspaceIdsShowingAccount(
    const QString &kind, const QString &accountId, std::optional<bool> calendar) const
{
    // An unset calendar argument is handed on as unset; the link object decides what that covers.
    return _accountLinks.get().workspaceIdsShowing(kind, accountId, calendar);
}

bool AppState::canHideAccountIn(
    const QString &kind, const QString &accountId, const QString &workspaceId, std::optional<bool> calendar) const
{
    return _accountLinks.get().canHideIn(kind, accountId, workspaceId, calendar);
}

// --- Readers with logic of their own

bool AppState::isAccountShown(
    const QString &kind, const QString &accountId, bool calendar, const std::optional<QString> &workspaceId) const
{
    // A workspace given by the caller wins, and the active one is the fallback. With neither, as
    // before a workspace is open, no account counts as shown.
    const std::optional<QString> in = workspaceId ? workspaceId : _activeWorkspaceId;
    if (!in)
        return false;
    return _accountLinks.get().isShown(kind, accountId, calendar, in);
}

// Lists the accounts the active workspace shows in its calendar, not all that are connected.
// Without an active workspace the result is empty, even when connectedCalendarCount is above zero.
QList<CalendarAccount> AppState::calendarAccounts() const
{
    QList<CalendarAccount> shown;
    // The const view keeps the loop from detaching the shared list, which would copy it.
    for (const CalendarAccount &account : std::as_const(_calendarState->accounts)) {
        // The id is optional and is checked before it is read; an account without one cannot have
        // a link and is left out.
        if (account.id && isAccountShown(u"calendar"_s, *account.id, true))
            shown.append(account);
    }
    return shown;
}

bool AppState::isM365ShownInInbox() const
{
    const std::optional<M365Connection> &connection = _calendarState->m365Connection;
    // The connection is tested first, so its id is read only when there is one. The calendar
    // argument stays at its default here, while isM365ShownInCalendar passes true.
    return connection && isAccountShown(u"m365"_s, connection->id);
}

bool AppState::isM365ShownInCalendar() const
{
    const std::optional<M365Connection> &connection = _calendarState->m365Connection;
    return connection && isAccountShown(u"m365"_s, connection->id, true);
}

bool AppState::isGoogleShownInCalendar(const QString &connectionId) const
{
    // Asks only about the link for this id. It does not look up whether such a connection exists.
    return isAccountShown(u"google"_s, connectionId, true);
}

// Returns the stored mail accounts and, when the active workspace shows it, one more entry built
// on the spot for the Microsoft 365 inbox. emailMessages takes its ids from here, so the two agree
// on what is visible.
QList<EmailAccount> AppState::mailboxAccounts() const
{
    QList<EmailAccount> mailboxes = emailAccounts();
    // isM365ShownInInbox is true only when a connection is present, so the dereference below
    // depends on this check coming first.
    if (!hasM365Mailbox() || !isM365ShownInInbox())
        return mailboxes;
    // The Microsoft 365 inbox lists like any mailbox; it is never stored as an account.
    const M365Connection &connection = *_calendarState->m365Connection;
    // A connection without a known address gives an empty string, and the entry is then named
    // "Microsoft 365" instead of by its address.
    const QString address = connection.accountEmail.value_or(QString());
    // The entry's id is the fixed "m365" and not the connection's own id: the messages of this
    // inbox are matched by it, while the visibility links use connection.id. Its sync status is
    // taken from the mail state at the moment of the call.
    const EmailAccount m365 {
        .id = u"m365"_s,
        .userId = connection.userId,
        .workspaceId = _activeWorkspaceId.value_or(QString()),
        .name = address.isEmpty() ? u"Microsoft 365"_s : address,
        .emailAddress = address,
        .accountType = u"m365_graph"_s,
        .serverHost = QString(),
        .serverPort = 993,
        .useSsl = true,
        .username = address,
        .passwordSecretId = std::nullopt,
        .color = u"#0078D4"_s,
        .isActive = true,
        .syncStatus = _mailState->isM365Syncing ? u"syncing"_s : u"ok"_s,
        .lastSyncedAt = connection.lastSyncAt,
        .errorMessage = std::nullopt,
        .createdAt = std::nullopt,
        .updatedAt = std::nullopt,
    };
    mailboxes.append(m365);
    return mailboxes;
}

// Filters the held messages by the ids of the visible mailboxes. Hiding a mailbox therefore
// removes its messages from this list while they stay in the mail state, and showing it again
// needs no new sync.
QList<EmailMessage> AppState::emailMessages() const
{
    QSet<QString> ids;
    for (const EmailAccount &mailbox : mailboxAccounts())
        ids.insert(*mailbox.id);
    return _mailState->messagesOf(ids);
}

int AppState::connectedCalendarCount() const
{
    // Counts what is connected, whether or not a workspace shows it. Two calendar accounts, a
    // Microsoft 365 connection and three Google connections give 6.
    return int(_calendarState->accounts.size()) + (_calendarState->m365Connection ? 1 : 0)
        + int(_googleCalendars->connections.size());
}

// Finds the rule behind a task through the events linked to it: an event names both the task and
// the rule that made the link. Microsoft 365 events are searched before Google ones, and the first
// event whose rule still exists decides.
std::optional<CalendarSeriesRule> AppState::seriesRuleForTask(const QString &taskId) const
{
    const QList<CalendarSeriesRule> &rules = _calendarState->seriesRules;
    // An empty id must stop here, since it could otherwise match an event whose task id is an
    // empty string.
    if (taskId.isEmpty() || rules.isEmpty())
        return std::nullopt;
    const auto ruleOf = [&](const CalendarEventItem &event) -> std::optional<CalendarSeriesRule> {
        if (event.taskId != taskId || !event.autoRuleId || event.autoRuleId->isEmpty())
            return std::nullopt;
        // The event holds only the rule's id, so the rule is looked up among the live ones and
        // returned as a copy.
        for (const CalendarSeriesRule &rule : rules) {
            if (rule.id == *event.autoRuleId)
                return rule;
        }
        // A rule deleted since; the next linked event may still name a live one.
        return std::nullopt;
    };
    for (const CalendarEventItem &event : std::as_const(_calendarState->m365Events)) {
        if (std::optional<CalendarSeriesRule> rule = ruleOf(event))
            return rule;
    }
    // Reached only when no Microsoft 365 event gave a live rule.
    for (const CalendarEventItem &event : _googleCalendars->allEvents()) {
        if (std::optional<CalendarSeriesRule> rule = ruleOf(event))
            return rule;
    }
    return std::nullopt;
}

} // namespace kirt
