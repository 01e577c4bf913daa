/*
 * Checks that time under TestClock moves only through advance, and that timers and coroutines fire
 * at their due moments. Each test creates its own clock at kStart, which installs itself as the
 * current one until it goes out of scope.
 */
#include "support/clock.h"

#include "testing/test_clock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace kirt;
using namespace std::chrono_literals;

namespace {

const QDateTime kStart(QDate(2025, 3, 7), QTime(9, 0), Qt::LocalTime);

// The label is taken by value because it is used after the suspension, when a caller's temporary
// would be gone.
QCoro::Task<void> waitThenRecord(Clock *clock, std::chrono::milliseconds ms, QStringList *log, QString label)
{
    co_await clock->delay(ms);
    log->append(label + u'@' + clock->now().toString(QStringLiteral("HH:mm:ss.zzz")));
}

} // namespace

TEST(TestClock, InstallsItselfAndRestoresTheSystemClock)
{
    {
        kirt::testing::TestClock clock(kStart);
        EXPECT_EQ(clockNow(), kStart);
    }
    EXPECT_NE(clockNow(), kStart);
}

TEST(TestClock, FiresTimersInDueOrderWithNowAtEachDueTime)
{
    kirt::testing::TestClock clock(kStart);
    QObject context;
    QStringList log;
    auto record = [&](const QString &label) {
        return [&, label] { log.append(label + u'@' + clock.now().toString(QStringLiteral("HH:mm:ss.zzz"))); };
    };
    clock.singleShot(800ms, &context, record(QStringLiteral("late")));
    clock.singleShot(400ms, &context, record(QStringLiteral("early")));
    ClockTimer *tick = clock.periodic(300ms, &context, record(QStringLiteral("tick")));

    // 700 ms covers ticks at 300 and 600 and "early" at 400, while "late" is due at 800.
    clock.advance(700ms);
    EXPECT_EQ(log,
        (QStringList {QStringLiteral("tick@09:00:00.300"), QStringLiteral("early@09:00:00.400"),
            QStringLiteral("tick@09:00:00.600")}));
    // Left running, the tick would fire again at 900 and take the last place in the log.
    tick->stop();
    clock.advance(1s);
    EXPECT_EQ(log.last(), QStringLiteral("late@09:00:00.800"));
    EXPECT_EQ(clock.now(), kStart.addMSecs(1700));
}

TEST(TestClock, TimersOfADestroyedContextNeverFire)
{
    kirt::testing::TestClock clock(kStart);
    bool fired = false;
    {
        QObject context;
        clock.singleShot(100ms, &context, [&] { fired = true; });
    }
    clock.advance(1s);
    EXPECT_FALSE(fired);
    // The timer itself must be gone with its context, not merely silent.
    EXPECT_EQ(clock.pendingTimers(), 0);
}

TEST(TestClock, DelayResumesACoroutineOnlyWhenTheClockPassesIt)
{
    kirt::testing::TestClock clock(kStart);
    QStringList log;
    auto first = waitThenRecord(&clock, 400ms, &log, QStringLiteral("a"));
    auto second = waitThenRecord(&clock, 800ms, &log, QStringLiteral("b"));
    // One millisecond short of the first delay, to pin down the boundary.
    clock.advance(399ms);
    EXPECT_TRUE(log.isEmpty());
    clock.advance(1ms);
    EXPECT_EQ(log, QStringList {QStringLiteral("a@09:00:00.400")});
    clock.advance(400ms);
    EXPECT_EQ(log.size(), 2);
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
}
