/*
 * Checks how a workspace is read from a row, what it writes and what a copy keeps. A table of rows
 * covers defaults, number forms and clamping, and each of its cases also goes through a write and
 * a second read. Separate tests cover the creation time, the work days, type errors and copying.
 */
#include "models/workspace.h"

#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using kirt::testing::RowErrorCase;
using kirt::testing::RowReadCase;
using kirt::testing::rowTypeErrorKey;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using WorkspaceReadCase = RowReadCase<Workspace>;

class WorkspaceRead : public ::testing::TestWithParam<WorkspaceReadCase> { };

TEST_P(WorkspaceRead, ReadsWithDefaultsAndClamps)
{
    const Workspace ws = Workspace::fromJson(jsonRow(GetParam().row));
    EXPECT_EQ(ws, GetParam().expected);
    // The written map carries the identity only; reading it back gives default hours.
    const Workspace back = Workspace::fromJson(ws.toJson());
    // toJson leaves out the hours and the creation time, so the expected value names just the four
    // written fields and takes the rest from the member defaults.
    EXPECT_EQ(back, (Workspace {.id = ws.id, .name = ws.name, .color = ws.color, .icon = ws.icon}));
}

// An expected value lists only what differs from the defaults. In "LargeHoursClamp" a rail end of
// 25 clamps to 24, which is the default already and so is not listed; the rail start of "-1" in
// "NegativeStartClampsToZero" likewise ends at its default 0.
INSTANTIATE_TEST_SUITE_P(Workspace, WorkspaceRead,
    ::testing::Values(WorkspaceReadCase {"AllColumns",
                          R"({"id":"w1","name":" Team ","color":" #112233 ","icon":"briefcase",
                              "work_start_hour":9,"work_end_hour":17,"rail_start_hour":6,"rail_end_hour":22})",
                          {.id = u"w1"_s,
                              .name = u"Team"_s,
                              .color = u"#112233"_s,
                              .icon = u"briefcase"_s,
                              .workStartHour = 9,
                              .workEndHour = 17,
                              .railStartHour = 6,
                              .railEndHour = 22}},
        WorkspaceReadCase {"BlankNameAndNoColour", R"({"id":"w","name":"  "})", {.id = u"w"_s}},
        WorkspaceReadCase {"NumericIdAsText", R"({"id":42})", {.id = u"42"_s}},
        WorkspaceReadCase {"HourAsText", R"({"id":"w","work_start_hour":"7"})", {.id = u"w"_s, .workStartHour = 7}},
        // JSON text cannot keep 7.0 apart from 7 once parsed, so a whole real is a whole hour.
        WorkspaceReadCase {"WholeRealHour", R"({"id":"w","work_start_hour":7.0})", {.id = u"w"_s, .workStartHour = 7}},
        WorkspaceReadCase {
            "FractionalHourIsDefault", R"({"id":"w","work_start_hour":9.5,"work_end_hour":"17.5"})", {.id = u"w"_s}},
        WorkspaceReadCase {"WordsAndFlagsAreDefault",
            R"({"id":"w","work_start_hour":"nine","work_end_hour":true,"rail_start_hour":[]})", {.id = u"w"_s}},
        WorkspaceReadCase {"NegativeStartClampsToZero", R"({"id":"w","work_start_hour":-3,"rail_start_hour":"-1"})",
            {.id = u"w"_s, .workStartHour = 0}},
        WorkspaceReadCase {"LargeHoursClamp",
            R"({"id":"w","work_start_hour":30,"work_end_hour":30,"rail_start_hour":24,"rail_end_hour":25})",
            {.id = u"w"_s, .workStartHour = 23, .workEndHour = 24, .railStartHour = 23}},
        WorkspaceReadCase {"ZeroEndClampsToOne", R"({"id":"w","work_end_hour":0,"rail_end_hour":0})",
            {.id = u"w"_s, .workEndHour = 1, .railEndHour = 1}},
        WorkspaceReadCase {"EndBeforeStartKept", R"({"id":"w","work_start_hour":20,"work_end_hour":9})",
            {.id = u"w"_s, .workStartHour = 20, .workEndHour = 9}},
        WorkspaceReadCase {"UnreadableCreationTime", R"({"id":"w","created_at":"soon"})", {.id = u"w"_s}}),
    CaseName());

TEST(Workspace, KeepsTheCreationTimeInItsOwnZone)
{
    const Workspace ws = Workspace::fromJson(jsonRow(R"({"id":"w","created_at":"2024-03-01T10:00:00Z"})"));
    // Stops the test here when the time was not read, since the next lines dereference the
    // optional.
    ASSERT_TRUE(ws.createdAt);
    EXPECT_EQ(*ws.createdAt, QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC));
    // QDateTime compares moments, so the equality above would also hold for the same instant in
    // another zone. The offset has to be checked separately.
    EXPECT_EQ(ws.createdAt->offsetFromUtc(), 0);
}

TEST(Workspace, ReadsAllSevenWorkDaysWhateverTheRowSays)
{
    // The row does carry "work_days" here, to show that fromJson ignores it and keeps the member
    // default.
    const Workspace ws = Workspace::fromJson(jsonRow(R"({"id":"w","work_days":[1,2]})"));
    EXPECT_EQ(ws.workDays, (QList<int> {1, 2, 3, 4, 5, 6, 7}));
}

class WorkspaceTypeError : public ::testing::TestWithParam<RowErrorCase> { };

TEST_P(WorkspaceTypeError, NamesTheKey)
{
    EXPECT_EQ(rowTypeErrorKey(&Workspace::fromJson, GetParam().row), QString::fromUtf8(GetParam().key));
}

// Neither "id" nor the hours appear here: an id of another type is read as its text, and an
// unusable hour falls back to its default.
INSTANTIATE_TEST_SUITE_P(Workspace, WorkspaceTypeError,
    ::testing::Values(RowErrorCase {R"({"id":"w","name":5})", "name"},
        RowErrorCase {R"({"id":"w","color":false})", "color"}, RowErrorCase {R"({"id":"w","icon":{}})", "icon"}));

TEST(Workspace, WritesIdentityOnly)
{
    // The start hour of 5 is set to show that it does not reach the map. The unset icon is written
    // as an explicit null.
    const Workspace ws {.id = u"w"_s, .name = u"N"_s, .color = u"#000000"_s, .workStartHour = 5};
    EXPECT_EQ(ws.toJson(), jsonRow(R"({"id":"w","name":"N","color":"#000000","icon":null})"));
}

TEST(Workspace, CopyWithKeepsIdentityAndUnchangedValues)
{
    const QDateTime created(QDate(2024, 1, 2), QTime(3, 4), Qt::UTC);
    const Workspace ws {.id = u"w"_s, .icon = u"home"_s, .createdAt = created};
    // An end hour of 40 lies outside the 1..24 that reading allows; it must come through
    // unchanged, because copyWith does not clamp.
    const Workspace edited = ws.copyWith({.name = u"New"_s, .workEndHour = 40, .workDays = QList<int> {1, 3}});
    EXPECT_EQ(edited,
        (Workspace {.id = u"w"_s,
            .name = u"New"_s,
            .icon = u"home"_s,
            .createdAt = created,
            .workEndHour = 40,
            .workDays = {1, 3}}));
    EXPECT_EQ(ws.copyWith({}), ws);
}

} // namespace
} // namespace kirt
