#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kirt {

// The stored form of one pending write: enough to rebuild and replay it after a restart.
// Its JSON object has the keys "id", "kind" and "payload", in that order, and "user_id" (the
// user the write belongs to) after them when known.
struct PersistedWrite {
    QString id;
    QString kind;
    QJsonObject payload;
    QString userId;

    QJsonObject toJson() const;
    // Throws RowTypeError unless "id" and "kind" are texts and "payload" an object.
    static PersistedWrite fromJson(const QJsonObject &json);

    friend bool operator==(const PersistedWrite &, const PersistedWrite &) = default;
};

// The replay queue in the device store, under "offline_pending_writes_v1": a compact JSON
// array of PersistedWrite objects in queue order ("[]" when empty).
class PendingWritesStore {
public:
    static const QString storageKey;

    // Stores the list; the device store writes it to disk without the caller waiting.
    // Errors (no device store) are swallowed.
    static void saveAll(const QList<PersistedWrite> &writes);
    // The stored list; empty when nothing or something unreadable is stored (the whole
    // stored queue is then ignored).
    static QList<PersistedWrite> loadAll();

    // The stored text of a list, and the list of a stored text (throws on anything
    // unreadable).
    static QString encode(const QList<PersistedWrite> &writes);
    static QList<PersistedWrite> decode(const QString &text);
};

} // namespace kirt
