/*
 * Checks which rows, figures, pool lines and suggestions the daily plan derives from a given day.
 * Nodes go into a real application state, a snapshot is taken at the test clock's moment, its
 * plan, meetings and hours are replaced, and the derivation runs on the result with the fixture's
 * view settings. The clock therefore has to be set before the snapshot is taken, and since the
 * look-ups stay bound to the state, a snapshot should be derived before other nodes are loaded.
 * Rows are found by their keys, so the key format is part of what is checked. Settings carry over
 * between builds only where a test reuses them or calls settleFitsFilter.
 */
#include "daily_band_derivation.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "support/device_store.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using Kind = DailyBandRowData::Kind;

// A plan entry for a task carries the node's bare id, which is how the derivation finds the node.
// A notBefore of 0 sets no earliest minute, so the task flows to the first free place.
DailyBandEntry taskEntry(const QString &id, qint64 notBefore = 0)
{
    DailyBandEntry entry;
    entry.id = id;
    entry.notBeforeMin = notBefore;
    return entry;
}

// The "break:" prefix is part of the entry's id and tells a break from a task, so expectations
// name "break:lunch" and not "lunch". Minutes left unset ask for the default length. notBefore and
// doneMin are minutes since midnight: a doneMin of 560 is 09:20.
DailyBandEntry breakEntry(const QString &id, std::optional<qint64> minutes, qint64 notBefore = 0, bool pinned = false,
    std::optional<qint64> doneMin = std::nullopt)
{
    DailyBandEntry entry;
    entry.id = u"break:"_s + id;
    entry.minutes = minutes;
    entry.notBeforeMin = notBefore;
    entry.pinned = pinned;
    entry.doneMin = doneMin;
    return entry;
}

Node task(const QString &id, std::optional<qint64> estimate)
{
    // Made at the test's moment, so every task scores 0 unless a test gives it more.
    Node node = testing::openTask(id, testing::localAt(2025, 3, 5, 9, 30));
    node.estimateMin = estimate;
    node.title = u"Task "_s + id;
    return node;
}

// The parent is named by id alone; the tree exists only once both nodes are loaded into the state
// together.
Node subtask(const QString &id, const QString &parent, std::optional<qint64> estimate)
{
    Node node = task(id, estimate);
    node.parentId = parent;
    return node;
}

// Keeps the order of the rows, so one comparison checks both which rows there are and how they are
// sorted.
QStringList keysOf(const QList<DailyBandRowData> &rows)
{
    QStringList keys;
    for (const DailyBandRowData &row : rows)
        keys.append(row.key);
    return keys;
}

// Writes each line's depth as leading ">" signs, so one list checks order and nesting: depth 0
// gives "top", depth 2 gives ">>deep".
QStringList poolIds(const DailyBandDerivation &derived)
{
    QStringList ids;
    for (const DailyBandPoolLine &line : derived.poolLines)
        ids.append(QString(line.depth, u'>') + line.node.id);
    return ids;
}

// The pointer leads into the list passed in, so the derivation must be held in a variable for as
// long as the row is read. Null means that no row has the key.
const DailyBandRowData *rowKeyed(const QList<DailyBandRowData> &rows, const QString &key)
{
    for (const DailyBandRowData &row : rows) {
        if (row.key == key)
            return &row;
    }
    return nullptr;
}

int countKind(const QList<DailyBandRowData> &rows, Kind kind)
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [kind](const auto &row) { return row.kind == kind; }));
}

// The state of nobody signed in, on a device store of its own, on Wednesday 5 March 2025 at
// 09:30; each test takes the state's picture and sets the plan, the meetings and the work
// hours it needs. English texts.
class DayBand : public ::testing::Test {
protected:
    DayBand() { setSharedPrefs(&prefs); }
    ~DayBand() override
    {
        // The state goes first, while the shared store is still set. The shared pointer is then
        // cleared before the members are destroyed, so it does not outlive the store it points to.
        state.reset();
        setSharedPrefs(nullptr);
    }

    // Loads the nodes into the state before taking the picture, because the look-ups answer from
    // the state and not from the list given here. The fields set afterwards replace what the state
    // would supply, so a test depends only on its own values: work from 08:00 to 17:00 (540
    // minutes), pace 1, no meetings.
    DailyBandSnapshot snapshot(const QList<Node> &nodes, const QList<DailyBandEntry> &entries, int offset = 0)
    {
        state->_nodes(nodes);
        DailyBandSnapshot s = dailyBandSnapshotOf(*state, clock.now());
        // Offset and day describe the same shift and have to move together: offset 1 on 5 March
        // shows 6 March. Tests use a later day when they want the whole work window free, since
        // today's band begins at the current minute.
        s.offset = offset;
        s.day = clock.now().date().addDays(offset);
        s.german = false;
        s.entries = entries;
        s.meetings = {};
        s.workStartMin = 480;
        s.workEndMin = 1020;
        s.pace = 1;
        return s;
    }

    // Start and end are minutes since midnight, as in the band itself: 570 to 630 is 09:30 to
    // 10:30.
    Meeting meeting(const QString &id, const QDate &day, int startMin, int endMin) const
    {
        Meeting m;
        m.id = id;
        m.title = u"Meeting "_s + id;
        m.startTime = QDateTime(day, QTime(0, 0)).addSecs(qint64(startMin) * 60);
        m.endTime = QDateTime(day, QTime(0, 0)).addSecs(qint64(endMin) * 60);
        return m;
    }

    // The order of the members matters: the store's file lies in the directory, and the state is
    // handed the messenger's address, so each has to be built before its user and destroyed after
    // it. The state sits behind a pointer so that the destructor can end it ahead of the rest.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {testing::localAt(2025, 3, 5, 9, 30)};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    DailyBandViewSettings settings;
};

// --- The band --------------------------------------------------------------------------

TEST_F(DayBand, BreakLengthsAreClampedAndDefaulted)
{
    // One length above the range, one below it and one unset. Offset 1 starts the layout at 480,
    // free of the current time.
    const DailyBandDerivation derived = deriveDailyBand(
        snapshot({}, {breakEntry(u"long"_s, 300), breakEntry(u"short"_s, 2), breakEntry(u"plain"_s, std::nullopt)}, 1),
        settings);
    QHash<QString, qint64> laidOut;
    for (const DailyBandRowData &row : derived.rows) {
        if (row.kind == Kind::Break)
            laidOut.insert(row.id, row.minutes);
    }
    EXPECT_EQ(laidOut.value(u"break:long"_s), 240);
    EXPECT_EQ(laidOut.value(u"break:short"_s), 5);
    EXPECT_EQ(laidOut.value(u"break:plain"_s), 15);
    const DailyBandRowData *plain = rowKeyed(derived.rows, u"band-break:plain-0"_s);
    ASSERT_NE(plain, nullptr);
    // The start proves that the limited lengths are the ones laid out: 480 + 240 + 5 = 725, or
    // 12:05. With the raw 300 and 2 it would be 782.
    EXPECT_EQ(plain->startMin, 480 + 240 + 5);
    EXPECT_FALSE(plain->pinned);
    EXPECT_EQ(derived.figures.taskMinutes, 0) << "breaks are no task time";
}

TEST_F(DayBand, APinnedBreakIsABlockAndLaterASoFarRow)
{
    const QList<DailyBandEntry> entries {breakEntry(u"lunch"_s, 30, 600, true), taskEntry(u"a"_s)};
    const QList<Node> nodes {task(u"a"_s, 60)};

    // 09:30: the break lies ahead and stands as a pinned block; the task flows around it.
    const DailyBandDerivation ahead = deriveDailyBand(snapshot(nodes, entries), settings);
    // A pinned break's key ends in its start minute, while the key of a flowing entry ends in the
    // number of its piece, as in "band-a-0".
    const DailyBandRowData *pinned = rowKeyed(ahead.rows, u"band-break:lunch-600"_s);
    ASSERT_NE(pinned, nullptr);
    EXPECT_EQ(pinned->kind, Kind::Break);
    EXPECT_TRUE(pinned->pinned);
    EXPECT_EQ(pinned->minutes, 30);
    EXPECT_EQ(pinned->startMin, 600);
    EXPECT_TRUE(pinned->today);
    // The pinned break must not also come through the layout as a flowing item, or it would take
    // its 30 minutes twice.
    for (const DailyBandItem &item : ahead.layout.items)
        EXPECT_FALSE(item.kind == DailyBandItem::Kind::Task && item.id == u"break:lunch"_s);

    // 11:00: it is behind, so it shows among the so-far rows, not done.
    clock.setNow(testing::localAt(2025, 3, 5, 11, 0));
    // The break ended at 10:30. A new snapshot is needed here, because the earlier one still holds
    // 09:30 as its moment.
    const DailyBandDerivation behind = deriveDailyBand(snapshot(nodes, entries), settings);
    ASSERT_EQ(behind.soFarRows.size(), 1);
    EXPECT_EQ(behind.soFarRows[0].kind, Kind::PastBreak);
    EXPECT_EQ(behind.soFarRows[0].id, u"break:lunch"_s);
    EXPECT_EQ(behind.soFarRows[0].startMin, 600);
    EXPECT_EQ(behind.soFarRows[0].minutes, 30);
    EXPECT_FALSE(behind.soFarRows[0].done);
}

TEST_F(DayBand, ADeletedTaskShowsAndCountsNowhere)
{
    // "gone" is on the plan but has no node behind it, as when a task is deleted after being
    // planned.
    const DailyBandDerivation derived = deriveDailyBand(
        snapshot({task(u"a"_s, 30)}, {taskEntry(u"gone"_s), taskEntry(u"a"_s)}, 1), settings);
    for (const QList<DailyBandRowData> *rows : {&derived.rows, &derived.restRows, &derived.soFarRows}) {
        for (const DailyBandRowData &row : *rows)
            EXPECT_NE(row.id, u"gone"_s);
    }
    EXPECT_EQ(derived.figures.taskMinutes, 30);
    // The full window less the one remaining task, 510 minutes: the missing one reserves no time.
    EXPECT_EQ(derived.figures.airMinutes, 540 - 30);
    EXPECT_EQ(derived.figures.overMinutes, 0);
}

struct GreetingCase {
    const char *name;
    QTime time;
    QString userName;
    QString greeting;
};

class Greeting : public DayBand, public ::testing::WithParamInterface<GreetingCase> { };

TEST_P(Greeting, ByThePartOfTheDayAndTheFirstName)
{
    // Has to come before the snapshot, which copies the moment. Only the time of day varies; the
    // shown day stays today, the one that gets a greeting.
    clock.setNow(QDateTime(QDate(2025, 3, 5), GetParam().time));
    DailyBandSnapshot s = snapshot({}, {});
    s.userName = GetParam().userName;
    EXPECT_EQ(deriveDailyBand(s, settings).greeting, GetParam().greeting);
}

// The times sit on both sides of the two boundaries, so 11:00 and 17:00 are the first minutes of
// the next part of the day. The name is cut to its first word after leading spaces are dropped,
// and a blank one leaves out the comma too. The case names become test names, so GoogleTest needs
// them unique and made of plain letters and digits.
INSTANTIATE_TEST_SUITE_P(DayBand, Greeting,
    ::testing::Values(GreetingCase {"Morning", QTime(10, 59), u"Anna"_s, u"Good morning, Anna"_s},
        GreetingCase {"AfternoonFrom11", QTime(11, 0), u"Anna"_s, u"Good afternoon, Anna"_s},
        GreetingCase {"AfternoonTo1659", QTime(16, 59), u"Anna"_s, u"Good afternoon, Anna"_s},
        GreetingCase {"EveningFrom17", QTime(17, 0), u"Anna"_s, u"Good evening, Anna"_s},
        GreetingCase {"FirstWordOfTwo", QTime(8, 0), u"  Anna Maria "_s, u"Good morning, Anna"_s},
        GreetingCase {"BlankName", QTime(8, 0), u"   "_s, u"Good morning"_s}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DayBand, AFutureDayHasNoNowNoGreetingNoUnusedAndNoNextTask)
{
    DailyBandSnapshot s = snapshot({task(u"a"_s, 30)}, {taskEntry(u"a"_s)}, 2);
    s.userName = u"Anna"_s;
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    EXPECT_FALSE(derived.isToday);
    EXPECT_EQ(derived.nowMin, 0);
    EXPECT_EQ(countKind(derived.rows, Kind::Now), 0);
    // On a later day the start row stands where today has its now row, and it shows the beginning
    // of the work window.
    ASSERT_EQ(countKind(derived.rows, Kind::Start), 1);
    EXPECT_EQ(rowKeyed(derived.rows, u"start"_s)->text, u"Start of work"_s);
    EXPECT_EQ(rowKeyed(derived.rows, u"start"_s)->time, u"08:00"_s);
    EXPECT_EQ(derived.greeting, QString());
    EXPECT_EQ(derived.figures.unusedMinutes, 0);
    const DailyBandRowData *row = rowKeyed(derived.rows, u"band-a-0"_s);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->isNext);
    EXPECT_EQ(row->startMin, 480);
    EXPECT_EQ(derived.rows.last().kind, Kind::End);
}

TEST_F(DayBand, TodayMarksTheFirstTaskNextAfterABreak)
{
    const DailyBandDerivation derived = deriveDailyBand(
        snapshot({task(u"a"_s, 30), task(u"b"_s, 30)}, {breakEntry(u"x"_s, 15), taskEntry(u"a"_s), taskEntry(u"b"_s)}),
        settings);
    // The layout starts at 09:30, minute 570: break to 585, a to 615, b to 645, and the air row
    // runs from there to 1020. An air row's key holds its own range, so this key also checks the
    // minutes laid out before it.
    EXPECT_EQ(keysOf(derived.rows),
        QStringList({u"now"_s, u"band-break:x-0"_s, u"band-a-0"_s, u"band-b-0"_s, u"air-645-1020"_s, u"end"_s}));
    EXPECT_EQ(rowKeyed(derived.rows, u"now"_s)->time, u"09:30"_s);
    EXPECT_TRUE(rowKeyed(derived.rows, u"band-a-0"_s)->isNext) << "the break before it does not count";
    EXPECT_FALSE(rowKeyed(derived.rows, u"band-a-0"_s)->isNow);
    EXPECT_FALSE(rowKeyed(derived.rows, u"band-b-0"_s)->isNext);

    const DailyBandDerivation first
        = deriveDailyBand(snapshot({task(u"a"_s, 30)}, {taskEntry(u"a"_s), breakEntry(u"x"_s, 15)}), settings);
    // With the task ahead of the break, nothing stands between it and the current minute, which is
    // what sets isNow apart from isNext.
    EXPECT_TRUE(rowKeyed(first.rows, u"band-a-0"_s)->isNow);
    EXPECT_EQ(derived.figures.unusedMinutes, 90) << "08:00 to 09:30 with nothing done";
}

TEST_F(DayBand, ATaskSplitAroundAMeetingGivesTwoKeyedRows)
{
    // 60 of the 90 minutes fit between 480 and the meeting at 540; the other 30 go on at 600. Both
    // pieces belong to one task, and the number at the end of the key tells them apart.
    DailyBandSnapshot s = snapshot({task(u"a"_s, 90)}, {taskEntry(u"a"_s)}, 1);
    s.meetings = {meeting(u"m"_s, s.day, 540, 600)};
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    const DailyBandRowData *first = rowKeyed(derived.rows, u"band-a-0"_s);
    const DailyBandRowData *rest = rowKeyed(derived.rows, u"band-a-1"_s);
    ASSERT_TRUE(first && rest);
    EXPECT_EQ(first->detail, u"1 h before the event, the rest after"_s);
    EXPECT_TRUE(first->continues);
    EXPECT_FALSE(first->continued);
    EXPECT_EQ(rest->detail, u"Continued, 30 min left"_s);
    EXPECT_TRUE(rest->continued);
    EXPECT_EQ(rest->startMin, 600);
    EXPECT_EQ(derived.figures.meetingMinutes, 60);
    // The two pieces add up to the task's 90 minutes; splitting it counts nothing twice.
    EXPECT_EQ(derived.figures.taskMinutes, 90);
}

TEST_F(DayBand, TaskDetailsNameSubtasksParentsAndMissingTimes)
{
    const QList<Node> nodes {task(u"p"_s, std::nullopt), subtask(u"s"_s, u"p"_s, 25), task(u"bare"_s, std::nullopt),
        task(u"paced"_s, 60)};
    DailyBandSnapshot s = snapshot(nodes, {taskEntry(u"p"_s), taskEntry(u"s"_s), taskEntry(u"bare"_s),
        taskEntry(u"paced"_s)}, 1);
    // Minutes are divided by the pace, so 0.5 doubles them: 60 becomes 120, with a paceDelta of
    // 60.
    s.pace = 0.5;
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    // p has no estimate of its own and takes the 25 minutes of its subtask, shown as 50 at this
    // pace.
    EXPECT_EQ(rowKeyed(derived.rows, u"band-p-0"_s)->detail, u"50 min · with 1 subtasks"_s);
    EXPECT_EQ(rowKeyed(derived.rows, u"band-s-0"_s)->detail, u"50 min · from \"Task p\""_s);
    // Without an estimate there is nothing to pace, so the detail says so and the tooltip stays
    // empty.
    EXPECT_EQ(rowKeyed(derived.rows, u"band-bare-0"_s)->detail, u"no time set"_s);
    const DailyBandRowData *paced = rowKeyed(derived.rows, u"band-paced-0"_s);
    EXPECT_EQ(paced->detail, u"2 h"_s);
    EXPECT_EQ(paced->minutes, 120);
    EXPECT_EQ(paced->paceDelta, 60);
    EXPECT_EQ(paced->paceTooltip, u"Effort 1 h, at 50% velocity more like 2 h"_s);
    EXPECT_EQ(rowKeyed(derived.rows, u"band-bare-0"_s)->paceTooltip, QString());
}

TEST_F(DayBand, SoFarRowsSortByMinuteAndTheToggleCountsThemWhileHidden)
{
    clock.setNow(testing::localAt(2025, 3, 5, 12, 0));
    // Planned for today but done on another day. It still belongs to the so-far rows, and its
    // minutes still count.
    Node doneElsewhen = testing::doneTask(u"old"_s, testing::localAt(2025, 3, 1, 15, 0), 20);
    Node doneToday = testing::doneTask(u"new"_s, testing::localAt(2025, 3, 5, 10, 15), 30);
    Node worked = task(u"w"_s, 45);
    // Being worked on today, while still open, is what moves the task from the band to the so-far
    // rows.
    worked.lastWorkedAt = testing::localAt(2025, 3, 5, 11, 0);
    const QList<DailyBandEntry> entries {taskEntry(u"new"_s), breakEntry(u"b"_s, 10, 0, false, 560),
        taskEntry(u"w"_s), taskEntry(u"old"_s)};
    const DailyBandDerivation shown = deriveDailyBand(snapshot({doneToday, worked, doneElsewhen}, entries), settings);
    // The minutes are 560 for the break, 615 for "new" and 660 for "w". "old" comes first although
    // it was done at 15:00, because a time from another day does not place it within this one.
    EXPECT_EQ(keysOf(shown.soFarRows),
        QStringList({u"done-old"_s, u"past-break:b"_s, u"done-new"_s, u"worked-w"_s}));
    EXPECT_EQ(rowKeyed(shown.soFarRows, u"worked-w"_s)->text, u"Task w (session ticked off)"_s);
    EXPECT_EQ(rowKeyed(shown.soFarRows, u"done-new"_s)->text, u"new"_s);
    EXPECT_TRUE(rowKeyed(shown.soFarRows, u"past-break:b"_s)->done);
    EXPECT_EQ(shown.rows[0].kind, Kind::SoFarToggle);
    EXPECT_EQ(shown.rows[0].text, u"So far · 4"_s);
    EXPECT_TRUE(shown.rows[0].open);
    EXPECT_EQ(shown.rows.size(), 1 + 4 + 3) << "toggle, the so-far rows, now, air, end";
    EXPECT_EQ(shown.figures.taskMinutes, 20 + 30 + 45) << "done and worked tasks count their minutes";
    // 08:00 to 12:00 is 240 minutes; taking off 95 of tasks and the 10-minute break leaves 135.
    EXPECT_EQ(shown.figures.unusedMinutes, 240 - 95 - 10);
    EXPECT_EQ(countKind(shown.rows, Kind::Task), 0) << "a worked task leaves the band";

    // Closing the so-far rows takes them out of the band, but the toggle stays and still counts
    // them, so the user can see what is folded away.
    settings.showPast = false;
    const DailyBandDerivation hidden = deriveDailyBand(snapshot({doneToday, worked, doneElsewhen}, entries), settings);
    EXPECT_EQ(hidden.rows[0].text, u"So far · 4"_s);
    EXPECT_FALSE(hidden.rows[0].open);
    EXPECT_EQ(keysOf(hidden.rows), QStringList({u"so-far"_s, u"now"_s, u"air-720-1020"_s, u"end"_s}));
}

TEST_F(DayBand, AfterHoursKeepsTheNowRowAndDropsTheEndRow)
{
    // 18:00 is minute 1080, an hour past the end of the work window at 1020.
    clock.setNow(testing::localAt(2025, 3, 5, 18, 0));
    DailyBandSnapshot s = snapshot({testing::doneTask(u"d"_s, testing::localAt(2025, 3, 5, 9, 0), 60)},
        {taskEntry(u"d"_s)});
    s.meetings = {meeting(u"m1"_s, s.day, 480, 660), meeting(u"m2"_s, s.day, 780, 960)};
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    EXPECT_TRUE(derived.afterHours);
    EXPECT_EQ(derived.notice, u"Work hours are over."_s);
    EXPECT_EQ(countKind(derived.rows, Kind::Now), 1);
    EXPECT_EQ(countKind(derived.rows, Kind::End), 0);
    EXPECT_EQ(derived.figures.windowMinutes, 540);
    EXPECT_EQ(derived.figures.meetingMinutes, 360);
    EXPECT_EQ(derived.figures.taskMinutes, 60);
    EXPECT_EQ(derived.figures.airMinutes, 0);
    // Unused time stops at the end of work and not at the current minute: 540 - 360 - 60 = 120,
    // where counting up to 18:00 would give 180.
    EXPECT_EQ(derived.figures.unusedMinutes, 120);
}

TEST_F(DayBand, TickedOffMeetingsCountUpToNow)
{
    clock.setNow(testing::localAt(2025, 3, 5, 10, 0));
    DailyBandSnapshot s = snapshot({}, {});
    s.meetings = {meeting(u"run"_s, s.day, 570, 630), meeting(u"later"_s, s.day, 700, 760)};
    // Ticks both meetings off through the same key function the band code provides, so the keys
    // cannot drift from its format.
    for (const Meeting &m : s.meetings)
        s.checkedKeys.insert(dailyBandMeetingKey(m));
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    EXPECT_EQ(derived.figures.meetingMinutes, 30) << "09:30 to 10:00 of the running one, none of the later one";
    // Being ticked off is enough for a so-far row, even for the meeting that has not begun yet;
    // only its minutes wait for the clock.
    EXPECT_EQ(countKind(derived.soFarRows, Kind::PastMeeting), 2);
    EXPECT_EQ(derived.figures.unusedMinutes, 90) << "2 h elapsed, less the half hour of ticked-off meeting in it";
}

TEST_F(DayBand, RestRowsForWhatNoLongerFits)
{
    DailyBandSnapshot s = snapshot({task(u"a"_s, 60), task(u"b"_s, 120)}, {taskEntry(u"a"_s), taskEntry(u"b"_s),
        breakEntry(u"x"_s, 20)}, 1);
    // A window of 120 minutes: a takes 60 and b gets the other 60. The second hour of b and the
    // whole break are left for the rest rows, which gives the 80 minutes over.
    s.workStartMin = 480;
    s.workEndMin = 600;
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    EXPECT_EQ(keysOf(derived.restRows), QStringList({u"rest-b"_s, u"rest-break:x"_s}));
    EXPECT_EQ(derived.restRows[0].detail, u"1 h of 2 h left"_s);
    EXPECT_EQ(derived.restRows[1].breakMinutes, 20);
    EXPECT_EQ(derived.figures.overMinutes, 80);
    EXPECT_EQ(derived.figures.airMinutes, 0);
}

TEST_F(DayBand, ThePictureTakesThePlanFromTheState)
{
    // Here the plan comes from the state itself instead of being set on the snapshot, which covers
    // the path the view takes.
    state->_nodes({task(u"a"_s, 30), task(u"b"_s, 20)});
    state->planOnDailyBand(u"a"_s);
    state->planOnDailyBand(u"break:new:20"_s);
    const DailyBandSnapshot s = dailyBandSnapshotOf(*state, clock.now());
    ASSERT_EQ(s.entries.size(), 2);
    EXPECT_EQ(s.day, QDate(2025, 3, 5));
    EXPECT_EQ(s.offset, 0);
    DailyBandViewSettings whole;
    // Switched off so that the pool does not depend on the work hours the state happens to hold; b
    // is missing from the pool only if it is planned.
    whole.fitsOnly = false;
    const DailyBandDerivation derived = deriveDailyBand(s, whole);
    EXPECT_NE(rowKeyed(derived.rows, u"band-a-0"_s), nullptr);
    // The break was asked for as "break:new:20", so its id is read back from the entry instead of
    // being assumed.
    EXPECT_EQ(derived.breakMinutes.value(s.entries[1].id), 20);
    EXPECT_EQ(poolIds(derived), QStringList({u"b"_s}));
}

// --- The pool and the suggestions ---------------------------------------------------------

TEST_F(DayBand, SuggestionsWalkTheScoreOrderIntoTheFreeMinutes)
{
    const QList<Node> nodes {task(u"t60"_s, 60), task(u"t45"_s, 45), task(u"t20"_s, 20), task(u"t10"_s, 10),
        task(u"none"_s, std::nullopt)};
    DailyBandSnapshot s = snapshot(nodes, {}, 1);
    // 90 free minutes. t60 leaves 30, t45 is too long and is skipped, t20 leaves 10 and t10 fills
    // them. The walk goes on after a task that does not fit, and one without minutes is not
    // suggested. With equal scores the board order decides.
    s.workEndMin = 480 + 90;
    DailyBandDerivation derived = deriveDailyBand(s, settings);
    QStringList suggested;
    for (const DailyBandSuggestion &suggestion : derived.suggestions)
        suggested.append(suggestion.node.id);
    EXPECT_EQ(suggested, QStringList({u"t60"_s, u"t20"_s, u"t10"_s}));
    EXPECT_EQ(derived.suggestions[0].minutes, 60);

    // The first suggestions switch the unset fits filter off, once and for good.
    EXPECT_TRUE(derived.switchFitsOff);
    // The switch already applies to the build that makes the suggestions, so the pool lists t45
    // and "none" before anything has been written to the settings.
    EXPECT_FALSE(derived.fitsOnly);
    EXPECT_EQ(poolIds(derived), QStringList({u"t60"_s, u"t45"_s, u"t20"_s, u"t10"_s, u"none"_s}));
    // The derivation takes the settings as const and can only report the switch. Without this call
    // the filter would still be unset, and the next build, having no suggestions, would read it as
    // on.
    settleFitsFilter(settings, derived);
    EXPECT_EQ(settings.fitsOnly, false);

    // One planned task: the suggestions are gone, the filter stays off.
    s.entries = {taskEntry(u"t10"_s)};
    derived = deriveDailyBand(s, settings);
    EXPECT_TRUE(derived.suggestions.isEmpty());
    EXPECT_FALSE(derived.switchFitsOff);
    EXPECT_FALSE(derived.fitsOnly);
    settleFitsFilter(settings, derived);
    EXPECT_EQ(settings.fitsOnly, false);

    // The user's own choice is never overridden.
    DailyBandViewSettings chosen;
    // Unset and true both filter, but only the unset value may be switched. That is why the
    // setting is an optional and why fresh settings are used here.
    chosen.fitsOnly = true;
    s.entries = {};
    derived = deriveDailyBand(s, chosen);
    EXPECT_EQ(derived.suggestions.size(), 3);
    EXPECT_FALSE(derived.switchFitsOff);
    EXPECT_TRUE(derived.fitsOnly);
}

TEST_F(DayBand, NoFreeMinutesNoSuggestions)
{
    clock.setNow(testing::localAt(2025, 3, 5, 18, 0));
    const DailyBandDerivation derived = deriveDailyBand(snapshot({task(u"a"_s, 10)}, {}), settings);
    EXPECT_TRUE(derived.suggestions.isEmpty());
    // The switch hangs on suggestions being made, not on the plan being empty.
    EXPECT_FALSE(derived.switchFitsOff);
}

TEST_F(DayBand, TheFitsFilterKeepsWhatStillFitsAndThePlanned)
{
    const QList<Node> nodes {task(u"p"_s, 60), task(u"a"_s, 30), task(u"b"_s, 40), task(u"c"_s, 20),
        task(u"zero"_s, std::nullopt)};
    DailyBandSnapshot s = snapshot(nodes, {taskEntry(u"p"_s)}, 1);
    // 120 minutes less the planned 60 leave 60: a leaves 30, b needs 40 and is skipped, c leaves
    // 10.
    s.workEndMin = 480 + 120;
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    EXPECT_TRUE(derived.suggestions.isEmpty());
    EXPECT_TRUE(derived.fitsOnly);
    EXPECT_EQ(poolIds(derived), QStringList({u"a"_s, u"c"_s}))
        << "b no longer fits after a; a task without minutes never fits; the planned one has no line";

    settings.fitsOnly = false;
    EXPECT_EQ(poolIds(deriveDailyBand(s, settings)), QStringList({u"a"_s, u"b"_s, u"c"_s, u"zero"_s}));
}

TEST_F(DayBand, GoalsTasksOnHoldAndSubtasksAreNoCandidates)
{
    Node goal = task(u"goal"_s, 30);
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    Node held = task(u"held"_s, 30);
    held.hold = true;
    Node linkedGoal = task(u"g2"_s, 30);
    // Being a goal among other facets is enough to keep a node out of the pool, whatever else it
    // is.
    linkedGoal.facets = {u"goal"_s, u"task"_s};
    const QList<Node> nodes {goal, held, linkedGoal, task(u"p"_s, 30), subtask(u"s"_s, u"p"_s, 10),
        subtask(u"sh"_s, u"p"_s, 10)};
    QList<Node> withHeldSub = nodes;
    // Index 5 is "sh", so the held node is a subtask: the rule against tasks on hold applies below
    // the top level too.
    withHeldSub[5].hold = true;
    settings.fitsOnly = false;
    settings.expandedIds = {u"p"_s};
    const DailyBandDerivation derived = deriveDailyBand(snapshot(withHeldSub, {}, 1), settings);
    EXPECT_EQ(poolIds(derived), QStringList({u"p"_s, u">s"_s}));
    EXPECT_TRUE(derived.poolLines[0].expanded);
    EXPECT_TRUE(derived.poolLines[0].hasUnplannedChildren);
    // The parent's own estimate; the subtask's 10 minutes are not added to it.
    EXPECT_EQ(derived.poolLines[0].minutes, 30);
    EXPECT_EQ(derived.poolLines[1].depth, 1);
}

TEST_F(DayBand, PlannedTopLevelTasksStayOnlyWithShownChildren)
{
    settings.fitsOnly = false;
    const QList<Node> nodes {task(u"alone"_s, 30), task(u"p"_s, 30), subtask(u"s1"_s, u"p"_s, 10),
        subtask(u"s2"_s, u"p"_s, 10), task(u"q"_s, 20)};
    DailyBandDerivation derived
        = deriveDailyBand(snapshot(nodes, {taskEntry(u"alone"_s), taskEntry(u"p"_s), taskEntry(u"s1"_s)}, 1), settings);
    // "alone" is planned and has nothing left to offer, so its line goes. p is planned as well but
    // stays, because s2 can still be planned from under it; p is not expanded, so s2 has no line
    // yet.
    EXPECT_EQ(poolIds(derived), QStringList({u"p"_s, u"q"_s}));
    EXPECT_TRUE(derived.poolLines[0].planned);
    EXPECT_TRUE(derived.poolLines[0].hasUnplannedChildren);
    EXPECT_FALSE(derived.poolLines[0].expanded);

    derived = deriveDailyBand(
        snapshot(nodes, {taskEntry(u"p"_s), taskEntry(u"s1"_s), taskEntry(u"s2"_s)}, 1), settings);
    EXPECT_FALSE(derived.poolLines[0].hasUnplannedChildren);
}

TEST_F(DayBand, AProjectFilterOnASubtaskKeepsItsTopLevelTask)
{
    settings.fitsOnly = false;
    Node sub = subtask(u"s"_s, u"p"_s, 10);
    // Only the subtask is in the filtered project. Its parent has to stay, since the subtask can
    // be reached only through the parent's line.
    sub.projectId = u"garden"_s;
    DailyBandSnapshot s = snapshot({task(u"p"_s, 30), sub, task(u"q"_s, 20)}, {}, 1);
    s.projectFilters = {u"garden"_s};
    EXPECT_EQ(poolIds(deriveDailyBand(s, settings)), QStringList({u"p"_s}));
}

TEST_F(DayBand, SearchingASubtasksDescriptionOpensTheChainDownToIt)
{
    settings.fitsOnly = false;
    Node deep = subtask(u"deep"_s, u"mid"_s, 10);
    deep.body = u"Call the Plumber"_s;
    const QList<Node> nodes {task(u"top"_s, 30), subtask(u"mid"_s, u"top"_s, 10), subtask(u"other"_s, u"top"_s, 5),
        deep, task(u"q"_s, 20), task(u"x"_s, 20)};
    settings.expandedIds = {u"x"_s};
    // Surrounding spaces and letter case do not matter, and the body is searched as well as the
    // title.
    settings.poolQuery = u"  plumber "_s;
    const DailyBandDerivation found = deriveDailyBand(snapshot(nodes, {}, 1), settings);
    // Only the path to the match is opened: "other" is a sibling off that path, and x matches
    // nothing although it is marked as expanded.
    EXPECT_EQ(poolIds(found), QStringList({u"top"_s, u">mid"_s, u">>deep"_s}));
    EXPECT_TRUE(found.poolLines[0].expanded);
    EXPECT_TRUE(found.poolLines[1].expanded);

    settings.poolQuery.clear();
    const DailyBandDerivation cleared = deriveDailyBand(snapshot(nodes, {}, 1), settings);
    EXPECT_EQ(poolIds(cleared), QStringList({u"top"_s, u"q"_s, u"x"_s}));
    // Opening by search is not kept in expandedIds, so clearing the query folds the tree back to
    // what the user had opened.
    EXPECT_FALSE(cleared.poolLines[0].expanded);
}

TEST_F(DayBand, SortingByDeadlineKeepsTasksWithoutOneLastBothWays)
{
    settings.fitsOnly = false;
    settings.sortKey = u"deadline"_s;
    Node early = task(u"early"_s, 10);
    early.deadline = testing::localAt(2025, 3, 20);
    Node late = task(u"late"_s, 10);
    late.deadline = testing::localAt(2025, 4, 20);
    const QList<Node> nodes {task(u"none"_s, 10), late, early};
    EXPECT_EQ(poolIds(deriveDailyBand(snapshot(nodes, {}, 1), settings)),
        QStringList({u"early"_s, u"late"_s, u"none"_s}));
    settings.sortDescending = true;
    // Descending order is not the ascending list reversed: only the tasks with a deadline change
    // places.
    EXPECT_EQ(poolIds(deriveDailyBand(snapshot(nodes, {}, 1), settings)),
        QStringList({u"late"_s, u"early"_s, u"none"_s}));

    settings.sortKey = u"effort"_s;
    settings.sortDescending = false;
    const QList<Node> efforts {task(u"m30"_s, 30), task(u"m10"_s, 10), task(u"m20"_s, 20)};
    EXPECT_EQ(poolIds(deriveDailyBand(snapshot(efforts, {}, 1), settings)),
        QStringList({u"m10"_s, u"m20"_s, u"m30"_s}));
}

TEST_F(DayBand, ScoreOrderPutsCriticalContainersFirst)
{
    settings.fitsOnly = false;
    Node starred = task(u"starred"_s, 10);
    starred.stars = 3;
    Node critical = task(u"critical"_s, 10);
    // A deadline already a day past makes the container critical, which ranks above the score the
    // stars give.
    critical.deadline = clock.now().addDays(-1);
    const QList<Node> nodes {task(u"plain"_s, 10), starred, critical};
    EXPECT_EQ(poolIds(deriveDailyBand(snapshot(nodes, {}, 1), settings)),
        QStringList({u"critical"_s, u"starred"_s, u"plain"_s}));
    // For the score, the undescending order means most urgent first, so this setting puts the
    // least urgent on top.
    settings.sortDescending = true;
    EXPECT_EQ(poolIds(deriveDailyBand(snapshot(nodes, {}, 1), settings)),
        QStringList({u"plain"_s, u"starred"_s, u"critical"_s}));
}

TEST_F(DayBand, InProgressOnlyNarrowsCandidatesAndSuggestions)
{
    Node started = task(u"started"_s, 10);
    // A start time is what sets this task apart from "idle"; both have the same estimate and would
    // fit.
    started.startedAt = clock.now().addDays(-1);
    DailyBandSnapshot s = snapshot({task(u"idle"_s, 10), started}, {}, 1);
    s.inProgressOnly = true;
    const DailyBandDerivation derived = deriveDailyBand(s, settings);
    ASSERT_EQ(derived.suggestions.size(), 1);
    EXPECT_EQ(derived.suggestions[0].node.id, u"started"_s);
    EXPECT_EQ(poolIds(derived), QStringList({u"started"_s}));
}

} // namespace
} // namespace kirt
