/*
 * Two tables of cases drive the date parser and the four date formatters, while plain tests cover
 * weekday letters, labels and the choice of language. An expected date that is missing means the
 * parser must refuse the input. A round trip joins both halves by feeding formatted dates back to
 * the parser. One test sets its own time zone; the others run in whatever zone the machine has.
 */
#include "functions/standard_controls.h"

#include "testing/case_name.h"
#include "testing/time_zone.h"

#include <QLocale>

#include <gtest/gtest.h>

using kirt::testing::CaseName;
using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The names hold blanks, which Google Test does not accept in a test name, so they cannot be used
// there as they stand.
struct ParseCase {
    const char *name;
    const char16_t *input;
    bool german;
    std::optional<QDate> date;
};

class CompactDateInput : public ::testing::TestWithParam<ParseCase> { };

TEST_P(CompactDateInput, ReadsDayMonthYearOrNothing)
{
    const ParseCase &c = GetParam();
    const auto parsed = parseCompactDate(QString::fromUtf16(c.input), c.german);
    // This has to be an ASSERT: the lines below read the parsed value and must not run when a date
    // was expected and none came back.
    ASSERT_EQ(parsed.has_value(), c.date.has_value());
    if (c.date) {
        EXPECT_EQ(parsed->date(), *c.date);
        // Midnight starts these days wherever the zone does not skip it; the Santiago test below
        // takes a day that has no midnight.
        EXPECT_EQ(parsed->time(), QTime(0, 0));
        // Date and time alone would look the same on a UTC value, so the kind of time is checked
        // as well.
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
    }
}

// Several refused inputs come close to a valid date: "1.1.2024.5" would pass if the fourth part
// were ignored, and 99999999999 is above 2147483647, the largest 32-bit int. In "03/11/2025" both
// numbers could be a month, so a parser reading the month first would still succeed, but with 11
// March instead of 3 November.
INSTANTIATE_TEST_SUITE_P(StandardControls, CompactDateInput,
    ::testing::Values(ParseCase {"last day of the year", u"31.12.2024", true, QDate(2024, 12, 31)},
        ParseCase {"no leading zeros", u"1.2.2025", true, QDate(2025, 2, 1)},
        ParseCase {"leading zeros", u"05.03.2025", true, QDate(2025, 3, 5)},
        ParseCase {"two digit year taken as written", u"1.2.25", true, QDate(25, 2, 1)},
        ParseCase {"leap day", u"29.02.2024", true, QDate(2024, 2, 29)},
        ParseCase {"leap day of a common year", u"29.02.2025", true, std::nullopt},
        ParseCase {"day beyond the month", u"31.02.2024", true, std::nullopt},
        ParseCase {"day zero", u"0.1.2024", true, std::nullopt},
        ParseCase {"month thirteen", u"1.13.2024", true, std::nullopt},
        ParseCase {"month zero", u"1.0.2024", true, std::nullopt},
        ParseCase {"two parts", u"1.1", true, std::nullopt},
        ParseCase {"four parts", u"1.1.2024.5", true, std::nullopt},
        ParseCase {"letter", u"1.x.2024", true, std::nullopt},
        ParseCase {"empty", u"", true, std::nullopt},
        ParseCase {"empty part", u"1..2024", true, std::nullopt},
        ParseCase {"sign", u"-1.1.2024", true, std::nullopt},
        ParseCase {"blank", u"1. 1.2024", true, std::nullopt},
        ParseCase {"year zero", u"1.1.0", true, std::nullopt},
        ParseCase {"too many digits", u"1.1.99999999999", true, std::nullopt},
        ParseCase {"slashes in German", u"1/2/2025", true, std::nullopt},
        ParseCase {"British order", u"03/11/2025", false, QDate(2025, 11, 3)},
        ParseCase {"British day beyond the month", u"31/04/2025", false, std::nullopt},
        ParseCase {"full stops in English", u"3.11.2025", false, std::nullopt}),
    CaseName {});

TEST(StandardControls, CompactDateOnADayWithoutMidnightStartsAtItsFirstHour)
{
    // Chile moved its clocks from midnight straight to one o'clock on 8 September 2024.
    const kirt::testing::ScopedTimeZone zone("America/Santiago");
    // The parser works in local time, so the zone object has to stay alive through this call and
    // the checks after it.
    const auto parsed = parseCompactDate(u"8.9.2024"_s, true);
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isValid());
    EXPECT_EQ(parsed->date(), QDate(2024, 9, 8));
    // 00:00 does not exist on this day, so its start is 01:00, still on the date that was typed.
    EXPECT_EQ(parsed->time(), QTime(1, 0));
}

struct FormatCase {
    const char *name;
    QDate date;
    bool german;
    const char16_t *monthYear;
    const char16_t *medium;
    const char16_t *full;
    const char16_t *compact;
};

class DateFormats : public ::testing::TestWithParam<FormatCase> { };

TEST_P(DateFormats, WriteTheLocalesForms)
{
    const FormatCase &c = GetParam();
    EXPECT_EQ(formatMonthYear(c.date, c.german), QString::fromUtf16(c.monthYear));
    EXPECT_EQ(formatMediumDate(c.date, c.german), QString::fromUtf16(c.medium));
    EXPECT_EQ(formatFullDate(c.date, c.german), QString::fromUtf16(c.full));
    EXPECT_EQ(formatCompactDate(c.date, c.german), QString::fromUtf16(c.compact));
}

// The German cases show that short month names differ in length: "März" stays whole, "Feb." has
// three letters and "Sept." four. In the year 25, day and month are filled to two digits but the
// year is not, giving "01.02.25", which the parser reads as the year 25 again.
INSTANTIATE_TEST_SUITE_P(StandardControls, DateFormats,
    ::testing::Values(
        FormatCase {"German Monday", QDate(2025, 3, 3), true, u"März 2025", u"Mo., 3. März", u"Montag, 3. März 2025",
            u"03.03.2025"},
        FormatCase {"German Wednesday", QDate(2025, 3, 5), true, u"März 2025", u"Mi., 5. März",
            u"Mittwoch, 5. März 2025", u"05.03.2025"},
        FormatCase {"German September", QDate(2024, 9, 29), true, u"September 2024", u"So., 29. Sept.",
            u"Sonntag, 29. September 2024", u"29.09.2024"},
        FormatCase {"German early year", QDate(25, 2, 1), true, u"Februar 25", u"Sa., 1. Feb.",
            u"Samstag, 1. Februar 25", u"01.02.25"},
        FormatCase {"British Monday", QDate(2025, 3, 3), false, u"March 2025", u"Mon, 3 Mar", u"Monday, 3 March 2025",
            u"03/03/2025"},
        FormatCase {"British December", QDate(2024, 12, 31), false, u"December 2024", u"Tue, 31 Dec",
            u"Tuesday, 31 December 2024", u"31/12/2024"}),
    CaseName {});

TEST(StandardControls, CompactDateReadsBackWhatItWrites)
{
    for (const bool german : {true, false}) {
        // Steps of 13 days from 1 January give 29 dates, the last on 30 December. No month is that
        // short, so each one is met, with days of one and of two digits.
        for (QDate date(2024, 1, 1); date.year() == 2024; date = date.addDays(13)) {
            const auto parsed = parseCompactDate(formatCompactDate(date, german), german);
            ASSERT_TRUE(parsed) << date.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(parsed->date(), date);
        }
    }
}

TEST(StandardControls, WeeksStartOnMondayUnderSundayFirstLetters)
{
    // The lists begin with Sunday although weeks begin on Monday: index 1 picks the "M" in both.
    // Changing one side without the other would shift the letters against the days.
    EXPECT_EQ(narrowWeekdays(true), (QStringList {u"S"_s, u"M"_s, u"D"_s, u"M"_s, u"D"_s, u"F"_s, u"S"_s}));
    EXPECT_EQ(narrowWeekdays(false), (QStringList {u"S"_s, u"M"_s, u"T"_s, u"W"_s, u"T"_s, u"F"_s, u"S"_s}));
    EXPECT_EQ(firstDayOfWeekIndex(), 1);
}

TEST(StandardControls, LabelsInBothLanguages)
{
    const StandardControlTexts german = standardControlTexts(true);
    EXPECT_EQ(german.cancelButtonLabel, u"Abbrechen"_s);
    EXPECT_EQ(german.pasteButtonLabel, u"Einfügen"_s);
    EXPECT_EQ(german.selectAllButtonLabel, u"Alle auswählen"_s);
    EXPECT_EQ(german.closeButtonTooltip, u"Schließen"_s);
    // The hint shows the order and separator that parseCompactDate accepts in the same language,
    // full stops here and slashes in English, so the two must change together.
    EXPECT_EQ(german.dateHelpText, u"tt.mm.jjjj"_s);
    EXPECT_EQ(german.invalidDateFormatLabel, u"Ungültiges Format."_s);
    EXPECT_EQ(german.dateOutOfRangeLabel, u"Außerhalb des Zeitraums."_s);
    EXPECT_EQ(german.selectYearSemanticsLabel, u"Jahr auswählen"_s);
    const StandardControlTexts english = standardControlTexts(false);
    EXPECT_EQ(english.cancelButtonLabel, u"Cancel"_s);
    EXPECT_EQ(english.dateHelpText, u"dd/mm/yyyy"_s);
    EXPECT_EQ(english.calendarModeButtonLabel, u"Switch to calendar"_s);
}

TEST(StandardControls, OnlyGermanLocalesGetGermanControls)
{
    // The language decides, not the country: Austria counts as German, and French falls back to
    // English.
    EXPECT_TRUE(standardControlsAreGerman(QLocale(u"de_DE"_s)));
    EXPECT_TRUE(standardControlsAreGerman(QLocale(u"de_AT"_s)));
    EXPECT_FALSE(standardControlsAreGerman(QLocale(u"en_GB"_s)));
    EXPECT_FALSE(standardControlsAreGerman(QLocale(u"fr_FR"_s)));
}

} // namespace
} // namespace kirt
