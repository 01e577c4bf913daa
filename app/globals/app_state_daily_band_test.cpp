/*
 * Tests AppState's daily plan, review and rail day calls through its public interface, with a
 * settable clock in place of the real time. The DayPlanFacade fixture builds one signed-out state
 * per test; parameterised suites on top of it cover which day's review is due and how the rail day
 * moves. The last test uses two devices and a local backend instead, and follows a plan from
 * upload on one to session load on the other.
 */
#include "globals/app_state.h"

#include "functions/day_review.h"
#include "globals/app_messenger.h"
#include "globals/daily_band_controller.h"
#include "support/device_store.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/two_devices.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Keeps the order of the entries, so comparing the result checks their sequence too.
QStringList idsOf(const QList<DailyBandEntry> &entries)
{
    QStringList ids;
    for (const DailyBandEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// The state of nobody signed in, on a device store of its own, at 5 March 2025 (a Wednesday).
class DayPlanFacade : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the state is constructed before prefs
    // becomes the shared store; the test bodies run after both.
    DayPlanFacade() { setSharedPrefs(&prefs); }
    // Runs before the members are destroyed, so the shared pointer never outlives prefs.
    ~DayPlanFacade() override { setSharedPrefs(nullptr); }

    QDate today() const { return clock.now().date(); }
    // Puts the task on the day's plan as the plan view would, whatever day it is.
    void planOn(const QDate &day, const QString &id)
    {
        // Month and day are not zero-padded: 5 March 2025 gives 2025-3-5. The key has to match the
        // one the controller looks up, or the day reads as unplanned.
        const QString stamp = QString::number(day.year()) + u'-' + QString::number(day.month()) + u'-'
            + QString::number(day.day());
        DailyBandEntry entry;
        entry.id = id;
        state->bandStore().plans.insert(DailyBandStore::planKey(u"u_anon_daily_band_"_s, u"none"_s, stamp), {entry});
    }

    // Declaration order matters: prefs takes its path from dir, and state holds a pointer to
    // messenger. Destruction runs in reverse, so state goes first.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {testing::localAt(2025, 3, 5, 9, 30)};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
};

struct ReviewDueCase {
    const char *name;
    QTime now;
    bool dailyPlanOn;
    bool todayReviewed;
    bool yesterdayReviewed;
    // Offset in days from today; nullopt means no review is due.
    std::optional<int> due;
};

class ReviewDue : public DayPlanFacade, public ::testing::WithParamInterface<ReviewDueCase> { };

TEST_P(ReviewDue, TodayFromTheReviewMinuteElseAnOpenYesterday)
{
    // One task is planned on each day, so neither day's review is empty and only the time, the
    // marks and the switch decide the result.
    state->_nodes({testing::openTask(u"t1"_s, clock.now()), testing::openTask(u"t2"_s, clock.now())});
    planOn(today(), u"t1"_s);
    planOn(today().addDays(-1), u"t2"_s);
    // 1080 minutes after midnight is 18:00, the limit the cases below are built around.
    state->setDayReviewMin(1080);
    state->setEnableDayReview(true);
    state->setEnableDailyBand(GetParam().dailyPlanOn);
    if (GetParam().todayReviewed)
        testing::runTask(state->setDayReviewed(today(), true));
    if (GetParam().yesterdayReviewed)
        testing::runTask(state->setDayReviewed(today().addDays(-1), true));
    // Only the time of day changes, so today() still names the day that was planned and marked
    // above.
    clock.setNow(QDateTime(today(), GetParam().now));
    EXPECT_EQ(state->dayReviewDue(), GetParam().due);
}

// The limit is inclusive: 17:59 is minute 1079 and falls back to yesterday, while 18:00 is minute
// 1080 and gives today. A reviewed today also falls back to yesterday, and with both reviewed
// nothing is left.
INSTANTIATE_TEST_SUITE_P(DayPlanFacade, ReviewDue,
    ::testing::Values(ReviewDueCase {"OneMinuteBeforeTheReviewMinute", QTime(17, 59), true, false, false, -1},
        ReviewDueCase {"AtTheReviewMinute", QTime(18, 0), true, false, false, 0},
        ReviewDueCase {"TodayReviewed", QTime(18, 0), true, true, false, -1},
        ReviewDueCase {"BothReviewed", QTime(18, 0), true, true, true, std::nullopt},
        ReviewDueCase {"DailyPlanOff", QTime(18, 0), false, false, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DayPlanFacade, EmptyDaysAndASwitchedOffReviewAreNeverDue)
{
    clock.setNow(QDateTime(today(), QTime(20, 0)));
    EXPECT_EQ(state->dayReviewDue(), std::nullopt) << "nothing planned, nothing done";
    state->_nodes({testing::openTask(u"t1"_s, clock.now())});
    planOn(today(), u"t1"_s);
    // No switch or review minute has been set so far, so this also relies on the defaults: both
    // features on and a review minute no later than 20:00.
    EXPECT_EQ(state->dayReviewDue(), 0);
    state->setEnableDayReview(false);
    EXPECT_EQ(state->dayReviewDue(), std::nullopt);
}

// The parent has no estimate, so its minutes come from c1 and c2: 20 + 25 = 45. The finished c3 is
// not an open descendant, and the note's 60 minutes drop out because of its kind.
TEST_F(DayPlanFacade, ATaskWithoutEstimateCountsItsOpenSubtasks)
{
    Node parent = testing::openTask(u"p"_s, clock.now());
    Node first = testing::childTask(u"c1"_s, u"p"_s, clock.now());
    first.estimateMin = 20;
    Node second = testing::childTask(u"c2"_s, u"p"_s, clock.now());
    second.estimateMin = 25;
    Node done = testing::doneTask(u"c3"_s, clock.now().addDays(-1), 100);
    done.parentId = u"p"_s;
    Node note = testing::childTask(u"n1"_s, u"p"_s, clock.now());
    note.kind = u"note"_s;
    note.estimateMin = 60;
    state->_nodes({parent, first, second, done, note});
    state->planOnDailyBand(u"p"_s);

    const DayReview review = state->dayReviewOf(today());
    ASSERT_EQ(review.open.size(), 1);
    EXPECT_EQ(review.open.first().node.id, u"p"_s);
    EXPECT_EQ(review.plannedMinutes, 45);
}

struct RailDayCase {
    const char *name;
    QDateTime from;
    // The sign gives the direction and the absolute value the number of single-day moves.
    int steps;
    QDateTime to;
};

class RailDay : public DayPlanFacade, public ::testing::WithParamInterface<RailDayCase> { };

TEST_P(RailDay, MovesByCalendarDaysAndKeepsTheTimeOfDay)
{
    // The state was built at the fixture's own time, so the rail day reaches the case's start only
    // through the reset.
    clock.setNow(GetParam().from);
    state->resetToToday();
    for (int step = 0; step < std::abs(GetParam().steps); ++step) {
        if (GetParam().steps > 0)
            state->nextDay();
        else
            state->prevDay();
    }
    EXPECT_EQ(state->railDay(), GetParam().to);
    // QDateTime equality compares instants, so the wall-clock time is checked separately.
    EXPECT_EQ(state->railDay().time(), GetParam().from.time());
}

// Where clocks go forward on 30 March 2025, that day has 23 hours; adding 48 hours to noon on the
// 29th would end at 13:00 on the 31st instead of noon.
INSTANTIATE_TEST_SUITE_P(DayPlanFacade, RailDay,
    ::testing::Values(RailDayCase {"BackFromTheFirstOfMarch", testing::localAt(2025, 3, 1, 9, 30), -1,
                          testing::localAt(2025, 2, 28, 9, 30)},
        RailDayCase {"BackInALeapYear", testing::localAt(2024, 3, 1, 9, 30), -1, testing::localAt(2024, 2, 29, 9, 30)},
        RailDayCase {"OverTheClockChange", testing::localAt(2025, 3, 29, 12, 0), 2,
            testing::localAt(2025, 3, 31, 12, 0)}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DayPlanFacade, TheRailDayStartsNowAndResetsToNow)
{
    EXPECT_EQ(state->railDay(), clock.now());
    state->nextDay();
    // An hour later on the same date, so the reset must pick up the new time and not just return
    // to the starting value.
    clock.setNow(clock.now().addSecs(3600));
    state->resetToToday();
    EXPECT_EQ(state->railDay(), clock.now());
}

TEST_F(DayPlanFacade, ForwardsThePlanToTheController)
{
    state->setDailyBandOffset(9);
    EXPECT_EQ(state->dailyBandOffset(), 3);
    EXPECT_EQ(state->dailyBandDay(), today().addDays(3));
    // Planning goes to the day the band shows, so the offset returns to 0 before today's entries
    // are added.
    state->setDailyBandOffset(0);
    state->planOnDailyBand(u"t1"_s);
    state->planOnDailyBand(u"break:new:10"_s, 720);
    // The third argument names the entry to go in front of, which puts t2 at index 0, ahead of t1.
    state->planOnDailyBand(u"t2"_s, std::nullopt, u"t1"_s);
    ASSERT_EQ(state->dailyBandEntries().size(), 3);
    EXPECT_EQ(state->dailyBandEntries()[0].id, u"t2"_s);
    state->removeFromDailyBand(u"t2"_s);
    // Different keys for released and checked show that the two sets do not mix.
    state->setDailyBandReleased({u"m1"_s}, true);
    state->setDailyBandChecked({u"m2"_s}, true);
    EXPECT_EQ(idsOf(state->dailyBandEntries()).first(), u"t1"_s);
    EXPECT_EQ(state->dailyBandReleasedKeys(), QSet<QString> {u"m1"_s});
    EXPECT_EQ(state->dailyBandCheckedKeys(), QSet<QString> {u"m2"_s});
    EXPECT_EQ(state->dayLogOf(today()).size(), 2);
}

// Two devices of one user against the local backend, each through a full session load.
using DayPlanSession = testing::TwoDevices;

TEST_F(DayPlanSession, APlanMadeOnOneDeviceShowsOnTheOtherAfterItsLoad)
{
    first.startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return !first.isLoadingUserData(); }));
    first.planOnDailyBand(u"t1"_s);
    first.planOnDailyBand(u"t2"_s);
    first.setDailyBandOffset(1);
    first.planOnDailyBand(u"tomorrow"_s);
    // The second device must not load before the uploads are through, or the backend could still
    // lack part of the plan.
    ASSERT_TRUE(backend.waitUntil([&] { return !first.dailyBand().uploadsPending(); }));

    // The second device knows nothing of the day; its session load brings the backend's plan
    // after the board.
    makeSecond();
    // Empty before the session starts, which shows that the entries found later came from the
    // backend.
    EXPECT_TRUE(second->dailyBandEntries().isEmpty());
    second->startSession();
    ASSERT_TRUE(backend.waitUntil([&] { return second->dailyBandEntries().size() == 2; }));
    EXPECT_EQ(idsOf(second->dailyBandEntries()), (QStringList {u"t1"_s, u"t2"_s}));
    // The second device stays at offset 0, so the day after its band day is the one the first
    // device planned at offset 1.
    EXPECT_EQ(idsOf(second->dailyBandEntriesOf(second->dailyBandDay().addDays(1))), QStringList {u"tomorrow"_s});
    EXPECT_EQ(second->dayLogOf(second->dailyBandDay()).size(), 2);
    EXPECT_EQ(first.lastError(), std::nullopt);
    EXPECT_EQ(second->lastError(), std::nullopt);
}

} // namespace
} // namespace kirt
