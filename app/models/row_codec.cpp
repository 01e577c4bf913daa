#include "models/row_codec.h"

#include "support/iso_date.h"
#include "support/ordered_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>

#include <cmath>

namespace kirt {

RowTypeError::RowTypeError(const QString &key, const QString &expected)
    : std::runtime_error(QStringLiteral("type error: \"%1\" must be %2").arg(key, expected).toStdString()),
      _key(key)
{
}

namespace row {

namespace {

std::optional<QJsonValue> present(const QJsonObject &row, const QString &key)
{
    const auto it = row.constFind(key);
    if (it == row.constEnd() || it->isNull() || it->isUndefined())
        return std::nullopt;
    return *it;
}

bool isIntegral(const QJsonValue &value)
{
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return true;
    const double d = value.toDouble();
    return std::isfinite(d) && std::trunc(d) == d;
}

} // namespace

std::optional<QString> text(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isString())
        throw RowTypeError(key, QStringLiteral("text"));
    return value->toString();
}

QString requiredText(const QJsonObject &row, const QString &key)
{
    const auto value = text(row, key);
    if (!value)
        throw RowTypeError(key, QStringLiteral("text"));
    return *value;
}

std::optional<bool> boolean(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        throw RowTypeError(key, QStringLiteral("a boolean"));
    return value->toBool();
}

std::optional<qint64> wholeNumber(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble() || !isIntegral(*value))
        throw RowTypeError(key, QStringLiteral("an integer"));
    return value->toInteger(qint64(value->toDouble()));
}

std::optional<qint64> numberToInteger(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        throw RowTypeError(key, QStringLiteral("a number"));
    const auto whole = integerPart(*value);
    if (!whole)
        throw RowTypeError(key, QStringLiteral("a number in range"));
    return whole;
}

std::optional<qint64> integerPart(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
        return variant.toLongLong();
    const double d = value.toDouble();
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return qint64(std::trunc(d));
}

std::optional<double> numberToReal(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isDouble())
        throw RowTypeError(key, QStringLiteral("a number"));
    return value->toDouble();
}

QString valueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return QString::number(variant.toLongLong());
        return formatJsonReal(value.toDouble());
    }
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return {};
    }
}

std::optional<QDateTime> dateAsParsed(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    return parseIsoDateTime(valueText(*value));
}

std::optional<QDateTime> textDateAsParsed(const QJsonObject &row, const QString &key)
{
    const auto value = text(row, key);
    if (!value)
        return std::nullopt;
    return parseIsoDateTime(*value);
}

std::optional<QDateTime> date(const QJsonObject &row, const QString &key)
{
    auto parsed = dateAsParsed(row, key);
    if (parsed && parsed->timeSpec() != Qt::LocalTime)
        return parsed->toLocalTime();
    return parsed;
}

std::optional<QStringList> textList(const QJsonObject &row, const QString &key)
{
    const auto value = present(row, key);
    if (!value)
        return std::nullopt;
    if (!value->isArray())
        throw RowTypeError(key, QStringLiteral("a list"));
    QStringList out;
    const QJsonArray items = value->toArray();
    out.reserve(items.size());
    for (const QJsonValue &item : items)
        out.append(item.isNull() ? QStringLiteral("null") : valueText(item));
    return out;
}

std::optional<QJsonValue> firstPresent(const QJsonObject &row, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        if (auto value = present(row, key))
            return value;
    }
    return std::nullopt;
}

} // namespace row

namespace rowout {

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

QJsonValue dateText(const std::optional<QDateTime> &moment)
{
    return moment ? QJsonValue(formatIsoDate(moment->toLocalTime().date())) : QJsonValue(QJsonValue::Null);
}

} // namespace rowout

bool isBlank(const std::optional<QString> &text) { return !text || text->trimmed().isEmpty(); }

} // namespace kirt
