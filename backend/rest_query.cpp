/*
 * Turns the raw query text and the JSON body of a table request into plain values, or throws.
 * parseRestQuery splits the text into pairs, decodes them, hands the reserved keys to their own
 * readers and takes any other key as the column of a filter. The size bounds are checked at the
 * end, on the finished RestQuery. parseInList serves both the "in." filter and the "columns"
 * parameter, so the two share one set of quoting rules. No state is kept between calls.
 */
#include "rest_query.h"

#include "http_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

using namespace Qt::StringLiterals;

namespace kirt::backend {

// The text is held twice: as UTF-8 in the base class for what(), and as a QString for message().
RestQueryError::RestQueryError(const QString &message) : std::runtime_error(message.toStdString()), _message(message)
{ }

// Shares no base with RestQueryError below std::runtime_error, so a handler for one does not catch
// the other.
JsonBodyError::JsonBodyError(const QString &message) : std::runtime_error(message.toStdString()), _message(message)
{ }

namespace {

// Bounds on the size of one statement: every distinct query shape is compiled and kept for a
// while, so a query string must not be able to make one arbitrarily large. The app sends
// in-lists of at most 80 ids and select lists of at most the columns of one table.
constexpr qsizetype maxInListValues = 1000;
// The bounds are inclusive: 200 select items pass, 201 are refused.
constexpr qsizetype maxSelectItems = 200;
constexpr qsizetype maxFilters = 100;
constexpr qsizetype maxOrderTerms = 20;

qint64 readCount(const QString &name, const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    // toLongLong reports overflow through ok but accepts a leading plus, so "+5" needs a test of
    // its own.
    if (!ok || value < 0 || text.trimmed().startsWith(u'+'))
        throw RestQueryError(u"\"%1\" must be a non-negative integer"_s.arg(name));
    return value;
}

QStringList readNameList(const QString &name, const QString &text)
{
    QStringList names;
    // Splitting an empty text gives one empty part, so "select=" is refused just like "a,,b".
    for (const QString &part : text.split(u',')) {
        const QString trimmed = part.trimmed();
        if (trimmed.isEmpty())
            throw RestQueryError(u"empty name in \"%1\""_s.arg(name));
        names.append(trimmed);
    }
    return names;
}

// The column set of a bulk insert: names bare or in double quotes, as clients quote them.
QStringList readColumnList(const QString &text)
{
    // The added parentheses let the in-list reader do the unquoting: "id","a,b" becomes the two
    // names id and a,b.
    QStringList names = parseInList(QString(u'(' + text + u')'));
    // An in-list may be empty or hold empty elements, a column list may not. A null QString equals
    // an empty one, so contains() finds both.
    if (names.isEmpty() || names.contains(QString()))
        throw RestQueryError(u"empty name in \"columns\""_s);
    return names;
}

std::optional<QStringList> readSelect(const QString &text)
{
    const QStringList names = readNameList(u"select"_s, text);
    // A lone star means no restriction. Next to other names, as in "id,*", it is refused below.
    if (names.size() == 1 && names.first() == u"*")
        return std::nullopt;
    for (const QString &column : names) {
        // Renames, casts and embedded resources are forms this server does not speak.
        if (column == u"*" || column.contains(u'(') || column.contains(u':'))
            throw RestQueryError(u"unsupported select item \"%1\""_s.arg(column));
    }
    return names;
}

QList<RestOrder> readOrder(const QString &text)
{
    QList<RestOrder> order;
    for (const QString &term : readNameList(u"order"_s, text)) {
        const QStringList parts = term.split(u'.');
        RestOrder item;
        item.column = parts.first();
        // Modifiers may come in any order, and a later one overrides an earlier one of its kind:
        // "id.asc.desc" sorts descending.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString &modifier = parts.at(i);
            if (modifier == u"asc")
                item.descending = false;
            else if (modifier == u"desc")
                item.descending = true;
            else if (modifier == u"nullsfirst")
                item.nullsFirst = true;
            else if (modifier == u"nullslast")
                item.nullsFirst = false;
            else
                throw RestQueryError(u"unknown order modifier \"%1\""_s.arg(modifier));
        }
        // Reached by a term such as ".desc", which is not empty itself but has nothing before its
        // first dot.
        if (item.column.isEmpty())
            throw RestQueryError(u"empty order column"_s);
        order.append(item);
    }
    return order;
}

RestFilter readFilter(const QString &column, const QString &text)
{
    RestFilter filter;
    filter.column = column;
    QStringView rest(text);
    // Consumes the prefix on a match and leaves the text alone otherwise, so the tests below can
    // be chained.
    const auto take = [&rest](QStringView prefix) {
        if (!rest.startsWith(prefix))
            return false;
        rest = rest.sliced(prefix.size());
        return true;
    };
    // The dot belongs to each prefix: "lte.5" cannot match "lt.", and "eq" without a dot matches
    // nothing. What follows the prefix is kept whole, so "eq.a.b" compares with "a.b".
    if (take(u"eq."))
        filter.op = FilterOp::Eq;
    else if (take(u"lte."))
        filter.op = FilterOp::Lte;
    else if (take(u"lt."))
        filter.op = FilterOp::Lt;
    else if (take(u"gte."))
        filter.op = FilterOp::Gte;
    else if (take(u"in.")) {
        filter.op = FilterOp::In;
        // An in-list fills values and leaves value empty. The size bound in parseRestQuery counts
        // on values being empty for the other operators.
        filter.values = parseInList(rest);
        return filter;
    } else if (take(u"is."))
        filter.op = FilterOp::Is;
    else if (take(u"not.is."))
        filter.op = FilterOp::NotIs;
    else
        throw RestQueryError(u"unknown operator in filter on \"%1\""_s.arg(column));
    filter.value = rest.toString();
    if ((filter.op == FilterOp::Is || filter.op == FilterOp::NotIs) && filter.value != u"null"
        && filter.value != u"true" && filter.value != u"false")
        throw RestQueryError(u"\"is\" takes null, true or false"_s);
    return filter;
}

} // namespace

QStringList parseInList(QStringView text)
{
    if (!text.startsWith(u'(') || !text.endsWith(u')'))
        throw RestQueryError(u"an in-list must be enclosed in parentheses"_s);
    // Both tests above passed, so the text has at least two characters and the length cannot be
    // negative.
    const QStringView inner = text.sliced(1, text.size() - 2);
    QStringList values;
    // "()" is a list without elements. Without this return the loop would add one empty element.
    if (inner.trimmed().isEmpty())
        return values;
    qsizetype i = 0;
    const qsizetype n = inner.size();
    while (true) {
        while (i < n && inner.at(i) == u' ')
            ++i;
        QString value;
        if (i < n && inner.at(i) == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar c = inner.at(i++);
                // A backslash takes the next character as it is, whatever it is. As the last
                // character it is kept as a plain backslash.
                if (c == u'\\' && i < n) {
                    value.append(inner.at(i++));
                } else if (c == u'"') {
                    closed = true;
                    break;
                } else {
                    value.append(c);
                }
            }
            if (!closed)
                throw RestQueryError(u"unterminated quote in an in-list"_s);
            while (i < n && inner.at(i) == u' ')
                ++i;
            if (i < n && inner.at(i) != u',')
                throw RestQueryError(u"text after a quoted in-list element"_s);
        } else {
            const qsizetype start = i;
            while (i < n && inner.at(i) != u',') {
                if (inner.at(i) == u'"')
                    throw RestQueryError(u"stray quote in an in-list"_s);
                ++i;
            }
            // Blanks around a bare element are dropped, while those inside quotes stay part of the
            // value.
            value = inner.sliced(start, i - start).trimmed().toString();
        }
        values.append(value);
        // The end is tested after the append, so "(a,)" gives "a" and an empty element.
        if (i >= n)
            break;
        ++i; // the comma
    }
    return values;
}

RestQuery parseRestQuery(QByteArrayView rawQuery)
{
    RestQuery query;
    if (rawQuery.isEmpty())
        return query;
    // Splitting comes before decoding, so an encoded "%26" stays inside its value. The list made
    // by split owns its parts and lives as long as the loop, which keeps the views valid.
    for (QByteArrayView pair : QByteArray(rawQuery.toByteArray()).split('&')) {
        if (pair.isEmpty())
            continue;
        // The first "=" separates: "a=eq.b=c" is the key "a" with the value "eq.b=c".
        const qsizetype eq = pair.indexOf('=');
        const QString key = decodeQueryPart(eq < 0 ? pair : pair.first(eq));
        const QString value = eq < 0 ? QString() : decodeQueryPart(pair.sliced(eq + 1));
        if (key.isEmpty())
            throw RestQueryError(u"empty parameter name"_s);
        // A repeated reserved key replaces the earlier one, whereas filters add up, so
        // "day=gte.X&day=lt.Y" keeps both ends of a range.
        if (key == u"select")
            query.select = readSelect(value);
        else if (key == u"order")
            query.order = readOrder(value);
        else if (key == u"limit")
            query.limit = readCount(key, value);
        else if (key == u"offset")
            query.offset = readCount(key, value);
        else if (key == u"on_conflict")
            query.onConflict = readNameList(key, value);
        else if (key == u"columns")
            query.columns = readColumnList(value);
        else
            query.filters.append(readFilter(key, value));
    }
    // The bound holds for the sum: two in-lists of 600 values make 1200 and are refused, though
    // either would pass alone.
    qsizetype inValues = 0;
    for (const RestFilter &filter : query.filters)
        inValues += filter.values.size();
    if (inValues > maxInListValues)
        throw RestQueryError(u"in-lists may hold at most %1 values in all"_s.arg(maxInListValues));
    if (query.select && query.select->size() > maxSelectItems)
        throw RestQueryError(u"a select list may name at most %1 columns"_s.arg(maxSelectItems));
    if (query.filters.size() > maxFilters)
        throw RestQueryError(u"at most %1 filters per request"_s.arg(maxFilters));
    if (query.order.size() > maxOrderTerms)
        throw RestQueryError(u"at most %1 order terms per request"_s.arg(maxOrderTerms));
    return query;
}

QJsonValue readJsonBody(QByteArrayView body)
{
    // Qt's parser reports an error for empty input, so a request without a body has to be answered
    // before it.
    if (body.trimmed().isEmpty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonBodyError(u"Empty or invalid json: %1 at offset %2"_s.arg(error.errorString()).arg(error.offset));
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    throw JsonBodyError(u"the body must be a JSON object or array"_s);
}

} // namespace kirt::backend
