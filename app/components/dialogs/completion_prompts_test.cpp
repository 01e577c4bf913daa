/*
 * Tests the prompt flows from call to stored row: the fixture seeds nodes into a local backend,
 * loads them into a real AppState, runs a flow to its end and compares what the state holds with
 * what the backend stored. ScriptedAsker takes the place of the dialogs, so its answers have to be
 * set before the flow runs, and it records what was asked. Edits reach the backend after a delay,
 * so a test that checks a stored postponement sends the waiting writes first. The range tests do
 * without the fixture, as workOnPickRange gets its day as an argument.
 */
#include "completion_prompts.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/write_tracking_node_store.h"
#include "models/node.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

// Answers the flows' dialogs from a script and remembers what was asked.
class ScriptedAsker : public CompletionAsker {
public:
    // Taken from the front, one per question. An empty entry is a dismissed dialog, and so is a
    // question asked once the script has run out, so tests also compare the number of questions.
    std::deque<std::optional<bool>> answers;
    std::optional<PartialDoneResult> partialDone;
    std::optional<PostponeChoice> postpone;
    std::optional<QDate> pickedDate;

    QList<YesNoQuestion> questions;
    QList<WorkOnPickRange> ranges;
    int partialDoneShown = 0;
    int postponeShown = 0;
    // Runs as each question opens, to look at the state the user sees behind it.
    std::function<void()> onAsk;

    QCoro::Task<std::optional<bool>> ask(YesNoQuestion question) override
    {
        questions.append(question);
        if (onAsk)
            onAsk();
        if (answers.empty())
            co_return std::nullopt;
        const std::optional<bool> answer = answers.front();
        answers.pop_front();
        co_return answer;
    }
    QCoro::Task<std::optional<PartialDoneResult>> askPartialDone(Node) override
    {
        ++partialDoneShown;
        co_return partialDone;
    }
    QCoro::Task<std::optional<PostponeChoice>> askPostpone(Node) override
    {
        ++postponeShown;
        co_return postpone;
    }
    QCoro::Task<std::optional<QDate>> pickDate(WorkOnPickRange range) override
    {
        ranges.append(range);
        co_return pickedDate;
    }
};

QJsonObject row(Node node, const QString &workspace)
{
    node.workspaceId = workspace;
    return node.toJson();
}

// A signed-in user's state over the local backend, with the clock at a fixed morning.
class CompletionFlow : public ::testing::Test {
protected:
    CompletionFlow()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
    }

    // Writes the rows to the backend first and lets the state load them from there, so both sides
    // start out equal. The request list is emptied last, which leaves only the calls of the flow
    // under test in it.
    void seed(const QList<Node> &nodes)
    {
        QJsonArray rows;
        for (const Node &node : nodes)
            rows.append(row(node, backend.workspace));
        backend.seed(u"nodes"_s, rows);
        backend.run(state._reloadNodesFromServer());
        backend.requests.clear();
    }
    // The parent is just an id here; the node behind it has to be seeded as well for the parent
    // question to find it.
    Node task(const QString &id, const QString &title, std::optional<QString> parent = std::nullopt)
    {
        Node node = testing::openTask(id, now().addDays(-3));
        node.title = title;
        node.parentId = parent;
        return node;
    }
    QDateTime now() const { return backend.clock->now(); }
    // A deleted row reads as "missing", which keeps it apart from a node whose status merely
    // changed.
    QString backendStatus(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?select=status&id=eq."_s + id);
        return rows.isEmpty() ? u"missing"_s : rows.first().toObject().value(u"status"_s).toString();
    }
    QJsonObject backendNode(const QString &id)
    {
        const QJsonArray rows = backend.rows(u"nodes?id=eq."_s + id);
        return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
    }
    // Gives a reference to the state's own node, so fetch it again after each flow. An absent node
    // fails the test but returns an empty one, which lets the remaining checks run; it is static
    // because a reference to it leaves the function.
    const Node &local(const QString &id)
    {
        const Node *node = state.findNodeById(id);
        EXPECT_NE(node, nullptr) << id.toStdString();
        static const Node none;
        return node ? *node : none;
    }
    // Sends the state's waiting 600 ms writes and lets them reach the backend.
    void flushWrites()
    {
        // Moving the clock by the delay makes the waiting writes due; without it they would not
        // start, as this clock stands still on its own.
        backend.clock->advance(AppState::nodeWriteDelay);
        QElapsedTimer waited;
        waited.start();
        // The limit is ten seconds of real time. Running out of it does not fail here; the checks
        // on the stored rows that follow would.
        while (state.nodeStore().hasInFlight() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        QCoreApplication::processEvents();
    }
    QList<QJsonObject> rpcBodies(const QString &name)
    {
        QList<QJsonObject> bodies;
        for (const HttpRequest &request : backend.takeRequests("POST", u"/rest/v1/rpc/"_s + name))
            bodies.append(QJsonDocument::fromJson(request.body.value_or(QByteArray())).object());
        return bodies;
    }

    // The order matters: the state holds pointers to the backend's parts and to the messenger, and
    // members are destroyed in reverse, so these two outlive it. The spy likewise needs the
    // messenger to exist first.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
    ScriptedAsker asker;
};

TEST_F(CompletionFlow, CompletingTheLastOpenChildAsksAboutTheParentAndYesCompletesIt)
{
    // c1 is done already, so finishing c2 is what leaves p with no open child.
    Node done = task(u"c1"_s, u"Draft"_s, u"p"_s);
    done.status = u"done"_s;
    seed({task(u"p"_s, u"Release notes"_s), done, task(u"c2"_s, u"Review"_s, u"p"_s)});
    asker.answers = {true};
    QString childWhenAsked;
    // Read while the question is open, since afterwards the status could no longer tell whether
    // the child was updated before or after the answer.
    asker.onAsk = [&] { childWhenAsked = local(u"c2"_s).status; };

    backend.run(toggleDoneWithPrompt(state, u"c2"_s, &asker, {}));

    ASSERT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(asker.questions[0].title, AppTranslations::t(u"prompt_complete_parent_title"_s, state.isGerman()));
    EXPECT_TRUE(asker.questions[0].body.contains(u"Release notes"_s)) << asker.questions[0].body.toStdString();
    EXPECT_EQ(asker.questions[0].yesLabel, AppTranslations::t(u"prompt_complete_parent_confirm"_s, state.isGerman()));
    EXPECT_EQ(childWhenAsked, u"done"_s) << "the completed subtask shows as done behind the question";
    EXPECT_EQ(backendStatus(u"c2"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"p"_s), u"done"_s);
    EXPECT_EQ(local(u"p"_s).status, u"done"_s);
}

// "Leave open" and a dismissed question both keep the parent open.
class ParentAnswer : public CompletionFlow, public ::testing::WithParamInterface<std::optional<bool>> {};

// Both parameters end at the same test for a true answer. The child stays done in either case,
// since it was completed before the question.
TEST_P(ParentAnswer, LeavesTheParentOpen)
{
    seed({task(u"p"_s, u"Parent"_s), task(u"c"_s, u"Only child"_s, u"p"_s)});
    asker.answers = {GetParam()};

    backend.run(toggleDoneWithPrompt(state, u"c"_s, &asker, {}));

    EXPECT_EQ(asker.questions.size(), 1);
    EXPECT_EQ(backendStatus(u"c"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"p"_s), u"open"_s);
    EXPECT_EQ(local(u"p"_s).status, u"open"_s);
}
INSTANTIATE_TEST_SUITE_P(KeepOrDismiss, ParentAnswer, ::testing::Values(std::optional<bool>(false), std::nullopt));

TEST_F(CompletionFlow, EachYesClimbsOneLevelAndAsksAboutTheNext)
{
    // Three levels give two questions, and g has no parent to ask about. The first body check is
    // case sensitive, so the title "Goal parent" could not satisfy it.
    seed({task(u"g"_s, u"Goal parent"_s), task(u"p"_s, u"Parent"_s, u"g"_s), task(u"c"_s, u"Child"_s, u"p"_s)});
    asker.answers = {true, true};

    backend.run(toggleDoneWithPrompt(state, u"c"_s, &asker, {}));

    ASSERT_EQ(asker.questions.size(), 2);
    EXPECT_TRUE(asker.questions[0].body.contains(u"Parent"_s));
    EXPECT_TRUE(asker.questions[1].body.contains(u"Goal parent"_s));
    EXPECT_EQ(backendStatus(u"p"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"g"_s), u"done"_s);
}

TEST_F(CompletionFlow, SiblingsStillOpenOrNoParentAskNothing)
{
    // Completing a leaves b open under p, and top has no parent: two different reasons for the
    // flow to stop after the completion.
    seed({task(u"p"_s, u"Parent"_s), task(u"a"_s, u"A"_s, u"p"_s), task(u"b"_s, u"B"_s, u"p"_s),
        task(u"top"_s, u"Top"_s)});

    backend.run(toggleDoneWithPrompt(state, u"a"_s, &asker, {}));
    backend.run(toggleDoneWithPrompt(state, u"top"_s, &asker, {}));

    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(backendStatus(u"a"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"top"_s), u"done"_s);
}

TEST_F(CompletionFlow, ADoneNodeIsReopenedWithoutAQuestion)
{
    // c is the only child of p, so completing it would raise the question. None appears because a
    // done node takes the reopening path and returns.
    Node done = task(u"c"_s, u"Child"_s, u"p"_s);
    done.status = u"done"_s;
    seed({task(u"p"_s, u"Parent"_s), done});

    backend.run(toggleDoneWithPrompt(state, u"c"_s, &asker, {}));

    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(backendStatus(u"c"_s), u"open"_s);
    EXPECT_EQ(local(u"c"_s).status, u"open"_s);
}

TEST_F(CompletionFlow, AClosedCallerViewGetsNoQuestionButTheTaskIsDone)
{
    seed({task(u"p"_s, u"Parent"_s), task(u"c"_s, u"Child"_s, u"p"_s)});
    auto *view = new QObject;
    // The CallerView has to be built while the view is alive. Deleting the view empties its
    // QPointer but leaves it marked as watched, so alive() turns false; had it been built from
    // null, the flow would have gone on to ask.
    QCoro::Task<void> flow = toggleDoneWithPrompt(state, u"c"_s, &asker, CallerView(view));
    delete view;

    backend.run(std::move(flow));

    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(backendStatus(u"c"_s), u"done"_s);
    EXPECT_EQ(backendStatus(u"p"_s), u"open"_s);
}

TEST_F(CompletionFlow, PartialDoneLogsMinutesRemainingEffortNextDayAndNote)
{
    Node node = task(u"t"_s, u"Write report"_s);
    node.estimateMin = 60;
    seed({node});
    // An earlier session of 45 minutes, logged the same way.
    ASSERT_TRUE(backend.run(state.logWorkSession(local(u"t"_s), 45, std::nullopt, std::nullopt, std::nullopt)));
    ASSERT_EQ(local(u"t"_s).workedMin, 45);
    // Drops the call of the first session, so the single call counted below is the dialog's.
    backend.requests.clear();
    const QDateTime nextDay = localMidnight(now().date().addDays(1));
    asker.partialDone = PartialDoneResult {.workedMin = 30, .remainingMin = 20, .note = u"Call Ann"_s, .nextDate = nextDay};

    backend.run(showPartialDoneDialog(state, u"t"_s, &asker));

    const QList<QJsonObject> calls = rpcBodies(u"log_task_session"_s);
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(u"p_node_id"_s).toString(), u"t"_s);
    EXPECT_EQ(calls[0].value(u"p_minutes"_s).toInteger(), 30);
    EXPECT_EQ(calls[0].value(u"p_remaining_min"_s).toInteger(), 20);
    EXPECT_EQ(calls[0].value(u"p_note"_s).toString(), u"Call Ann"_s);
    EXPECT_EQ(calls[0].value(u"p_worked_on"_s).toString(), now().date().toString(Qt::ISODate));

    const Node &logged = local(u"t"_s);
    // 45 earlier minutes plus 30 make 75. The remaining 20 replace the estimate, while the first
    // estimate of 60 is kept beside it.
    EXPECT_EQ(logged.workedMin, 75);
    EXPECT_EQ(logged.estimateMin, 20);
    EXPECT_EQ(logged.estimateOriginalMin, 60);
    EXPECT_EQ(logged.dueDate, nextDay);
    EXPECT_TRUE(logged.startedAt.has_value());
    const QJsonObject stored = backendNode(u"t"_s);
    EXPECT_EQ(stored.value(u"worked_min"_s).toInteger(), 75);
    EXPECT_EQ(stored.value(u"estimate_min"_s).toInteger(), 20);

    const QJsonArray comments = backend.rows(u"node_comments?node_id=eq.t"_s);
    // Two sessions but one comment, as the first was logged without a note.
    ASSERT_EQ(comments.size(), 1);
    EXPECT_TRUE(comments[0].toObject().value(u"content"_s).toString().contains(u"Call Ann"_s));
}

TEST_F(CompletionFlow, PartialDoneDismissedOrOnAClosedTaskLogsNothing)
{
    Node closed = task(u"d"_s, u"Done"_s);
    closed.status = u"done"_s;
    seed({task(u"t"_s, u"Open"_s), closed});

    backend.run(showPartialDoneDialog(state, u"t"_s, &asker));
    // From here the dialog would return a result, so an empty log shows that the done status
    // stopped the flow, not a dismissal.
    asker.partialDone = PartialDoneResult {};
    backend.run(showPartialDoneDialog(state, u"d"_s, &asker));

    EXPECT_EQ(asker.partialDoneShown, 1) << "a done task opens no dialog";
    EXPECT_TRUE(rpcBodies(u"log_task_session"_s).isEmpty());
    EXPECT_FALSE(local(u"t"_s).workedMin.has_value());
}

TEST_F(CompletionFlow, AnEditStillWaitingIsSentBeforeTheSessionNotLost)
{
    seed({task(u"t"_s, u"Draft"_s)});
    Node edited = local(u"t"_s);
    edited.title = u"Final title"_s;
    // Leaves the new title waiting for its delayed write, so the session flow starts while the
    // backend still has the old one.
    state.updateNode(edited);
    asker.partialDone = PartialDoneResult {};

    backend.run(showPartialDoneDialog(state, u"t"_s, &asker));

    EXPECT_FALSE(state.hasPendingNodeWrite(u"t"_s));
    EXPECT_EQ(local(u"t"_s).title, u"Final title"_s);
    EXPECT_EQ(local(u"t"_s).workedMin, 30);
    EXPECT_EQ(backendNode(u"t"_s).value(u"title"_s).toString(), u"Final title"_s);
    EXPECT_EQ(backendNode(u"t"_s).value(u"worked_min"_s).toInteger(), 30);
}

TEST_F(CompletionFlow, AFailedLogRestoresTheTaskAndSaysSo)
{
    seed({task(u"t"_s, u"Open"_s)});
    // The backend refuses negative minutes; the local change must not stay.
    const bool logged = backend.run(state.logWorkSession(local(u"t"_s), -5, std::nullopt, std::nullopt, std::nullopt));

    EXPECT_FALSE(logged);
    // Both fields were empty before the call, so empty here means no trace of the refused session
    // is left.
    EXPECT_FALSE(local(u"t"_s).workedMin.has_value());
    EXPECT_FALSE(local(u"t"_s).startedAt.has_value());
    EXPECT_EQ(state.lastError(), u"app_state_error_log_session"_s);
}

TEST_F(CompletionFlow, ALoggedSessionStaysWhenTheReloadAndTheCommentFail)
{
    seed({task(u"t"_s, u"Open"_s)});
    // The session's own path, under rest/v1/rpc, holds neither text, so it succeeds while the
    // reload and the comment after it fail.
    backend.server().failRequestsContaining({u"node_comments"_s, u"rest/v1/nodes"_s});

    const bool logged = backend.run(
        state.logWorkSession(local(u"t"_s), 30, std::nullopt, u"Next: call Ann"_s, std::nullopt));
    // Lifted before the checks, since backendNode reads the nodes through the backend too.
    backend.server().failRequestsContaining({});

    EXPECT_TRUE(logged);
    EXPECT_EQ(local(u"t"_s).workedMin, 30) << "the session the backend holds stays on screen";
    EXPECT_TRUE(local(u"t"_s).startedAt.has_value());
    EXPECT_NE(state.lastError(), u"app_state_error_log_session"_s);
    EXPECT_EQ(backendNode(u"t"_s).value(u"worked_min"_s).toInteger(), 30);
    // The two failures do not turn the result into false, but each must leave a trace in the log.
    const QString log = state.errorLog().join(u'\n');
    EXPECT_TRUE(log.contains(u"reloading nodes after a work session"_s)) << log.toStdString();
    EXPECT_TRUE(log.contains(u"comment"_s)) << log.toStdString();
}

struct PostponeCase {
    const char *name;
    qint64 deferCount;
    PostponeChoice choice;
    std::optional<bool> relevance; // the answer to the relevance question, when asked
    bool asked;
    qint64 movedDays; // 0: unchanged; -1: deleted
};

class Postpone : public CompletionFlow, public ::testing::WithParamInterface<PostponeCase> {};

TEST_P(Postpone, MovesTheWorkOnDateAndCountsIt)
{
    const PostponeCase c = GetParam();
    Node node = task(u"t"_s, u"Task"_s);
    // Tomorrow at 9:30 rather than now, so a move counted from the clock or a lost time of day
    // would show.
    const QDateTime workOn(now().date().addDays(1), QTime(9, 30));
    node.dueDate = workOn;
    node.deferCount = c.deferCount;
    seed({node});
    asker.postpone = c.choice;
    // For an empty relevance the script stays empty, and the asker reports the question as
    // dismissed.
    if (c.relevance)
        asker.answers = {*c.relevance};

    backend.run(showPostponeDialog(state, u"t"_s, &asker));
    // A postponement is stored with the delayed writes, so the backend is compared only after
    // these are sent.
    flushWrites();

    EXPECT_EQ(asker.questions.size(), c.asked ? 1 : 0);
    if (c.asked)
        EXPECT_EQ(asker.questions[0].title, AppTranslations::t(u"postpone_relevance_title"_s, state.isGerman()));
    if (c.movedDays < 0) {
        EXPECT_EQ(state.findNodeById(u"t"_s), nullptr);
        EXPECT_EQ(backendStatus(u"t"_s), u"missing"_s);
        return;
    }
    const Node &after = local(u"t"_s);
    const QJsonObject stored = backendNode(u"t"_s);
    if (c.movedDays == 0) {
        EXPECT_EQ(after.dueDate, workOn);
        EXPECT_EQ(after.deferCount, c.deferCount);
        EXPECT_EQ(stored.value(u"defer_count"_s).toInteger(), c.deferCount);
        return;
    }
    // Counted from the work-on date: with TwoDays it goes from tomorrow to three days from now,
    // still at 9:30.
    const QDateTime moved(workOn.date().addDays(c.movedDays), workOn.time());
    EXPECT_EQ(after.dueDate, moved);
    EXPECT_EQ(after.deferDate, moved);
    EXPECT_EQ(after.deferCount, c.deferCount + 1);
    EXPECT_EQ(stored.value(u"defer_count"_s).toInteger(), c.deferCount + 1);
}

// Counts 3 and 4 lie on either side of the threshold. The deleting case picks TwoDays, which has
// no effect once the answer is to delete.
INSTANTIATE_TEST_SUITE_P(Choices, Postpone, ::testing::Values(
    PostponeCase {"ThreeTimesOneDayAsksNothing", 3, PostponeChoice::OneDay, std::nullopt, false, 1},
    PostponeCase {"TwoDays", 0, PostponeChoice::TwoDays, std::nullopt, false, 2},
    PostponeCase {"FourTimesKeepPostpones", 4, PostponeChoice::OneDay, true, true, 1},
    PostponeCase {"FourTimesDeleteDeletes", 4, PostponeChoice::TwoDays, false, true, -1},
    PostponeCase {"FourTimesDismissedChangesNothing", 4, PostponeChoice::OneDay, std::nullopt, true, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(CompletionFlow, PickingADateOffersTodayToTheDeadlineAndStartsTheDayAfterTheWorkOnDate)
{
    Node node = task(u"t"_s, u"Task"_s);
    // Due today, so the picker proposes tomorrow, between today as the earliest day and the
    // deadline three days ahead.
    node.dueDate = QDateTime(now().date(), QTime(9, 0));
    node.deadline = QDateTime(now().date().addDays(3), QTime(17, 0));
    seed({node});
    asker.postpone = PostponeChoice::PickDate;
    asker.pickedDate = now().date().addDays(2);

    backend.run(showPostponeDialog(state, u"t"_s, &asker));

    ASSERT_EQ(asker.ranges.size(), 1);
    EXPECT_EQ(asker.ranges[0].first, now().date());
    EXPECT_EQ(asker.ranges[0].last, now().date().addDays(3));
    EXPECT_EQ(asker.ranges[0].start, now().date().addDays(1));
    EXPECT_EQ(asker.ranges[0].help, AppTranslations::t(u"work_on_picker_help_deadline"_s, state.isGerman(),
                                        {{u"date"_s, formatDayMonthYear(*node.deadline)}}));
    // A picked date is stored at midnight and drops the earlier 9:00, unlike the one-day and
    // two-day moves, which keep the time.
    EXPECT_EQ(local(u"t"_s).dueDate, localMidnight(now().date().addDays(2)));
    EXPECT_EQ(local(u"t"_s).deferCount, 1);
}

TEST_F(CompletionFlow, PickingPastTheDeadlineOpensNothingAndNamesTheDeadline)
{
    Node node = task(u"t"_s, u"Task"_s);
    node.dueDate = QDateTime(now().date().addDays(-2), QTime(9, 0));
    node.deadline = QDateTime(now().date().addDays(-1), QTime(17, 0));
    // Six is over the threshold, so the absent question shows that the deadline is checked before
    // relevance. The scripted date would move the task if the picker opened.
    node.deferCount = 6;
    seed({node});
    asker.postpone = PostponeChoice::PickDate;
    asker.pickedDate = now().date();

    backend.run(showPostponeDialog(state, u"t"_s, &asker));

    EXPECT_TRUE(asker.ranges.isEmpty());
    EXPECT_TRUE(asker.questions.isEmpty());
    EXPECT_EQ(local(u"t"_s).dueDate, node.dueDate);
    EXPECT_EQ(local(u"t"_s).deferCount, 6);
    ASSERT_EQ(snackBars.size(), 1);
    EXPECT_EQ(snackBars[0][0].toString(), AppTranslations::t(u"postpone_blocked_by_deadline"_s, state.isGerman(),
                                              {{u"date"_s, formatDayMonthYear(*node.deadline)}}));
}

TEST_F(CompletionFlow, OneDayOnTheDeadlineDayIsRefused)
{
    Node node = task(u"t"_s, u"Task"_s);
    // Work-on date and deadline share a day, so there is no later day to move to and the count
    // stays at 0.
    node.dueDate = QDateTime(now().date().addDays(2), QTime(9, 0));
    node.deadline = QDateTime(now().date().addDays(2), QTime(17, 0));
    seed({node});

    backend.run(deferWithRelevanceCheck(state, u"t"_s, &asker));

    EXPECT_EQ(local(u"t"_s).dueDate, node.dueDate);
    EXPECT_EQ(local(u"t"_s).deferCount, 0);
    EXPECT_EQ(snackBars.size(), 1);
}

TEST_F(CompletionFlow, PostponingPastTheDeadlineIsPulledOntoIt)
{
    Node node = task(u"t"_s, u"Task"_s);
    node.dueDate = QDateTime(now().date(), QTime(9, 0));
    node.deadline = QDateTime(now().date().addDays(1), QTime(17, 0));
    seed({node});
    // Two days from today would be one day past the deadline. There is still room to move, so the
    // date stops at tomorrow and the postponement counts once.
    asker.postpone = PostponeChoice::TwoDays;

    backend.run(showPostponeDialog(state, u"t"_s, &asker));

    EXPECT_EQ(local(u"t"_s).dueDate->date(), now().date().addDays(1));
    EXPECT_EQ(local(u"t"_s).deferCount, 1);
}

struct EffortCase {
    const char *name;
    std::optional<qint64> parentEstimate;
    qint64 childEffort;
    std::optional<qint64> siblingEffort;
    // When set, the sibling's id goes in as the subtask being edited, and its own effort no longer
    // blocks the question.
    bool editingTheSibling;
    std::optional<bool> answer;
    bool asked;
    bool removed;
};

class ParentEffort : public CompletionFlow, public ::testing::WithParamInterface<EffortCase> {};

TEST_P(ParentEffort, AsksOnlyForTheFirstSubtaskEffort)
{
    const EffortCase c = GetParam();
    Node parent = task(u"p"_s, u"Plan"_s);
    parent.estimateMin = c.parentEstimate;
    Node sibling = task(u"s"_s, u"Sibling"_s, u"p"_s);
    sibling.estimateMin = c.siblingEffort;
    seed({parent, sibling});
    if (c.answer)
        asker.answers = {*c.answer};

    const bool removed = backend.run(maybePromptRemoveParentDuration(state, c.childEffort, local(u"p"_s),
        c.editingTheSibling ? std::optional<QString>(u"s"_s) : std::nullopt, &asker));

    EXPECT_EQ(removed, c.removed);
    ASSERT_EQ(asker.questions.size(), c.asked ? 1 : 0);
    if (c.asked)
        EXPECT_TRUE(asker.questions[0].body.contains(formatMinutes(*c.parentEstimate)));
    EXPECT_EQ(local(u"p"_s).estimateMin.has_value(), !c.removed && c.parentEstimate);
}

// The cases that must not ask still script a yes, so a question asked by mistake would be answered
// and change the result.
INSTANTIATE_TEST_SUITE_P(Cases, ParentEffort, ::testing::Values(
    EffortCase {"FirstEffortRemoveEmptiesTheParent", 120, 30, std::nullopt, false, true, true, true},
    EffortCase {"KeepLeavesIt", 120, 30, std::nullopt, false, false, true, false},
    EffortCase {"DismissedLeavesIt", 120, 30, std::nullopt, false, std::nullopt, true, false},
    EffortCase {"ASiblingWithEffortAsksNothing", 120, 30, 15, false, true, false, false},
    EffortCase {"EditingTheOnlyChildWithEffortAsks", 120, 30, 15, true, true, true, true},
    EffortCase {"ParentWithoutEstimate", std::nullopt, 30, std::nullopt, false, true, false, false},
    EffortCase {"ZeroEffort", 120, 0, std::nullopt, false, true, false, false}),
    [](const auto &info) { return std::string(info.param.name); });

// Days are offsets from today, so 5 is five days ahead and -1 is yesterday. The last three are
// read only when a range is offered.
struct RangeCase {
    const char *name;
    std::optional<qint64> deadlineInDays;
    std::optional<qint64> currentInDays;
    std::optional<qint64> earliestInDays;
    bool offered;
    qint64 first;
    qint64 start;
    qint64 last;
};

class PickRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(PickRange, OffersOnlyDaysUpToTheDeadline)
{
    const RangeCase c = GetParam();
    // A set day passed in as an argument, so neither fixture nor clock is needed.
    const QDate today(2026, 12, 14);
    const auto day = [&](std::optional<qint64> offset) {
        return offset ? std::optional<QDate>(today.addDays(*offset)) : std::nullopt;
    };
    const std::optional<QDateTime> deadline
        = c.deadlineInDays ? std::optional<QDateTime>(QDateTime(today.addDays(*c.deadlineInDays), QTime(17, 0))) : std::nullopt;

    const std::optional<WorkOnPickRange> range = workOnPickRange(deadline, false, day(c.currentInDays), day(c.earliestInDays), today);

    ASSERT_EQ(range.has_value(), c.offered);
    if (!range)
        return;
    EXPECT_EQ(range->first, today.addDays(c.first));
    EXPECT_EQ(range->start, today.addDays(c.start));
    EXPECT_EQ(range->last, today.addDays(c.last));
    // The English text is asked for, where only the deadline variant of the help contains this
    // word.
    EXPECT_EQ(range->help.contains(u"deadline"_s), deadline.has_value()) << range->help.toStdString();
}

// The two cases with a deadline of -1 differ only in the earliest day: with 0 no day is left,
// without it the range runs from -365 to -1 and starts on -1, as today lies past its end.
INSTANTIATE_TEST_SUITE_P(WorkOn, PickRange, ::testing::Values(
    RangeCase {"DeadlineInFiveDays", 5, std::nullopt, std::nullopt, true, -365, 0, 5},
    RangeCase {"NoDeadlineReachesTwoYears", std::nullopt, 1, 0, true, 0, 1, 730},
    RangeCase {"DeadlineYesterdayWithEarliestToday", -1, std::nullopt, 0, false, 0, 0, 0},
    RangeCase {"DeadlineYesterdayWithoutEarliest", -1, std::nullopt, std::nullopt, true, -365, -1, -1},
    RangeCase {"DeadlineLongAgoOffersOnlyThatDay", -400, std::nullopt, std::nullopt, true, -400, -400, -400},
    RangeCase {"CurrentAfterTheDeadlineStartsOnIt", 3, 10, std::nullopt, true, -365, 3, 3},
    RangeCase {"DeadlineTodayOffersTodayOnly", 0, 1, 0, true, 0, 0, 0}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace kirt
