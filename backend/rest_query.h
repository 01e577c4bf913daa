#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace kirt::backend {

// The query-string forms of the REST table interface, parsed without knowing any table:
// the schema check and the SQL come later, from allow-listed names only. Plain functions
// without server state, so that fuzz targets can call them directly.

enum class FilterOp { Eq, Lt, Lte, Gte, In, Is, NotIs };

struct RestFilter {
    QString column;
    FilterOp op = FilterOp::Eq;
    // The operand of eq/lt/lte/gte; for is/not.is one of "null", "true", "false".
    QString value;
    // The unquoted elements of an in-list.
    QStringList values;
    friend bool operator==(const RestFilter &, const RestFilter &) = default;
};

struct RestOrder {
    QString column;
    bool descending = false;
    // None: the database's default for the direction (nulls last ascending, first descending).
    std::optional<bool> nullsFirst;
    friend bool operator==(const RestOrder &, const RestOrder &) = default;
};

struct RestQuery {
    // None for "*" or no select parameter: every visible column.
    std::optional<QStringList> select;
    QList<RestFilter> filters;
    QList<RestOrder> order;
    std::optional<qint64> limit;
    std::optional<qint64> offset;
    std::optional<QStringList> onConflict;
    std::optional<QStringList> columns;
};

// An unparsable select, filter, order or range; the server answers 400 "PGRST100".
class RestQueryError : public std::runtime_error {
public:
    explicit RestQueryError(const QString &message);
    const QString &message() const { return _message; }

private:
    QString _message;
};

// Reads a raw (percent-encoded) query text. Throws RestQueryError.
RestQuery parseRestQuery(QByteArrayView rawQuery);

// Reads the elements of an in-list "(a,"b,c",d)": double quotes protect commas, and inside
// them \" and \\ stand for the characters. Throws RestQueryError.
QStringList parseInList(QStringView text);

// A JSON request body that does not parse; the server answers 400 "PGRST102".
class JsonBodyError : public std::runtime_error {
public:
    explicit JsonBodyError(const QString &message);
    const QString &message() const { return _message; }

private:
    QString _message;
};

// Reads a JSON body: an object or an array (an empty body reads as an empty object).
// Throws JsonBodyError on anything else.
QJsonValue readJsonBody(QByteArrayView body);

} // namespace kirt::backend
