#include "json_rows.h"

#include "database.h"
#include "schema.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

[[noreturn]] void fail(sqlite3 *db, int code)
{
    throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)), QString::number(code));
}

// The null test of Qt's SQLite driver: a null text, byte array or date binds NULL too, so a
// filter on an empty operand matches what it matched through the driver.
bool isNullValue(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    default:
        return false;
    }
}

} // namespace

int bindValue(sqlite3_stmt *statement, int index, const QVariant &value)
{
    if (isNullValue(value))
        return sqlite3_bind_null(statement, index);
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, value.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(statement, index, value.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return sqlite3_bind_blob64(statement, index, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QByteArray text = value.toString().toUtf8();
        return sqlite3_bind_text64(
            statement, index, text.constData(), sqlite3_uint64(text.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    }
}

namespace {

// The length of the valid UTF-8 sequence that starts at s (its first byte at least 0x80), or
// 0 when it is not one: overlong forms, surrogates and code points past U+10FFFF are not.
int utf8SequenceLength(const unsigned char *s, qsizetype left)
{
    const auto follows = [&](int i) { return i < left && (s[i] & 0xc0) == 0x80; };
    const unsigned char c = s[0];
    if (c >= 0xc2 && c <= 0xdf)
        return follows(1) ? 2 : 0;
    if (c >= 0xe0 && c <= 0xef) {
        if (!follows(1) || !follows(2) || (c == 0xe0 && s[1] < 0xa0) || (c == 0xed && s[1] >= 0xa0))
            return 0;
        return 3;
    }
    if (c >= 0xf0 && c <= 0xf4) {
        if (!follows(1) || !follows(2) || !follows(3) || (c == 0xf0 && s[1] < 0x90) || (c == 0xf4 && s[1] >= 0x90))
            return 0;
        return 4;
    }
    return 0;
}

// Appends to a byte array through its raw buffer: QByteArray's own append checks for shared
// and overlapping data on every call, which cost more than the copying on an answer of
// thousands of short values. The array is cut to the written size when the writer goes.
class Writer {
public:
    explicit Writer(QByteArray &out) : _out(out), _used(out.size()) { }
    ~Writer() { _out.resize(_used); }
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    char *reserve(qsizetype n)
    {
        if (_out.size() - _used < n)
            _out.resize(std::max(_out.size() * 2, _used + n + 4096));
        char *at = _out.data() + _used;
        _used += n;
        return at;
    }
    void put(const char *bytes, qsizetype n) { std::memcpy(reserve(n), bytes, size_t(n)); }
    void put(char c) { *reserve(1) = c; }
    template<qsizetype N> void put(const char (&literal)[N]) { put(literal, N - 1); }
    void put(const QByteArray &bytes) { put(bytes.constData(), bytes.size()); }
    // Gives back the unused part of the last reserve.
    void unreserve(qsizetype n) { _used -= n; }

private:
    QByteArray &_out;
    qsizetype _used;
};

template<typename Number> void putNumber(Writer &out, Number value)
{
    char *at = out.reserve(40);
    const auto result = std::to_chars(at, at + 40, value);
    out.unreserve(40 - (result.ptr - at));
}

// True when none of the eight bytes needs a look of its own: no control character, quote,
// backslash or byte beyond ASCII. (The test may answer false for a word that holds none; the
// caller then looks at the bytes one by one.)
bool plainAsciiWord(const unsigned char *s)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    quint64 word;
    std::memcpy(&word, s, sizeof word);
    const quint64 quotes = word ^ (ones * '"');
    const quint64 backslashes = word ^ (ones * '\\');
    const quint64 special = (word - ones * 0x20) | (quotes - ones) | (backslashes - ones);
    // A byte's high bit survives in special & ~word only when that byte is below 0x20 or equal
    // to a quote or backslash (the usual test for a zero or small byte); word's own high bits
    // mark the bytes beyond ASCII.
    return (((special & ~word) | word) & highs) == 0;
}

void putJsonUtf8(Writer &out, const char *text, qsizetype size)
{
    static const char hex[] = "0123456789abcdef";
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    out.put('"');
    // Runs of bytes that need no escape are copied in one piece; most texts are plain ASCII and
    // are passed over eight bytes at a time.
    qsizetype copied = 0;
    qsizetype i = 0;
    while (i < size) {
        while (i + 8 <= size && plainAsciiWord(s + i))
            i += 8;
        if (i >= size)
            break;
        const unsigned char c = s[i];
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            if (const int length = utf8SequenceLength(s + i, size - i)) {
                i += length;
                continue;
            }
        }
        out.put(text + copied, i - copied);
        switch (c) {
        case '"':
            out.put("\\\"");
            break;
        case '\\':
            out.put("\\\\");
            break;
        case '\n':
            out.put("\\n");
            break;
        case '\r':
            out.put("\\r");
            break;
        case '\t':
            out.put("\\t");
            break;
        default:
            if (c >= 0x80) {
                out.put("\xef\xbf\xbd");
            } else {
                const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
                out.put(escaped, 6);
            }
        }
        copied = ++i;
    }
    out.put(text + copied, size - copied);
    out.put('"');
}

void appendCell(Writer &out, sqlite3_stmt *statement, int index, ColumnType type)
{
    if (sqlite3_column_type(statement, index) == SQLITE_NULL) {
        out.put("null");
        return;
    }
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Timestamp:
    case ColumnType::Date: {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, index));
        putJsonUtf8(out, text, sqlite3_column_bytes(statement, index));
        return;
    }
    case ColumnType::Integer:
        putNumber(out, qint64(sqlite3_column_int64(statement, index)));
        return;
    case ColumnType::Real: {
        // The shortest text that reads back as the same double.
        const double value = sqlite3_column_double(statement, index);
        if (std::isfinite(value))
            putNumber(out, value);
        else
            out.put("null");
        return;
    }
    case ColumnType::Boolean:
        if (sqlite3_column_int64(statement, index) != 0)
            out.put("true");
        else
            out.put("false");
        return;
    case ColumnType::TextArray:
    case ColumnType::IntArray:
    case ColumnType::JsonArray:
    case ColumnType::JsonObject:
        // Stored as compact JSON written by this server.
        out.put(reinterpret_cast<const char *>(sqlite3_column_text(statement, index)),
            sqlite3_column_bytes(statement, index));
        return;
    }
}

} // namespace

void appendJsonUtf8(QByteArray &out, const char *text, qsizetype size)
{
    Writer writer(out);
    putJsonUtf8(writer, text, size);
}

qsizetype appendJsonRows(Database &database, const QString &sql, const QVariantList &binds,
    const QList<const Column *> &columns, QByteArray &out)
{
    // The same read comes again with other values: its statement is parsed once per connection.
    const Database::StatementLease statement = database.statement(sql);
    sqlite3 *const db = sqlite3_db_handle(statement.get());
    for (qsizetype i = 0; i < binds.size(); ++i) {
        if (const int code = bindValue(statement.get(), int(i + 1), binds.at(i)); code != SQLITE_OK)
            fail(db, code);
    }

    // Each column's key with the separator before it, escaped once: {"id": then ,"title": ...
    QList<QByteArray> keys;
    keys.reserve(columns.size());
    for (const Column *column : columns) {
        QByteArray key(keys.isEmpty() ? "{" : ",");
        const QByteArray name = column->name.toUtf8();
        appendJsonUtf8(key, name.constData(), name.size());
        key.append(':');
        keys.append(key);
    }

    Writer writer(out);
    qsizetype rows = 0;
    for (;;) {
        const int code = sqlite3_step(statement.get());
        if (code == SQLITE_DONE)
            break;
        if (code != SQLITE_ROW)
            fail(db, code);
        if (rows++ > 0)
            writer.put(',');
        if (columns.isEmpty()) {
            writer.put("{}");
            continue;
        }
        for (qsizetype i = 0; i < columns.size(); ++i) {
            writer.put(keys.at(i));
            appendCell(writer, statement.get(), int(i), columns.at(i)->type);
        }
        writer.put('}');
    }
    return rows;
}

} // namespace kirt::backend
