/*
 * Reads and writes the rows that hold a workspace's day plans. The two saves build separate rows,
 * one with the plan's columns and one with the review's, and hand them to a shared upsert that
 * runs under the sync coordinator's guard. Loads go straight to the backend client. Both saves
 * need a signed-in user, whose id becomes part of the row, and check for one before anything is
 * sent or queued.
 */
#include "integrations/supabase_daily_band_plan_store.h"

#include "integrations/backend_client.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString plansTable = u"daily_band_plans"_s;

// The saves are plain functions that return a task, not coroutines, so they need a finished task
// to answer false early.
QCoro::Task<bool> refused()
{
    co_return false;
}

} // namespace

const QString SupabaseDailyBandPlanStore::planColumns
    = u"day, entries, released, checked, log, note, reviewed_at, updated_at"_s;
const QString SupabaseDailyBandPlanStore::planWriteKind = u"saveDailyBandPlan"_s;
const QString SupabaseDailyBandPlanStore::reviewWriteKind = u"saveDayReview"_s;

SupabaseDailyBandPlanStore::SupabaseDailyBandPlanStore(BackendClient *client, SyncCoordinator *sync) :
    _client(client), _sync(sync)
{ }

BackendClient &SupabaseDailyBandPlanStore::client() const
{
    return SupabaseService::requireClient(_client);
}

// Held as a raw pointer, so a coordinator passed to the constructor must outlive the store. The
// process's instance is looked up at the time of use.
SyncCoordinator &SupabaseDailyBandPlanStore::sync() const
{
    return _sync ? *_sync : SyncCoordinator::instance();
}

QCoro::Task<std::optional<QJsonArray>> SupabaseDailyBandPlanStore::loadDailyBandPlans(
    QString workspaceId, QString firstDay)
{
    try {
        // Awaited inside the try block, so a failing request ends in the log and a null answer,
        // while an empty array means there are no plans from that day on.
        const RestQuery tableQuery
            = client().from(plansTable).select(planColumns).eq(u"workspace_id"_s, workspaceId).gte(u"day"_s, firstDay);
        co_return co_await tableQuery.fetch();
    } catch (...) {
        logStoreFailure(u"Error loading daily band plans: "_s, std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QJsonObject>> SupabaseDailyBandPlanStore::loadDailyBandPlanOf(
    QString workspaceId, QString day)
{
    // Returns the query's task without awaiting it, so there is nothing here to catch a failure
    // and it surfaces where the caller awaits.
    return client()
        .from(plansTable)
        .select(planColumns)
        .eq(u"workspace_id"_s, workspaceId)
        .eq(u"day"_s, day)
        .fetchMaybeSingle();
}

QCoro::Task<bool> SupabaseDailyBandPlanStore::saveDailyBandPlan(
    QString workspaceId, QString day, QJsonArray entries, QStringList released, QStringList checked, QJsonArray log)
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        return refused();
    // "note" and "reviewed_at" stay out, so a stored review of the day is kept.
    const QJsonObject row {{u"workspace_id"_s, workspaceId}, {u"user_id"_s, userId}, {u"day"_s, day},
        {u"entries"_s, entries}, {u"released"_s, QJsonArray::fromStringList(released)},
        {u"checked"_s, QJsonArray::fromStringList(checked)}, {u"log"_s, log},
        {u"updated_at"_s, formatUtcIso(clockNow())}};
    return upsertPlanRow(row, planWriteKind, u"Error saving daily band plan: "_s);
}

QCoro::Task<bool> SupabaseDailyBandPlanStore::saveDayReview(
    QString workspaceId, QString day, std::optional<QString> note, std::optional<QDateTime> reviewedAt)
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        return refused();
    // A missing note or time goes out as an explicit null, which clears the stored value; leaving
    // the key out would keep the old one. The plan's columns are absent and so stay as they are.
    const QJsonObject row {{u"workspace_id"_s, workspaceId}, {u"user_id"_s, userId}, {u"day"_s, day},
        {u"note"_s, note ? QJsonValue(*note) : QJsonValue()},
        {u"reviewed_at"_s, reviewedAt ? QJsonValue(formatUtcIso(*reviewedAt)) : QJsonValue()}};
    return upsertPlanRow(row, reviewWriteKind, u"Error saving day review: "_s);
}

// Resolves to true once the guarded write has gone through, and logs any exception and answers
// false otherwise.
QCoro::Task<bool> SupabaseDailyBandPlanStore::upsertPlanRow(QJsonObject row, QString kind, QString failureLog)
{
    SyncCoordinator::GuardOptions options;
    // One queued write per kind and day: a newer one carries everything an older one held.
    options.dedupeKey = dailyBandRowKey(row);
    options.persistPayload = row;
    // The write may run later from the queue, so it gets a pointer that turns null when the client
    // is destroyed instead of one that dangles.
    const QPointer<BackendClient> backend(&client());
    WriteOperation write = queuedWrite(backend, kind, row);
    try {
        QCoro::Task<void> guarded = sync().guard(std::move(write), kind, options);
        co_await std::move(guarded);
        co_return true;
    } catch (...) {
        logStoreFailure(failureLog, std::current_exception());
    }
    co_return false;
}

} // namespace kirt
