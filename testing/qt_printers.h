/*
 * Supplies the PrintTo overloads that GoogleTest finds through the namespace of the printed type.
 * The Qt overloads are therefore global, and the one for the optional is in kirt.
 */
#pragma once

// Readable gtest failure messages for the Qt types the tests compare.

#include "models/compact_optional.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <gtest/gtest-printers.h>

#include <optional>
#include <ostream>

inline void PrintTo(const QString &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
inline void PrintTo(const QByteArray &value, std::ostream *os)
{
    *os << '"' << value.toStdString() << '"';
}
// The elements are not quoted: "a" and "b" print as [a, b].
inline void PrintTo(const QStringList &value, std::ostream *os)
{
    *os << '[' << value.join(QStringLiteral(", ")).toStdString() << ']';
}
inline void PrintTo(const QDateTime &value, std::ostream *os)
{
    *os << value.toString(Qt::ISODateWithMs).toStdString();
}
inline void PrintTo(const QJsonObject &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}
inline void PrintTo(const QJsonArray &value, std::ostream *os)
{
    *os << QJsonDocument(value).toJson(QJsonDocument::Compact).toStdString();
}
// A QJsonDocument holds only an array or an object, so the value is wrapped in an array first: 5
// prints as [5].
inline void PrintTo(const QJsonValue &value, std::ostream *os)
{
    *os << QJsonDocument(QJsonArray {value}).toJson(QJsonDocument::Compact).toStdString();
}

namespace kirt {
// The node's optional fields print as std::optional does.
template <typename T> void PrintTo(const CompactOptional<T> &value, std::ostream *os)
{
    // PrintToString returns to the printers above, so a held QString x prints as ("x").
    if (value)
        *os << '(' << ::testing::PrintToString(*value) << ')';
    else
        *os << "(nullopt)";
}
} // namespace kirt
