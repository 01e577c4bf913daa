/*
 * Checks both directions of the translation between edges and relation words: one suite looks at
 * an edge from A to B from either end, the other builds an edge for A and B, compares it whole and
 * reads it back from A's side.
 */
#include "functions/edge_relations.h"

#include "models/edge.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

struct RelationCase {
    const char *type;
    const char *fromSees;
    const char *toSees;
};

class RelationOf : public ::testing::TestWithParam<RelationCase> { };

TEST_P(RelationOf, EachEndSeesItsSide)
{
    const Edge edge {u"A"_s, u"B"_s, QString::fromUtf8(GetParam().type)};
    EXPECT_EQ(relationOf(edge, u"A"_s), QString::fromUtf8(GetParam().fromSees));
    EXPECT_EQ(relationOf(edge, u"B"_s), QString::fromUtf8(GetParam().toSees));
}

// Matching is exact: "Blocks" with a capital and the empty type both fall through to "related" at
// either end.
INSTANTIATE_TEST_SUITE_P(Edge, RelationOf,
    ::testing::Values(RelationCase {"blocks", "blocks", "waits_for"},
        RelationCase {"depends_on", "blocks", "waits_for"}, RelationCase {"related", "related", "related"},
        RelationCase {"Blocks", "related", "related"}, RelationCase {"", "related", "related"}));

struct BuildCase {
    const char *relation;
    Edge expected;
    const char *aSeesBack;
};

class BuildRelationEdge : public ::testing::TestWithParam<BuildCase> { };

TEST_P(BuildRelationEdge, GivesTheLinkThatReadsBackAsTheRelation)
{
    const Edge edge = buildRelationEdge(u"A"_s, u"B"_s, QString::fromUtf8(GetParam().relation));
    EXPECT_EQ(edge, GetParam().expected);
    EXPECT_EQ(relationOf(edge, u"A"_s), QString::fromUtf8(GetParam().aSeesBack));
}

// "depends_on" is an edge type but not a relation word, so asking for it gives a "related" edge,
// just as an unknown word does.
INSTANTIATE_TEST_SUITE_P(Edge, BuildRelationEdge,
    ::testing::Values(BuildCase {"blocks", {u"A"_s, u"B"_s, u"blocks"_s}, "blocks"},
        BuildCase {"waits_for", {u"B"_s, u"A"_s, u"blocks"_s}, "waits_for"},
        BuildCase {"related", {u"A"_s, u"B"_s, u"related"_s}, "related"},
        BuildCase {"depends_on", {u"A"_s, u"B"_s, u"related"_s}, "related"},
        BuildCase {"unknown", {u"A"_s, u"B"_s, u"related"_s}, "related"}));

} // namespace
} // namespace kirt
