/*
 * Reads and changes workspaces, their membership and each user's working hours in them. Most calls
 * start from the signed-in user's id and return an empty answer without asking the backend when
 * there is none. Table reads and writes go through queries, while creating, deleting and ensuring
 * a workspace are remote procedure calls. Only the working hours swallow and log a failed request;
 * the other methods let it reach the caller.
 */
#include "integrations/supabase_workspace_store.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Ids may come back as any JSON scalar; the app keeps them as text.
QString idText(const QJsonValue &value)
{
    // A number 42 becomes "42"; a null or missing value becomes an empty text.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

// One attempt, which ensurePersonalWorkspace may repeat. It prefers the membership created first
// and asks the backend to make a workspace only when the user has none, so a repeat after a lost
// reply finds the workspace if it was made.
QCoro::Task<std::optional<QString>> ensurePersonalWorkspaceOnce(QPointer<BackendClient> client)
{
    BackendClient &backend = SupabaseService::requireClient(client);
    const QString userId = backend.userId();
    if (userId.isEmpty())
        co_return std::nullopt;
    const RestQuery tableQuery = backend.from(u"workspace_members"_s)
                                     .select(u"workspace_id"_s)
                                     .eq(u"user_id"_s, userId)
                                     .order(u"created_at"_s)
                                     .limit(1);
    const QJsonArray oldest = co_await tableQuery.fetch();
    if (!oldest.isEmpty())
        co_return idText(oldest.first().toObject().value(u"workspace_id"_s));
    // Looked up again rather than reusing the reference from above, since the client may have been
    // destroyed while the fetch was suspended.
    const QJsonValue made = co_await SupabaseService::requireClient(client).rpc(u"ensure_personal_workspace"_s);
    if (made.isNull() || made.isUndefined())
        co_return std::nullopt;
    co_return idText(made);
}

QJsonObject createParameters(const QString &name, const QString &color, const std::optional<QString> &icon)
{
    return {{u"p_name"_s, name}, {u"p_color"_s, color}, {u"p_icon"_s, icon ? QJsonValue(*icon) : QJsonValue()}};
}

// Holds both key columns, which the upsert needs to find an existing row, and stamps the time of
// the save from the app's clock.
QJsonObject hoursRow(const QString &workspaceId, const QString &userId, const WorkspaceHours &hours)
{
    QJsonArray days;
    for (int day : hours.workDays)
        days.append(day);
    return {{u"workspace_id"_s, workspaceId}, {u"user_id"_s, userId}, {u"work_start_hour"_s, hours.workStartHour},
        {u"work_end_hour"_s, hours.workEndHour}, {u"rail_start_hour"_s, hours.railStartHour},
        {u"rail_end_hour"_s, hours.railEndHour}, {u"work_days"_s, days}, {u"updated_at"_s, formatUtcIso(clockNow())}};
}

// Names the pair of columns that identifies a row, so a second save for the same workspace and
// user updates the first instead of adding another.
UpsertOptions perWorkspaceAndUser()
{
    UpsertOptions options;
    options.onConflict = u"workspace_id,user_id"_s;
    return options;
}

} // namespace

SupabaseWorkspaceStore::SupabaseWorkspaceStore(BackendClient *client) : _client(client)
{ }

BackendClient &SupabaseWorkspaceStore::client() const
{
    return SupabaseService::requireClient(_client);
}

QCoro::Task<QJsonArray> SupabaseWorkspaceStore::loadWorkspaces()
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        co_return QJsonArray();
    const RestQuery membersQuery
        = client().from(u"workspace_members"_s).select(u"workspace_id"_s).eq(u"user_id"_s, userId);
    // Has to be taken before the fetch suspends, while the store surely exists.
    const Liveness::Token alive = _liveness.token();
    const QJsonArray memberships = co_await membersQuery.fetch();
    // Stops here if the store was destroyed during the fetch; the client() call below would
    // otherwise read a member of a dead object.
    throwWhenGone(alive);
    QStringList ids;
    for (const QJsonValue &row : memberships)
        ids.append(idText(row.toObject().value(u"workspace_id"_s)));
    // Without memberships there is nothing to look up, so the second query is skipped.
    if (ids.isEmpty())
        co_return QJsonArray();
    const RestQuery workspacesQuery
        = client().from(u"workspaces"_s).select(u"*"_s).in(u"id"_s, ids).order(u"created_at"_s);
    co_return co_await workspacesQuery.fetch();
}

QCoro::Task<std::optional<QString>> SupabaseWorkspaceStore::ensurePersonalWorkspace()
{
    // The lambda captures this pointer and not the store, so later attempts don't depend on the
    // store still being there.
    QPointer<BackendClient> backend(&client());
    return SupabaseService::retryRefused<std::optional<QString>>(
        [backend] { return ensurePersonalWorkspaceOnce(backend); });
}

QCoro::Task<std::optional<QJsonObject>> SupabaseWorkspaceStore::createWorkspace(
    QString name, QString color, std::optional<QString> icon)
{
    const QJsonObject parameters = createParameters(name, color, icon);
    const QJsonValue answer = co_await client().rpc(u"create_workspace"_s, parameters);
    // Accepts the new row either bare or as the first element of an array; an empty array, a first
    // element that is no object, or any other answer gives nullopt.
    if (answer.isArray()) {
        const QJsonArray rows = answer.toArray();
        if (rows.isEmpty() || !rows.first().isObject())
            co_return std::nullopt;
        co_return rows.first().toObject();
    }
    if (answer.isObject())
        co_return answer.toObject();
    co_return std::nullopt;
}

QCoro::Task<void> SupabaseWorkspaceStore::updateWorkspace(QJsonObject row)
{
    // The id picks the row to change and is then taken out, so that it isn't written as a column.
    // The remaining keys are the columns to update.
    const QString id = idText(row.value(u"id"_s));
    row.remove(u"id"_s);
    return client().from(u"workspaces"_s).eq(u"id"_s, id).update(row);
}

QCoro::Task<void> SupabaseWorkspaceStore::deleteWorkspace(QString id)
{
    const QJsonObject parameters {{u"p_id"_s, id}};
    co_await client().rpc(u"delete_workspace"_s, parameters);
}

QCoro::Task<std::optional<QMap<QString, QJsonObject>>> SupabaseWorkspaceStore::loadWorkspaceUserSettings()
{
    // Stands before the try, so a missing client throws to the caller, while a failed query below
    // is logged and gives nullopt.
    const QString userId = client().userId();
    if (userId.isEmpty())
        co_return std::nullopt;
    try {
        const RestQuery tableQuery
            = client()
                  .from(u"workspace_user_settings"_s)
                  .select(u"workspace_id, work_start_hour, work_end_hour, rail_start_hour, rail_end_hour, work_days"_s)
                  .eq(u"user_id"_s, userId);
        const QJsonArray rows = co_await tableQuery.fetch();
        QMap<QString, QJsonObject> byWorkspace;
        for (const QJsonValue &row : rows)
            byWorkspace.insert(idText(row.toObject().value(u"workspace_id"_s)), row.toObject());
        // An empty map means the user has no stored settings, which differs from the nullopt for
        // no user or a failed load.
        co_return byWorkspace;
    } catch (...) {
        logStoreFailure(u"Error loading workspace settings: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

// True only once the upsert has finished; false covers both a missing user and a failed write, and
// only the latter is logged.
QCoro::Task<bool> SupabaseWorkspaceStore::saveWorkspaceUserSettings(QString workspaceId, WorkspaceHours hours)
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        co_return false;
    const QJsonObject row = hoursRow(workspaceId, userId, hours);
    try {
        const RestQuery tableQuery = client().from(u"workspace_user_settings"_s);
        const QJsonValue tableRows = row;
        const UpsertOptions upsertOptions = perWorkspaceAndUser();
        co_await tableQuery.upsert(tableRows, upsertOptions);
        co_return true;
    } catch (...) {
        logStoreFailure(u"Error saving workspace settings: "_s, std::current_exception());
    }
    co_return false;
}

} // namespace kirt
