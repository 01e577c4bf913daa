#pragma once

#include "schema.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QVariant>

namespace kirt::backend {

// Converts a JSON payload value into the stored value of a column: checks its type and
// writes instants in the one stored form. Throws the REST error of a wrong type ("22P02") or
// a missing required value ("23502").
QVariant storedValue(const Table &table, const Column &column, const QJsonValue &value);
// Converts a stored value back into JSON (integers as integers, arrays and objects parsed).
QJsonValue jsonValue(const Column &column, const QVariant &stored);
// Writes the JSON text of a stored value (the fast path of every answer: building QJsonObjects
// row by row costs far more than the query).
void appendJsonText(QByteArray &out, const Column &column, const QVariant &stored);
void appendJsonString(QByteArray &out, QStringView text);
// Converts a filter operand (text from the query string) for comparison with a column.
QVariant filterValue(const Column &column, const QString &text);
// The value checks of a table ("23514" for a broken rule, "22001" for too long a text).
// Looks only at the columns present in row, so that partial updates are checked too.
void checkRow(const Table &table, const QJsonObject &row);

} // namespace kirt::backend
