/*
 * Checks how subscriptions, one-time purchases and transactions turn into revenue totals, daily
 * points and monthly sums. Small builders make the input rows, and tests that need a current time
 * pass a fixed one, so results do not depend on the clock. Two parameterised suites run one body
 * over a table of cases, for month arithmetic and for the counts a single fact gives. The
 * remaining tests call paymentDates and compute directly, or go through fromJson to cover odd or
 * undated rows.
 */
#include "models/admin_revenue.h"
#include "models/row_codec.h"
#include "testing/case_name.h"
#include "testing/json_rows.h"
#include "testing/moments.h"
#include "testing/qt_printers.h"

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using kirt::testing::jsonRow;
using kirt::testing::localAt;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The defaults describe a running subscription paid once a month, so a test names only what
// differs. An ended of nullopt means that no end is set.
AdminBillingFact subscription(qint64 cents, const QDateTime &started, const QString &cycle = u"month"_s,
    qint64 frequency = 1, std::optional<QDateTime> ended = std::nullopt, const QString &refId = {})
{
    AdminBillingFact f;
    f.kind = u"subscription"_s;
    f.amountCents = cents;
    f.startedAt = started;
    f.cycle = cycle;
    f.cycleFrequency = frequency;
    f.endedAt = ended;
    f.refId = refId;
    return f;
}

// Tax stays 0 and the fee takes up the rest, so gross always equals tax plus fee plus net. A
// refund of -500 gross and -400 net therefore carries a fee of -100.
AdminBillingTransaction transaction(const QDateTime &billed, qint64 gross, qint64 net,
    const QString &kind = u"payment"_s, const QString &subscriptionId = {})
{
    AdminBillingTransaction t;
    t.billedAt = billed;
    t.grossCents = gross;
    t.netCents = net;
    t.taxCents = 0;
    t.feeCents = gross - net;
    t.kind = kind;
    t.subscriptionId = subscriptionId;
    return t;
}

// The name labels the case in the test output; start, months and expected are the input and result
// of one addMonths call.
struct MonthsCase {
    const char *name;
    QDateTime start;
    int months;
    QDateTime expected;
};

class AdminAddMonths : public ::testing::TestWithParam<MonthsCase> { };

TEST_P(AdminAddMonths, ClampsToTheMonthsLastDayFromTheStart)
{
    EXPECT_EQ(AdminRevenueSummary::addMonths(GetParam().start, GetParam().months), GetParam().expected);
}

// The two-step case guards against adding months one at a time: 31 January plus 2 must give 31
// March, whereas going through 28 February would end on 28 March. Fourteen months from November
// 2025 pass two year ends and land in January 2027. A step of 0 months still cuts the time to
// whole seconds, so 1.234 s becomes 1 s.
INSTANTIATE_TEST_SUITE_P(AdminRevenue, AdminAddMonths,
    ::testing::Values(MonthsCase {"JanuaryToFebruary", localAt(2025, 1, 31, 10), 1, localAt(2025, 2, 28, 10)},
        MonthsCase {"LeapYear", localAt(2024, 1, 31, 10), 1, localAt(2024, 2, 29, 10)},
        MonthsCase {"TwoStepsKeepThe31st", localAt(2025, 1, 31, 10), 2, localAt(2025, 3, 31, 10)},
        MonthsCase {"AcrossTheYear", localAt(2025, 11, 15, 9, 30), 14, localAt(2027, 1, 15, 9, 30)},
        MonthsCase {"DropsMilliseconds", localAt(2025, 3, 1, 8).addMSecs(1234), 0, localAt(2025, 3, 1, 8).addSecs(1)}),
    CaseName());

TEST(AdminRevenue, MonthlySubscriptionFromThe31st)
{
    const QDateTime now = localAt(2025, 4, 15, 12);
    const AdminBillingFact fact = subscription(999, localAt(2025, 1, 31, 10));
    // The fourth payment would fall on 30 April, after now, so only three dates are expected.
    EXPECT_EQ(AdminRevenueSummary::paymentDates(fact, now),
        (QList<QDateTime> {localAt(2025, 1, 31, 10), localAt(2025, 2, 28, 10), localAt(2025, 3, 31, 10)}));
    const AdminRevenueSummary s = AdminRevenueSummary::compute({fact}, now);
    EXPECT_FALSE(s.actual);
    // Three payments of 999 make 2997. Only the one of 31 March lies within the 30 days before 15
    // April.
    EXPECT_EQ(s.totalGrossCents, 2997);
    EXPECT_EQ(s.last30GrossCents, 999);
    EXPECT_EQ(s.mrrCents, 999);
    // Net figures need transactions; with facts alone they stay 0.
    EXPECT_EQ(s.netMrrCents, 0);
    EXPECT_EQ(s.monthlySubscriptions, 1);
    EXPECT_EQ(s.payingCustomers(), 1);
    // 31 January to 15 April, both included.
    ASSERT_EQ(s.points.size(), 1 + 28 + 31 + 15);
    // The first point lies on the day of the first payment, at local midnight although the payment
    // was at 10:00. The last point has no payment of its own but carries the running total of
    // 2997.
    EXPECT_EQ(s.points.first(), (AdminRevenuePoint {localAt(2025, 1, 31), 999, 999, 0, 0}));
    EXPECT_EQ(s.points.last(), (AdminRevenuePoint {localAt(2025, 4, 15), 0, 2997, 0, 0}));
    // April is listed with 0 because the months run up to now, not just to the last payment.
    EXPECT_EQ(s.months,
        (QList<AdminRevenueMonth> {{localAt(2025, 1, 1), 999, 0}, {localAt(2025, 2, 1), 999, 0},
            {localAt(2025, 3, 1), 999, 0}, {localAt(2025, 4, 1), 0, 0}}));
}

TEST(AdminRevenue, SeriesSpansADaylightSavingChange)
{
    // Berlin moves its clocks on 30 March 2025; every day still gets one point.
    const AdminRevenueSummary s
        = AdminRevenueSummary::compute({subscription(500, localAt(2025, 3, 29, 23, 30))}, localAt(2025, 4, 1, 12));
    // The days are 29, 30 and 31 March and 1 April. The 30th has only 23 hours, so stepping by 24
    // hours from midnight would miss the next midnight. The assertion also stops the test before
    // the indexed reads below if the list is too short.
    ASSERT_EQ(s.points.size(), 4);
    EXPECT_EQ(s.points.at(1).day, localAt(2025, 3, 30));
    EXPECT_EQ(s.points.at(2).day, localAt(2025, 3, 31));
}

// One fact with the figures expected from it alone, taken at noon on 1 June 2025.
struct MrrCase {
    const char *name;
    AdminBillingFact fact;
    qint64 mrr;
    qint64 monthly;
    qint64 yearly;
    qint64 cancelling;
    qint64 lifetime;
};

class AdminRevenueCounts : public ::testing::TestWithParam<MrrCase> { };

TEST_P(AdminRevenueCounts, CountsActiveSubscriptionsAndPasses)
{
    const auto &c = GetParam();
    const AdminRevenueSummary s = AdminRevenueSummary::compute({c.fact}, localAt(2025, 6, 1, 12));
    EXPECT_EQ(s.mrrCents, c.mrr);
    EXPECT_EQ(s.monthlySubscriptions, c.monthly);
    EXPECT_EQ(s.yearlySubscriptions, c.yearly);
    EXPECT_EQ(s.cancellingSubscriptions, c.cancelling);
    EXPECT_EQ(s.lifetimePasses, c.lifetime);
}

// Cycle and end date stay unset, since a pass is paid once and has no period.
AdminBillingFact lifetimePass(qint64 cents, const QDateTime &started)
{
    AdminBillingFact f;
    f.kind = u"lifetime"_s;
    f.amountCents = cents;
    f.startedAt = started;
    return f;
}

// Recurring revenue is the price spread over the months of a period: 12000 a year gives 12000 / 12
// = 1000, and every two years 12000 / 24 = 500. A subscription whose end is still ahead counts as
// active and as cancelling at once. Those already ended, not yet started or priced at 0 count
// nowhere, and a paid pass adds to the passes but not to the recurring revenue.
INSTANTIATE_TEST_SUITE_P(AdminRevenue, AdminRevenueCounts,
    ::testing::Values(MrrCase {"Yearly", subscription(12000, localAt(2025, 1, 1), u"year"_s), 1000, 0, 1, 0, 0},
        MrrCase {"EveryTwoYears", subscription(12000, localAt(2025, 1, 1), u"year"_s, 2), 500, 0, 1, 0, 0},
        MrrCase {
            "EndsLater", subscription(999, localAt(2025, 1, 1), u"month"_s, 1, localAt(2025, 7, 1)), 999, 1, 0, 1, 0},
        MrrCase {"Ended", subscription(999, localAt(2025, 1, 1), u"month"_s, 1, localAt(2025, 5, 1)), 0, 0, 0, 0, 0},
        MrrCase {"NotStarted", subscription(999, localAt(2025, 7, 1)), 0, 0, 0, 0, 0},
        MrrCase {"FreeIsIgnored", subscription(0, localAt(2025, 1, 1)), 0, 0, 0, 0, 0},
        MrrCase {"LifetimePass", lifetimePass(4900, localAt(2025, 2, 1)), 0, 0, 0, 0, 1},
        MrrCase {"FreePass", lifetimePass(0, localAt(2025, 2, 1)), 0, 0, 0, 0, 0}),
    CaseName());

TEST(AdminRevenue, EndedSubscriptionIsNotPaidAfterItsEnd)
{
    const AdminBillingFact fact = subscription(999, localAt(2025, 1, 10), u"month"_s, 1, localAt(2025, 3, 10));
    // The end is exclusive: the payment due on 10 March falls exactly on it and is not expected.
    EXPECT_EQ(AdminRevenueSummary::paymentDates(fact, localAt(2025, 6, 1)),
        (QList<QDateTime> {localAt(2025, 1, 10), localAt(2025, 2, 10)}));
}

TEST(AdminRevenue, ActualSourceUsesTransactionsOnly)
{
    const QDateTime now = localAt(2025, 6, 1, 12);
    const QList<AdminBillingFact> facts {subscription(1000, localAt(2025, 1, 1), u"month"_s, 1, {}, u"sub-a"_s),
        subscription(2000, localAt(2025, 1, 1), u"month"_s, 1, {}, u"sub-b"_s)};
    // Now is 1 June 12:00, so the 30-day window opens on 2 May 12:00 and the payment of 1 May lies
    // just outside it.
    const QList<AdminBillingTransaction> transactions {
        transaction(localAt(2025, 5, 1, 9), 1000, 700, u"payment"_s, u"sub-a"_s),
        transaction(localAt(2025, 5, 20, 9), 1000, 800, u"payment"_s, u"sub-a"_s),
        transaction(localAt(2025, 5, 25, 9), -500, -400, u"adjustment"_s),
        // Billed after now: left out of the figures, but its subscription's latest payment.
        transaction(localAt(2025, 6, 2, 9), 3000, 2700, u"payment"_s, u"sub-x"_s)};
    const AdminRevenueSummary s = AdminRevenueSummary::compute(facts, now, transactions);
    EXPECT_TRUE(s.actual);
    // Gross is 1000 + 1000 - 500 = 1500. The refund lowers the total and is also reported on its
    // own as a positive 500.
    EXPECT_EQ(s.totalGrossCents, 1500);
    EXPECT_EQ(s.refundedCents, 500);
    // Net is 700 + 800 - 400 = 1100, and the fees are 300 + 200 - 100 = 400.
    EXPECT_EQ(s.netTotalCents, 1100);
    EXPECT_EQ(s.feeTotalCents, 400);
    EXPECT_EQ(s.last30GrossCents, 500);
    EXPECT_EQ(s.last30NetCents, 400);
    // Recurring gross revenue still comes from the prices of the facts, 1000 + 2000, even though
    // sub-b has no transaction.
    EXPECT_EQ(s.mrrCents, 3000);
    // sub-a: its latest net 800; sub-b: 2000 × (700 + 800 + 2700) / (1000 + 1000 + 3000).
    EXPECT_EQ(s.netMrrCents, 800 + 1680);
    const auto refundDay = std::find_if(
        s.points.begin(), s.points.end(), [](const AdminRevenuePoint &p) { return p.day == localAt(2025, 5, 25); });
    // Must stop the test on failure, because the next line dereferences the iterator.
    ASSERT_NE(refundDay, s.points.end());
    EXPECT_EQ(refundDay->grossCents, -500);
    // The series begins at the first transaction, not in January when the facts start.
    EXPECT_EQ(s.points.first().day, localAt(2025, 5, 1));
    EXPECT_EQ(s.points.last().day, localAt(2025, 6, 1));
    EXPECT_EQ(s.points.last().cumulativeGrossCents, 1500);
    EXPECT_EQ(s.months.size(), 2);
}

TEST(AdminRevenue, EmptyInputGivesTheEmptySummary)
{
    EXPECT_EQ(AdminRevenueSummary::compute({}, localAt(2025, 6, 1)), AdminRevenueSummary {});
    // An empty transaction list counts as none, so the figures are derived. Now is 13:00 local
    // time because 10:00 UTC is 12:00 in Berlin in summer: the second payment, on 1 June, is then
    // already due and the total is 2 × 500.
    const AdminRevenueSummary derived
        = AdminRevenueSummary::fromJson(jsonRow(R"({"facts":[{"kind":"subscription","amount_cents":500,
            "started_at":"2025-05-01T10:00:00Z"}],"transactions":[]})"),
            localAt(2025, 6, 1, 13));
    EXPECT_FALSE(derived.actual);
    EXPECT_EQ(derived.totalGrossCents, 1000);
}

TEST(AdminRevenueRead, ReadsAndSkipsUndatedRows)
{
    const AdminBillingFact fact
        = AdminBillingFact::fromJson(jsonRow(R"({"kind":"subscription","amount_cents":99.9,"cycle_frequency":0})"));
    // Fractions are cut, not rounded, and a frequency of 0 is raised to 1 so that a period never
    // has zero length.
    EXPECT_EQ(fact.amountCents, 99);
    EXPECT_EQ(fact.cycleFrequency, 1);
    EXPECT_EQ(fact.startedAt, localAt(2000, 1, 1));
    EXPECT_FALSE(fact.hasValidDate);
    EXPECT_EQ(AdminBillingTransaction::fromJson(jsonRow(R"({"kind":null})")).kind, u"payment"_s);
    EXPECT_THROW(AdminBillingTransaction::fromJson(jsonRow(R"({"gross_cents":"5"})")), RowTypeError);
    EXPECT_THROW(AdminBillingFact::fromJson(jsonRow(R"({"cycle_frequency":"2"})")), RowTypeError);
    // An undated fact or transaction would otherwise count payments from the year 2000 on.
    const AdminRevenueSummary s = AdminRevenueSummary::fromJson(
        jsonRow(R"({"facts":[{"kind":"subscription","amount_cents":500},{"kind":"x","amount_cents":100,
            "started_at":"2025-05-01T10:00:00Z"},3],"transactions":"none"})"),
        localAt(2025, 6, 1));
    // Only the dated fact is left: the number 3 among the facts and the text in place of the
    // transaction list are passed over without an error. Its unknown kind x is treated as a
    // one-time purchase, hence one pass.
    EXPECT_EQ(s.totalGrossCents, 100);
    EXPECT_EQ(s.lifetimePasses, 1);
    // 31 days of May plus 1 June.
    EXPECT_EQ(s.points.size(), 32);
}

} // namespace
} // namespace kirt
