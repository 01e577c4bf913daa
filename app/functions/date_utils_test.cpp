/*
 * Pins calendar-day arithmetic, ISO weeks, work-day parsing and the date and duration texts to
 * fixed expected values. Two small builders make local and UTC moments, and many cases mix them,
 * so the results depend on the zone the process runs under. Expected values sit mostly at edges:
 * clock changes, month and year ends, and the points where a text switches form. Functions that
 * need the current moment get it as an argument, so no result depends on the real clock. The
 * parameterized suites take their inputs and results from tables, while the last test switches the
 * zone to show which results follow it.
 */
#include "functions/date_utils.h"

#include "testing/time_zone.h"

#include <gtest/gtest.h>

using namespace kirt;

namespace {

// Decoding as UTF-8 matters for expected texts with umlauts, such as "Mär".
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int sec = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, sec), Qt::LocalTime);
}

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
}

} // namespace

// Test programs run under Europe/Berlin; summer time starts on 30 March 2025 and ends on
// 26 October 2025.
TEST(CalendarDays, HoldAcrossDaylightSavingChanges)
{
    // Noon to noon is only 23 hours here, so dividing elapsed seconds by 86400 would give 0.
    EXPECT_EQ(calendarDaysBetween(local(2025, 3, 29, 12), local(2025, 3, 30, 12)), 1);
    // The opposite case: 26 October lasts 25 hours and still counts as one day.
    EXPECT_EQ(calendarDaysBetween(local(2025, 10, 26), local(2025, 10, 27)), 1);
    EXPECT_EQ(addCalendarDays(local(2025, 3, 29, 9), 1), local(2025, 3, 30, 9));
    EXPECT_EQ(addCalendarDays(local(2025, 3, 29, 9), 1).time(), QTime(9, 0));
    EXPECT_EQ(addCalendarDays(local(2025, 10, 25, 9), 2).time(), QTime(9, 0));
    // 09:00 is 08:00 UTC before the change and 07:00 UTC after it, so keeping the wall time makes
    // the real distance 23 hours.
    EXPECT_EQ(local(2025, 3, 29, 9).secsTo(addCalendarDays(local(2025, 3, 29, 9), 1)), 23 * 3600);
}

TEST(CalendarDays, AWallTimeTheClockChangeSkipsMovesForward)
{
    // 02:30 does not exist on 30 March 2025 in Berlin; the result must still be a valid time.
    const QDateTime shifted = addCalendarDays(local(2025, 3, 29, 2, 30), 1);
    ASSERT_TRUE(shifted.isValid());
    // The clock goes from 02:00 straight to 03:00, so 02:30 moves on by the length of the gap to
    // 03:30.
    EXPECT_EQ(shifted, local(2025, 3, 30, 3, 30));
    // Two days lead past the gap day, and the original 02:30 returns. Adding one day twice would
    // carry the shifted 03:30 along instead.
    EXPECT_EQ(addCalendarDays(local(2025, 3, 29, 2, 30), 2), local(2025, 3, 31, 2, 30));
}

TEST(CalendarDays, CountDatesNotHours)
{
    // Two minutes apart, but midnight lies between them; swapping the arguments in the next check
    // flips the sign.
    EXPECT_EQ(calendarDaysBetween(local(2025, 1, 1, 23, 59), local(2025, 1, 2, 0, 1)), 1);
    EXPECT_EQ(calendarDaysBetween(local(2025, 1, 2, 0, 1), local(2025, 1, 1, 23, 59)), -1);
    // 2024 is a leap year, hence 366.
    EXPECT_EQ(calendarDaysBetween(local(2024, 1, 1), local(2025, 1, 1)), 366);
    // Each value is read in its own zone: 23:30 UTC is still the first.
    EXPECT_EQ(calendarDaysBetween(utc(2025, 1, 1, 23, 30), local(2025, 1, 2, 0, 15)), 1);
}

TEST(CalendarDays, AddRollsOverMonthsAndKeepsTheZone)
{
    EXPECT_EQ(addCalendarDays(local(2024, 3, 1, 8), -1), local(2024, 2, 29, 8));
    EXPECT_EQ(addCalendarDays(local(2025, 3, 1, 8), -1), local(2025, 2, 28, 8));
    EXPECT_EQ(addCalendarDays(local(2025, 1, 31), 1), local(2025, 2, 1));
    EXPECT_EQ(addCalendarDays(local(2025, 12, 31), 1), local(2026, 1, 1));
    const QDateTime shifted = addCalendarDays(utc(2025, 3, 29, 22), 1);
    // QDateTime equality compares instants, not zones, so the UTC spec needs its own check.
    EXPECT_EQ(shifted.timeSpec(), Qt::UTC);
    EXPECT_EQ(shifted, utc(2025, 3, 30, 22));
}

// Summer time starts in Berlin on 30 March 2025: that day has 23 hours, but its minutes still
// count by the wall clock.
TEST(CalendarDays, MinutesOnADayCountFromItsMidnightInLocalTime)
{
    const QDateTime day = local(2025, 3, 30);
    // 9 * 60 + 30 = 570; the 59 seconds are cut, not rounded up.
    EXPECT_EQ(minuteOnDay(day, local(2025, 3, 30, 9, 30, 59)), 570);
    // Only two hours have passed since midnight, yet the wall clock reads 3:00, so the result is
    // 180.
    EXPECT_EQ(minuteOnDay(day, local(2025, 3, 30, 3, 0)), 180);
    // One full day of 1440 minutes plus 60.
    EXPECT_EQ(minuteOnDay(day, local(2025, 3, 31, 1, 0)), 1500);
    // 23:00 is minute 1380 of the day before, and 1380 - 1440 = -60.
    EXPECT_EQ(minuteOnDay(day, local(2025, 3, 29, 23, 0)), -60);
    // 22:15 UTC on the 29th is 23:15 in Berlin, still winter time.
    EXPECT_EQ(minuteOnDay(day, utc(2025, 3, 29, 22, 15)), -45);
    // Only the date of the first argument counts: its 18:00 does not shift the origin away from
    // midnight.
    EXPECT_EQ(minuteOnDay(local(2025, 3, 30, 18, 0), local(2025, 3, 30, 0, 5)), 5);
}

TEST(CalendarDays, SameDay)
{
    EXPECT_FALSE(isSameDay(std::nullopt, local(2025, 1, 1)));
    EXPECT_TRUE(isSameDay(local(2025, 1, 1, 0, 1), local(2025, 1, 1, 23, 59)));
    // Same day and month but another year, so comparing only those two would wrongly match.
    EXPECT_FALSE(isSameDay(local(2025, 1, 1), local(2024, 1, 1)));
}

struct WeekCase {
    int y, m, d, week;
};

class IsoWeeks : public ::testing::TestWithParam<WeekCase> { };

TEST_P(IsoWeeks, MatchIso8601AtYearBoundaries)
{
    const WeekCase c = GetParam();
    EXPECT_EQ(isoWeekNumber(local(c.y, c.m, c.d, 12)), c.week) << c.y << '-' << c.m << '-' << c.d;
}

// An ISO week belongs to the year that holds its Thursday. 1 January 2021 is a Friday and still
// falls in week 53 of 2020, while 30 December 2024 is a Monday and already opens week 1 of 2025.
INSTANTIATE_TEST_SUITE_P(Dates, IsoWeeks,
    ::testing::Values(WeekCase {2021, 1, 1, 53}, WeekCase {2021, 1, 3, 53}, WeekCase {2021, 1, 4, 1},
        WeekCase {2024, 12, 30, 1}, WeekCase {2024, 12, 29, 52}, WeekCase {2020, 12, 31, 53}, WeekCase {2026, 1, 1, 1},
        WeekCase {2027, 1, 3, 53}, WeekCase {2025, 6, 15, 24}));

TEST(WorkDays, TakeTheDayNumbersOnce)
{
    // The result is sorted, the repeated "1" collapses and the unreadable "x" is skipped without
    // spoiling the rest.
    EXPECT_EQ(parseWorkDays(QStringList {s("5"), s("1"), s("1"), s("x")}), (QList<int> {1, 5}));
    EXPECT_FALSE(parseWorkDays(QStringList {}).has_value());
    EXPECT_FALSE(parseWorkDays(std::nullopt).has_value());
    // A list with entries but no usable one gives no value, like an empty list. 0 and 8 are out of
    // range, and a leading space is enough to refuse " 1".
    EXPECT_FALSE(parseWorkDays(QStringList {s("0"), s("8"), s("Mo"), s(" 1")}).has_value());
}

struct MinutesCase {
    qint64 minutes;
    const char *text;
};

class Minutes : public ::testing::TestWithParam<MinutesCase> { };

TEST_P(Minutes, Format)
{
    EXPECT_EQ(formatMinutes(GetParam().minutes), s(GetParam().text));
}

// Below 60, negatives included, the text stays in minutes. From 60 on, a zero remainder is left
// out and others are not padded (61 gives "1 h 1"); hours never turn into days, so 1440 is "24 h".
INSTANTIATE_TEST_SUITE_P(Texts, Minutes,
    ::testing::Values(MinutesCase {0, "0 min"}, MinutesCase {45, "45 min"}, MinutesCase {59, "59 min"},
        MinutesCase {-5, "-5 min"}, MinutesCase {60, "1 h"}, MinutesCase {61, "1 h 1"}, MinutesCase {90, "1 h 30"},
        MinutesCase {120, "2 h"}, MinutesCase {1440, "24 h"}));

TEST(DateTexts, NumericFormsConvertToLocal)
{
    // Berlin is one hour ahead of UTC in early March, before summer time.
    EXPECT_EQ(formatTimeHm(utc(2025, 3, 5, 7, 5)), s("08:05"));
    EXPECT_EQ(formatDayMonthYear(local(2025, 3, 5, 14)), s("5.3.2025"));
    // 23:30 UTC on New Year's Eve is 00:30 on 1 January in Berlin, so day, month and year all
    // change.
    EXPECT_EQ(formatDayMonthYear(utc(2025, 12, 31, 23, 30)), s("1.1.2026"));
    EXPECT_EQ(formatDayMonthShort(local(2025, 11, 15)), s("15.11."));
}

TEST(DateTexts, NamesComeFromTheTextTable)
{
    EXPECT_EQ(formatDateLabel(local(2025, 3, 5), true), s("5. Mär"));
    EXPECT_EQ(formatDateLabel(local(2025, 3, 5), false), s("5. Mar"));
    // Read in the value's own zone, not converted.
    EXPECT_EQ(formatDateLabel(utc(2025, 10, 31, 23, 30), false), s("31. Oct"));
    EXPECT_EQ(monthLong(12, true), s("Dezember"));
    EXPECT_EQ(weekdayShort(2, true), s("Di"));
    EXPECT_EQ(weekdayLong(7, false), s("Sunday"));
    // A month without an entry gives back its lookup key instead of an empty text.
    EXPECT_EQ(monthShort(13, false), s("date_month_short_13"));
}

TEST(DateTexts, RelativeLabelJudgesTheLocalDate)
{
    const QDateTime now = local(2025, 6, 10, 12);
    EXPECT_EQ(formatRelativeDateLabel(local(2025, 6, 10, 23), true, now), s("Heute"));
    // 13 hours ahead and, in the next check, 35 hours back: the labels follow the date, not the
    // distance in hours.
    EXPECT_EQ(formatRelativeDateLabel(local(2025, 6, 11, 1), false, now), s("Tomorrow"));
    EXPECT_EQ(formatRelativeDateLabel(local(2025, 6, 9, 1), false, now), s("Yesterday"));
    // 22:30 UTC on the 10th is already the 11th in Berlin.
    EXPECT_EQ(formatRelativeDateLabel(utc(2025, 6, 10, 22, 30), false, now), s("Tomorrow"));
    // Beyond the neighbouring days the label falls back to day and short month.
    EXPECT_EQ(formatRelativeDateLabel(local(2025, 6, 20), false, now), s("20. Jun"));
}

TEST(DateTexts, EmailDate)
{
    const QDateTime now = local(2025, 6, 10, 0, 10);
    EXPECT_EQ(formatEmailDate(local(2025, 6, 10, 0, 5), false, now), s("00:05"));
    // Only 15 minutes before now, but on the previous date, so the day word is added.
    EXPECT_EQ(formatEmailDate(local(2025, 6, 9, 23, 55), true, now), s("Gestern 23:55"));
    EXPECT_EQ(formatEmailDate(local(2025, 6, 9, 23, 55), false, now), s("Yesterday 23:55"));
    // Exactly one year back must not pass for today; the text itself carries no year.
    EXPECT_EQ(formatEmailDate(local(2024, 6, 10, 8, 0), false, now), s("10.6. 08:00"));
    EXPECT_EQ(formatEmailDate(local(2025, 6, 3, 14, 5), false, now), s("3.6. 14:05"));
}

TEST(DateTexts, LastSync)
{
    const QDateTime now = local(2025, 6, 10, 12);
    EXPECT_EQ(formatLastSync(std::nullopt, false, now), s("Never"));
    EXPECT_EQ(formatLastSync(now.addSecs(-59), false, now), s("Just now"));
    // A sync time ahead of now, as with clocks that differ, reads as just now instead of a
    // negative age.
    EXPECT_EQ(formatLastSync(now.addSecs(120), true, now), s("Gerade eben"));
    EXPECT_EQ(formatLastSync(now.addSecs(-59 * 60), false, now), s("59m ago"));
    // 23 hours and 59 minutes show as 23: the hours are cut, not rounded.
    EXPECT_EQ(formatLastSync(now.addSecs(-(23 * 60 + 59) * 60), true, now), s("Vor 23 Std."));
    // At exactly 24 hours the relative form ends and date with time takes over.
    EXPECT_EQ(formatLastSync(now.addSecs(-24 * 3600), false, now), s("9.6. 12:00"));
}

TEST(DateTexts, UtcZoneGivesUtcDays)
{
    kirt::testing::ScopedTimeZone tz("UTC");
    // The same instant reads 1.1.2026 under Berlin time, so the local zone is looked up after the
    // switch.
    EXPECT_EQ(formatDayMonthYear(utc(2025, 12, 31, 23, 30)), s("31.12.2025"));
    EXPECT_EQ(calendarDaysBetween(local(2025, 3, 29, 12), local(2025, 3, 30, 12)), 1);
}
