#pragma once

#include "http_message.h"

#include <QJsonObject>
#include <QVariantList>

namespace kirt::backend {

class BackendContext;
struct Caller;
struct RestQuery;
struct Table;

// The table interface "/rest/v1/<table>": reads, inserts, upserts, updates and deletes, each
// scoped to the rows the caller may reach.
HttpResponse handleRestTable(
    BackendContext &ctx, const HttpRequest &request, const Caller &caller, const QString &tableName);

// The SELECT of a read with its bound values: the caller's row scope, the filters and the
// order, with names checked against the table's allow-list (throws the REST error of an
// unknown column).
struct ReadStatement {
    QString sql;
    QVariantList binds;
};
ReadStatement readStatement(const Table &table, const Caller &caller, const RestQuery &query);
// The number of rows the same read reaches without its range.
ReadStatement countStatement(const Table &table, const Caller &caller, const RestQuery &query);

// Inserts one row as the server itself: defaults, stamps and generated ids are filled, rights
// are not checked (RPCs and fixtures decide those). Answers the row id. Throws the REST error
// of a wrong value or a unique violation.
qint64 insertTableRow(BackendContext &ctx, const Table &table, const QJsonObject &row, const QString &actingUserId);

} // namespace kirt::backend
