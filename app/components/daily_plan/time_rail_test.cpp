/*
 * Checks the time rail from the plain rules up to the loaded view. The rule tests pass values in
 * and compare results; the band tests first turn meetings into blocks, then lay those out for a
 * given width and hour range. The range model is tested on its own, and the view tests drive a QML
 * scene with clicks, keys and a test clock. The language, the theme and the application state are
 * shared by the whole process, so the fixtures that change them set them before each test and put
 * them back after it.
 */
#include "time_rail_model.h"
#include "time_rail_range_model.h"
#include "time_rail_rules.h"

#include "font_manager.h"
#include "functions/date_utils.h"
#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/calendar_account.h"
#include "models/google_connection.h"
#include "models/m365_connection.h"
#include "testing/looks.h"
#include "testing/moments.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"
#include "testing/view_harness.h"

#include <QQuickWindow>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::localAt;
using testing::ViewHarness;

// The title doubles as the id, so meetings that must be told apart by id need different titles.
// Fields not set here, such as isAllDay, isTentative and uid, keep their defaults until a test
// changes them.
Meeting meetingAt(const QString &title, const QDateTime &start, const QDateTime &end)
{
    Meeting m;
    m.id = title;
    m.title = title;
    m.startTime = start;
    m.endTime = end;
    return m;
}

// Leaves availableHeight at 0, because it depends on the blocks; TimeRailBand::layout() fills it
// in. The label height keeps its default of 11. The current minute comes before the hours in the
// parameter list, so a test that sets only the range has to pass std::nullopt first.
RailBandInputs bandInputs(double width, std::optional<qint64> now = std::nullopt, int startHour = 0,
    int spanHours = 24, int workStartHour = 8, int workEndHour = 18)
{
    RailBandInputs in;
    in.width = width;
    in.nowMinuteOfDay = now;
    in.startHour = startHour;
    in.spanHours = spanHours;
    in.workStartHour = workStartHour;
    in.workEndHour = workEndHour;
    return in;
}

// --- Range, labels and durations ------------------------------------------------------------

TEST(TimeRailRange, TheWholeDayShowsEveryOtherHour)
{
    EXPECT_EQ(railRangeLabel(0, 24), u"24h"_s);
    EXPECT_EQ(railSpanHours(0, 24), 24);
    const QStringList labels = railHourLabels(0, 24);
    ASSERT_EQ(labels.size(), 25);
    EXPECT_EQ(labels.first(), u"00"_s);
    EXPECT_EQ(labels[1], QString());
    EXPECT_EQ(labels[2], u"02"_s);
    EXPECT_EQ(labels.last(), u"24"_s);
    // The empty ones are the odd hours 1, 3 … 23, which makes twelve. Both ends of this range are
    // even, so the exception for the first and last label plays no part.
    EXPECT_EQ(labels.count(QString()), 12);
}

TEST(TimeRailRange, WorkHoursShowEveryHourWithAnEnDash)
{
    EXPECT_EQ(railRangeLabel(8, 18), u"8\u201318h"_s);
    EXPECT_EQ(railSpanHours(8, 18), 10);
    EXPECT_EQ(railHourLabels(8, 10),
        QStringList({u"08"_s, u"09"_s, u"10"_s, u"11"_s, u"12"_s, u"13"_s, u"14"_s, u"15"_s, u"16"_s, u"17"_s,
            u"18"_s}));
    // Seventeen hours: the odd ones empty, the first and last kept even when odd.
    const QStringList odd = railHourLabels(5, 17);
    EXPECT_EQ(odd.first(), u"05"_s);
    // What counts is whether the hour is odd, not its position: 06 at position 1 is written and 07
    // at position 2 is empty. The last label is 5 + 17 = 22.
    EXPECT_EQ(odd[1], u"06"_s);
    EXPECT_EQ(odd[2], QString());
    EXPECT_EQ(odd.last(), u"22"_s);
}

TEST(TimeRailRange, AnEndNotAfterTheStartSpansOneHour)
{
    // The differences are 0, -3 and 45, held to the limits of 1 and 24. The span therefore never
    // reaches 0 here, which matters because positions on the band are shares of it.
    EXPECT_EQ(railSpanHours(10, 10), 1);
    EXPECT_EQ(railSpanHours(12, 9), 1);
    EXPECT_EQ(railSpanHours(-5, 40), 24);
}

// The expected text is UTF-8 and becomes a QString only in the test body, so the case stays a
// plain aggregate.
struct DurationCase {
    qint64 minutes;
    const char *text;
};

class TimeRailDuration : public ::testing::TestWithParam<DurationCase> { };

TEST_P(TimeRailDuration, CompactForm)
{
    EXPECT_EQ(railDurationText(GetParam().minutes), QString::fromUtf8(GetParam().text));
}

// A part that is zero is dropped, so 120 gives "2h" and not "2h 0m"; 125 is 2 * 60 + 5. Zero
// minutes still give "0m", so the summary has a text to show on a day without meetings.
INSTANTIATE_TEST_SUITE_P(TimeRail, TimeRailDuration,
    ::testing::Values(DurationCase {0, "0m"}, DurationCase {45, "45m"}, DurationCase {60, "1h"},
        DurationCase {120, "2h"}, DurationCase {125, "2h 5m"}));

TEST(TimeRailDate, ShortInCompactLongOtherwiseInBothLanguages)
{
    // A Monday with a one-digit day: the name of the weekday is checked along with the date, and
    // the day has no leading zero.
    const QDate monday(2026, 1, 5);
    EXPECT_EQ(railDateLabel(monday, false, false), u"Monday, 5. January"_s);
    EXPECT_EQ(railDateLabel(monday, false, true), u"Montag, 5. Januar"_s);
    EXPECT_EQ(railDateLabel(monday, true, false), u"Mon, 5. Jan"_s);
}

// --- Summary -----------------------------------------------------------------------------

TEST(TimeRailSummary, OneMeetingIsSingularInBothLanguages)
{
    // 200 minutes are 3 * 60 + 20, hence "3h 20m". The tooltip begins with the same free text that
    // is shown beside the band, then gives the count and the length of the meetings.
    const RailSummary en = railSummary(200, 30, 1, std::nullopt, false);
    EXPECT_EQ(en.freeText, u"3h 20m free"_s);
    EXPECT_EQ(en.tooltip, u"3h 20m free · 1 meeting, 30m"_s);
    const RailSummary de = railSummary(200, 30, 1, std::nullopt, true);
    EXPECT_EQ(de.freeText, u"3h 20m frei"_s);
    EXPECT_EQ(de.tooltip, u"3h 20m frei · 1 Termin, 30m"_s);
    // Only a count of one is singular; zero takes the plural.
    EXPECT_EQ(railSummary(0, 0, 0, std::nullopt, false).tooltip, u"0m free · 0 meetings, 0m"_s);
}

TEST(TimeRailSummary, ThePaceJoinsTheTooltipOnlyWhenShown)
{
    // The pace goes between the free time and the meetings. Without one, its separator goes too,
    // so the plain tooltip has no gap or doubled dot.
    const RailSummary paced = railSummary(200, 90, 2, 85, false);
    EXPECT_EQ(paced.paceText, u"85 %"_s);
    EXPECT_EQ(paced.tooltip, u"3h 20m free · velocity 85 % · 2 meetings, 1h 30m"_s);
    const RailSummary plain = railSummary(200, 90, 2, std::nullopt, false);
    EXPECT_TRUE(plain.paceText.isEmpty());
    EXPECT_EQ(plain.tooltip, u"3h 20m free · 2 meetings, 1h 30m"_s);
}

// --- The band -----------------------------------------------------------------------------

class TimeRailBand : public ::testing::Test {
protected:
    const QDate day {2026, 1, 5};
    QDateTime at(int hour, int minute = 0) const { return localAt(2026, 1, 5, hour, minute); }
    // The same path for each test: keep the meetings of the day, then build blocks with minutes
    // counted from local midnight. The span is given in hours and passed on in minutes, so 10
    // hours become 600. The start and span must match those given to bandInputs(), or the blocks
    // and the ticks would refer to different ranges.
    QList<RailBlock> blocks(const QList<Meeting> &meetings, int startHour = 0, int span = 24) const
    {
        return buildRailBlocks(meetingsOfRailDay(meetings, day), localMidnight(day), startHour, span * 60);
    }
    // Takes the inputs by value, so the caller's copy stays as it was. The height is exactly what
    // the blocks ask for: band, labels and the line between, which is 30 + 11 + 1 = 42 for one
    // lane. A test that needs a tighter rail would have to call layoutRailBand() itself.
    RailBandLayout layout(const QList<RailBlock> &b, RailBandInputs in) const
    {
        in.availableHeight = railBandHeight(b) + in.labelHeight + 1;
        return layoutRailBand(b, in);
    }
};

TEST_F(TimeRailBand, NoMeetingsGiveThirtyHighWithTicksTintAndNow)
{
    RailBandInputs in = bandInputs(480, 9 * 60);
    const QList<RailBlock> none;
    EXPECT_EQ(railBandHeight(none), 30);
    const RailBandLayout l = layout(none, in);
    EXPECT_FALSE(l.empty);
    // Both ends of the rail have an hour tick, so 24 hours give 25. The half-hour ticks lie
    // between them, one in each hour.
    EXPECT_EQ(l.hourTicks.size(), 25);
    EXPECT_EQ(l.halfHourTicks.size(), 24);
    EXPECT_TRUE(l.workTint.has_value());
    ASSERT_TRUE(l.nowX.has_value());
    // 9:00 is minute 540 of 1440, so 180 on a band 480 wide; the marker starts 1 to the left of
    // it, at 179.
    EXPECT_DOUBLE_EQ(*l.nowX, 9 * 60 / 1440.0 * 480 - 1);
    EXPECT_TRUE(l.blocks.isEmpty());
}

TEST_F(TimeRailBand, OverlapsTakeLanesAndAFourthBecomesABar)
{
    // The two share 9:30 to 10:00, so they cannot use the same lane.
    const QList<RailBlock> two = blocks({meetingAt(u"a"_s, at(9), at(10)), meetingAt(u"b"_s, at(9, 30), at(11))});
    EXPECT_EQ(railBandHeight(two), 42);
    // The first three fill all three lanes from 9 to 11. The fourth lies inside that time and
    // finds none free, so the band stays at 60 and does not grow to a fourth lane.
    const QList<RailBlock> four = blocks({meetingAt(u"a"_s, at(9), at(11)), meetingAt(u"b"_s, at(9), at(11)),
        meetingAt(u"c"_s, at(9), at(11)), meetingAt(u"d"_s, at(10), at(10, 30))});
    EXPECT_EQ(railBandHeight(four), 60);
    const RailBandLayout l = layout(four, bandInputs(480));
    ASSERT_EQ(l.blocks.size(), 4);
    // Searched by its flag, so the test does not depend on where the bar stands among the laid out
    // blocks.
    const auto bar = std::find_if(l.blocks.cbegin(), l.blocks.cend(), [](const auto &b) { return b.bar; });
    ASSERT_NE(bar, l.blocks.cend());
    EXPECT_DOUBLE_EQ(bar->rect.height(), 3);
    EXPECT_DOUBLE_EQ(bar->rect.bottom(), l.height);
    EXPECT_EQ(l.blocks.first().fontSize, 9) << "three lanes take the smaller title";
}

TEST_F(TimeRailBand, ShortMeetingsStayVisibleAndBlocksEndAtTheRail)
{
    // A 5-minute meeting is 28 wide; one without length counts 15 minutes.
    const RailBandLayout l = layout(
        blocks({meetingAt(u"short"_s, at(9), at(9, 5)), meetingAt(u"none"_s, at(14), at(14))}), bandInputs(480));
    ASSERT_EQ(l.blocks.size(), 2);
    // At this scale 5 minutes would be 5 / 1440 * 480, under 2 wide, and the 15 minutes counted
    // for a meeting without length would be 5. Both are raised to the floor of 28, so that they
    // can still be seen and hit.
    EXPECT_DOUBLE_EQ(l.blocks[0].rect.width(), 28);
    EXPECT_DOUBLE_EQ(l.blocks[1].rect.width(), 28) << "15 of 1440 minutes is under the floor";

    // From 23:00 the day before to 01:00 starts at the left edge.
    const QList<RailBlock> overnight = blocks({meetingAt(u"night"_s, localAt(2026, 1, 4, 23), at(1))});
    ASSERT_EQ(overnight.size(), 1);
    // The hour before midnight is cut off: the block runs from minute 0 to minute 60 of the shown
    // day rather than starting at -60.
    EXPECT_EQ(overnight.first().startMin, 0);
    EXPECT_EQ(overnight.first().endMin, 60);

    Meeting allDay = meetingAt(u"all"_s, at(0), localAt(2026, 1, 6, 0));
    allDay.isAllDay = true;
    // The rail shows 10 of the meeting's 24 hours, so the block is cut at both ends and fills the
    // 500 exactly. The range is given twice, once for the blocks and once for the layout.
    const RailBandLayout whole = layout(blocks({allDay}, 8, 10), bandInputs(500, std::nullopt, 8, 10));
    ASSERT_EQ(whole.blocks.size(), 1);
    EXPECT_DOUBLE_EQ(whole.blocks.first().rect.left(), 0);
    EXPECT_DOUBLE_EQ(whole.blocks.first().rect.width(), 500);
}

TEST_F(TimeRailBand, ANarrowBandDrawsNothing)
{
    // 39 is the largest whole width below the limit of 40. There is a meeting to draw, so the
    // empty lists come from the width and not from an empty day.
    const RailBandLayout l = layout(blocks({meetingAt(u"a"_s, at(9), at(10))}), bandInputs(39));
    EXPECT_TRUE(l.empty);
    EXPECT_TRUE(l.blocks.isEmpty());
    EXPECT_TRUE(l.hourTicks.isEmpty());
}

// An x of none means that no marker is expected. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct NowCase {
    const char *name;
    std::optional<qint64> now;
    int startHour;
    int span;
    std::optional<double> x;
};

// TimeRailBand brings the Test base and the layout helper, so only the parameter interface is
// added; TestWithParam would bring in a second Test base.
class TimeRailNow : public TimeRailBand, public ::testing::WithParamInterface<NowCase> { };

TEST_P(TimeRailNow, MarkerOnlyInsideTheRailOfToday)
{
    const NowCase &c = GetParam();
    const RailBandLayout l
        = layout({}, bandInputs(400, c.now, c.startHour, c.span));
    EXPECT_EQ(l.nowX, c.x);
}

// On a band 400 wide, 13:00 is minute 300 of 600, so 200 less 1 is 199. At the ends the marker is
// kept inside: the start gives 0 and not -1, the end gives 398 and not 399. The exact end of the
// rail still counts as inside, while one minute before the start or after the end gives no marker.
INSTANTIATE_TEST_SUITE_P(TimeRail, TimeRailNow,
    ::testing::Values(NowCase {"OtherDay", std::nullopt, 8, 10, std::nullopt},
        NowCase {"BeforeTheStart", 7 * 60 + 59, 8, 10, std::nullopt},
        NowCase {"AfterTheEnd", 18 * 60 + 1, 8, 10, std::nullopt}, NowCase {"AtTheStart", 8 * 60, 8, 10, 0.0},
        NowCase {"Midway", 13 * 60, 8, 10, 199.0}, NowCase {"ExactlyAtTheEnd", 18 * 60, 8, 10, 398.0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TimeRailBand, WorkHoursAroundTheRailTintItAllAndOutsideDrawNothing)
{
    // The rail covers 10 to 16 and the work hours 8 to 18, so the tint is cut to the rail and
    // nothing is left to shade.
    const RailBandLayout inside
        = layout({}, bandInputs(300, std::nullopt, 10, 6, 8, 18));
    ASSERT_TRUE(inside.workTint.has_value());
    EXPECT_DOUBLE_EQ(inside.workTint->left(), 0);
    EXPECT_DOUBLE_EQ(inside.workTint->width(), 300);
    EXPECT_FALSE(inside.shadeBefore.has_value());
    EXPECT_FALSE(inside.shadeAfter.has_value());

    // The rail covers 18 to 24, after work has ended at 16. Neither a tint nor a shade is given
    // here, although the whole rail lies outside the work hours.
    const RailBandLayout outside
        = layout({}, bandInputs(300, std::nullopt, 18, 6, 8, 16));
    EXPECT_FALSE(outside.workTint || outside.shadeBefore || outside.shadeAfter);

    // Work from 9 to 17 on a rail of 8 to 18 shades an hour at each end.
    const RailBandLayout part
        = layout({}, bandInputs(500, std::nullopt, 8, 10, 9, 17));
    ASSERT_TRUE(part.shadeBefore && part.shadeAfter && part.workTint);
    // Ten hours on 500 make 50 an hour. 17:00 is nine hours after the start, so the second shade
    // begins at 450.
    EXPECT_DOUBLE_EQ(part.shadeBefore->width(), 50);
    EXPECT_DOUBLE_EQ(part.shadeAfter->left(), 450);
}

TEST_F(TimeRailBand, TooltipsNameTheTimesAndTentative)
{
    Meeting m = meetingAt(u"Standup"_s, at(9), at(9, 30));
    EXPECT_EQ(railMeetingTooltip(m, true, false), u"Standup\n09:00 - 09:30"_s);
    m.isTentative = true;
    EXPECT_EQ(railMeetingTooltip(m, true, false), u"Standup\n09:00 - 09:30\nTentative"_s);
    // The meeting is still tentative here; the flag alone leaves the third line out.
    EXPECT_EQ(railMeetingTooltip(m, false, false), u"Standup\n09:00 - 09:30"_s) << "the overflow bar";
}

// --- Sources and synced events ------------------------------------------------------------

TEST(TimeRailSources, InOrderWithTheDefaultColours)
{
    CalendarAccount inactive;
    inactive.name = u"Old"_s;
    inactive.isActive = false;
    CalendarAccount work;
    work.name = u"Work"_s;
    work.color = u"#10B981"_s;
    CalendarAccount home;
    home.name = u"Home"_s;
    M365Connection m365;
    m365.name = u"Office"_s;
    GoogleConnection google;
    google.name = u"Family"_s;
    const QList<RailSourceBadge> badges = railSourceBadges({inactive, work, home}, m365, true, {google});
    ASSERT_EQ(badges.size(), 3);
    // All active CalDAV accounts share one badge. The first of them, Work, gives the colour, and
    // the names are joined one to a line; the inactive account gives neither, although it comes
    // first in the list.
    EXPECT_EQ(badges[0], (RailSourceBadge {u"CalDAV"_s, QColor(0x10, 0xB9, 0x81), u"Work\nHome"_s}));
    EXPECT_EQ(badges[1], (RailSourceBadge {u"M365"_s, QColor(u"#00A4EF"_s), u"Office"_s}));
    EXPECT_EQ(badges[2], (RailSourceBadge {u"Google"_s, QColor(u"#4285F4"_s), u"Family"_s}));
    // A connection alone is not enough for M365: with its shown flag off it gets no badge. An
    // inactive account alone gives no CalDAV badge either.
    EXPECT_TRUE(railSourceBadges({inactive}, m365, false, {}).isEmpty());
}

TEST(TimeRailSyncedEvent, IdOrUidWithMicrosoftFirst)
{
    Meeting meeting = meetingAt(u"m1"_s, localAt(2026, 1, 5, 9), localAt(2026, 1, 5, 10));
    meeting.uid = u"series-1"_s;
    CalendarEventItem google;
    google.id = u"g1"_s;
    google.source = u"google"_s;
    google.sourceUid = u"series-1"_s;
    // The ids differ, "m1" against "g1", so only the shared uid can join the two.
    const auto byUid = syncedEventForMeeting(meeting, {}, {google});
    ASSERT_TRUE(byUid.has_value());
    EXPECT_EQ(byUid->id, u"g1"_s);

    CalendarEventItem m365;
    m365.id = u"m1"_s;
    // The Google event still matches by uid, so both lists hold a match and the Microsoft 365 one
    // must win.
    EXPECT_EQ(syncedEventForMeeting(meeting, {m365}, {google})->id, u"m1"_s);

    // A blank uid on both sides joins nothing: a CalDAV meeting opens the plain window.
    meeting.uid = QString();
    google.sourceUid = QString();
    EXPECT_FALSE(syncedEventForMeeting(meeting, {}, {google}).has_value());
}

// --- Meeting to task ----------------------------------------------------------------------

struct TaskCase {
    const char *name;
    qint64 lengthSeconds;
    qint64 estimate;
};

// Runs once per TaskCase; a length in seconds allows cases that are not whole minutes.
class MeetingTaskEstimate : public ::testing::TestWithParam<TaskCase> { };

TEST_P(MeetingTaskEstimate, TheLengthInWholeMinutesElseThirty)
{
    const QDateTime start = localAt(2026, 1, 5, 9);
    const Meeting m = meetingAt(u"Review"_s, start, start.addSecs(GetParam().lengthSeconds));
    EXPECT_EQ(meetingTaskNode(m, localAt(2026, 1, 5, 8), false).estimateMin, GetParam().estimate);
}

// Seconds are dropped, not rounded: 2699 seconds are 44 minutes. The 30 applies after that step,
// so 59 seconds, which leave 0 whole minutes, get it just like no length or a negative one.
INSTANTIATE_TEST_SUITE_P(TimeRail, MeetingTaskEstimate,
    ::testing::Values(TaskCase {"FortyFive", 45 * 60, 45}, TaskCase {"JustUnderFortyFive", 44 * 60 + 59, 44},
        TaskCase {"NoLength", 0, 30}, TaskCase {"EndsBeforeItStarts", -600, 30}, TaskCase {"UnderAMinute", 59, 30}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(MeetingTask, AnOpenTaskOnTheMeetingsDayWithTheImportedLine)
{
    // Two days before the meeting, so the test can tell apart what comes from each: the id and
    // createdAt follow this moment, the due date follows the meeting's start.
    const QDateTime now = localAt(2026, 1, 5, 8, 15);
    Meeting m = meetingAt(u"Planning"_s, localAt(2026, 1, 7, 9), localAt(2026, 1, 7, 9, 30));
    m.description = QString();
    m.uid = u"u1"_s;
    const Node node = meetingTaskNode(m, now, false);
    EXPECT_EQ(node.id, u"task-"_s + QString::number(now.toMSecsSinceEpoch()));
    EXPECT_EQ(node.title, u"Planning"_s);
    EXPECT_EQ(node.body, u"Imported from calendar: 09:00 - 09:30"_s) << "an empty description counts as none";
    EXPECT_EQ(node.kind, u"task"_s);
    EXPECT_EQ(node.facets, QStringList {u"task"_s});
    EXPECT_EQ(node.status, u"open"_s);
    EXPECT_EQ(node.dueDate, localAt(2026, 1, 7, 9));
    // The new task stands alone: no parent, goal, project, deadline or workspace, and no link back
    // to the meeting it came from.
    EXPECT_FALSE(node.parentId || node.goalId || node.projectId || node.deadline || node.meetingId || node.workspaceId);
    EXPECT_EQ(node.recurrenceAnchor, u"due_date"_s);
    EXPECT_EQ(node.createdAt, now);
    EXPECT_EQ(meetingTaskNode(m, now, true).body, u"Aus Kalender übernommen: 09:00 - 09:30"_s);
    m.description = u"Agenda"_s;
    EXPECT_EQ(meetingTaskNode(m, now, false).body, u"Agenda"_s);
    // The id is made from the time in milliseconds, so one millisecond is enough to make it
    // differ.
    EXPECT_NE(meetingTaskNode(m, now.addMSecs(1), false).id, node.id) << "a second add is a second task";
}

// --- Range picks --------------------------------------------------------------------------

TEST(TimeRailRangePicks, TheOtherEndMovesOnlyWhenItNoLongerFollows)
{
    // The picked hour comes first, the other end second, and the result is always {start, end}.
    // Picking the end 5 with a start of 8 moves the start to 4, one hour before it; picking the
    // start 23 with an end of 10 moves the end to 24. The pairs 6 to 18 and 8 to 20 are in order
    // already and stay.
    EXPECT_EQ(railRangeAfterEndPick(5, 8), std::make_pair(4, 5));
    EXPECT_EQ(railRangeAfterEndPick(1, 3), std::make_pair(0, 1));
    EXPECT_EQ(railRangeAfterStartPick(23, 10), std::make_pair(23, 24));
    EXPECT_EQ(railRangeAfterStartPick(6, 18), std::make_pair(6, 18));
    EXPECT_EQ(railRangeAfterEndPick(20, 8), std::make_pair(8, 20));
    EXPECT_EQ(railHourText(8), u"08:00"_s);
    EXPECT_EQ(railHourText(24), u"24:00"_s);
}

// Without an active workspace the process state has a rail of 0 to 24 and stores nothing.
class TimeRailRangeWindow : public ::testing::Test {
protected:
    // The expected texts are English, while the language is shared by the process; TearDown
    // returns it to German for the tests that follow.
    void SetUp() override { TextLookup::instance()->setGerman(false); }
    void TearDown() override { TextLookup::instance()->setGerman(true); }
};

TEST_F(TimeRailRangeWindow, WithoutAWorkspacePicksShowButStoreNothing)
{
    // A precondition rather than a result: with an active workspace the range could come from its
    // settings and the picks could be stored.
    ASSERT_FALSE(AppState::of()->activeWorkspaceId().has_value());
    TimeRailRangeModel model;
    EXPECT_EQ(model.workspaceLabel(), u"Workspace: Workspace"_s);
    EXPECT_TRUE(model.fullDaySelected());
    EXPECT_FALSE(model.customSelected());
    EXPECT_TRUE(model.spanText().isEmpty()) << "the full day shows no span";
    EXPECT_EQ(model.startChoices().size(), 24);
    EXPECT_EQ(model.endChoices().first(), u"01:00"_s);
    EXPECT_EQ(model.endChoices().last(), u"24:00"_s);

    // Picks are positions in the lists, not hours. The start list begins at 00:00, so position and
    // hour agree there; the end list begins at 01:00, so position 0 means hour 1.
    model.pickEnd(0);
    EXPECT_EQ(model.shownEnd(), 1) << "the end list starts at 1";
    EXPECT_EQ(model.shownStart(), 0);
    // The shown end is 1 from the pick before, which does not follow 23, so it moves to 24.
    model.pickStart(23);
    EXPECT_EQ(model.shownStart(), 23);
    EXPECT_EQ(model.shownEnd(), 24);
    // The model shows 23 to 24 by now, yet the application state still has its full day.
    EXPECT_EQ(AppState::of()->railStartHour(), 0);
    EXPECT_EQ(AppState::of()->railEndHour(), 24);
}

TEST_F(TimeRailRangeWindow, TheWorkspaceWordStaysInGerman)
{
    // Replaces the English set in SetUp, and does so before the model is made. Only the word
    // before the colon is translated; the name after it stays the same.
    TextLookup::instance()->setGerman(true);
    TimeRailRangeModel model;
    EXPECT_EQ(model.workspaceLabel(), u"Arbeitsbereich: Workspace"_s);
}

// --- The view -----------------------------------------------------------------------------

constexpr const char *railQml = R"(
import QtQuick
import Kirt

Rectangle {
    id: root
    objectName: "root"
    color: Theme.page
    property var requests: []

    TimeRail {
        objectName: "rail"
        x: 16
        y: 16
        width: root.width - 32
        onMeetingDetailsRequested: request => root.requests = root.requests.concat([request])
    }
}
)";

// The rail over the process's application state on Monday 5 January 2026 at 10:20, without a
// workspace (a rail of 0 to 24) and work hours as the preferences give them.
class TimeRailView : public ::testing::Test {
protected:
    // The test clock is a member and so exists before SetUp runs; resetting the day here therefore
    // picks the clock's 5 January.
    void SetUp() override
    {
        TextLookup::instance()->setGerman(false);
        AppState::of()->resetToToday();
    }
    // Runs after every test of this fixture and of those derived from it, so a QML warning fails
    // the test even when its own checks pass. The meetings, the sync flag, the theme and the day
    // belong to the process and would otherwise carry over into the next test.
    void TearDown() override
    {
        EXPECT_EQ(harness.warnings(), QStringList());
        AppState::of()->calendarState().meetings.clear();
        AppState::of()->calendarState().isSyncingAll = false;
        ThemeTokens::instance()->setDarkMode(false);
        TextLookup::instance()->setGerman(true);
        AppState::of()->resetToToday();
    }

    QDateTime at(int hour, int minute = 0) const { return localAt(2026, 1, 5, hour, minute); }
    // Writing to the calendar state directly does not go through the model, so a loaded rail is
    // refreshed by hand. Before a scene is loaded only the state is written.
    void setMeetings(const QList<Meeting> &meetings)
    {
        AppState::of()->calendarState().meetings = meetings;
        if (model())
            model()->refresh();
    }
    // Two pairs overlap, 9:00 to 10:30 with 9:30 to 9:45 and 14:00 to 16:00 with 15:00 to 15:45,
    // while the tentative lunch stands alone. That needs two lanes at most. Tests rely on the
    // Design review being block 0.
    QList<Meeting> busyDay() const
    {
        Meeting review = meetingAt(u"Design review"_s, at(9), at(10, 30));
        review.color = u"#7C3AED"_s;
        Meeting standup = meetingAt(u"Standup"_s, at(9, 30), at(9, 45));
        standup.color = u"#0EA5E9"_s;
        Meeting lunch = meetingAt(u"Lunch with Sam"_s, at(12), at(13));
        lunch.color = u"#F59E0B"_s;
        lunch.isTentative = true;
        Meeting planning = meetingAt(u"Sprint planning"_s, at(14), at(16));
        planning.color = u"#10B981"_s;
        Meeting call = meetingAt(u"Customer call"_s, at(15), at(15, 45));
        call.color = u"#EF4444"_s;
        return {review, standup, lunch, planning, call};
    }
    // The default size suits the rail alone; tests that open the range window ask for more height.
    // It may be called again in one test to change the size.
    QQuickItem *load(QSize size = QSize(1180, 110))
    {
        QQuickItem *root = harness.load(railQml, size);
        EXPECT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
        harness.settle();
        harness.settle();
        return root;
    }
    // Looked up anew on each call, so it belongs to the scene loaded last; do not keep the pointer
    // across load(). Null while no item named "rail" is there.
    TimeRailModel *model() const
    {
        QQuickItem *rail = harness.find(u"rail"_s);
        return rail ? qobject_cast<TimeRailModel *>(rail->property("model").value<QObject *>()) : nullptr;
    }
    // For items that must be there: a missing one is recorded as a failure, but the test goes on
    // and gets null. Where an item may rightly be absent, the tests call harness.find() instead.
    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = harness.find(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // The point is in the band's own coordinates, so a click has to be made relative to the
    // "railBand" item. The block must exist; the index is not checked.
    QPointF centreOfBlock(qsizetype i) const
    {
        return model()->bandLayout().blocks[i].rect.center();
    }

    // Declared before the harness and so destroyed after it: the view is gone before the clock is.
    testing::TestClock clock {localAt(2026, 1, 5, 10, 20)};
    ViewHarness harness;
};

TEST_F(TimeRailView, ShowsTheDayAndSwitchesIt)
{
    load();
    ASSERT_NE(model(), nullptr);
    EXPECT_EQ(model()->dateLabel(), u"Monday, 5. January"_s);
    EXPECT_EQ(model()->rangeLabel(), u"24h"_s);
    EXPECT_EQ(model()->railHeight(), 42) << "30 for the band, 11 for the labels and 1 between";
    harness.click(item(u"nextDay"_s));
    harness.settle();
    harness.settle();
    EXPECT_EQ(model()->dateLabel(), u"Tuesday, 6. January"_s);
    // The rail range has not changed; the marker goes because the shown day is no longer today. A
    // click on the date label then leads back to today.
    EXPECT_FALSE(model()->bandLayout().nowX.has_value()) << "no marker on another day";
    harness.click(item(u"dateLabel"_s));
    harness.settle();
    harness.settle();
    EXPECT_EQ(model()->dateLabel(), u"Monday, 5. January"_s);
    EXPECT_TRUE(model()->bandLayout().nowX.has_value());
}

TEST_F(TimeRailView, TheTickMovesTheNowMarker)
{
    load();
    const double before = model()->bandLayout().nowX.value_or(-1);
    // From 10:20 to 10:50, or minute 620 to 650 of 1440, so the marker moves about 2 % of the band
    // to the right. The test calls no refresh: the passing time alone has to bring the change.
    clock.advance(std::chrono::minutes(30));
    EXPECT_GT(model()->bandLayout().nowX.value_or(-1), before);
}

TEST_F(TimeRailView, ATappedMeetingAsksForItsWindow)
{
    load();
    setMeetings(busyDay());
    harness.settle();
    EXPECT_EQ(model()->bandHeight(), 42) << "two lanes at most";
    QQuickItem *band = item(u"railBand"_s);
    // The Standup overlaps this meeting in time but has the other lane, so the centre belongs to
    // the Design review alone.
    harness.click(band, centreOfBlock(0));
    harness.settle();
    const QVariantList requests = harness.find(u"root"_s)->property("requests").toList();
    ASSERT_EQ(requests.size(), 1);
    // The request carries the meeting and its id. The key for a synced event is left out
    // altogether when there is none, so a reader has to test for the key.
    const QVariantMap request = requests.first().toMap();
    EXPECT_EQ(request.value(u"meeting"_s).value<Meeting>().title, u"Design review"_s);
    EXPECT_EQ(request.value(u"meetingId"_s).toString(), request.value(u"meeting"_s).value<Meeting>().id)
        << "the meeting windows are opened by id";
    EXPECT_FALSE(request.contains(u"event"_s)) << "a CalDAV meeting has no synced event";
    EXPECT_EQ(model()->tooltipAt(centreOfBlock(0).x(), centreOfBlock(0).y()), u"Design review\n09:00 - 10:30"_s);
}

TEST_F(TimeRailView, TheSyncButtonDoesNothingWhileSyncingOrWithoutCalendars)
{
    load();
    AppState::of()->calendarState().isSyncingAll = true;
    model()->refresh();
    harness.settle();
    EXPECT_TRUE(item(u"syncRing"_s)->isVisible());
    harness.click(item(u"syncButton"_s));
    harness.settle();
    EXPECT_TRUE(AppState::of()->calendarState().isSyncingAll);

    // With the flag cleared, a running sync no longer holds the button back; only the lack of
    // calendars does now.
    AppState::of()->calendarState().isSyncingAll = false;
    model()->refresh();
    harness.settle();
    harness.click(item(u"syncButton"_s));
    harness.settle();
    EXPECT_FALSE(AppState::of()->calendarState().isSyncingAll) << "no account: nothing starts";
}

TEST_F(TimeRailView, TheRangeButtonOpensTheRangeWindow)
{
    load(QSize(1180, 560));
    harness.click(item(u"rangeButton"_s));
    harness.settle();
    harness.settle();
    // This option exists only while the range window is open, so finding it shows that the window
    // opened, and its absence at the end shows that it closed.
    ASSERT_NE(harness.find(u"fullDayOption"_s), nullptr);
    EXPECT_TRUE(harness.find(u"fullDayOption"_s)->property("chosen").toBool());
    // The item is there but hidden, since the full day has no span to show.
    EXPECT_FALSE(harness.find(u"spanText"_s)->isVisible());
    harness.click(item(u"rangeClose"_s));
    harness.settle();
    harness.settle();
    EXPECT_TRUE(ViewHarness::waitFor([&] { return harness.find(u"fullDayOption"_s) == nullptr; }));
}

// In the board's header a tapped meeting opens its window, and Escape closes it.
TEST_F(TimeRailView, TheHeadersRailOpensATappedMeetingsWindow)
{
    AppState &state = *AppState::of();
    // Kept because TearDown does not reset this preference; the last line of the test puts it
    // back.
    const bool calendarWas = state.enableCalendar();
    state.setEnableCalendar(true);
    AppState::of()->calendarState().meetings = busyDay();
    QQuickItem *root = harness.load("import QtQuick\nimport Kirt\nRectangle { color: Theme.page; HomeSectionHeader { width: parent.width } }",
        QSize(1400, 640));
    ASSERT_NE(root, nullptr) << harness.warnings().join(u'\n').toStdString();
    harness.settle();
    harness.settle();
    // In the header the rail is named "timeRail", so the fixture's model() and setMeetings() would
    // not find it. The model is fetched here from this item, and the band is searched for inside
    // it.
    QQuickItem *rail = item(u"timeRail"_s);
    ASSERT_NE(rail, nullptr);
    auto *railModel = qobject_cast<TimeRailModel *>(rail->property("model").value<QObject *>());
    ASSERT_NE(railModel, nullptr);
    railModel->refresh();
    harness.settle();
    ASSERT_FALSE(railModel->bandLayout().blocks.isEmpty());
    harness.click(ViewHarness::findItem(rail, u"railBand"_s), railModel->bandLayout().blocks[0].rect.center());
    EXPECT_TRUE(ViewHarness::waitFor([&] { return harness.find(u"meetingAddTask"_s) != nullptr; }));
    harness.settle();
    harness.press(Qt::Key_Escape);
    EXPECT_TRUE(ViewHarness::waitFor([&] { return harness.find(u"meetingAddTask"_s) == nullptr; }));
    state.setEnableCalendar(calendarWas);
}

class TimeRailLooks : public TimeRailView, public ::testing::WithParamInterface<testing::Look> { };

// Pictures for review: an empty day, a busy day with overlaps and a tentative meeting, the
// compact rail and the range window.
TEST_P(TimeRailLooks, Pictures)
{
    // Replaces the language chosen in SetUp; TearDown undoes both this and the theme.
    TextLookup::instance()->setGerman(GetParam().german);
    ThemeTokens::instance()->setDarkMode(GetParam().dark);
    // Waits for the font before the first scene is loaded, so that the pictures do not show text
    // in a fallback font.
    testing::runTask(FontManager::ensureFontLoaded(u"Onest"_s));
    // lookName() is also gtest's naming function and takes a parameter info, so one is built here
    // with index 0. The result ends each picture's name, which keeps the looks apart.
    const QString look = QString::fromStdString(testing::lookName({GetParam(), 0}));

    load();
    harness.screenshot(u"TimeRail_EmptyDay_"_s + look);
    setMeetings(busyDay());
    harness.settle();
    harness.screenshot(u"TimeRail_BusyDay_"_s + look);

    // Narrow enough for the compact rail, as checked below. This is a new scene, so the model is a
    // new one too.
    load(QSize(560, 130));
    setMeetings(busyDay());
    harness.settle();
    EXPECT_TRUE(model()->compact());
    harness.screenshot(u"TimeRail_Compact_"_s + look);

    // The meetings are still in the shared state from the step before, and the extra height makes
    // room for the range window.
    load(QSize(1180, 560));
    harness.click(item(u"rangeButton"_s));
    harness.settle();
    harness.settle();
    EXPECT_TRUE(ViewHarness::waitFor([&] { return harness.find(u"fullDayOption"_s) != nullptr; }));
    harness.settle();
    harness.screenshot(u"TimeRail_RangeWindow_"_s + look);
}

INSTANTIATE_TEST_SUITE_P(TimeRail, TimeRailLooks, testing::everyLook(), testing::lookName);

} // namespace
} // namespace kirt
