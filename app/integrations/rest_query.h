#pragma once

#include "integrations/http_exchange.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace QCoro {
template<typename T> class Task;
}

namespace kirt {

class BackendClient;

// How an upsert treats a row whose conflict key exists, and what it answers.
struct UpsertOptions {
    QString onConflict;            // "c1,c2"; empty: the primary key
    bool ignoreDuplicates = false; // keep the stored row instead of merging into it
    bool returnRows = false;       // answer the stored rows
};

// One request on a backend table, built up step by step and sent by one of the operations at
// the end (fetch, insert, upsert, update, remove):
//     client.from(u"nodes"_s).select(u"*"_s).eq(u"workspace_id"_s, ws)
//         .order(u"sort_order"_s).order(u"created_at"_s).fetchAllPages();
// Filter values are sent percent-encoded, and the values of an "in" list quoted, so no value
// can change which rows a filter selects.
class RestQuery {
public:
    enum class Nulls { First, Last };

    RestQuery(BackendClient *client, QString table);

    RestQuery &select(const QString &columns);
    // Comparisons: booleans as true/false, numbers in decimal, texts as they are.
    RestQuery &eq(const QString &column, const QJsonValue &value);
    RestQuery &gte(const QString &column, const QJsonValue &value);
    RestQuery &lte(const QString &column, const QJsonValue &value);
    RestQuery &lt(const QString &column, const QJsonValue &value);
    RestQuery &in(const QString &column, const QStringList &values);
    RestQuery &isNull(const QString &column);
    RestQuery &notNull(const QString &column);
    RestQuery &order(const QString &column, bool ascending = true, Nulls nulls = Nulls::Last);
    // Rows from..to, both counted from 0 (offset from, limit to - from + 1).
    RestQuery &range(qint64 from, qint64 to);
    RestQuery &limit(qint64 count);

    const QString &table() const { return _table; }
    // The encoded query string of the filters, order and range (and select, for reads).
    QString queryString(bool withSelect) const;

    // Every matching row.
    QCoro::Task<QJsonArray> fetch() const;
    // Every matching row, read in pages of pageSize until a short page.
    QCoro::Task<QJsonArray> fetchAllPages(qint64 pageSize = 1000) const;
    // The same pages as their JSON text, each handed to readPage as it arrives, while the next
    // one is already on its way; readPage answers the number of rows the page held, which tells
    // whether another follows. For large reads that go straight into records.
    QCoro::Task<void> fetchAllPageTexts(std::function<qsizetype(const QByteArray &)> readPage, qint64 pageSize = 1000) const;
    // At most one row: none for no row; two or more fail with "PGRST116".
    QCoro::Task<std::optional<QJsonObject>> fetchMaybeSingle() const;
    // Exactly one row, else the backend's "PGRST116".
    QCoro::Task<QJsonObject> fetchSingle() const;

    // Writes: rows is an object or an array of objects.
    QCoro::Task<void> insert(const QJsonValue &rows) const;
    QCoro::Task<QJsonArray> insertReturning(const QJsonValue &rows) const;
    // Answers the stored rows when options.returnRows is set, else an empty array.
    QCoro::Task<QJsonArray> upsert(const QJsonValue &rows, const UpsertOptions &options = {}) const;
    // One row upserted and read back as stored (server defaults and fills included).
    QCoro::Task<QJsonObject> upsertSingle(const QJsonObject &row, const UpsertOptions &options = {}) const;
    // Changes the given columns of the rows the filters select.
    QCoro::Task<void> update(const QJsonObject &changes) const;
    // Deletes the rows the filters select.
    QCoro::Task<void> remove() const;

    // The requests the operations send, for tests and tools.
    HttpRequest readRequest() const;
    HttpRequest upsertRequest(const QJsonValue &rows, const UpsertOptions &options) const;

private:
    RestQuery &filter(const QString &column, const QString &condition);
    QString tablePath() const;

    QPointer<BackendClient> _client;
    QString _table;
    QString _select = QStringLiteral("*");
    QList<std::pair<QString, QString>> _filters;
    QStringList _order;
    std::optional<qint64> _offset;
    std::optional<qint64> _limit;
};

// The text a filter compares with: booleans true/false, whole numbers without fraction.
QString filterValueText(const QJsonValue &value);
// An "in" list: each value in double quotes with '\' and '"' escaped, joined by commas.
QString inListText(const QStringList &values);

} // namespace kirt
