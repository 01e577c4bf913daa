// Feeds arbitrary stored texts to the replay queue restore. A text either decodes or is
// refused as a whole with the row error; a queue that decodes encodes to a text that decodes
// to the same queue, and encoding is stable from then on. Queues are compared by their text:
// Qt's object comparison looks keys up by a search that can miss keys beyond the Basic
// Multilingual Plane, so it can call two equal payloads different.
#include "integrations/pending_writes_store.h"
#include "models/row_codec.h"
#include "testing/fuzz_check.h"

using kirt::testing::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QList<kirt::PersistedWrite> writes;
    try {
        writes = kirt::PendingWritesStore::decode(text);
    } catch (const kirt::RowTypeError &) {
        return 0;
    }
    const QString written = kirt::PendingWritesStore::encode(writes);
    const QList<kirt::PersistedWrite> again = kirt::PendingWritesStore::decode(written);
    check(again.size() == writes.size());
    check(kirt::PendingWritesStore::encode(again) == written);
    return 0;
}
