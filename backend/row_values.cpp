/*
 * Carries row values between JSON, the stored form and filter operands, with the column type
 * choosing the rule at each step. On the way in, storedValue rejects a value of the wrong type and
 * yields the variant to store; on the way out, jsonValue builds a JSON value while appendJsonText
 * writes the same content straight into a byte buffer. The stored form ties them together:
 * booleans are 1 or 0, arrays and objects are compact JSON text, and timestamps are canonical
 * text. A change to one direction must therefore be matched in the others. checkRow is separate
 * and tests a table's own limits on the JSON row, by table name.
 */
#include "row_values.h"

#include "http_message.h"
#include "timestamp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>

using namespace Qt::StringLiterals;

namespace kirt::backend {

namespace {

// Builds the error without throwing it, so each caller has to write the throw itself.
HttpError wrongType(const Column &column, const QString &expected)
{
    return restError(
        400, u"22P02"_s, u"invalid input syntax for type %1 in column \"%2\""_s.arg(expected, column.name));
}

bool isWholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The bound lies just below 2^53 (about 9.007e15), where a double still holds every integer
    // exactly, so the later cast to qint64 neither overflows nor rounds. 2.0 passes and 2.5 fails.
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15;
}

// Wraps the value in a one-element array, because a QJsonDocument is built from an array or
// object, then cuts off the outer brackets: {"a":1} becomes [{"a":1}] and then {"a":1} again.
QString compact(const QJsonValue &value)
{
    const QByteArray wrapped = QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

// Always throws, so code after a call runs only when the rule held.
void fail23514(const Table &table, const QString &column)
{
    throw restError(
        400, u"23514"_s, u"new row for relation \"%1\" violates check constraint on \"%2\""_s.arg(table.name, column));
}

bool isColour(const QString &text)
{
    static const QRegularExpression pattern(u"^#[0-9A-Fa-f]{6}$"_s);
    return pattern.match(text).hasMatch();
}

// Both limits are inclusive. An absent, null or non-numeric value passes here, since only
// storedValue judges type and nullability.
void checkRange(const Table &table, const QJsonObject &row, const QString &column, qint64 low, qint64 high)
{
    const QJsonValue v = row.value(column);
    if (v.isDouble() && (v.toDouble() < double(low) || v.toDouble() > double(high)))
        fail23514(table, column);
}

// Length is counted in UTF-16 units, so a character outside the basic plane counts as two. A
// missing or non-string value reads as empty text and passes.
void checkLength(const QJsonObject &row, const QString &column, qsizetype max)
{
    if (row.value(column).toString().size() > max)
        throw restError(400, u"22001"_s, u"value too long for type character varying(%1)"_s.arg(max));
}

} // namespace

QVariant storedValue(const Table &table, const Column &column, const QJsonValue &value)
{
    // An undefined value, which is what a lookup of a missing key gives, is treated like an
    // explicit null.
    if (value.isNull() || value.isUndefined()) {
        if (!column.nullable)
            throw restError(400, u"23502"_s,
                u"null value in column \"%1\" of relation \"%2\" violates not-null constraint"_s.arg(
                    column.name, table.name));
        return QVariant();
    }
    switch (column.type) {
    case ColumnType::Text:
        if (!value.isString())
            throw wrongType(column, u"text"_s);
        return value.toString();
    case ColumnType::Integer:
        if (!isWholeNumber(value))
            throw wrongType(column, u"integer"_s);
        // The cast is exact because isWholeNumber has already limited the range.
        return qint64(value.toDouble());
    case ColumnType::Real:
        if (!value.isDouble() || !std::isfinite(value.toDouble()))
            throw wrongType(column, u"double precision"_s);
        return value.toDouble();
    case ColumnType::Boolean:
        if (!value.isBool())
            throw wrongType(column, u"boolean"_s);
        // The int form matches what filterValue returns for true and false, so stored values and
        // operands compare equal.
        return value.toBool() ? 1 : 0;
    case ColumnType::Timestamp: {
        // A non-string and an unparsable string both end as nullopt and share one error.
        // filterValue uses the same canonicalTimestamp, which keeps stored and filter texts
        // comparable.
        const std::optional<QString> text = value.isString() ? canonicalTimestamp(value.toString()) : std::nullopt;
        if (!text)
            throw wrongType(column, u"timestamp with time zone"_s);
        return *text;
    }
    case ColumnType::Date:
        if (!value.isString() || !isIsoDate(value.toString()))
            throw wrongType(column, u"date"_s);
        return value.toString();
    case ColumnType::TextArray:
    case ColumnType::IntArray:
    case ColumnType::JsonArray: {
        if (!value.isArray())
            throw wrongType(column, u"array"_s);
        // Only text and integer arrays have their items checked, and a null item fails in both. A
        // JsonArray column takes any mix of items.
        for (const QJsonValue &item : value.toArray()) {
            if ((column.type == ColumnType::TextArray && !item.isString())
                || (column.type == ColumnType::IntArray && !isWholeNumber(item)))
                throw wrongType(column, u"array"_s);
        }
        return compact(value);
    }
    case ColumnType::JsonObject:
        if (!value.isObject())
            throw wrongType(column, u"json"_s);
        return compact(value);
    }
    return QVariant();
}

QJsonValue jsonValue(const Column &column, const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return QJsonValue::Null;
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Timestamp:
    case ColumnType::Date:
        return stored.toString();
    case ColumnType::Integer:
        return stored.toLongLong();
    case ColumnType::Real:
        return stored.toDouble();
    case ColumnType::Boolean:
        return stored.toLongLong() != 0;
    case ColumnType::TextArray:
    case ColumnType::IntArray:
    case ColumnType::JsonArray:
    case ColumnType::JsonObject: {
        // The brackets let any stored JSON value parse as a document, and first() takes it out
        // again. Text that does not parse leaves an empty array, for which first() gives an
        // undefined value.
        const QByteArray wrapped = "[" + stored.toString().toUtf8() + "]";
        return QJsonDocument::fromJson(wrapped).array().first();
    }
    }
    return QJsonValue::Null;
}

// Appends the text as a quoted, escaped JSON string in UTF-8, quotes included.
void appendJsonString(QByteArray &out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    out.append('"');
    // Encoded in place: converting each text to UTF-8 first would allocate per value.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80 && c != u'"' && c != u'\\') {
            out.append(char(c));
        } else if (c < 0x80) {
            switch (c) {
            case u'"':
                out.append("\\\"");
                break;
            case u'\\':
                out.append("\\\\");
                break;
            case u'\n':
                out.append("\\n");
                break;
            case u'\r':
                out.append("\\r");
                break;
            case u'\t':
                out.append("\\t");
                break;
            default:
                out.append("\\u00");
                out.append(hex[c >> 4]);
                out.append(hex[c & 15]);
            }
        } else {
            // A valid surrogate pair becomes one code point, and the ++i consumes its second half
            // so the loop does not see it again. D83D DE00 becomes U+1F600, written as F0 9F 98
            // 80.
            char32_t code = c;
            if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
                code = QChar::surrogateToUcs4(c, text[++i].unicode());
            else if (QChar::isSurrogate(c))
                code = 0xfffd; // a lone surrogate has no UTF-8 form
            // The lead byte depends on the code point's size: U+00E9 takes two bytes, C3 A9, and
            // U+20AC takes three, E2 82 AC.
            if (code < 0x800) {
                out.append(char(0xc0 | (code >> 6)));
            } else if (code < 0x10000) {
                out.append(char(0xe0 | (code >> 12)));
                out.append(char(0x80 | ((code >> 6) & 0x3f)));
            } else {
                out.append(char(0xf0 | (code >> 18)));
                out.append(char(0x80 | ((code >> 12) & 0x3f)));
                out.append(char(0x80 | ((code >> 6) & 0x3f)));
            }
            // The last six bits are written the same way for all three lengths.
            out.append(char(0x80 | (code & 0x3f)));
        }
    }
    out.append('"');
}

// Appends the value alone; keys, commas and brackets are up to the caller.
void appendJsonText(QByteArray &out, const Column &column, const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid()) {
        out.append("null");
        return;
    }
    switch (column.type) {
    case ColumnType::Text:
    case ColumnType::Timestamp:
    case ColumnType::Date:
        appendJsonString(out, stored.toString());
        return;
    case ColumnType::Integer:
        out.append(QByteArray::number(stored.toLongLong()));
        return;
    case ColumnType::Real: {
        const double value = stored.toDouble();
        // JSON has no infinity or NaN, so those become null. Seventeen significant digits are
        // enough to read back the identical double, at the price of output such as
        // 0.10000000000000001 for 0.1.
        out.append(std::isfinite(value) ? QByteArray::number(value, 'g', 17) : QByteArray("null"));
        return;
    }
    case ColumnType::Boolean:
        out.append(stored.toLongLong() != 0 ? "true" : "false");
        return;
    case ColumnType::TextArray:
    case ColumnType::IntArray:
    case ColumnType::JsonArray:
    case ColumnType::JsonObject:
        // Stored as compact JSON written by this server.
        out.append(stored.toString().toUtf8());
        return;
    }
}

QVariant filterValue(const Column &column, const QString &text)
{
    switch (column.type) {
    case ColumnType::Integer: {
        bool ok = false;
        // Parses as an integer directly, so the full qint64 range is accepted, while "5.0" is
        // refused although storedValue takes the JSON number 5.0.
        const qint64 v = text.toLongLong(&ok);
        if (!ok)
            throw wrongType(column, u"integer"_s);
        return v;
    }
    case ColumnType::Real: {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            throw wrongType(column, u"double precision"_s);
        return v;
    }
    case ColumnType::Boolean:
        // The match is exact and case-sensitive: "True" or "1" is an error.
        if (text == u"true")
            return 1;
        if (text == u"false")
            return 0;
        throw wrongType(column, u"boolean"_s);
    case ColumnType::Timestamp: {
        const std::optional<QString> canonical = canonicalTimestamp(text);
        if (!canonical)
            throw wrongType(column, u"timestamp with time zone"_s);
        return *canonical;
    }
    // Text, date, array and object columns compare against the operand exactly as given.
    default:
        return text;
    }
}

// Stops at the first broken rule, because the helpers throw. A table without a branch passes
// unchecked. Rules guarded by contains() also reject an explicit null: a null recurrence_interval
// reads as 0 and fails the lower limit.
void checkRow(const Table &table, const QJsonObject &row)
{
    const QString &name = table.name;
    if (name == u"nodes") {
        const QJsonValue status = row.value(u"status"_s);
        // The isString() guard lets an absent or null status through.
        if (status.isString() && status != u"open"_s && status != u"done"_s && status != u"dropped"_s)
            fail23514(table, u"status"_s);
        const QJsonValue freq = row.value(u"recurrence_freq"_s);
        static const QStringList freqs {u""_s, u"daily"_s, u"weekly"_s, u"monthly"_s, u"yearly"_s};
        if (freq.isString() && !freqs.contains(freq.toString()))
            fail23514(table, u"recurrence_freq"_s);
        // Every step counts as a day, week, month or year: a thousand is far beyond any plan.
        if (row.contains(u"recurrence_interval"_s)
            && (row.value(u"recurrence_interval"_s).toDouble() < 1
                || row.value(u"recurrence_interval"_s).toDouble() > 1000))
            fail23514(table, u"recurrence_interval"_s);
        // Needs two-digit hours from 00 to 23: 09:30 and 23:59 match, 9:30 and 24:00 do not.
        static const QRegularExpression hhmm(u"^([01][0-9]|2[0-3]):[0-5][0-9]$"_s);
        const QJsonValue time = row.value(u"deadline_time"_s);
        if (time.isString() && !hhmm.match(time.toString()).hasMatch())
            fail23514(table, u"deadline_time"_s);
    } else if (name == u"projects") {
        const QJsonValue colour = row.value(u"color"_s);
        // Empty text is allowed as a project colour, unlike in the workspaces branch, where a
        // colour that is present must match the pattern.
        if (colour.isString() && !colour.toString().isEmpty() && !isColour(colour.toString()))
            fail23514(table, u"color"_s);
    } else if (name == u"workspaces") {
        if (row.contains(u"color"_s) && !isColour(row.value(u"color"_s).toString()))
            fail23514(table, u"color"_s);
        // Trimming first means a name made only of spaces is refused too.
        if (row.contains(u"name"_s) && row.value(u"name"_s).toString().trimmed().isEmpty())
            fail23514(table, u"name"_s);
    } else if (name == u"workspace_user_settings") {
        checkRange(table, row, u"work_start_hour"_s, 0, 23);
        checkRange(table, row, u"rail_start_hour"_s, 0, 23);
        checkRange(table, row, u"work_end_hour"_s, 1, 24);
        checkRange(table, row, u"rail_end_hour"_s, 1, 24);
        // Without work_days the array is empty and nothing is checked. A non-numeric item reads as
        // 0 and fails.
        for (const QJsonValue &day : row.value(u"work_days"_s).toArray()) {
            if (day.toDouble() < 1 || day.toDouble() > 7)
                fail23514(table, u"work_days"_s);
        }
    } else if (name == u"calendar_series_rules") {
        checkRange(table, row, u"estimate_min"_s, 5, 1440);
        checkRange(table, row, u"due_offset_min"_s, -43200, 43200);
        checkRange(table, row, u"lead_days"_s, 0, 60);
    } else if (name == u"email_accounts") {
        checkRange(table, row, u"server_port"_s, 1, 65535);
    } else if (name == u"mcp_client_grants") {
        checkLength(row, u"client_name"_s, 200);
        checkLength(row, u"redirect_host"_s, 253);
    } else if (name == u"translation_overrides") {
        const QJsonValue lang = row.value(u"lang"_s);
        // Compares the JSON value itself, so a null or a number in lang fails as well as an
        // unlisted string.
        if (row.contains(u"lang"_s) && lang != u"de"_s && lang != u"en"_s)
            fail23514(table, u"lang"_s);
    }
}

} // namespace kirt::backend
