/*
 * Checks how a tag is read from JSON rows, written back and copied. The reading cases are tables
 * of row text and expected value, run one by one through parameterized tests; the error table
 * pairs a row with the key that the thrown error must name.
 */
#include "models/tag.h"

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

using TagReadCase = RowReadCase<Tag>;

class TagRead : public ::testing::TestWithParam<TagReadCase> { };

TEST_P(TagRead, ReadsAndWritesBack)
{
    expectReadsAndWritesBack(GetParam());
}

// The four icon cases cover each way to arrive at a default or a trimmed value. " N " stays as it
// is because only the icon is trimmed.
INSTANTIATE_TEST_SUITE_P(Tag, TagRead,
    ::testing::Values(TagReadCase {"IconTrimmed", R"({"id":"tag-1","name":"Home","icon":" star ","workspace_id":"w"})",
                          {u"tag-1"_s, u"Home"_s, u"star"_s}},
        TagReadCase {"BlankIconIsHash", R"({"id":"t","name":"N","icon":"   "})", {u"t"_s, u"N"_s, u"hash"_s}},
        TagReadCase {"MissingIconIsHash", R"({"id":"t","name":"N"})", {u"t"_s, u"N"_s, u"hash"_s}},
        TagReadCase {"NullIconIsHash", R"({"id":"t","name":"N","icon":null})", {u"t"_s, u"N"_s, u"hash"_s}},
        TagReadCase {"NameKeptUntrimmed", R"({"id":"t","name":" N ","icon":"flag"})", {u"t"_s, u" N "_s, u"flag"_s}}),
    CaseName());

class TagTypeError : public ::testing::TestWithParam<RowErrorCase> { };

TEST_P(TagTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(&Tag::fromJson, GetParam().row), QString::fromUtf8(GetParam().key));
}

// A missing key counts as not being text for "id" and "name", but "icon" fails only on a wrong
// type such as 7.
INSTANTIATE_TEST_SUITE_P(Tag, TagTypeError,
    ::testing::Values(RowErrorCase {R"({"name":"N"})", "id"}, RowErrorCase {R"({"id":"t"})", "name"},
        RowErrorCase {R"({"id":"t","name":"N","icon":7})", "icon"}));

// Compares the text, since comparing parsed objects would not notice a changed key order.
TEST(Tag, WritesItsThreeKeysInOrder)
{
    EXPECT_EQ(
        (Tag {u"t"_s, u"N"_s, u"hash"_s}).toOrderedJson().toJsonText(), uR"({"id":"t","name":"N","icon":"hash"})"_s);
}

TEST(Tag, CopyWithChangesOnlyWhatIsGiven)
{
    const Tag tag {u"t"_s, u"Old"_s, u"star"_s};
    EXPECT_EQ(tag.copyWith({.name = u"New"_s}), (Tag {u"t"_s, u"New"_s, u"star"_s}));
    EXPECT_EQ(tag.copyWith({.icon = u"flag"_s}), (Tag {u"t"_s, u"Old"_s, u"flag"_s}));
    EXPECT_EQ(tag.copyWith({}), tag);
}

} // namespace
} // namespace kirt
