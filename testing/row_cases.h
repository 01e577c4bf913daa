#pragma once

#include "models/row_codec.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace kirt::testing {

// A JSON object written as text in a test table; a typo in the table fails the test loudly.
inline QJsonObject jsonObjectOf(const std::string &text)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << "bad JSON in test table: " << text;
    return document.object();
}

// One row of a record's reading table: the row as JSON text and either the record it reads as
// (built when the test runs, so that it can use the test clock) or the key whose value makes
// reading fail.
template<typename Record> struct RowCase {
    std::string name;
    std::string row;
    std::function<Record()> expected;
    QString failingKey;

    friend void PrintTo(const RowCase &c, std::ostream *out) { *out << c.name; }
};

template<typename Record> std::string rowCaseName(const ::testing::TestParamInfo<RowCase<Record>> &info)
{
    return info.param.name;
}

// The record as its row, when it has a writer, for failure messages.
template<typename Record> std::string describeRecord(const Record &record)
{
    if constexpr (requires { record.toJson(); })
        return QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact).toStdString();
    else
        return "(a record without a writer)";
}

// Reads the case's row with read and checks the outcome against the case.
template<typename Record, typename Read> void expectRowCase(const RowCase<Record> &c, Read read)
{
    const QJsonObject row = jsonObjectOf(c.row);
    if (!c.failingKey.isEmpty()) {
        try {
            read(row);
            ADD_FAILURE() << "reading " << c.row << " should fail on " << c.failingKey.toStdString();
        } catch (const RowTypeError &error) {
            EXPECT_EQ(error.key(), c.failingKey);
        }
        return;
    }
    const Record actual = read(row);
    const Record expected = c.expected();
    EXPECT_TRUE(actual == expected) << "row " << c.row << "\n read as  " << describeRecord(actual) << "\n expected "
                                    << describeRecord(expected);
}

} // namespace kirt::testing
