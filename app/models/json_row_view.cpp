/*
 * Parses JSON text with simdjson and answers typed lookups on its rows. A ParsedJson takes the
 * thread's kept parser, or a new one, and may hand it back when destroyed. Elements, row views and
 * memo keys point into that parser's buffers, so they are usable only while the ParsedJson lives.
 * A JsonRowView indexes the fields of one object, and the readers in namespace row look keys up
 * through its present(), which folds null into absent, before checking the value's type. Repeating
 * texts and dates go through the memo when the view has one.
 */
#include "models/json_row_view.h"

#include "support/iso_date.h"
#include "support/ordered_json.h"

#include <QJsonDocument>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kirt {

using simdjson::dom::element;
using simdjson::dom::element_type;

namespace {

// A parser's buffers grow to the largest text it has read. Reading a board page after page
// with a new parser each time would allocate (and fault in) those buffers again for every page;
// one parser per thread is kept instead. One that a large file made large (an import) is let
// go, so that its memory goes back to the system.
constexpr size_t keptParserCapacity = size_t(4) << 20;
thread_local std::unique_ptr<simdjson::dom::parser> keptParser;

std::unique_ptr<simdjson::dom::parser> takeParser()
{
    // Moving out leaves the slot null, so a second ParsedJson alive on the same thread gets a
    // parser of its own instead of overwriting the first one's document.
    if (keptParser)
        return std::move(keptParser);
    return std::make_unique<simdjson::dom::parser>();
}

} // namespace

// When this throws, the destructor does not run: the parser taken is freed, and the thread's next
// text starts with a new one.
ParsedJson::ParsedJson(QByteArrayView text) : _parser(takeParser())
{
    // The parser reads a padded copy of the text (it reads whole blocks, past the text's end),
    // so any byte array will do.
    if (_parser->parse(text.data(), size_t(text.size())).get(_root) != simdjson::SUCCESS)
        throw JsonShapeError("the text is not JSON");
}

ParsedJson::~ParsedJson()
{
    // _parser is null once this object has been moved from. If another ParsedJson has already
    // filled the slot, this parser is freed instead, so a thread keeps at most one.
    if (_parser && !keptParser && _parser->capacity() <= keptParserCapacity)
        keptParser = std::move(_parser);
}

// Affects only the calling thread's idle parser. One held by a live ParsedJson is untouched and
// may fill the slot again later.
void releaseKeptJsonParser()
{
    keptParser.reset();
}

// The parser sits on the heap, so a move changes no address in it and elements already taken stay
// valid under the new owner.
ParsedJson::ParsedJson(ParsedJson &&) noexcept = default;
ParsedJson &ParsedJson::operator=(ParsedJson &&) noexcept = default;

namespace {

bool isNumber(element_type type)
{
    return type == element_type::INT64 || type == element_type::UINT64 || type == element_type::DOUBLE;
}

// Any number as a real, as Qt holds every JSON number that does not fit a 64-bit integer.
double realOf(const element &value)
{
    switch (value.type()) {
    case element_type::INT64:
        return double(int64_t(value));
    case element_type::UINT64:
        return double(uint64_t(value));
    default:
        return double(value);
    }
}

// A whole number within the 64-bit range, as QJsonValue::toInteger accepts it.
std::optional<qint64> exactInteger(const element &value)
{
    switch (value.type()) {
    case element_type::INT64:
        return qint64(int64_t(value));
    // simdjson reports UINT64 only for values above the signed maximum, so none of them fits a
    // qint64.
    case element_type::UINT64:
        return std::nullopt;
    default: {
        const double d = double(value);
        // The upper bound is exclusive because 2^63 is the first double past the range, while
        // -2^63 is itself a valid qint64. So 143.0 gives 143 and 143.5 gives none.
        if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    }
}

std::string_view stringOf(const element &value)
{
    return std::string_view(value);
}

// Dates are read from their bytes: ASCII texts need no QString of their own.
std::optional<QDateTime> parseDateBytes(std::string_view text)
{
    // The limit is the length of the buffer below; the two must change together.
    if (text.size() > 64)
        return parseIsoDateTime(jsonString(text));
    char16_t wide[64];
    for (size_t i = 0; i < text.size(); ++i) {
        const uchar c = uchar(text[i]);
        // A byte from 0x80 up belongs to a multi-byte UTF-8 sequence and cannot be widened on its
        // own, so the whole text is decoded instead.
        if (c >= 0x80)
            return parseIsoDateTime(jsonString(text));
        wide[i] = c;
    }
    return parseIsoDateTime(QStringView(wide, qsizetype(text.size())));
}

using Present = std::optional<element>;

std::optional<QString> textAt(const Present &value, const QString &key)
{
    if (!value)
        return std::nullopt;
    if (value->type() != element_type::STRING)
        throw RowTypeError(key, QStringLiteral("text"));
    return jsonString(stringOf(*value));
}

std::optional<QDateTime> dateAsParsedAt(const Present &value)
{
    if (!value)
        return std::nullopt;
    if (value->type() == element_type::STRING)
        return parseDateBytes(stringOf(*value));
    // A number, boolean or list raises no RowTypeError here; its written form goes to the date
    // parser, which decides.
    return parseIsoDateTime(jsonValueText(*value));
}

// The date rule's moment in local time.
std::optional<QDateTime> inLocalTime(std::optional<QDateTime> parsed)
{
    if (parsed && parsed->timeSpec() != Qt::LocalTime)
        return parsed->toLocalTime();
    return parsed;
}

} // namespace

QString JsonTextMemo::text(std::string_view utf8)
{
    // Long texts are titles and notes, which seldom repeat.
    if (utf8.size() > 64)
        return jsonString(utf8);
    const auto it = _texts.find(utf8);
    if (it != _texts.end())
        return it->second;
    // The map's key is the view into the parsed text, not a copy of it.
    return _texts.emplace(utf8, jsonString(utf8)).first->second;
}

std::optional<QDateTime> JsonTextMemo::localDate(std::string_view utf8)
{
    // An unset last text equals no view, not even an empty one, so the first call always parses. A
    // text that gave no date is remembered too, as none.
    if (_lastDateText != utf8) {
        _lastDate = inLocalTime(parseDateBytes(utf8));
        _lastDateText = utf8;
    }
    return _lastDate;
}

JsonRowView::JsonRowView(simdjson::dom::object row, JsonTextMemo *memo) : _memo(memo)
{
    _entries.reserve(qsizetype(row.size()));
    // Fields are kept in document order, repeated keys included. The index is built once they are
    // all in, and a lookup yields a position in this array.
    for (const simdjson::dom::key_value_pair field : row)
        _entries.append({field.key, field.value});
    _index.build(_entries.size(), [this](qsizetype i) { return _entries[i].key; });
}

std::optional<element> JsonRowView::present(QStringView key) const
{
    const qsizetype at = _index.find(key, [this](qsizetype i) { return _entries[i].key; });
    if (at < 0 || _entries[at].value.type() == element_type::NULL_VALUE)
        return std::nullopt;
    return _entries[at].value;
}

QString JsonRowView::sharedText(std::string_view utf8) const
{
    return _memo ? _memo->text(utf8) : jsonString(utf8);
}

QString jsonString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString jsonValueText(element value)
{
    switch (value.type()) {
    case element_type::STRING:
        return jsonString(stringOf(value));
    case element_type::BOOL:
        return bool(value) ? QStringLiteral("true") : QStringLiteral("false");
    case element_type::INT64:
        return QString::number(qint64(int64_t(value)));
    case element_type::UINT64:
    case element_type::DOUBLE:
        return formatJsonReal(realOf(value));
    case element_type::ARRAY:
    case element_type::OBJECT: {
        // Rare in rows; written the way Qt writes the same value, so both readers agree.
        const std::string minified = simdjson::minify(value);
        return QString::fromUtf8(
            QJsonDocument::fromJson(QByteArray(minified.data(), qsizetype(minified.size()))).toJson(QJsonDocument::Compact));
    }
    default:
        return {};
    }
}

namespace row {

std::optional<QString> text(const JsonRowView &row, const QString &key)
{
    return textAt(row.present(key), key);
}

std::optional<QString> sharedText(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != element_type::STRING)
        throw RowTypeError(key, QStringLiteral("text"));
    return row.sharedText(stringOf(*value));
}

std::optional<QString> sharedText(const RowView &row, const QString &key)
{
    return text(row, key);
}

QString requiredText(const JsonRowView &row, const QString &key)
{
    auto value = text(row, key);
    // A value of the wrong type has already thrown inside text(), so none means absent or null
    // here. An empty text passes.
    if (!value)
        throw RowTypeError(key, QStringLiteral("text"));
    return std::move(*value);
}

std::optional<bool> boolean(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != element_type::BOOL)
        throw RowTypeError(key, QStringLiteral("a boolean"));
    return bool(*value);
}

std::optional<qint64> wholeNumber(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    // A number that is not whole or does not fit fails like a non-number: 3.0 gives 3, but 3.5
    // throws.
    const auto whole = isNumber(value->type()) ? exactInteger(*value) : std::nullopt;
    if (!whole)
        throw RowTypeError(key, QStringLiteral("an integer"));
    return whole;
}

std::optional<qint64> numberToInteger(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    if (!isNumber(value->type()))
        throw RowTypeError(key, QStringLiteral("a number"));
    // Whole values are taken exactly first, since a detour through a double would round integers
    // beyond 2^53. What remains is a fraction, cut toward zero (587.6 gives 587, -2.5 gives -2),
    // or a number out of range.
    if (const auto whole = exactInteger(*value))
        return whole;
    const double d = realOf(*value);
    // The limit lies just under 2^63, about 9.223e18, so the cast below cannot overflow.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw RowTypeError(key, QStringLiteral("a number in range"));
    return qint64(std::trunc(d));
}

std::optional<double> numberToReal(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    if (!isNumber(value->type()))
        throw RowTypeError(key, QStringLiteral("a number"));
    return realOf(*value);
}

std::optional<QDateTime> dateAsParsed(const JsonRowView &row, const QString &key)
{
    return dateAsParsedAt(row.present(key));
}

std::optional<QDateTime> date(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    // The memo answers only for texts; other values, and views without a memo, take the general
    // path by the same rule.
    if (value && value->type() == element_type::STRING && row.memo())
        return row.memo()->localDate(stringOf(*value));
    return inLocalTime(dateAsParsedAt(value));
}

std::optional<QStringList> textList(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    if (!value)
        return std::nullopt;
    if (value->type() != element_type::ARRAY)
        throw RowTypeError(key, QStringLiteral("a list"));
    const simdjson::dom::array items(*value);
    QStringList out;
    out.reserve(qsizetype(items.size()));
    // No item is refused: 7 becomes "7" and true becomes "true". Null is handled apart because
    // jsonValueText would make it an empty text instead of the word.
    for (const element item : items) {
        if (item.type() == element_type::STRING)
            out.append(row.sharedText(stringOf(item)));
        else
            out.append(item.type() == element_type::NULL_VALUE ? QStringLiteral("null") : jsonValueText(item));
    }
    return out;
}

bool holdsList(const JsonRowView &row, const QString &key)
{
    const auto value = row.present(key);
    return value && value->type() == element_type::ARRAY;
}

bool holdsList(const RowView &row, const QString &key)
{
    const auto value = row.present(key);
    return value && (*value)->isArray();
}

} // namespace row

} // namespace kirt
