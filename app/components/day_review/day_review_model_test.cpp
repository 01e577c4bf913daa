/*
 * Checks the card's model and the note field's model against a real application state with a
 * temporary preference file and a clock the tests set. The fixture writes plans and logs straight
 * into the state's band store, and the tests then read the model's texts and rows or call its
 * actions and look at the state. The hour decides which day is due: with a plan in place, 18:30
 * makes today due and 10:00 makes an unclosed yesterday due. Two parameterised suites cover the
 * carry label and the timeline text.
 */
#include "day_review_model.h"
#include "day_review_note_model.h"

#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/daily_band_controller.h"
#include "globals/text_lookup.h"
#include "support/device_store.h"
#include "testing/moments.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Month and day are not padded, so 5 March 2025 gives "2025-3-5". The store keys are built from
// this form, and an ISO date would name a different entry.
QString stampOf(const QDate &day)
{
    return QString::number(day.year()) + u'-' + QString::number(day.month()) + u'-' + QString::number(day.day());
}

// A missing id records a failure but does not stop the test; the empty map then makes later
// lookups return defaults.
QVariantMap rowOf(const QVariantList &rows, const QString &id)
{
    for (const QVariant &row : rows) {
        if (row.toMap().value(u"id"_s).toString() == id)
            return row.toMap();
    }
    ADD_FAILURE() << "no row " << id.toStdString();
    return {};
}

// Keeps the order of the buttons, so a comparison of the list also checks their sequence.
QStringList actionLabels(const QVariantMap &row)
{
    QStringList labels;
    for (const QVariant &action : row.value(u"actions"_s).toList())
        labels.append(action.toMap().value(u"label"_s).toString());
    return labels;
}

// The review over the state of nobody signed in (no workspace, so a day never loads), in
// English, on Wednesday 5 March 2025 at 18:30, with the review due from 18:00.
class DayReviewCardModel : public ::testing::Test {
protected:
    // The members are built before this body runs, so the model starts on the process's own state
    // and is moved to the test's state here.
    DayReviewCardModel()
    {
        setSharedPrefs(&prefs);
        TextLookup::instance()->setGerman(false);
        state->setEnableDayReview(true);
        // Minutes since midnight: 18 × 60 = 1080, so the review starts at 18:00.
        state->setDayReviewMin(1080);
        model.setState(state.get());
    }
    // The language and the shared preferences are global to the process, so both are reset for the
    // next test. The pointer is cleared while prefs still exists, because members are destroyed
    // after this body.
    ~DayReviewCardModel() override
    {
        TextLookup::instance()->setGerman(true);
        setSharedPrefs(nullptr);
    }

    // Follows the test clock, so it has to be read again if a test moves the clock to another
    // date.
    QDate today() const { return clock.now().date(); }
    // Writes to the store directly, past the state's own planning methods. The model sees it
    // without a signal because it computes its values on each read.
    void planOn(const QDate &day, const QStringList &ids)
    {
        QList<DailyBandEntry> entries;
        for (const QString &id : ids) {
            DailyBandEntry entry;
            entry.id = id;
            entries.append(entry);
        }
        state->bandStore().plans.insert(DailyBandStore::planKey(prefix, u"none"_s, stampOf(day)), entries);
    }
    void logOn(const QDate &day, const QList<DayLogEntry> &log)
    {
        state->bandStore().logs.insert(DailyBandStore::logKey(prefix, u"none"_s, stampOf(day)), log);
    }
    // An added minute of 0 means the task was planned ahead of the day; 540 means it was added at
    // 09:00.
    static DayLogEntry logEntry(const QString &id, qint64 added, qint64 carried = 0)
    {
        DayLogEntry entry;
        entry.id = id;
        entry.addedMin = added;
        entry.carried = carried;
        return entry;
    }

    // Has to match the prefix the state uses with nobody signed in, or the plans and logs written
    // above would not be found.
    const QString prefix = u"u_anon_daily_band_"_s;
    // The order of these members matters: each is built after what it uses and destroyed before
    // it, so the file outlasts the store and the state outlasts the model.
    QTemporaryDir dir;
    DeviceStore prefs {dir.filePath(u"prefs.json"_s)};
    testing::TestClock clock {testing::localAt(2025, 3, 5, 18, 30)};
    AppMessenger messenger;
    std::unique_ptr<AppState> state = std::make_unique<AppState>(AppState::Services {.messenger = &messenger});
    DayReviewModel model;
};

// 18:30 is past the start of the review, but without a plan nothing is due, so only openToday()
// brings up the card.
TEST_F(DayReviewCardModel, NothingDueShowsTheLinkWhichOpensTodaysCard)
{
    EXPECT_FALSE(model.hasDay());
    model.openToday();
    ASSERT_TRUE(model.hasDay());
    EXPECT_EQ(model.day(), today());
    EXPECT_EQ(model.title(), u"Your day"_s);
    EXPECT_FALSE(model.past());
    EXPECT_TRUE(model.empty());
    EXPECT_EQ(model.minutesLine(), QString()) << "an empty day has no minutes line";
    EXPECT_EQ(model.timelineLine(), QString());
    model.hide();
    EXPECT_FALSE(model.hasDay());
}

TEST_F(DayReviewCardModel, YesterdayDueStepsForwardToTodayAndNoFurther)
{
    state->_nodes({testing::openTask(u"t1"_s, clock.now())});
    planOn(today().addDays(-1), {u"t1"_s});
    // At 10:00 today's review has not started yet, which leaves yesterday's plan as the one that
    // is due.
    clock.setNow(QDateTime(today(), QTime(10, 0)));
    ASSERT_EQ(state->dayReviewDue(), -1);
    EXPECT_EQ(model.day(), today().addDays(-1));
    EXPECT_EQ(model.title(), u"Yesterday"_s);
    EXPECT_TRUE(model.past());
    EXPECT_TRUE(model.nextEnabled());

    model.nextDay();
    EXPECT_EQ(model.day(), today());
    EXPECT_EQ(model.title(), u"Your day"_s);
    EXPECT_FALSE(model.nextEnabled());
    // The second step is refused by nextEnabled(), since the shown day is no longer in the past.
    model.nextDay();
    EXPECT_EQ(model.day(), today()) << "today's card has no day after it";
}

TEST_F(DayReviewCardModel, APreviousDayThatCannotLoadLeavesTheCardWhereItWas)
{
    // Without a workspace the day before cannot be loaded.
    model.openToday();
    model.previousDay();
    // Lets a pending load finish first; otherwise the day could look unchanged only because
    // nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.day(), today());
}

// Counts of 2 and 3 sit on either side of the warning limit, and 0 checks that the text is left
// out.
TEST_F(DayReviewCardModel, CarriedCountsTurnToAWarningFromThree)
{
    const QDateTime done = QDateTime(today(), QTime(11, 0));
    state->_nodes({testing::doneTask(u"twice"_s, done, 30), testing::doneTask(u"thrice"_s, done, 15),
        testing::doneTask(u"once"_s, done, 15)});
    planOn(today(), {u"twice"_s, u"thrice"_s, u"once"_s});
    logOn(today(), {logEntry(u"twice"_s, 0, 2), logEntry(u"thrice"_s, 0, 3), logEntry(u"once"_s, 0, 0)});
    model.openToday();

    const QVariantList rows = model.donePlannedRows();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rowOf(rows, u"twice"_s).value(u"carriedText"_s).toString(), u"moved 2×"_s);
    EXPECT_FALSE(rowOf(rows, u"twice"_s).value(u"carriedWarning"_s).toBool());
    EXPECT_EQ(rowOf(rows, u"thrice"_s).value(u"carriedText"_s).toString(), u"moved 3×"_s);
    EXPECT_TRUE(rowOf(rows, u"thrice"_s).value(u"carriedWarning"_s).toBool());
    EXPECT_EQ(rowOf(rows, u"once"_s).value(u"carriedText"_s).toString(), QString()) << "never carried, no count";
    // The three tasks took 30 + 15 + 15 = 60 minutes, and all of them were planned, so both sides
    // read 1 h.
    EXPECT_EQ(model.minutesLine(), u"1 h planned, 1 h done"_s);
    // All three entries have the added minute 0 and fall into one step, hence a single +3.
    EXPECT_EQ(model.timelineLine(), u"Planning: ahead +3"_s);
}

// The task was finished without being planned, so it lands among the extras with 0 planned
// minutes. The review is not empty, yet without a log there are no steps to join.
TEST_F(DayReviewCardModel, DoneTasksWithoutALogShowMinutesButNoTimeline)
{
    const QDateTime done = QDateTime(today(), QTime(11, 0));
    state->_nodes({testing::doneTask(u"d1"_s, done, 45)});
    model.openToday();
    ASSERT_FALSE(model.empty());
    EXPECT_EQ(model.doneBesidesRows().size(), 1);
    EXPECT_EQ(model.minutesLine(), u"0 min planned, 45 min done"_s);
    EXPECT_EQ(model.timelineLine(), QString());
}

// The offset counts days from today, 0 or -1, and the label is the expected text of the first
// button.
struct CarryLabelCase {
    const char *name;
    int dayOffset;
    const char *label;
};

class CarryLabel : public DayReviewCardModel, public ::testing::WithParamInterface<CarryLabelCase> { };

TEST_P(CarryLabel, NamesTheDayTheTaskGoesTo)
{
    const QDate day = today().addDays(GetParam().dayOffset);
    state->_nodes({testing::openTask(u"t1"_s, clock.now().addDays(-5))});
    planOn(day, {u"t1"_s});
    logOn(day, {logEntry(u"t1"_s, 0)});
    // Today is due only after 18:00, so its case uses 19:00; yesterday's uses 10:00, before
    // today's review starts.
    clock.setNow(QDateTime(today(), QTime(GetParam().dayOffset == 0 ? 19 : 10, 0)));
    // Nothing is opened by hand here, so this makes sure the due day is the one under test.
    ASSERT_EQ(model.day(), day);
    const QVariantMap row = rowOf(model.openRows(), u"t1"_s);
    EXPECT_EQ(row.value(u"stateText"_s).toString(), QString());
    EXPECT_EQ(actionLabels(row),
        (QStringList {QString::fromUtf8(GetParam().label), u"Back to backlog"_s, u"Done after all"_s}));
}

INSTANTIATE_TEST_SUITE_P(DayReviewCardModel, CarryLabel,
    ::testing::Values(CarryLabelCase {"Today", 0, "Plan for tomorrow"}, CarryLabelCase {"Yesterday", -1, "Plan for today"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(DayReviewCardModel, AnActedOnTaskShowsItsStateInsteadOfActions)
{
    state->_nodes({testing::openTask(u"carry"_s, clock.now().addDays(-5)), testing::openTask(u"park"_s, clock.now().addDays(-5)),
        testing::openTask(u"keep"_s, clock.now().addDays(-5))});
    const QDate yesterday = today().addDays(-1);
    planOn(yesterday, {u"carry"_s, u"park"_s, u"keep"_s});
    logOn(yesterday, {logEntry(u"carry"_s, 0), logEntry(u"park"_s, 0), logEntry(u"keep"_s, 0)});
    clock.setNow(QDateTime(today(), QTime(10, 0)));
    ASSERT_EQ(model.day(), yesterday);

    // The ids repeat the names of the kinds: the first argument is the action, the second the
    // task.
    model.act(u"carry"_s, u"carry"_s);
    model.act(u"park"_s, u"park"_s);
    // Read after both actions, because the row maps are copies that do not follow the state.
    const QVariantList rows = model.openRows();
    EXPECT_EQ(rowOf(rows, u"carry"_s).value(u"stateText"_s).toString(), u"Planned"_s);
    EXPECT_TRUE(rowOf(rows, u"carry"_s).value(u"actions"_s).toList().isEmpty());
    EXPECT_EQ(rowOf(rows, u"park"_s).value(u"stateText"_s).toString(), u"In backlog"_s);
    EXPECT_TRUE(rowOf(rows, u"park"_s).value(u"actions"_s).toList().isEmpty());
    // The untouched task shows that the actions reach only the row they name.
    EXPECT_EQ(actionLabels(rowOf(rows, u"keep"_s)).size(), 3);
    EXPECT_TRUE(state->dailyBandEntriesOf(today()).size() == 1 && state->dailyBandEntriesOf(today()).first().id == u"carry"_s)
        << "carried onto today";
    // The count starts at 0 in yesterday's log, and one carry makes it 1 in today's.
    EXPECT_EQ(dayLogEntryOf(state->dayLogOf(today()), u"carry"_s)->carried, 1);
    EXPECT_EQ(model.day(), yesterday) << "the card stays on the reviewed day";
}

// The task was planned for yesterday but finished today at 09:00, so yesterday's review still
// lists it as open, with a state text in place of buttons.
TEST_F(DayReviewCardModel, ATaskCompletedElsewhereReadsCompleted)
{
    Node late = testing::doneTask(u"late"_s, QDateTime(today(), QTime(9, 0)));
    state->_nodes({late});
    const QDate yesterday = today().addDays(-1);
    planOn(yesterday, {u"late"_s});
    logOn(yesterday, {logEntry(u"late"_s, 0)});
    clock.setNow(QDateTime(today(), QTime(10, 0)));
    ASSERT_EQ(model.day(), yesterday);
    const QVariantMap row = rowOf(model.openRows(), u"late"_s);
    EXPECT_EQ(row.value(u"stateText"_s).toString(), u"Completed"_s);
    EXPECT_TRUE(row.value(u"actions"_s).toList().isEmpty());
}

TEST_F(DayReviewCardModel, ClosingHidesTheCardAndReopeningTheReviewShowsItClosed)
{
    state->_nodes({testing::openTask(u"t1"_s, clock.now())});
    planOn(today(), {u"t1"_s});
    // The plan makes today due at 18:30, so the card is there without openToday().
    ASSERT_EQ(model.day(), today());
    EXPECT_FALSE(model.closed());
    model.closeDay();
    EXPECT_TRUE(state->dayReviewedAt(today()).has_value());
    EXPECT_FALSE(model.hasDay());

    // Closing dismissed the card, so it has to be opened by hand before its closed state can be
    // read.
    model.openToday();
    EXPECT_TRUE(model.closed());
    model.reopen();
    EXPECT_FALSE(model.closed());
    EXPECT_EQ(model.day(), today()) << "reopening leaves the card in place";
}

// The task has a log entry but is no longer in a plan, which puts it in the rescheduled section.
// Minute 540 is 09:00, when it was added, and 600 is 10:00, when it was removed.
TEST_F(DayReviewCardModel, TheRescheduledSectionCountsItsTasks)
{
    state->_nodes({testing::openTask(u"gone"_s, clock.now().addDays(-5))});
    DayLogEntry removed = logEntry(u"gone"_s, 540);
    removed.removedMin = 600;
    logOn(today(), {removed});
    model.openToday();
    EXPECT_EQ(model.rescheduledRows().size(), 1);
    EXPECT_EQ(model.rescheduledTitle(), u"Rescheduled (1)"_s);
    EXPECT_EQ(model.timelineLine(), u"Planning: 09:00 +1 · 10:00 \u22121"_s);
}

struct TimelineCase {
    const char *name;
    QList<DayReviewStep> steps;
    const char *english;
};

// Tests a free function, so it needs neither the state nor the clock of the card's fixture.
class TimelineText : public ::testing::TestWithParam<TimelineCase> { };

TEST_P(TimelineText, JoinsTheStepsWithSigns)
{
    EXPECT_EQ(dayReviewTimelineText(GetParam().steps, false), QString::fromUtf8(GetParam().english));
}

// Each step is minute, added, removed: {630, 0, 1} is 10:30 with one removal, and the 0 for added
// leaves out the plus part.
INSTANTIATE_TEST_SUITE_P(DayReview, TimelineText,
    ::testing::Values(TimelineCase {"Nothing", {}, ""}, TimelineCase {"OnlyARemoval", {{630, 0, 1}}, "10:30 −1"},
        TimelineCase {"AheadAndDuringTheDay", {{0, 3, 0}, {555, 1, 1}, {840, 0, 2}}, "ahead +3 · 09:15 +1 −1 · 14:00 −2"}),
    [](const auto &info) { return std::string(info.param.name); });

// The note field's model over the same state.
class DayNoteModel : public DayReviewCardModel {
protected:
    DayNoteModel() { note->setState(state.get()); }
    // Destroying the note model saves its text, so it goes while the base fixture's state and
    // preferences are still in place.
    ~DayNoteModel() override { note.reset(); }

    std::unique_ptr<DayReviewNoteModel> note = std::make_unique<DayReviewNoteModel>();
};

TEST_F(DayNoteModel, SavesATrimmedChangeOnLeavingAndNothingElse)
{
    note->setDay(today());
    note->takeFromState();
    note->setFocused(true);
    note->setText(u"   "_s);
    note->setFocused(false);
    // Trimmed, the spaces equal the empty stored note, so leaving the field writes nothing.
    EXPECT_EQ(state->dayNoteOf(today()), std::nullopt) << "spaces only change nothing";

    note->setFocused(true);
    note->setText(u"  Good day  "_s);
    note->setFocused(false);
    EXPECT_EQ(state->dayNoteOf(today()), u"Good day"_s);
    // Gives the state's change time to reach the field, which then takes over the trimmed text
    // because it has no focus.
    QCoreApplication::processEvents();
    EXPECT_EQ(note->text(), u"Good day"_s) << "the field shows the state's trimmed text";

    note->setFocused(true);
    note->setText(QString());
    note->setFocused(false);
    EXPECT_EQ(state->dayNoteOf(today()), std::nullopt) << "a cleared field removes the note";
}

TEST_F(DayNoteModel, TypedTextGoesToItsOwnDayWhenTheCardMoves)
{
    testing::runTask(state->setDayNote(today().addDays(-1), u"Yesterday's"_s));
    note->setDay(today());
    note->takeFromState();
    note->setFocused(true);
    note->setText(u"Today's"_s);
    // The day changes while the field still has focus, so the save has to come from setDay()
    // itself, under the old day.
    note->setDay(today().addDays(-1));
    EXPECT_EQ(state->dayNoteOf(today()), u"Today's"_s);
    EXPECT_EQ(note->text(), u"Yesterday's"_s);
}

TEST_F(DayNoteModel, ANoteFromElsewhereWaitsUntilTheFieldIsLeft)
{
    note->setDay(today());
    note->takeFromState();
    note->setFocused(true);
    note->setText(u"typing"_s);
    // The field has focus, so the change from the state must not replace what is being typed.
    testing::runTask(state->setDayNote(today(), u"from elsewhere"_s));
    QCoreApplication::processEvents();
    EXPECT_EQ(note->text(), u"typing"_s);
}

TEST_F(DayNoteModel, TheLengthIsCappedAndTheFieldGoingAwayKeepsTheNote)
{
    note->setDay(today());
    note->takeFromState();
    note->setFocused(true);
    // One character over the limit, so exactly one is cut off.
    note->setText(QString(DayReviewNoteModel::noteMaxLength + 1, u'x'));
    EXPECT_EQ(note->text().size(), DayReviewNoteModel::noteMaxLength);
    note->setText(u"kept"_s);
    // The field never loses focus here, so only the destructor can have saved the text.
    note.reset();
    EXPECT_EQ(state->dayNoteOf(today()), u"kept"_s);
}

} // namespace
} // namespace kirt
