/*
 * Serves a table endpoint in the manner of PostgREST on top of SQLite. handleRestTable finds the
 * table, turns away callers without a user except for public reads, parses the query and passes on
 * by HTTP method. Reads build one SELECT and write the rows straight into the reply. Writes check
 * the payload first, then find their rows inside a transaction, using the same scope conditions
 * that confine reads, narrowed where a table lets members change only their own rows. Names in the
 * SQL come from the schema, while values from the request are bound, never put into the text.
 */
#include "rest_handler.h"

#include "backend_context.h"
#include "crypto.h"
#include "json_rows.h"
#include "registries.h"
#include "rest_query.h"
#include "row_values.h"
#include "schema.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

const QString objectMediaType = u"application/vnd.pgrst.object+json"_s;
// Rows of one upsert written in one transaction; a longer body takes several.
constexpr qsizetype rowsPerWriteStep = 100;

struct Preferences {
    bool representation = false;
    // "count=exact", "planned" or "estimated": the total of matching rows in Content-Range.
    bool count = false;
    enum class Resolution { None, Merge, Ignore } resolution = Resolution::None;
};

Preferences readPreferences(const HttpRequest &request)
{
    Preferences prefs;
    const QString header = QString::fromUtf8(request.header("prefer"));
    // Tokens match whole and case-sensitively after trimming, and unknown ones are passed over.
    // "return=representation, count=exact" sets two flags; of two resolution tokens the later one
    // wins.
    for (const QString &token : header.split(u',', Qt::SkipEmptyParts)) {
        const QString item = token.trimmed();
        if (item == u"return=representation")
            prefs.representation = true;
        else if (item == u"count=exact" || item == u"count=planned" || item == u"count=estimated")
            prefs.count = true;
        else if (item == u"resolution=merge-duplicates")
            prefs.resolution = Preferences::Resolution::Merge;
        else if (item == u"resolution=ignore-duplicates")
            prefs.resolution = Preferences::Resolution::Ignore;
    }
    return prefs;
}

bool wantsObject(const HttpRequest &request)
{
    return QString::fromUtf8(request.header("accept")).contains(objectMediaType);
}

// A piece of SQL built from allow-listed names, with its bound values.
struct Sql {
    // The conditions hold positional marks, so binds must follow the order of the marks in the
    // final text. add keeps both in step; a caller that adds marks after the WHERE must append
    // their values after those of all conditions.
    QStringList conditions;
    QVariantList binds;
    void add(const QString &condition, const QVariantList &values = {})
    {
        conditions.append(condition);
        binds.append(values);
    }
    // Without conditions the text is 1, true for each row, so that WHERE stays valid SQL.
    QString where() const { return conditions.isEmpty() ? u"1"_s : conditions.join(u" AND "); }
};

// Membership as a correlated lookup on the (workspace_id, user_id) key: an IN over a
// subquery would build a temporary table on every request.
// Not correlated with the row: SQLite reads the caller's workspaces once per statement instead
// of searching the memberships again for every row it visits, offset rows included.
QString memberOf(const QString &column)
{
    return u"%1 IN (SELECT m.workspace_id FROM workspace_members m WHERE m.user_id = ?)"_s.arg(quoteIdentifier(column));
}

enum class Access { Read, Write };

// The rows a caller reaches in a table, as SQL conditions.
void addScope(Sql &sql, const Table &table, const Caller &caller, Access access)
{
    const QString &me = caller.userId;
    // Each condition here is joined by AND with the request's filters, so a filter can narrow the
    // scope but not widen it. The two public kinds add nothing: their rows are open to all
    // readers, and writes are held back elsewhere by the table's write flags and
    // requireAdminWrite.
    switch (table.rights) {
    case Rights::Workspace:
        sql.add(memberOf(u"workspace_id"_s), {me});
        // Members may read each other's rows in such a table but change just their own.
        if (access == Access::Write && table.ownRowsWrite)
            sql.add(u"\"user_id\" = ?"_s, {me});
        break;
    case Rights::Owner:
    case Rights::Memberships:
        sql.add(u"\"user_id\" = ?"_s, {me});
        break;
    case Rights::OwnerWorkspace:
        sql.add(u"\"user_id\" = ?"_s, {me});
        sql.add(memberOf(u"workspace_id"_s), {me});
        break;
    case Rights::Workspaces:
        sql.add(memberOf(u"id"_s), {me});
        break;
    case Rights::PublicRead:
    case Rights::PublicReadAdminWrite:
        break;
    }
}

// Turns a name from the request into a schema column or a 400. Callers build SQL from the returned
// column's name, not from the request's text.
const Column &requireColumn(const Table &table, const QString &name)
{
    const Column *column = table.visibleColumn(name);
    if (!column)
        throw restError(400, u"42703"_s, u"column %1.%2 does not exist"_s.arg(table.name, name));
    return *column;
}

// Appends one condition per filter, so that all must hold. filterValue converts each text value
// for its column before it is bound, and the number of marks equals the number of values added.
void addFilters(Sql &sql, const Table &table, const QList<RestFilter> &filters)
{
    for (const RestFilter &filter : filters) {
        const Column &column = requireColumn(table, filter.column);
        const QString name = quoteIdentifier(column.name);
        switch (filter.op) {
        case FilterOp::Eq:
            sql.add(name + u" = ?", {filterValue(column, filter.value)});
            break;
        case FilterOp::Lt:
            sql.add(name + u" < ?", {filterValue(column, filter.value)});
            break;
        case FilterOp::Lte:
            sql.add(name + u" <= ?", {filterValue(column, filter.value)});
            break;
        case FilterOp::Gte:
            sql.add(name + u" >= ?", {filterValue(column, filter.value)});
            break;
        case FilterOp::In: {
            // An empty list matches nothing, which the constant 0 states directly; three values
            // give "name" IN (?, ?, ?) with three binds.
            if (filter.values.isEmpty()) {
                sql.add(u"0"_s);
                break;
            }
            QVariantList values;
            for (const QString &value : filter.values)
                values.append(filterValue(column, value));
            QStringList marks(values.size(), u"?"_s);
            sql.add(name + u" IN (" + marks.join(u", ") + u')', values);
            break;
        }
        case FilterOp::Is:
        case FilterOp::NotIs: {
            const bool negate = filter.op == FilterOp::NotIs;
            // IS and IS NOT treat null as a plain value: on a boolean column, a negated "is true"
            // also returns the rows holding null, which a <> would drop.
            if (filter.value == u"null") {
                sql.add(name + (negate ? u" IS NOT NULL"_s : u" IS NULL"_s));
            } else {
                if (column.type != ColumnType::Boolean)
                    throw restError(400, u"22P02"_s, u"\"is.%1\" applies to boolean columns only"_s.arg(filter.value));
                sql.add(name + (negate ? u" IS NOT ?"_s : u" IS ?"_s), {filter.value == u"true" ? 1 : 0});
            }
            break;
        }
        }
    }
}

QString orderClause(const Table &table, const QList<RestOrder> &order)
{
    if (order.isEmpty())
        return u" ORDER BY rowid"_s;
    QStringList terms;
    for (const RestOrder &item : order) {
        const Column &column = requireColumn(table, item.column);
        // Without a stated placement nulls count as larger than any value, as in PostgreSQL: last
        // going up, first going down. An ascending order on a nullable column thus gives
        // nullsFirst = false and descending = false, which is not SQLite's own placement, so NULLS
        // LAST is written out.
        const bool nullsFirst = item.nullsFirst.value_or(item.descending);
        // SQLite sorts nulls first going up and last going down. Only the other placement is
        // spelled out, and never for a column without nulls: an index serves an order that
        // SQLite's own placement covers, and any other order sorts every row per request.
        const bool sqliteDefault = nullsFirst != item.descending;
        terms.append(quoteIdentifier(column.name) + (item.descending ? u" DESC"_s : u" ASC"_s)
            + (sqliteDefault || !column.nullable ? QString() : nullsFirst ? u" NULLS FIRST"_s : u" NULLS LAST"_s));
    }
    // The row id breaks ties, so that pages stay stable. It runs the way the last column runs,
    // so that an index on the ordered columns serves a descending order too.
    return u" ORDER BY "_s + terms.join(u", ") + (order.last().descending ? u", rowid DESC"_s : u", rowid"_s);
}

// An explicit select keeps the request's order and any repeats; without one, all but the hidden
// columns are taken. The pointers lead into table.columns and are valid as long as the table.
QList<const Column *> selectedColumns(const Table &table, const RestQuery &query)
{
    QList<const Column *> columns;
    if (!query.select) {
        for (const Column &column : table.columns) {
            if (column.access != ColumnAccess::Hidden)
                columns.append(&column);
        }
        return columns;
    }
    for (const QString &name : *query.select)
        columns.append(&requireColumn(table, name));
    return columns;
}

// The columns of a read, in the order their keys are written. Key order means nothing in JSON,
// but a reader that sorts each object's keys (Qt's does) has far less to do when they arrive
// sorted, and a board load is ten thousand objects of fifty keys. (Column names are ASCII, so
// UTF-16 order is the byte order such a reader sorts by.)
QList<const Column *> readColumns(const Table &table, const RestQuery &query)
{
    // readTable and readStatement each call this, and values are matched to columns by position,
    // so it must give the same order both times; the stable sort also keeps repeated names in
    // place.
    QList<const Column *> columns = selectedColumns(table, query);
    std::stable_sort(columns.begin(), columns.end(),
        [](const Column *a, const Column *b) { return a->name < b->name; });
    return columns;
}

QString columnList(const QList<const Column *> &columns)
{
    QStringList names;
    for (const Column *column : columns)
        names.append(quoteIdentifier(column->name));
    return names.join(u", ");
}

// Row values are taken by position, so the columns must be the same list, in the same order, that
// built the SELECT.
void appendRowText(QByteArray &out, const QList<const Column *> &columns, const Database::Row &row)
{
    out.append('{');
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (i > 0)
            out.append(',');
        appendJsonString(out, columns.at(i)->name);
        out.append(':');
        appendJsonText(out, *columns.at(i), row.at(i));
    }
    out.append('}');
}

QByteArray rowText(const QList<const Column *> &columns, const Database::Row &row)
{
    QByteArray out;
    appendRowText(out, columns, row);
    return out;
}

HttpResponse rowsResponse(int status, const HttpRequest &request, const QList<QByteArray> &rows)
{
    HttpResponse response;
    response.status = status;
    if (wantsObject(request)) {
        if (rows.size() != 1)
            throw restError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                u"The result contains %1 rows"_s.arg(rows.size()));
        response.setHeader("content-type", objectMediaType.toUtf8() + "; charset=utf-8");
        response.body = rows.first();
        return response;
    }
    response.setHeader("content-type", "application/json; charset=utf-8");
    // Two brackets plus each row and a comma: rows of 10 and 20 bytes reserve 2 + 11 + 21 = 34 for
    // a text of 33, so the body is built without growing again.
    qsizetype size = 2;
    for (const QByteArray &row : rows)
        size += row.size() + 1;
    response.body.reserve(size);
    response.body.append('[');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0)
            response.body.append(',');
        response.body.append(rows.at(i));
    }
    response.body.append(']');
    return response;
}

// The rows come back in the order of rowIds, and an id that no longer exists is left out without
// an error.
QList<QByteArray> readRowsById(
    Database &db, const Table &table, const QList<const Column *> &columns, const QList<qint64> &rowIds)
{
    QList<QByteArray> rows;
    const QString sql = u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(columnList(columns), quoteIdentifier(table.name));
    for (qint64 rowId : rowIds) {
        if (const std::optional<Database::Row> row = db.selectOne(sql, {rowId}))
            rows.append(rowText(columns, *row));
    }
    return rows;
}

// Whole rows as objects, for the hooks of later work.
QList<QJsonObject> readObjectsById(Database &db, const Table &table, const QList<qint64> &rowIds)
{
    // Takes each column, hidden ones too, since the result goes to a delete hook and not to the
    // client.
    QList<const Column *> columns;
    for (const Column &column : table.columns)
        columns.append(&column);
    QList<QJsonObject> rows;
    const QString sql = u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(columnList(columns), quoteIdentifier(table.name));
    for (qint64 rowId : rowIds) {
        if (const std::optional<Database::Row> row = db.selectOne(sql, {rowId})) {
            QJsonObject object;
            for (qsizetype i = 0; i < columns.size(); ++i)
                object.insert(columns.at(i)->name, jsonValue(*columns.at(i), row->at(i)));
            rows.append(object);
        }
    }
    return rows;
}

HttpResponse readTable(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const Table &table, const RestQuery &query)
{
    const QList<const Column *> columns = readColumns(table, query);
    const ReadStatement read = readStatement(table, caller, query);
    // Written straight into the answer: reads are the bulk of the traffic.
    HttpResponse response;
    if (wantsObject(request)) {
        // The rows go into the body before the count is known; on any count but one the exception
        // discards the response along with them.
        const qsizetype count = appendJsonRows(ctx.db(), read.sql, read.binds, columns, response.body);
        if (count != 1)
            throw restError(406, u"PGRST116"_s, u"JSON object requested, multiple (or no) rows returned"_s,
                u"The result contains %1 rows"_s.arg(count));
        response.setHeader("content-type", objectMediaType.toUtf8() + "; charset=utf-8");
        return response;
    }
    response.setHeader("content-type", "application/json; charset=utf-8");
    response.body.append('[');
    const qsizetype count = appendJsonRows(ctx.db(), read.sql, read.binds, columns, response.body);
    response.body.append(']');
    // The rows' place in the whole result, as the hosted backend answers it ("first-last/*",
    // "*/*" for none): a reader paging through a table knows a full page without counting it.
    // The total is counted only when asked for; every count is an exact one here.
    const qint64 first = query.offset.value_or(0);
    QByteArray total = "*";
    if (readPreferences(request).count) {
        // A second statement with the same scope and filters but without limit and offset, so the
        // total covers all pages.
        const ReadStatement counted = countStatement(table, caller, query);
        total = QByteArray::number(ctx.db().selectValue(counted.sql, counted.binds).toLongLong());
    }
    response.setHeader("content-range",
        count > 0 ? QByteArray(QByteArray::number(first) + '-' + QByteArray::number(first + count - 1) + '/' + total)
                  : QByteArray("*/" + total));
    return response;
}

// The payload columns of a write, checked against the allow-list: unknown and server-only
// columns are refused, server-filled ones dropped.
QJsonObject payloadRow(const Table &table, const QJsonValue &value)
{
    if (!value.isObject())
        throw restError(400, u"PGRST102"_s, u"All object keys must match"_s);
    QJsonObject row = value.toObject();
    for (auto it = row.begin(); it != row.end();) {
        const Column *column = table.column(it.key());
        // A hidden or server-only column gets the same answer as an unknown one, so the reply does
        // not tell them apart.
        if (!column || column->access == ColumnAccess::ServerOnly || column->access == ColumnAccess::Hidden)
            throw restError(400, u"PGRST204"_s,
                u"Could not find the '%1' column of '%2' in the schema cache"_s.arg(it.key(), table.name));
        if (column->access == ColumnAccess::Filled || column->access == ColumnAccess::Touched)
            it = row.erase(it);
        else
            ++it;
    }
    return row;
}

// Runs before payloadRow, so a key outside the columns list is dropped here instead of being
// refused there. A value that is no object passes through unchanged and is refused by payloadRow.
QJsonValue onlyColumns(const QJsonValue &item, const QStringList &columns)
{
    if (!item.isObject())
        return item;
    QJsonObject row = item.toObject();
    for (auto it = row.begin(); it != row.end();)
        it = columns.contains(it.key()) ? std::next(it) : row.erase(it);
    return row;
}

// Ownership of a written row: "user_id" comes from the token, and a different value is refused.
void fillOwner(const Table &table, const Caller &caller, QJsonObject &row)
{
    if (!table.hasOwnerColumn())
        return;
    // A missing or null owner becomes the caller. A value that is not a string reads as empty text
    // and so fails the comparison.
    const QJsonValue owner = row.value(u"user_id"_s);
    if (owner.isUndefined() || owner.isNull())
        row.insert(u"user_id"_s, caller.userId);
    else if (owner.toString() != caller.userId)
        throw rightsRefusal(u"user_id must be the caller"_s);
}

// The workspace a written row names must be one of the caller's.
void checkWorkspace(const Table &table, const QSet<QString> &members, const QJsonObject &row)
{
    const bool byWorkspace
        = table.rights == Rights::Workspace || table.rights == Rights::OwnerWorkspace || table.workspaceOnWrite;
    // A row without the key passes; insertTableRow then applies the column's default or refuses
    // the missing value.
    if (!byWorkspace || !row.contains(u"workspace_id"_s))
        return;
    const QJsonValue workspace = row.value(u"workspace_id"_s);
    if (workspace.isNull() && table.workspaceOnWrite)
        return;
    // Null gets here only where workspaceOnWrite is not set; it reads as empty text, which is no
    // member workspace, and is refused.
    if (!members.contains(workspace.toString()))
        throw rightsRefusal(u"workspace_id is not a workspace of the caller"_s);
}

// Both the id and the owner stand in one query, so a foreign account and a missing one give the
// same false.
bool ownsRow(BackendContext &ctx, const QString &table, const QString &id, const QString &userId)
{
    return ctx.db()
        .selectOne(u"SELECT 1 FROM %1 WHERE \"id\" = ? AND \"user_id\" = ?"_s.arg(quoteIdentifier(table)), {id, userId})
        .has_value();
}

// References that carry rights must name the caller's own accounts: otherwise a row could tie
// another user's account into the caller's views.
void checkReferences(BackendContext &ctx, const Table &table, const Caller &caller, const QJsonObject &row)
{
    const auto refuse = [] { throw rightsRefusal(u"the referenced account is not the caller's"_s); };
    if (table.name == u"meetings") {
        const QJsonValue account = row.value(u"calendar_account_id"_s);
        // A null or missing account is not a string and needs no check: it names nobody's account.
        if (account.isString() && !ownsRow(ctx, u"calendar_accounts"_s, account.toString(), caller.userId))
            refuse();
    } else if (table.name == u"email_messages") {
        const QJsonValue account = row.value(u"account_id"_s);
        // The id "m365:" plus the caller's own user id passes without a row in email_accounts; any
        // other id must be found there under the caller.
        if (account.isString() && account.toString() != u"m365:"_s + caller.userId
            && !ownsRow(ctx, u"email_accounts"_s, account.toString(), caller.userId))
            refuse();
    } else if (table.name == u"workspace_account_links") {
        if (!row.contains(u"account_id"_s) && !row.contains(u"account_kind"_s))
            return;
        static const QHash<QString, QString> accountTables {{u"email"_s, u"email_accounts"_s},
            {u"calendar"_s, u"calendar_accounts"_s}, {u"google"_s, u"google_connections"_s},
            {u"m365"_s, u"m365_connections"_s}};
        // The kind chooses the table to search. A missing or unknown kind gives an empty name and
        // is refused, so account_id without account_kind does not pass.
        const QString accountTable = accountTables.value(row.value(u"account_kind"_s).toString());
        if (accountTable.isEmpty() || !ownsRow(ctx, accountTable, row.value(u"account_id"_s).toString(), caller.userId))
            refuse();
    }
}

// Holds references, so it must not outlive the request that built it; members is loaded once and
// serves each row.
struct WriteState {
    BackendContext &ctx;
    const Caller &caller;
    const Table &table;
    QSet<QString> members;
};

qint64 insertRow(WriteState &state, const QJsonObject &row)
{
    return insertTableRow(state.ctx, state.table, row, state.caller.userId);
}

// Writes the present columns of row onto an existing row (plus the stamps renewed on write).
void updateRow(WriteState &state, qint64 rowId, const QJsonObject &row)
{
    QStringList sets;
    QVariantList values;
    // payloadRow let through only known columns, so the lookup finds each key. It also removed the
    // filled and touched ones, so the loop below cannot set a column twice.
    for (auto it = row.begin(); it != row.end(); ++it) {
        const Column *column = state.table.column(it.key());
        sets.append(quoteIdentifier(column->name) + u" = ?");
        values.append(storedValue(state.table, *column, it.value()));
    }
    for (const Column &column : state.table.columns) {
        if (column.access == ColumnAccess::Touched) {
            sets.append(quoteIdentifier(column.name) + u" = ?");
            values.append(state.ctx.now());
        } else if (column.access == ColumnAccess::Filled && column.name == u"updated_by") {
            // The last writer, as on insert, not the first one.
            sets.append(quoteIdentifier(column.name) + u" = ?");
            values.append(state.caller.userId);
        }
    }
    // An UPDATE without a SET list is not valid SQL; with nothing to write, the row stays as it
    // is.
    if (sets.isEmpty())
        return;
    values.append(rowId);
    try {
        state.ctx.db().exec(
            u"UPDATE %1 SET %2 WHERE rowid = ?"_s.arg(quoteIdentifier(state.table.name), sets.join(u", ")), values);
    } catch (const DatabaseError &error) {
        if (error.isUniqueViolation())
            throw restError(409, u"23505"_s, u"duplicate key value violates unique constraint"_s);
        throw;
    }
}

bool writableRow(WriteState &state, qint64 rowId)
{
    Sql sql;
    addScope(sql, state.table, state.caller, Access::Write);
    sql.add(u"rowid = ?"_s, {rowId});
    return state.ctx.db()
        .selectOne(u"SELECT 1 FROM %1 WHERE %2"_s.arg(quoteIdentifier(state.table.name), sql.where()), sql.binds)
        .has_value();
}

void checkWorkspaceUnchanged(WriteState &state, qint64 rowId, const QJsonObject &row)
{
    if (!row.contains(u"workspace_id"_s) || !state.table.hasColumn(u"workspace_id"_s))
        return;
    const QVariant stored = state.ctx.db().selectValue(
        u"SELECT \"workspace_id\" FROM %1 WHERE rowid = ?"_s.arg(quoteIdentifier(state.table.name)), {rowId});
    // A stored null and a JSON null both read as empty text and count as unchanged; sending back
    // the stored id is allowed too.
    if (stored.toString() != row.value(u"workspace_id"_s).toString())
        throw rightsRefusal(u"workspace_id cannot change"_s);
}

// A row keeps its key: a renamed key would leave whatever hangs off the old one (an account's
// stored secret, say) behind for the next row that takes that key.
void checkKeyUnchanged(WriteState &state, qint64 rowId, const QJsonObject &row)
{
    for (const QString &name : state.table.primaryKey) {
        if (!row.contains(name))
            continue;
        const Column *column = state.table.column(name);
        const QVariant stored = state.ctx.db().selectValue(
            u"SELECT %1 FROM %2 WHERE rowid = ?"_s.arg(quoteIdentifier(name), quoteIdentifier(state.table.name)),
            {rowId});
        // The new value is converted as for storage before comparing, so resending the same key
        // passes and only a real change is refused.
        if (stored != storedValue(state.table, *column, row.value(name)))
            throw rightsRefusal(u"%1 cannot change"_s.arg(name));
    }
}

std::optional<qint64> findConflict(WriteState &state, const QStringList &target, const QJsonObject &row)
{
    Sql sql;
    for (const QString &name : target) {
        // A row that lacks part of the key has no conflict to look for and goes to a plain insert,
        // where a clash still ends in a 409. A null matches no row either, because = with null is
        // never true in SQL.
        if (!row.contains(name))
            return std::nullopt;
        const Column *column = state.table.column(name);
        sql.add(quoteIdentifier(name) + u" = ?", {storedValue(state.table, *column, row.value(name))});
    }
    const QVariant rowId = state.ctx.db().selectValue(
        u"SELECT rowid FROM %1 WHERE %2"_s.arg(quoteIdentifier(state.table.name), sql.where()), sql.binds);
    if (!rowId.isValid())
        return std::nullopt;
    return rowId.toLongLong();
}

void requireAdminWrite(BackendContext &ctx, const Table &table, const Caller &caller)
{
    // The admin lookup runs only for tables of this kind; others rely on their write flags and row
    // scope.
    if (table.rights == Rights::PublicReadAdminWrite && !ctx.isAdmin(caller))
        throw restError(
            403, u"42501"_s, u"admin_required"_s, QJsonValue::Null, QJsonValue::Null, SecurityKind::AdminDenied);
}

// Handles POST in two passes: first each row is reduced to its writable columns and checked, then
// the rows are written, as plain inserts or, when a resolution is asked for, as inserts or updates
// decided row by row through findConflict.
HttpResponse insertRows(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const Table &table, const RestQuery &query)
{
    if (!table.canInsert)
        throw rightsRefusal(u"permission denied for table %1"_s.arg(table.name));
    requireAdminWrite(ctx, table, caller);
    const Preferences prefs = readPreferences(request);
    const QJsonValue body = readBody(request, restBodyError);
    const QJsonArray items = body.isArray() ? body.toArray() : QJsonArray {body};

    QStringList target = query.onConflict.value_or(table.primaryKey);
    if (prefs.resolution != Preferences::Resolution::None) {
        for (const QString &name : target) {
            if (!table.hasColumn(name))
                throw restError(400, u"42703"_s, u"column %1.%2 does not exist"_s.arg(table.name, name));
        }
        // The target must be a unique key: findConflict reads a single rowid, and with several
        // matches it would pick an arbitrary one.
        if (target.isEmpty() || !table.isUniqueKey(target))
            throw restError(400, u"42P10"_s,
                u"there is no unique or exclusion constraint matching the ON CONFLICT target"_s);
    }
    if (query.columns) {
        for (const QString &name : *query.columns) {
            if (!table.hasColumn(name))
                throw restError(400, u"PGRST204"_s,
                    u"Could not find the '%1' column of '%2' in the schema cache"_s.arg(name, table.name));
        }
    }

    WriteState state {ctx, caller, table, ctx.memberWorkspaces(caller.userId)};
    // Every row is read and checked before the first one is written, so that a refused row
    // leaves nothing behind however the write is split below.
    QList<QJsonObject> rows;
    rows.reserve(items.size());
    for (const QJsonValue &item : items) {
        // The columns parameter fixes the written column set: other keys are left out, and a
        // listed key that a row lacks takes its default as in any insert.
        QJsonObject row = payloadRow(table, query.columns ? onlyColumns(item, *query.columns) : item);
        fillOwner(table, caller, row);
        checkWorkspace(table, state.members, row);
        checkRow(table, row);
        checkReferences(ctx, table, caller, row);
        rows.append(std::move(row));
    }
    // A body of many rows is written in steps of its own transactions, each letting go of the
    // write lock, so that one client's bulk upsert never keeps every other writer waiting for
    // seconds. A body of up to a hundred rows stays one atomic transaction.
    QList<qint64> written;
    qsizetype first = 0;
    // A body of 250 rows takes three transactions of 100, 100 and 50; if the last one fails, the
    // first 200 rows stay written. The loop runs once for an empty array too: it commits an empty
    // transaction and leaves.
    do {
        Transaction transaction(ctx.db());
        const qsizetype end = std::min(rows.size(), first + rowsPerWriteStep);
        for (qsizetype i = first; i < end; ++i) {
            const QJsonObject &row = rows.at(i);
            if (prefs.resolution == Preferences::Resolution::None) {
                written.append(insertRow(state, row));
                continue;
            }
            // Looked up inside the transaction, so it also sees rows this body has just written:
            // of two rows with the same key, the first is inserted and the second merged into it
            // or skipped.
            const std::optional<qint64> existing = findConflict(state, target, row);
            if (!existing) {
                written.append(insertRow(state, row));
                continue;
            }
            // A duplicate is skipped whoever owns it, and stays unseen.
            if (prefs.resolution == Preferences::Resolution::Ignore)
                continue;
            // findConflict searches the whole table without regard to rights, so the write scope
            // must be checked before the row is changed.
            if (!writableRow(state, *existing))
                throw rightsRefusal(u"the conflicting row belongs to someone else"_s);
            checkWorkspaceUnchanged(state, *existing, row);
            updateRow(state, *existing, row);
            written.append(*existing);
        }
        transaction.commit();
        first = end;
    } while (first < rows.size());
    if (!prefs.representation)
        return HttpResponse::empty(201);
    // Rows skipped as duplicates are not in written and so not in the reply.
    const QList<QByteArray> stored = readRowsById(ctx.db(), table, selectedColumns(table, query), written);
    return rowsResponse(201, request, stored);
}

// Collects the ids before anything is written, so that changes to filtered columns cannot alter
// which rows are visited. Rows outside the caller's write scope are left out without an error.
QList<qint64> matchingRows(BackendContext &ctx, const Caller &caller, const Table &table, const RestQuery &query)
{
    Sql sql;
    addScope(sql, table, caller, Access::Write);
    addFilters(sql, table, query.filters);
    QList<qint64> ids;
    for (const Database::Row &row :
        ctx.db().select(
            u"SELECT rowid FROM %1 WHERE %2 ORDER BY rowid"_s.arg(quoteIdentifier(table.name), sql.where()), sql.binds))
        ids.append(row.first().toLongLong());
    return ids;
}

// Keeps a request without filters from changing or deleting all rows in the caller's scope.
void requireFilter(const RestQuery &query, const char16_t *verb)
{
    if (query.filters.isEmpty())
        throw restError(400, u"21000"_s, u"%1 requires a WHERE clause"_s.arg(QString::fromUtf16(verb)));
}

HttpResponse updateRows(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const Table &table, const RestQuery &query)
{
    if (!table.canUpdate)
        throw rightsRefusal(u"permission denied for table %1"_s.arg(table.name));
    requireAdminWrite(ctx, table, caller);
    requireFilter(query, u"UPDATE");
    QJsonObject changes = payloadRow(table, readObjectBody(request, restBodyError));
    // Unlike fillOwner on insert, this does not fill in a missing user_id; a null one reads as
    // empty text and is refused.
    if (table.hasOwnerColumn() && changes.contains(u"user_id"_s)
        && changes.value(u"user_id"_s).toString() != caller.userId)
        throw rightsRefusal(u"user_id must be the caller"_s);
    WriteState state {ctx, caller, table, ctx.memberWorkspaces(caller.userId)};
    checkRow(table, changes);
    // A link's kind and account are checked together, so a change of either is checked whole.
    if (table.name != u"workspace_account_links"
        || !(changes.contains(u"account_id"_s) || changes.contains(u"account_kind"_s)))
        checkReferences(ctx, table, caller, changes);
    else
        throw rightsRefusal(u"the account of a link cannot change"_s);
    // Runs even when no row matches, so a value of the wrong type gets an error and not a 204; the
    // results are dropped and updateRow converts again.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        storedValue(table, *table.column(it.key()), it.value()); // type errors before any write

    // Opened before the rows are searched, so that finding, checking and writing them form one
    // unit; a refusal on a late row leaves the function before the commit.
    Transaction transaction(ctx.db());
    const QList<qint64> ids = matchingRows(ctx, caller, table, query);
    for (qint64 rowId : ids) {
        checkWorkspaceUnchanged(state, rowId, changes);
        checkKeyUnchanged(state, rowId, changes);
        updateRow(state, rowId, changes);
    }
    const Preferences prefs = readPreferences(request);
    QList<QByteArray> stored;
    if (prefs.representation)
        stored = readRowsById(ctx.db(), table, selectedColumns(table, query), ids);
    transaction.commit();
    if (!prefs.representation)
        return HttpResponse::empty(204);
    return rowsResponse(200, request, stored);
}

HttpResponse deleteRows(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const Table &table, const RestQuery &query)
{
    if (!table.canDelete)
        throw rightsRefusal(u"permission denied for table %1"_s.arg(table.name));
    requireAdminWrite(ctx, table, caller);
    requireFilter(query, u"DELETE");
    const Preferences prefs = readPreferences(request);
    Transaction transaction(ctx.db());
    const QList<qint64> ids = matchingRows(ctx, caller, table, query);
    // The reply's rows and the hook's objects both have to be read first, as they are gone after
    // the DELETE.
    QList<QByteArray> shown;
    if (prefs.representation)
        shown = readRowsById(ctx.db(), table, selectedColumns(table, query), ids);
    const BackendContext::DeleteHook *hook = ctx.deleteHook(table.name);
    const QList<QJsonObject> deleted = hook ? readObjectsById(ctx.db(), table, ids) : QList<QJsonObject>();
    const QString sql = u"DELETE FROM %1 WHERE rowid = ?"_s.arg(quoteIdentifier(table.name));
    for (qint64 rowId : ids)
        ctx.db().exec(sql, {rowId});
    // Runs after the rows are gone but before the commit, so an exception from the hook keeps the
    // deletion from being committed.
    if (hook)
        (*hook)(ctx, caller, deleted);
    transaction.commit();
    if (!prefs.representation)
        return HttpResponse::empty(204);
    return rowsResponse(200, request, shown);
}

} // namespace

ReadStatement countStatement(const Table &table, const Caller &caller, const RestQuery &query)
{
    Sql sql;
    addScope(sql, table, caller, Access::Read);
    addFilters(sql, table, query.filters);
    return {u"SELECT COUNT(*) FROM %1 WHERE %2"_s.arg(quoteIdentifier(table.name), sql.where()), sql.binds};
}

ReadStatement readStatement(const Table &table, const Caller &caller, const RestQuery &query)
{
    const QList<const Column *> columns = readColumns(table, query);
    Sql sql;
    addScope(sql, table, caller, Access::Read);
    addFilters(sql, table, query.filters);
    // A select that names no columns still needs an expression, so 1 is read in their place.
    QString text = u"SELECT %1 FROM %2 WHERE %3"_s.arg(
                       columns.isEmpty() ? u"1"_s : columnList(columns), quoteIdentifier(table.name), sql.where())
        + orderClause(table, query.order);
    if (query.limit || query.offset) {
        // SQLite takes OFFSET only after LIMIT, and -1 means no limit: offset=20 alone gives LIMIT
        // -1 OFFSET 20. Both values are appended last because their marks stand at the end of the
        // text.
        text += u" LIMIT ? OFFSET ?"_s;
        sql.binds.append(query.limit.value_or(-1));
        sql.binds.append(query.offset.value_or(0));
    }
    return {text, sql.binds};
}

// Builds the INSERT column by column: the row's value comes first, then the acting user for
// updated_by, then the column's default. Keys of row that are no columns of the table are ignored.
// Returns the rowid, which readRowsById takes.
qint64 insertTableRow(BackendContext &ctx, const Table &table, const QJsonObject &row, const QString &actingUserId)
{
    QVariantList values;
    QStringList names;
    // Read once, so all columns defaulting to the current time hold the same moment.
    const QString now = ctx.now();
    for (const Column &column : table.columns) {
        QVariant stored;
        if (row.contains(column.name)) {
            stored = storedValue(table, column, row.value(column.name));
        } else if (column.access == ColumnAccess::Filled && column.name == u"updated_by") {
            stored = actingUserId;
        } else {
            switch (column.defaultKind) {
            case ColumnDefault::Identity:
                // continue leaves the column out of the statement, so SQLite assigns the value
                // itself.
                continue;
            case ColumnDefault::Now:
                stored = now;
                break;
            case ColumnDefault::Uuid:
                stored = crypto::uuid();
                break;
            case ColumnDefault::Value:
                stored = storedValue(table, column, column.defaultValue);
                break;
            case ColumnDefault::None:
                if (column.nullable)
                    continue;
                stored = storedValue(table, column, QJsonValue::Null); // throws "23502"
                break;
            }
        }
        names.append(quoteIdentifier(column.name));
        values.append(stored);
    }
    const QStringList marks(values.size(), u"?"_s);
    try {
        const Database::Result result = ctx.db().exec(
            u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(quoteIdentifier(table.name), names.join(u", "), marks.join(u", ")),
            values);
        return result.lastInsertId.toLongLong();
    } catch (const DatabaseError &error) {
        // A clash on any unique key becomes 409; other database errors go up unchanged.
        if (error.isUniqueViolation())
            throw restError(409, u"23505"_s, u"duplicate key value violates unique constraint"_s);
        throw;
    }
}

// The table is looked up first, so an unknown name gives 404 even to a caller without a user, who
// otherwise gets 401 for all but reads of public tables.
HttpResponse handleRestTable(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const QString &tableName)
{
    const Table *table = Schema::instance().table(tableName);
    if (!table)
        throw restError(
            404, u"PGRST205"_s, u"Could not find the table 'public.%1' in the schema cache"_s.arg(tableName));
    const bool read = request.method == "GET" || request.method == "HEAD";
    if (!caller.isUser
        && !(read && (table->rights == Rights::PublicRead || table->rights == Rights::PublicReadAdminWrite)))
        throw restError(401, u"42501"_s, u"permission denied: sign in first"_s);
    RestQuery query;
    try {
        query = parseRestQuery(request.rawQuery);
    } catch (const RestQueryError &error) {
        throw restError(400, u"PGRST100"_s, error.message());
    }
    if (read) {
        // HEAD runs the full read and then drops the body, so the status and headers set here,
        // content-range among them, are those of the GET.
        HttpResponse response = readTable(ctx, request, caller, *table, query);
        if (request.method == "HEAD")
            response.body.clear();
        return response;
    }
    if (request.method == "POST")
        return insertRows(ctx, request, caller, *table, query);
    if (request.method == "PATCH")
        return updateRows(ctx, request, caller, *table, query);
    if (request.method == "DELETE")
        return deleteRows(ctx, request, caller, *table, query);
    throw restError(405, u"PGRST117"_s, u"Unsupported HTTP method"_s);
}

} // namespace kirt::backend
