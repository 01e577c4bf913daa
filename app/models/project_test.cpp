/*
 * Pins down how a project is read, written and edited. The parameterised suites run one body over
 * a table of cases: rows that read, rows that must fail naming the bad key, and edits that differ
 * only in what they do to the description. A separate test compares the ordered export text as a
 * whole, so a change in key order fails it too.
 */
#include "models/project.h"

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

// Must equal the fallback literal in Project::fromJson; the two are written separately so that
// changing the default fails the tests.
const QString kDefaultBlue = u"#0284C7"_s;

using ProjectReadCase = RowReadCase<Project>;

class ProjectRead : public ::testing::TestWithParam<ProjectReadCase> { };

TEST_P(ProjectRead, ReadsAndWritesBack)
{
    expectReadsAndWritesBack(GetParam());
}

// The first row also carries workspace_id and created_at, which fromJson does not read, and a
// description with outer blanks, which must survive untrimmed. The colour cases separate missing
// and null, which take the default, from empty, which does not.
INSTANTIATE_TEST_SUITE_P(Project, ProjectRead,
    ::testing::Values(ProjectReadCase {"AllFields",
                          R"({"id":"proj-1","name":"Launch","color":"#FF0000","icon":"rocket","description":" why ",
                            "workspace_id":"w","created_at":"2024-01-01T00:00:00Z"})",
                          {u"proj-1"_s, u"Launch"_s, u"#FF0000"_s, u"rocket"_s, u" why "_s}},
        ProjectReadCase {"MissingColourIsBlue", R"({"id":"p","name":"N"})",
            {u"p"_s, u"N"_s, kDefaultBlue, std::nullopt, std::nullopt}},
        ProjectReadCase {"NullColourIsBlue", R"({"id":"p","name":"N","color":null,"icon":null})",
            {u"p"_s, u"N"_s, kDefaultBlue, std::nullopt, std::nullopt}},
        ProjectReadCase {"EmptyColourStaysEmpty", R"({"id":"p","name":"N","color":""})",
            {u"p"_s, u"N"_s, u""_s, std::nullopt, std::nullopt}}),
    CaseName());

class ProjectTypeError : public ::testing::TestWithParam<RowErrorCase> { };

TEST_P(ProjectTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(&Project::fromJson, GetParam().row), QString::fromUtf8(GetParam().key));
}

// Each row has a single fault, because fromJson throws at the first bad field and would hide a
// later one. The first row lacks the id altogether: a missing required key gives the same error as
// a wrong kind.
INSTANTIATE_TEST_SUITE_P(Project, ProjectTypeError,
    ::testing::Values(RowErrorCase {R"({"name":"N"})", "id"}, RowErrorCase {R"({"id":"p","name":3})", "name"},
        RowErrorCase {R"({"id":"p","name":"N","color":5})", "color"},
        RowErrorCase {R"({"id":"p","name":"N","icon":true})", "icon"},
        RowErrorCase {R"({"id":"p","name":"N","description":[]})", "description"}));

TEST(Project, WritesFieldsAsHeldInOrder)
{
    const Project project {u"p"_s, u" N "_s, u"#123456"_s, std::nullopt, std::nullopt};
    EXPECT_EQ(project.toOrderedJson().toJsonText(),
        uR"({"id":"p","name":" N ","color":"#123456","icon":null,"description":null})"_s);
}

struct ProjectEditCase {
    const char *name;
    ProjectChanges changes;
    std::optional<QString> description;
};

class ProjectEdit : public ::testing::TestWithParam<ProjectEditCase> { };

TEST_P(ProjectEdit, ReplacesNameAndColourAndKeepsIdAndIcon)
{
    const Project before {u"p"_s, u"Old"_s, u"#000000"_s, u"star"_s, u"old text"_s};
    // The cases set only the description part. Name and colour are added here, so every case also
    // checks that they are replaced while id and icon stay.
    ProjectChanges changes = GetParam().changes;
    changes.name = u"New"_s;
    changes.color = u"#FFFFFF"_s;
    const Project after = before.copyWith(changes);
    EXPECT_EQ(after, (Project {u"p"_s, u"New"_s, u"#FFFFFF"_s, u"star"_s, GetParam().description}));
}

INSTANTIATE_TEST_SUITE_P(Project, ProjectEdit,
    ::testing::Values(ProjectEditCase {"NoDescriptionKeepsIt", {}, u"old text"_s},
        ProjectEditCase {"NewDescription", {.description = u"new text"_s}, u"new text"_s},
        ProjectEditCase {"ClearWithoutDescription", {.clearDescription = true}, std::nullopt},
        ProjectEditCase {
            "ClearWinsOverGivenDescription", {.description = u"ignored"_s, .clearDescription = true}, std::nullopt}),
    CaseName());

} // namespace
} // namespace kirt
