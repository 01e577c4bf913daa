/*
 * Compares LocalDays with Qt's own conversion over a whole year in several time zones, then checks
 * an invalid moment and dates before 1970. Each test that needs a certain zone sets it first and
 * creates its LocalDays afterwards, because an instance remembers offsets and must not outlive a
 * zone change.
 */
#include "functions/local_days.h"

#include "testing/time_zone.h"

#include <gtest/gtest.h>

using namespace kirt;
using namespace kirt::testing;

class LocalDaysInZone : public ::testing::TestWithParam<const char *> { };

// Every 37 minutes of a year, so that each daylight-saving change is crossed at many clock
// times, and moments given in UTC, with an offset and in local time.
TEST_P(LocalDaysInZone, MatchTheSystemsConversionAllYear)
{
    ScopedTimeZone zone(GetParam());
    LocalDays days;
    // If the zone setting had no effect, both sides of the comparison would still agree, so one
    // known offset is checked directly.
    if (QByteArray(GetParam()) == "Pacific/Kiritimati")
        ASSERT_EQ(QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::LocalTime).offsetFromUtc(), 14 * 3600);
    // The range starts a day before 2024 and ends a day after it, so the local year is covered in
    // zones on either side of UTC.
    const qint64 start = QDateTime(QDate(2023, 12, 31), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2025, 1, 2), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    int mismatches = 0;
    // Stops after five mismatches, so a systematic error does not flood the output.
    for (qint64 ms = start; ms < end && mismatches < 5; ms += 37 * 60 * 1000) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        const QDate expected = utc.toLocalTime().date();
        const QDate fromUtc = days.dateOf(utc);
        // The moment's own date at -4 hours can differ from the local date and must not be
        // returned.
        const QDate fromOffset = days.dateOf(utc.toOffsetFromUtc(-4 * 3600));
        const QDate fromLocal = days.dateOf(utc.toLocalTime());
        if (fromUtc != expected || fromOffset != expected || fromLocal != expected) {
            ++mismatches;
            ADD_FAILURE() << GetParam() << " at " << utc.toString(Qt::ISODate).toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalDaysInZone,
    ::testing::Values("UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe", "Asia/Kolkata",
        "Pacific/Chatham", "America/Havana", "America/Santiago", "Pacific/Kiritimati"));

TEST(LocalDays, LeavesAnInvalidMomentInvalid)
{
    LocalDays days;
    EXPECT_FALSE(days.dateOf(QDateTime()).isValid());
}

TEST(LocalDays, BeforeTheEpochCountsDaysDownwards)
{
    ScopedTimeZone zone("Europe/Berlin");
    LocalDays days;
    // Berlin is an hour ahead, so 23:30 becomes 00:30 the next day. The moment is -1800000 ms,
    // which belongs to day -1; division rounding towards zero would give day 0.
    EXPECT_EQ(days.dateOf(QDateTime(QDate(1969, 12, 31), QTime(23, 30), Qt::UTC)), QDate(1970, 1, 1));
    EXPECT_EQ(days.dateOf(QDateTime(QDate(1969, 12, 31), QTime(22, 30), Qt::UTC)), QDate(1969, 12, 31));
}
