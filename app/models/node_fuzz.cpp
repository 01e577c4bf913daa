// Feeds arbitrary JSON to the node row reader. A row that reads must write a row that reads
// back to the same written row.
#include "models/node.h"
#include "models/row_codec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstdlib>

namespace {

void readRow(const QJsonObject &row)
{
    kirt::Node node;
    try {
        node = kirt::Node::fromJson(row);
    } catch (const kirt::RowTypeError &) {
        return;
    }
    const QJsonObject written = node.toJson();
    const QJsonObject rewritten = kirt::Node::fromJson(written).toJson();
    if (rewritten != written)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (doc.isObject()) {
        readRow(doc.object());
    } else if (doc.isArray()) {
        for (const QJsonValue &item : doc.array())
            readRow(item.toObject());
    }
    return 0;
}
