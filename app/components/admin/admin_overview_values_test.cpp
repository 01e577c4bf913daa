/*
 * Checks the overview's value builders through their finished texts, in English and partly in
 * German, so the translations and the metrics' own window helpers are exercised along with them.
 * Two parameterised suites cover the arithmetic, the active share and the funnel percentages, with
 * one table row per edge case. The plain tests cover absent metrics, the mapping of figures to
 * windows, the layout threshold, the security warning and the version chip.
 */
#include "admin_overview_values.h"

#include "models/admin_dashboard_metrics.h"
#include "testing/case_name.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Sets the 24-hour window only. The other windows keep their defaults, which is why the share test
// looks at the first cell alone.
AdminDashboardMetrics accounts(qint64 total, qint64 active24h)
{
    AdminDashboardMetrics metrics;
    metrics.totalUsers = total;
    metrics.activeUsers24h = active24h;
    return metrics;
}

struct ActiveShareCase {
    const char *name;
    qint64 total;
    qint64 active;
    const char *note;
};

class ActiveShare : public ::testing::TestWithParam<ActiveShareCase> {};

TEST_P(ActiveShare, TheNoteIsTheWholePercentRoundedHalvesUp)
{
    const AdminMetricCardValues card = adminAccountsCard(accounts(GetParam().total, GetParam().active), false);
    // Stops the test here when the count is off, because the next lines index into the list.
    ASSERT_EQ(card.cells.size(), 3);
    EXPECT_EQ(card.cells[0].value, QString::number(GetParam().active));
    EXPECT_EQ(card.cells[0].note, QString::fromLatin1(GetParam().note));
}

// 7 of 30 is 23.3 and goes down to 23, while 1 of 8 is exactly 12.5 and must go up to 13. The case
// without accounts would divide by zero if the share were computed blindly.
INSTANTIATE_TEST_SUITE_P(AdminOverview, ActiveShare,
    ::testing::Values(ActiveShareCase {"seven of thirty", 30, 7, "23%"}, ActiveShareCase {"one of eight", 8, 1, "13%"},
        ActiveShareCase {"no accounts", 0, 0, "0%"}, ActiveShareCase {"all", 3, 3, "100%"}),
    testing::CaseName());

// One card is read in English and the other in German, so the period names are checked in both
// languages.
TEST(AdminOverview, MetricsNotLoadedReadAsZeroInBothCards)
{
    const AdminMetricCardValues users = adminAccountsCard(std::nullopt, false);
    EXPECT_EQ(users.title, u"Total users"_s);
    EXPECT_EQ(users.value, u"0"_s);
    EXPECT_EQ(users.stripTitle, u"Active users"_s);
    EXPECT_EQ(users.cells, (QList<AdminPeriodCell> {{u"24 h"_s, u"0"_s, u"0%"_s}, {u"7 days"_s, u"0"_s, u"0%"_s},
                               {u"30 days"_s, u"0"_s, u"0%"_s}}));

    const AdminMetricCardValues items = adminItemsCard(std::nullopt, true);
    EXPECT_EQ(items.value, u"0"_s);
    EXPECT_EQ(items.cells, (QList<AdminPeriodCell> {{u"24 Std."_s, u"+0"_s, u"0 geänd."_s},
                               {u"7 Tage"_s, u"+0"_s, u"0 geänd."_s}, {u"30 Tage"_s, u"+0"_s, u"0 geänd."_s}}));
}

// All seven figures differ, so a swapped window, or added and changed figures mixed up, cannot
// pass unnoticed.
TEST(AdminOverview, TheItemsCardAddsAndChangesPerWindow)
{
    AdminDashboardMetrics metrics;
    metrics.totalNodes = 1234;
    metrics.nodesAdded24h = 5;
    metrics.nodesAdded7d = 40;
    metrics.nodesAdded30d = 120;
    metrics.nodesChanged24h = 9;
    metrics.nodesChanged7d = 60;
    metrics.nodesChanged30d = 300;
    const AdminMetricCardValues items = adminItemsCard(metrics, false);
    EXPECT_EQ(items.value, u"1234"_s);
    EXPECT_EQ(items.cells, (QList<AdminPeriodCell> {{u"24 h"_s, u"+5"_s, u"9 chg."_s},
                               {u"7 days"_s, u"+40"_s, u"60 chg."_s}, {u"30 days"_s, u"+120"_s, u"300 chg."_s}}));
}

// The bound itself belongs to the side-by-side layout. 899.5 would pass if the width were rounded
// to 900 before the comparison.
TEST(AdminOverview, CardsStandSideBySideFrom900Pixels)
{
    EXPECT_TRUE(adminCardsSideBySide(900));
    EXPECT_TRUE(adminCardsSideBySide(1400));
    EXPECT_FALSE(adminCardsSideBySide(899));
    EXPECT_FALSE(adminCardsSideBySide(899.5));
}

TEST(AdminOverview, OneRefusedRequestTurnsTheSecurityCardToTheWarning)
{
    EXPECT_FALSE(adminSecurityCard(std::nullopt, false).warning) << "missing data is no alarm";
    EXPECT_EQ(adminSecurityCard(std::nullopt, false).value, u"0"_s);
    EXPECT_TRUE(adminSecurityCard(std::nullopt, false).rows.isEmpty());

    // The total of 1 deliberately differs from the row counts of 1 and 3: headline and warning
    // follow `securityEvents24h`, not the rows.
    AdminDashboardMetrics metrics;
    metrics.securityEvents24h = 1;
    metrics.securityEvents = {{u"functions"_s, u"admin_denied"_s, 1}, {u"rest"_s, u"bad_signature"_s, 3}};
    const AdminSecurityCardValues card = adminSecurityCard(metrics, false);
    EXPECT_TRUE(card.warning);
    EXPECT_EQ(card.value, u"1"_s);
    EXPECT_EQ(card.rows, (QStringList {u"functions · admin_denied: 1"_s, u"rest · bad_signature: 3"_s}))
        << "in the delivered order";
}

// Both expected lists hold one number per step in the order of `adminFunnelSteps`, not in the
// order of `funnel`.
struct FunnelCase {
    const char *name;
    AdminFunnel funnel;
    QList<qint64> counts;
    QList<qint64> percents;
};

class FunnelRows : public ::testing::TestWithParam<FunnelCase> {};

TEST_P(FunnelRows, EachStepAgainstTheNewAccounts)
{
    const QList<AdminFunnelRow> rows = adminFunnelRows(GetParam().funnel);
    ASSERT_EQ(rows.size(), 6);
    QStringList steps;
    QList<qint64> counts;
    QList<qint64> percents;
    // The columns are gathered first and compared as whole lists, so a failure prints the complete
    // row of numbers instead of a single entry.
    for (const AdminFunnelRow &row : rows) {
        steps << row.step;
        counts << row.count;
        percents << row.percent;
        EXPECT_GE(row.ratio, 0.0);
        EXPECT_LE(row.ratio, 1.0);
    }
    EXPECT_EQ(steps, adminFunnelSteps());
    EXPECT_EQ(counts, GetParam().counts);
    EXPECT_EQ(percents, GetParam().percents);
}

// The cases in turn: 10 of 40 is 25%; 2 of 3 is 66.7 and rounds to 67; no input still gives six
// rows; with a base of 0 the count of 4 stays but its share is 0; 9 of 5 is capped at 100% while
// the count stays 9. The last case also delivers its steps out of order and adds an unknown one,
// which gets no row.
INSTANTIATE_TEST_SUITE_P(AdminOverview, FunnelRows,
    ::testing::Values(
        FunnelCase {"a quarter reached the first task", {{u"accounts"_s, 40}, {u"first_task"_s, 10}},
            {40, 0, 0, 10, 0, 0}, {100, 0, 0, 25, 0, 0}},
        FunnelCase {"two of three rounds to 67", {{u"accounts"_s, 3}, {u"calendar_connected"_s, 2}},
            {3, 0, 2, 0, 0, 0}, {100, 0, 67, 0, 0, 0}},
        FunnelCase {"an empty map gives six zero rows", {}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
        FunnelCase {"no new accounts gives no share", {{u"accounts"_s, 0}, {u"import_done"_s, 4}},
            {0, 0, 0, 0, 4, 0}, {0, 0, 0, 0, 0, 0}},
        FunnelCase {"a step above the base is full", {{u"active_week_2"_s, 9}, {u"accounts"_s, 5}, {u"other"_s, 7}},
            {5, 0, 0, 0, 0, 9}, {100, 0, 0, 0, 0, 100}}),
    testing::CaseName());

TEST(AdminOverview, AFunnelRowReadsCountAndPercentInTheLanguage)
{
    // Index 3 is "first_task", the fourth step shown. The share of 10 in 40 is a quarter, which a
    // double holds exactly.
    const AdminFunnelRow row = adminFunnelRows({{u"accounts"_s, 40}, {u"first_task"_s, 10}}).at(3);
    EXPECT_DOUBLE_EQ(row.ratio, 0.25);
    const QVariantMap english = adminFunnelRowVariant(row, false);
    EXPECT_EQ(english.value(u"label"_s).toString(), u"First own task"_s);
    EXPECT_EQ(english.value(u"value"_s).toString(), u"10 · 25%"_s);
    // German sets a space before the percent sign, so the sign has to come from the translation
    // and not from the code.
    EXPECT_EQ(adminFunnelRowVariant(row, true).value(u"value"_s).toString(), u"10 · 25 %"_s);
}

TEST(AdminOverview, TheVersionChipNamesTheVersionOrAsksForOne)
{
    // The empty version takes the branch that asks for one; a set version reads the same in both
    // languages.
    EXPECT_EQ(adminVersionChipText({}, false), u"No version"_s);
    EXPECT_EQ(adminVersionChipText(u"1.4.2"_s, false), u"v1.4.2"_s);
    EXPECT_EQ(adminVersionChipText(u"1.4.2"_s, true), u"v1.4.2"_s);
}

} // namespace
} // namespace kirt
