#pragma once

#include "testing/json_rows.h"
#include "testing/moments.h"
#include "testing/test_clock.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

namespace kirt::testing {

// One row of a record's reading table, for records whose defaults depend on the moment of
// reading: the row as JSON text and either the record it reads as (built when the test runs,
// under the test clock) or the key whose value makes reading fail.
template<typename Record> struct RowCase {
    const char *name;
    const char *row;
    std::function<Record()> expected;
    const char *failingKey = nullptr;
};

template<typename Record> void PrintTo(const RowCase<Record> &c, std::ostream *os)
{
    *os << c.name;
}

// The moment at which the rows of a RowReading test are read: 5 March 2025, 10:00 local time.
inline QDateTime rowReadingMoment()
{
    return localAt(2025, 3, 5, 10, 0);
}

// A reading table's fixture: the test clock stands at rowReadingMoment.
template<typename Record> class RowReading : public ::testing::TestWithParam<RowCase<Record>> {
protected:
    TestClock clock {rowReadingMoment()};
};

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
    if (c.failingKey) {
        EXPECT_EQ(rowTypeErrorKey(read, c.row), QString::fromUtf8(c.failingKey));
        return;
    }
    const Record actual = read(jsonRow(c.row));
    const Record expected = c.expected();
    EXPECT_TRUE(actual == expected) << "row " << c.row << "\n read as  " << describeRecord(actual) << "\n expected "
                                    << describeRecord(expected);
}

} // namespace kirt::testing
