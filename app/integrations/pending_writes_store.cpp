/*
 * Turns the queue of pending writes into JSON text and back, and keeps that text under one key of
 * the device store. saveAll() replaces the whole stored queue with what encode() makes of the
 * list, and loadAll() hands the text to decode(), which checks each item through
 * PersistedWrite::fromJson(). The conversions throw on bad input, while the two store functions
 * turn such errors into a warning.
 */
#include "integrations/pending_writes_store.h"

#include "models/row_codec.h"
#include "support/device_store.h"
#include "support/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace kirt {

const QString PendingWritesStore::storageKey = u"offline_pending_writes_v1"_s;

// encode() does not call this but writes the same fields itself, so a new field belongs in both
// places and in fromJson().
QJsonObject PersistedWrite::toJson() const
{
    QJsonObject json {{u"id"_s, id}, {u"kind"_s, kind}, {u"payload"_s, payload}};
    if (!userId.isEmpty())
        json.insert(u"user_id"_s, userId);
    return json;
}

PersistedWrite PersistedWrite::fromJson(const QJsonObject &json)
{
    PersistedWrite write;
    write.id = row::requiredText(json, u"id"_s);
    write.kind = row::requiredText(json, u"kind"_s);
    const QJsonValue payload = json.value(u"payload"_s);
    // A missing payload is refused here as well, while an empty object is accepted.
    if (!payload.isObject())
        throw RowTypeError(u"payload"_s, u"object"_s);
    write.payload = payload.toObject();
    // Absent reads as empty, and empty is left out when writing, so an unknown user survives the
    // round trip.
    write.userId = row::text(json, u"user_id"_s).value_or(QString());
    return write;
}

QString PendingWritesStore::encode(const QList<PersistedWrite> &writes)
{
    OrderedJson array = OrderedJson::array();
    for (const PersistedWrite &write : writes) {
        OrderedJson item = OrderedJson::object();
        item.insert(u"id"_s, write.id);
        item.insert(u"kind"_s, write.kind);
        item.insert(u"payload"_s, OrderedJson::fromJson(write.payload));
        if (!write.userId.isEmpty())
            item.insert(u"user_id"_s, write.userId);
        array.append(std::move(item));
    }
    return array.toJsonText();
}

QList<PersistedWrite> PendingWritesStore::decode(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw RowTypeError(storageKey, u"JSON array"_s);
    QList<PersistedWrite> writes;
    for (const QJsonValue &item : document.array()) {
        // One bad item refuses the whole text; no shortened queue is returned.
        if (!item.isObject())
            throw RowTypeError(storageKey, u"array of objects"_s);
        writes.append(PersistedWrite::fromJson(item.toObject()));
    }
    return writes;
}

void PendingWritesStore::saveAll(const QList<PersistedWrite> &writes)
{
    try {
        sharedPrefs().setString(storageKey, encode(writes));
    } catch (const std::exception &error) {
        qWarning("PendingWritesStore.saveAll: %s", error.what());
    }
}

QList<PersistedWrite> PendingWritesStore::loadAll()
{
    try {
        const std::optional<QString> text = sharedPrefs().getString(storageKey);
        // An empty text is not valid JSON, so it is answered here as an empty queue, without the
        // warning.
        if (!text || text->isEmpty())
            return {};
        return decode(*text);
    } catch (const std::exception &error) {
        qWarning("PendingWritesStore.loadAll: %s", error.what());
        // The unreadable text stays in the store until the next saveAll() overwrites it.
        return {};
    }
}

} // namespace kirt
