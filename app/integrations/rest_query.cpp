/*
 * Builds requests for a PostgREST table endpoint and turns the replies into JSON rows. The chained
 * setters only collect state in the RestQuery; an operation such as fetch or update renders it
 * into an HttpRequest and hands that by value to a free coroutine in the unnamed namespace. Those
 * coroutines hold the request and a QPointer to the client, not the RestQuery, so a query built as
 * a temporary may be gone before the reply arrives. The paged reads copy the whole query instead,
 * since they set a new range for each page.
 */
#include "integrations/rest_query.h"

#include "integrations/backend_client.h"
#include "integrations/backend_errors.h"
#include "support/ordered_json.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Checked again for each request, because the client may be destroyed while a coroutine waits
// between two pages. The throw happens inside the calling coroutine and so reaches whoever awaits
// its task.
BackendClient &requireClient(const QPointer<BackendClient> &client)
{
    if (!client)
        throw BackendError(0, u"client_closed"_s, u"The backend client is gone"_s);
    return *client;
}

// A single object becomes an array of one row, so fetchRows can serve replies of either shape; any
// other JSON value gives no rows.
QJsonArray rowsOf(const HttpReply &reply)
{
    const QJsonValue json = reply.json();
    if (json.isArray())
        return json.toArray();
    if (json.isObject())
        return QJsonArray {json};
    return {};
}

QCoro::Task<QJsonArray> fetchRows(QPointer<BackendClient> client, HttpRequest request)
{
    const HttpReply reply = co_await requireClient(client).restCall(std::move(request));
    co_return rowsOf(reply);
}

QCoro::Task<void> sendWrite(QPointer<BackendClient> client, HttpRequest request)
{
    co_await requireClient(client).restCall(std::move(request));
}

QCoro::Task<std::optional<QJsonObject>> fetchAtMostOne(QPointer<BackendClient> client, HttpRequest request)
{
    const QJsonArray rows = co_await fetchRows(client, std::move(request));
    if (rows.isEmpty())
        co_return std::nullopt;
    if (rows.size() > 1)
        throw BackendError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
            u"The result contains "_s + QString::number(rows.size()) + u" rows"_s);
    co_return rows.first().toObject();
}

// Expects a request whose Accept header asks for a bare object, as fetchSingle and upsertSingle
// set it; a reply in array form throws even when it holds exactly one row.
QCoro::Task<QJsonObject> fetchOne(QPointer<BackendClient> client, HttpRequest request)
{
    const HttpReply reply = co_await requireClient(client).restCall(std::move(request));
    const QJsonValue json = reply.json();
    if (!json.isObject())
        throw BackendError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s);
    co_return json.toObject();
}

// Sends the read of one page; the request is on its way when this returns.
QCoro::Task<HttpReply> requestPage(const QPointer<BackendClient> &client, RestQuery &query, qint64 offset, qint64 size)
{
    // Both ends count: offset 1000 and size 1000 ask for rows 1000 to 1999. This overwrites any
    // range or limit the query had before.
    query.range(offset, offset + size - 1);
    return requireClient(client).restCall(query.readRequest());
}

// Reads the pages one after another; readPage reads one reply and answers its row count.
QCoro::Task<void> readPages(
    QPointer<BackendClient> client, RestQuery query, qint64 pageSize, std::function<qsizetype(const HttpReply &)> readPage)
{
    // With pageSize 1000 and 2500 rows, the pages hold 1000, 1000 and 500 rows and the third ends
    // the loop; with exactly 2000 rows a third, empty page ends it.
    QCoro::Task<HttpReply> pending = requestPage(client, query, 0, pageSize);
    for (qint64 offset = 0;; offset += pageSize) {
        const HttpReply reply = co_await std::move(pending);
        // A full page means that another one follows. It is asked for before this one is read,
        // so that the server writes the next page while this one is parsed.
        std::optional<QCoro::Task<HttpReply>> next;
        // The count from the header is preferred; without it the elements of the body are counted.
        // This count only decides whether to ask ahead, while the count from readPage decides
        // whether to stop.
        const std::optional<qsizetype> announced = rowsInContentRange(reply.contentRange);
        if ((announced ? *announced : countJsonArrayElements(reply.body)) >= pageSize)
            next.emplace(requestPage(client, query, offset + pageSize, pageSize));
        // A request sent for a page that turns out not to exist finishes on its own.
        if (readPage(reply) < pageSize)
            break;
        // Reached when readPage counted a full page although the count above came out short; the
        // next page is then asked for only now.
        if (!next)
            next.emplace(requestPage(client, query, offset + pageSize, pageSize));
        pending = std::move(*next);
    }
}

QCoro::Task<QJsonArray> fetchPages(QPointer<BackendClient> client, RestQuery query, qint64 pageSize)
{
    QJsonArray all;
    std::function<qsizetype(const HttpReply &)> readPage = [&all](const HttpReply &reply) {
        const QJsonArray page = rowsOf(reply);
        for (const QJsonValue &row : page)
            all.append(row);
        return page.size();
    };
    co_await readPages(client, std::move(query), pageSize, std::move(readPage));
    co_return all;
}

} // namespace

QString filterValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return value.toBool() ? u"true"_s : u"false"_s;
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // toInteger answers 0 for a fraction, so 2.5 fails the test and goes to formatJsonReal,
        // while 3.0 is sent as 3. A large number held as an integer, such as 9007199254740993, is
        // rounded alike on both sides and then printed with all its digits.
        if (number == double(value.toInteger()))
            return QString::number(value.toInteger());
        return formatJsonReal(number);
    }
    case QJsonValue::String:
        return value.toString();
    default:
        return u"null"_s;
    }
}

QString inListText(const QStringList &values)
{
    QString text = u"("_s;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            text += u',';
        QString value = values[i];
        // Backslashes go first; the other way round, the backslash put before a quote would be
        // doubled in turn. The value a"b becomes "a\"b" in the list.
        value.replace(u'\\', u"\\\\"_s).replace(u'"', u"\\\""_s);
        text += u'"' + value + u'"';
    }
    return text + u')';
}

RestQuery::RestQuery(BackendClient *client, QString table) : _client(client), _table(std::move(table))
{ }

RestQuery &RestQuery::select(const QString &columns)
{
    _select = columns;
    return *this;
}

RestQuery &RestQuery::filter(const QString &column, const QString &condition)
{
    _filters.append({column, condition});
    return *this;
}

RestQuery &RestQuery::eq(const QString &column, const QJsonValue &value)
{
    return filter(column, u"eq."_s + filterValueText(value));
}

RestQuery &RestQuery::gte(const QString &column, const QJsonValue &value)
{
    return filter(column, u"gte."_s + filterValueText(value));
}

RestQuery &RestQuery::lte(const QString &column, const QJsonValue &value)
{
    return filter(column, u"lte."_s + filterValueText(value));
}

RestQuery &RestQuery::lt(const QString &column, const QJsonValue &value)
{
    return filter(column, u"lt."_s + filterValueText(value));
}

RestQuery &RestQuery::in(const QString &column, const QStringList &values)
{
    return filter(column, u"in."_s + inListText(values));
}

RestQuery &RestQuery::isNull(const QString &column)
{
    return filter(column, u"is.null"_s);
}

RestQuery &RestQuery::notNull(const QString &column)
{
    return filter(column, u"not.is.null"_s);
}

// Sort keys add up in call order: a later column decides only between rows equal in the earlier
// ones.
RestQuery &RestQuery::order(const QString &column, bool ascending, Nulls nulls)
{
    _order.append(
        column + (ascending ? u".asc"_s : u".desc"_s) + (nulls == Nulls::Last ? u".nullslast"_s : u".nullsfirst"_s));
    return *this;
}

RestQuery &RestQuery::range(qint64 from, qint64 to)
{
    _offset = from;
    // Rows 20 to 29 give limit 10; a range whose end lies before its start gives 0 rather than a
    // negative limit.
    _limit = std::max<qint64>(0, to - from + 1);
    return *this;
}

RestQuery &RestQuery::limit(qint64 count)
{
    _limit = count;
    return *this;
}

QString RestQuery::queryString(bool withSelect) const
{
    QStringList parts;
    if (withSelect)
        parts.append(u"select="_s + encodeQueryValue(_select));
    for (const auto &[column, condition] : _filters)
        parts.append(encodeQueryValue(column) + u'=' + encodeQueryValue(condition));
    if (withSelect && !_order.isEmpty())
        parts.append(u"order="_s + encodeQueryValue(_order.join(u',')));
    if (withSelect && _offset)
        parts.append(u"offset="_s + QString::number(*_offset));
    if (withSelect && _limit)
        parts.append(u"limit="_s + QString::number(*_limit));
    return parts.join(u'&');
}

QString RestQuery::tablePath() const
{
    return u"/rest/v1/"_s + encodeQueryValue(_table);
}

HttpRequest RestQuery::readRequest() const
{
    HttpRequest request;
    request.method = "GET";
    request.path = tablePath();
    request.query = queryString(true);
    return request;
}

HttpRequest RestQuery::upsertRequest(const QJsonValue &rows, const UpsertOptions &options) const
{
    QString query = queryString(false);
    if (!options.onConflict.isEmpty())
        query = (query.isEmpty() ? QString() : query + u'&') + u"on_conflict="_s + encodeQueryValue(options.onConflict);
    HttpRequest request = HttpRequest::json("POST", tablePath(), rows, query);
    QByteArray prefer = options.ignoreDuplicates ? "resolution=ignore-duplicates" : "resolution=merge-duplicates";
    prefer += options.returnRows ? ",return=representation" : ",return=minimal";
    request.headers.emplaceBack("Prefer", prefer);
    return request;
}

QCoro::Task<QJsonArray> RestQuery::fetch() const
{
    return fetchRows(_client, readRequest());
}

QCoro::Task<QJsonArray> RestQuery::fetchAllPages(qint64 pageSize) const
{
    // The query is copied, so paging leaves the caller's range alone. A page size below 1 is
    // raised to 1, as with 0 no page could count as short and the loop would not end.
    return fetchPages(_client, *this, std::max<qint64>(1, pageSize));
}

QCoro::Task<void> RestQuery::fetchAllPageTexts(std::function<qsizetype(const QByteArray &)> readPage, qint64 pageSize) const
{
    return readPages(_client, *this, std::max<qint64>(1, pageSize),
        [readPage = std::move(readPage)](const HttpReply &reply) { return readPage(reply.body); });
}

QCoro::Task<std::optional<QJsonObject>> RestQuery::fetchMaybeSingle() const
{
    return fetchAtMostOne(_client, readRequest());
}

QCoro::Task<QJsonObject> RestQuery::fetchSingle() const
{
    HttpRequest request = readRequest();
    request.headers.emplaceBack("Accept", "application/vnd.pgrst.object+json");
    return fetchOne(_client, std::move(request));
}

QCoro::Task<void> RestQuery::insert(const QJsonValue &rows) const
{
    HttpRequest request = HttpRequest::json("POST", tablePath(), rows);
    request.headers.emplaceBack("Prefer", "return=minimal");
    return sendWrite(_client, std::move(request));
}

QCoro::Task<QJsonArray> RestQuery::insertReturning(const QJsonValue &rows) const
{
    HttpRequest request = HttpRequest::json("POST", tablePath(), rows);
    request.headers.emplaceBack("Prefer", "return=representation");
    return fetchRows(_client, std::move(request));
}

QCoro::Task<QJsonArray> RestQuery::upsert(const QJsonValue &rows, const UpsertOptions &options) const
{
    return fetchRows(_client, upsertRequest(rows, options));
}

QCoro::Task<QJsonObject> RestQuery::upsertSingle(const QJsonObject &row, const UpsertOptions &options) const
{
    // Forced on because fetchOne needs the stored row as an object; return=minimal would bring
    // none back and make it throw.
    UpsertOptions returning = options;
    returning.returnRows = true;
    HttpRequest request = upsertRequest(row, returning);
    request.headers.emplaceBack("Accept", "application/vnd.pgrst.object+json");
    return fetchOne(_client, std::move(request));
}

// The filters are all that narrows this write, so with none set it addresses the whole table; the
// same holds for remove.
QCoro::Task<void> RestQuery::update(const QJsonObject &changes) const
{
    HttpRequest request = HttpRequest::json("PATCH", tablePath(), changes, queryString(false));
    request.headers.emplaceBack("Prefer", "return=minimal");
    return sendWrite(_client, std::move(request));
}

QCoro::Task<void> RestQuery::remove() const
{
    HttpRequest request;
    request.method = "DELETE";
    request.path = tablePath();
    request.query = queryString(false);
    return sendWrite(_client, std::move(request));
}

} // namespace kirt
