// The calendar controller's Google and Microsoft 365 operations, the sync of all calendars,
// and the series rules with tasks made from synced events.

#include "globals/calendar_controller.h"

#include "app_translations.h"
#include "functions/calendar_name.h"
#include "globals/calendar_state.h"
#include "globals/google_calendars.h"
#include "globals/mail_state.h"
#include "globals/workspace_account_links.h"
#include "integrations/store_log.h"
#include "integrations/supabase_calendar_store.h"
#include "models/calendar_series_rule.h"
#include "models/google_calendar_info.h"
#include "support/clock.h"
#include "support/task_outcome.h"

#include <QCoroTask>
#include <QDesktopServices>
#include <QJsonObject>

#include <chrono>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// The word the controller hands on for Google accounts: to openExternal as the provider and to
// removeAccount as the account kind.
const QString googleKind = u"google"_s;
// Besides naming the provider and the link kind, this value is compared with event.source in
// loadM365Data and with accountId in disconnectM365. A different spelling would make the first
// drop the Microsoft events and the second keep the mail of a removed account.
const QString m365Kind = u"m365"_s;
// The backend syncs Microsoft 365 after it has answered, so the app looks again this often.
constexpr int m365PollAttempts = 6;
// With six attempts the pauses add up to at most 6 x 1.2 = 7.2 seconds, on top of the time the
// loads themselves take.
constexpr std::chrono::milliseconds m365PollInterval {1200};

// Wraps a text as an exception without throwing it, so a refused or missing address goes through
// reportError in the same form as a failure that was caught.
std::exception_ptr failureOf(const char *text)
{
    return std::make_exception_ptr(std::runtime_error(text));
}

// Sign-in pages come from the backend's answer: only an https address goes to the browser.
bool isOpenableAddress(const QUrl &url)
{
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty();
}

} // namespace

// Reduces the reply of google-sync to an error text, where an empty string means that no error was
// found. Only the first entry of "results" is read:
// {"results":[{"status":"error","error":"reauth_required"}]} gives "reauth_required", while any
// status other than "error" gives an empty string.
QString CalendarController::googleSyncError(const QJsonValue &reply)
{
    // Qt's JSON classes give an undefined value or an empty container for a missing key, a wrong
    // type or an empty array, so the whole chain needs just the one isObject test after it.
    const QJsonValue first = reply.toObject().value(u"results"_s).toArray().first();
    if (!first.isObject())
        return {};
    const QJsonObject result = first.toObject();
    if (result.value(u"status"_s) != u"error"_s)
        return {};
    // A missing or non-string error becomes the word "error": the status has already said that the
    // sync failed, and an empty text would read as success in runGoogleSync.
    if (!result.contains(u"error"_s))
        return u"error"_s;
    const QJsonValue error = result.value(u"error"_s);
    return error.isString() ? error.toString() : u"error"_s;
}

// Accepts the address as a bare string or as an object, where "authorize_url" goes before "url". A
// reply of another shape gives an empty string, which startM365Auth then turns into an invalid
// QUrl and refuses with its own message.
QString CalendarController::m365AuthorizeUrl(const QJsonValue &reply)
{
    if (reply.isString())
        return reply.toString();
    if (!reply.isObject())
        return {};
    const QJsonObject object = reply.toObject();
    const QString authorize = object.value(u"authorize_url"_s).toString();
    return authorize.isEmpty() ? object.value(u"url"_s).toString() : authorize;
}

QString CalendarController::text(const QString &key, const QList<std::pair<QString, QVariant>> &params) const
{
    // The language is asked for at each call, so a change applies to the next message. Without the
    // callback the text is not the German one.
    const bool german = _callbacks.isGerman ? _callbacks.isGerman() : false;
    return AppTranslations::t(key, german, params);
}

bool CalendarController::isGoogleSyncing(const QString &connectionId) const
{
    return _google.isSyncing(connectionId);
}

// Prefers the snack bar, coloured by outcome, and falls back to showInfo for successes only. A
// missing colour callback leaves an invalid QColor, so showSnackBar has to accept one.
void CalendarController::showSyncResult(const QString &message, bool success)
{
    if (_services.showSnackBar) {
        const std::function<QColor()> &colour = success ? _callbacks.successColor : _callbacks.dangerColor;
        const QColor background = colour ? colour() : QColor();
        _services.showSnackBar(message, background);
    } else if (success && _callbacks.showInfo) {
        _callbacks.showInfo(message);
    }
}

// connectStarted is told before the browser is asked to open the page, so it also hears of
// attempts that then fail. The return value is the outcome of the opening alone, from the openUrl
// service if it is set and otherwise from the desktop.
bool CalendarController::openExternal(const QString &provider, const QUrl &address)
{
    if (_services.connectStarted)
        _services.connectStarted(provider, address);
    return _services.openUrl ? _services.openUrl(address) : QDesktopServices::openUrl(address);
}

// --- Google

QCoro::Task<void> CalendarController::loadGoogleData()
{
    // The controller can be destroyed while a coroutine waits. This weak pointer lives in the
    // coroutine's own frame, so it can still be asked afterwards, and the question has to come
    // after each co_await before any member is touched. The other coroutines here follow the same
    // rule.
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty()) {
        _google.clear();
        _callbacks.notify();
        co_return;
    }
    // Taken before the first request and compared by sessionMoved after each one, together with
    // the user id. Rows that arrive for a session that has moved on are dropped, without a change
    // to the state and without a notification.
    const qint64 generation = loadGeneration();
    try {
        const QJsonArray rows = co_await _calendarStore.loadGoogleConnections(userId);
        if (alive.expired() || sessionMoved(userId, generation))
            co_return;
        QList<GoogleConnection> connections;
        for (const QJsonValue &row : rows)
            connections.append(GoogleConnection::fromMap(row.toObject()));
        // Stays empty when there are no connections, and replaceAll is still called below, so it
        // receives two empty lists instead of being skipped.
        QList<CalendarEventItem> events;
        // Without a connection neither the links nor the events are asked for.
        if (!connections.isEmpty()) {
            co_await loadAccountLinks();
            if (alive.expired() || sessionMoved(userId, generation))
                co_return;
            const QJsonArray eventRows = co_await _calendarStore.loadCalendarEvents(userId);
            if (alive.expired() || sessionMoved(userId, generation))
                co_return;
            for (const QJsonValue &row : eventRows)
                events.append(CalendarEventItem::fromMap(row.toObject()));
        }
        // Both lists are handed over together once every request has succeeded. If one of them
        // throws, this line is not reached and the earlier connections and events stay as they
        // were.
        _google.replaceAll(connections, events);
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"loading Google data"_s, std::current_exception());
    }
    _callbacks.notify();
}

// Syncs one connection and reloads the Google data, then returns an empty string for success or a
// translated message for a failure. It shows nothing itself: requestGoogleSync shows the message
// at once, and syncAllCalendars gathers several into one. The id is taken by value because the
// coroutine goes on after the caller's own string may be gone.
QCoro::Task<QString> CalendarController::runGoogleSync(QString connectionId)
{
    const std::weak_ptr<bool> alive = _alive;
    // Returned when the controller no longer exists. It is empty, just as the result of a
    // successful sync is, so a caller has to check its own alive pointer before it reads the
    // result.
    const QString gone;
    _google.syncingIds.insert(connectionId);
    _callbacks.notify();
    QString error;
    std::exception_ptr failure;
    try {
        const QString function = u"google-sync"_s;
        const std::optional<QJsonObject> body = QJsonObject {{u"connection_id"_s, connectionId}};
        const QJsonValue reply = co_await _calendarStore.callFunction(function, body);
        if (alive.expired())
            co_return gone;
        error = googleSyncError(reply);
    } catch (...) {
        if (alive.expired())
            co_return gone;
        // C++ allows no co_await inside a handler, so the failure is carried out of it. That lets
        // the reload below run after a failed call as well as after a good one.
        failure = std::current_exception();
    }
    if (failure) {
        reportError(u"invoking google-sync"_s, failure);
        error = failureText(failure);
        // An exception without a text would otherwise leave the error empty and be taken for a
        // success further down.
        if (error.isEmpty())
            error = u"error"_s;
    }
    co_await loadGoogleData();
    if (alive.expired())
        co_return gone;
    // The mark is removed only after the reload, so isGoogleSyncing stays true until the fresh
    // events are in place, and listeners learn of the end through the notification that follows.
    _google.syncingIds.remove(connectionId);
    _callbacks.notify();
    QString result;
    // Searched for anywhere in the text and tested first, so both a plain "reauth_required" and a
    // longer failure text that contains it ask the user to sign in again. Other errors are shown
    // with their detail.
    if (error.contains(u"reauth_required"_s))
        result = text(u"app_state_google_reauth"_s);
    else if (!error.isEmpty())
        result = text(u"app_state_google_sync_failed"_s, {{u"detail"_s, error}});
    co_return result;
}

QCoro::Task<void> CalendarController::requestGoogleSync(QString connectionId)
{
    const std::weak_ptr<bool> alive = _alive;
    const QString result = co_await runGoogleSync(connectionId);
    if (alive.expired())
        co_return;
    if (result.isEmpty())
        showSyncResult(text(u"app_state_google_calendar_synced"_s), true);
    else
        showSyncResult(result, false);
}

// Tells two cases apart: no value means that the call failed or that the reply held no "calendars"
// array, while an empty list means that the account answered with no calendars. Entries that are
// not objects are skipped.
QCoro::Task<std::optional<QList<GoogleCalendarInfo>>> CalendarController::listGoogleCalendars(QString connectionId)
{
    const std::weak_ptr<bool> alive = _alive;
    std::optional<QList<GoogleCalendarInfo>> calendars;
    try {
        const QString function = u"google-sync"_s;
        const std::optional<QJsonObject> body
            = QJsonObject {{u"action"_s, u"list_calendars"_s}, {u"connection_id"_s, connectionId}};
        const QJsonValue reply = co_await _calendarStore.callFunction(function, body);
        if (alive.expired())
            co_return calendars;
        const QJsonValue items = reply.toObject().value(u"calendars"_s);
        if (items.isArray()) {
            calendars.emplace();
            for (const QJsonValue &item : items.toArray()) {
                if (item.isObject())
                    calendars->append(GoogleCalendarInfo::fromMap(item.toObject()));
            }
        }
    } catch (...) {
        if (alive.expired())
            co_return calendars;
        reportError(u"listing Google calendars"_s, std::current_exception());
    }
    co_return calendars;
}

// Shows the new choice at once, writes it, and syncs after the write has succeeded. An unknown
// connection or an empty choice is ignored, so this method cannot be used to deselect every
// calendar.
QCoro::Task<void> CalendarController::setGoogleCalendars(QString connectionId, QStringList calendarIds)
{
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<GoogleConnection> previous = _google.byId(connectionId);
    if (!previous || calendarIds.isEmpty())
        co_return;
    GoogleConnectionChanges changes;
    changes.calendarIds = calendarIds;
    _google.replaceConnection(previous->copyWith(changes));
    _callbacks.notify();
    const std::optional<QStringList> chosen = calendarIds;
    // Passed without a value, because this write concerns the calendars alone.
    // setGoogleAvailability does the reverse and leaves the calendars without a value.
    const std::optional<bool> availabilityUnchanged;
    QCoro::Task<void> write = _calendarStore.updateGoogleConnection(connectionId, chosen, availabilityUnchanged);
    // outcomeOf hands a failed write back as a value, so the steps that undo the change can stand
    // after the await without a try block.
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return;
    if (failure) {
        // Puts back the record as it was before the change was shown, so the views do not go on
        // showing a choice that was not stored.
        _google.replaceConnection(*previous);
        reportError(u"saving Google calendars"_s, failure, u"app_state_error_google_save"_s);
        _callbacks.notify();
        co_return;
    }
    // google-sync is sent only the connection id and not the chosen calendars, so the choice has
    // to be stored before the sync starts.
    co_await requestGoogleSync(connectionId);
}

QCoro::Task<void> CalendarController::setGoogleDetails(QString connectionId, QString name, QString color)
{
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<GoogleConnection> previous = _google.byId(connectionId);
    if (!previous)
        co_return;
    // The converted name goes both into the local record and to the store, so the two hold the
    // same value, also when the input yields no name at all.
    const std::optional<QString> stored = calendarNameOrNull(name);
    _google.replaceConnection(previous->withDetails(stored, color));
    _callbacks.notify();
    QCoro::Task<void> write = _calendarStore.setGoogleDetails(connectionId, stored, color);
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return;
    if (!failure)
        co_return;
    _google.replaceConnection(*previous);
    reportError(u"saving Google calendar"_s, failure, u"app_state_error_calendar_details"_s);
    _callbacks.notify();
}

// Changes the local record first and restores it if the write fails, as setGoogleDetails does. No
// sync follows, unlike after a change of calendars.
QCoro::Task<void> CalendarController::setGoogleAvailability(QString connectionId, bool useForAvailability)
{
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<GoogleConnection> previous = _google.byId(connectionId);
    if (!previous)
        co_return;
    GoogleConnectionChanges changes;
    changes.useForAvailability = useForAvailability;
    _google.replaceConnection(previous->copyWith(changes));
    _callbacks.notify();
    const std::optional<QStringList> calendarsUnchanged;
    const std::optional<bool> availability = useForAvailability;
    QCoro::Task<void> write = _calendarStore.updateGoogleConnection(connectionId, calendarsUnchanged, availability);
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return;
    if (!failure)
        co_return;
    _google.replaceConnection(*previous);
    reportError(u"saving Google availability"_s, failure, u"app_state_error_google_save"_s);
    _callbacks.notify();
}

// Nothing is removed locally until the backend has confirmed, so after a failure the connection is
// still listed and can be disconnected again. False is returned both for a failure and when the
// controller has gone in the meantime.
QCoro::Task<bool> CalendarController::disconnectGoogle(QString connectionId)
{
    const std::weak_ptr<bool> alive = _alive;
    try {
        const QString function = u"google-sync"_s;
        const std::optional<QJsonObject> body
            = QJsonObject {{u"action"_s, u"disconnect"_s}, {u"connection_id"_s, connectionId}};
        const QJsonValue ignored = co_await _calendarStore.callFunction(function, body);
        if (alive.expired())
            co_return false;
    } catch (...) {
        if (alive.expired())
            co_return false;
        reportError(u"disconnecting Google"_s, std::current_exception(), u"app_state_error_google_disconnect"_s);
        co_return false;
    }
    _google.remove(connectionId);
    // The links go together with the connection and before the notification, so no listener sees
    // links to an account that is no longer listed.
    _links.removeAccount(googleKind, connectionId);
    _callbacks.notify();
    co_return true;
}

QCoro::Task<void> CalendarController::startGoogleAuth()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString errorKey = u"app_state_error_google_auth"_s;
    try {
        const QString function = u"google-auth-start"_s;
        // An object without fields, which is still a body. runM365Sync instead passes an optional
        // without a value and so sends none.
        const std::optional<QJsonObject> body = QJsonObject();
        const QJsonValue reply = co_await _calendarStore.callFunction(function, body);
        if (alive.expired())
            co_return;
        const QString address = reply.toObject().value(u"authorize_url"_s).toString();
        if (address.isEmpty()) {
            reportError(u"starting Google auth"_s, failureOf("no authorize_url"), errorKey);
            co_return;
        }
        const QUrl url(address);
        // A missing address, an address that may not be opened and a browser that does not start
        // are tested apart. All three use the same message key for the user, but the reported
        // failure tells them apart.
        if (!isOpenableAddress(url)) {
            reportError(u"starting Google auth"_s, failureOf("authorize_url is not an https address"), errorKey);
            co_return;
        }
        if (!openExternal(googleKind, url))
            reportError(u"starting Google auth"_s, failureOf("launchUrl returned false"), errorKey);
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"starting Google auth"_s, std::current_exception(), errorKey);
    }
}

// --- Microsoft 365

QCoro::Task<void> CalendarController::loadM365Data()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty()) {
        _calendar.m365Connection.reset();
        _calendar.m365Events.clear();
        _callbacks.notify();
        co_return;
    }
    _callbacks.notify();
    const qint64 generation = loadGeneration();
    try {
        const std::optional<QJsonObject> row = co_await _calendarStore.loadM365Connection(userId);
        if (alive.expired() || sessionMoved(userId, generation))
            co_return;
        // No row means that the user has no Microsoft connection, so the events of an earlier one
        // are dropped with it.
        if (!row) {
            _calendar.m365Connection.reset();
            _calendar.m365Events.clear();
        } else {
            // Set before the links and events are requested, unlike in loadGoogleData. If one of
            // those requests fails, awaitM365SyncResult can still read the new sync time from
            // here.
            _calendar.m365Connection = M365Connection::fromMap(*row);
            co_await loadAccountLinks();
            if (alive.expired() || sessionMoved(userId, generation))
                co_return;
            const QJsonArray eventRows = co_await _calendarStore.loadCalendarEvents(userId);
            if (alive.expired() || sessionMoved(userId, generation))
                co_return;
            QList<CalendarEventItem> events;
            for (const QJsonValue &value : eventRows) {
                const CalendarEventItem event = CalendarEventItem::fromMap(value.toObject());
                // The store is asked for the user's events without naming a source, the same call
                // that loadGoogleData makes, so other sources are sorted out here. Cancelled
                // events are dropped before latestPerOccurrence and so take no part in its choice.
                if (!event.isCancelled && event.source == m365Kind)
                    events.append(event);
            }
            _calendar.m365Events = GoogleCalendars::latestPerOccurrence(events);
        }
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"loading M365 data"_s, std::current_exception(), u"app_state_error_load_m365"_s);
    }
    _callbacks.notify();
}

// Reloads until the connection shows a sync later than the given time or carries a sync error, or
// until the attempts are used up. With 10:00 given, a first load that still shows 10:00 leads to a
// pause, and a second that shows 10:01 ends the wait. Without a given time, any sync time ends it.
// It returns no outcome, so the caller reads the connection afterwards.
QCoro::Task<void> CalendarController::awaitM365SyncResult(std::optional<QDateTime> before)
{
    const std::weak_ptr<bool> alive = _alive;
    for (int attempt = 0; attempt < m365PollAttempts; ++attempt) {
        co_await loadM365Data();
        if (alive.expired())
            co_return;
        // Bound again in each round, after the load, because loadM365Data may have replaced or
        // reset the connection while this coroutine waited.
        const std::optional<M365Connection> &connection = _calendar.m365Connection;
        const std::optional<QDateTime> last = connection ? connection->lastSyncAt : std::nullopt;
        if (last && (!before || *last > *before))
            co_return;
        if (connection && connection->lastSyncError && !connection->lastSyncError->isEmpty())
            co_return;
        co_await Clock::current().delay(m365PollInterval);
        if (alive.expired())
            co_return;
    }
}

// Starts the sync, waits for its result through awaitM365SyncResult and returns an empty string or
// a translated message, by the same convention as runGoogleSync. The reload of events is part of
// the waiting, so none follows here.
QCoro::Task<QString> CalendarController::runM365Sync()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString gone;
    _calendar.isM365Syncing = true;
    _callbacks.notify();
    // Read before the call to m365-sync. If it were read afterwards, a fast sync could already
    // have moved the time, and the wait would look for a still later one.
    const std::optional<QDateTime> before
        = _calendar.m365Connection ? _calendar.m365Connection->lastSyncAt : std::nullopt;
    QString result;
    std::exception_ptr failure;
    try {
        const QString function = u"m365-sync"_s;
        const std::optional<QJsonObject> noBody;
        const QJsonValue started = co_await _calendarStore.callFunction(function, noBody);
        if (alive.expired())
            co_return gone;
        co_await awaitM365SyncResult(before);
        if (alive.expired())
            co_return gone;
        const std::optional<M365Connection> &connection = _calendar.m365Connection;
        if (connection && connection->lastSyncError && !connection->lastSyncError->isEmpty())
            result = text(u"app_state_microsoft_365_sync_failed"_s, {{u"sync_error"_s, *connection->lastSyncError}});
    } catch (...) {
        if (alive.expired())
            co_return gone;
        failure = std::current_exception();
    }
    if (failure) {
        reportError(u"invoking m365-sync"_s, failure);
        result = text(u"app_state_sync_failed"_s, {{u"e"_s, failureText(failure)}});
        _callbacks.setLastError(result);
    }
    // Reached after a success and after a caught failure alike, because the handler only stores
    // the exception. Only a controller that has gone skips it, and then there is no flag left to
    // clear.
    _calendar.isM365Syncing = false;
    _callbacks.notify();
    co_return result;
}

QCoro::Task<void> CalendarController::requestM365SyncManual()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString result = co_await runM365Sync();
    if (alive.expired())
        co_return;
    if (result.isEmpty())
        showSyncResult(text(u"app_state_microsoft_365_calendar_synced"_s), true);
    else
        showSyncResult(result, false);
}

QCoro::Task<void> CalendarController::setM365Details(QString name, QString color)
{
    const std::weak_ptr<bool> alive = _alive;
    if (!_calendar.m365Connection)
        co_return;
    // A copy and not a reference, since the member can be reset or replaced during the write. Its
    // id serves both for the write and for the check before the old values are put back.
    const M365Connection previous = *_calendar.m365Connection;
    const std::optional<QString> stored = calendarNameOrNull(name);
    _calendar.m365Connection = previous.withDetails(stored, color);
    _callbacks.notify();
    QCoro::Task<void> write = _calendarStore.setM365Details(previous.id, stored, color);
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return;
    if (!failure)
        co_return;
    // Put back only onto the same connection: one disconnected meanwhile stays gone.
    if (_calendar.m365Connection && _calendar.m365Connection->id == previous.id)
        _calendar.m365Connection = previous;
    reportError(u"saving M365 calendar"_s, failure);
    _callbacks.setLastError(u"app_state_error_calendar_details"_s);
    _callbacks.notify();
}

QCoro::Task<void> CalendarController::setM365Availability(bool useForAvailability)
{
    const std::weak_ptr<bool> alive = _alive;
    if (!_calendar.m365Connection)
        co_return;
    const M365Connection previous = *_calendar.m365Connection;
    _calendar.m365Connection = previous.withAvailability(useForAvailability);
    _callbacks.notify();
    QCoro::Task<void> write = _calendarStore.setM365Availability(previous.id, useForAvailability);
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return;
    if (!failure)
        co_return;
    // The same id check as in setM365Details. Without it, a failed write would bring back a
    // connection that disconnectM365 has reset in the meantime.
    if (_calendar.m365Connection && _calendar.m365Connection->id == previous.id)
        _calendar.m365Connection = previous;
    reportError(u"saving M365 availability"_s, failure);
    _callbacks.setLastError(u"app_state_error_account_visibility"_s);
    _callbacks.notify();
}

// Deletes the stored connection first and clears the local data only after that has succeeded.
// False means that there was no connection, that the deletion failed or that the controller has
// gone.
QCoro::Task<bool> CalendarController::disconnectM365()
{
    const std::weak_ptr<bool> alive = _alive;
    if (!_calendar.m365Connection)
        co_return false;
    // Copied because the reset below destroys the connection that holds the id, while
    // removeAccount still needs it after that.
    const QString connectionId = _calendar.m365Connection->id;
    QCoro::Task<void> write = _calendarStore.deleteM365Connection(connectionId);
    const TaskOutcome outcome = co_await outcomeOf(write);
    const std::exception_ptr failure = outcome.failure;
    if (alive.expired())
        co_return false;
    if (failure) {
        reportError(u"disconnecting M365"_s, failure);
        _callbacks.setLastError(text(u"app_state_error_disconnect_detail"_s, {{u"detail"_s, failureText(failure)}}));
        _callbacks.notify();
        co_return false;
    }
    _calendar.m365Connection.reset();
    _calendar.m365Events.clear();
    _links.removeAccount(m365Kind, connectionId);
    QList<EmailMessage> kept;
    // Messages of this account carry the kind as their account id, so they are sorted out by it
    // and the others keep their order. as_const stops the loop from detaching the shared list.
    for (const EmailMessage &message : std::as_const(_mail.messages)) {
        if (message.accountId != m365Kind)
            kept.append(message);
    }
    _mail.messages = kept;
    _callbacks.notify();
    co_return true;
}

QCoro::Task<void> CalendarController::startM365Auth()
{
    const std::weak_ptr<bool> alive = _alive;
    // Checked before the backend is called, so a user who is not signed in gets a message that
    // says so instead of a failed request.
    if (_callbacks.currentUserId().isEmpty()) {
        _callbacks.setLastError(u"app_state_sign_first"_s);
        _callbacks.notify();
        co_return;
    }
    try {
        const QString function = u"m365-auth-start"_s;
        const std::optional<QJsonObject> body = QJsonObject();
        const QJsonValue reply = co_await _calendarStore.callFunction(function, body);
        if (alive.expired())
            co_return;
        const QUrl url(m365AuthorizeUrl(reply));
        if (isOpenableAddress(url)) {
            if (!openExternal(m365Kind, url)) {
                _callbacks.setLastError(u"app_state_could_open_microsoft_365"_s);
                _callbacks.notify();
            }
        } else {
            _callbacks.setLastError(u"app_state_authorization_url_received_from"_s);
            _callbacks.notify();
        }
    } catch (...) {
        if (alive.expired())
            co_return;
        const std::exception_ptr failure = std::current_exception();
        reportError(u"starting M365 auth"_s, failure);
        _callbacks.setLastError(text(u"app_state_error_m365_auth_detail"_s, {{u"detail"_s, failureText(failure)}}));
        _callbacks.notify();
    }
}

// --- All calendars

QCoro::Task<void> CalendarController::syncAllCalendars(bool silent)
{
    // Runs the three sources one after another and gathers their outcomes into a single message. A
    // silent run covers only the CalDAV accounts, shows nothing and leaves isSyncingAll alone.
    const std::weak_ptr<bool> alive = _alive;
    const bool caldav = activeWorkspace().has_value() && !_calendar.accounts.isEmpty();
    const bool m365 = _calendar.m365Connection.has_value();
    const bool google = !_google.connections.isEmpty();
    // Comes before the flag is set, so a call with nothing to sync causes no notification and no
    // message.
    if (!caldav && !m365 && !google)
        co_return;
    if (!silent) {
        _calendar.isSyncingAll = true;
        _callbacks.notify();
    }
    QStringList synced;
    QStringList errors;
    std::exception_ptr thrown;
    try {
        if (caldav) {
            bool taken = false;
            // The loop suspends in every sync, and the member list may change meanwhile, which
            // would invalidate the iterators of a loop over it. The Google connections below are
            // copied for the same reason.
            const QList<CalendarAccount> accounts = _calendar.accounts;
            for (const CalendarAccount &account : accounts) {
                if (!account.isActive || !account.id)
                    continue;
                taken = true;
                co_await syncCalendarAccount(account);
                if (alive.expired())
                    co_return;
                // The status is read from the account as it is cached now, since the loop's copy
                // dates from before the sync. An account that has been removed meanwhile gives no
                // value and counts as no error.
                const std::optional<CalendarAccount> after = cachedAccount(*account.id);
                if (after && after->syncStatus == u"error")
                    errors.append(text(u"app_state_caldav_sync_failed"_s, {{u"name"_s, after->name}}));
            }
            // Added once for all accounts, also when some of them failed. That does no harm to the
            // message, because a failed account has left its text in errors, and errors are shown
            // instead of the synced names.
            if (taken)
                synced.append(u"CalDAV"_s);
        }
        if (m365 && !silent) {
            const QString result = co_await runM365Sync();
            if (alive.expired())
                co_return;
            if (result.isEmpty())
                synced.append(u"Microsoft 365"_s);
            else
                errors.append(result);
        }
        if (google && !silent) {
            bool anySynced = false;
            const QList<GoogleConnection> connections = _google.connections;
            for (const GoogleConnection &connection : connections) {
                const QString result = co_await runGoogleSync(connection.id);
                if (alive.expired())
                    co_return;
                if (result.isEmpty())
                    anySynced = true;
                else
                    errors.append(result);
            }
            // One connection that synced is enough to name Google once. The connections that
            // failed have each added their own text to errors.
            if (anySynced)
                synced.append(u"Google"_s);
        }
    } catch (...) {
        if (alive.expired())
            co_return;
        // Kept instead of rethrown here, so that isSyncingAll is cleared and listeners are told
        // before the exception leaves. Otherwise the flag would stay set after a failure.
        thrown = std::current_exception();
    }
    if (silent) {
        if (thrown)
            std::rethrow_exception(thrown);
        co_return;
    }
    _calendar.isSyncingAll = false;
    _callbacks.notify();
    if (thrown)
        std::rethrow_exception(thrown);
    // Errors take the whole message: if CalDAV succeeds and Microsoft 365 fails, only the
    // Microsoft text appears. If all succeed, the names are joined, for example "CalDAV, Google".
    if (!errors.isEmpty())
        showSyncResult(errors.join(u'\n'), false);
    else if (!synced.isEmpty())
        showSyncResult(text(u"app_state_calendars_synced_sources"_s, {{u"sources"_s, synced.join(u", "_s)}}), true);
}

// --- Series rules and tasks from synced events

QCoro::Task<void> CalendarController::loadSeriesRules()
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty()) {
        _calendar.seriesRules.clear();
        _callbacks.notify();
        co_return;
    }
    const qint64 generation = loadGeneration();
    try {
        const QJsonArray rows = co_await _calendarStore.loadSeriesRules(userId);
        if (alive.expired() || sessionMoved(userId, generation))
            co_return;
        // Filled apart from the state and assigned when complete, so a failed request leaves the
        // earlier rules in use.
        QList<CalendarSeriesRule> rules;
        for (const QJsonValue &row : rows)
            rules.append(CalendarSeriesRule::fromJson(row.toObject()));
        _calendar.seriesRules = rules;
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"loading series rules"_s, std::current_exception());
    }
    _callbacks.notify();
}

// Stores the rule, takes the stored row into the local list and then applies the rules. The result
// tells whether the rule was saved and not whether applying it created tasks.
QCoro::Task<bool> CalendarController::saveSeriesRule(CalendarSeriesRule rule)
{
    const std::weak_ptr<bool> alive = _alive;
    const QString userId = _callbacks.currentUserId();
    if (userId.isEmpty() || rule.workspaceId.isEmpty()) {
        _callbacks.setLastError(u"app_state_no_workspace_selected"_s);
        _callbacks.notify();
        co_return false;
    }
    try {
        QJsonObject row = rule.toJson();
        // insert overwrites a value already under this key, so the row always carries the id of
        // the signed-in user, whatever the rule's own JSON holds.
        row.insert(u"user_id"_s, userId);
        const QJsonObject stored = co_await _calendarStore.upsertSeriesRule(row);
        if (alive.expired())
            co_return false;
        // Built from the row that the store answers with and not from the argument, so the local
        // list matches what was stored.
        const CalendarSeriesRule saved = CalendarSeriesRule::fromJson(stored);
        // One rule per series: the saved one replaces any earlier rule of the same series.
        QList<CalendarSeriesRule> rules;
        for (const CalendarSeriesRule &existing : std::as_const(_calendar.seriesRules)) {
            if (existing.source != saved.source || existing.sourceUid != saved.sourceUid)
                rules.append(existing);
        }
        rules.append(saved);
        _calendar.seriesRules = rules;
        _callbacks.notify();
    } catch (...) {
        if (alive.expired())
            co_return false;
        reportError(u"saving series rule"_s, std::current_exception(), u"calendar_series_rule_error_save"_s);
        co_return false;
    }
    // Stands outside the try block because applySeriesRules reports its own failures, and these
    // must not turn a saved rule into a failed save. No alive check follows, since nothing of the
    // controller is used after it.
    co_await applySeriesRules();
    co_return true;
}

// Lets the store create the tasks and reloads only if the returned count is above zero. The events
// are reloaded before the nodes, and each load reports its own failure, so a failed event load
// does not keep the nodes from being reloaded.
QCoro::Task<void> CalendarController::applySeriesRules()
{
    const std::weak_ptr<bool> alive = _alive;
    try {
        const qint64 created = co_await _calendarStore.applySeriesRules();
        if (alive.expired())
            co_return;
        if (created <= 0)
            co_return;
        co_await loadM365Data();
        if (alive.expired())
            co_return;
        co_await loadGoogleData();
        if (alive.expired())
            co_return;
        if (_services.reloadNodes) {
            co_await _services.reloadNodes();
            if (alive.expired())
                co_return;
        }
        _callbacks.notify();
    } catch (...) {
        if (alive.expired())
            co_return;
        reportError(u"applying series rules"_s, std::current_exception());
    }
}

// Removes the rule from the list at once and restores the whole earlier list if the store refuses.
// An id that is not in the list leaves it as it is, but the store is still asked to delete it.
QCoro::Task<void> CalendarController::deleteSeriesRule(QString ruleId)
{
    const std::weak_ptr<bool> alive = _alive;
    const QList<CalendarSeriesRule> previous = _calendar.seriesRules;
    QList<CalendarSeriesRule> rules;
    for (const CalendarSeriesRule &rule : previous) {
        if (rule.id != ruleId)
            rules.append(rule);
    }
    _calendar.seriesRules = rules;
    _callbacks.notify();
    try {
        co_await _calendarStore.deleteSeriesRule(ruleId);
        if (alive.expired())
            co_return;
    } catch (...) {
        if (alive.expired())
            co_return;
        _calendar.seriesRules = previous;
        reportError(u"deleting series rule"_s, std::current_exception(), u"calendar_series_rule_error_delete"_s);
        _callbacks.notify();
    }
}

QCoro::Task<std::optional<QString>> CalendarController::createTaskFromM365Event(QString eventId)
{
    const std::weak_ptr<bool> alive = _alive;
    const std::optional<QString> active = activeWorkspace();
    if (!active) {
        _callbacks.setLastError(u"app_state_no_workspace_selected"_s);
        _callbacks.notify();
        co_return std::nullopt;
    }
    // Fixed before the first await, so the task goes to the workspace that was active when the
    // user asked, even if another is chosen during the request.
    const QString workspaceId = *active;
    std::optional<QString> taskId;
    try {
        taskId = co_await _calendarStore.createTaskFromEvent(eventId, workspaceId);
        // The id is returned even though the controller has gone, because by then the store has
        // already answered. Only the reloads are skipped.
        if (alive.expired())
            co_return taskId;
        if (taskId) {
            co_await loadM365Data();
            if (alive.expired())
                co_return taskId;
            co_await loadGoogleData();
            if (alive.expired())
                co_return taskId;
            // Asked again because the workspace may have been closed during the loads, and then
            // there is no board to reload. The notification belongs to the nodes alone, since both
            // loads have sent their own.
            if (activeWorkspace() && _services.reloadNodes) {
                co_await _services.reloadNodes();
                if (alive.expired())
                    co_return taskId;
                _callbacks.notify();
            }
        }
    } catch (...) {
        if (alive.expired())
            co_return std::nullopt;
        const std::exception_ptr failure = std::current_exception();
        reportError(u"creating task from M365 event"_s, failure);
        _callbacks.setLastError(text(u"app_state_error_create_task_detail"_s, {{u"detail"_s, failureText(failure)}}));
        _callbacks.notify();
        co_return std::nullopt;
    }
    co_return taskId;
}

} // namespace kirt
