#include "functions/today_capacity.h"

#include "testing/case_name.h"
#include "testing/node_builders.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;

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
    EXPECT_EQ(computeTodayEffectiveStartMinute(c.day, c.now, 17 * 60, 8 * 60), c.minute) << c.name;
}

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

INSTANTIATE_TEST_SUITE_P(TodayCapacity, FreeMinutes,
    ::testing::Values(FreeCase {60, 754, 1020, 206}, FreeCase {0, 754, 754, 0}, FreeCase {600, 480, 1020, 0},
        FreeCase {0, 1020, 480, 0}, FreeCase {0, 0, 2000, 1440}, FreeCase {-30, 480, 540, 60}));
