/*
 * Checks the detail panel's rules: layout and header per kind of node, the small text helpers, and
 * the commit of an edited title. The first part compares whole DetailLayout and DetailHeaderState
 * values from tables, so an unexpected extra flag fails as well as a missing one. The second part
 * uses a fixture that holds a task, a goal, a project and two tags, wires them into a
 * TitleCommitContext and runs the coroutine to its result. createdNames records which tags the
 * commit asked for, which separates reusing a known tag from creating one.
 */
#include "detail_rules.h"

#include "functions/date_utils.h"
#include "functions/layout_utils.h"
#include "testing/case_name.h"
#include "testing/node_fixture.h"
#include "testing/run_task.h"
#include "testing/test_clock.h"

#include <QCoroTask>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

const QDateTime now = QDateTime(QDate(2026, 12, 14), QTime(10, 0));

// Without facets given, the kind becomes the only facet, so both ways of recognizing a kind agree.
// Cases that need a mix pass their own list, which replaces this default.
Node nodeOfKind(const QString &kind, QStringList facets = {})
{
    Node node = testing::openTask(u"n1"_s, now);
    node.kind = kind;
    node.facets = facets.isEmpty() ? QStringList {kind} : facets;
    return node;
}

struct LayoutCase {
    const char *name;
    QString kind;
    QStringList facets;
    bool compact;
    DetailLayout layout;
};

class PanelLayoutPerKind : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(PanelLayoutPerKind, ShowsTheControlsAndSectionsOfItsKind)
{
    const LayoutCase &c = GetParam();
    EXPECT_EQ(detailLayout(nodeOfKind(c.kind, c.facets), c.compact), c.layout);
}

// Adds the close button that the wide cases share, so a table row names only what is special to
// its kind. The compact case does not go through it, as it has the back control instead.
DetailLayout wide(DetailLayout layout)
{
    layout.closeButton = true;
    return layout;
}

// Fields not named in a layout stay false, and the comparison covers them too. TaskWithLinkFacet
// shows the link winning over the task: the description and file drop of the plain task are gone.
// Designated fields have to follow the order in which DetailLayout declares them.
INSTANTIATE_TEST_SUITE_P(Detail, PanelLayoutPerKind,
    ::testing::Values(
        LayoutCase {"Task", u"task"_s, {}, false, wide({.descriptionSection = true, .acceptsFileDrop = true})},
        LayoutCase {"Goal", u"goal"_s, {}, false, wide({.goalSection = true, .descriptionSection = true})},
        LayoutCase {"Link", u"link"_s, {}, false, wide({.openInBrowser = true, .addressRow = true})},
        LayoutCase {"FileItem", u"file"_s, {}, false, wide({.openFile = true, .fileCard = true})},
        LayoutCase {"Note", u"note"_s, {}, false, wide({.openInNotes = true, .descriptionSection = true})},
        LayoutCase {"TaskWithLinkFacet", u"task"_s, {u"task"_s, u"link"_s}, false,
            wide({.openInBrowser = true, .addressRow = true})},
        LayoutCase {"CompactTask", u"task"_s, {}, true,
            {.backControl = true, .descriptionSection = true, .acceptsFileDrop = true}}),
    testing::CaseName());

// detailLayout only receives a flag; the width at which it flips is fixed here, with 720 itself
// already wide.
TEST(DetailLayoutWidth, BelowSevenHundredTwentyThePanelIsCompact)
{
    EXPECT_TRUE(isCompactLayout(719));
    EXPECT_FALSE(isCompactLayout(720));
}

struct HeaderCase {
    const char *name;
    Node node;
    DetailHeaderState header;
};

// Takes the node by value and returns the changed copy, which lets a table row set fields inside
// one expression.
Node withChanges(Node node, const std::function<void(Node &)> &change)
{
    change(node);
    return node;
}

class HeaderPerState : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderPerState, ShowsTheLeadingControlAndChipsOfItsState)
{
    EXPECT_EQ(detailHeaderState(GetParam().node), GetParam().header);
}

// The done task is also on hold, yet paused is expected false, because done overrides it along
// with the pause toggle and progress chips. The goal differs from the open task only in
// taskTitleMode.
INSTANTIATE_TEST_SUITE_P(Detail, HeaderPerState,
    ::testing::Values(
        HeaderCase {"OpenTask", nodeOfKind(u"task"_s),
            {.checkable = true, .taskTitleMode = true, .leading = LeadingControl::Open, .pauseToggle = true,
                .progressChips = true}},
        HeaderCase {"DoneTaskHasNoPauseOrProgress",
            withChanges(nodeOfKind(u"task"_s), [](Node &n) { n.status = u"done"_s; n.hold = true; }),
            {.checkable = true, .done = true, .taskTitleMode = true, .leading = LeadingControl::Done}},
        HeaderCase {"PausedOpenTask", withChanges(nodeOfKind(u"task"_s), [](Node &n) { n.hold = true; }),
            {.checkable = true, .paused = true, .taskTitleMode = true, .leading = LeadingControl::Open,
                .pauseToggle = true, .progressChips = true}},
        HeaderCase {"StartedTask", withChanges(nodeOfKind(u"task"_s), [](Node &n) { n.startedAt = now; }),
            {.checkable = true, .taskTitleMode = true, .leading = LeadingControl::InProgress, .pauseToggle = true,
                .progressChips = true}},
        HeaderCase {"GoalIsCheckableButNotATaskTitle", nodeOfKind(u"goal"_s),
            {.checkable = true, .leading = LeadingControl::Open, .pauseToggle = true, .progressChips = true}},
        HeaderCase {"Note", nodeOfKind(u"note"_s), {.leading = LeadingControl::KindIcon}},
        HeaderCase {"Link", nodeOfKind(u"link"_s), {.leading = LeadingControl::KindIcon}},
        HeaderCase {"FileItem", nodeOfKind(u"file"_s), {.leading = LeadingControl::KindIcon}}),
    testing::CaseName());

TEST(DetailScore, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(displayedScore(41.5), 42);
    EXPECT_EQ(displayedScore(41.4), 41);
    // The negative half tells the rounding apart from adding 0.5 and rounding down, which would
    // give -2.
    EXPECT_EQ(displayedScore(-2.5), -3);
    EXPECT_EQ(displayedScore(0), 0);
}

TEST(DetailEffort, ShowsNextStepAndTotalOnlyWhenTheyDiffer)
{
    EXPECT_EQ(detailEffortText(60, 90), formatMinutes(60) + u" /"_s + formatMinutes(90));
    // Equal values collapse into one instead of reading "60 / 60" in minutes.
    EXPECT_EQ(detailEffortText(60, 60), formatMinutes(60));
    EXPECT_EQ(detailEffortText(std::nullopt, 45), formatMinutes(45));
    // A total of 0 counts as not set, so the next step stands alone.
    EXPECT_EQ(detailEffortText(30, 0), formatMinutes(30));
    EXPECT_EQ(detailEffortText(std::nullopt, 0), QString());
}

TEST(DetailBrowserAddress, TakesTheBodyElseTheTitleAndAddsHttps)
{
    Node link = nodeOfKind(u"link"_s);
    link.title = u"example.org/page"_s;
    EXPECT_EQ(browserAddress(link), u"https://example.org/page"_s) << "an empty body opens the title";
    // From here on the title is still filled but must be ignored. The blanks go, and http is kept
    // rather than turned into https.
    link.body = u"  http://example.org  "_s;
    EXPECT_EQ(browserAddress(link), u"http://example.org"_s);
    link.body = u"https://a.example/x"_s;
    EXPECT_EQ(browserAddress(link), u"https://a.example/x"_s);
    // The body is removed and the title is only blanks, so neither source is left and no address
    // may come out.
    link.body.reset();
    link.title = u"   "_s;
    EXPECT_EQ(browserAddress(link), std::nullopt);
}

TEST(DetailBody, ABlankAddressRemovesTheBody)
{
    Node link = nodeOfKind(u"link"_s);
    link.body = u"https://example.org"_s;
    // A minute after the time the node was built with, so the stamps can only match if the edit
    // wrote them.
    const QDateTime later = now.addSecs(60);
    const Node cleared = withEditedBody(link, u"   "_s, later);
    EXPECT_EQ(cleared.body, std::nullopt);
    EXPECT_EQ(cleared.updatedAt, later);
    EXPECT_EQ(cleared.touchedAt, later);
    EXPECT_EQ(withEditedBody(link, u" https://b.example "_s, later).body, u"https://b.example"_s);
}

// Finishes without a tag, standing in for a name from which none can be made.
QCoro::Task<std::optional<Tag>> noTag()
{
    co_return std::nullopt;
}

// The title commit against a small in-memory world of projects, tags and goals.
class TitleCommitTest : public ::testing::Test {
protected:
    TitleCommitTest()
    {
        task = nodeOfKind(u"task"_s);
        task.title = u"Write report"_s;
        task.stars = 2;
        goal = nodeOfKind(u"goal"_s);
        // nodeOfKind gives the same id to each node it builds, so the goal needs one of its own to
        // be told apart from the task.
        goal.id = u"g1"_s;
        goal.title = u"Launch"_s;
        tags = {Tag {u"t-home"_s, u"home"_s}, Tag {u"t-work"_s, u"work"_s}};
        projects = {Project {u"p1"_s, u"Garden"_s, u"#44AA66"_s}};
    }

    // Runs a commit against the fixture's current state and waits for it. The context gets copies
    // of the lists, while findNode and createTag reach back into the fixture, so tags made during
    // the commit remain visible to the test.
    std::optional<TitleCommit> commit(const Node &node, const QString &text, bool ancestorLinked = false)
    {
        TitleCommitContext context;
        context.projects = projects;
        context.tags = tags;
        context.openGoals = {goal};
        context.findNode = [this](const QString &id) -> const Node * { return id == goal.id ? &goal : nullptr; };
        context.hasGoalLinkedAncestor = [ancestorLinked](const Node &) { return ancestorLinked; };
        // A plain lambda that forwards to the member coroutine, whose frame then owns the name
        // while it runs.
        context.createTag = [this](QString name) { return createTag(std::move(name)); };
        return testing::runTask(commitEditedTitle(node, text, now, context));
    }

    // Notes each name before anything else, so blank and already known names are recorded too. A
    // known tag is found regardless of case; otherwise a new one gets "t-" and its name as id, as
    // in "t-urgent".
    QCoro::Task<std::optional<Tag>> createTag(QString name)
    {
        createdNames.append(name);
        if (name.trimmed().isEmpty())
            co_return std::nullopt;
        for (const Tag &tag : tags) {
            if (tag.name.compare(name, Qt::CaseInsensitive) == 0)
                co_return tag;
        }
        Tag tag {u"t-"_s + name, name};
        tags.append(tag);
        co_return tag;
    }

    // Set to the same moment the tests pass as now, from which relative words such as "morgen" are
    // expected to count.
    testing::TestClock clock {now};
    Node task;
    Node goal;
    QList<Tag> tags;
    QList<Project> projects;
    QStringList createdNames;
};

TEST_F(TitleCommitTest, BlankOrUnchangedTextCommitsNothing)
{
    EXPECT_EQ(commit(task, u"   "_s), std::nullopt);
    // The blanks around the text are trimmed before comparing, so this counts as unchanged.
    EXPECT_EQ(commit(task, u" Write report "_s), std::nullopt);
}

TEST_F(TitleCommitTest, AKnownTagWordAddsTheTagAndLeavesTheTitle)
{
    const auto result = commit(task, u"Write report #work"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.title, u"Write report"_s);
    EXPECT_EQ(result->saved.tagIds, QStringList {u"t-work"_s});
    EXPECT_EQ(result->saved.updatedAt, now);
    EXPECT_EQ(result->saved.touchedAt, now);
    // The known tag comes from the parser as an id, so createTag is not asked at all.
    EXPECT_TRUE(createdNames.isEmpty());
}

TEST_F(TitleCommitTest, AnUnknownTagIsCreatedBeforeTheNodeCarriesIt)
{
    const auto result = commit(task, u"Write report #urgent"_s);
    ASSERT_TRUE(result);
    // The test's createTag derives the id from the name, so "t-urgent" below can only come from
    // this one request.
    EXPECT_EQ(createdNames, QStringList {u"urgent"_s});
    EXPECT_EQ(result->saved.tagIds, QStringList {u"t-urgent"_s});
    EXPECT_EQ(result->saved.title, u"Write report"_s);
}

TEST_F(TitleCommitTest, ANameThatGivesNoTagIsLeftOutOfTitleAndTags)
{
    // Builds its own context so that createTag can fail. The goal callbacks stay empty, which is
    // allowed as the text names no goal. One tag that cannot be made must not stop the known #work
    // after it.
    TitleCommitContext context;
    context.tags = tags;
    context.createTag = [](QString) { return noTag(); };
    const auto result = testing::runTask(commitEditedTitle(task, u"Write report #urgent #work"_s, now, context));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.title, u"Write report"_s);
    EXPECT_EQ(result->saved.tagIds, QStringList {u"t-work"_s});
}

TEST_F(TitleCommitTest, WordsOfTheOldTitleStayTextUntilTypedAgain)
{
    task.title = u"Fix #home wifi"_s;
    auto result = commit(task, u"Fix #home wifi today"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.tagIds, QStringList());
    // Only the old marker is looked for, which leaves open what becomes of the word "today".
    EXPECT_TRUE(result->saved.title.contains(u"#home"_s));

    // Starts again from the original task, not from the first result. The title already holds one
    // #home, so just the added one counts as a tag.
    result = commit(task, u"Fix #home wifi #home"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.tagIds, QStringList {u"t-home"_s}) << "the second copy is a token";
    EXPECT_EQ(result->saved.title, u"Fix #home wifi"_s);
}

// With no words left over, the title must not become empty. The three exclamation marks raise the
// stars from 2 to 3, and the project is stored both as id and as name.
TEST_F(TitleCommitTest, OnlyTokensKeepTheOldTitleAndApplyTheTokens)
{
    const auto result = commit(task, u"!!! /Garden"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.title, u"Write report"_s);
    EXPECT_EQ(result->saved.stars, 3);
    EXPECT_EQ(result->saved.projectId, u"p1"_s);
    EXPECT_EQ(result->saved.project, u"Garden"_s);
}

// The new title has no markers, so the four properties set on the task must come through
// untouched.
TEST_F(TitleCommitTest, ATitleWithoutStarsKeepsTheStarsAndNeverClearsAProperty)
{
    task.estimateMin = 30;
    task.deadline = now.addDays(3);
    task.tagIds = {u"t-home"_s};
    const auto result = commit(task, u"Write the report"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.stars, 2);
    EXPECT_EQ(result->saved.estimateMin, 30);
    EXPECT_EQ(result->saved.deadline, task.deadline);
    EXPECT_EQ(result->saved.tagIds, task.tagIds);
}

TEST_F(TitleCommitTest, EffortAndDateWordsSetEstimateAndWorkOnDate)
{
    const auto result = commit(task, u"Write report 90m morgen"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.title, u"Write report"_s);
    EXPECT_EQ(result->saved.estimateMin, 90);
    ASSERT_TRUE(result->saved.dueDate);
    // "morgen" is German for tomorrow: 15 December 2026, one day after now.
    EXPECT_EQ(result->saved.dueDate->date(), now.date().addDays(1));
}

struct GoalLinkCase {
    const char *name;
    std::optional<QString> currentGoal;
    bool ancestorLinked;
    bool links;
};

// The fixture is already a ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GoalWordOnATask : public TitleCommitTest, public ::testing::WithParamInterface<GoalLinkCase> {};

TEST_P(GoalWordOnATask, LinksOnlyAFreeTaskAndAlwaysLeavesTheTitle)
{
    task.goalId = GetParam().currentGoal;
    const auto result = commit(task, u"Write report +Launch"_s, GetParam().ancestorLinked);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->saved.title, u"Write report"_s);
    EXPECT_EQ(result->goalToLink.has_value(), GetParam().links);
    // When no link is made, the task keeps whatever goal it had before, be it g1 or none.
    EXPECT_EQ(result->saved.goalId, GetParam().links ? std::optional(goal.id) : GetParam().currentGoal);
}

// AlreadyLinked carries the id of the fixture's goal, so the typed goal is the one the task has.
// In the third case the task itself is free and only the ancestor stands in the way.
INSTANTIATE_TEST_SUITE_P(Detail, GoalWordOnATask,
    ::testing::Values(GoalLinkCase {"FreeTask", std::nullopt, false, true},
        GoalLinkCase {"AlreadyLinked", u"g1"_s, false, false},
        GoalLinkCase {"UnderAGoalLinkedParent", std::nullopt, true, false}),
    testing::CaseName());

TEST_F(TitleCommitTest, OnlyNewMarkersAreColouredWhileTyping)
{
    const QString text = u"Fix #home wifi #home !! /Garden"_s;
    // Positions count from 0 in the typed text. The first #home, at 4, belongs to the old title
    // and gets no span; the second starts at 15 with 5 characters, the stars at 21 and the project
    // at 24.
    EXPECT_EQ(titleTokenSpans(u"Fix #home wifi"_s, text, projects, {goal}, tags),
        (QList<TitleTokenSpan> {{15, 5, u"tag"_s}, {21, 2, u"stars"_s}, {24, 7, u"project"_s}}));
    EXPECT_TRUE(titleTokenSpans(u"Fix wifi"_s, u"Goal: fix wifi"_s, projects, {goal}, tags).isEmpty())
        << "the goal prefix is off in a title";
}

// The text holds a tag, a project and stars that a task title would consume, so any trace of
// parsing would show in the title, the tags or the stars.
TEST_F(TitleCommitTest, OtherKindsSaveTheTitleLiterally)
{
    for (const QString &kind : {u"goal"_s, u"note"_s, u"link"_s, u"file"_s}) {
        Node node = nodeOfKind(kind);
        const auto result = commit(node, u"Plan #work /Garden !!"_s);
        ASSERT_TRUE(result) << kind.toStdString();
        EXPECT_EQ(result->saved.title, u"Plan #work /Garden !!"_s);
        EXPECT_EQ(result->saved.tagIds, QStringList());
        EXPECT_EQ(result->saved.stars, node.stars);
    }
    // The fixture lives through the whole loop, so this covers the four kinds together.
    EXPECT_TRUE(createdNames.isEmpty());
}

} // namespace
} // namespace kirt
