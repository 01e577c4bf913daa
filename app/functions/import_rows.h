#pragma once

// The pieces every import reader shares: the node row a table row becomes, cell access, the
// number and time readers, the id scheme and the parents-first order.

#include "functions/import_file.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <unordered_map>

class QJsonValue;

namespace kirt::import {

// A map by text for the ids and names of an import. Qt 6.4 hashes a QString with a keyed hash
// that costs far more than the rest of a lookup (some hundred nanoseconds); a large file makes
// several lookups per row, so the standard library's hash of the same code units is used.
template<typename T> class TextMap {
public:
    void reserve(qsizetype count) { _map.reserve(size_t(count)); }
    // Sets the value of key; a later value replaces an earlier one.
    void insert(const QString &key, T value) { _map.insert_or_assign(key, std::move(value)); }
    bool contains(const QString &key) const { return _map.find(key) != _map.end(); }
    // The value of key, or null when it has none.
    const T *find(const QString &key) const
    {
        const auto it = _map.find(key);
        return it == _map.end() ? nullptr : &it->second;
    }

private:
    struct Hash {
        size_t operator()(const QString &text) const noexcept
        {
            const auto *units = reinterpret_cast<const char16_t *>(text.constData());
            return std::hash<std::u16string_view> {}(std::u16string_view(units, size_t(text.size())));
        }
    };
    std::unordered_map<QString, T, Hash> _map;
};

// One imported record; RowWriter turns it into the node that every CSV reader produces.
struct Item {
    QString body;
    QDateTime time;
    std::optional<QDate> workOn;
    QString id;
    QString kind;
    QString status;
    qint64 sortOrder = 0;
    QString title;
    QString area;
    std::optional<QDateTime> completedAt;
    std::optional<QDate> deadline;
    QString deadlineTime;
    qint64 deferCount = 0;
    std::optional<qint64> estimateMin;
    bool hardStart = false;
    bool hold = false;
    std::optional<QString> parentId;
    std::optional<QString> projectId;
    qint64 stars = 0;
};

// Writes item nodes. The local forms of the times are kept: a large file holds few distinct
// days and stamps, and each conversion to local time costs more than the rest of a row.
class RowWriter {
public:
    Node write(const Item &item);

private:
    QDateTime local(const QDateTime &moment);
    std::optional<QDateTime> midnight(const std::optional<QDate> &day);

    QDateTime _lastMoment;
    QDateTime _lastLocal;
    QHash<QDate, QDateTime> _midnights;
};

// A table's header cells, trimmed and lower-cased, and the trimmed cells of its records.
QStringList lowered(const QStringList &row);
// The trimmed cell at index, or "" when there is none.
QString cellAt(const QStringList &row, qsizetype index);
// The index of the first of the words that the header holds, trying the words in order; -1
// when it holds none.
qsizetype findColumn(const QStringList &header, std::initializer_list<const char16_t *> words);
bool isTruthy(const QString &text);
// A spreadsheet runs a cell that begins with "=", "+", "-", "@", a tab or a carriage return as a
// formula; the CSV export puts an apostrophe in front of such a cell, and also in front of one
// that begins with an apostrophe, so that reading can take exactly one away again.
bool needsCsvTextMarker(QChar first);

// A whole number: an optional sign and decimal digits, or "0x" and hexadecimal digits.
std::optional<qint64> readWholeNumber(const QString &text);
// A date-time as the export writes it (ISO-8601, year of four to six digits); local without a
// zone. None for anything else.
std::optional<QDateTime> readImportDateTime(const QString &text);
// The trimmed text form of a JSON value; "" for none.
QString valueTextOf(const QJsonValue &value);

// "node-imp-", "project-imp-" or "tag-imp-" with the stamp and the running number.
QString itemId(const QString &stamp, qint64 n);
QString projectId(const QString &stamp, qint64 n);
QString tagId(const QString &stamp, qint64 n);
// The colour a new project without one of its own takes: the cycle of six by running number.
QString projectColor(qint64 n);
QJsonObject projectRow(const QString &id, const QString &name, const QString &color);

// Reorders the nodes so that every parent precedes its children. A parent that is not among the
// nodes, and every member of a parent cycle (with what hangs below it), loses its parent.
QList<Node> parentsFirst(QList<Node> items);
// The same for nodes whose parents are known by position: parent[i] is the position of the
// parent of items[i], or -1 when it has none among them. The nodes are reordered in place.
void parentsFirst(QList<Node> &items, const QList<qsizetype> &parent);

// The projects that table readers make by name, at first use.
class ProjectsByName {
public:
    explicit ProjectsByName(QString stamp) : _stamp(std::move(stamp)) { }
    // The id of the project of that exact name, made at its first use.
    QString idFor(const QString &name);
    const QList<QJsonObject> &rows() const { return _rows; }

private:
    QString _stamp;
    TextMap<QString> _ids;
    QList<QJsonObject> _rows;
};

// The data records a table reader takes (all records after the header that accept admits; the
// others are counted as skipped), and the item id that each record's own id will get: the id of
// the k-th taken record is itemId(stamp, k), and a later equal id wins.
struct TakenRecords {
    QList<const QStringList *> records;
    TextMap<QString> ids;
};

template<typename Accept, typename IdOf>
TakenRecords takeRecords(
    const QList<QStringList> &rows, const QString &stamp, qint64 &skipped, Accept accept, IdOf idOf)
{
    TakenRecords taken;
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList &row = rows[r];
        if (!accept(row)) {
            ++skipped;
            continue;
        }
        const QString id = idOf(row);
        if (!id.isEmpty())
            taken.ids.insert(id, itemId(stamp, taken.records.size()));
        taken.records.append(&row);
    }
    return taken;
}

ImportBundle errorBundle(const QString &source, const QString &key);

ImportBundle parseKirtCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp);
ImportBundle parseTodoistCsv(const QList<QStringList> &rows, const QStringList &header, const QString &fileName,
    const QDateTime &now, const QString &stamp);
ImportBundle parseTickTickCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp);
ImportBundle parseGenericCsv(
    const QList<QStringList> &rows, const QStringList &header, const QDateTime &now, const QString &stamp);

} // namespace kirt::import
