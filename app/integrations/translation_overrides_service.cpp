/*
 * Keeps the texts that replace built-in translations in step across memory, the backend table, the
 * device copy and the lookup the app reads. start shows the device copy first and then launches
 * refresh, which swaps in the backend's rows. save and remove change the backend first and the
 * local rows after it. All row changes end in apply, which publishes the usable rows and announces
 * a new revision. Until start has set the store, apply writes no device copy.
 */
#include "integrations/translation_overrides_service.h"

#include "app_translations.h"
#include "functions/translation_overrides.h"
#include "integrations/backend_client.h"
#include "integrations/device_copy.h"
#include "integrations/store_log.h"
#include "integrations/supabase_service.h"
#include "support/clock.h"
#include "support/device_store.h"
#include "support/iso_date.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString table = u"translation_overrides"_s;

// An override is shown only where the built-in text exists and keeps the same placeholders,
// so an operator's typo can never drop or invent a value the screen fills in.
bool installable(const TextOverride &row)
{
    const std::optional<QString> builtIn = AppTranslations::compiled(row.key, row.lang);
    return builtIn && keepsPlaceholders(*builtIn, row.value);
}

QJsonObject overrideRow(const QString &key, const QString &lang, const QString &value, const QString &base)
{
    return {{u"key"_s, key}, {u"lang"_s, lang}, {u"value"_s, value}, {u"base_value"_s, base},
        {u"updated_at"_s, formatUtcIso(clockNow())}};
}

} // namespace

// start reads and apply writes under this key; a new value would leave copies already on devices
// unread.
const QString TranslationOverridesService::cacheKey = u"translation_overrides_cache"_s;

TranslationOverridesService &TranslationOverridesService::instance()
{
    static TranslationOverridesService service;
    return service;
}

TranslationOverridesService::TranslationOverridesService(BackendClient *client, QObject *parent) :
    QObject(parent), _client(client)
{ }

BackendClient &TranslationOverridesService::client() const
{
    return SupabaseService::requireClient(_client);
}

void TranslationOverridesService::start(DeviceStore &store)
{
    _store = &store;
    const std::optional<QJsonDocument> kept = readDeviceCopy(store, cacheKey, u"TranslationOverridesService.start: "_s);
    // A kept document that is not an array is parsed as null and gives no rows. Nothing is written
    // back, since these rows have just come from the store.
    if (kept)
        apply(parse(kept->isArray() ? QJsonValue(kept->array()) : QJsonValue()), false);
    // Not awaited: the read goes on in the background and logs its own failures, leaving the rows
    // from the device copy in place.
    refresh();
}

QCoro::Task<void> TranslationOverridesService::refresh()
{
    QPointer<TranslationOverridesService> self(this);
    try {
        const RestQuery tableQuery = client().from(table).select(u"key, lang, value, base_value"_s);
        // A save that lands while the table is read would be undone by the older answer.
        for (;;) {
            // save and remove raise _writes once the backend has accepted their change. If it was
            // 3 before the fetch and is 4 after, the answer may predate that change, so it is
            // dropped and the table is read again.
            const int writes = _writes;
            const QJsonArray answer = co_await tableQuery.fetch();
            // The service may be destroyed while the coroutine is suspended, so members are
            // touched only after this check.
            if (!self)
                co_return;
            if (writes == _writes) {
                apply(parse(answer), true);
                break;
            }
        }
    } catch (...) {
        logStoreFailure(u"TranslationOverridesService.refresh: "_s, std::current_exception());
    }
}

// Searches all rows held, including those apply did not install because their placeholders differ
// or no built-in text exists.
std::optional<TextOverride> TranslationOverridesService::find(const QString &key, const QString &lang) const
{
    for (const TextOverride &row : _rows) {
        if (row.key == key && row.lang == lang)
            return row;
    }
    return std::nullopt;
}

// The parameters are taken by value because the coroutine can outlive the caller's strings. A
// failed upsert throws to whoever awaits the task, and the local rows stay as they were.
QCoro::Task<void> TranslationOverridesService::save(QString key, QString lang, QString text)
{
    // Without a built-in text the base is empty, so saving an empty text for such a key also takes
    // the removal path.
    const QString base = AppTranslations::compiled(key, lang).value_or(QString());
    if (text == base) {
        // The built-in text needs no override: the row goes instead.
        co_await remove(std::move(key), std::move(lang));
        co_return;
    }
    QPointer<TranslationOverridesService> self(this);
    const QJsonObject row = overrideRow(key, lang, text, base);
    const RestQuery tableQuery = client().from(table);
    const QJsonValue tableRows = row;
    co_await tableQuery.upsert(tableRows);
    if (!self)
        co_return;
    ++_writes;
    // Built after the await, so rows that changed during the upsert are kept. Dropping the old
    // entry first leaves one row per key and language.
    QList<TextOverride> rows = without(key, lang);
    rows.append(TextOverride {key, lang, text, base});
    apply(std::move(rows), true);
}

QCoro::Task<void> TranslationOverridesService::remove(QString key, QString lang)
{
    QPointer<TranslationOverridesService> self(this);
    // Both filters are needed: with the key alone, the rows of every language for that key would
    // be deleted.
    const RestQuery tableQuery = client().from(table).eq(u"key"_s, key).eq(u"lang"_s, lang);
    co_await tableQuery.remove();
    if (!self)
        co_return;
    ++_writes;
    apply(without(key, lang), true);
}

QCoro::Task<int> TranslationOverridesService::removeRedundant()
{
    QPointer<TranslationOverridesService> self(this);
    int removed = 0;
    // Loops over a copy, because each successful remove replaces _rows through apply.
    for (const TextOverride &row : QList<TextOverride>(_rows)) {
        if (textOverrideStatus(row, AppTranslations::compiled(row.key, row.lang)) != u"redundant")
            continue;
        try {
            co_await remove(row.key, row.lang);
            ++removed;
        } catch (...) {
            // One failed removal is logged and not counted, and the loop goes on with the next
            // row.
            logStoreFailure(u"TranslationOverridesService.removeRedundant: "_s, std::current_exception());
        }
        if (!self)
            break;
    }
    co_return removed;
}

// Announces a new revision though no row has changed, so that listeners to revisionChanged react
// again.
void TranslationOverridesService::requestRebuild()
{
    emit revisionChanged(++_revision);
}

void TranslationOverridesService::setEditMode(bool on)
{
    if (_editMode == on)
        return;
    _editMode = on;
    emit editModeChanged(on);
}

// A value that is not an array yields an empty list, and items that are not objects are skipped.
QList<TextOverride> TranslationOverridesService::parse(const QJsonValue &value)
{
    QList<TextOverride> rows;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isObject())
            rows.append(TextOverride::fromJson(item.toObject()));
    }
    return rows;
}

void TranslationOverridesService::apply(QList<TextOverride> rows, bool persist)
{
    // All rows are kept here and in the device copy, even those not installable, so they can still
    // be found and removed.
    _rows = std::move(rows);
    QList<TextOverride> installed;
    for (const TextOverride &row : std::as_const(_rows)) {
        if (installable(row))
            installed.append(row);
    }
    // One assignment, so a lookup never sees half a set.
    AppTranslations::overrides = overridesToLookup(installed);
    if (persist && _store) {
        QJsonArray cached;
        for (const TextOverride &row : std::as_const(_rows))
            cached.append(row.toJson());
        writeDeviceCopy(*_store, cacheKey, QJsonDocument(cached));
    }
    // Emitted last, so that listeners reading the lookup already get the new texts.
    emit revisionChanged(++_revision);
}

QList<TextOverride> TranslationOverridesService::without(const QString &key, const QString &lang) const
{
    QList<TextOverride> kept;
    for (const TextOverride &row : _rows) {
        // A row goes only when both parts match: without("a", "de") keeps "a" in "en".
        if (row.key != key || row.lang != lang)
            kept.append(row);
    }
    return kept;
}

} // namespace kirt
