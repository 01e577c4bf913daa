/*
 * Checks the daily band at two levels. The first tests feed drop targets and payloads straight
 * into the stateless drop functions and compare the resulting plan calls. The later ones run a
 * DailyBandRowsModel against the process-wide AppState, which the BandDay fixture fills with a
 * fixed Monday before each test and empties afterwards. There the path is always the same: change
 * the state, the clock or the model, refresh, then read rows back as variant maps or entries back
 * from the state. Times on the band are minutes of the day, so 540 is 09:00 and 900 is 15:00.
 */
#include "daily_band_drops.h"
#include "daily_band_rows_model.h"

#include "globals/app_state.h"
#include "globals/calendar_state.h"
#include "globals/daily_band_store.h"
#include "globals/preferences_controller.h"
#include "models/meeting.h"
#include "globals/text_lookup.h"
#include "support/device_store.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using Kind = DailyBandDropTarget::Kind;

// --- What a drop does, without any state --------------------------------------------------

struct DropCase {
    // Doubles as the gtest parameter name, which must be unique in the suite and hold only
    // letters, digits and underscores.
    const char *name;
    DailyBandDropTarget target;
    QString payload;
    // Empty when the drop is to be refused.
    std::optional<DailyBandPlanCall> call;
};

class DropCalls : public ::testing::TestWithParam<DropCase> { };

TEST_P(DropCalls, EachTargetPlacesThePayloadOrRefusesIt)
{
    // Both functions get the same input because a view asks one whether a drop is welcome and the
    // other what it does; if they disagreed, a target could accept a payload that then has no
    // effect.
    EXPECT_EQ(dailyBandDropCall(GetParam().target, GetParam().payload), GetParam().call);
    EXPECT_EQ(dailyBandAcceptsDrop(GetParam().target, GetParam().payload), GetParam().call.has_value());
}

// A target's minute and id pass through into the call: "b" on task "a" at 540 gives "b" at 540
// before "a". A row without a minute passes on none, and a gap has no entry to go before, so the
// call for 720 and 735 carries an empty id. An empty payload is refused, and so is an entry
// dropped on its own row.
INSTANTIATE_TEST_SUITE_P(DailyBandDrops, DropCalls,
    ::testing::Values(
        DropCase {"TaskRowOnItself", {Kind::Task, u"a"_s, 540, 0}, u"a"_s, std::nullopt},
        DropCase {"TaskOnAnotherTask", {Kind::Task, u"a"_s, 540, 0}, u"b"_s,
            DailyBandPlanCall {u"b"_s, 540, u"a"_s, 0}},
        DropCase {"NewBreakOnARestRow", {Kind::Task, u"a"_s, std::nullopt, 0}, u"break:new:30"_s,
            DailyBandPlanCall {u"break:new:30"_s, std::nullopt, u"a"_s, 0}},
        DropCase {"BreakRowOnItself", {Kind::Break, u"break:1"_s, 600, 0}, u"break:1"_s, std::nullopt},
        DropCase {"TaskOnABreakRow", {Kind::Break, u"break:1"_s, 600, 0}, u"a"_s,
            DailyBandPlanCall {u"a"_s, 600, u"break:1"_s, 0}},
        DropCase {"TaskOnAGap", {Kind::Air, QString(), 720, 735}, u"a"_s, DailyBandPlanCall {u"a"_s, 720, {}, 735}},
        DropCase {"NothingDragged", {Kind::Air, QString(), 720, 720}, QString(), std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(DailyBandDrops, TheBreakSourceOffersSevenLengthsAsPlainText)
{
    // The order matters too, since the model's labels are later expected in this same order.
    EXPECT_EQ(dailyBandBreakLengths(), (QList<qint64> {5, 10, 15, 20, 30, 45, 60}));
    EXPECT_EQ(dailyBandNewBreakPayload(15), u"break:new:15"_s);
}

// --- The band of the process's state -------------------------------------------------------

QStringList idsOf(const QList<DailyBandEntry> &entries)
{
    QStringList ids;
    for (const DailyBandEntry &entry : entries)
        ids.append(entry.id);
    return ids;
}

// Monday 5 January 2026, work from 8 to 17, with three tasks of 20, 40 and 90 minutes planned
// and four meetings: 09:00–09:30, 11:00–12:00, 12:10–12:50 and 13:50–14:20. Laid out from 8:00
// that leaves gaps of 10 minutes (12:00) and 60 minutes (12:50).
class BandDay : public ::testing::Test {
protected:
    // Runs after the members below are built, so the clock already stands at 07:00 on the Monday
    // and the preferences file has its directory.
    BandDay()
    {
        setSharedPrefs(&prefs);
        TextLookup::instance()->setGerman(false);
        state.preferences().setWorkHours(8, 17, 540);
        // The process's state may hold plans of earlier tests.
        for (int offset : {1, 0}) {
            // The entries read and removed belong to the day the offset selects, so the offset has
            // to be set before each sweep. Day 1 is cleared as well because some tests plan on it
            // or expect it to be empty.
            state.setDailyBandOffset(offset);
            for (const DailyBandEntry &entry : state.dailyBandEntries())
                state.removeFromDailyBand(entry.id);
        }
        state.setDailyBandOffset(0);
        // "d" is known to the state but left unplanned. Its 600 minutes exceed the 540 between 8
        // and 17, so a test that plans it gets a row among the rest rows.
        state._nodes({testing::estimatedTask(u"a"_s, 20), testing::estimatedTask(u"b"_s, 40),
            testing::estimatedTask(u"c"_s, 90), testing::estimatedTask(u"d"_s, 600)});
        state.calendarState().meetings = {meeting(u"Stand-up"_s, 9, 0, 30), meeting(u"Planning"_s, 11, 0, 60),
            meeting(u"Review"_s, 12, 10, 40), meeting(u"Call"_s, 13, 50, 30)};
        // The planning order is the order on the band: a takes 8:00–8:20, b 8:20–9:00, and c
        // exactly fills 9:30–11:00 between two meetings. Tests rely on these positions when they
        // index rows.
        for (const QString &id : {u"a"_s, u"b"_s, u"c"_s})
            state.planOnDailyBand(id);
    }
    // AppState outlives the fixture, so whatever a test selected, planned or loaded has to be
    // undone here. The shared preferences pointer is cleared in the body, before the member it
    // points to is destroyed.
    ~BandDay() override
    {
        state.selectNode(std::nullopt);
        state.setDailyBandOffset(0);
        state.calendarState().meetings.clear();
        state._nodes({});
        state.bandStore() = DailyBandStore();
        TextLookup::instance()->setGerman(true);
        setSharedPrefs(nullptr);
    }

    // The title serves as the id as well, so two meetings of one test day need different titles.
    Meeting meeting(const QString &title, int hour, int minute, int length) const
    {
        const QDateTime start(QDate(2026, 1, 5), QTime(hour, minute));
        return Meeting {.id = title, .title = title, .startTime = start, .endTime = start.addSecs(length * 60)};
    }
    // The rows of that kind, in order.
    QList<QVariantMap> rowsOf(const QString &kind, bool rest = false)
    {
        // Refreshing on every call means a test can move the clock or change the state and read
        // the new rows without a step of its own. Maps returned earlier are copies and keep the
        // old values.
        model.refresh();
        QList<QVariantMap> found;
        for (const QVariant &row : rest ? model.restRows() : model.rows()) {
            if (row.toMap().value(u"kind"_s) == kind)
                found.append(row.toMap());
        }
        return found;
    }
    QList<double> heightsOf(const QString &kind)
    {
        QList<double> heights;
        for (const QVariantMap &row : rowsOf(kind))
            heights.append(row.value(u"height"_s).toDouble());
        return heights;
    }
    QStringList plan() { return idsOf(state.dailyBandEntries()); }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the preferences file inside it, and the clock must be set before the model is built.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {QDateTime(QDate(2026, 1, 5), QTime(7, 0))};
    AppState &state = *AppState::of();
    DailyBandRowsModel model;
};

// A height is the minutes times 1.5, raised to a minimum that depends on the kind of row.
TEST_F(BandDay, RowsAreOnePointFivePixelsAMinuteAboveTheirFloors)
{
    // 20 minutes would be 30 pixels and is raised to 40; 40 and 90 minutes give 60 and 135
    // unchanged.
    EXPECT_EQ(heightsOf(u"task"_s), (QList<double> {40, 60, 135})) << "20, 40 and 90 minutes";
    // 30 and 40 minutes would be 45 and 60 pixels, both raised to 64; the hour gives 90.
    EXPECT_EQ(heightsOf(u"block"_s), (QList<double> {64, 90, 64, 64})) << "30, 60, 40 and 30 minutes";
    const QList<double> gaps = heightsOf(u"air"_s);
    // Only a lower bound, because the work day runs on after the last meeting and may yield
    // further gaps.
    ASSERT_GE(gaps.size(), 2);
    // 10 minutes would be 15 pixels and is raised to 34.
    EXPECT_EQ(gaps[0], 34) << "10 minutes";
    EXPECT_EQ(gaps[1], 90) << "60 minutes";
    EXPECT_EQ(rowsOf(u"air"_s)[0].value(u"text"_s), u"10 min free"_s);
}

TEST_F(BandDay, OnlyTodaysFirstTaskIsUpNextUntilItsStartThenUpNow)
{
    QList<QVariantMap> tasks = rowsOf(u"task"_s);
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(tasks[0].value(u"prefix"_s), u"Up next · "_s);
    EXPECT_EQ(tasks[1].value(u"prefix"_s), QString());
    EXPECT_EQ(tasks[0].value(u"pillFill"_s), tasks[0].value(u"projectColor"_s)) << "the next task's pill is full";

    // Exactly the start of the first task, so this pins the boundary: at the start minute the
    // prefix has already changed.
    clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(8, 0)));
    tasks = rowsOf(u"task"_s);
    EXPECT_EQ(tasks[0].value(u"prefix"_s), u"Up now · "_s);

    // Planning goes to the day shown, so the offset has to move first.
    state.setDailyBandOffset(1);
    for (const QString &id : {u"a"_s, u"b"_s})
        state.planOnDailyBand(id);
    tasks = rowsOf(u"task"_s);
    ASSERT_EQ(tasks.size(), 2);
    for (const QVariantMap &task : tasks)
        EXPECT_EQ(task.value(u"prefix"_s), QString()) << "no other day has the prefix";
}

TEST_F(BandDay, ASplitTaskSquaresTheCornersWhereItsPiecesMeet)
{
    state.removeFromDailyBand(u"a"_s);
    state.removeFromDailyBand(u"b"_s);
    // c (90 min) alone from 8:00 is cut by the meeting at 9:00.
    const QList<QVariantMap> tasks = rowsOf(u"task"_s);
    // 60 of the 90 minutes fit before 9:00 and the other 30 follow from 9:30, which gives two rows
    // for one entry.
    ASSERT_EQ(tasks.size(), 2);
    // Outer corners keep 16; the two edges facing the meeting get 4.
    EXPECT_EQ(tasks[0].value(u"topRadius"_s).toInt(), 16);
    EXPECT_EQ(tasks[0].value(u"bottomRadius"_s).toInt(), 4);
    EXPECT_EQ(tasks[1].value(u"topRadius"_s).toInt(), 4);
    EXPECT_EQ(tasks[1].value(u"bottomRadius"_s).toInt(), 16);
}

TEST_F(BandDay, DropsPlaceEntriesWhereTheyLand)
{
    // On itself: nothing changes.
    EXPECT_FALSE(model.drop(u"task"_s, u"b"_s, 500, 0, u"b"_s));
    EXPECT_EQ(plan(), (QStringList {u"a"_s, u"b"_s, u"c"_s}));

    // On another task: directly before it, with its not-before minute.
    const QVariantMap b = rowsOf(u"task"_s)[1];
    // b starts at 8:20, minute 500, so c goes in front of b and may not start before 500.
    EXPECT_TRUE(model.drop(u"task"_s, u"b"_s, b.value(u"startMin"_s), 0, u"c"_s));
    EXPECT_EQ(plan(), (QStringList {u"a"_s, u"c"_s, u"b"_s}));

    // A task planned later in the day dropped on a gap moves there; it is not duplicated.
    const QVariantMap gap = rowsOf(u"air"_s)[1];
    // The second gap begins at 12:50, after b and c, so a moves from the front of the plan to its
    // end.
    EXPECT_TRUE(model.drop(u"air"_s, QString(), gap.value(u"startMin"_s), gap.value(u"notBeforeMin"_s).toInt(), u"a"_s));
    EXPECT_EQ(plan(), (QStringList {u"c"_s, u"b"_s, u"a"_s}));
    // The not-before minute comes from the gap's own value, which can differ from its start, as in
    // the 720 and 735 case above.
    EXPECT_EQ(state.dailyBandEntries().last().notBeforeMin, gap.value(u"notBeforeMin"_s).toInt());
}

TEST_F(BandDay, ANewBreakDroppedOnARestRowGoesBeforeThatTaskUnpinned)
{
    state.planOnDailyBand(u"d"_s);
    // The rest rows have to be asked for separately; they are not part of rows().
    const QList<QVariantMap> rest = rowsOf(u"task"_s, true);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_TRUE(model.drop(u"task"_s, u"d"_s, rest[0].value(u"startMin"_s), 0, u"break:new:30"_s));
    const QList<DailyBandEntry> entries = state.dailyBandEntries();
    ASSERT_EQ(entries.size(), 5);
    // Index 3 lies behind a, b and c and directly in front of d.
    EXPECT_TRUE(entries[3].isBreak());
    EXPECT_EQ(entries[3].minutes, 30);
    EXPECT_FALSE(entries[3].pinned);
    EXPECT_EQ(entries[4].id, u"d"_s);
}

TEST_F(BandDay, ATaskDroppedOnAPinnedBreakTakesItsPinnedMinute)
{
    model.addBreak();
    // addBreak() appends, so the last entry is the new break.
    const QString breakId = state.dailyBandEntries().last().id;
    state.setDailyBandBreakPinned(breakId, true, 900);
    QVariantMap pinned;
    for (const QVariantMap &row : rowsOf(u"break"_s))
        pinned = row;
    ASSERT_TRUE(pinned.value(u"pinned"_s).toBool());
    EXPECT_EQ(pinned.value(u"time"_s), u"15:00"_s);
    EXPECT_TRUE(model.drop(u"break"_s, breakId, pinned.value(u"startMin"_s), 0, u"a"_s));
    const QList<DailyBandEntry> entries = state.dailyBandEntries();
    // Looked up by id because the drop moves a away from the front of the plan.
    const auto a = std::find_if(entries.cbegin(), entries.cend(), [](const auto &e) { return e.id == u"a"_s; });
    ASSERT_NE(a, entries.cend());
    EXPECT_EQ(a->notBeforeMin, 900);
    EXPECT_EQ(std::next(a)->id, breakId);
}

struct BreakLengthCase {
    const char *name;
    QString payload;
    qint64 stored;
};

// Takes the parameter interface rather than TestWithParam, since BandDay already derives from
// testing::Test and a second such base would be ambiguous.
class NewBreakLengths : public BandDay, public ::testing::WithParamInterface<BreakLengthCase> { };

TEST_P(NewBreakLengths, AreStoredAsTheBandLaysThemOut)
{
    const QVariantMap gap = rowsOf(u"air"_s)[0];
    ASSERT_TRUE(model.drop(u"air"_s, QString(), gap.value(u"startMin"_s), gap.value(u"notBeforeMin"_s).toInt(),
        GetParam().payload));
    // The first gap, at 12:00, comes after every planned task, so the new break ends up last.
    const DailyBandEntry made = state.dailyBandEntries().last();
    EXPECT_TRUE(made.isBreak());
    EXPECT_EQ(made.minutes, GetParam().stored);
    EXPECT_EQ(made.notBeforeMin, gap.value(u"notBeforeMin"_s).toInt());
}

// Lengths are held between 5 and 240 minutes: 300 is stored as 240 and 2 as 5. Text that is no
// number falls back to 15.
INSTANTIATE_TEST_SUITE_P(BandDay, NewBreakLengths,
    ::testing::Values(BreakLengthCase {"HalfAnHour", u"break:new:30"_s, 30},
        BreakLengthCase {"NotANumber", u"break:new:soon"_s, 15}, BreakLengthCase {"TooLong", u"break:new:300"_s, 240},
        BreakLengthCase {"TooShort", u"break:new:2"_s, 5}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BandDay, TheBreakSourceHandsOutTheChosenLength)
{
    QStringList labels;
    QStringList current;
    for (const QVariant &entry : model.breakLengths()) {
        labels.append(entry.toMap().value(u"label"_s).toString());
        if (entry.toMap().value(u"current"_s).toBool())
            current.append(entry.toMap().value(u"label"_s).toString());
    }
    EXPECT_EQ(labels, (QStringList {u"5 min"_s, u"10 min"_s, u"15 min"_s, u"20 min"_s, u"30 min"_s, u"45 min"_s, u"1 h"_s}));
    // A fresh model starts at 15 minutes, with exactly one entry marked as current.
    EXPECT_EQ(current, QStringList {u"15 min"_s});

    model.setBreakMinutes(45);
    EXPECT_EQ(model.breakMinutesText(), u"45 min"_s);
    EXPECT_EQ(model.breakPayload(), u"break:new:45"_s);
    const QList<QVariantMap> gaps = rowsOf(u"air"_s);
    ASSERT_FALSE(gaps.isEmpty());
    const QVariantMap gap = gaps.first();
    model.drop(u"air"_s, QString(), gap.value(u"startMin"_s), gap.value(u"notBeforeMin"_s).toInt(), model.breakPayload());
    EXPECT_EQ(state.dailyBandEntries().last().minutes, 45);

    // Two breaks made at one moment still get ids of their own.
    model.addBreak();
    // The test clock does not advance between the two calls, so an id made from the time alone
    // would repeat.
    model.addBreak();
    const QList<DailyBandEntry> entries = state.dailyBandEntries();
    EXPECT_NE(entries[entries.size() - 1].id, entries[entries.size() - 2].id);
    EXPECT_EQ(entries.last().minutes, 45);
}

TEST_F(BandDay, AReleasedMeetingThatBeganShowsNoTimeAndLocksAgain)
{
    // Ten minutes into the 09:00–09:30 meeting.
    clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(9, 10)));
    // value(0) yields an empty map when there is no row, so the title check fails cleanly instead
    // of reading past the list.
    const QVariantMap block = rowsOf(u"block"_s).value(0);
    ASSERT_EQ(block.value(u"title"_s), u"Stand-up"_s);
    EXPECT_EQ(block.value(u"time"_s), QString()) << "running";
    EXPECT_EQ(block.value(u"subline"_s), u"running until 09:30"_s);

    model.release(block.value(u"keys"_s).toStringList());
    const QList<QVariantMap> released = rowsOf(u"released"_s);
    ASSERT_EQ(released.size(), 1);
    EXPECT_EQ(released[0].value(u"time"_s), QString());
    EXPECT_EQ(released[0].value(u"subline"_s), u"free until 09:30"_s);

    model.relock(released[0].value(u"keys"_s).toStringList());
    EXPECT_TRUE(rowsOf(u"released"_s).isEmpty());
    EXPECT_EQ(rowsOf(u"block"_s).value(0).value(u"title"_s), u"Stand-up"_s);
}

TEST_F(BandDay, TappingARowSelectsItsTaskAndTappingAgainDeselects)
{
    model.select(u"b"_s);
    ASSERT_TRUE(state._selectedNode());
    EXPECT_EQ(state._selectedNode()->id, u"b"_s);
    // Index 1 is b, the second task of the plan.
    EXPECT_TRUE(rowsOf(u"task"_s)[1].value(u"selected"_s).toBool());
    model.select(u"b"_s);
    EXPECT_FALSE(state._selectedNode());
}

TEST_F(BandDay, SuggestionsShowOnlyWhileNothingIsLaidOut)
{
    for (const QString &id : {u"a"_s, u"b"_s, u"c"_s})
        state.removeFromDailyBand(id);
    model.refresh();
    ASSERT_FALSE(model.suggestions().isEmpty());
    EXPECT_EQ(model.suggestTitle(), u"Nothing planned yet: this fits today"_s);
    // One planned entry is enough to make the suggestions disappear.
    model.planSuggestion(model.suggestions().first().toMap().value(u"nodeId"_s).toString());
    model.refresh();
    EXPECT_TRUE(model.suggestions().isEmpty());

    // The fixture cleared this day, so suggestions are due again, under a title that does not
    // speak of today.
    state.setDailyBandOffset(1);
    model.refresh();
    EXPECT_EQ(model.suggestTitle(), u"Nothing planned yet: this fits on this day"_s);
}

} // namespace
} // namespace kirt
