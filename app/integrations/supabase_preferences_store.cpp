/*
 * Loads and saves a user's row of user_preferences and copies the interface language into the
 * user's metadata. Loads go straight to the backend and are retried. Saves are handed to the sync
 * coordinator, together with the row it needs to repeat them later.
 */
#include "integrations/supabase_preferences_store.h"

#include "integrations/backend_client.h"
#include "integrations/supabase_service.h"
#include "integrations/sync_coordinator.h"
#include "support/clock.h"
#include "support/iso_date.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString preferencesTable = u"user_preferences"_s;

// Looks the client up anew on each attempt; the QPointer turns null if the client is destroyed
// between two tries, so no dangling pointer is used.
QCoro::Task<std::optional<QJsonObject>> readPreferencesRow(QPointer<BackendClient> client, QString userId)
{
    return SupabaseService::requireClient(client)
        .from(preferencesTable)
        .select(u"*"_s)
        .eq(u"user_id"_s, userId)
        .fetchMaybeSingle();
}

QCoro::Task<void> upsertPreferencesRow(QPointer<BackendClient> client, QJsonObject row)
{
    const RestQuery tableQuery = SupabaseService::requireClient(client).from(preferencesTable);
    const QJsonValue tableRows = row;
    co_await tableQuery.upsert(tableRows);
}

QJsonObject languageData(const QString &code)
{
    return {{u"data"_s, QJsonObject {{u"language"_s, code}}}};
}

// saveUserPreferences is no coroutine and can't co_return, so it needs a finished task to hand
// back.
QCoro::Task<void> nothingToDo()
{
    co_return;
}

} // namespace

SupabasePreferencesStore::SupabasePreferencesStore(BackendClient *client, SyncCoordinator *sync) :
    _client(client), _sync(sync)
{ }

BackendClient &SupabasePreferencesStore::client() const
{
    return SupabaseService::requireClient(_client);
}

SyncCoordinator &SupabasePreferencesStore::sync() const
{
    return _sync ? *_sync : SyncCoordinator::instance();
}

QCoro::Task<std::optional<QJsonObject>> SupabasePreferencesStore::loadUserPreferences(QString userId)
{
    QPointer<BackendClient> backend(&client());
    return SupabaseService::retryRefused<std::optional<QJsonObject>>(
        [backend, userId] { return readPreferencesRow(backend, userId); });
}

QCoro::Task<void> SupabasePreferencesStore::saveUserPreferences(QJsonObject values)
{
    const QString userId = client().userId();
    if (userId.isEmpty())
        return nothingToDo();
    // Replaces any user_id the caller put in, so the row is filed under the signed-in user.
    values.insert(u"user_id"_s, userId);
    values.insert(u"updated_at"_s, formatUtcIso(clockNow()));
    QPointer<BackendClient> backend(&client());
    SyncCoordinator::GuardOptions options;
    // One key for all preference writes, whichever columns they name, so that unsent ones end up
    // in a single queued row.
    options.dedupeKey = u"prefs"_s;
    // The row is what a queued write is rebuilt from: the queue merges the columns of two
    // unsent writes and keeps them across a restart.
    options.persistPayload = values;
    return sync().guard(
        [backend, values] { return upsertPreferencesRow(backend, values); }, u"saveUserPreferences"_s, options);
}

QCoro::Task<void> SupabasePreferencesStore::syncLanguageMetadata(QString code)
{
    const auto &session = client().session();
    if (!session)
        co_return;
    const QJsonValue stored = session->user.value(u"user_metadata"_s).toObject().value(u"language"_s);
    // The type check matters for an empty code: a missing language also reads as an empty text and
    // would pass for equal.
    if (stored.isString() && stored.toString() == code)
        co_return;
    const QJsonObject attributes = languageData(code);
    co_await client().updateUser(attributes);
}

} // namespace kirt
