#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace kirt::backend {

class Database;
struct Column;

// Binds one value to a prepared statement as Qt's SQLite driver binds it: a null text or byte
// array is NULL, whole numbers and booleans are integers, byte arrays are blobs, and everything
// else is UTF-8 text. Answers SQLite's result code.
int bindValue(sqlite3_stmt *statement, int index, const QVariant &value);

// The read path of every table answer: runs one SELECT on SQLite's own API and writes each
// row as a JSON object straight into out, the rows separated by commas. The column names are
// escaped once per call, and cells go from SQLite's UTF-8 text to the answer without a detour
// through QVariant and UTF-16: a board load is thousands of rows of fifty columns each.
// columns names the selected columns in the order of the statement's result (none: every
// row is written as {}). binds are bound as Qt's SQLite driver binds them (a null text is
// NULL). The statement comes from the connection's cache (Database::statement), so sql must be
// fixed text with every outside value among binds. Answers the number of rows written; throws
// DatabaseError when the statement fails.
qsizetype appendJsonRows(
    Database &db, const QString &sql, const QVariantList &binds, const QList<const Column *> &columns, QByteArray &out);

// UTF-8 text as a JSON string: quotes, backslashes and control characters escaped, every other
// character kept as it is; a byte that is not part of valid UTF-8 becomes U+FFFD.
void appendJsonUtf8(QByteArray &out, const char *text, qsizetype size);

} // namespace kirt::backend
