// The day plan and task session stores against the real local backend.

#include "integrations/backend_errors.h"
#include "integrations/supabase_daily_band_plan_store.h"
#include "integrations/supabase_task_session_store.h"
#include "testing/signed_in_backend.h"
#include "testing/unreachable_backend.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using kirt::testing::SignedInBackend;

namespace kirt {
namespace {

// Gives each test a signed-in backend, a store on its client and fixed sample values, so what is
// read back can be compared exactly.
class DayPlanStoreTest : public ::testing::Test {
protected:
    // Turns a missing row into an empty object, so a plan that was not stored shows up as a failed
    // comparison and not as access to an empty optional.
    QJsonObject planOf(const QString &day)
    {
        return backend.run(store.loadDailyBandPlanOf(backend.workspace, day)).value_or(QJsonObject());
    }

    // Declared before the store, which takes the address of its client.
    SignedInBackend backend;
    SupabaseDailyBandPlanStore store {&backend.client};
    const QJsonArray entries {QJsonObject {{u"type"_s, u"task"_s}, {u"id"_s, u"task-1"_s}, {u"minutes"_s, 30}}};
    const QJsonArray log {QJsonObject {{u"at"_s, u"2025-03-04T09:00:00.000Z"_s}, {u"kind"_s, u"added"_s}}};
    const QDateTime reviewTime {QDate(2025, 3, 4), QTime(18, 30), QTimeZone::utc()};
};

// Writes the review, the plan and the review again for the same day, and checks after each step
// that the other part's columns were left alone.
TEST_F(DayPlanStoreTest, PlanAndReviewAreWrittenApart)
{
    ASSERT_TRUE(backend.run(store.saveDayReview(backend.workspace, u"2025-03-04"_s, u"Calm day"_s, reviewTime)));
    const QJsonObject reviewOnly = planOf(u"2025-03-04"_s);
    // The review was the first write and created the row without any entries, so the empty list
    // comes from the backend.
    EXPECT_EQ(reviewOnly.value(u"entries"_s), QJsonArray());
    EXPECT_EQ(reviewOnly.value(u"note"_s), u"Calm day"_s);

    ASSERT_TRUE(backend.run(
        store.saveDailyBandPlan(backend.workspace, u"2025-03-04"_s, entries, {u"meet-1"_s}, {u"meet-2"_s}, log)));
    const QJsonObject plan = planOf(u"2025-03-04"_s);
    EXPECT_EQ(plan.value(u"entries"_s), entries);
    EXPECT_EQ(plan.value(u"released"_s), QJsonArray {u"meet-1"_s});
    EXPECT_EQ(plan.value(u"checked"_s), QJsonArray {u"meet-2"_s});
    EXPECT_EQ(plan.value(u"log"_s), log);
    EXPECT_EQ(plan.value(u"note"_s), u"Calm day"_s); // the plan write keeps the review
    // Compares up to the seconds only, so the way the backend spells the fraction and the time
    // zone does not matter.
    EXPECT_TRUE(plan.value(u"reviewed_at"_s).toString().startsWith(u"2025-03-04T18:30:00"));
    EXPECT_EQ(plan.value(u"day"_s), u"2025-03-04"_s);

    // Missing values must clear the stored note and time, which is different from leaving them
    // untouched.
    ASSERT_TRUE(backend.run(store.saveDayReview(backend.workspace, u"2025-03-04"_s, std::nullopt, std::nullopt)));
    const QJsonObject cleared = planOf(u"2025-03-04"_s);
    EXPECT_TRUE(cleared.value(u"reviewed_at"_s).isNull());
    EXPECT_TRUE(cleared.value(u"note"_s).isNull());
    EXPECT_EQ(cleared.value(u"entries"_s), entries); // the review write keeps the plan
}

// Stores the 2nd, 3rd and 4th of March and loads from the 3rd. Getting two rows shows that the
// first day itself is included.
TEST_F(DayPlanStoreTest, LoadsFromTheFirstDayOn)
{
    for (const QString &day : {u"2025-03-02"_s, u"2025-03-03"_s, u"2025-03-04"_s})
        ASSERT_TRUE(backend.run(store.saveDailyBandPlan(backend.workspace, day, entries, {}, {}, log)));
    const auto plans = backend.run(store.loadDailyBandPlans(backend.workspace, u"2025-03-03"_s));
    ASSERT_TRUE(plans);
    EXPECT_EQ(plans->size(), 2);
    // QJsonObject lists its keys alphabetically, so the expected names are in that order and not
    // in the order of planColumns.
    EXPECT_EQ(plans->first().toObject().keys(),
        (QStringList {u"checked"_s, u"day"_s, u"entries"_s, u"log"_s, u"note"_s, u"released"_s, u"reviewed_at"_s,
            u"updated_at"_s}));
    EXPECT_FALSE(backend.run(store.loadDailyBandPlanOf(backend.workspace, u"2025-01-01"_s)));
}

TEST_F(DayPlanStoreTest, SavesNothingWithoutAUser)
{
    backend.run(backend.client.signOut());
    // Drops the requests made by signing out, so that the final check sees those of the two saves
    // alone. It demands that nothing was sent, which a false answer by itself would not show.
    backend.requests.clear();
    EXPECT_FALSE(backend.run(store.saveDailyBandPlan(backend.workspace, u"2025-03-04"_s, entries, {}, {}, log)));
    EXPECT_FALSE(backend.run(store.saveDayReview(backend.workspace, u"2025-03-04"_s, u"x"_s, reviewTime)));
    EXPECT_TRUE(backend.requests.isEmpty());
}

TEST_F(DayPlanStoreTest, ARefusedSaveAnswersFalseAndARefusedLoadNothing)
{
    // A workspace of another user: the backend refuses the write.
    EXPECT_FALSE(backend.run(store.saveDailyBandPlan(u"not-mine"_s, u"2025-03-04"_s, entries, {}, {}, log)));
    EXPECT_FALSE(backend.run(store.saveDayReview(u"not-mine"_s, u"2025-03-04"_s, u"x"_s, reviewTime)));
    // An address that does not answer gives the second kind of failure: the request does not get
    // through at all, whereas above the backend replied with a refusal.
    BackendClient down(BackendClient::Options {{testing::unreachableBackendAddress(), u"anon"_s}});
    SupabaseDailyBandPlanStore offline {&down};
    EXPECT_FALSE(backend.run(offline.loadDailyBandPlans(backend.workspace, u"2025-03-04"_s)));
    // The load of one day lets the failure through, unlike the list load just above, which answers
    // nothing.
    EXPECT_THROW(backend.run(offline.loadDailyBandPlanOf(backend.workspace, u"2025-03-04"_s)), BackendError);
}

// A day and the text it must be sent as.
struct WorkedOnCase {
    QDate day;
    const char *text;
};

// Needs no backend, because the parameters come from a static function and can be checked without
// a request.
class WorkedOnText : public ::testing::TestWithParam<WorkedOnCase> { };

TEST_P(WorkedOnText, PadsTheYearToFourDigits)
{
    const QJsonObject parameters = SupabaseTaskSessionStore::sessionParameters(
        u"task-1"_s, 25, std::nullopt, std::nullopt, std::nullopt, GetParam().day);
    EXPECT_EQ(parameters.value(u"p_worked_on"_s), QString::fromLatin1(GetParam().text));
}

// Years below 1000 show the padding: 999 becomes "0999" and 45 becomes "0045". QDate takes 45 as
// the year 45 and not as 1945.
INSTANTIATE_TEST_SUITE_P(TaskSessionStore, WorkedOnText,
    ::testing::Values(WorkedOnCase {QDate(2025, 3, 5), "2025-03-05"}, WorkedOnCase {QDate(999, 12, 31), "0999-12-31"},
        WorkedOnCase {QDate(45, 1, 2), "0045-01-02"}));

class TaskSessionStoreTest : public ::testing::Test {
protected:
    SignedInBackend backend;
    SupabaseTaskSessionStore store {&backend.client};
};

TEST_F(TaskSessionStoreTest, LogsWorkAndMarksTheStart)
{
    // The task starts with an estimate of 90 minutes and no worked time given, which the checks
    // below build on.
    backend.seed(u"nodes"_s,
        {QJsonObject {{u"id"_s, u"task-1"_s}, {u"title"_s, u"Write"_s}, {u"workspace_id"_s, backend.workspace},
            {u"estimate_min"_s, 90}}});
    const QDateTime next(QDate(2025, 3, 6), QTime(9, 0), QTimeZone::utc());
    // Logs 30 minutes for March 5 with a note, a next date and a new estimate of 45. The worked
    // time then reads 30, and the estimate is replaced by 45, not reduced from 90 to 60.
    const auto logged = backend.run(store.logSession(u"task-1"_s, 30, next, u"first half"_s, 45, QDate(2025, 3, 5)));
    ASSERT_TRUE(logged);
    EXPECT_EQ(logged->value(u"worked_min"_s), 30);
    EXPECT_EQ(logged->value(u"estimate_min"_s), 45);
    EXPECT_TRUE(logged->value(u"due_date"_s).toString().startsWith(u"2025-03-06T09:00:00"));

    const auto stopped = backend.run(store.setStarted(u"task-1"_s, false));
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->value(u"started_at"_s).isNull());
    // An unknown task makes both calls throw; neither answers with an empty result.
    EXPECT_THROW(backend.run(store.setStarted(u"missing"_s, true)), BackendError);
    EXPECT_THROW(
        backend.run(store.logSession(u"missing"_s, 5, std::nullopt, std::nullopt, std::nullopt, QDate(2025, 3, 5))),
        BackendError);
}

} // namespace
} // namespace kirt
