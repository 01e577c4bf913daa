/*
 * Fixes the stored form of day plans and day logs and the way damaged input is read. The writing
 * tests compare whole strings, so key order, omitted keys and spacing all count. The reading tests
 * run tables of broken or odd texts through the decoders, and the round trip ties both directions
 * together for text and for JSON values. The last test covers copyWith and the break helpers.
 */
#include "models/daily_band_entry.h"
#include "models/day_log_entry.h"
#include "testing/case_name.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace kirt {
namespace {

using namespace Qt::StringLiterals;

// Fills the members by position, so it depends on their order in DailyBandEntry; the defaults
// match those of the struct. Swapping two members of the same type there would still compile and
// mix up the values here.
DailyBandEntry entry(const QString &id, qint64 notBefore = 0, std::optional<qint64> minutes = std::nullopt,
    bool pinned = false, std::optional<qint64> doneMin = std::nullopt)
{
    return {id, notBefore, minutes, pinned, doneMin};
}

// Works by position as well, following the member order of DayLogEntry.
DayLogEntry line(const QString &id, qint64 added, std::optional<qint64> removed = std::nullopt, qint64 carried = 0,
    bool moved = false, bool parked = false)
{
    return {id, added, removed, carried, moved, parked};
}

// ---- Writing: the compact form with its keys in a fixed order -----------------------------

TEST(DailyBandCodec, WritesTheCompactFormWithOptionalKeysOnlyWhenSet)
{
    // The not-before minute is written even when it is 0; the other keys vanish when unset.
    EXPECT_EQ(dailyBandEncode({entry(u"task-1"_s)}), uR"([{"id":"task-1","nb":0}])"_s);
    EXPECT_EQ(dailyBandEncode({entry(u"break:1741165200000000"_s, 720, 30, true, 750)}),
        uR"([{"id":"break:1741165200000000","nb":720,"m":30,"p":true,"d":750}])"_s);
    // Letters outside ASCII stay as they are instead of being escaped, and a set value of 0 is
    // written for both "d" and "m".
    EXPECT_EQ(dailyBandEncode({entry(u"ä"_s, 600, std::nullopt, false, 0), entry(u"b"_s, 0, 0)}),
        uR"([{"id":"ä","nb":600,"d":0},{"id":"b","nb":0,"m":0}])"_s);
    EXPECT_EQ(dailyBandEncode({}), u"[]"_s);
}

TEST(DayLogCodec, WritesTheCompactFormWithOptionalKeysOnlyWhenSet)
{
    EXPECT_EQ(dayLogEncode({line(u"t"_s, 0)}), uR"([{"id":"t","a":0}])"_s);
    EXPECT_EQ(dayLogEncode({line(u"t"_s, 540, 600, 2, true, true)}),
        uR"([{"id":"t","a":540,"r":600,"c":2,"mv":true,"pk":true}])"_s);
    // Both the removal minute and the carry count are 0 here, but only the removal appears,
    // because it is set, while a count is written only above 0.
    EXPECT_EQ(dayLogEncode({line(u"t"_s, 540, 0, 0, false, true)}), uR"([{"id":"t","a":540,"r":0,"pk":true}])"_s);
}

// ---- Reading: malformed elements are dropped one by one -----------------------------------

struct PlanReadCase {
    const char *name;
    const char *text;
    QList<DailyBandEntry> plan;
};

class DailyBandReading : public ::testing::TestWithParam<PlanReadCase> { };

TEST_P(DailyBandReading, NeverFails)
{
    EXPECT_EQ(dailyBandDecode(QString::fromUtf8(GetParam().text)), GetParam().plan);
}

// Fractions are cut toward zero, so -3.7 becomes -3 and not -4. In the last case the first six
// elements are dropped for lacking a usable id. The seventh stays although its numbers are texts:
// "nb" falls back to 0, "m" and "d" to none, and the unknown key is ignored.
INSTANTIATE_TEST_SUITE_P(DailyBandCodec, DailyBandReading,
    ::testing::Values(PlanReadCase {"Empty", "", {}}, PlanReadCase {"NotJson", "[{\"id\":", {}},
        PlanReadCase {"NotAList", R"({"id":"a","nb":0})", {}},
        PlanReadCase {"FractionsCutTowardZero", R"([{"id":"a","nb":12.9,"m":30.5,"d":-3.7}])",
            {entry(u"a"_s, 12, 30, false, -3)}},
        PlanReadCase {"OnlyLiteralTruePins", R"([{"id":"a","p":"true"},{"id":"b","p":1},{"id":"c","p":true}])",
            {entry(u"a"_s), entry(u"b"_s), entry(u"c"_s, 0, std::nullopt, true)}},
        PlanReadCase {"BadElementsDropped",
            R"([{"id":""},7,{"nb":5},{"id":5},"x",null,{"id":"keep","nb":"600","m":"30","d":null,"x":1}])",
            {entry(u"keep"_s)}}),
    testing::CaseName());

struct LogReadCase {
    const char *name;
    const char *text;
    QList<DayLogEntry> log;
};

class DayLogReading : public ::testing::TestWithParam<LogReadCase> { };

TEST_P(DayLogReading, NeverFails)
{
    EXPECT_EQ(dayLogDecode(QString::fromUtf8(GetParam().text)), GetParam().log);
}

// A carry count of 2.5 is cut to 2 and one of -2 is raised to 0. In the last case only the element
// with id "t" survives; its unusable "a", "r" and "c" take their defaults while "mv" still counts.
INSTANTIATE_TEST_SUITE_P(DayLogCodec, DayLogReading,
    ::testing::Values(LogReadCase {"Empty", "", {}}, LogReadCase {"NotJson", "not json", {}},
        LogReadCase {"NotAList", "{}", {}},
        LogReadCase {"NumbersCut", R"([{"id":"t","a":540.9,"r":600.2,"c":2.5}])", {line(u"t"_s, 540, 600, 2)}},
        LogReadCase {"NegativeCarryIsNone", R"([{"id":"t","a":5,"c":-2}])", {line(u"t"_s, 5)}},
        LogReadCase {"OnlyLiteralTrueFlags", R"([{"id":"t","a":1,"mv":"true","pk":1}])", {line(u"t"_s, 1)}},
        LogReadCase {"BadElementsDropped", R"([{"id":""},{"a":5},[],{"id":"t","a":"x","r":"5","c":null,"mv":true}])",
            {line(u"t"_s, 0, std::nullopt, 0, true)}}),
    testing::CaseName());

TEST(DayPlanCodecs, ReadWhatTheyWrite)
{
    // Mixes tasks and breaks with and without a length, and includes a done minute of 0, which
    // would be lost if zero were treated as unset.
    const QList<DailyBandEntry> plan {entry(u"a"_s), entry(u"break:1"_s, 720, 30, true, 750), entry(u"b"_s, 840, 45),
        entry(u"break:2"_s, 0, std::nullopt, false, 0)};
    EXPECT_EQ(dailyBandDecode(dailyBandEncode(plan)), plan);
    EXPECT_EQ(dailyBandFromJson(dailyBandToJson(plan)), plan);

    // Minute 1439 is the last of the day, and the task there enters and leaves the plan within the
    // same minute.
    const QList<DayLogEntry> log {
        line(u"a"_s, 0), line(u"b"_s, 540, 600, 1, true), line(u"c"_s, 1439, 1439, 0, false, true)};
    EXPECT_EQ(dayLogDecode(dayLogEncode(log)), log);
    EXPECT_EQ(dayLogFromJson(dayLogToJson(log)), log);
}

TEST(DayPlanRecords, CopiesKeepIdentityAndClearFlagsWin)
{
    const DailyBandEntry pinned = entry(u"break:1"_s, 720, 30, true, 750);
    // The copy is given 800 as done minute together with the clear flag and must end up with none.
    EXPECT_EQ(
        pinned.copyWith({.pinned = false, .doneMin = 800, .clearDone = true}), entry(u"break:1"_s, 720, 30, false));
    EXPECT_EQ(pinned.copyWith({.notBeforeMin = 700, .doneMin = 705}), entry(u"break:1"_s, 700, 30, true, 705));
    EXPECT_TRUE(pinned.isBreak());
    // The break prefix counts only at the very start of the id.
    EXPECT_FALSE(entry(u"task-break:1"_s).isBreak());
    EXPECT_EQ(entry(u"break:2"_s).breakMinutes(), 15);

    const DayLogEntry removed = line(u"t"_s, 540, 600);
    EXPECT_EQ(removed.copyWith({.removedMin = 610, .clearRemoved = true, .carried = 1, .parked = true}),
        line(u"t"_s, 540, std::nullopt, 1, false, true));
    // Without the clear flag the new removal minute replaces the old one, and the carry count
    // keeps its value.
    EXPECT_EQ(removed.copyWith({.removedMin = 610, .moved = true}), line(u"t"_s, 540, 610, 0, true));
}

} // namespace
} // namespace kirt
