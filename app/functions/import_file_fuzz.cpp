// Feeds arbitrary bytes to the import reader, as a picked file of any format. A file either
// reads or names why not; every node row it yields reads as a node, and every parent comes
// before its children. The CSV records it reads are written back with every cell quoted and
// must read back to the same records.
#include "functions/import_file.h"
#include "models/node.h"
#include "models/row_codec.h"
#include "testing/fuzz_check.h"

#include <QHash>
#include <QSet>

#include <cstdlib>

using namespace Qt::StringLiterals;

using kirt::testing::check;

namespace {

QString writeCsv(const QList<QStringList> &rows)
{
    QString out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (QString cell : row)
            cells.append(u'"' + cell.replace(u"\""_s, u"\"\""_s) + u'"');
        out += cells.join(u',') + u"\r\n"_s;
    }
    return out;
}

void checkBundle(const kirt::ImportBundle &bundle)
{
    if (bundle.errorKey) {
        check(bundle.items.isEmpty() && bundle.projects.isEmpty() && bundle.tags.isEmpty() && bundle.links.isEmpty());
        check(bundle.errorKey->startsWith(u"import_"));
        return;
    }
    check(bundle.skipped >= 0);
    QSet<QString> seen;
    QSet<QString> all;
    for (const QJsonObject &item : bundle.items)
        all.insert(item.value(u"id"_s).toString());
    for (const QJsonObject &item : bundle.items) {
        try {
            kirt::Node::fromJson(item);
        } catch (const kirt::RowTypeError &) {
            std::abort();
        }
        const QString parent = item.value(u"parent_id"_s).toString();
        check(parent.isEmpty() || !all.contains(parent) || seen.contains(parent));
        seen.insert(item.value(u"id"_s).toString());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString content = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QDateTime now(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);
    checkBundle(kirt::parseImportFile(content, u"Haus.csv"_s, now, u"1741167000000"_s));

    const QList<QStringList> rows = kirt::parseCsvRows(content);
    check(kirt::parseCsvRows(writeCsv(rows)) == rows);
    for (const QStringList &row : rows) {
        if (!row.isEmpty()) {
            if (const auto day = kirt::importDate(row.first()))
                check(day->isValid() && day->year() >= 1970);
        }
    }
    kirt::importProjectNameFromFile(content.left(200));
    return 0;
}
