/*
 * Reads typed values out of JSON rows and builds the values that records write back. A keyed
 * reader first finds its entry through present, which gives none for a missing or null key, then
 * hands it to an "At" function that checks the kind and converts. The QJsonObject and RowView
 * overloads share that second step, so both row forms follow the same rules. A wrong kind throws
 * RowTypeError, except in the lenient date readers; the helpers for stored forms give none,
 * undefined or a shorter list instead.
 */
#include "models/row_codec.h"

#include "support/iso_date.h"
#include "support/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kirt {

// The two-argument arg fills both places in one pass, so a key that itself contains %2 is not
// expanded again.
RowTypeError::RowTypeError(const QString &key, const QString &expected) :
    std::runtime_error(QStringLiteral("type error: \"%1\" must be %2").arg(key, expected).toStdString()), _key(key)
{ }

namespace row {

namespace {

// Values are read through the object's own iterator: turning an element into a QJsonValue
// first would copy every text into a new container, which dominates the cost of loading a
// large board.
using Cursor = QJsonObject::const_iterator;

// The result points into row, so it must be used while row is alive and unchanged.
std::optional<Cursor> present(const QJsonObject &row, const QString &key)
{
    const Cursor it = row.constFind(key);
    if (it == row.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return it;
}

// Two different defaults are needed because a single one could equal the stored number. For 7 both
// calls give 7; for 7.5 they give 0 and 1, which differ.
bool isIntegral(const Cursor &it)
{
    // toInteger gives its default unless the number is whole and fits.
    return it->toInteger(0) == it->toInteger(1);
}

// Texts come straight from the iterator; only the other kinds pay for a QJsonValue.
QString cursorText(const Cursor &it)
{
    if (it->isString())
        return it->toString();
    return valueText(it.value());
}

} // namespace

// The entry is already looked up; key serves only to name the field in the error. None passes
// through, which leaves it to requiredTextOf to reject an absent value.
std::optional<QString> textAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isString())
        throw RowTypeError(key, QStringLiteral("text"));
    return (*it)->toString();
}

std::optional<bool> booleanAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isBool())
        throw RowTypeError(key, QStringLiteral("a boolean"));
    return (*it)->toBool();
}

std::optional<qint64> wholeNumberAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isDouble() || !isIntegral(*it))
        throw RowTypeError(key, QStringLiteral("an integer"));
    return (*it)->toInteger();
}

// Absent gives none, but a number that does not fit throws, so a caller can tell the two apart.
// For example, -2.7 gives -2 and 1e19 throws.
std::optional<qint64> numberToIntegerAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isDouble())
        throw RowTypeError(key, QStringLiteral("a number"));
    const auto whole = integerPart((*it).value());
    if (!whole)
        throw RowTypeError(key, QStringLiteral("a number in range"));
    return whole;
}

// Whole numbers return through toInteger before any double is involved: a double holds integers
// exactly only up to 2^53, so larger ones could lose their last digits.
std::optional<qint64> integerPart(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    // toInteger gives its default unless the number is whole and fits.
    if (value.toInteger(0) == value.toInteger(1))
        return value.toInteger();
    const double d = value.toDouble();
    // Casting a double outside the 64-bit range is undefined, so the limit sits just below 2^63
    // (about 9.22e18). Whole numbers that fit have already returned above, and doubles this large
    // have no fraction, so nothing valid is dropped.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(d));
}

std::optional<double> numberToRealAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isDouble())
        throw RowTypeError(key, QStringLiteral("a number"));
    return (*it)->toDouble();
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // The variant shows whether the number is held as an integer. Those print with all their
        // digits instead of being rounded through a double.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return QString::number(variant.toLongLong());
        return formatJsonReal(value.toDouble());
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // Null and undefined give an empty text; textListAt handles null entries itself for this
    // reason.
    default:
        return {};
    }
}

// Elements that are not objects turn into empty ones through toObject, so they fail the id test
// like the rest. From [{"id":"a"},{"id":""},{"id":7},5] only the first is kept. Repeated ids are
// not merged.
QList<QJsonObject> identifiedObjects(const QJsonValue &list)
{
    QList<QJsonObject> out;
    const QJsonArray items = list.toArray();
    out.reserve(items.size());
    for (const QJsonValue &item : items) {
        const QJsonValue id = item.toObject().value(QStringLiteral("id"));
        if (id.isString() && !id.toString().isEmpty())
            out.append(item.toObject());
    }
    return out;
}

// Only a list or an object is returned, so a text holding a bare number or null also gives
// undefined.
QJsonValue parseJsonText(const QString &text)
{
    if (text.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return QJsonValue(QJsonValue::Undefined);
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue(QJsonValue::Undefined);
}

// The key is unnamed because nothing here throws: a value of another kind is tried by its text
// form, and one that does not parse gives none.
std::optional<QDateTime> dateAsParsedAt(const std::optional<Cursor> &it, const QString &)
{
    if (!it)
        return std::nullopt;
    return parseIsoDateTime(cursorText(*it));
}

// Converting changes only the zone the moment is expressed in, not the instant.
std::optional<QDateTime> dateAt(const std::optional<Cursor> &it, const QString &key)
{
    auto parsed = dateAsParsedAt(it, key);
    if (parsed && parsed->timeSpec() != Qt::LocalTime)
        return parsed->toLocalTime();
    return parsed;
}

std::optional<QStringList> textListAt(const std::optional<Cursor> &it, const QString &key)
{
    if (!it)
        return std::nullopt;
    if (!(*it)->isArray())
        throw RowTypeError(key, QStringLiteral("a list"));
    QStringList out;
    const QJsonArray items = (*it)->toArray();
    out.reserve(items.size());
    // The list [1,null,true] gives "1", "null" and "true", so positions match the stored list.
    for (const QJsonValue &item : items)
        out.append(item.isNull() ? QStringLiteral("null") : valueText(item));
    return out;
}

std::optional<QString> text(const QJsonObject &row, const QString &key)
{
    return textAt(present(row, key), key);
}
std::optional<QString> text(const RowView &row, const QString &key)
{
    return textAt(row.present(key), key);
}
std::optional<bool> boolean(const QJsonObject &row, const QString &key)
{
    return booleanAt(present(row, key), key);
}
std::optional<bool> boolean(const RowView &row, const QString &key)
{
    return booleanAt(row.present(key), key);
}
std::optional<qint64> wholeNumber(const QJsonObject &row, const QString &key)
{
    return wholeNumberAt(present(row, key), key);
}
std::optional<qint64> wholeNumber(const RowView &row, const QString &key)
{
    return wholeNumberAt(row.present(key), key);
}
std::optional<qint64> numberToInteger(const QJsonObject &row, const QString &key)
{
    return numberToIntegerAt(present(row, key), key);
}
std::optional<qint64> numberToInteger(const RowView &row, const QString &key)
{
    return numberToIntegerAt(row.present(key), key);
}
std::optional<double> numberToReal(const QJsonObject &row, const QString &key)
{
    return numberToRealAt(present(row, key), key);
}
std::optional<double> numberToReal(const RowView &row, const QString &key)
{
    return numberToRealAt(row.present(key), key);
}
std::optional<QDateTime> date(const QJsonObject &row, const QString &key)
{
    return dateAt(present(row, key), key);
}
std::optional<QDateTime> date(const RowView &row, const QString &key)
{
    return dateAt(row.present(key), key);
}
std::optional<QDateTime> dateAsParsed(const QJsonObject &row, const QString &key)
{
    return dateAsParsedAt(present(row, key), key);
}
std::optional<QDateTime> dateAsParsed(const RowView &row, const QString &key)
{
    return dateAsParsedAt(row.present(key), key);
}
std::optional<QDateTime> textDateAsParsed(const QJsonObject &row, const QString &key)
{
    const auto value = text(row, key);
    if (!value)
        return std::nullopt;
    return parseIsoDateTime(*value);
}
std::optional<QStringList> textList(const QJsonObject &row, const QString &key)
{
    return textListAt(present(row, key), key);
}
std::optional<QStringList> textList(const RowView &row, const QString &key)
{
    return textListAt(row.present(key), key);
}

// An empty text passes; only a missing or null key fails here, while a wrong kind has already
// thrown inside text.
template<typename Row> QString requiredTextOf(const Row &row, const QString &key)
{
    auto value = text(row, key);
    if (!value)
        throw RowTypeError(key, QStringLiteral("text"));
    return std::move(*value);
}

QString requiredText(const QJsonObject &row, const QString &key)
{
    return requiredTextOf(row, key);
}
QString requiredText(const RowView &row, const QString &key)
{
    return requiredTextOf(row, key);
}

// The kind is not checked: with keys a and b, {"a":null,"b":2} gives 2, and a value of an
// unexpected kind under a still wins over b. The value is returned by itself, not as an iterator
// into the row.
std::optional<QJsonValue> firstPresent(const QJsonObject &row, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        if (const auto it = present(row, key))
            return (*it).value();
    }
    return std::nullopt;
}

} // namespace row

// The entries hold iterators into row, so row must not be changed while the view is in use.
RowView::RowView(const QJsonObject &row)
{
    _entries.reserve(row.size());
    for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
        const QJsonValue::Type type = it->type();
        _entries.append({it.key(), it, type == QJsonValue::Null || type == QJsonValue::Undefined});
    }
    // The index stores positions, not keys, so the entries must be complete before this call and
    // keep their order afterwards; present passes the same key function.
    _index.build(_entries.size(), [this](qsizetype i) { return QStringView(_entries[i].key); });
}

std::optional<QJsonObject::const_iterator> RowView::present(QStringView key) const
{
    // A null value is indexed like any other, and its empty flag makes it read as absent, matching
    // the lookup on a plain QJsonObject.
    const qsizetype at = _index.find(key, [this](qsizetype i) { return QStringView(_entries[i].key); });
    if (at < 0 || _entries[at].empty)
        return std::nullopt;
    return _entries[at].value;
}

namespace rowout {

// Trimming comes before the empty test, so "  " gives null and " a " gives "a".
QJsonValue trimOrNull(const std::optional<QString> &value)
{
    if (!value)
        return QJsonValue::Null;
    const QString trimmed = value->trimmed();
    return trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed);
}

QJsonValue utcText(const std::optional<QDateTime> &moment)
{
    return moment ? QJsonValue(formatUtcIso(*moment)) : QJsonValue(QJsonValue::Null);
}

// The date is taken after converting to local time, so it can differ from the UTC one: 23:30 UTC
// on 5 March is 6 March in a zone two hours ahead.
QJsonValue dateText(const std::optional<QDateTime> &moment)
{
    return moment ? QJsonValue(formatIsoDate(moment->toLocalTime().date())) : QJsonValue(QJsonValue::Null);
}

} // namespace rowout

// True exactly when rowout::trimOrNull would write null for the same text.
bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

} // namespace kirt
