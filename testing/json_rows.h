#pragma once

#include "models/row_codec.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>

namespace kirt::testing {

// A row written as JSON text, so that test tables read like the rows the backend sends.
inline QJsonObject jsonRow(const char *json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(json), &error);
    if (!document.isObject())
        throw std::invalid_argument("test row is not a JSON object: " + error.errorString().toStdString());
    return document.object();
}

// A row and the record it must read as; name names the case in the test output.
template<typename Record> struct RowReadCase {
    const char *name;
    const char *row;
    Record expected;
};

template<typename Record> void PrintTo(const RowReadCase<Record> &c, std::ostream *os)
{
    *os << c.name;
}

// Reading the case's row gives the expected record, and reading what the record writes gives
// it again.
template<typename Record> void expectReadsAndWritesBack(const RowReadCase<Record> &c)
{
    const Record read = Record::fromJson(jsonRow(c.row));
    EXPECT_EQ(read, c.expected);
    EXPECT_EQ(Record::fromJson(read.toJson()), read);
}

// A row that a reader must refuse, and the key its RowTypeError must name.
struct RowErrorCase {
    const char *row;
    const char *key;
};

inline void PrintTo(const RowErrorCase &c, std::ostream *os)
{
    *os << c.row;
}

// The key named by the RowTypeError that reading the row throws; "(read)" when it reads.
template<typename Read> QString rowTypeErrorKey(Read read, const char *json)
{
    try {
        read(jsonRow(json));
    } catch (const RowTypeError &error) {
        return error.key();
    }
    return QStringLiteral("(read)");
}

} // namespace kirt::testing
