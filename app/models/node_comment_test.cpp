/*
 * Checks how comment rows are read, written, refused and copied. The codec fixture fixes the
 * clock, so that times filled in at reading can be compared exactly. The expected times are
 * written out for a local zone one hour ahead of UTC in winter and two in summer, and fail in
 * another zone.
 */
#include "models/node_comment.h"

#include "support/ordered_json.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"
#include "testing/test_clock.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using kirt::testing::RowErrorCase;
using kirt::testing::rowTypeErrorKey;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

class NodeCommentCodec : public ::testing::Test {
protected:
    // The moment of reading, in local time.
    const QDateTime readAt {QDate(2024, 5, 6), QTime(7, 8, 9)};
    // Declared after readAt because members are initialised in order of declaration and the clock
    // starts from that value.
    kirt::testing::TestClock clock {readAt};
};

TEST_F(NodeCommentCodec, ReadsTimesAsLocalAndWritesThemBackAsUtc)
{
    const NodeComment comment = NodeComment::fromJson(jsonRow(
        R"({"id":"comm-1","workspace_id":"w","node_id":"n","user_id":"u","author_name":"Ann","content":"Hi",
            "created_at":"2024-03-01T10:00:00Z","updated_at":" 2024-03-01T12:30:00+02:00 "})"));
    // The second stamp, 12:30 at +02:00, is 10:30 UTC, thirty minutes after the first. The blanks
    // around it in the row must not make it unreadable.
    const QDateTime created(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    EXPECT_EQ(comment,
        (NodeComment {u"comm-1"_s, u"w"_s, u"n"_s, u"u"_s, u"Ann"_s, u"Hi"_s, created, created.addSecs(30 * 60)}));
    // Date-times compare equal when they name the same moment, whatever their zone, so the
    // comparison above cannot show that the times are local.
    EXPECT_EQ(comment.createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(comment.createdAt.time(), QTime(11, 0));
    EXPECT_EQ(comment.toJson().value(u"created_at"_s).toString(), u"2024-03-01T10:00:00.000Z"_s);
    EXPECT_EQ(NodeComment::fromJson(comment.toJson()), comment);
}

struct MissingTimeCase {
    const char *name;
    const char *row;
};

// Takes only the parameter interface, since TestWithParam would bring in a second ::testing::Test
// base beside the fixture's.
class NodeCommentMissingTime : public NodeCommentCodec, public ::testing::WithParamInterface<MissingTimeCase> { };

TEST_P(NodeCommentMissingTime, ReadsTheMomentOfReading)
{
    const NodeComment comment = NodeComment::fromJson(jsonRow(GetParam().row));
    EXPECT_EQ(comment.createdAt, readAt);
    EXPECT_EQ(comment.updatedAt, readAt);
    EXPECT_EQ(comment.content, u""_s);
}

// Absent, null, blank and unparseable times follow one rule; "2024-13-40" has the shape of a date
// but no such month.
INSTANTIATE_TEST_SUITE_P(NodeComment, NodeCommentMissingTime,
    ::testing::Values(MissingTimeCase {"Missing", R"({"id":"c","workspace_id":"w","node_id":"n"})"},
        MissingTimeCase {"Null", R"({"id":"c","workspace_id":"w","node_id":"n","created_at":null,
                                                  "updated_at":null,"content":null})"},
        MissingTimeCase {"Empty", R"({"id":"c","workspace_id":"w","node_id":"n","created_at":"",
                                                   "updated_at":"  "})"},
        MissingTimeCase {"Unreadable", R"({"id":"c","workspace_id":"w","node_id":"n",
                                                        "created_at":"yesterday","updated_at":"2024-13-40"})"}),
    CaseName());

TEST_F(NodeCommentCodec, WritesAuthorKeysOnlyWhenSet)
{
    const NodeComment anonymous {u"c"_s, u"w"_s, u"n"_s, std::nullopt, std::nullopt, u""_s, readAt, readAt};
    EXPECT_EQ(anonymous.toJson().size(), 6);
    // 07:08:09 local on 6 May is 05:08:09 UTC, as summer time is two hours ahead.
    EXPECT_EQ(anonymous.toOrderedJson().toJsonText(),
        uR"({"id":"c","workspace_id":"w","node_id":"n","content":"","created_at":"2024-05-06T05:08:09.000Z",)"
        uR"("updated_at":"2024-05-06T05:08:09.000Z"})"_s);

    NodeComment withAuthor = anonymous;
    withAuthor.userId = u"u"_s;
    // An empty name is still a set one: presence decides whether the key is written, not the text.
    withAuthor.authorName = u""_s;
    const auto members = withAuthor.toOrderedJson().members();
    // Stops the test here on a wrong count, as the lines below index the seventh and eighth
    // members.
    ASSERT_EQ(members.size(), 8u);
    EXPECT_EQ(members[6].key, u"user_id"_s);
    EXPECT_EQ(members[7].key, u"author_name"_s);
}

class NodeCommentTypeError : public ::testing::TestWithParam<RowErrorCase> { };

TEST_P(NodeCommentTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(&NodeComment::fromJson, GetParam().row), QString::fromUtf8(GetParam().key));
}

// Each row has a single fault and valid values elsewhere, so the reported key can only come from
// that fault.
INSTANTIATE_TEST_SUITE_P(NodeComment, NodeCommentTypeError,
    ::testing::Values(RowErrorCase {R"({"workspace_id":"w","node_id":"n"})", "id"},
        RowErrorCase {R"({"id":"c","node_id":"n"})", "workspace_id"},
        RowErrorCase {R"({"id":"c","workspace_id":"w","node_id":1})", "node_id"},
        RowErrorCase {R"({"id":"c","workspace_id":"w","node_id":"n","user_id":2})", "user_id"},
        RowErrorCase {R"({"id":"c","workspace_id":"w","node_id":"n","author_name":true})", "author_name"},
        RowErrorCase {R"({"id":"c","workspace_id":"w","node_id":"n","content":[]})", "content"}));

// The author and the creation time have no entry in NodeCommentChanges, so an edit carries them
// over.
TEST(NodeComment, CopyWithReplacesContentAndEditTimeOnly)
{
    const QDateTime created(QDate(2024, 1, 1), QTime(9, 0));
    const QDateTime edited(QDate(2024, 1, 2), QTime(9, 0));
    const NodeComment comment {u"c"_s, u"w"_s, u"n"_s, u"u"_s, u"Ann"_s, u"old"_s, created, created};
    EXPECT_EQ(comment.copyWith({.content = u"new"_s, .updatedAt = edited}),
        (NodeComment {u"c"_s, u"w"_s, u"n"_s, u"u"_s, u"Ann"_s, u"new"_s, created, edited}));
}

} // namespace
} // namespace kirt
