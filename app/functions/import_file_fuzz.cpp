// Feeds arbitrary bytes to the import reader, as a picked file of any format, both as bytes and
// as text. A file either reads or names why not, the same either way; every node it yields is a
// new node whose row reads back, and every parent comes before its children. The CSV records it
// reads are written back with every cell quoted and must read back to the same records.
#include "functions/import_file.h"
#include "models/node.h"
#include "models/row_codec.h"
#include "support/clock.h"
#include "testing/fuzz_check.h"

#include <QHash>
#include <QSet>

#include <cstdlib>

using namespace Qt::StringLiterals;

using kirt::testing::check;

namespace {

const QDateTime kNow(QDate(2025, 3, 5), QTime(9, 30), Qt::UTC);

// Rows without stamps are dated now: a clock that stands still lets two readings agree.
class StillClock final : public kirt::Clock {
public:
    QDateTime now() const override { return kNow.toLocalTime(); }
    qint64 epochMicros() const override { return kNow.toMSecsSinceEpoch() * 1000; }
    kirt::ClockTimer *createTimer(QObject *) override { std::abort(); }
};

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
    for (const kirt::Node &item : bundle.items) {
        // Every item is a new node of its own, dated, whose row the backend reads back.
        check(item.id.startsWith(u"node-imp-1741167000000-"_s) && !seen.contains(item.id));
        check(item.createdAt.isValid() && item.updatedAt.isValid() && item.touchedAt.isValid());
        try {
            const kirt::Node back = kirt::Node::fromJson(item.toJson());
            check(back.id == item.id && back.parentId == item.parentId);
        } catch (const kirt::RowTypeError &) {
            std::abort();
        }
        // A parent is an item of the bundle, placed before its child.
        check(!item.parentId || seen.contains(*item.parentId));
        seen.insert(item.id);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString content = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    static StillClock clock;
    kirt::Clock::setCurrent(&clock);
    const kirt::ImportBundle bundle = kirt::parseImportFile(content, u"Haus.csv"_s, kNow, u"1741167000000"_s);
    checkBundle(bundle);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    check(kirt::parseImportFile(bytes, u"Haus.csv"_s, kNow, u"1741167000000"_s) == bundle);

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
