/*
 * Checks the filter and sort settings of AppState without a backend: what is stored, how often the
 * state notifies, and what the ranking then contains. Time comes from a test clock, so the search
 * pause is stepped through by the millisecond. Notifications are posted events, so a test has to
 * process events before it counts them. Methods that start with an underscore are called directly
 * to load nodes, to skip the search pause or to leave a workspace.
 */
#include "globals/app_state.h"

#include "app_translations.h"
#include "globals/app_messenger.h"
#include "testing/node_fixture.h"
#include "testing/test_clock.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace kirt {
namespace {

using testing::idsOf;

class BoardFiltersTest : public ::testing::Test {
protected:
    BoardFiltersTest() { messenger.mount(&host); }

    // An open task stamped with the test clock's time; without a title it keeps the one openTask()
    // gave it.
    Node task(const QString &id, const QString &title = QString())
    {
        Node node = testing::openTask(id, clock.now());
        if (!title.isEmpty())
            node.title = title;
        return node;
    }
    // Runs the posted events, and with them the state's one notification of the turn.
    int notificationsOf(const std::function<void()> &change)
    {
        // Delivers what earlier changes have left in the queue, so that it is not counted for this
        // one.
        QCoreApplication::processEvents();
        QSignalSpy changes(&state, &AppState::changed);
        change();
        // Several changes made inside the function still arrive as one notification, because it is
        // sent once per turn.
        QCoreApplication::processEvents();
        return int(changes.count());
    }

    // Declared before the state, so the clock outlives the timers the state creates from it.
    testing::TestClock clock {QDateTime(QDate(2026, 5, 4), QTime(8, 0))};
    AppMessenger messenger;
    QObject host;
    AppState state {{.messenger = &messenger}};
    QSignalSpy snackBars {&messenger, &AppMessenger::snackBarRequested};
};

struct FacetCase {
    QString given;
    QString stored;
};

class FacetFilter : public BoardFiltersTest, public ::testing::WithParamInterface<FacetCase> {};

TEST_P(FacetFilter, OnlyTaskGoalAndAllAreKept)
{
    // Starts from "goal", so that ending at "all" shows the fallback at work and not just a value
    // that was never touched.
    state.setFacetFilter(u"goal"_s);
    EXPECT_EQ(notificationsOf([&] { state.setFacetFilter(GetParam().given); }), 1);
    EXPECT_EQ(state.facetFilter(), GetParam().stored);
}

// "Task" with a capital is among the refused values: the comparison is case-sensitive.
INSTANTIATE_TEST_SUITE_P(BoardFilters, FacetFilter,
    ::testing::Values(FacetCase {u"task"_s, u"task"_s}, FacetCase {u"goal"_s, u"goal"_s}, FacetCase {u"all"_s, u"all"_s},
        FacetCase {u"note"_s, u"all"_s}, FacetCase {u"Task"_s, u"all"_s}, FacetCase {QString(), u"all"_s}));

TEST_F(BoardFiltersTest, AFacetFilterNarrowsTheRanking)
{
    Node goal = task(u"g"_s);
    testing::setKind(goal, u"goal"_s);
    state._nodes({task(u"t"_s), goal});
    state.setFacetFilter(u"goal"_s);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"g"_s});
    state.setFacetFilter(u"task"_s);
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"t"_s});
}

TEST_F(BoardFiltersTest, ProjectFiltersToggleAndOnlyOneNamesTheFilter)
{
    EXPECT_EQ(notificationsOf([&] { state.toggleProjectFilter(u"p1"_s); }), 1);
    EXPECT_EQ(state.projectFilter(), u"p1"_s);
    state.toggleProjectFilter(u"p2"_s);
    EXPECT_EQ(state.projectFilter(), std::nullopt) << "two projects name no single filter";
    EXPECT_EQ(state.projectFilterList(), (QStringList {u"p1"_s, u"p2"_s}));
    state.toggleProjectFilter(u"p1"_s);
    EXPECT_EQ(state.projectFilters(), QSet<QString> {u"p2"_s});
    state.setProjectFilter();
    EXPECT_TRUE(state.projectFilters().isEmpty());

    EXPECT_EQ(notificationsOf([&] { state.clearTagFilter(); }), 0) << "an empty tag filter stays quiet";
    // The value is already false, so the setter returns before it signals anything.
    EXPECT_EQ(notificationsOf([&] { state.setInProgressOnly(false); }), 0);
}

TEST_F(BoardFiltersTest, TheDayPlanFiltersLeaveTheRankingAlone)
{
    state._nodes({task(u"a"_s)});
    // Keeps the address of the ranked list's data. Finding the same address later shows that the
    // cached ranking was reused and not built again with equal content.
    const Node *const *ranked = state.rankedRootNodes().constData();
    state.toggleDayPlanProjectFilter(u"p1"_s);
    state.toggleDayPlanTagFilter(u"t1"_s);
    EXPECT_EQ(state.rankedRootNodes().constData(), ranked);
    EXPECT_EQ(state.dayPlanProjectFilters(), QSet<QString> {u"p1"_s});
    EXPECT_EQ(state.dayPlanTagFilterList(), QStringList {u"t1"_s});
    // Day plan filters do not count as board filters, although two of them are set here.
    EXPECT_FALSE(state.hasBoardFilters());
    EXPECT_EQ(notificationsOf([&] { state.clearDayPlanFilters(); }), 1);
    EXPECT_EQ(notificationsOf([&] { state.clearDayPlanFilters(); }), 0);
}

TEST_F(BoardFiltersTest, OnlyTheLastSearchTextIsApplied150msAfterIt)
{
    state._nodes({task(u"a"_s, u"Buy milk"_s), task(u"b"_s, u"Call Anna"_s)});
    QSignalSpy searches(&state, &AppState::searchQueryChanged);
    QSignalSpy changes(&state, &AppState::changed);
    // Five texts, 20 ms apart: the last is set at 80 ms and the loop ends at 100 ms, so each text
    // but the last is replaced long before its 150 ms are over.
    for (const QString &text : {u"c"_s, u"ca"_s, u"cal"_s, u"call"_s, u"CALL"_s}) {
        state.setSearchQuery(text);
        clock.advance(20ms);
    }
    EXPECT_EQ(state.searchQuery(), QString());
    // The last text was typed 20 ms ago.
    clock.advance(129ms);
    // Now 20 + 129 = 149 ms after the last text; the next step makes it exactly 150.
    EXPECT_TRUE(searches.isEmpty());
    clock.advance(1ms);
    ASSERT_EQ(searches.count(), 1);
    EXPECT_EQ(state.searchQuery(), u"CALL"_s);
    // "CALL" finds "Call Anna", so the search ignores case.
    EXPECT_EQ(idsOf(state.rankedRootNodes()), QStringList {u"b"_s});
    // A general notification would still be waiting in the queue; it is let through first, so that
    // the empty spy proves something.
    QCoreApplication::processEvents();
    EXPECT_TRUE(changes.isEmpty()) << "the search has its own signal";

    // A letter typed and taken back within the pause leaves everything as it was.
    state.setSearchQuery(u"CALLx"_s);
    clock.advance(50ms);
    // Equal to the text already applied, so the setter cancels the waiting change and starts no
    // new timer.
    state.setSearchQuery(u"CALL"_s);
    clock.advance(1s);
    EXPECT_EQ(searches.count(), 1);
}

TEST_F(BoardFiltersTest, BlanksAreNoSearch)
{
    QSignalSpy filterChanges(&state, &AppState::boardFiltersChanged);
    // Three blanks differ from the empty text, so they are stored and signalled, yet they do not
    // count as a filter. That is the first of the two signals counted below.
    state._searchQuery(u"   "_s);
    EXPECT_FALSE(state.hasBoardFilters());
    state._searchQuery(u" x "_s);
    EXPECT_TRUE(state.hasBoardFilters());
    EXPECT_EQ(filterChanges.count(), 2) << "views showing whether filters are on hear of a search at once";
}

TEST_F(BoardFiltersTest, TheTaskListSortAndStatus)
{
    state.setListSort(u"title"_s);
    EXPECT_TRUE(state.listSortAscending());
    state.setListSortAscending(false);
    EXPECT_EQ(state.listSort(), u"title"_s);
    EXPECT_FALSE(state.listSortAscending());
    // A key that is neither a date nor the title starts descending, even though the list was set
    // by hand just before.
    state.setListSort(u"stars"_s);
    EXPECT_FALSE(state.listSortAscending());
    state.setListSort(u"deadline"_s);
    EXPECT_TRUE(state.listSortAscending());

    state.setListReviewAging(true);
    EXPECT_EQ(state.listStatusFilter(), u"open"_s);
    EXPECT_EQ(state.listSort(), u"created"_s);
    EXPECT_TRUE(state.listSortAscending());
    state.setListStatusFilter(u"done"_s);
    EXPECT_FALSE(state.listReviewAging()) << "review mode is for open tasks only";
    // Switching off resets the sorting but not the status, so "done" from above has to survive.
    state.setListReviewAging(false);
    EXPECT_EQ(state.listStatusFilter(), u"done"_s);
    EXPECT_EQ(state.listSort(), u"score"_s);
    EXPECT_FALSE(state.listSortAscending());
}

TEST_F(BoardFiltersTest, LeavingTheWorkspaceResetsTheBoardFiltersAndSigningOutTheFacet)
{
    state.setFacetFilter(u"goal"_s);
    state.toggleProjectFilter(u"p"_s);
    state.toggleTagFilter(u"t"_s);
    state.toggleDayPlanTagFilter(u"t"_s);
    state.setInProgressOnly(true);
    // One text is applied at once and the next one is left waiting, so the reset has to deal with
    // both.
    state._searchQuery(u"old"_s);
    state.setSearchQuery(u"pending"_s);
    state.setListSort(u"title"_s);

    state._clearWorkspaceScopedState();
    // Far longer than the search pause: a timer that survived the reset would fire here and bring
    // "pending" back.
    clock.advance(1s);
    EXPECT_TRUE(state.projectFilters().isEmpty());
    EXPECT_TRUE(state.tagFilters().isEmpty());
    EXPECT_TRUE(state.dayPlanTagFilters().isEmpty());
    EXPECT_FALSE(state.inProgressOnly());
    EXPECT_EQ(state.searchQuery(), QString()) << "the pending search is dropped too";
    EXPECT_EQ(state.facetFilter(), u"goal"_s);
    EXPECT_EQ(state.listSort(), u"title"_s);

    // Signing out goes further than leaving a workspace and resets the facet, which was still
    // "goal" above.
    state._clearLocalData();
    EXPECT_EQ(state.facetFilter(), u"all"_s);
}

TEST_F(BoardFiltersTest, ANewTopLevelTaskHiddenByTheFiltersIsAnnounced)
{
    const QString notice = AppTranslations::get(u"board_created_hidden_by_filter"_s, state.language());
    Node child = task(u"child"_s);
    // The child hangs below the task that the search will hide, so it would be missing from the
    // ranking as well.
    child.parentId = u"hidden"_s;
    Node note = task(u"note"_s);
    testing::setKind(note, u"note"_s);
    state._nodes({task(u"hidden"_s, u"Hidden"_s), task(u"shown"_s, u"Shown"_s), child, note});

    state._spotlight(*state.findNodeById(u"hidden"_s));
    EXPECT_TRUE(snackBars.isEmpty()) << "without filters nothing hides it";

    // Matches only the task titled "Shown", and is applied without the pause.
    state._searchQuery(u"shown"_s);
    // Three nodes that must stay quiet, each for its own reason: the first passes the search, the
    // second has a parent, and the third is neither a task nor a goal.
    state._spotlight(*state.findNodeById(u"shown"_s));
    state._spotlight(*state.findNodeById(u"child"_s));
    state._spotlight(*state.findNodeById(u"note"_s));
    EXPECT_TRUE(snackBars.isEmpty());
    // An open top-level task the search leaves out, the one case that calls for the notice.
    state._spotlight(*state.findNodeById(u"hidden"_s));
    ASSERT_EQ(snackBars.count(), 1);
    EXPECT_EQ(snackBars.first().at(0).toString(), notice);
}

} // namespace
} // namespace kirt
