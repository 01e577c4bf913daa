/*
 * Lays rows of user settings over a fixed workspace and compares the whole result, so a field that
 * changes without cause fails the test too. The rows mix good values with texts, nulls and
 * out-of-range numbers to show what is taken and what is passed over.
 */
#include "functions/workspace_settings.h"

#include "models/workspace.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The workspace the settings are laid over: its own hours differ from every default.
const Workspace kBase {.id = u"w"_s,
    .name = u"Team"_s,
    .icon = u"home"_s,
    .workStartHour = 9,
    .workEndHour = 17,
    .railStartHour = 7,
    .railEndHour = 20,
    .workDays = {1, 2, 3, 4, 5}};

struct OverlayCase {
    const char *name;
    const char *row;
    // Left empty, it expects the workspace to come out as it was.
    WorkspaceChanges expectedChanges;
};

class UserSettingsOverlay : public ::testing::TestWithParam<OverlayCase> { };

TEST_P(UserSettingsOverlay, LaysTheRowOverTheWorkspace)
{
    EXPECT_EQ(workspaceWithUserSettings(kBase, jsonRow(GetParam().row)), kBase.copyWith(GetParam().expectedChanges));
}

// Work days may be numbers or texts; "9" and "0" name no weekday and are dropped. A list with no
// usable day counts as no setting, so nobody ends up without work days. Fractions are cut towards
// zero: 7.9 gives 7 and -0.5 gives 0.
INSTANTIATE_TEST_SUITE_P(Workspace, UserSettingsOverlay,
    ::testing::Values(OverlayCase {"EmptyRowKeepsAll", R"({"workspace_id":"w"})", {}},
        OverlayCase {"AllValues",
            R"({"work_start_hour":6,"work_end_hour":14,"rail_start_hour":5,"rail_end_hour":23,
                        "work_days":[2,4]})",
            {.workStartHour = 6,
                .workEndHour = 14,
                .railStartHour = 5,
                .railEndHour = 23,
                .workDays = QList<int> {2, 4}}},
        OverlayCase {"DaysMixedSortedWithoutRepeats", R"({"work_days":["5","1",3,"1","9"]})",
            {.workDays = QList<int> {1, 3, 5}}},
        OverlayCase {"EmptyDayListKeepsDays", R"({"work_days":[]})", {}},
        OverlayCase {"NoWeekdayKeepsDays", R"({"work_days":["0",null,"Mon"]})", {}},
        OverlayCase {"DaysNotAListKeepsDays", R"({"work_days":"1,2"})", {}},
        OverlayCase {"FractionDropped", R"({"work_start_hour":7.9,"rail_end_hour":-0.5})",
            {.workStartHour = 7, .railEndHour = 0}},
        OverlayCase {"TextHourKeepsOwn", R"({"work_end_hour":"17","rail_start_hour":null})", {}},
        // The overlay takes the user's numbers as they come.
        OverlayCase {"NeitherClampedNorOrdered", R"({"work_start_hour":30,"work_end_hour":-2})",
            {.workStartHour = 30, .workEndHour = -2}}),
    CaseName());

// A workspace row without work days is read as having all seven, and the user's empty list must
// not clear them.
TEST(UserSettingsOverlay, OverAFreshlyReadWorkspaceAnEmptyListKeepsAllSevenDays)
{
    const Workspace read = Workspace::fromJson(jsonRow(R"({"id":"w"})"));
    EXPECT_EQ(
        workspaceWithUserSettings(read, jsonRow(R"({"work_days":[]})")).workDays, (QList<int> {1, 2, 3, 4, 5, 6, 7}));
}

} // namespace
} // namespace kirt
