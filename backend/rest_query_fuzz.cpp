// Feeds arbitrary request texts to the REST query parser and the JSON body reader. The first
// byte picks the parser, the rest is the raw (percent-encoded) query or the body. A query that
// parses is written back in the canonical form (every part percent-encoded, every in-list
// element quoted) and must parse to the same query; a body that reads must be an object or an
// array that writes and reads back to the same value.
#include "rest_query.h"
#include "testing/fuzz_check.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;
using namespace kirt::backend;

using kirt::testing::check;

namespace {

// toPercentEncoding leaves just letters, digits and "-._~" bare, so an "&", "=", "+" or "," inside
// a name or value cannot be read as a separator.
QByteArray encode(const QString &text)
{
    return text.toUtf8().toPercentEncoding();
}

// The inverse of the prefix tests in readFilter: the two must agree to the dot for a written
// filter to parse back.
QString operatorPrefix(FilterOp op)
{
    switch (op) {
    case FilterOp::Eq:
        return u"eq."_s;
    case FilterOp::Lt:
        return u"lt."_s;
    case FilterOp::Lte:
        return u"lte."_s;
    case FilterOp::Gte:
        return u"gte."_s;
    case FilterOp::In:
        return u"in."_s;
    case FilterOp::Is:
        return u"is."_s;
    case FilterOp::NotIs:
        return u"not.is."_s;
    }
    // Reached for a value outside the enumeration. The switch has no default, so a compiler can
    // warn when a new operator is not handled here.
    return {};
}

QString quotedList(const QStringList &values)
{
    QStringList quoted;
    for (QString value : values) {
        // Backslashes must be doubled before quotes are escaped. The other way round, a quote
        // would first become \" and then \\", which reads as a backslash and the end of the
        // element.
        value.replace(u"\\"_s, u"\\\\"_s);
        value.replace(u"\""_s, u"\\\""_s);
        quoted.append(u'"' + value + u'"');
    }
    return u'(' + quoted.join(u',') + u')';
}

QByteArray writeQuery(const RestQuery &query)
{
    QList<QByteArray> pairs;
    const auto add
        = [&pairs](const QString &key, const QString &value) { pairs.append(encode(key) + '=' + encode(value)); };
    // An absent select stays absent, which parses to the same empty optional as "*".
    if (query.select)
        add(u"select"_s, query.select->join(u','));
    for (const RestFilter &filter : query.filters) {
        add(filter.column,
            operatorPrefix(filter.op) + (filter.op == FilterOp::In ? quotedList(filter.values) : filter.value));
    }
    // An empty "order=" is refused by the parser, so no terms means no parameter.
    if (!query.order.isEmpty()) {
        QStringList terms;
        for (const RestOrder &order : query.order) {
            // The direction is written even where the input left it out. "id" becomes "id.asc",
            // which parses to the same RestOrder because ascending is the default.
            QString term = order.column + (order.descending ? u".desc"_s : u".asc"_s);
            // A missing nulls modifier is kept missing, because an unset nullsFirst differs from
            // false in the comparison.
            if (order.nullsFirst)
                term += *order.nullsFirst ? u".nullsfirst"_s : u".nullslast"_s;
            terms.append(term);
        }
        add(u"order"_s, terms.join(u','));
    }
    if (query.limit)
        add(u"limit"_s, QString::number(*query.limit));
    if (query.offset)
        add(u"offset"_s, QString::number(*query.offset));
    if (query.onConflict)
        add(u"on_conflict"_s, query.onConflict->join(u','));
    if (query.columns)
        add(u"columns"_s, query.columns->join(u','));
    return pairs.join('&');
}

void checkQuery(QByteArrayView raw)
{
    RestQuery query;
    try {
        query = parseRestQuery(raw);
    } catch (const RestQueryError &) {
        // A refusal is a valid outcome for arbitrary input. Any other exception type leaves the
        // function and ends the run.
        return;
    }
    // Outside the try block on purpose of the check: a written query that the parser refuses
    // throws out of the target and counts as a failure.
    const RestQuery again = parseRestQuery(writeQuery(query));
    check(again.select == query.select);
    check(again.filters == query.filters);
    check(again.order == query.order);
    check(again.limit == query.limit && again.offset == query.offset);
    check(again.onConflict == query.onConflict && again.columns == query.columns);
}

void checkInList(QStringView text)
{
    QStringList values;
    try {
        values = parseInList(text);
    } catch (const RestQueryError &) {
        return;
    }
    // Compares values, not texts: "(a, b)" is written back as ("a","b") and must give the same two
    // elements.
    check(parseInList(quotedList(values)) == values);
}

void checkBody(QByteArrayView body)
{
    QJsonValue value;
    try {
        value = readJsonBody(body);
    } catch (const JsonBodyError &) {
        return;
    }
    check(value.isObject() || value.isArray());
    // QJsonDocument has separate constructors for objects and arrays, so the kind has to be picked
    // before writing.
    const QByteArray written = value.isObject() ? QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    check(readJsonBody(written) == value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Without this return an empty input would read data[0] out of bounds and size - 1 would wrap
    // around.
    if (size < 1)
        return 0;
    // The length is passed explicitly, so zero bytes in the input stay part of the text. The view
    // borrows the fuzzer's buffer for the length of this call.
    const QByteArrayView rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    // Maps any first byte to one of the three targets: byte 4 gives 1, the in-list reader.
    switch (data[0] % 3) {
    case 0:
        checkQuery(rest);
        break;
    case 1:
        // fromUtf8 puts replacement characters in place of malformed bytes, so the in-list reader
        // gets a valid string for any input.
        checkInList(QString::fromUtf8(rest));
        break;
    case 2:
        checkBody(rest);
        break;
    }
    return 0;
}
