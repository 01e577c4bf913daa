/*
 * Checks how much of a day's work window is still free and which ranked open nodes fit into it.
 * The window functions are called directly with minutes and moments. The fitting cases list nodes
 * in rank order, compute a container summary for each listed node, and let computeFittingNodeIds
 * fetch the summaries through a callback as it walks the list. With RankedBoard the order of calls
 * matters: add and adjust the nodes, then summarise, then ask what fits.
 */
#include "functions/today_capacity.h"

#include "functions/ranking.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;
using namespace Qt::StringLiterals;

struct StartCase {
    const char *name;
    QDateTime day;
    QDateTime now;
    qint64 minute;
};

class EffectiveStart : public ::testing::TestWithParam<StartCase> { };

TEST_P(EffectiveStart, IsTheCurrentMinuteTodayInsideTheWorkWindow)
{
    const StartCase c = GetParam();
    // The window is 8:00 to 17:00, minutes 480 to 1020.
    EXPECT_EQ(computeTodayEffectiveStartMinute(c.day, c.now, 17 * 60, 8 * 60), c.minute) << c.name;
}

// 7:00 is minute 420 and is raised to 480, 12:34 is 12 * 60 + 34 = 754, and 18:05 is minute 1085
// and is lowered to 1020. A past or future day ignores the clock and takes the window's end or
// start.
INSTANTIATE_TEST_SUITE_P(TodayCapacity, EffectiveStart,
    ::testing::Values(StartCase {"early_today", localAt(2024, 3, 13), localAt(2024, 3, 13, 7), 480},
        StartCase {"midday_today", localAt(2024, 3, 13), localAt(2024, 3, 13, 12, 34), 754},
        StartCase {"after_work_today", localAt(2024, 3, 13, 15), localAt(2024, 3, 13, 18, 5), 1020},
        StartCase {"yesterday", localAt(2024, 3, 12), localAt(2024, 3, 13, 12), 1020},
        StartCase {"tomorrow", localAt(2024, 3, 14), localAt(2024, 3, 13, 12), 480},
        // 23:30 UTC on the 12th is already the 13th in Berlin.
        StartCase {"today_given_in_UTC", utcAt(2024, 3, 12, 23, 30), localAt(2024, 3, 13, 9, 15), 555}),
    CaseName());

TEST(TodayCapacity, AnInvertedWorkWindowGivesItsStart)
{
    // The end is 480 and the start 1020. The lower of 480 and the current 720 is 480, and the
    // start, applied last, lifts it to 1020.
    EXPECT_EQ(computeTodayEffectiveStartMinute(localAt(2024, 3, 13), localAt(2024, 3, 13, 12), 480, 1020), 1020);
}

struct FreeCase {
    qint64 busy;
    qint64 start;
    qint64 end;
    qint64 free;
};

class FreeMinutes : public ::testing::TestWithParam<FreeCase> { };

TEST_P(FreeMinutes, AreTheWindowLessTheBusyTimeNeverNegative)
{
    const FreeCase c = GetParam();
    EXPECT_EQ(freeMinutesLeft(c.busy, c.start, c.end), c.free) << c.busy << " busy in " << c.start << ".." << c.end;
}

// 1020 - 754 - 60 = 206. An inverted window counts as empty, 2000 minutes are cut to the 1440 of a
// day, and -30 busy minutes cannot free more than the window's own 60.
INSTANTIATE_TEST_SUITE_P(TodayCapacity, FreeMinutes,
    ::testing::Values(FreeCase {60, 754, 1020, 206}, FreeCase {0, 754, 754, 0}, FreeCase {600, 480, 1020, 0},
        FreeCase {0, 1020, 480, 0}, FreeCase {0, 0, 2000, 1440}, FreeCase {-30, 480, 540, 60}));

namespace {

const QDateTime kNow = localAt(2024, 3, 13, 10);

// Ranked roots with the container summaries the application state would keep for them.
struct RankedBoard {
    QList<Node> nodes;
    QHash<QString, ContainerScoreInfo> infos;

    // The order of adding is the rank. The reference points into the list, and a later add may
    // move the elements, so finish with one node before adding the next.
    Node &add(const QString &id, std::optional<qint64> estimate)
    {
        nodes.append(estimatedTask(id, estimate));
        return nodes.last();
    }
    // Summaries built as the ranking builds them, each node standing alone.
    void summarise()
    {
        // A summary is computed from the node as it is now. Change the nodes before this runs, or
        // their summaries go stale.
        for (const Node &node : std::as_const(nodes))
            infos.insert(node.id, computeContainerScoreInfo({}, node, {}, kNow));
    }
    QSet<QString> fitting(qint64 freeMinutes, QSet<QString> &noEstimate, double pace = 1.0,
        const QDateTime &day = localAt(2024, 3, 13)) const
    {
        // The return type must be spelled out: a deduced one would return a copy, and the caller
        // would hold a reference to a dead temporary. The lookup needs a summary for each node, as
        // the result of constFind is dereferenced unchecked.
        const ContainerInfoOf infoOf
            = [this](const Node &node) -> const ContainerScoreInfo & { return *infos.constFind(node.id); };
        return computeFittingNodeIds(freeMinutes, day, refsOf(nodes), infoOf, noEstimate, pace, kNow);
    }
};

} // namespace

TEST(FittingNodes, TakeTheMostUrgentThatFitAndPassOverTheRest)
{
    RankedBoard board;
    board.add(u"sixty"_s, 60);
    board.add(u"fifty"_s, 50);
    board.add(u"none"_s, std::nullopt);
    board.add(u"thirty"_s, 30);
    board.add(u"ten"_s, 10);
    board.summarise();
    QSet<QString> noEstimate;
    // 60 leaves 40, so 50 is passed over; 30 brings the total to 90 and 10 to exactly 100, which
    // still fits.
    EXPECT_EQ(board.fitting(100, noEstimate), (QSet<QString> {u"sixty"_s, u"thirty"_s, u"ten"_s}));
    EXPECT_EQ(noEstimate, QSet<QString> {u"none"_s});
}

struct StepCase {
    const char *name;
    std::optional<qint64> estimate;
    double pace;
    qint64 free;
    bool fits;
};

class FittingStep : public ::testing::TestWithParam<StepCase> { };

TEST_P(FittingStep, CountsBetweenFiveAndEightHoursAtThePace)
{
    const StepCase c = GetParam();
    RankedBoard board;
    board.add(u"task"_s, c.estimate);
    board.summarise();
    QSet<QString> noEstimate;
    EXPECT_EQ(board.fitting(c.free, noEstimate, c.pace).contains(u"task"_s), c.fits);
    // A node too long for the free time still has minutes, so it must not be reported as lacking
    // an estimate.
    EXPECT_TRUE(noEstimate.isEmpty());
}

// Limits are tried on both sides: 3 minutes count as 5, which fits into 5 but not into 4. The
// clamp comes before the pace, so 30 at half pace needs 60.
INSTANTIATE_TEST_SUITE_P(TodayCapacity, FittingStep,
    ::testing::Values(StepCase {"three_counts_five", 3, 1.0, 5, true}, StepCase {"three_needs_five", 3, 1.0, 4, false},
        StepCase {"six_hundred_counts_480", 600, 1.0, 480, true},
        StepCase {"six_hundred_needs_480", 600, 1.0, 479, false}, StepCase {"half_pace_doubles", 30, 0.5, 60, true},
        StepCase {"half_pace_needs_double", 30, 0.5, 59, false}, StepCase {"fast_pace_shortens", 60, 1.25, 48, true}),
    CaseName());

TEST(FittingNodes, TakeTheNextStepOfAContainer)
{
    // Only the child step is given minutes here, and the free time is exactly those 30. The
    // container fits because its summary carries the estimate of its next step.
    Node container = estimatedTask(u"container"_s);
    Node step = estimatedTask(u"step"_s, 30);
    step.parentId = container.id;
    Node later = estimatedTask(u"later"_s);
    later.parentId = container.id;
    const QList<Node> nodes {container};
    QHash<QString, ContainerScoreInfo> infos {
        {container.id, computeContainerScoreInfo(refsOf({step, later}), container, refsOf({step, later}), kNow)}};
    QSet<QString> noEstimate;
    const ContainerInfoOf infoOf
        = [&infos](const Node &node) -> const ContainerScoreInfo & { return *infos.constFind(node.id); };
    EXPECT_EQ(computeFittingNodeIds(30, localAt(2024, 3, 13), refsOf(nodes), infoOf, noEstimate, 1.0, kNow),
        QSet<QString> {u"container"_s});
}

TEST(FittingNodes, LeaveOutClosedHeldAndNotYetStartableWork)
{
    RankedBoard board;
    board.add(u"done"_s, 10).status = u"done"_s;
    board.add(u"on_hold"_s, 10).hold = true;
    board.add(u"lead_held"_s, 10);
    Node &hardTomorrow = board.add(u"hard_tomorrow"_s, 10);
    hardTomorrow.hardStart = true;
    hardTomorrow.dueDate = localAt(2024, 3, 14, 9);
    Node &hardToday = board.add(u"hard_today"_s, 10);
    hardToday.hardStart = true;
    hardToday.dueDate = localAt(2024, 3, 13, 9);
    board.add(u"plain"_s, 10);
    board.summarise();
    // The leading work of this container is held, though the container itself is not.
    board.infos[u"lead_held"_s].breakdown.held = true;

    // 1000 minutes hold all six tasks of 10, so a missing id is due to a rule and not to lack of
    // room.
    QSet<QString> noEstimate;
    EXPECT_EQ(board.fitting(1000, noEstimate), (QSet<QString> {u"hard_today"_s, u"plain"_s}));
    // Tomorrow the hard-start task may begin, though it cannot today.
    EXPECT_EQ(board.fitting(1000, noEstimate, 1.0, localAt(2024, 3, 14)),
        (QSet<QString> {u"hard_tomorrow"_s, u"hard_today"_s, u"plain"_s}));
    EXPECT_TRUE(noEstimate.isEmpty());
}
