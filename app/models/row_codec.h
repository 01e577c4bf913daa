#pragma once

#include "models/row_key_index.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QVarLengthArray>

#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kirt {

// A row value of the wrong kind, or a required key that is missing. Names the key.
class RowTypeError : public std::runtime_error {
public:
    RowTypeError(const QString &key, const QString &expected);
    const QString &key() const { return _key; }

private:
    QString _key;
};

// A row indexed once for many lookups: QJsonObject's own lookup costs several times more per
// key, which dominates reading a large board. Records with many keys read through this.
// The row must outlive the view.
class RowView {
public:
    explicit RowView(const QJsonObject &row);
    // The value of key when it is present and not null.
    std::optional<QJsonObject::const_iterator> present(QStringView key) const;
    bool has(QStringView key) const { return present(key).has_value(); }

private:
    struct Entry {
        QString key;
        QJsonObject::const_iterator value;
        bool empty; // null or undefined: reads as absent
    };
    QVarLengthArray<Entry, 64> _entries;
    RowKeyIndex _index;
};

// The readers every record codec shares. An absent key and an explicit null read the same:
// as none. Each throws RowTypeError when the key holds the wrong kind of value.
namespace row {

// Text, taken unchanged (no trimming).
std::optional<QString> text(const QJsonObject &row, const QString &key);
std::optional<QString> text(const RowView &row, const QString &key);
QString requiredText(const QJsonObject &row, const QString &key);
QString requiredText(const RowView &row, const QString &key);
std::optional<bool> boolean(const QJsonObject &row, const QString &key);
std::optional<bool> boolean(const RowView &row, const QString &key);
// An integer; a real with a fraction fails. (A whole real reads as an integer: JSON text
// cannot tell 7 from 7.0 once parsed.)
std::optional<qint64> wholeNumber(const QJsonObject &row, const QString &key);
std::optional<qint64> wholeNumber(const RowView &row, const QString &key);
// Any number, a real cut toward zero.
std::optional<qint64> numberToInteger(const QJsonObject &row, const QString &key);
std::optional<qint64> numberToInteger(const RowView &row, const QString &key);
// Any number, held as a real.
std::optional<double> numberToReal(const QJsonObject &row, const QString &key);
std::optional<double> numberToReal(const RowView &row, const QString &key);
// The lenient date rule: any value's text form, trimmed; blank or not ISO-8601 gives none.
// The parsed moment is converted to local time.
std::optional<QDateTime> date(const QJsonObject &row, const QString &key);
std::optional<QDateTime> date(const RowView &row, const QString &key);
// As date, but keeps the moment in the zone it was parsed in (UTC for a text with a zone).
std::optional<QDateTime> dateAsParsed(const QJsonObject &row, const QString &key);
std::optional<QDateTime> dateAsParsed(const RowView &row, const QString &key);
// The strict form of dateAsParsed: the value must be a text (throws otherwise); a text that
// is not ISO-8601 still gives none.
std::optional<QDateTime> textDateAsParsed(const QJsonObject &row, const QString &key);
// A list whose entries are held as their text form.
std::optional<QStringList> textList(const QJsonObject &row, const QString &key);
std::optional<QStringList> textList(const RowView &row, const QString &key);

// The integer part of a number (a real cut toward zero); none for any other value and for a
// number outside the 64-bit range. For stored forms that drop bad values instead of failing.
std::optional<qint64> integerPart(const QJsonValue &value);

// The objects of a stored list that carry a non-empty "id" text, in list order; empty for a
// value that is not a list. Stored forms drop every other element one by one.
QList<QJsonObject> identifiedObjects(const QJsonValue &list);

// The JSON value a stored text holds; undefined for an empty text or one that is not JSON.
QJsonValue parseJsonText(const QString &text);

// The value of the first key that is present and not null, or none.
std::optional<QJsonValue> firstPresent(const QJsonObject &row, std::initializer_list<QString> keys);
// The text form of a value as the date rule sees it.
QString valueText(const QJsonValue &value);

} // namespace row

// The writer forms every record codec shares.
namespace rowout {

// The value trimmed, or null when it is none, empty or blank.
QJsonValue trimOrNull(const std::optional<QString> &value);
// The moment as UTC ISO-8601 text, or null.
QJsonValue utcText(const std::optional<QDateTime> &moment);
// The local calendar date as YYYY-MM-DD, or null.
QJsonValue dateText(const std::optional<QDateTime> &moment);
template<typename T> QJsonValue orNull(const std::optional<T> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace rowout

// True when the text is none, empty or only blanks.
bool isBlank(const std::optional<QString> &text);

} // namespace kirt
