/*
 * Checks the store's keys, first reads, merges, pending uploads and stale keys against plain
 * in-memory stores. Most rows come from row(), which starts from one complete backend row and
 * swaps or drops columns, so each test names just what differs. Tests that depend on the time of a
 * local change set a TestClock, and the expected values assume Berlin local time. Results are read
 * straight from the store's public maps.
 */
#include "globals/daily_band_store.h"

#include "testing/moments.h"
#include "testing/test_clock.h"

#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QString prefix = u"u_me_daily_band_"_s;

// The ids must end in a zero character, because fromUtf16 gets no length and reads up to it.
QJsonArray entriesOf(std::initializer_list<const char16_t *> ids)
{
    QJsonArray entries;
    for (const char16_t *id : ids)
        entries.append(QJsonObject {{u"id"_s, QString::fromUtf16(id)}, {u"nb"_s, 0}});
    return entries;
}

DailyBandEntry planned(const QString &id)
{
    DailyBandEntry entry;
    entry.id = id;
    return entry;
}

DayLogEntry logged(const QString &id, qint64 addedMin)
{
    DayLogEntry entry;
    entry.id = id;
    entry.addedMin = addedMin;
    return entry;
}

QStringList idsOf(const QList<DailyBandEntry> &entries)
{
    QStringList ids;
    for (const DailyBandEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

TEST(DailyBandStoreKeys, PutPrefixKindWorkspaceAndStampInOrder)
{
    EXPECT_EQ(DailyBandStore::planKey(prefix, u"w1"_s, u"2025-3-5"_s), u"u_me_daily_band_w1_2025-3-5"_s);
    EXPECT_EQ(DailyBandStore::releasedKey(prefix, u"none"_s, u"2025-3-5"_s), u"u_me_daily_band_open_none_2025-3-5"_s);
    EXPECT_EQ(DailyBandStore::checkedKey(prefix, u"w1"_s, u"2025-3-5"_s), u"u_me_daily_band_checked_w1_2025-3-5"_s);
    EXPECT_EQ(DailyBandStore::logKey(prefix, u"w1"_s, u"2025-3-5"_s), u"u_me_daily_band_log_w1_2025-3-5"_s);
}

// Broken text is remembered as an empty plan, so the good text in the second call goes unread.
// Only the insert into plans changes the answer, and from then on no device text is needed at all.
TEST(DailyBandStoreReads, TheFirstReadOfAKeyDecidesUntilTheKeyIsStoredAnew)
{
    DailyBandStore store;
    const QString key = DailyBandStore::planKey(prefix, u"w1"_s, u"2025-3-5"_s);
    EXPECT_TRUE(store.planOf(key, u"{not json"_s).isEmpty());
    EXPECT_TRUE(store.planOf(key, uR"([{"id":"t1","nb":0}])"_s).isEmpty()) << "a repaired device copy is not read again";
    store.plans.insert(key, {planned(u"t2"_s)});
    EXPECT_EQ(idsOf(store.planOf(key, std::nullopt)), QStringList {u"t2"_s});

    EXPECT_EQ(store.releasedOf(u"r"_s, QStringList {u"m1"_s, u"m2"_s}), (QSet<QString> {u"m1"_s, u"m2"_s}));
    // The empty list changes nothing, since the first read already stored both ids under this key.
    EXPECT_EQ(store.releasedOf(u"r"_s, QStringList {}), (QSet<QString> {u"m1"_s, u"m2"_s}));
    EXPECT_TRUE(store.checkedOf(u"c"_s, std::nullopt).isEmpty());
    EXPECT_EQ(store.logOf(u"l"_s, uR"([{"id":"t1","a":570}])"_s).first().addedMin, 570);
}

// A backend row and what a merge makes of it, for a day that this device did or did not
// change, at 10:00:05.
struct MergeCase {
    // Becomes the last part of the test's name, so it may hold only letters and digits and must
    // differ from case to case.
    const char *name;
    QJsonObject row;
    // Whether markTouched runs before the merge; if not, the day has no touch time at all.
    bool touched;
    // Whether the row's day can be read. The review is expected in memory in just these cases.
    bool inDays;
    // Stands for two things that must agree: merge.changed, and the server's plan taking the place
    // of the local one.
    bool replaces;
};

// The full row with some columns replaced and some left out.
QJsonObject row(const QJsonObject &columns, const QStringList &without = {})
{
    // The row's time, 09:00:03 UTC, is 10:00:03 in Berlin, two seconds before the touch in the
    // Merge cases.
    QJsonObject full {{u"day"_s, u"2025-03-05"_s}, {u"entries"_s, entriesOf({u"server"})},
        {u"released"_s, QJsonArray {u"m1"_s}}, {u"checked"_s, QJsonArray {}},
        {u"log"_s, QJsonArray {QJsonObject {{u"id"_s, u"server"_s}, {u"a"_s, 600}}}}, {u"note"_s, u"From there"_s},
        {u"reviewed_at"_s, u"2025-03-05T17:00:00.000Z"_s}, {u"updated_at"_s, u"2025-03-05T09:00:03.000Z"_s}};
    for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
        full.insert(it.key(), it.value());
    // Runs after the replacing, so a column named in both arguments ends up missing.
    for (const QString &column : without)
        full.remove(column);
    return full;
}

class Merge : public ::testing::TestWithParam<MergeCase> { };

TEST_P(Merge, TheNewerSideKeepsThePlanAndTheRowAlwaysBringsTheReview)
{
    testing::TestClock clock(testing::localAt(2025, 3, 5, 10, 0));
    DailyBandStore store;
    const QString stamp = u"2025-3-5"_s;
    const QString planKey = DailyBandStore::planKey(prefix, u"w1"_s, stamp);
    // A local plan has to be there first; otherwise a kept plan and a lost one would look alike.
    store.plans.insert(planKey, {planned(u"local"_s)});
    store.logs.insert(DailyBandStore::logKey(prefix, u"w1"_s, stamp), {logged(u"local"_s, 540)});
    if (GetParam().touched) {
        // The touch at 10:00:05 falls between the two row times used below, 10:00:03 and 10:00:09,
        // so one case lands on each side of it.
        clock.setNow(testing::localAt(2025, 3, 5, 10, 0).addSecs(5));
        store.markTouched(u"w1"_s, stamp);
    }

    const DailyBandMerge merge = store.mergeServerRows(QJsonArray {GetParam().row}, prefix, u"w1"_s);
    EXPECT_EQ(merge.days.contains(stamp), GetParam().inDays);
    EXPECT_EQ(merge.changed, GetParam().replaces);
    EXPECT_EQ(idsOf(store.plans.value(planKey)), QStringList {GetParam().replaces ? u"server"_s : u"local"_s});
    if (GetParam().inDays) {
        EXPECT_EQ(store.notes.value(planKey), GetParam().row.value(u"note"_s).toString()) << "the review is taken";
    } else {
        // Asks for the key and not the value, because a stored note of none would look the same as
        // no note.
        EXPECT_FALSE(store.notes.contains(planKey));
    }
}

// The three flags after each row are touched, inDays and replaces. The last two cases show that a
// row's time, missing or years old, plays no part when the day was not touched here.
INSTANTIATE_TEST_SUITE_P(DailyBandStore, Merge,
    ::testing::Values(MergeCase {"NoDay", row({}, {u"day"_s}), false, false, false},
        MergeCase {"DayNotADate", row({{u"day"_s, u"someday"_s}}), false, false, false},
        // Berlin is UTC+1 in March: the row was written at 10:00:03 local time.
        MergeCase {"TouchedAfterTheRow", row({}), true, true, false},
        MergeCase {"TouchedBeforeTheRow", row({{u"updated_at"_s, u"2025-03-05T09:00:09.000Z"_s}}), true, true, true},
        MergeCase {"TouchedAndTheRowWithoutTime", row({}, {u"updated_at"_s}), true, true, false},
        MergeCase {"NeverTouched", row({}, {u"updated_at"_s}), false, true, true},
        MergeCase {"NeverTouchedAndOlder", row({{u"updated_at"_s, u"2020-01-01T00:00:00.000Z"_s}}), false, true,
            true}),
    [](const auto &info) { return std::string(info.param.name); });

// A day's note and closing changed here wait for their upload, which sends what memory holds: a
// row loaded meanwhile keeps its plan rule but must not put its older review back.
TEST(DailyBandStoreMerge, ARowLeavesAReviewOnItsWayAloneAndBringsItOnceArrived)
{
    testing::TestClock clock(testing::localAt(2025, 3, 5, 10, 0));
    DailyBandStore store;
    const QString stamp = u"2025-3-5"_s;
    const QString planKey = DailyBandStore::planKey(prefix, u"w1"_s, stamp);
    const QDateTime closed = testing::localAt(2025, 3, 5, 18, 0);
    store.notes.insert(planKey, u"Closing words"_s);
    store.reviewedAt.insert(planKey, closed);
    store.reviewSent(planKey);
    // Two changes are under way, so two arrivals are needed before a row may bring its review
    // again.
    store.reviewSent(planKey);
    // Both review columns are null, so taking this row's review would wipe the closing words and
    // the time, which makes a failing guard visible.
    const QJsonObject older = row({{u"note"_s, QJsonValue()}, {u"reviewed_at"_s, QJsonValue()}});

    const DailyBandMerge merge = store.mergeServerRows(QJsonArray {older}, prefix, u"w1"_s);
    // No markTouched ran, so the plan is replaced while the review is held: the two guards work
    // independently.
    EXPECT_TRUE(merge.changed) << "the plan follows its own rule";
    EXPECT_EQ(store.notes.value(planKey), u"Closing words"_s);
    EXPECT_EQ(store.reviewedAt.value(planKey), closed);

    // Another workspace's day of the same date is not held.
    store.mergeServerRows(QJsonArray {row({})}, prefix, u"w2"_s);
    // The hold sits under the plan key, which contains the workspace, so w2 takes its review at
    // once.
    EXPECT_EQ(store.notes.value(DailyBandStore::planKey(prefix, u"w2"_s, stamp)), u"From there"_s);

    // Brings the count from 2 to 1, and the row merged next must still leave the note alone.
    store.reviewArrived(planKey);
    store.mergeServerRows(QJsonArray {older}, prefix, u"w1"_s);
    EXPECT_EQ(store.notes.value(planKey), u"Closing words"_s) << "one of the two is still on its way";
    store.reviewArrived(planKey);
    store.mergeServerRows(QJsonArray {row({})}, prefix, u"w1"_s);
    EXPECT_EQ(store.notes.value(planKey), u"From there"_s);
    // The entry must be gone, not left at 0, since a merge looks only for the key.
    EXPECT_TRUE(store.reviewsOnTheirWay.isEmpty());
}

TEST(DailyBandStoreMerge, ReadsMeetingSetsAndTheLogLeniently)
{
    DailyBandStore store;
    const QString stamp = u"2025-3-5"_s;
    const QString logKey = DailyBandStore::logKey(prefix, u"w1"_s, stamp);
    store.logs.insert(logKey, {logged(u"kept"_s, 540)});
    // Each column is off in its own way: released is a text and gives an empty set, checked loses
    // the number 7 and keeps "m2", the note is a number, and the log column is missing. No day was
    // touched, so no clock is needed and both merges go through.
    store.mergeServerRows(QJsonArray {row({{u"released"_s, u"m1"_s}, {u"checked"_s, QJsonArray {7, u"m2"_s}},
                              {u"note"_s, 5}},
                              {u"log"_s})},
        prefix, u"w1"_s);
    EXPECT_TRUE(store.released.value(DailyBandStore::releasedKey(prefix, u"w1"_s, stamp)).isEmpty());
    EXPECT_EQ(store.checked.value(DailyBandStore::checkedKey(prefix, u"w1"_s, stamp)), QSet<QString> {u"m2"_s});
    EXPECT_EQ(store.logs.value(logKey).size(), 1) << "a row without a log column keeps the memory log";
    const QString planKey = DailyBandStore::planKey(prefix, u"w1"_s, stamp);
    // The fallback "x" would come back if the key were missing, so getting none proves that none
    // was stored.
    EXPECT_EQ(store.notes.value(planKey, u"x"_s), std::nullopt) << "a note that is not text is none";
    EXPECT_EQ(store.reviewedAt.value(planKey), testing::utcAt(2025, 3, 5, 17));

    store.mergeServerRows(QJsonArray {row({{u"log"_s, u"broken"_s}, {u"reviewed_at"_s, u"late"_s}})}, prefix, u"w1"_s);
    EXPECT_TRUE(store.logs.value(logKey).isEmpty()) << "a log that is not a list empties it";
    // The fallback is a filled optional holding an invalid time, so only a stored none can equal
    // std::nullopt.
    EXPECT_EQ(store.reviewedAt.value(planKey, QDateTime()), std::nullopt);
}

TEST(DailyBandStoreMerge, APendingUploadBeatsAnOlderRowUnlessTheDayChangedHereSince)
{
    testing::TestClock clock(testing::localAt(2025, 3, 5, 12, 0));
    DailyBandStore store;
    const QString stamp = u"2025-3-5"_s;
    const QString planKey = DailyBandStore::planKey(prefix, u"w1"_s, stamp);
    const QJsonObject pending = row({{u"entries"_s, entriesOf({u"offline-a", u"offline-b"})},
        {u"updated_at"_s, u"2025-03-05T10:00:00.000Z"_s}});
    // Taking the upload marks the day as changed at 10:00:00 UTC. The row merged next is from
    // 09:00:03 UTC and loses, though markTouched has not run yet.
    EXPECT_EQ(store.takePendingPlan(pending, prefix, u"w1"_s), stamp);
    store.mergeServerRows(QJsonArray {row({})}, prefix, u"w1"_s);
    EXPECT_EQ(idsOf(store.plans.value(planKey)), (QStringList {u"offline-a"_s, u"offline-b"_s}));

    store.plans.insert(planKey, {planned(u"newer"_s)});
    store.markTouched(u"w1"_s, stamp);
    // The day already has a touch time, so the same upload is refused and the newer plan stays,
    // although the row itself is unchanged.
    EXPECT_EQ(store.takePendingPlan(pending, prefix, u"w1"_s), std::nullopt);
    EXPECT_EQ(idsOf(store.plans.value(planKey)), QStringList {u"newer"_s});
}

TEST(DailyBandStoreStaleKeys, DropsDaysBeforeTheCutOffAndKeysWithoutAStamp)
{
    const QStringList keys {
        u"u_me_daily_band_w1_2025-3-3"_s,
        u"u_me_daily_band_w1_2025-3-4"_s,
        u"u_me_daily_band_open_w2_2025-3-5"_s,
        u"u_me_daily_band_log_none_2025-3-9"_s,
        u"u_me_daily_band_checked_w1_2025-2-28"_s,
        u"u_me_daily_band_w1_x"_s,
        u"u_other_daily_band_w1_2020-1-1"_s,
        u"theme_dark"_s,
    };
    // March 4 equals the cutoff and stays. "w1_x" goes because "x" is no day, while the other
    // user's key of 2020 and "theme_dark" are passed over for lacking the prefix. The result keeps
    // the order of the input.
    EXPECT_EQ(DailyBandStore::staleKeys(keys, prefix, QDate(2025, 3, 4)),
        (QStringList {u"u_me_daily_band_w1_2025-3-3"_s, u"u_me_daily_band_checked_w1_2025-2-28"_s,
            u"u_me_daily_band_w1_x"_s}));
}

} // namespace
} // namespace kirt
