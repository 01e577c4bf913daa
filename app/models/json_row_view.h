#pragma once

// Rows read straight from JSON text, for the large reads: a board's pages and import files.
// Qt's JSON document allocates a text for every key of every row and converts every value
// twice; here the text is parsed once and each row is indexed by its keys in place.
// Include only where rows are read this way: the parser's header is large.

#include "models/row_codec.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

#include <simdjson.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace kirt {

// JSON text that cannot be read, or that is not of the shape the reader expects.
class JsonShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One parsed JSON text. Values taken from it point into it and must not outlive it.
class ParsedJson {
public:
    // Throws JsonShapeError when the text is not JSON.
    explicit ParsedJson(QByteArrayView text);
    ~ParsedJson();
    ParsedJson(ParsedJson &&) noexcept;
    ParsedJson &operator=(ParsedJson &&) noexcept;

    simdjson::dom::element root() const { return _root; }

private:
    std::unique_ptr<simdjson::dom::parser> _parser;
    simdjson::dom::element _root;
};

// Lets go of the parser this thread keeps for its next text, with the buffers its largest text
// made: for a thread that reads no more for a while.
void releaseKeptJsonParser();

// Texts that repeat from row to row (a kind, a status, the workspace, a tag), kept once while
// the rows of one parsed text are read: equal texts then share one string instead of each row
// allocating its own. The parsed text must outlive it.
class JsonTextMemo {
public:
    // The text as a QString, shared with every earlier equal text of the read.
    QString text(std::string_view utf8);
    // The moment a date text gives in local time, as row::date reads it. A row's stamps (made,
    // changed, touched) are often one instant, read one after another: the last text read is
    // kept with its moment, since each conversion to local time consults the system's zone
    // rules. (A table of every date of the read costs more than it saves on boards whose
    // stamps all differ.)
    std::optional<QDateTime> localDate(std::string_view utf8);

private:
    std::unordered_map<std::string_view, QString> _texts;
    std::optional<std::string_view> _lastDateText;
    std::optional<QDateTime> _lastDate;
};

// An object of a parsed text, indexed once for many lookups by key. Reads as RowView does:
// an absent key and an explicit null are the same; of a key given twice, the later value
// counts. The parsed text must outlive the view.
class JsonRowView {
public:
    // memo, when given, must outlive the view.
    explicit JsonRowView(simdjson::dom::object row, JsonTextMemo *memo = nullptr);
    // The value of key when it is present and not null.
    std::optional<simdjson::dom::element> present(QStringView key) const;
    bool has(QStringView key) const { return present(key).has_value(); }
    // A text of this row, shared through the memo when there is one.
    QString sharedText(std::string_view utf8) const;
    // The memo the view reads through, if any.
    JsonTextMemo *memo() const { return _memo; }

private:
    struct Entry {
        std::string_view key;
        simdjson::dom::element value;
    };
    QVarLengthArray<Entry, 64> _entries;
    RowKeyIndex _index;
    JsonTextMemo *_memo = nullptr;
};

// A UTF-8 text of the parsed document as a QString.
QString jsonString(std::string_view text);
// The text form of a value as the date rule sees it, as row::valueText gives it for the same
// value parsed by Qt: texts unchanged, numbers and booleans written out, lists and objects as
// compact JSON, null as empty.
QString jsonValueText(simdjson::dom::element value);

// The readers of row_codec.h over a parsed row, with the same rules and the same errors.
namespace row {

std::optional<QString> text(const JsonRowView &row, const QString &key);
// As text, for values that repeat across rows; the same as text for Qt's values.
std::optional<QString> sharedText(const JsonRowView &row, const QString &key);
std::optional<QString> sharedText(const RowView &row, const QString &key);
QString requiredText(const JsonRowView &row, const QString &key);
std::optional<bool> boolean(const JsonRowView &row, const QString &key);
std::optional<qint64> wholeNumber(const JsonRowView &row, const QString &key);
std::optional<qint64> numberToInteger(const JsonRowView &row, const QString &key);
std::optional<double> numberToReal(const JsonRowView &row, const QString &key);
std::optional<QDateTime> date(const JsonRowView &row, const QString &key);
std::optional<QDateTime> dateAsParsed(const JsonRowView &row, const QString &key);
std::optional<QStringList> textList(const JsonRowView &row, const QString &key);
// True when the key holds a list (present, not null).
bool holdsList(const JsonRowView &row, const QString &key);
bool holdsList(const RowView &row, const QString &key);

} // namespace row

} // namespace kirt
