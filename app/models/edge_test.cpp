/*
 * Checks reading and writing of edge rows. Two parameterised suites feed raw JSON text to
 * Edge::fromJson, one with rows that must read and one with rows that must fail on a given key; a
 * plain test pins the written form.
 */
#include "models/edge.h"

#include "support/ordered_json.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::expectReadsAndWritesBack;
using kirt::testing::jsonRow;
using kirt::testing::RowErrorCase;
using kirt::testing::RowReadCase;
using kirt::testing::rowTypeErrorKey;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using EdgeReadCase = RowReadCase<Edge>;

class EdgeRead : public ::testing::TestWithParam<EdgeReadCase> { };

TEST_P(EdgeRead, ReadsAndWritesBack)
{
    expectReadsAndWritesBack(GetParam());
}

// The first row also carries "workspace_id", which the expected edge has no field for: extra keys
// are ignored on reading.
INSTANTIATE_TEST_SUITE_P(Edge, EdgeRead,
    ::testing::Values(EdgeReadCase {"Blocks", R"({"from_node":"a","to_node":"b","type":"blocks","workspace_id":"w"})",
                          {u"a"_s, u"b"_s, u"blocks"_s}},
        EdgeReadCase {"MissingTypeBlocks", R"({"from_node":"a","to_node":"b"})", {u"a"_s, u"b"_s, u"blocks"_s}},
        EdgeReadCase {
            "NullTypeBlocks", R"({"from_node":"a","to_node":"b","type":null})", {u"a"_s, u"b"_s, u"blocks"_s}},
        EdgeReadCase {"StoredDependsOnKept", R"({"from_node":"a","to_node":"b","type":"depends_on"})",
            {u"a"_s, u"b"_s, u"depends_on"_s}},
        EdgeReadCase {"UnknownTypeKept", R"({"from_node":"a","to_node":"b","type":"whatever"})",
            {u"a"_s, u"b"_s, u"whatever"_s}}),
    CaseName());

class EdgeTypeError : public ::testing::TestWithParam<RowErrorCase> { };

TEST_P(EdgeTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(&Edge::fromJson, GetParam().row), QString::fromUtf8(GetParam().key));
}

// A missing key, a null and a number all fail for a node id; 7 is not turned into "7". With no
// name generator passed, GoogleTest names these cases by index, so inserting one renames those
// after it.
INSTANTIATE_TEST_SUITE_P(Edge, EdgeTypeError,
    ::testing::Values(RowErrorCase {R"({"to_node":"b"})", "from_node"},
        RowErrorCase {R"({"from_node":"a","to_node":null})", "to_node"},
        RowErrorCase {R"({"from_node":7,"to_node":"b"})", "from_node"},
        RowErrorCase {R"({"from_node":"a","to_node":"b","type":1})", "type"}));

// QJsonObject does not keep insertion order, so the order can only be checked on the ordered text.
TEST(Edge, WritesExactlyItsThreeKeysInOrder)
{
    const Edge edge {u"a"_s, u"b"_s, u"related"_s};
    EXPECT_EQ(edge.toJson().size(), 3);
    EXPECT_EQ(edge.toOrderedJson().toJsonText(), uR"({"from_node":"a","to_node":"b","type":"related"})"_s);
}

} // namespace
} // namespace kirt
