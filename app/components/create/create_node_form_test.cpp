/*
 * Drives the create form model the way its view would and checks the draft, the open row and the
 * rows it emits. Most tests run on a local app state with a fixed clock and a scripted asker
 * standing in for the dialogs; the last fixture adds a signed-in backend and the home page, to
 * follow a created node to the server and back. Submits and date picks are coroutines, so a test
 * has to turn the event loop before it looks at their results.
 */
#include "create_node_form_model.h"

#include "components/detail/detail_properties_model.h"
#include "components/dialogs/completion_asker.h"
#include "components/home/home_page_model.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "models/project.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

// The user's answers to the pickers and questions of the form. A held question stays open
// until the test answers it.
class HeldAsker : public CompletionAsker {
public:
    // Empty stands for a cancelled picker. The value is not used up, so later picks get the same
    // date until a test changes it.
    std::optional<QDate> pickedDate;
    // Read only once the gate has opened, so a test may set it while the question is already open.
    std::optional<bool> answer;
    // When false, a question is answered without any wait.
    bool holdQuestions = false;
    int questions = 0;
    QList<WorkOnPickRange> ranges;
    // The timer a held question waits on; its timeout resumes the coroutine.
    QTimer gate;

    HeldAsker() { gate.setSingleShot(true); }
    void release()
    {
        // Restarting the running timer with 0 replaces the long wait, so it fires on a coming turn
        // of the event loop.
        gate.start(0);
        // Several turns, because the answer has to travel back through the prompt into the form's
        // submit.
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    QCoro::Task<std::optional<bool>> ask(YesNoQuestion) override
    {
        // Counted before the wait, so a test can see that the question was asked while it is still
        // unanswered.
        ++questions;
        if (holdQuestions) {
            // An hour outlasts the tests, so in practice only release() ends the wait. The timer
            // must be running first, since awaiting an inactive one does not suspend.
            gate.start(3600 * 1000);
            co_await &gate;
        }
        co_return answer;
    }
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) override
    {
        ranges.append(range);
        co_return pickedDate;
    }
};

const QDateTime morning(QDate(2026, 5, 4), QTime(8, 0));

class CreateFormModel : public ::testing::Test {
protected:
    CreateFormModel()
    {
        messenger.mount(&host);
        form.setState(&state);
        form.setAsker(&asker);
        // The form's constructor made its draft from the process-wide state; this start makes a
        // new one from the test's state.
        form.start();
    }
    // Done in the destructor's body, while the messenger and the host both still exist.
    ~CreateFormModel() override { messenger.unmount(&host); }

    // The node of the last `created`, read back from its row.
    Node lastCreated(const QSignalSpy &spy) const { return Node::fromJson(spy.last().first().toJsonObject()); }
    // Facet and parent come first because a new draft takes them in only when the form starts.
    // Leaving the parent out also clears one set earlier.
    void restart(const QString &fixedFacet, const QString &parentId = {})
    {
        form.setFixedFacet(fixedFacet);
        form.setParentId(parentId);
        form.start();
    }
    void flush()
    {
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
    }

    // The order of these members matters. The clock must stand before the form's constructor
    // stamps its first draft, and the form is destroyed before the asker, state and messenger it
    // uses.
    testing::TestClock clock {morning};
    QObject host;
    AppMessenger messenger;
    // No client and no sync are given, so these tests stay on local state.
    AppState state {{.messenger = &messenger}};
    HeldAsker asker;
    CreateNodeFormModel form;
};

TEST_F(CreateFormModel, ANewTaskStartsWithEffort30AndABlankTitleOnlyAsksForTheTitle)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    QSignalSpy focus(&form, &CreateNodeFormModel::titleFocusRequested);
    EXPECT_EQ(form.draft().estimateMin, 30);
    EXPECT_EQ(form.kind(), u"task"_s);
    EXPECT_TRUE(form.showKindChip());

    // Three spaces trim to nothing, which counts as blank: the focus request comes and no node
    // does.
    form.setTitleText(u"   "_s);
    form.submit();
    flush();
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(focus.count(), 1);

    form.setTitleText(u" Water the plants "_s);
    form.submit();
    flush();
    ASSERT_EQ(created.count(), 1);
    const Node node = lastCreated(created);
    EXPECT_EQ(node.title, u"Water the plants"_s);
    EXPECT_EQ(node.estimateMin, 30);
    // The id ends in the submit time in milliseconds, predictable only because the clock stands at
    // the fixed morning.
    EXPECT_EQ(node.id, u"node-"_s + QString::number(morning.toMSecsSinceEpoch()));
}

TEST_F(CreateFormModel, ADeadlineBeforeTheWorkOnDatePullsItBackOnceWithANotice)
{
    QSignalSpy notices(&messenger, &AppMessenger::snackBarRequested);
    Node draft = form.draft();
    // The draft has no deadline yet, so this date passes without a notice. The odd clock time lets
    // the later check show that only the day moves.
    draft.dueDate = QDateTime(QDate(2026, 5, 12), QTime(14, 30));
    form.update(draft);
    EXPECT_EQ(notices.count(), 0);

    // Three days before the work-on date, so the rule has to pull it from the 12th to the 9th.
    asker.pickedDate = QDate(2026, 5, 9);
    form.properties()->pickDeadline();
    flush();
    EXPECT_EQ(form.draft().deadline, QDateTime(QDate(2026, 5, 9), QTime(0, 0)));
    EXPECT_EQ(form.draft().dueDate, QDateTime(QDate(2026, 5, 9), QTime(14, 30))) << "same clock time, deadline's day";
    EXPECT_EQ(notices.count(), 1);
    EXPECT_EQ(form.properties()->workOnValue().isEmpty(), false) << "the editors see the moved date";

    // An unrelated edit goes through the same rule again, but the stored date already fits.
    form.chooseStars(2);
    EXPECT_EQ(notices.count(), 1) << "the notice shows once";

    // The deadline is stored as midnight of the 9th and the work-on time is 14:30 that day. That
    // it stays shows the rule compares days, not moments.
    asker.pickedDate = QDate(2026, 5, 9);
    form.properties()->pickDeadline();
    flush();
    EXPECT_EQ(form.draft().dueDate, QDateTime(QDate(2026, 5, 9), QTime(14, 30))) << "the deadline's own day stays";
    EXPECT_EQ(notices.count(), 1);
}

TEST_F(CreateFormModel, TheWorkOnRowPicksFirstThenOpensAndClearingDropsTheFixedStart)
{
    asker.pickedDate.reset();
    form.tapWorkOn();
    flush();
    EXPECT_FALSE(form.draft().dueDate) << "a cancelled pick changes nothing";
    EXPECT_EQ(form.openRow(), QString());

    asker.pickedDate = QDate(2026, 5, 6);
    form.tapWorkOn();
    flush();
    EXPECT_EQ(form.draft().dueDate, QDateTime(QDate(2026, 5, 6), QTime(0, 0)));
    // Opened by the form's answer to the picked date; the tap itself only started the picker.
    EXPECT_EQ(form.openRow(), u"work"_s);
    form.properties()->setHardStart(true);
    EXPECT_TRUE(form.draft().hardStart);

    form.toggle(u"reminder"_s);
    EXPECT_EQ(form.openRow(), u"reminder"_s) << "one row at a time";
    // The reminder row had taken the place of this one, so it is opened again to give the clearing
    // something to close.
    form.toggle(u"work"_s);
    form.clearWorkOn();
    EXPECT_FALSE(form.draft().dueDate);
    // A fixed start hangs on the date, so it must not outlive it.
    EXPECT_FALSE(form.draft().hardStart);
    EXPECT_EQ(form.openRow(), QString());
}

TEST_F(CreateFormModel, TheReminderNeedsADeadlineAndIsDroppedWithIt)
{
    EXPECT_FALSE(form.properties()->showReminderRow());
    asker.pickedDate = QDate(2026, 5, 20);
    form.properties()->pickDeadline();
    flush();
    EXPECT_TRUE(form.properties()->showReminderRow());
    form.properties()->chooseReminder(2); // one day before
    EXPECT_EQ(form.draft().reminderDays, 1);
    form.properties()->clearDeadline();
    EXPECT_FALSE(form.properties()->showReminderRow());

    // The check is made on the created row, since that is where a leftover reminder would do harm.
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    form.setTitleText(u"Call"_s);
    form.submit();
    flush();
    ASSERT_EQ(created.count(), 1);
    EXPECT_FALSE(lastCreated(created).reminderDays);
}

TEST_F(CreateFormModel, TheKindChipTurnsATaskIntoAGoalAndAFixedKindHasNoChip)
{
    // Set before the kind changes, to show that the change leaves other values alone.
    form.chooseStars(3);
    EXPECT_FALSE(form.showGoalRows());
    form.chooseKind(u"goal"_s);
    EXPECT_EQ(form.kind(), u"goal"_s);
    EXPECT_EQ(form.draft().facets, QStringList {u"goal"_s});
    EXPECT_EQ(form.stars(), 3);
    EXPECT_TRUE(form.showGoalRows());
    EXPECT_EQ(form.kindColor(), state.getFacetColor(u"goal"_s));
    EXPECT_EQ(form.kindColor() == state.textMutedColor(), false);
    form.chooseKind(u"note"_s);
    EXPECT_EQ(form.kind(), u"goal"_s) << "notes and links are not offered";

    restart(u"goal"_s);
    EXPECT_FALSE(form.showKindChip());
    // A task is normally on offer, so this refusal comes from the fixed facet alone.
    form.chooseKind(u"task"_s);
    EXPECT_EQ(form.kind(), u"goal"_s);
}

TEST_F(CreateFormModel, NotesHaveOnlyTheirDescriptionAndLinksTheirOpenAddress)
{
    restart(u"note"_s);
    EXPECT_FALSE(form.showPropertiesSection());
    EXPECT_FALSE(form.showDivider());
    EXPECT_TRUE(form.showDescription());
    // The default of 30 minutes is for tasks and goals; a new note starts without one.
    EXPECT_FALSE(form.draft().estimateMin);

    restart(u"link"_s);
    EXPECT_TRUE(form.showLinkRow());
    EXPECT_EQ(form.openRow(), u"link"_s);
    EXPECT_FALSE(form.showDescription());
    EXPECT_FALSE(form.showDivider());
    EXPECT_EQ(form.titleHint(), state.tr(u"create_node_link_title_hint"_s));
    form.setBody(u" https://example.org/a "_s);
    // The spaces are trimmed for display only; the draft's body keeps them.
    EXPECT_EQ(form.linkValue(), u"https://example.org/a"_s);
}

TEST_F(CreateFormModel, ANoteOrLinkFromADraftWithEffortIsCreatedWithout)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    Node handed = testing::openTask(u"x"_s, morning);
    handed.kind = u"note"_s;
    handed.facets = {u"note"_s};
    // Effort and stars are planted on a note so that the submit has something to drop.
    handed.estimateMin = 25;
    handed.stars = 2;
    form.start(handed);
    EXPECT_EQ(form.titleText(), u"x"_s);
    form.submit();
    flush();
    ASSERT_EQ(created.count(), 1);
    EXPECT_FALSE(lastCreated(created).estimateMin);
    EXPECT_EQ(lastCreated(created).stars, 0);
}

TEST_F(CreateFormModel, GoalTargetsReadACommaAndOnlyMetricGoalsKeepThem)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    restart(u"goal"_s);
    form.setTitleText(u"Run"_s);
    form.chooseGoalMode(u"metric"_s);
    EXPECT_TRUE(form.metricFieldsShown());
    // The comma is read as a decimal sign, so the created target is 2.5.
    form.setTargetText(u"2,5"_s);
    form.setUnitText(u"km"_s);
    form.submit();
    flush();
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(lastCreated(created).goalTarget, 2.5);
    EXPECT_EQ(lastCreated(created).goalUnit, u"km"_s);

    // The mode changes between two submits of the same form: the typed text stays in its fields,
    // yet the second node must carry neither target nor unit.
    form.chooseGoalMode(u"manual"_s);
    EXPECT_FALSE(form.metricFieldsShown());
    EXPECT_EQ(form.targetText(), u"2,5"_s) << "what was typed stays in the field";
    form.submit();
    flush();
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(lastCreated(created).goalMode, u"manual"_s);
    EXPECT_FALSE(lastCreated(created).goalTarget);
    EXPECT_FALSE(lastCreated(created).goalUnit);
}

TEST_F(CreateFormModel, AHandedDraftFillsTheFieldsAndGoesBackWithWhatWasTyped)
{
    Node handed = testing::openTask(u"node-5"_s, morning);
    handed.title = u"Lose weight"_s;
    handed.kind = u"goal"_s;
    handed.facets = {u"goal"_s};
    handed.goalMode = u"metric"_s;
    handed.goalTarget = 10;
    handed.goalUnit = u"kg"_s;
    form.start(handed);
    // The handed node's own id, node-5, must not survive, as the form works on a draft of its own.
    EXPECT_EQ(form.draft().id, u"draft"_s);
    EXPECT_EQ(form.titleText(), u"Lose weight"_s);
    EXPECT_EQ(form.goalMode(), u"metric"_s);
    EXPECT_EQ(form.targetText(), u"10.0"_s);
    EXPECT_EQ(form.unitText(), u"kg"_s);

    QSignalSpy handedBack(&form, &CreateNodeFormModel::quickCaptureRequested);
    // Switch mode is off by default, so this first call must stay silent.
    form.switchToQuickCapture();
    EXPECT_EQ(handedBack.count(), 0) << "only a form with the mode switch hands over";
    form.setSwitchMode(true);
    form.setTargetText(u"8,5"_s);
    // The trailing space is there to show that the title is trimmed on the way back too.
    form.setTitleText(u"Lose weight slowly "_s);
    form.switchToQuickCapture();
    ASSERT_EQ(handedBack.count(), 1);
    const Node back = Node::fromJson(handedBack.last().first().toJsonObject());
    EXPECT_EQ(back.title, u"Lose weight slowly"_s);
    EXPECT_EQ(back.goalTarget, 8.5);
    EXPECT_EQ(back.goalUnit, u"kg"_s);
    EXPECT_EQ(back.goalMode, u"metric"_s);
}

// A parent with its own estimate and no child with effort.
class CreateSubnode : public CreateFormModel {
protected:
    CreateSubnode()
    {
        Node parent = testing::openTask(u"p1"_s, morning);
        parent.title = u"Move house"_s;
        // The parent needs an estimate of its own, as that is what the question offers to remove.
        parent.estimateMin = 120;
        parent.projectId = u"proj"_s;
        state._nodes({parent});
        Project project;
        project.id = u"proj"_s;
        project.name = u"Home"_s;
        // The project has to be in the state before a submit, because the created node is expected
        // to carry its name.
        testing::runTask(state.addProject(project));
        // Restarted only once the parent is in the state, so the new draft can find it and take
        // over its project.
        restart(u"task"_s, u"p1"_s);
        form.setTitleText(u"Pack books"_s);
        asker.holdQuestions = true;
    }
};

TEST_F(CreateSubnode, TheParentEffortQuestionComesBeforeTheNodeIsHandedOn)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    EXPECT_EQ(form.draft().projectId, u"proj"_s);
    EXPECT_TRUE(form.hasParent());
    EXPECT_EQ(form.parentTitle(), u"Move house"_s);
    form.submit();
    flush();
    // The new task's default of 30 minutes is above zero, which is enough to raise the question.
    EXPECT_EQ(asker.questions, 1);
    EXPECT_EQ(created.count(), 0) << "not before the answer";
    EXPECT_TRUE(form.submitting());
    // This submit ends at the form's submitting flag, so it neither asks again nor creates a
    // second node later.
    form.submit();
    flush();
    EXPECT_EQ(asker.questions, 1) << "a second submit waits for the first";

    // Set before the release, since the held question reads the answer as soon as it resumes.
    asker.answer = true;
    asker.release();
    ASSERT_EQ(created.count(), 1);
    const Node node = lastCreated(created);
    EXPECT_EQ(node.parentId, u"p1"_s);
    EXPECT_EQ(node.project, u"Home"_s);
    EXPECT_FALSE(state.findNodeById(u"p1"_s)->estimateMin) << "yes removes the parent's effort";
}

TEST_F(CreateSubnode, ClosingWhileTheQuestionIsOpenCreatesNothing)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    QSignalSpy closed(&form, &CreateNodeFormModel::closeRequested);
    form.submit();
    flush();
    ASSERT_EQ(asker.questions, 1);
    form.close();
    EXPECT_EQ(closed.count(), 1);
    // The answer still arrives after the close. The waiting submit must then stop, and a "no" must
    // leave the parent its 120 minutes.
    asker.answer = false;
    asker.release();
    EXPECT_EQ(created.count(), 0);
    EXPECT_EQ(state.findNodeById(u"p1"_s)->estimateMin, 120);
}

TEST_F(CreateSubnode, NoQuestionWithoutEffort)
{
    QSignalSpy created(&form, &CreateNodeFormModel::created);
    // With no effort the form skips the question, so the held asker set up by the fixture never
    // comes into play.
    form.properties()->clearEffort();
    form.submit();
    flush();
    EXPECT_EQ(asker.questions, 0);
    EXPECT_EQ(created.count(), 1);
}

// The form and the home page's add against the local backend.
class CreateFormSync : public ::testing::Test {
protected:
    CreateFormSync()
    {
        // The workspace is made active before the first load; the created node is later expected
        // to belong to it.
        state._setActiveWorkspaceId(backend.workspace);
        backend.run(state._reloadNodesFromServer());
        form.setState(&state);
        form.setAsker(&asker);
        form.start();
    }

    // The backend comes first because the state keeps pointers to its client and sync, and the
    // home page in turn points to the state.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    HeldAsker asker;
    CreateNodeFormModel form;
    HomePageModel home {&state, nullptr};
};

TEST_F(CreateFormSync, ACreatedMetricGoalWithAWindowIsOnTheBoardAndReadBackWhole)
{
    // The form only emits the finished row, so the home page must be connected for the node to be
    // added at all.
    QObject::connect(&form, &CreateNodeFormModel::created, &home, &HomePageModel::addCreatedNode);
    form.chooseKind(u"goal"_s);
    form.setTitleText(u"Read 12 books"_s);
    form.chooseStars(2);
    form.pickGoalStart(QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    form.pickGoalEnd(QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    form.chooseGoalMode(u"metric"_s);
    form.setTargetText(u"12"_s);
    form.setUnitText(u"books"_s);
    form.setBody(u"One a month"_s);
    form.submit();

    QString id;
    // Waits for three things: the node is in the local state, no write is still under way, and the
    // server returns its row. It is found by title, because this fixture has no fixed clock to
    // predict the id from.
    ASSERT_TRUE(backend.waitUntil([&]() -> bool {
        for (const Node &node : state.nodes()) {
            if (node.title == u"Read 12 books")
                id = node.id;
        }
        return !id.isEmpty() && !state.nodeStore().hasInFlight() && !backend.rows(u"nodes?id=eq."_s + id).isEmpty();
    }));
    EXPECT_FALSE(state._selectedNode()) << "the new node is not selected";
    EXPECT_EQ(state.spotlightNodeId(), id);

    // Loaded again so that the checks below see what the server stored and not the values the form
    // left in memory.
    backend.run(state._reloadNodesFromServer());
    // Looked up after the reload, which may replace the nodes an earlier pointer referred to.
    const Node *read = state.findNodeById(id);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->kind, u"goal"_s);
    EXPECT_EQ(read->facets, QStringList {u"goal"_s});
    EXPECT_EQ(read->stars, 2);
    // The draft began as a task with 30 minutes, and turning it into a goal kept them.
    EXPECT_EQ(read->estimateMin, 30);
    EXPECT_EQ(read->goalStart, QDateTime(QDate(2026, 6, 1), QTime(0, 0)));
    EXPECT_EQ(read->goalEnd, QDateTime(QDate(2026, 12, 31), QTime(0, 0)));
    EXPECT_EQ(read->goalMode, u"metric"_s);
    EXPECT_EQ(read->goalTarget, 12.0);
    EXPECT_EQ(read->goalUnit, u"books"_s);
    EXPECT_EQ(read->body, u"One a month"_s);
    EXPECT_EQ(read->status, u"open"_s);
    EXPECT_EQ(read->workspaceId, backend.workspace);
}

} // namespace
} // namespace kirt
