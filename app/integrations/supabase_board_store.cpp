/*
 * Each call resolves the client and coordinator afresh, then takes one of three paths. Plain loads
 * and the row-returning upserts hand back the backend's task, so an error surfaces where the
 * caller awaits it. Small writes go through queued(), which hands the sync guard both the write
 * and the payload to rebuild it from. The capacity and completion calls catch every failure, log
 * it and answer nullopt or false, so a view can go on without its history.
 */
#include "integrations/supabase_board_store.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "support/iso_date.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Shared by both completion loads. loadGoalCompletions appends ",goal_id" to it, so the text must
// not end in a comma.
const QString completionColumns = u"node_id,completed_at,created_at,estimate_min,is_root,project_id,deadline"_s;

// Built outside the coroutines: the compiler mishandles braced JSON objects inside them.
QJsonArray capacityRows(const QString &workspaceId, const QMap<QString, qint64> &minutesByDay)
{
    // The map holds each day once and iterates in key order, so no two rows of one request clash
    // on the same day.
    QJsonArray rows;
    for (auto it = minutesByDay.cbegin(); it != minutesByDay.cend(); ++it)
        rows.append(
            QJsonObject {{u"workspace_id"_s, workspaceId}, {u"day"_s, it.key()}, {u"free_minutes"_s, it.value()}});
    return rows;
}

QJsonObject idPayload(const QString &id)
{
    return {{u"id"_s, id}};
}

QJsonObject areaPayload(const QString &workspaceId, const QString &name)
{
    return {{u"workspace_id"_s, workspaceId}, {u"name"_s, name}};
}

// "name" carries the current name, by which the area is found, and "new_name" its replacement.
QJsonObject areaRenamePayload(const QString &workspaceId, const QString &currentName, const QString &newName)
{
    return {{u"workspace_id"_s, workspaceId}, {u"name"_s, currentName}, {u"new_name"_s, newName}};
}

// Lets saveWorkdayCapacity, which is not a coroutine itself, answer true without sending a
// request.
QCoro::Task<bool> alreadyDone()
{
    co_return true;
}

// 42P01 is PostgreSQL's code for an undefined table; PGRST205 is PostgREST's for a table absent
// from its schema cache. Either can report the same condition, so both are checked.
bool isMissingTable(const BackendError &error)
{
    return error.code() == u"42P01" || error.code() == u"PGRST205";
}

} // namespace

SupabaseBoardStore::SupabaseBoardStore(BackendClient *client, SyncCoordinator *sync) : _client(client), _sync(sync)
{ }

BackendClient &SupabaseBoardStore::client() const
{
    return SupabaseService::requireClient(_client);
}

// The QPointer turns null when the coordinator is destroyed, and calls then fall back to the
// shared instance instead of using a dangling pointer.
SyncCoordinator &SupabaseBoardStore::sync() const
{
    return _sync ? *_sync : SyncCoordinator::instance();
}

// The payload is used twice: for the write attempted now and, as persistPayload, for a later
// replay. It must therefore hold everything the write needs. The client is passed as a QPointer
// because the write can outlast this call.
QCoro::Task<void> SupabaseBoardStore::queued(QString kind, std::optional<QString> key, QJsonObject payload)
{
    SyncCoordinator::GuardOptions options;
    options.dedupeKey = std::move(key);
    options.persistPayload = payload;
    return sync().guard(queuedWrite(QPointer<BackendClient>(&client()), kind, payload), kind, options);
}

// No order is requested and equal names are kept, so the list can hold duplicates.
QCoro::Task<QStringList> SupabaseBoardStore::loadAreas(QString workspaceId)
{
    const RestQuery tableQuery = client().from(u"areas"_s).select(u"name"_s).eq(u"workspace_id"_s, workspaceId);
    const QJsonArray rows = co_await tableQuery.fetch();
    QStringList names;
    for (const QJsonValue &row : rows) {
        const QJsonValue name = row.toObject().value(u"name"_s);
        // A name that is not a JSON string is converted through QVariant, so a number 7 becomes
        // "7" instead of being lost as an empty string.
        names.append(name.isString() ? name.toString() : name.toVariant().toString());
    }
    co_return names;
}

// Areas are written without a dedupe key, since they have no id here. Inserting the same name
// twice stores two areas.
QCoro::Task<void> SupabaseBoardStore::insertArea(QString workspaceId, QString name)
{
    return queued(u"insertArea"_s, std::nullopt, areaPayload(workspaceId, name));
}

// The new name comes first here but last in the payload helper. All three arguments are strings,
// so a swap would still compile.
QCoro::Task<void> SupabaseBoardStore::updateArea(QString newName, QString currentName, QString workspaceId)
{
    return queued(u"updateArea"_s, std::nullopt, areaRenamePayload(workspaceId, currentName, newName));
}

// The name is the only handle within the workspace, so one call removes every area that bears it.
QCoro::Task<void> SupabaseBoardStore::deleteArea(QString workspaceId, QString name)
{
    return queued(u"deleteArea"_s, std::nullopt, areaPayload(workspaceId, name));
}

QCoro::Task<QJsonArray> SupabaseBoardStore::workspaceRows(QString table, QString workspaceId, QString orderColumn)
{
    return client().from(table).select(u"*"_s).eq(u"workspace_id"_s, workspaceId).order(orderColumn).fetch();
}

QCoro::Task<QJsonArray> SupabaseBoardStore::loadProjects(QString workspaceId)
{
    return workspaceRows(u"projects"_s, workspaceId, u"created_at"_s);
}

// Goes straight to the backend, not through queued(), because the caller needs the stored row,
// including values the backend fills in such as created_at; queued() answers nothing.
QCoro::Task<QJsonObject> SupabaseBoardStore::upsertProject(QJsonObject row)
{
    return client().from(u"projects"_s).upsertSingle(row);
}

QCoro::Task<void> SupabaseBoardStore::deleteProject(QString id)
{
    return queued(u"deleteProject"_s, id, idPayload(id));
}

QCoro::Task<QJsonArray> SupabaseBoardStore::loadTags(QString workspaceId)
{
    try {
        // The await has to happen inside the try. Returning the task directly would let the error
        // surface in the caller, past the handler below.
        co_return co_await workspaceRows(u"tags"_s, workspaceId, u"name"_s);
    } catch (const BackendError &error) {
        if (!isMissingTable(error))
            throw;
    }
    // Reached only after a missing-table error; any other error has been rethrown.
    co_return QJsonArray();
}

QCoro::Task<void> SupabaseBoardStore::upsertTag(QJsonObject row)
{
    // Only a string id serves as dedupe key. A row without one is still written, but with no key.
    const QJsonValue id = row.value(u"id"_s);
    return queued(u"upsertTag"_s, id.isString() ? std::optional<QString>(id.toString()) : std::nullopt, row);
}

QCoro::Task<void> SupabaseBoardStore::deleteTag(QString id)
{
    return queued(u"deleteTag"_s, id, idPayload(id));
}

QCoro::Task<QJsonArray> SupabaseBoardStore::loadNodeComments(QString workspaceId)
{
    return workspaceRows(u"node_comments"_s, workspaceId, u"created_at"_s);
}

QCoro::Task<QJsonObject> SupabaseBoardStore::upsertNodeComment(QJsonObject row)
{
    return client().from(u"node_comments"_s).upsertSingle(row);
}

QCoro::Task<void> SupabaseBoardStore::deleteNodeComment(QString id)
{
    return queued(u"deleteNodeComment"_s, id, idPayload(id));
}

QCoro::Task<std::optional<QMap<QString, qint64>>> SupabaseBoardStore::loadWorkdayCapacity(
    QString workspaceId, QString firstDay)
{
    try {
        const RestQuery tableQuery = client()
                                         .from(u"workday_capacity"_s)
                                         .select(u"day, free_minutes"_s)
                                         .eq(u"workspace_id"_s, workspaceId)
                                         .gte(u"day"_s, firstDay);
        const QJsonArray rows = co_await tableQuery.fetch();
        QMap<QString, qint64> minutesByDay;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            const QJsonValue minutes = row.value(u"free_minutes"_s);
            // A null or non-numeric value is skipped, so the day is absent from the map instead of
            // counting as 0 free minutes.
            if (!minutes.isDouble())
                continue;
            const QJsonValue day = row.value(u"day"_s);
            // The conversion cuts off fractions, so 90.5 becomes 90.
            minutesByDay.insert(
                day.isString() ? day.toString() : day.toVariant().toString(), qint64(minutes.toDouble()));
        }
        co_return minutesByDay;
    } catch (...) {
        logStoreFailure(u"Error loading workday capacity: "_s, std::current_exception());
    }
    // Nullopt means the load failed, while an empty map means it worked and found no days.
    co_return std::nullopt;
}

QCoro::Task<bool> SupabaseBoardStore::saveWorkdayCapacity(QString workspaceId, QMap<QString, qint64> minutesByDay)
{
    // With no days there is nothing to store, which counts as success and costs no request.
    if (minutesByDay.isEmpty())
        return alreadyDone();
    return saveCapacityRows(capacityRows(workspaceId, minutesByDay));
}

QCoro::Task<bool> SupabaseBoardStore::saveCapacityRows(QJsonArray rows)
{
    UpsertOptions options;
    // Rows count as the same when workspace, user and day all match. The rows sent carry no
    // user_id, so that value has to come from the backend.
    options.onConflict = u"workspace_id,user_id,day"_s;
    // Makes a clash keep the stored row: if a day holds 240 and 90 is sent, it stays at 240.
    options.ignoreDuplicates = true;
    try {
        const RestQuery tableQuery = client().from(u"workday_capacity"_s);
        const QJsonValue tableRows = rows;
        co_await tableQuery.upsert(tableRows, options);
        co_return true;
    } catch (...) {
        logStoreFailure(u"Error saving workday capacity: "_s, std::current_exception());
    }
    co_return false;
}

QCoro::Task<std::optional<QJsonArray>> SupabaseBoardStore::loadTaskCompletions(QString workspaceId, QDateTime start)
{
    try {
        // The start is formatted as UTC text and the bound is inclusive.
        const RestQuery tableQuery = client()
                                         .from(u"task_completions"_s)
                                         .select(completionColumns)
                                         .eq(u"workspace_id"_s, workspaceId)
                                         .gte(u"completed_at"_s, formatUtcIso(start));
        co_return co_await tableQuery.fetch();
    } catch (...) {
        logStoreFailure(u"Error loading task completions: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonArray>> SupabaseBoardStore::loadGoalCompletions(QString workspaceId)
{
    try {
        const RestQuery tableQuery = client()
                                         .from(u"task_completions"_s)
                                         .select(completionColumns + u",goal_id"_s)
                                         .eq(u"workspace_id"_s, workspaceId)
                                         .notNull(u"goal_id"_s)
                                         .order(u"node_id"_s);
        // Pages need a fixed row order, hence the ordering by node_id. A full page does not show
        // whether more follows, so exactly 1000 rows take a second request that comes back empty.
        co_return co_await tableQuery.fetchAllPages(1000);
    } catch (...) {
        logStoreFailure(u"Error loading goal completions: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

} // namespace kirt
