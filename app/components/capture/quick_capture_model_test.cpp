/*
 * Drives the capture window, the shorthand colouring and the goal chip through their public
 * interfaces, over a small board with the clock held at a Monday morning. The fixture fills the
 * board before it attaches the model and starts it, and signal spies then record what the model
 * sends out. Captured nodes are read back from the emitted rows, so the row format is exercised as
 * well. Tests look at the results directly after a call, since the scripted picker answers at
 * once. Cases that need a clean window build their own model on the same board.
 */
#include "quick_capture_goal_chip_model.h"
#include "quick_capture_model.h"
#include "quick_capture_text_controller.h"

#include "components/dialogs/completion_asker.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "globals/text_lookup.h"
#include "globals/theme_tokens.h"
#include "models/project.h"
#include "models/tag.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// Monday, 4 May 2026.
const QDateTime monday(QDate(2026, 5, 4), QTime(9, 30));

// Stands in for the date picker: it answers without a dialog and notes what it was asked. The
// other questions answer with nothing, as if dismissed.
class ScriptedAsker : public CompletionAsker {
public:
    // Empty plays a cancelled picker, which is how each test begins.
    std::optional<QDate> pickedDate;
    // One entry for each time the picker was opened, in order.
    QList<WorkOnPickRange> ranges;
    QCoro::Task<std::optional<bool>> ask(YesNoQuestion) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) override
    {
        ranges.append(range);
        co_return pickedDate;
    }
};

// Projects share one colour unless a test gives another, so a test that tells them apart by colour
// has to set it.
Project project(const QString &id, const QString &name, const QString &color = u"#22AA55"_s)
{
    Project p;
    p.id = id;
    p.name = name;
    p.color = color;
    return p;
}

// Builds on an open task and turns it into a goal. A status other than "open" makes a goal that
// the lists of open goals leave out.
Node goal(const QString &id, const QString &title, const QString &status = u"open"_s)
{
    Node node = testing::openTask(id, monday);
    testing::setKind(node, u"goal"_s);
    node.title = title;
    node.status = status;
    return node;
}

// A window over a board with projects Work and Home, the tag "errand" and the open goals
// Launch and Fitness.
class QuickCapture : public ::testing::Test {
protected:
    QuickCapture()
    {
        // Language and theme live in shared instances, so they are set here rather than left as an
        // earlier test had them; the expected labels are English.
        TextLookup::instance()->setGerman(false);
        ThemeTokens::instance()->setDarkMode(false);
        // Work gets a colour of its own, which lets the colouring test see whether a word took
        // Home's colour or its own.
        testing::runTask(state.addProject(project(u"p-work"_s, u"Work"_s, u"#AA2233"_s)));
        testing::runTask(state.addProject(project(u"p-home"_s, u"Home"_s)));
        errand = testing::runTask(state.createTag(u"errand"_s))->id;
        state._nodes({goal(u"g-launch"_s, u"Launch day"_s), goal(u"g-fit"_s, u"Fitness"_s)});
        // The board has to be in place before start, which reads its project filter and parses
        // against it.
        model.setState(&state);
        model.setAsker(&asker);
        // The typed empty value selects the overload that takes a node rather than the one that
        // takes a row.
        model.start(std::optional<Node>());
    }

    // Each captured node, read back from its row.
    QList<Node> captured() const
    {
        QList<Node> nodes;
        for (const QList<QVariant> &args : created)
            nodes.append(Node::fromJson(args.first().toJsonObject()));
        return nodes;
    }
    // setText parses before it returns, so the submit that follows sees exactly this line.
    void enter(const QString &line, bool closeAfter = false)
    {
        model.setText(line);
        model.submit(closeAfter);
    }

    // The order of these members matters: the clock is set before the rest is built, the messenger
    // exists before the state that takes its address, and the model before the spies on it.
    // Destruction runs the other way, so the model goes before its board.
    testing::TestClock clock {monday};
    QString errand;
    AppMessenger messenger;
    AppState state {{.messenger = &messenger}};
    ScriptedAsker asker;
    QuickCaptureModel model;
    QSignalSpy created {&model, &QuickCaptureModel::created};
    QSignalSpy closes {&model, &QuickCaptureModel::closeRequested};
    QSignalSpy focus {&model, &QuickCaptureModel::focusInputRequested};
};

// One line with a project, an unknown tag and stars gives a complete node. Fields the line does
// not mention are checked too, since the values they fall back to are part of the result.
TEST_F(QuickCapture, ALineWithProjectNewTagAndStarsBecomesOneTaskAndMakesTheTag)
{
    enter(u"Call Anna /Work #urgent !!"_s);
    ASSERT_EQ(created.count(), 1);
    const Node node = captured().first();
    // The id is the clock's milliseconds followed by the number of captures made before, here 0.
    EXPECT_EQ(node.id, u"node-%1-0"_s.arg(monday.toMSecsSinceEpoch()));
    EXPECT_EQ(node.title, u"Call Anna"_s);
    EXPECT_EQ(node.kind, u"task"_s);
    EXPECT_EQ(node.facets, QStringList {u"task"_s});
    EXPECT_EQ(node.status, u"open"_s);
    EXPECT_EQ(node.projectId, u"p-work"_s);
    EXPECT_EQ(node.project, u"Work"_s);
    EXPECT_EQ(node.stars, 2);
    // Neither typed nor chosen: 30 minutes is what a fresh set of choices starts with.
    EXPECT_EQ(node.estimateMin, 30);
    EXPECT_FALSE(node.dueDate);
    EXPECT_FALSE(node.parentId);
    EXPECT_FALSE(node.goalId);
    EXPECT_EQ(node.recurrenceInterval, 1);
    EXPECT_EQ(node.recurrenceAnchor, u"due_date"_s);
    EXPECT_EQ(node.createdAt, monday);
    const std::optional<Tag> urgent = state.getTagByName(u"urgent"_s);
    ASSERT_TRUE(urgent);
    EXPECT_EQ(urgent->icon, u"hash"_s);
    // The tag did not exist before the line was entered, so the node can only carry its id if the
    // capture waited for the tag.
    EXPECT_EQ(node.tagIds, QStringList {urgent->id});

    EXPECT_EQ(model.text(), QString()) << "the input is cleared for the next line";
    EXPECT_EQ(model.count(), 1);
    EXPECT_EQ(closes.count(), 0) << "Enter keeps the window open";
}

// Fills in as much as possible for the first capture, then checks what the second and third
// inherit: the project and the goal link, and nothing else.
TEST_F(QuickCapture, CapturesInARowAreNumberedAndKeepOnlyProjectAndGoalLink)
{
    // Nothing to capture right after opening: Enter only gives the input its focus back.
    enter(u"   "_s);
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(closes.count(), 0);
    EXPECT_EQ(focus.count(), 1);

    // "Launch" is enough for the goal "Launch day", because no other open goal matches it.
    model.setText(u"Draft the plan +Launch"_s);
    model.chooseProject(u"p-home"_s);
    model.chooseStars(3);
    model.chooseEffort(90);
    model.pickDate(u"tomorrow"_s);
    model.showDetailsField();
    model.setDetails(u"  with numbers  "_s);
    model.submit(false);
    model.setText(u"Review it #errand"_s);
    // The second line names neither project nor goal. The project came from a chip and the goal
    // from a typed word, and both carry over.
    EXPECT_EQ(model.projectId(), u"p-home"_s);
    EXPECT_EQ(model.goalId(), u"g-launch"_s);
    EXPECT_EQ(model.stars(), 0);
    // The 90 minutes of the first capture are gone and the starting value of 30 is back.
    EXPECT_EQ(model.estimateMin(), 30);
    EXPECT_FALSE(model.hasDate());
    EXPECT_FALSE(model.showDetails());
    EXPECT_EQ(model.details(), QString());
    model.submit(false);
    enter(u"Send it"_s);

    const QList<Node> nodes = captured();
    ASSERT_EQ(nodes.size(), 3);
    const QString stamp = QString::number(monday.toMSecsSinceEpoch());
    EXPECT_EQ(nodes[0].id, u"node-"_s + stamp + u"-0"_s);
    // The test clock stands still, so the time part is the same in all three ids and only the
    // count tells them apart.
    EXPECT_EQ(nodes[1].id, u"node-"_s + stamp + u"-1"_s);
    EXPECT_EQ(nodes[2].id, u"node-"_s + stamp + u"-2"_s);
    EXPECT_EQ(nodes[0].stars, 3);
    EXPECT_EQ(nodes[0].estimateMin, 90);
    // Tomorrow, seen from Monday 4 May, is 5 May, stored as local midnight without the hour of the
    // capture.
    EXPECT_EQ(nodes[0].dueDate, QDateTime(QDate(2026, 5, 5), QTime(0, 0)));
    // The blanks around the typed details are trimmed away in the node.
    EXPECT_EQ(nodes[0].body, u"with numbers"_s);
    EXPECT_EQ(nodes[1].tagIds, QStringList {errand});
    // The tag typed in the second line does not pass on to the third.
    EXPECT_EQ(nodes[2].tagIds, QStringList());
    for (const Node &node : nodes) {
        EXPECT_EQ(node.projectId, u"p-home"_s) << node.title.toStdString();
        EXPECT_EQ(node.goalId, u"g-launch"_s) << node.title.toStdString();
    }
    EXPECT_FALSE(nodes[1].body);
    EXPECT_EQ(nodes[1].stars, 0);
    EXPECT_EQ(nodes[1].estimateMin, 30);

    // After a capture, Enter on an empty line closes the window; so does Ctrl+Enter at once.
    enter(QString());
    EXPECT_EQ(closes.count(), 1);
    EXPECT_EQ(created.count(), 3);
}

// Ctrl+Enter closes the window whether or not there was something to capture.
TEST_F(QuickCapture, CtrlEnterCapturesAndClosesAndAnEmptyCtrlEnterOnlyCloses)
{
    enter(u"Water plants"_s, true);
    EXPECT_EQ(created.count(), 1);
    EXPECT_EQ(closes.count(), 1);

    // A new window has captured nothing, so here it is the closing key alone, not the count, that
    // makes an empty line close it.
    QuickCaptureModel fresh;
    fresh.setState(&state);
    fresh.start(std::optional<Node>());
    QSignalSpy freshCloses(&fresh, &QuickCaptureModel::closeRequested);
    QSignalSpy freshCreated(&fresh, &QuickCaptureModel::created);
    fresh.submit(true);
    EXPECT_EQ(freshCloses.count(), 1);
    EXPECT_EQ(freshCreated.count(), 0);
    // Closed, nothing more is captured.
    fresh.setText(u"Late line"_s);
    // The line has a title this time, so only the closed state can hold the capture back.
    fresh.submit(false);
    EXPECT_EQ(freshCreated.count(), 0);
}

// One chip tried on one typed line: what is typed, which chip is used, how the line reads
// afterwards and what the captured node must hold.
struct OverrideCase {
    const char *name;
    QString line;
    std::function<void(QuickCaptureModel &)> choose;
    // Ends with a blank where shorthand was stripped, and equals the typed line where there was
    // none to strip.
    QString lineAfter;
    std::function<void(const QuickCaptureModel &, const Node &)> check;
};

// Tries each chip against typed shorthand of its own kind, at the start of the line, at its end
// and glued to a title word. The task case has nothing to strip and shows that the line then stays
// untouched.
TEST_F(QuickCapture, AChipChoiceRemovesTheTypedShorthandOfItsKindAndWins)
{
    const QList<OverrideCase> cases {
        {"project chip", u"Call Anna /Work"_s, [](QuickCaptureModel &m) { m.chooseProject(u"p-home"_s); },
            u"Call Anna "_s, [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.projectId, u"p-home"_s); }},
        {"no project", u"/Work Call Anna"_s, [](QuickCaptureModel &m) { m.chooseProject(QString()); },
            u"Call Anna "_s, [](const QuickCaptureModel &, const Node &n) { EXPECT_FALSE(n.projectId); }},
        {"kind chip on a goal prefix", u"goal: Plan the year"_s, [](QuickCaptureModel &m) { m.toggleKind(); },
            u"Plan the year "_s, [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.kind, u"task"_s); }},
        {"kind chip on a glued prefix", u"ziel:Marathon"_s, [](QuickCaptureModel &m) { m.toggleKind(); },
            u"Marathon "_s, [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.kind, u"task"_s); }},
        {"kind chip on a task", u"Plan the year"_s, [](QuickCaptureModel &m) { m.toggleKind(); },
            u"Plan the year"_s, [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.kind, u"goal"_s); }},
        {"no effort", u"Call Anna 90m"_s, [](QuickCaptureModel &m) { m.chooseEffort(0); }, u"Call Anna "_s,
            [](const QuickCaptureModel &, const Node &n) { EXPECT_FALSE(n.estimateMin); }},
        {"effort", u"Call Anna 2h"_s, [](QuickCaptureModel &m) { m.chooseEffort(15); }, u"Call Anna "_s,
            [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.estimateMin, 15); }},
        {"stars", u"!!! Call Anna"_s, [](QuickCaptureModel &m) { m.chooseStars(1); }, u"Call Anna "_s,
            [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.stars, 1); }},
        {"goal link", u"Call Anna +Launch"_s, [](QuickCaptureModel &m) { m.chooseGoal(u"g-fit"_s); }, u"Call Anna "_s,
            [](const QuickCaptureModel &, const Node &n) { EXPECT_EQ(n.goalId, u"g-fit"_s); }},
        {"no goal", u"Call Anna +Launch"_s, [](QuickCaptureModel &m) { m.chooseGoal(QString()); }, u"Call Anna "_s,
            [](const QuickCaptureModel &, const Node &n) { EXPECT_FALSE(n.goalId); }},
        {"date keeps the deadline", u"Call Anna morgen bis fr"_s, [](QuickCaptureModel &m) { m.pickDate(u"today"_s); },
            u"Call Anna bis fr "_s, [](const QuickCaptureModel &, const Node &n) {
                // "morgen" meant 5 May, but the chip chose today, the 4th.
                EXPECT_EQ(n.dueDate, QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
                // "bis fr" is of another kind than the date, so it stays in the line and still
                // gives Friday 8 May.
                EXPECT_EQ(n.deadline, QDateTime(QDate(2026, 5, 8), QTime(0, 0)));
            }},
    };
    for (const OverrideCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A window for each case, so that the choices kept after one capture do not leak into the
        // next case.
        QuickCaptureModel window;
        window.setState(&state);
        window.start(std::optional<Node>());
        QSignalSpy replaced(&window, &QuickCaptureModel::inputReplaced);
        QSignalSpy made(&window, &QuickCaptureModel::created);
        window.setText(c.line);
        c.choose(window);
        EXPECT_EQ(window.text(), c.lineAfter);
        // Without a rewrite inputReplaced is not sent, and last() on the empty spy would have
        // nothing to return.
        if (c.lineAfter != c.line)
            EXPECT_EQ(replaced.last().first().toString(), c.lineAfter) << "the input shows the stripped line";
        window.submit(false);
        ASSERT_EQ(made.count(), 1);
        c.check(window, Node::fromJson(made.first().first().toJsonObject()));
    }
}

// Choices made by chip stay stored beneath typed shorthand and show again when that shorthand is
// deleted.
TEST_F(QuickCapture, TypedShorthandWinsOverChipsUntilAChipStripsIt)
{
    model.chooseStars(1);
    model.chooseEffort(45);
    model.setText(u"Fix roof !!! 2h /Work"_s);
    // Three stars are typed against one chosen, and "2h" gives 120 minutes against the chosen 45.
    EXPECT_EQ(model.stars(), 3);
    EXPECT_EQ(model.estimateMin(), 120);
    EXPECT_EQ(model.effortLabel(), u"2 h"_s);
    EXPECT_EQ(model.projectId(), u"p-work"_s);
    model.setText(u"Fix roof"_s);
    // With the shorthand gone from the line, the chips' values return without being chosen again.
    EXPECT_EQ(model.stars(), 1);
    EXPECT_EQ(model.estimateMin(), 45);
    model.chooseEffort(0);
    EXPECT_EQ(model.effortLabel(), u"Effort"_s);
}

// Checks the rule for each date word directly first, then the same words through the window's
// menu.
TEST_F(QuickCapture, NextWeekIsTheComingMondayAndAFullWeekAheadOnAMonday)
{
    struct Case {
        QDate today;
        QString choice;
        std::optional<QDate> expected;
    };
    // Next week from Monday the 4th is seven days on, from Wednesday the 6th five days and from
    // Sunday the 10th only one; all three land on 11 May. The last day of December checks the step
    // into a new year.
    const QList<Case> cases {
        {QDate(2026, 5, 4), u"next_week"_s, QDate(2026, 5, 11)},
        {QDate(2026, 5, 6), u"next_week"_s, QDate(2026, 5, 11)},
        {QDate(2026, 5, 10), u"next_week"_s, QDate(2026, 5, 11)},
        {QDate(2026, 5, 6), u"today"_s, QDate(2026, 5, 6)},
        {QDate(2026, 5, 6), u"tomorrow"_s, QDate(2026, 5, 7)},
        {QDate(2026, 12, 31), u"tomorrow"_s, QDate(2027, 1, 1)},
        {QDate(2026, 5, 6), u"none"_s, std::nullopt},
    };
    for (const Case &c : cases) {
        // The late hour of 23:10 shows that the result is a calendar day at midnight and not a
        // span of hours added to now.
        const std::optional<QDateTime> got = quickCaptureDateChoice(c.choice, QDateTime(c.today, QTime(23, 10)));
        const std::optional<QDateTime> expected
            = c.expected ? std::optional<QDateTime>(QDateTime(*c.expected, QTime(0, 0))) : std::nullopt;
        EXPECT_EQ(got, expected) << c.choice.toStdString() << " on " << c.today.toString().toStdString();
    }

    // Through the window, on this Monday, and the date menu that follows the date.
    EXPECT_EQ(model.dateMenu().size(), 4);
    EXPECT_EQ(model.dateLabel(), u"Date"_s);
    model.pickDate(u"next_week"_s);
    EXPECT_EQ(model.values().dueDate, QDateTime(QDate(2026, 5, 11), QTime(0, 0)));
    EXPECT_TRUE(model.hasDate());
    // Four entries grow to five because the entry that clears the date appears only while there is
    // one.
    EXPECT_EQ(model.dateMenu().size(), 5);
    EXPECT_EQ(model.dateMenu().last().toMap().value(u"value"_s), u"none"_s);
    model.pickDate(u"none"_s);
    EXPECT_FALSE(model.hasDate());
}

// The first request is cancelled and must leave the line and its date alone; the second returns a
// date, which replaces the typed one.
TEST_F(QuickCapture, PickingADateAsksThePickerAndACancelChangesNothing)
{
    model.setText(u"Call Anna morgen"_s);
    model.pickDate(u"pick"_s);
    ASSERT_EQ(asker.ranges.size(), 1);
    // The range opens 365 days before today.
    EXPECT_EQ(asker.ranges[0].first, QDate(2025, 5, 4));
    // The line says "morgen", yet the picker starts on today: only a date chosen by chip or draft
    // moves its start.
    EXPECT_EQ(asker.ranges[0].start, QDate(2026, 5, 4));
    // Today plus 730 days. Two calendar years would reach 4 May, but 29 February 2028 lies in
    // between, so the range ends a day earlier.
    EXPECT_EQ(asker.ranges[0].last, QDate(2028, 5, 3));
    EXPECT_EQ(model.text(), u"Call Anna morgen"_s) << "a cancelled picker leaves the typed date";
    EXPECT_EQ(model.values().dueDate, QDateTime(QDate(2026, 5, 5), QTime(0, 0)));

    asker.pickedDate = QDate(2026, 6, 1);
    model.pickDate(u"pick"_s);
    // The typed "morgen" would outrank the picked date, so it has been stripped from the line.
    EXPECT_EQ(model.text(), u"Call Anna "_s);
    EXPECT_EQ(model.values().dueDate, QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    model.pickDate(u"pick"_s);
    EXPECT_EQ(asker.ranges.last().start, QDate(2026, 6, 1)) << "the picker starts on the chosen date";
}

// Goes through projects, tags and goals in turn. The board needs several items with the same
// beginning for each, as a word with a single match is resolved rather than completed.
TEST_F(QuickCapture, SuggestionsShowAtMostSixOfOneKindAndTabTakesTheFirst)
{
    // Eight projects begin with "Proj", two more than the list may show.
    for (int i = 1; i <= 8; ++i)
        testing::runTask(state.addProject(project(u"p-%1"_s.arg(i), u"Proj %1"_s.arg(i))));
    // A word that names one item alone is read at once; suggestions are for the ambiguous.
    const QString urgent = testing::runTask(state.createTag(u"urgent"_s))->id;
    // Makes "ur" ambiguous next to "urgent".
    testing::runTask(state.createTag(u"urban"_s));
    state._nodes({goal(u"g-launch"_s, u"Launch day"_s), goal(u"g-party"_s, u"Launch party"_s)});
    model.setState(&state);

    model.setText(u"Call Anna /pro"_s);
    EXPECT_EQ(model.projectMatches().size(), 6);
    EXPECT_TRUE(model.tagMatches().isEmpty());
    EXPECT_TRUE(model.goalMatches().isEmpty());
    EXPECT_EQ(model.projectSuggestions().first().toMap().value(u"name"_s), u"Proj 1"_s);
    EXPECT_TRUE(model.pickFirstSuggestion());
    EXPECT_EQ(model.text(), u"Call Anna /Proj1 "_s) << "the name goes in without its blanks";
    // The completed word has to lead back to the very project that was picked, even though its
    // name lost the blank.
    EXPECT_EQ(model.projectId(), u"p-1"_s);
    EXPECT_FALSE(model.hasSuggestions());
    EXPECT_FALSE(model.pickFirstSuggestion()) << "Tab does nothing without suggestions";

    model.setText(u"Call Anna #ur now"_s);
    EXPECT_FALSE(model.hasSuggestions()) << "only the last word is completed";
    model.setText(u"Call Anna #ur"_s);
    ASSERT_EQ(model.tagMatches().size(), 2);
    EXPECT_TRUE(model.projectMatches().isEmpty());
    model.pickTagSuggestion(urgent);
    EXPECT_EQ(model.text(), u"Call Anna #urgent "_s);
    // Picked by id, not by position, and the completed word is read as the existing tag, not as a
    // new one.
    EXPECT_EQ(model.parsed().tagIds, QStringList {urgent});

    model.setText(u"Call Anna +lau"_s);
    ASSERT_EQ(model.goalMatches().size(), 2);
    model.pickFirstSuggestion();
    EXPECT_EQ(model.text(), u"Call Anna +Launchday "_s);
    EXPECT_EQ(model.goalId(), u"g-launch"_s);

    // The last word is replaced as a whole and a blank is added for the next one.
    EXPECT_EQ(completeQuickCaptureLine(u"/wo"_s, u'/', u"Work Stuff"_s), u"/WorkStuff "_s);
    // The blanks at the end are dropped before the last word is replaced, the tab further in
    // stays, and the prefix passed in decides, not the "/" that was typed.
    EXPECT_EQ(completeQuickCaptureLine(u"a\tb /x  "_s, u'#', u"y"_s), u"a\tb #y "_s);
}

// A form draft brings fields that the capture window has no chip for, and they must come through
// to the node. Both rounds use the same draft; only the second types a deadline in the line.
TEST_F(QuickCapture, ADraftFromTheFormPassesItsScheduleUnlessTheLineTypesADeadline)
{
    Node draft = testing::openTask(u"draft"_s, monday);
    draft.title = u"Plan trip"_s;
    draft.body = u"Pack light"_s;
    draft.deadline = QDateTime(QDate(2026, 6, 30), QTime(0, 0));
    draft.deadlineTime = u"17:00"_s;
    draft.reminderDays = 3;
    draft.recurrenceFreq = u"weekly"_s;
    draft.recurrenceInterval = 2;
    draft.recurrenceAnchor = u"completion"_s;
    draft.recurrenceUntil = QDateTime(QDate(2026, 12, 31), QTime(0, 0));
    draft.hardStart = true;
    draft.projectId = u"p-work"_s;
    draft.tagIds = {errand};
    draft.stars = 2;
    // Left empty on purpose, to tell a copied empty effort from the 30 minutes of a fresh window.
    draft.estimateMin = std::nullopt;
    draft.dueDate = QDateTime(QDate(2026, 6, 2), QTime(0, 0));

    for (const bool typedDeadline : {false, true}) {
        SCOPED_TRACE(typedDeadline ? "typed deadline" : "draft deadline");
        QuickCaptureModel window;
        window.setState(&state);
        // Attached before start, so a node sent out while the window opens would be counted as
        // well.
        QSignalSpy made(&window, &QuickCaptureModel::created);
        window.start(draft.toJson());
        EXPECT_EQ(window.text(), u"Plan trip "_s);
        EXPECT_TRUE(window.showDetails());
        EXPECT_EQ(window.details(), u"Pack light"_s);
        EXPECT_EQ(window.estimateMin(), 0) << "the draft's empty effort stays empty";
        if (typedDeadline)
            window.setText(u"Plan trip bis fr"_s);
        window.submit(false);
        ASSERT_EQ(made.count(), 1);
        const Node node = Node::fromJson(made.first().first().toJsonObject());
        EXPECT_EQ(node.title, u"Plan trip"_s);
        EXPECT_EQ(node.body, u"Pack light"_s);
        // "bis fr" means Friday 8 May and replaces the draft's 30 June; the repetition and
        // reminder fields below keep the draft's values in both rounds.
        EXPECT_EQ(node.deadline, typedDeadline ? QDateTime(QDate(2026, 5, 8), QTime(0, 0)) : *draft.deadline);
        EXPECT_FALSE(node.deadlineTime) << "the deadline time is not carried over";
        EXPECT_EQ(node.reminderDays, 3);
        EXPECT_EQ(node.recurrenceFreq, u"weekly"_s);
        EXPECT_EQ(node.recurrenceInterval, 2);
        EXPECT_EQ(node.recurrenceAnchor, u"completion"_s);
        EXPECT_EQ(node.recurrenceUntil, draft.recurrenceUntil);
        EXPECT_TRUE(node.hardStart);
        EXPECT_EQ(node.projectId, u"p-work"_s);
        EXPECT_EQ(node.tagIds, QStringList {errand});
        EXPECT_EQ(node.stars, 2);
        EXPECT_FALSE(node.estimateMin);
        EXPECT_EQ(node.dueDate, draft.dueDate);
        // "draft" is only the id of the hand-over; the captured node gets one of its own.
        EXPECT_NE(node.id, u"draft"_s);

        // The draft is used up by the first capture.
        window.setText(u"Next one"_s);
        window.submit(false);
        // Same window, next line: the deadline, fixed start, reminder and tags of the draft must
        // not stick to it.
        const Node next = Node::fromJson(made.last().first().toJsonObject());
        EXPECT_FALSE(next.deadline);
        EXPECT_FALSE(next.hardStart);
        EXPECT_FALSE(next.reminderDays);
        EXPECT_TRUE(next.tagIds.isEmpty());
    }
}

// A goal cannot be linked to another goal, whether the link comes from the draft or from the line,
// while the measuring fields of the draft are kept.
TEST_F(QuickCapture, AGoalCaptureHasNoGoalLinkAndKeepsTheDraftsGoalFields)
{
    Node draft = goal(u"draft"_s, u"Run a marathon"_s);
    draft.goalStart = QDateTime(QDate(2026, 6, 1), QTime(0, 0));
    draft.goalEnd = QDateTime(QDate(2026, 10, 1), QTime(0, 0));
    draft.goalMode = u"metric"_s;
    draft.goalTarget = 42.0;
    draft.goalUnit = u"km"_s;
    // A link the capture has to ignore because the draft is a goal itself.
    draft.goalId = u"g-fit"_s;
    model.start(draft.toJson());
    EXPECT_TRUE(model.isGoal());
    model.setText(u"Run a marathon +Launch"_s);
    // Two sources name a goal here, the draft and the typed "+Launch", and neither may show.
    EXPECT_EQ(model.goalId(), QString());
    model.submit(false);
    ASSERT_EQ(created.count(), 1);
    const Node node = captured().first();
    EXPECT_EQ(node.kind, u"goal"_s);
    EXPECT_EQ(node.facets, QStringList {u"goal"_s});
    EXPECT_FALSE(node.goalId);
    EXPECT_EQ(node.goalStart, draft.goalStart);
    EXPECT_EQ(node.goalEnd, draft.goalEnd);
    EXPECT_EQ(node.goalMode, u"metric"_s);
    EXPECT_EQ(node.goalTarget, 42.0);
    EXPECT_EQ(node.goalUnit, u"km"_s);

    // A typed prefix makes a goal, and a task never takes goal fields.
    enter(u"goal: Learn Spanish"_s);
    EXPECT_EQ(captured().last().kind, u"goal"_s);
    EXPECT_EQ(captured().last().title, u"Learn Spanish"_s);
    // The earlier draft had a target of 42; this second capture in the same window shows that it
    // was let go.
    EXPECT_FALSE(captured().last().goalTarget) << "no draft, no goal fields";
}

// The hand-over to the form takes the same steps as a capture up to composing the node, but sends
// it by another signal.
TEST_F(QuickCapture, TheSwitchHandsTheLineToTheFormWithItsNewTagsMade)
{
    QSignalSpy handed(&model, &QuickCaptureModel::switchToFormRequested);
    model.setText(u"Buy milk #groceries 15m"_s);
    model.switchToForm();
    ASSERT_EQ(handed.count(), 1);
    const Node draft = Node::fromJson(handed.first().first().toJsonObject());
    EXPECT_EQ(draft.id, u"draft"_s);
    EXPECT_EQ(draft.title, u"Buy milk"_s);
    EXPECT_EQ(draft.estimateMin, 15);
    const std::optional<Tag> groceries = state.getTagByName(u"groceries"_s);
    ASSERT_TRUE(groceries);
    // The form receives the id of a tag that already exists, so it has no need to know of new tag
    // names.
    EXPECT_EQ(draft.tagIds, QStringList {groceries->id});
    // Switching is not a capture: nothing may go out through the created signal.
    EXPECT_EQ(created.count(), 0);

    // Also an empty line goes over, as an empty draft.
    QuickCaptureModel empty;
    empty.setState(&state);
    empty.start(std::optional<Node>());
    QSignalSpy emptyHanded(&empty, &QuickCaptureModel::switchToFormRequested);
    empty.switchToForm();
    ASSERT_EQ(emptyHanded.count(), 1);
    EXPECT_EQ(Node::fromJson(emptyHanded.first().first().toJsonObject()).title, QString());
}

// start reads the filter afresh each time, so the same window is started again after each change
// of the filter.
TEST_F(QuickCapture, OpeningTakesTheBoardsSingleProjectFilter)
{
    state.toggleProjectFilter(u"p-home"_s);
    model.start(std::optional<Node>());
    EXPECT_EQ(model.projectId(), u"p-home"_s);
    // Adds a second project to the filter, which leaves no single one to take over.
    state.toggleProjectFilter(u"p-work"_s);
    model.start(std::optional<Node>());
    EXPECT_EQ(model.projectId(), QString()) << "two filtered projects name none";
}

// Calls the layout rule with plain numbers first, then tries the table's switch on the window
// itself.
TEST_F(QuickCapture, TheCardIsPlacedByWindowSizeAndTheShorthandTable)
{
    struct Case {
        double width, height;
        bool syntax;
        double cardWidth, top, maxHeight;
    };
    // In each row the greatest height is the window's height less the top and a margin of 16: 800
    // - 128 - 16 = 656. Narrow windows leave 32 beside the card, so 500 gives 468. With the table
    // open the card sits at 16 to gain height, and a window only 60 high still keeps that top.
    for (const Case &c : QList<Case> {{1280, 800, false, 600, 128, 656}, {1280, 1200, false, 600, 160, 1024},
             {1280, 800, true, 680, 16, 768}, {1280, 60, false, 600, 16, 28}, {500, 800, false, 468, 128, 656},
             {360, 800, true, 328, 16, 768}}) {
        const QuickCaptureLayout layout = quickCaptureLayout(c.width, c.height, c.syntax, false);
        EXPECT_EQ(layout.cardWidth, c.cardWidth) << c.width << "x" << c.height;
        EXPECT_EQ(layout.top, c.top) << c.width << "x" << c.height;
        EXPECT_EQ(layout.maxCardHeight, c.maxHeight) << c.width << "x" << c.height;
    }
    // Size and table are the same in both calls, so the difference comes from the dark theme
    // alone.
    EXPECT_EQ(quickCaptureLayout(1280, 800, false, true).barrierOpacity, 0.45);
    EXPECT_EQ(quickCaptureLayout(1280, 800, false, false).barrierOpacity, 0.2);

    // The table can no longer be folded once something was captured.
    model.toggleSyntax();
    EXPECT_TRUE(model.showSyntax());
    enter(u"One"_s);
    // The count is 1 by now, so this call has no effect and the open table stays open.
    model.toggleSyntax();
    EXPECT_TRUE(model.showSyntax());
}

// Nothing has been chosen or typed, so the menu shows the state of a window just opened.
TEST_F(QuickCapture, TheEffortMenuMarksTheCurrentEffortAndEndsWithNoEffort)
{
    const QVariantList menu = model.effortMenu();
    ASSERT_EQ(menu.size(), 9);
    QStringList labels;
    // Collects the values of all marked entries rather than the first, so a second mark would be
    // noticed.
    QList<int> current;
    for (const QVariant &entry : menu) {
        labels.append(entry.toMap().value(u"label"_s).toString());
        if (entry.toMap().value(u"current"_s).toBool())
            current.append(entry.toMap().value(u"value"_s).toInt());
    }
    EXPECT_EQ(labels, (QStringList {u"15 min"_s, u"30 min"_s, u"45 min"_s, u"1 h"_s, u"1 h 30"_s, u"2 h"_s, u"3 h"_s,
                          u"4 h"_s, u"No effort"_s}));
    EXPECT_EQ(current, QList<int> {30});
    EXPECT_EQ(model.effortLabel(), u"30 min"_s);
}

// --- Colouring

struct SpanCase {
    const char *name;
    QString text;
    // Words that belong to a finished title and are not to be read as shorthand.
    QStringList protectedWords;
    // Whether a leading "goal:" or "ziel:" counts as shorthand or is plain text.
    bool allowGoalPrefix;
    // Each span is start, length and kind: {0, 5, "goal"} covers the "ziel:" in "ziel:Plan trip"
    // and leaves the glued title word out.
    QList<QuickCaptureSpan> spans;
};

TEST_F(QuickCapture, TheColouringMarksTheWordsTheParserReadsAsShorthand)
{
    // With the title "Fix it !!" protected, the "!!" at 7 stays plain while the one at 16 still
    // counts as stars. In the long line the two leading blanks count towards the positions, so
    // "/Work" starts at 7, and "bis fr" gives two spans, one for each word.
    const QList<SpanCase> cases {
        {"glued goal prefix", u"ziel:Plan trip"_s, {}, true, {{0, 5, u"goal"_s}}},
        {"goal prefix alone", u"goal: Plan"_s, {}, true, {{0, 5, u"goal"_s}}},
        {"goal prefix off", u"goal: Plan"_s, {}, false, {}},
        {"escaped", u"Fix \\#home now"_s, {}, true, {}},
        {"protected title words", u"Fix it !! #shop !!"_s, {u"Fix"_s, u"it"_s, u"!!"_s}, false,
            {{10, 5, u"newTag"_s}, {16, 2, u"stars"_s}}},
        {"every kind", u"  Call /Work #errand +Launch 30m morgen bis fr !"_s, {}, true,
            {{7, 5, u"project"_s}, {13, 7, u"tag"_s}, {21, 7, u"goalLink"_s}, {29, 3, u"effort"_s},
                {33, 6, u"date"_s}, {40, 3, u"deadline"_s}, {44, 2, u"deadline"_s}, {47, 1, u"stars"_s}}},
    };
    QuickCaptureTextController controller;
    controller.setState(&state);
    for (const SpanCase &c : cases) {
        // The controller is reused for all cases, so both settings are written each time,
        // including the ones at their usual value.
        controller.setProtectedWords(c.protectedWords);
        controller.setAllowGoalPrefix(c.allowGoalPrefix);
        EXPECT_EQ(quickCaptureSpans(c.text, controller.parse(c.text)), c.spans) << c.name;
    }
}

// The span's place shows which word it is and its kind which colour it takes. With two projects in
// a line only the last one counts, and both words take its colour.
TEST_F(QuickCapture, EachKindTakesItsColourAndEveryProjectWordTheKeptProjects)
{
    QuickCaptureTextController controller;
    controller.setState(&state);
    const ThemeTokens &theme = *ThemeTokens::instance();
    QHash<QString, QColor> colours;
    // Keyed by kind and start, so the two project words stay apart: "/Work" is project0 and
    // "/Home" is project8.
    for (const auto &colored : controller.coloredSpans(u"/Work x /Home #errand +Launch !! bis fr"_s))
        colours.insert(colored.span.kind + QString::number(colored.span.start), colored.color);
    // Work has another colour on the board, so a match here means that the word took Home's
    // colour.
    EXPECT_EQ(colours.value(u"project0"_s), state.getProjectColor(u"p-home"_s));
    EXPECT_EQ(colours.value(u"project8"_s), state.getProjectColor(u"p-home"_s));
    EXPECT_EQ(colours.value(u"tag14"_s), theme.primaryAccent());
    EXPECT_EQ(colours.value(u"goalLink22"_s), state.getFacetColor(u"goal"_s));
    EXPECT_EQ(colours.value(u"stars30"_s), theme.warning());
    EXPECT_EQ(colours.value(u"deadline33"_s), theme.danger());
    EXPECT_TRUE(controller.coloredSpans(QString()).isEmpty());

    // Configured for a title, its words stay plain and the goal prefix no longer counts.
    auto fresh = createQuickCaptureController();
    EXPECT_TRUE(fresh->allowGoalPrefix());
    EXPECT_TRUE(fresh->protectedWords().isEmpty());
    // Sets the title's words and turns the goal prefix off in one call.
    configureQuickCaptureController(fresh.get(), {u"Fix"_s, u"!!"_s});
    EXPECT_FALSE(fresh->allowGoalPrefix());
    EXPECT_EQ(fresh->protectedWords(), (QStringList {u"Fix"_s, u"!!"_s}));
    // A plain object that is no controller. No check follows: the test holds as long as the call
    // returns.
    QObject other;
    configureQuickCaptureController(&other, {u"x"_s});
}

// --- Goal chip

TEST_F(QuickCapture, TheGoalChipShowsTheLinkedGoalAndOffersTheOpenOnesByTitle)
{
    // Still on the board but not open, so the chip may name it and its menu may not offer it.
    Node done = goal(u"g-old"_s, u"Old goal"_s, u"done"_s);
    // Given in the reverse of title order, with a finished goal and a plain task mixed in, so the
    // order below shows both the sorting and the filtering.
    state._nodes({goal(u"g-b"_s, u"beta"_s), goal(u"g-a"_s, u"Alpha"_s), done, testing::openTask(u"t"_s, monday)});
    QuickCaptureGoalChipModel chip;
    chip.setState(&state);
    EXPECT_TRUE(chip.shown());
    EXPECT_EQ(chip.label(), u"Goal"_s);
    EXPECT_FALSE(chip.active());
    EXPECT_FALSE(chip.offersNoGoal());
    QStringList order;
    for (const QVariant &entry : chip.entries())
        order.append(entry.toMap().value(u"value"_s).toString());
    EXPECT_EQ(order, (QStringList {u"g-a"_s, u"g-b"_s}));

    chip.setGoalId(u"g-b"_s);
    EXPECT_EQ(chip.label(), u"beta"_s);
    EXPECT_TRUE(chip.active());
    EXPECT_TRUE(chip.offersNoGoal());
    // "beta" is the second entry by title, and the link marks it.
    EXPECT_TRUE(chip.entries()[1].toMap().value(u"current"_s).toBool());

    // A goal no longer open still shows and can be taken off, though the menu lacks it.
    chip.setGoalId(u"g-old"_s);
    EXPECT_EQ(chip.label(), u"Old goal"_s);
    EXPECT_TRUE(chip.offersNoGoal());
    // Only the two open goals are listed, although the linked one is a third.
    EXPECT_EQ(chip.entries().size(), 2);

    // An id naming no node.
    chip.setGoalId(u"g-gone"_s);
    // With no node to take a title from, the chip reads as if there were no link, and there is
    // nothing to take off.
    EXPECT_EQ(chip.label(), u"Goal"_s);
    EXPECT_FALSE(chip.active());
    EXPECT_FALSE(chip.offersNoGoal());

    // Replaces the board's nodes; what is left is a goal, but a finished one.
    state._nodes({done});
    EXPECT_FALSE(chip.shown()) << "no open goals: no chip";
}

} // namespace
} // namespace kirt
