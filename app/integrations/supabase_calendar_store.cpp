/*
 * Reads and writes a user's calendar accounts, meetings, events, provider connections, series
 * rules and account links. Most methods build one request on a freshly resolved client and return
 * its task, so errors reach whoever awaits it; loading the account links instead logs a failure
 * and answers nullopt. Replacing an account's meetings takes several requests: rows are made
 * distinct by id, upserted, and compared with what is stored so that leftovers can be removed.
 * Nothing here passes through a sync guard or is kept for replay.
 */
#include "integrations/supabase_calendar_store.h"

#include "integrations/backend_client.h"
#include "integrations/edge_function.h"
#include "integrations/store_answers.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

constexpr qint64 eventPageSize = 1000;
constexpr qint64 eventWindowPastSeconds = 2592000;  // 30 days
constexpr qint64 eventWindowAheadSeconds = 7776000; // 90 days

// The columns are named one by one, so a new column of the table reaches callers only once it is
// added here.
const QString googleColumns = u"id, user_id, google_sub, account_email, hosted_domain, scope_granted, calendar_ids, "
                              u"use_for_availability, last_sync_at, last_sync_error, created_at, color, name"_s;

// A missing name is sent as JSON null and so clears the stored one. This differs from
// googleChanges, where a missing value leaves the column alone.
QJsonObject detailsChanges(const std::optional<QString> &name, const QString &color)
{
    return {{u"name"_s, name ? QJsonValue(*name) : QJsonValue()}, {u"color"_s, color}};
}

QJsonObject availabilityChange(bool useForAvailability)
{
    return {{u"use_for_availability"_s, useForAvailability}};
}

// Only values that are set become keys, and the update touches only those columns. An empty list
// or false still counts as a change: an empty list stores [], while nullopt keeps the stored ids.
QJsonObject googleChanges(const std::optional<QStringList> &calendarIds, const std::optional<bool> &useForAvailability)
{
    QJsonObject changes;
    if (calendarIds)
        changes.insert(u"calendar_ids"_s, QJsonArray::fromStringList(*calendarIds));
    if (useForAvailability)
        changes.insert(u"use_for_availability"_s, *useForAvailability);
    return changes;
}

// PostgREST matches arguments by name, so these keys must equal the parameter names of the
// database function.
QJsonObject eventTaskParameters(const QString &eventId, const QString &workspaceId)
{
    return {{u"p_event_id"_s, eventId}, {u"p_workspace_id"_s, workspaceId}};
}

// A row without a string id yields an empty string, so the result has as many entries as the
// input.
QStringList idsOf(const QJsonArray &rows)
{
    QStringList ids;
    for (const QJsonValue &row : rows)
        ids.append(row.toObject().value(u"id"_s).toString());
    return ids;
}

// Both filters are needed because callers also use this query to delete: without them, meetings of
// other accounts or workspaces would go too. The caller adds the select or remove.
RestQuery accountMeetings(BackendClient &client, const QString &workspaceId, const QString &accountId)
{
    return client.from(u"meetings"_s).eq(u"workspace_id"_s, workspaceId).eq(u"calendar_account_id"_s, accountId);
}

// The client can be destroyed while a coroutine is suspended. Resolving the QPointer again before
// each request avoids keeping a reference across an await.
BackendClient &requireClient(const QPointer<BackendClient> &client)
{
    return client ? *client : SupabaseService::requireClient();
}

// Takes everything by value, so the coroutine does not depend on the store that started it. New
// rows are written before old ones are removed: a failure in between leaves outdated meetings
// behind but loses no current ones. The steps are separate requests, not one transaction. The rows
// must have distinct ids, as PostgreSQL refuses an upsert that would update the same row twice.
QCoro::Task<void> replaceMeetings(
    QPointer<BackendClient> client, QString workspaceId, QString accountId, QJsonArray rows)
{
    // No rows means that the account has no meetings left, so all stored ones go without a
    // comparison.
    if (rows.isEmpty()) {
        const RestQuery tableQuery = accountMeetings(requireClient(client), workspaceId, accountId);
        co_await tableQuery.remove();
        co_return;
    }
    const RestQuery meetingsTable = requireClient(client).from(u"meetings"_s);
    const QJsonValue tableRows = rows;
    co_await meetingsTable.upsert(tableRows);
    const QStringList keptIds = idsOf(rows);
    const QSet<QString> kept(keptIds.cbegin(), keptIds.cend());
    // Read after the upsert, so the result includes the new rows. With a, b, c stored before and
    // b, c, d sent, it returns a, b, c, d, and only a is stale.
    RestQuery storedQuery = accountMeetings(requireClient(client), workspaceId, accountId);
    storedQuery.select(u"id"_s);
    const QJsonArray stored = co_await storedQuery.fetch();
    QStringList stale;
    for (const QString &id : idsOf(stored)) {
        if (!kept.contains(id))
            stale.append(id);
    }
    // Skips the delete request when every stored row was also sent.
    if (!stale.isEmpty()) {
        RestQuery staleQuery = accountMeetings(requireClient(client), workspaceId, accountId);
        staleQuery.in(u"id"_s, stale);
        co_await staleQuery.remove();
    }
}

} // namespace

SupabaseCalendarStore::SupabaseCalendarStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseCalendarStore::client() const
{
    return SupabaseService::requireClient(_client);
}

// The last row with an id wins but takes the place of the first: a1, b1, a2 becomes a2, b1. Rows
// without an id all share the empty key, so only the last of them is kept.
QJsonArray SupabaseCalendarStore::distinctById(const QJsonArray &rows)
{
    QJsonArray distinct;
    QHash<QString, qsizetype> positions;
    for (const QJsonValue &row : rows) {
        const QString id = row.toObject().value(u"id"_s).toString();
        const auto found = positions.constFind(id);
        if (found != positions.constEnd()) {
            // Replacing keeps the array's length and order, so the positions remembered so far
            // stay valid.
            distinct.replace(*found, row);
        } else {
            positions.insert(id, distinct.size());
            distinct.append(row);
        }
    }
    return distinct;
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadOwnCalendarAccounts(QString userId)
{
    return client().from(u"calendar_accounts"_s).eq(u"user_id"_s, userId).order(u"created_at"_s).fetch();
}

QCoro::Task<QJsonObject> SupabaseCalendarStore::upsertCalendarAccount(QJsonObject row)
{
    return client().from(u"calendar_accounts"_s).upsertSingle(row);
}

// The id filter is what limits the delete to a single account.
QCoro::Task<void> SupabaseCalendarStore::deleteCalendarAccount(QString accountId)
{
    return client().from(u"calendar_accounts"_s).eq(u"id"_s, accountId).remove();
}

QCoro::Task<void> SupabaseCalendarStore::setCalendarAvailability(QString accountId, bool useForAvailability)
{
    return client().from(u"calendar_accounts"_s).eq(u"id"_s, accountId).update(availabilityChange(useForAvailability));
}

// The password travels as an argument of a database function and not as a column of the account
// row, so upsertCalendarAccount has no part in storing it.
QCoro::Task<QString> SupabaseCalendarStore::setCalendarSecret(QString accountId, QString password)
{
    return textOrEmpty(
        client().rpc(u"set_account_secret"_s, accountSecretParameters(u"calendar"_s, accountId, password)));
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadMeetings(QString workspaceId)
{
    return client().from(u"meetings"_s).eq(u"workspace_id"_s, workspaceId).fetch();
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadMeetingsForCalendarAccounts(QStringList accountIds)
{
    // Without accounts there can be no matches, so an empty array is answered without a request.
    if (accountIds.isEmpty())
        return readyRows({});
    return client().from(u"meetings"_s).in(u"calendar_account_id"_s, accountIds).fetch();
}

QCoro::Task<void> SupabaseCalendarStore::replaceCalendarMeetings(
    QString workspaceId, QString accountId, QJsonArray rows)
{
    // Passes the QPointer itself instead of client(), so that the coroutine can resolve it anew at
    // each step. distinctById provides the distinct ids that the upsert depends on.
    return replaceMeetings(_client, workspaceId, accountId, distinctById(rows));
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadCalendarEvents(QString userId)
{
    // The time is read once, so both ends of the window refer to the same moment. For 31 March
    // 12:00 UTC it runs from 1 March 12:00 to 29 June 12:00, both ends included. Only the start
    // time counts: an event that began 31 days ago is left out even if it still runs. Ordering by
    // id after starts_at settles ties, so events with equal start times do not shift between
    // pages.
    const QDateTime now = Clock::current().now().toUTC();
    return client()
        .from(u"calendar_events"_s)
        .eq(u"user_id"_s, userId)
        .eq(u"is_cancelled"_s, false)
        .gte(u"starts_at"_s, formatUtcIso(now.addSecs(-eventWindowPastSeconds)))
        .lte(u"starts_at"_s, formatUtcIso(now.addSecs(eventWindowAheadSeconds)))
        .order(u"starts_at"_s)
        .order(u"id"_s)
        .fetchAllPages(eventPageSize);
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadGoogleConnections(QString userId)
{
    return client()
        .from(u"google_connections"_s)
        .select(googleColumns)
        .eq(u"user_id"_s, userId)
        .order(u"created_at"_s)
        .fetch();
}

QCoro::Task<void> SupabaseCalendarStore::updateGoogleConnection(
    QString connectionId, std::optional<QStringList> calendarIds, std::optional<bool> useForAvailability)
{
    const QJsonObject changes = googleChanges(calendarIds, useForAvailability);
    // With neither value given there is nothing to update, and the call finishes without a
    // request.
    if (changes.isEmpty())
        return done();
    return client().from(u"google_connections"_s).eq(u"id"_s, connectionId).update(changes);
}

// Always writes both columns, so a caller who wants to change only the color must pass the current
// name too; nullopt erases it.
QCoro::Task<void> SupabaseCalendarStore::setGoogleDetails(
    QString connectionId, std::optional<QString> name, QString color)
{
    return client().from(u"google_connections"_s).eq(u"id"_s, connectionId).update(detailsChanges(name, color));
}

// A user without a connection is a normal case and is answered with nullopt, not with an error.
QCoro::Task<std::optional<QJsonObject>> SupabaseCalendarStore::loadM365Connection(QString userId)
{
    return client().from(u"m365_connections"_s).eq(u"user_id"_s, userId).fetchMaybeSingle();
}

QCoro::Task<void> SupabaseCalendarStore::setM365Details(
    QString connectionId, std::optional<QString> name, QString color)
{
    return client().from(u"m365_connections"_s).eq(u"id"_s, connectionId).update(detailsChanges(name, color));
}

QCoro::Task<void> SupabaseCalendarStore::setM365Availability(QString connectionId, bool useForAvailability)
{
    return client()
        .from(u"m365_connections"_s)
        .eq(u"id"_s, connectionId)
        .update(availabilityChange(useForAvailability));
}

QCoro::Task<void> SupabaseCalendarStore::deleteM365Connection(QString connectionId)
{
    return client().from(u"m365_connections"_s).eq(u"id"_s, connectionId).remove();
}

QCoro::Task<QJsonArray> SupabaseCalendarStore::loadSeriesRules(QString userId)
{
    return client().from(u"calendar_series_rules"_s).eq(u"user_id"_s, userId).order(u"created_at"_s).fetch();
}

QCoro::Task<QJsonObject> SupabaseCalendarStore::upsertSeriesRule(QJsonObject row)
{
    // Conflicts are decided by user, source and source uid instead of the row's id, so a second
    // rule for the same series updates the stored one.
    return client().from(u"calendar_series_rules"_s).upsertSingle(row, UpsertOptions {u"user_id,source,source_uid"_s});
}

QCoro::Task<void> SupabaseCalendarStore::deleteSeriesRule(QString ruleId)
{
    return client().from(u"calendar_series_rules"_s).eq(u"id"_s, ruleId).remove();
}

// No user id is sent, so the database function has to work out the user from the signed-in
// session.
QCoro::Task<qint64> SupabaseCalendarStore::applySeriesRules()
{
    return wholeCount(client().rpc(u"apply_my_calendar_series_rules"_s));
}

QCoro::Task<std::optional<QJsonArray>> SupabaseCalendarStore::loadAccountLinks(QString userId)
{
    return fetchAccountLinks(userId);
}

QCoro::Task<std::optional<QJsonArray>> SupabaseCalendarStore::fetchAccountLinks(QString userId)
{
    try {
        const RestQuery tableQuery = client().from(u"workspace_account_links"_s).eq(u"user_id"_s, userId);
        // Awaited inside the try, so that a failed request is caught here and not in the caller.
        co_return co_await tableQuery.fetch();
    } catch (...) {
        logStoreFailure(u"Error loading workspace account links: "_s, std::current_exception());
    }
    // Nullopt marks a failed load, so callers can tell it from a user who has no links, for whom
    // the array is empty.
    co_return std::nullopt;
}

// An account can be linked once per workspace and kind; sending the same three values again
// updates that link. The rows that the upsert returns are dropped.
QCoro::Task<void> SupabaseCalendarStore::upsertAccountLink(QJsonObject row)
{
    return discardRows(client()
                           .from(u"workspace_account_links"_s)
                           .upsert(row, UpsertOptions {u"workspace_id,account_kind,account_id"_s}));
}

// Filters by the same three columns that identify a link in upsertAccountLink, so at most one link
// goes. The account id comes first here and the workspace last; all are strings, so a swap would
// compile.
QCoro::Task<void> SupabaseCalendarStore::deleteAccountLink(QString accountId, QString accountKind, QString workspaceId)
{
    return client()
        .from(u"workspace_account_links"_s)
        .eq(u"workspace_id"_s, workspaceId)
        .eq(u"account_kind"_s, accountKind)
        .eq(u"account_id"_s, accountId)
        .remove();
}

QCoro::Task<std::optional<QString>> SupabaseCalendarStore::createTaskFromEvent(QString eventId, QString workspaceId)
{
    return optionalText(client().rpc(u"create_task_from_event"_s, eventTaskParameters(eventId, workspaceId)));
}

// Reduces the reply to one JSON value, which leaves it to the caller to check whether it got a
// structure or plain text.
QCoro::Task<QJsonValue> SupabaseCalendarStore::callFunction(QString name, std::optional<QJsonObject> body)
{
    const HttpHeaders headers = edgeFunctionHeaders();
    const FunctionResponse response = co_await client().invokeFunction(std::move(name), std::move(body), headers);
    if (response.kind == FunctionResponse::Kind::Json)
        co_return response.json;
    if (response.kind == FunctionResponse::Kind::Text)
        co_return QJsonValue(response.text);
    // A reply that is neither JSON nor text becomes JSON null, which the caller cannot tell from a
    // function that answered null itself.
    co_return QJsonValue();
}

} // namespace kirt
