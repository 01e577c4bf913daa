/*
 * Keeps the calendar accounts, their meetings and the account-to-workspace links in step between
 * the shared in-memory state and the Supabase stores. A CalDAV sync fetches events for one
 * account, turns them into meeting rows, replaces the stored ones, then reloads meetings into the
 * state. Visibility, availability and deletion change the state first and roll it back if the
 * store refuses, while adding and editing wait for the store before the state changes. The work
 * runs in coroutines, so user, workspace and accounts may change at each await and are checked or
 * read again afterwards.
 */
#include "globals/calendar_controller.h"

#include "app_translations.h"
#include "caldav_service.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/supabase_calendar_store.h"
#include "integrations/supabase_mail_store.h"
#include "models/workspace_account_link.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QSet>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString calendarKind = u"calendar"_s;

// Absent text becomes a JSON null, so the key stays in the row with an explicit empty value
// instead of being left out.
QJsonValue optionalValue(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

} // namespace

CalendarController::CalendarController(SupabaseCalendarStore &calendarStore, SupabaseMailStore &mailStore,
    CalendarState &calendar, GoogleCalendars &google, MailState &mail, WorkspaceAccountLinks &links,
    StateCallbacks callbacks, MailSync mailSync, Services services)
    : _calendarStore(calendarStore)
    , _mailStore(mailStore)
    , _calendar(calendar)
    , _google(google)
    , _mail(mail)
    , _links(links)
    , _callbacks(std::move(callbacks))
    , _mailSync(std::move(mailSync))
    , _services(std::move(services))
{
}

std::optional<QString> CalendarController::activeWorkspace() const
{
    return _callbacks.activeWorkspaceId();
}

void CalendarController::reportError(
    const QString &where, const std::exception_ptr &error, const std::optional<QString> &userKey)
{
    _callbacks.reportError(where, error, userKey);
}

// The callback is optional. Without it the generation is a constant 0, so sessionMoved then
// depends on the user id alone.
qint64 CalendarController::loadGeneration() const
{
    return _callbacks.loadGeneration ? _callbacks.loadGeneration() : 0;
}

// Callers capture the user id and generation before an await and pass them in afterwards.
// Comparing the generation as well catches a change that ends with the same user id, for instance
// user A at generation 4 and again user A at generation 5.
bool CalendarController::sessionMoved(const QString &userId, qint64 generation) const
{
    return _callbacks.currentUserId() != userId || loadGeneration() != generation;
}

// Returns a copy, so the result stays valid across later awaits even if the account list is
// replaced. An empty result means the account is not in the state, which the sync takes as deleted
// meanwhile.
std::optional<CalendarAccount> CalendarController::cachedAccount(const QString &accountId) const
{
    for (const CalendarAccount &account : _calendar.accounts) {
        if (account.id == accountId)
            return account;
    }
    return std::nullopt;
}

// Swaps in the new value where the id matches and does nothing when no entry has it. It never
// appends, so a late result cannot bring back an account that was deleted while a request was
// running. Accounts without an id are skipped, since two empty ids would otherwise compare equal.
void CalendarController::replaceAccount(const CalendarAccount &account)
{
    QList<CalendarAccount> accounts = _calendar.accounts;
    for (CalendarAccount &existing : accounts) {
        if (existing.id && existing.id == account.id)
            existing = account;
    }
    _calendar.accounts = accounts;
}

void CalendarController::addHomeLink(const QString &kind, const QString &accountId)
{
    _links.addHomeLink(kind, accountId, activeWorkspace());
}

// Shows or hides an account in one workspace. The link state works out the plan, and an empty plan
// means there is nothing to save. Listeners are notified before the first store call, and if a
// call throws, the links go back to plan->previous.
QCoro::Task<void> CalendarController::setAccountShown(
    QString kind, QString accountId, QString workspaceId, bool shown, std::optional<bool> calendar)
{
    // The weak pointer lives in the coroutine frame, not in the controller. It can therefore be
    // tested after an await even if the controller was destroyed in the meantime, and no member
    // may be touched before that test.
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<AccountLinkChange> plan
        = _links.planVisibilityChange(kind, accountId, workspaceId, shown, calendar);
    if (!plan)
        co_return;
    _callbacks.notify();
    std::exception_ptr failure;
    try {
        // The plan may carry further links that have to be stored as rows of their own. The one
        // for the workspace being changed is left out here because it is written or deleted below
        // according to plan->remove.
        for (const WorkspaceAccountLink &link : plan->materialized) {
            if (link.workspaceId != workspaceId) {
                const QJsonObject linkRow = link.toJson();
                co_await _calendarStore.upsertAccountLink(linkRow);
                if (alive.expired())
                    co_return;
            }
        }
        const QJsonObject linkRow = plan->link.toJson();
        if (!plan->remove)
            co_await _calendarStore.upsertAccountLink(linkRow);
        else if (plan->existing || !plan->materialized.isEmpty())
            co_await _calendarStore.deleteAccountLink(accountId, kind, workspaceId);
        if (alive.expired())
            co_return;
        _links.setLoaded(true);
    } catch (...) {
        if (alive.expired())
            co_return;
        failure = std::current_exception();
    }
    if (failure) {
        reportError(u"saving workspace account link"_s, failure);
        _links.restore(plan->previous);
        _callbacks.setLastError(u"app_state_error_account_visibility"_s);
        _callbacks.notify();
        co_return;
    }
    // Only showing an account in the workspace still active after the save needs fresh data.
    // Hiding, or changing another workspace, ends with just the notification.
    if (shown && activeWorkspace() == workspaceId)
        co_await refreshAfterVisibilityChange(kind, accountId);
    if (alive.expired())
        co_return;
    _callbacks.notify();
}

// Picks the refresh by kind: "email" syncs the one matching mail account, "m365" runs the shared
// M365 mail sync, and any other kind reloads the meetings. The two mail callbacks are optional and
// are skipped when unset.
QCoro::Task<void> CalendarController::refreshAfterVisibilityChange(QString kind, QString accountId)
{
    const std::weak_ptr<bool> alive = _alive;
    if (kind == u"email") {
        // Iterates over a copy because syncEmailAccount suspends inside the loop, and a change to
        // _mail.accounts during that time would invalidate iterators into the original list.
        const QList<EmailAccount> accounts = _mail.accounts;
        for (const EmailAccount &account : accounts) {
            if (account.id != accountId || !_mailSync.syncEmailAccount)
                continue;
            co_await _mailSync.syncEmailAccount(account);
            if (alive.expired())
                co_return;
        }
    } else if (kind == u"m365") {
        if (_mailSync.syncM365Mail)
            co_await _mailSync.syncM365Mail();
    } else {
        co_await reloadMeetings();
        if (alive.expired())
            co_return;
    }
}

// Builds the store rows for one account's fetched events. Ids are derived from account id and
// event uid, so the same event gets the same id on the next sync as long as its uid is not
// repeated.
QJsonArray CalendarController::meetingRows(const CalendarAccount &account, const QList<CaldavEventItem> &events)
{
    const QString accountId = account.id.value_or(QString());
    QJsonArray rows;
    QSet<QString> seen;
    for (qsizetype i = 0; i < events.size(); ++i) {
        const CaldavEventItem &event = events.at(i);
        QString id = u"cal-"_s + accountId + u'-' + event.uid;
        // A repeated uid gets its list index appended. For account a1 with uids x, x, y the ids
        // are cal-a1-x, cal-a1-x-1 and cal-a1-y. The uid field itself stays unchanged.
        if (seen.contains(id))
            id += u'-' + QString::number(i);
        seen.insert(id);
        rows.append(QJsonObject {
            {u"id"_s, id},
            {u"workspace_id"_s, account.workspaceId},
            {u"calendar_account_id"_s, accountId},
            {u"title"_s, event.title},
            {u"description"_s, optionalValue(event.description)},
            {u"location"_s, optionalValue(event.location)},
            {u"start_time"_s, formatUtcIso(event.startTime)},
            {u"end_time"_s, formatUtcIso(event.endTime)},
            {u"is_all_day"_s, event.isAllDay},
            {u"is_tentative"_s, event.isTentative},
            {u"uid"_s, event.uid},
            {u"color"_s, account.color},
        });
    }
    return rows;
}

// Reloads in dependency order: accounts, then links, then meetings, since reloadMeetings reads the
// account list to find calendars of other workspaces. A failed account load or a moved session
// ends the whole chain. A failed link load does not, because loadAccountLinks handles its own
// exceptions.
QCoro::Task<void> CalendarController::reloadAccountsAndLinks()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty())
        co_return;
    const qint64 generation = loadGeneration();
    try {
        const QJsonArray calendarRows = co_await _calendarStore.loadOwnCalendarAccounts(userId);
        if (alive.expired())
            co_return;
        if (sessionMoved(userId, generation))
            co_return;
        const QJsonArray mailRows = co_await _mailStore.loadOwnEmailAccounts(userId);
        if (alive.expired())
            co_return;
        if (sessionMoved(userId, generation))
            co_return;
        // Both lists are parsed into locals and assigned together at the end. An exception from
        // either request or from parsing leaves both old lists in place, so calendar and mail
        // accounts come from the same reload.
        QList<CalendarAccount> accounts;
        for (const QJsonValue &row : calendarRows)
            accounts.append(CalendarAccount::fromJson(row.toObject()));
        QList<EmailAccount> mailAccounts;
        for (const QJsonValue &row : mailRows)
            mailAccounts.append(EmailAccount::fromJson(row.toObject()));
        _calendar.accounts = accounts;
        _mail.accounts = mailAccounts;
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"reloading accounts"_s, std::current_exception());
        co_return;
    }
    co_await loadAccountLinks();
    if (alive.expired())
        co_return;
    co_await reloadMeetings();
    if (alive.expired())
        co_return;
}

// Without a user the links are cleared. With one, a failed request is reported and the current
// links are kept.
QCoro::Task<void> CalendarController::loadAccountLinks()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty()) {
        _links.clear();
        co_return;
    }
    const qint64 generation = loadGeneration();
    try {
        const std::optional<QJsonArray> rows = co_await _calendarStore.loadAccountLinks(userId);
        if (alive.expired())
            co_return;
        if (sessionMoved(userId, generation))
            co_return;
        // No rows at all is a different answer from an empty array: the first passes nullopt to
        // replaceAll, the second an empty list.
        if (!rows) {
            _links.replaceAll(std::nullopt);
            co_return;
        }
        QList<WorkspaceAccountLink> links;
        for (const QJsonValue &row : *rows)
            links.append(WorkspaceAccountLink::fromJson(row.toObject()));
        _links.replaceAll(links);
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"loading account links"_s, std::current_exception());
    }
}

// Loads the active workspace's meetings plus those of the user's calendar accounts that belong to
// other workspaces, then replaces the whole list in one assignment. Until that point the old
// meetings stay, also when a request fails. It does not notify; the callers here that need it do
// so themselves.
QCoro::Task<void> CalendarController::reloadMeetings()
{
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<QString> workspaceId = activeWorkspace();
    if (!workspaceId)
        co_return;
    const QString userId = _callbacks.currentUserId();
    const qint64 generation = loadGeneration();
    // Meetings of a workspace left or a session ended meanwhile are not shown.
    const auto moved = [&] { return sessionMoved(userId, generation) || activeWorkspace() != workspaceId; };
    try {
        const QJsonArray own = co_await _calendarStore.loadMeetings(*workspaceId);
        if (alive.expired())
            co_return;
        if (moved())
            co_return;
        // Accounts homed in the active workspace are left out because loadMeetings is already
        // asked for that workspace. With none elsewhere, the second request is skipped.
        QStringList elsewhere;
        for (const CalendarAccount &account : _calendar.accounts) {
            if (account.id && account.workspaceId != *workspaceId)
                elsewhere.append(*account.id);
        }
        QJsonArray others;
        if (!elsewhere.isEmpty()) {
            others = co_await _calendarStore.loadMeetingsForCalendarAccounts(elsewhere);
            if (alive.expired())
                co_return;
            if (moved())
                co_return;
        }
        QList<Meeting> meetings;
        // Maps a meeting id to its index in the list, so a meeting returned by both requests
        // appears once. The later row wins but keeps the earlier place: own m1, m2 and others m2,
        // m3 give m1, the second m2, m3.
        QHash<QString, qsizetype> positions;
        for (const QJsonArray &rows : {own, others}) {
            for (const QJsonValue &row : rows) {
                const Meeting meeting = Meeting::fromJson(row.toObject());
                const auto at = positions.constFind(meeting.id);
                if (at != positions.constEnd()) {
                    meetings[*at] = meeting;
                } else {
                    positions.insert(meeting.id, meetings.size());
                    meetings.append(meeting);
                }
            }
        }
        _calendar.meetings = meetings;
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"loading meetings"_s, std::current_exception());
    }
}

// Fetches one account's events and records the outcome as its sync status. It does nothing without
// an active workspace, for an inactive account, for one with no id or vault secret, or for one
// owned by another user. The account is taken by value so that it lives in the coroutine frame
// across the awaits.
QCoro::Task<void> CalendarController::syncCalendarAccount(CalendarAccount account)
{
    const std::weak_ptr<bool> alive = _alive;
    if (!activeWorkspace() || !account.isActive || !account.id)
        co_return;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty() || userId != account.userId || !account.hasVaultSecret())
        co_return;

    // The "syncing" status is set only in memory. The store sees just the final "ok" or "error".
    CalendarAccountChanges syncing;
    syncing.syncStatus = u"syncing"_s;
    replaceAccount(account.copyWith(syncing));
    _callbacks.notify();

    std::exception_ptr failure;
    QString failureKey;
    try {
        const CaldavFetch fetch = co_await CaldavService::fetchEventsChecked(*account.id);
        if (alive.expired())
            co_return;
        if (_callbacks.currentUserId() != account.userId)
            co_return;
        // A failed fetch is not an empty calendar: the meetings stay until a fetch succeeds.
        if (fetch.failure)
            throw std::runtime_error(fetch.failure->toStdString());
        // A failure to store the meetings is reported here and goes no further. The sync
        // continues, reloads what the store holds and still ends as "ok", because that status
        // reflects the fetch.
        try {
            const QJsonArray rows = SupabaseCalendarStore::distinctById(meetingRows(account, fetch.events));
            co_await _calendarStore.replaceCalendarMeetings(account.workspaceId, *account.id, rows);
            if (alive.expired())
                co_return;
        } catch (...) {
            if (alive.expired())
                co_return;
            reportError(u"replacing calendar meetings"_s, std::current_exception());
        }
        const QDateTime now = Clock::current().now();
        CalendarAccountChanges ok;
        ok.syncStatus = u"ok"_s;
        ok.lastSyncedAt = now;
        ok.unsetErrorMessage = true;
        ok.updatedAt = now;
        // The account as it is now: a rename or a deactivation made during the fetch stays, and
        // an account deleted meanwhile is not written back.
        const std::optional<CalendarAccount> current = cachedAccount(*account.id);
        if (current) {
            const CalendarAccount synced = current->copyWith(ok);
            const QJsonObject syncedRow = synced.toJson();
            try {
                co_await _calendarStore.upsertCalendarAccount(syncedRow);
                if (alive.expired())
                    co_return;
            } catch (...) {
                if (alive.expired())
                    co_return;
                reportError(u"updating calendar account in Supabase"_s, std::current_exception());
            }
        }
        // The reload comes before the status changes to "ok", so the notification below announces
        // the new meetings and the finished status together.
        co_await reloadMeetings();
        if (alive.expired())
            co_return;
        // The account is looked up once more because the upsert and the reload both suspended.
        // Applying the same change set to the latest copy keeps edits made in that time and uses
        // the same timestamps as the stored row.
        if (const std::optional<CalendarAccount> latest = cachedAccount(*account.id))
            replaceAccount(latest->copyWith(ok));
        _callbacks.notify();
        co_return;
    } catch (const std::exception &error) {
        if (alive.expired())
            co_return;
        failure = std::current_exception();
        // What is kept on the account is a translation key, not the raw exception text. Exceptions
        // not derived from std::exception fall back to "conn_error" below.
        failureKey = AppTranslations::errorKey(error);
    } catch (...) {
        if (alive.expired())
            co_return;
        failure = std::current_exception();
        failureKey = u"conn_error"_s;
    }
    if (_callbacks.currentUserId() != account.userId)
        co_return;
    // Saving the error status needs an await, which C++ forbids inside a catch handler, so the
    // handlers above only record the key and the work happens here. An account deleted meanwhile
    // is not written back.
    CalendarAccountChanges error;
    error.syncStatus = u"error"_s;
    error.errorMessage = failureKey;
    error.updatedAt = Clock::current().now();
    const std::optional<CalendarAccount> current = cachedAccount(*account.id);
    if (!current)
        co_return;
    const CalendarAccount failed = current->copyWith(error);
    const QJsonObject failedRow = failed.toJson();
    try {
        co_await _calendarStore.upsertCalendarAccount(failedRow);
        if (alive.expired())
            co_return;
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"syncCalendarAccount"_s, std::current_exception());
    }
    // Runs even if the error row could not be stored, so the status does not stay at "syncing" in
    // memory.
    replaceAccount(failed);
    _callbacks.notify();
}

// Creates an account in three steps: store the row, store the password under the id the row came
// back with, then add the account to the state and sync it. Nothing enters the state before both
// store calls succeed, so an earlier exit has nothing to undo there.
QCoro::Task<void> CalendarController::addCalendarAccount(
    QString accountType, QString color, QString name, QString password, QString serverUrl, QString username)
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    const std::optional<QString> workspaceId = activeWorkspace();
    if (userId.isEmpty() || !workspaceId)
        co_return;
    const QDateTime now = Clock::current().now();
    // No id is set here. It is read from the row the store returns, and without one the method
    // stops, since the secret is stored by account id.
    CalendarAccount account;
    account.userId = userId;
    account.workspaceId = *workspaceId;
    account.name = name;
    account.accountType = accountType;
    account.serverUrl = serverUrl;
    account.username = username;
    account.color = color;
    account.isActive = true;
    account.useForAvailability = true;
    account.syncStatus = u"idle"_s;
    account.createdAt = now;
    account.updatedAt = now;

    std::optional<CalendarAccount> created;
    try {
        const QJsonObject accountRow = account.toJson();
        const QJsonObject row = co_await _calendarStore.upsertCalendarAccount(accountRow);
        if (alive.expired())
            co_return;
        if (row.isEmpty())
            co_return;
        created = CalendarAccount::fromJson(row);
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"adding calendar account"_s, std::current_exception(), u"app_state_error_add_calendar_account"_s);
        co_return;
    }
    if (!created->id)
        co_return;

    // The password goes to the backend's secret store and nowhere else.
    std::exception_ptr secretFailure;
    QString secretId;
    try {
        secretId = co_await _calendarStore.setCalendarSecret(*created->id, password);
        if (alive.expired())
            co_return;
    } catch (...) {
        if (alive.expired())
            co_return;
        secretFailure = std::current_exception();
    }
    // Without its password the account could not sync, so the row just created is deleted again.
    // If that delete fails too, it is reported separately and the user still gets the same error
    // message. The cleanup sits outside the handler because it awaits.
    if (secretFailure) {
        reportError(u"storing calendar credential"_s, secretFailure);
        try {
            co_await _calendarStore.deleteCalendarAccount(*created->id);
            if (alive.expired())
                co_return;
        } catch (...) {
            if (alive.expired())
                co_return;
            reportError(u"addCalendarAccount"_s, std::current_exception());
        }
        _callbacks.setLastError(u"app_state_error_add_calendar_account"_s);
        _callbacks.notify();
        co_return;
    }
    // The row was parsed before the secret existed, so the secret id is added by hand. The sync
    // started below refuses an account without a vault secret.
    CalendarAccountChanges withSecret;
    withSecret.passwordSecretId = secretId;
    const CalendarAccount stored = created->copyWith(withSecret);
    // The list is read only now, after the awaits, so accounts added or removed during the
    // requests are respected.
    QList<CalendarAccount> accounts = _calendar.accounts;
    accounts.append(stored);
    _calendar.accounts = accounts;
    addHomeLink(calendarKind, *stored.id);
    _callbacks.notify();
    _callbacks.showInfo(AppTranslations::t(u"app_state_calendar_account_added"_s, _callbacks.isGerman()));
    co_await syncCalendarAccount(stored);
    if (alive.expired())
        co_return;
}

// Saves edits to an existing account and changes the state only once the store has accepted them.
// An unknown id or an empty returned row ends the method without a message.
QCoro::Task<void> CalendarController::updateCalendarAccount(QString accountType, QString color, QString accountId,
    bool isActive, QString name, std::optional<QString> password, QString serverUrl, QString username)
{
    const std::weak_ptr<bool> alive = _alive;
    if (_callbacks.currentUserId().isEmpty() || !activeWorkspace())
        co_return;
    qsizetype position = -1;
    for (qsizetype i = 0; i < _calendar.accounts.size(); ++i) {
        if (_calendar.accounts.at(i).id == accountId)
            position = i;
    }
    if (position < 0)
        co_return;
    CalendarAccountChanges edits;
    edits.name = name;
    edits.accountType = accountType;
    edits.serverUrl = serverUrl;
    edits.username = username;
    edits.color = color;
    edits.isActive = isActive;
    edits.updatedAt = Clock::current().now();
    const CalendarAccount changed = _calendar.accounts.at(position).copyWith(edits);
    std::optional<CalendarAccount> saved;
    try {
        const QJsonObject changedRow = changed.toJson();
        const QJsonObject row = co_await _calendarStore.upsertCalendarAccount(changedRow);
        if (alive.expired())
            co_return;
        if (row.isEmpty())
            co_return;
        saved = CalendarAccount::fromJson(row);
        // A missing or empty password means the stored secret is kept, so other fields can be
        // edited without typing it again.
        if (password && !password->isEmpty()) {
            const QString secretId = co_await _calendarStore.setCalendarSecret(accountId, *password);
            if (alive.expired())
                co_return;
            CalendarAccountChanges withSecret;
            withSecret.passwordSecretId = secretId;
            saved = saved->copyWith(withSecret);
        }
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(
            u"updating calendar account"_s, std::current_exception(), u"app_state_error_update_calendar_account"_s);
        co_return;
    }
    QList<CalendarAccount> accounts = _calendar.accounts;
    if (position < accounts.size())
        accounts[position] = *saved;
    else
        accounts.append(*saved);
    _calendar.accounts = accounts;
    _callbacks.notify();
    _callbacks.showInfo(AppTranslations::t(u"app_state_calendar_account_updated"_s, _callbacks.isGerman()));
    if (saved->isActive)
        co_await syncCalendarAccount(*saved);
    if (alive.expired())
        co_return;
}

// Removes the account, its meetings and its links from the state at once, then deletes them in the
// store. The removed pieces and the account's position are kept so that a refused deletion can be
// undone.
QCoro::Task<void> CalendarController::deleteCalendarAccount(QString accountId)
{
    if (accountId.isEmpty())
        co_return;
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<QString> active = activeWorkspace();
    if (!active) {
        _callbacks.setLastError(u"app_state_no_workspace_not_saved"_s);
        _callbacks.notify();
        co_return;
    }
    // The active workspace is only a fallback for an account not in the state. A known account
    // uses its own workspace, which may differ from the active one.
    QString workspaceId = *active;
    QList<CalendarAccount> accounts;
    std::optional<CalendarAccount> removed;
    qsizetype position = 0;
    for (const CalendarAccount &account : _calendar.accounts) {
        if (account.id == accountId) {
            workspaceId = account.workspaceId;
            removed = account;
            // The number of accounts kept so far equals the removed account's old index. In a, b,
            // c, removing b gives position 1.
            position = accounts.size();
        } else {
            accounts.append(account);
        }
    }
    _calendar.accounts = accounts;
    QList<Meeting> meetings;
    QList<Meeting> removedMeetings;
    for (const Meeting &meeting : _calendar.meetings) {
        if (meeting.calendarAccountId != accountId)
            meetings.append(meeting);
        else
            removedMeetings.append(meeting);
    }
    _calendar.meetings = meetings;
    const QList<WorkspaceAccountLink> removedLinks = _links.removeAccount(calendarKind, accountId);
    _callbacks.notify();
    bool accountDeleted = false;
    try {
        co_await _calendarStore.deleteCalendarAccount(accountId);
        if (alive.expired())
            co_return;
        accountDeleted = true;
        // Replacing with an empty array clears the account's stored meetings. It comes after the
        // row is deleted, and accountDeleted tells the handler which of the two calls failed.
        const QJsonArray noMeetings;
        co_await _calendarStore.replaceCalendarMeetings(workspaceId, accountId, noMeetings);
        if (alive.expired())
            co_return;
    } catch (...) {
        if (alive.expired())
            co_return;
        // A refused removal leaves the account stored: it comes back with its meetings. Once the
        // account row is gone, only its stored meetings were left behind, and it stays removed.
        if (!accountDeleted)
            _restoreCalendarAccount(removed, position, removedMeetings, removedLinks);
        reportError(
            u"deleting calendar account"_s, std::current_exception(), u"app_state_error_delete_calendar_account"_s);
        _callbacks.notify();
    }
}

// Puts back what deleteCalendarAccount took out, merging into the current state instead of
// restoring an old snapshot, because other changes may have arrived during the request. The
// account can be empty if the id was unknown.
void CalendarController::_restoreCalendarAccount(const std::optional<CalendarAccount> &account, qsizetype position,
    const QList<Meeting> &meetings, const QList<WorkspaceAccountLink> &links)
{
    if (account) {
        QList<CalendarAccount> accounts = _calendar.accounts;
        // A reload during the request may already have brought the account back, and inserting it
        // again would duplicate it.
        const bool present = std::any_of(accounts.cbegin(), accounts.cend(),
            [&](const CalendarAccount &current) { return current.id == account->id; });
        if (!present) {
            // The list may have become shorter since the removal, so the position is clamped:
            // position 3 in a list of 1 inserts at index 1, the end.
            accounts.insert(std::clamp<qsizetype>(position, 0, accounts.size()), *account);
            _calendar.accounts = accounts;
        }
    }
    // Meetings that are already present are skipped, and the others go to the end of the list, not
    // to their former places.
    QList<Meeting> current = _calendar.meetings;
    for (const Meeting &meeting : meetings) {
        if (!current.contains(meeting))
            current.append(meeting);
    }
    _calendar.meetings = current;
    _links.putBack(links);
}

// Switches whether an account counts for availability. The state changes and listeners are
// notified before the store call, and a failure puts the previous account value back and sets the
// error message. An unknown id is ignored.
QCoro::Task<void> CalendarController::setCalendarAvailability(QString accountId, bool useForAvailability)
{
    const std::weak_ptr<bool> alive = _alive;
    std::optional<CalendarAccount> previous;
    for (const CalendarAccount &account : _calendar.accounts) {
        if (account.id == accountId)
            previous = account;
    }
    if (!previous)
        co_return;
    CalendarAccountChanges availability;
    availability.useForAvailability = useForAvailability;
    replaceAccount(previous->copyWith(availability));
    _callbacks.notify();
    std::exception_ptr failure;
    try {
        co_await _calendarStore.setCalendarAvailability(accountId, useForAvailability);
        if (alive.expired())
            co_return;
    } catch (...) {
        if (alive.expired())
            co_return;
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    reportError(u"saving calendar availability"_s, failure);
    // If the account was deleted during the request, this finds no match and changes nothing, so
    // the rollback cannot bring it back.
    replaceAccount(*previous);
    _callbacks.setLastError(u"app_state_error_account_visibility"_s);
    _callbacks.notify();
}

} // namespace kirt
