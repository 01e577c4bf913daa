/*
 * Checks the detail panel's model without a view, from two sides. One fixture joins it to an
 * application state and a signed-in test backend: calls on the model change the state, the state
 * holds edits back until a delay has passed on the test clock, and the tests then look at the
 * backend's requests and rows. The other fixture hands the model fixed inputs through an input
 * source and reads the resulting texts, colours and flags. Dates and write delays follow the test
 * clock, while the polling loops are limited by real time.
 */
#include "detail_sidebar_model.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "globals/app_messenger.h"
#include "globals/app_state.h"
#include "integrations/write_tracking_node_store.h"
#include "testing/node_fixture.h"
#include "testing/signed_in_backend.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

const QString nodesPath = u"/rest/v1/nodes"_s;

// The panel's model over the application state of a signed-in user, with the test clock.
class DetailModelOnBackend : public ::testing::Test {
protected:
    DetailModelOnBackend()
    {
        messenger.mount(&host);
        state._setActiveWorkspaceId(backend.workspace);
        model.setState(&state);
    }

    // Puts the row in the backend first and lets the state load it from there, so both sides start
    // out equal. The requests made on the way are dropped, so a later takeRequests sees only what
    // the test itself caused.
    void seedTask(const QString &id, const QString &title)
    {
        Node node = testing::openTask(id, backend.clock->now().addDays(-1));
        node.title = title;
        node.workspaceId = backend.workspace;
        backend.seed(u"nodes"_s, {node.toJson()});
        backend.run(state._reloadNodesFromServer());
        backend.requests.clear();
    }
    // Waits only for writes already under way. An edit still held back by its delay does not
    // count, so advance the clock first. The ten seconds are real time, since QElapsedTimer knows
    // nothing of the test clock, and running out of them fails nothing here.
    void waitForWrites()
    {
        QElapsedTimer waited;
        waited.start();
        while (state.nodeStore().hasInFlight() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // One more pass delivers events that the last finished write may have queued.
        QCoreApplication::processEvents();
    }
    // Lets a detached action run to its end against the backend.
    bool settles(const std::function<bool()> &condition)
    {
        // The condition is asked once more at the end, so a timeout shows up as false and the
        // caller has to wrap the call in an expectation.
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return condition();
    }

    // The order of these members matters: the state is built from pointers to the backend and the
    // messenger, so both come before it. Destruction runs the other way round, so the model goes
    // before the state it was given.
    testing::SignedInBackend backend;
    AppMessenger messenger;
    QObject host;
    AppState state {{.client = &backend.client, .sync = backend.sync.get(), .messenger = &messenger}};
    DetailSidebarModel model;
};

TEST_F(DetailModelOnBackend, ATitleCommitReachesTheBackendOnce600msLater)
{
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);
    ASSERT_TRUE(model.exists());

    // The trailing "45m" is taken out of the title and becomes the estimate, leaving "Final plan"
    // and 45 minutes.
    backend.run(model.commitTitleNow(u"Final plan 45m"_s));
    EXPECT_EQ(state.findNodeById(u"t1"_s)->title, u"Final plan"_s) << "the state holds the edit at once";
    EXPECT_EQ(state.findNodeById(u"t1"_s)->estimateMin, 45);
    EXPECT_EQ(model.title(), u"Final plan"_s);

    // One millisecond short of the delay nothing may be sent; the next step brings the total to
    // exactly 600 ms and releases a single POST.
    backend.clock->advance(599ms);
    waitForWrites();
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());

    backend.clock->advance(1ms);
    waitForWrites();
    EXPECT_EQ(backend.takeRequests("POST", nodesPath).size(), 1);
    const QJsonArray rows = backend.rows(u"nodes?select=title&id=eq.t1"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"title"_s).toString(), u"Final plan"_s);

    // A further five seconds would bring out a repeated or rescheduled write.
    backend.clock->advance(5s);
    waitForWrites();
    EXPECT_TRUE(backend.takeRequests("POST", nodesPath).isEmpty());
}

TEST_F(DetailModelOnBackend, AnUnchangedCommitWritesNothing)
{
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);
    // The blanks around the word are ignored in the comparison, so this equals the stored "Draft"
    // and no write is queued.
    backend.run(model.commitTitleNow(u"  Draft "_s));
    EXPECT_FALSE(state.hasPendingNodeWrite(u"t1"_s));
}

TEST_F(DetailModelOnBackend, PauseAndStarsEditTheNodeThroughTheState)
{
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);
    model.togglePause();
    EXPECT_TRUE(state.findNodeById(u"t1"_s)->hold);
    EXPECT_TRUE(model.paused());
    model.setStars(2);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->stars, 2);
    model.setStars(0);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->stars, 0);
    // The clock has not moved since the edits, so their write is still waiting.
    EXPECT_TRUE(state.hasPendingNodeWrite(u"t1"_s));
}

TEST_F(DetailModelOnBackend, TheHeaderActionsReachTheState)
{
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);

    // The header actions return nothing to wait on, so each effect is polled for with settles
    // before the next action starts.
    model.toggleStarted();
    EXPECT_TRUE(settles([&] { return !state.nodeStore().hasInFlight() && model.inProgress(); }));
    EXPECT_TRUE(state.findNodeById(u"t1"_s)->isInProgress());
    model.toggleStarted();
    EXPECT_TRUE(settles([&] { return !model.inProgress(); }));

    model.toggleDone();
    // Either outcome is accepted: the node has left the state, or it is still there with the
    // status "done".
    EXPECT_TRUE(settles([&] { const Node *n = state.findNodeById(u"t1"_s); return !n || n->status == u"done"; }));
    EXPECT_TRUE(settles([&] { return !state.nodeStore().hasInFlight(); }));

    // Deletion counts as finished only when the node is gone from the state and no write is under
    // way; only then is the backend asked for the row.
    model.deleteNode();
    EXPECT_TRUE(settles([&] { return state.findNodeById(u"t1"_s) == nullptr && !state.nodeStore().hasInFlight(); }));
    EXPECT_TRUE(backend.rows(u"nodes?select=id&id=eq.t1"_s).isEmpty());
}

TEST_F(DetailModelOnBackend, AGoalWordLinksTheTaskToTheGoal)
{
    Node goal = testing::openTask(u"g1"_s, backend.clock->now().addDays(-1));
    goal.kind = u"goal"_s;
    goal.facets = {u"goal"_s};
    goal.title = u"Launch"_s;
    goal.workspaceId = backend.workspace;
    // Seeding alone does not reach the state. The goal is loaded together with the task by the
    // reload inside seedTask, so it has to be seeded before that call.
    backend.seed(u"nodes"_s, {goal.toJson()});
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);
    backend.run(model.commitTitleNow(u"Draft +Launch"_s));
    EXPECT_EQ(state.findNodeById(u"t1"_s)->goalId, u"g1"_s);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->title, u"Draft"_s);
    EXPECT_EQ(model.linkedGoalTitle(), u"Launch"_s);
}

TEST_F(DetailModelOnBackend, AnUnknownTagWordCreatesTheTagAndLeavesTheTitle)
{
    seedTask(u"t1"_s, u"Draft"_s);
    model.setNodeId(u"t1"_s);
    backend.run(model.commitTitleNow(u"Draft #Errands"_s));

    // The lookup ignores case, while the new tag keeps the spelling that was typed: "errands"
    // finds "Errands".
    const std::optional<Tag> tag = state.getTagByName(u"errands"_s);
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->name, u"Errands"_s);
    const Node *task = state.findNodeById(u"t1"_s);
    EXPECT_EQ(task->title, u"Draft"_s);
    EXPECT_EQ(task->tagIds, QStringList {tag->id});
    // The tag's row is already in the backend although the clock has not moved, so creating a tag
    // does not wait for the delay that title edits have.
    const QJsonArray rows = backend.rows(u"tags?select=id&name=eq.Errands"_s);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().toObject().value(u"id"_s).toString(), tag->id);

    // The same word again, in another case, reuses the tag.
    backend.run(model.commitTitleNow(u"Draft plan #errands"_s));
    EXPECT_EQ(state.tags().size(), 1);
    EXPECT_EQ(state.findNodeById(u"t1"_s)->tagIds, QStringList {tag->id});
}

// The chips over fixed inputs.
class DetailChips : public ::testing::Test {
protected:
    // The source captures copies, so a change to the task is seen only after another call to show.
    // It also ignores the id it is asked for and returns the same node for any of them.
    void show(const Node &node, std::optional<DetailScore> score = std::nullopt)
    {
        model.setInputSource([node, score](const QString &) { return DetailInputs {node, score, {}, {}, {}}; });
        model.setNodeId(node.id);
    }

    // Declared before the task, whose initialiser reads the clock.
    testing::TestClock clock {QDateTime(QDate(2026, 12, 14), QTime(10, 0))};
    DetailSidebarModel model;
    Node task = testing::openTask(u"t1"_s, clock.now().addDays(-30));
};

TEST_F(DetailChips, StaleChipFromTheSeventhCalendarDayOfStillWork)
{
    task.startedAt = testing::dayAt(clock.now(), -6, 9);
    show(task);
    EXPECT_EQ(model.staleText(), QString());

    // Calendar days count, not spans of 24 hours: from 7 December 23:30 to 14 December 10:00 only
    // 6 days and 10.5 hours pass, yet the chip says 7. Six calendar days back, as above, gives no
    // chip.
    task.startedAt = testing::dayAt(clock.now(), -7, 23, 30);
    show(task);
    EXPECT_EQ(model.staleText(), AppTranslations::t(u"progress_stale_title"_s, true, {{u"days"_s, 7}}));

    task.lastWorkedAt = testing::dayAt(clock.now(), -1, 18);
    show(task);
    EXPECT_EQ(model.staleText(), QString()) << "the last work counts, not the start";

    // Without the last work the old start counts again, so it is the pause alone that removes the
    // chip.
    task.lastWorkedAt.reset();
    task.hold = true;
    show(task);
    EXPECT_EQ(model.staleText(), QString()) << "paused work is not stale";
}

TEST_F(DetailChips, InProgressChipNamesWorkedMinutesAndHighlightsOnlyWhileStarted)
{
    // Not started and without worked minutes, the chip has its plain text and the label offers to
    // mark the task as started. The texts are compared in German, which the second argument of the
    // lookup selects.
    show(task);
    EXPECT_EQ(model.inProgressText(), AppTranslations::t(u"progress_in_progress"_s, true));
    EXPECT_FALSE(model.inProgress());
    EXPECT_EQ(model.inProgressLabel(), AppTranslations::t(u"progress_mark_started"_s, true));

    task.workedMin = 45;
    task.startedAt = clock.now();
    show(task);
    EXPECT_EQ(model.inProgressText(),
        AppTranslations::t(u"progress_in_progress_worked"_s, true, {{u"minutes"_s, formatMinutes(45)}}));
    EXPECT_TRUE(model.inProgress());
    EXPECT_EQ(model.inProgressLabel(), AppTranslations::t(u"progress_mark_not_started"_s, true));

    task.startedAt.reset();
    show(task);
    EXPECT_FALSE(model.inProgress());
    EXPECT_TRUE(model.inProgressText().contains(formatMinutes(45))) << "worked minutes stay after a stop";
}

TEST_F(DetailChips, ScoreChipShowsTheContainersScoreLeaderAndEstimates)
{
    // The score is rounded to a whole number: 41.5 shows as 42, and 41.4 further down as 41. The
    // two estimates, 60 and 90, are joined by a slash.
    show(task, DetailScore {41.5, false, u"now"_s, u"Sub step"_s, 60, 90});
    EXPECT_EQ(model.scoreText(), u"42"_s);
    EXPECT_EQ(model.lane(), u"now"_s);
    EXPECT_EQ(model.leaderTitle(), u"Sub step"_s);
    EXPECT_EQ(model.effortText(), formatMinutes(60) + u" /"_s + formatMinutes(90));

    task.estimateMin = 25;
    // With no leader and no estimate for the next step, the task's own 25 minutes are used. The
    // total is 25 as well, and the figure appears once, without a slash.
    show(task, DetailScore {41.4, false, u"later"_s, std::nullopt, std::nullopt, 25});
    EXPECT_EQ(model.scoreText(), u"41"_s);
    EXPECT_EQ(model.leaderTitle(), QString());
    EXPECT_EQ(model.effortText(), formatMinutes(25)) << "the own estimate stands in for the next step";
}

TEST_F(DetailChips, PausedOpenTaskShowsThePauseToggleInTheWarningColour)
{
    task.hold = true;
    show(task);
    EXPECT_TRUE(model.showPauseToggle());
    EXPECT_NE(model.pauseColor(), model.mutedColor());
    // The task is still on hold here, so the done status takes precedence and hides the pause
    // toggle and the progress chips.
    task.status = u"done"_s;
    show(task);
    EXPECT_FALSE(model.showPauseToggle());
    EXPECT_FALSE(model.showProgressChips());
    EXPECT_EQ(model.leadingControl(), u"done"_s);
}

TEST_F(DetailChips, AnotherNodeClosesTheOpenEditor)
{
    show(task);
    model.toggleEditor(u"link"_s);
    EXPECT_EQ(model.openEditor(), u"link"_s);
    model.toggleEditor(u"work"_s);
    EXPECT_EQ(model.openEditor(), u"work"_s) << "one editor at a time";
    // The input source still returns the first node for this id, so it is the change of id that
    // closes the editor, not different content.
    model.setNodeId(u"other"_s);
    EXPECT_EQ(model.openEditor(), QString());
}

} // namespace
} // namespace kirt
