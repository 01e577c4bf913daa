/*
 * Checks the functions that turn nodes and settings into the classic list, its status counts, the
 * values of one row and the score explanation, all without a view. The layout tests go through
 * ListFixture, whose layout() feeds buildTaskListLayout from two maps keyed by node id, so scores
 * and open effort are set by the test and not computed. The row and explanation tests fill a facts
 * or breakdown struct by hand, call one function and compare the whole result or single fields.
 * Dates hang on one fixed moment, so results do not depend on the day of the run.
 */
#include "components/tasks/task_list_values.h"

#include "functions/ranking.h"

#include "testing/moments.h"
#include "testing/node_fixture.h"

#include <QHash>

#include <functional>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kirt {
namespace {

using testing::localAt;

// A Wednesday morning.
const QDateTime now = localAt(2026, 3, 4, 10);

// The list over a fixed set of nodes whose scores and efforts the test chooses.
struct ListFixture {
    // The order here matters: it is the tie-break for nodes with equal sort values.
    QList<Node> nodes;
    // A node without an entry gets a default-constructed info, because QHash::value() falls back
    // to one.
    QHash<QString, ContainerScoreInfo> infos;
    // Minutes of open work by node id; a missing entry reads as 0.
    QHash<QString, qint64> totals;

    // Appends an open task created one day before `now` and returns a reference into the list. The
    // next append may move the elements, so finish changing one node before adding another, as the
    // tests below do.
    Node &add(const QString &id)
    {
        nodes.append(testing::openTask(id, now.addDays(-1)));
        return nodes.last();
    }
    // A second call for the same id replaces the first entry.
    void score(const QString &id, double score, bool critical = false)
    {
        ContainerScoreInfo info;
        info.score = score;
        info.isCritical = critical;
        infos.insert(id, info);
    }
    // The layout's rows are pointers to nodes and not copies, so read them before the fixture's
    // list changes again.
    TaskListLayout layout(const TaskListSettings &settings, const BoardFilters &filters = {}) const
    {
        const TaskListSources sources {
            [this](const Node &node) { return infos.value(node.id); },
            [this](const Node &node) { return totals.value(node.id); },
        };
        return buildTaskListLayout(nodes, filters, settings, sources, now);
    }
    QStringList ids(const TaskListSettings &settings, const BoardFilters &filters = {}) const
    {
        QStringList out;
        for (const Node *node : layout(settings, filters).rows)
            out.append(node->id);
        return out;
    }
};

// Status "open" with review off is the combination that gets grouped by day. The rows show the
// pure sort order only while the nodes share one group, which is why the tests using this leave
// out all dates.
TaskListSettings flat(const QString &sort, bool ascending)
{
    // Done nodes show in one flat card, so the order is the sort order alone.
    return TaskListSettings {u"open"_s, sort, ascending, false};
}

// The critical container sorts by 40 + 1000 = 1040 and so beats the plain 900. Ascending turns the
// two round, and an unknown key falls back to the score instead of leaving the nodes unsorted.
TEST(TaskListSort, ACriticalScoreRanksAboveAnyUncriticalOne)
{
    ListFixture list;
    list.add(u"high"_s);
    list.add(u"critical"_s);
    list.score(u"high"_s, 900);
    list.score(u"critical"_s, 40, true);
    // Both fall in the same group: no dates at all.
    EXPECT_EQ(list.ids(flat(u"score"_s, false)), (QStringList {u"critical"_s, u"high"_s}));
    EXPECT_EQ(list.ids(flat(u"score"_s, true)), (QStringList {u"high"_s, u"critical"_s}));
    EXPECT_EQ(list.ids(flat(u"whatever"_s, false)), (QStringList {u"critical"_s, u"high"_s})) << "unknown keys sort by score";
}

// Ascending gives 10 days, 20 days, then the two without a date. Descending turns the comparison
// round, missing dates included, so those two lead. They stay none1 before none2 both ways,
// because equal values compare as 0 in either direction and the node order decides.
TEST(TaskListSort, MissingDatesGoLastAscendingAndFirstDescending)
{
    ListFixture list;
    list.add(u"none1"_s);
    list.add(u"late"_s).dueDate = now.addDays(20);
    list.add(u"none2"_s);
    list.add(u"soon"_s).dueDate = now.addDays(10);
    // The last flag turns on review mode, so each node must also be at least 30 days old to be
    // listed; the loop below sets 40.
    TaskListSettings settings {u"open"_s, u"due"_s, true, true};
    for (Node &node : list.nodes)
        node.createdAt = now.addDays(-40);
    // Review mode shows one flat card of the aging nodes.
    EXPECT_EQ(list.ids(settings), (QStringList {u"soon"_s, u"late"_s, u"none1"_s, u"none2"_s}));
    settings.ascending = false;
    EXPECT_EQ(list.ids(settings), (QStringList {u"none1"_s, u"none2"_s, u"late"_s, u"soon"_s}));
}

// The three nodes are built so that different keys give different orders. For "duration" the
// values are c = 5, a = 30 and b = 90, the last taken from the totals because b has no estimate.
// For "deadline" c has no date and goes last. All are at least 45 days old, so review mode shows
// them in one flat list.
TEST(TaskListSort, EveryKeyComparesItsOwnValue)
{
    struct Case {
        QString key;
        QStringList ascending;
    };
    ListFixture list;
    Node &a = list.add(u"a"_s);
    a.title = u"beta"_s;
    a.stars = 2;
    a.estimateMin = 30;
    a.deadline = now.addDays(3);
    a.createdAt = now.addDays(-50);
    Node &b = list.add(u"b"_s);
    b.title = u"Alpha"_s;
    b.stars = 3;
    b.deadline = now.addDays(1);
    b.createdAt = now.addDays(-45);
    list.totals.insert(u"b"_s, 90);
    Node &third = list.add(u"c"_s);
    third.title = u"gamma"_s;
    third.estimateMin = 5;
    third.createdAt = now.addDays(-60);
    const QList<Case> cases {
        {u"title"_s, {u"b"_s, u"a"_s, u"c"_s}},
        {u"stars"_s, {u"c"_s, u"a"_s, u"b"_s}},
        {u"duration"_s, {u"c"_s, u"a"_s, u"b"_s}},
        {u"deadline"_s, {u"b"_s, u"a"_s, u"c"_s}},
        {u"created"_s, {u"c"_s, u"a"_s, u"b"_s}},
    };
    for (const Case &c : cases) {
        TaskListSettings settings {u"open"_s, c.key, true, true};
        // The key is printed on failure, since every case runs through this one line.
        EXPECT_EQ(list.ids(settings), c.ascending) << c.key.toStdString();
    }
}

// Nodes 0, 3, 6 and 9 score 50 and the other eight 20, so each score has several ties. The four
// leaders must come out in the order they were added.
TEST(TaskListSort, EqualValuesKeepTheStateOrderOverManyBuilds)
{
    ListFixture list;
    for (int i = 0; i < 12; ++i) {
        list.add(u"n"_s + QString::number(i));
        list.score(u"n"_s + QString::number(i), i % 3 == 0 ? 50 : 20);
    }
    const QStringList first = list.ids(flat(u"score"_s, false));
    EXPECT_EQ(first.mid(0, 4), (QStringList {u"n0"_s, u"n3"_s, u"n6"_s, u"n9"_s}));
    // ASSERT ends the test at the first round that differs, which keeps one unstable sort from
    // reporting a hundred failures.
    for (int round = 0; round < 100; ++round)
        ASSERT_EQ(list.ids(flat(u"score"_s, false)), first) << "round " << round;
}

// The nodes are added out of display order to show that the groups do not follow it. "overdue" has
// a passed deadline, which outweighs its work-on date in two days. "pastWorkOn" missed only a
// work-on date, so it joins "today": two nodes with 0 + 45 = 45 minutes. Groups that would be
// empty, such as tomorrow, do not appear at all.
TEST(TaskListGroups, ShownInDisplayOrderOnlyWhenTheyHoldNodesWithTheirEffort)
{
    ListFixture list;
    list.add(u"later"_s).dueDate = now.addDays(12);
    Node &overdue = list.add(u"overdue"_s);
    overdue.deadline = now.addDays(-1);
    overdue.dueDate = now.addDays(2);
    overdue.estimateMin = 30;
    list.add(u"pastWorkOn"_s).dueDate = now.addDays(-3);
    Node &today = list.add(u"today"_s);
    today.dueDate = now;
    list.totals.insert(u"today"_s, 45);
    list.add(u"undated"_s);
    const TaskListLayout layout = list.layout(TaskListSettings {});
    EXPECT_TRUE(layout.grouped);
    QStringList keys;
    for (const TaskListGroup &group : layout.groups)
        keys.append(group.key);
    EXPECT_EQ(keys, (QStringList {u"overdue"_s, u"today"_s, u"later"_s, u"no_date"_s}));
    EXPECT_EQ(layout.groups[0].count, 1) << "a group of one keeps its header";
    EXPECT_EQ(layout.groups[0].totalMinutes, 30);
    EXPECT_EQ(layout.groups[1].count, 2) << "a past work-on date without a passed deadline is today";
    EXPECT_EQ(layout.groups[1].totalMinutes, 45) << "a node without an estimate counts its open work";
    EXPECT_EQ(layout.groups[3].totalMinutes, 0);
}

// Four nodes test the limits of the aging count beside "old", which is exactly 30 days old and
// counts. "almost" is one hour short and so has 29 whole days, "dropped" and "done" are not open,
// and "child" has a parent. The search that matches nothing empties the rows but leaves the count
// at 1.
TEST(TaskListLayout, DoneAndReviewAreFlatAndTheAgingCountIgnoresFilters)
{
    ListFixture list;
    Node &old = list.add(u"old"_s);
    old.createdAt = now.addDays(-30);
    Node &almost = list.add(u"almost"_s);
    almost.createdAt = now.addDays(-30).addSecs(3600);
    Node &dropped = list.add(u"dropped"_s);
    dropped.status = u"dropped"_s;
    dropped.createdAt = now.addDays(-90);
    Node &done = list.add(u"done"_s);
    done.status = u"done"_s;
    Node child = testing::childTask(u"child"_s, u"old"_s, now.addDays(-90));
    list.nodes.append(child);

    BoardFilters nothing;
    nothing.search = u"no such words"_s;
    const TaskListLayout searched = list.layout(TaskListSettings {}, nothing);
    EXPECT_TRUE(searched.rows.isEmpty());
    EXPECT_EQ(searched.agingCount, 1) << "only the top-level open node created 30 whole days ago";

    const TaskListLayout doneList = list.layout(TaskListSettings {u"done"_s, u"score"_s, false, false});
    EXPECT_FALSE(doneList.grouped);
    EXPECT_TRUE(doneList.groups.isEmpty());
    ASSERT_EQ(doneList.rows.size(), 1);
    EXPECT_EQ(doneList.rows[0]->id, u"done"_s);

    const TaskListLayout review = list.layout(TaskListSettings {u"open"_s, u"created"_s, true, true});
    EXPECT_FALSE(review.grouped);
    ASSERT_EQ(review.rows.size(), 1);
    EXPECT_EQ(review.rows[0]->id, u"old"_s);
    // A dropped node belongs to none of the four status segments, not even "done".
    for (const QString &status : {u"open"_s, u"due_soon"_s, u"starred"_s, u"done"_s})
        for (const Node *node : list.layout(TaskListSettings {status, u"score"_s, false, false}).rows)
            EXPECT_NE(node->id, u"dropped"_s) << status.toStdString();
}

// Five nodes are open. Of these "overdue" and "workedOnBefore" make up the 2 under due_soon, while
// "tomorrow" does not count. The done node is due today and has three stars, yet it adds to "done"
// alone.
TEST(TaskListStatusCounts, FollowTheBoardFiltersAndCountTodayFromOverdueAndToday)
{
    ListFixture list;
    list.add(u"plain"_s);
    list.add(u"starred"_s).stars = 1;
    list.add(u"overdue"_s).deadline = now.addDays(-2);
    list.add(u"workedOnBefore"_s).dueDate = now.addDays(-1);
    list.add(u"tomorrow"_s).dueDate = now.addDays(1);
    Node &done = list.add(u"doneToday"_s);
    done.status = u"done"_s;
    done.dueDate = now;
    done.stars = 3;
    EXPECT_EQ(taskListStatusCounts(list.nodes, {}, now), (QList<int> {5, 2, 1, 1}));
    BoardFilters search;
    // The spaces and capitals show that the search text is trimmed and compared without regard to
    // case.
    search.search = u"  STARRED "_s;
    EXPECT_EQ(taskListStatusCounts(list.nodes, search, now), (QList<int> {1, 0, 1, 0}));
}

// --- Rows

const TaskRowColors colors {QColor(u"#777777"_s), QColor(u"#cc0000"_s), QColor(u"#ee9900"_s), QColor(u"#00aa00"_s),
                            QColor(u"#111111"_s)};

// Keeps the order of the meta items, so an index found in this list is also valid in values.meta.
QStringList metaKinds(const TaskRowValues &values)
{
    QStringList kinds;
    for (const TaskRowMetaItem &item : values.meta)
        kinds.append(item.kind);
    return kinds;
}

// Finishing the task keeps the label's words but takes away its alarm: the colour turns muted and
// the weight normal.
TEST(TaskRow, APassedDeadlineReadsYesterdayInDangerUntilDone)
{
    TaskRowFacts facts;
    facts.node = testing::openTask(u"t"_s, now.addDays(-3));
    facts.node.deadline = now.addDays(-1);
    TaskRowValues open = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(open.dueLabel, u"Deadline yesterday"_s);
    EXPECT_EQ(open.dueColor, colors.danger);
    EXPECT_TRUE(open.dueSemiBold);
    EXPECT_TRUE(open.overdue);
    EXPECT_EQ(computeTaskRowValues(facts, colors, true, now).dueLabel, u"Frist gestern"_s);

    facts.node.status = u"done"_s;
    const TaskRowValues done = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(done.dueLabel, u"Deadline yesterday"_s);
    EXPECT_EQ(done.dueColor, colors.muted);
    EXPECT_FALSE(done.dueSemiBold);
    EXPECT_TRUE(done.done);
}

// One hour after `now` is still the same calendar day, so it warns. Sixteen days ahead is written
// as a date and gets no warning colour.
TEST(TaskRow, ADeadlineDueTodayWarnsAndALaterOneStaysMuted)
{
    TaskRowFacts facts;
    facts.node = testing::openTask(u"t"_s, now.addDays(-3));
    facts.node.deadline = now.addSecs(3600);
    TaskRowValues values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(values.dueLabel, u"Deadline today"_s);
    EXPECT_EQ(values.dueColor, colors.warning);
    facts.node.deadline = localAt(2026, 3, 20, 12);
    values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(values.dueLabel, u"Deadline 20. Mar"_s);
    EXPECT_EQ(values.dueColor, colors.muted);
}

// The work-on date fills the due label as long as there is no deadline. Once there is one, the
// date moves to a "workOn" meta item with the same text, so it is shown once in either case.
TEST(TaskRow, TheDeadlineLeadsAndTheWorkOnDateBecomesAMetaItem)
{
    TaskRowFacts facts;
    facts.node = testing::openTask(u"t"_s, now);
    facts.node.dueDate = now.addDays(1);
    TaskRowValues values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(values.dueLabel, u"Tomorrow"_s);
    EXPECT_FALSE(metaKinds(values).contains(u"workOn"_s));

    facts.node.deadline = now.addDays(5);
    values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_TRUE(values.dueLabel.startsWith(u"Deadline "_s)) << values.dueLabel.toStdString();
    ASSERT_TRUE(metaKinds(values).contains(u"workOn"_s));
    EXPECT_EQ(values.meta[metaKinds(values).indexOf(u"workOn"_s)].text, u"Tomorrow"_s);
}

// Sets every source of a meta item except a work-on date with a deadline, which is why "workOn" is
// absent from the list. The fixed indexes used below rely on this order.
TEST(TaskRow, MetaItemsInOrderWithSubtasksInSuccessWhenAllAreDone)
{
    TaskRowFacts facts;
    facts.node = testing::openTask(u"t"_s, now);
    facts.node.stars = 2;
    facts.node.tagIds = {u"tag1"_s};
    facts.node.recurrenceFreq = u"weekly"_s;
    facts.node.estimateMin = 90;
    facts.tagNames = {u"home"_s};
    facts.projectName = u"Garden"_s;
    facts.projectColor = QColor(u"#336699"_s);
    facts.linkedGoalTitle = u"Grow"_s;
    facts.childCount = 2;
    facts.doneChildCount = 2;
    facts.commentCount = 3;
    TaskRowValues values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(metaKinds(values), (QStringList {u"stars"_s, u"project"_s, u"tags"_s, u"goal"_s, u"effort"_s,
                                               u"subtasks"_s, u"recurrence"_s, u"comments"_s}));
    // Refers into `values`, so it must not be used after `values` is assigned again.
    const TaskRowMetaItem &subtasks = values.meta[5];
    EXPECT_EQ(subtasks.text, u"2/2"_s);
    EXPECT_EQ(subtasks.color, colors.success);
    EXPECT_EQ(values.meta[0].stars, 2);
    EXPECT_EQ(values.meta[1].color, facts.projectColor);
    EXPECT_EQ(values.meta[4].text, u"1 h 30"_s);

    facts.doneChildCount = 1;
    values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(values.meta[5].text, u"1/2"_s);
    EXPECT_FALSE(values.meta[5].color.isValid()) << "muted while a subtask is open";

    facts = TaskRowFacts {};
    facts.node = testing::openTask(u"bare"_s, now);
    EXPECT_TRUE(computeTaskRowValues(facts, colors, false, now).meta.isEmpty());
}

// Halves move away from zero in both directions: 12.5 gives 13 and -2.5 gives -3. An unranked node
// shows 0 instead of its stored total, which serves only for sorting.
TEST(TaskRow, AnEmptyTitleReadsUntitledAndTheScoreRoundsHalfAway)
{
    TaskRowFacts facts;
    facts.node = testing::openTask(u"t"_s, now);
    facts.node.title.clear();
    facts.score = 12.5;
    TaskRowValues values = computeTaskRowValues(facts, colors, false, now);
    EXPECT_EQ(values.title, u"Untitled"_s);
    EXPECT_EQ(values.score, 13);
    EXPECT_EQ(computeTaskRowValues(facts, colors, true, now).title, u"Ohne Titel"_s);
    facts.score = -2.5;
    EXPECT_EQ(computeTaskRowValues(facts, colors, false, now).score, -3);

    facts.node.status = u"done"_s;
    facts.score = AttentionScoreBreakdown::inactiveBreakdown().total;
    facts.unranked = true;
    EXPECT_EQ(computeTaskRowValues(facts, colors, false, now).score, 0) << "a done task has no points to show";
}

// --- Score explanation

QStringList texts(const QList<ScoreWhyRow> &rows)
{
    QStringList out;
    for (const ScoreWhyRow &row : rows)
        out.append(row.text);
    return out;
}

// The breakdown is filled by hand, so its points need not fit the real scoring; what counts is
// which rows get a number. With the deadline dominating, 110 and the stars' 20 are shown and the
// other rows carry text alone. With the flag off, the deadline row loses its points and the others
// get theirs.
TEST(ScoreWhy, TheWinningDeadlineKeepsOnlyItsOwnAndTheStarPoints)
{
    AttentionScoreBreakdown b;
    b.deadlineDays = -2;
    b.deadlinePoints = 110;
    b.workOnDays = 0;
    b.workOnPoints = 60;
    b.effectiveStars = 2;
    b.starPoints = 20;
    b.deferCount = 3;
    b.deferPoints = 9;
    b.stalePoints = 4;
    // Only whole weeks are named: 2.9 reads as 2.
    b.weeksSinceTouched = 2.9;
    b.startedPoints = 15;
    b.deadlineDominates = true;
    const QList<ScoreWhyRow> rows = scoreWhyRows(b, std::nullopt, false);
    EXPECT_EQ(rows, (QList<ScoreWhyRow> {
                        {u"Deadline passed 2 days ago"_s, 110},
                        {u"Work on: today"_s, std::nullopt},
                        {u"2 priority stars"_s, 20},
                        {u"Postponed 3x"_s, std::nullopt},
                        {u"Not edited for 2 weeks"_s, std::nullopt},
                        {u"In progress: finish it first"_s, std::nullopt},
                    }));

    b.deadlineDominates = false;
    b.deadlineDays = 4;
    const QList<ScoreWhyRow> other = scoreWhyRows(b, std::nullopt, false);
    EXPECT_EQ(other[0], (ScoreWhyRow {u"Deadline in 4 days"_s, std::nullopt}));
    EXPECT_EQ(other[1].points, 60);
    EXPECT_EQ(other[3].points, 9);
    EXPECT_EQ(other[5].points, 15);
}

// An inactive breakdown yields one row and nothing else. "No date, no priority" fills in only when
// there is no other row, so a paused node does not get it. The subtask the score comes from is
// named last, in the quotation marks of the language.
TEST(ScoreWhy, InactiveNothingPausedAndSubtaskRows)
{
    EXPECT_EQ(texts(scoreWhyRows(AttentionScoreBreakdown::inactiveBreakdown(), std::nullopt, false)),
              QStringList {u"Not ranked: completed, note or link"_s});

    AttentionScoreBreakdown nothing;
    EXPECT_EQ(texts(scoreWhyRows(nothing, std::nullopt, false)), QStringList {u"No date, no priority"_s});

    AttentionScoreBreakdown paused;
    paused.held = true;
    EXPECT_EQ(texts(scoreWhyRows(paused, std::nullopt, false)), QStringList {u"Paused: the score counts at 5%"_s})
        << "the paused row counts as a row";

    AttentionScoreBreakdown due;
    due.workOnDays = -3;
    due.workOnPoints = 30;
    EXPECT_EQ(texts(scoreWhyRows(due, u"Call Anna"_s, false)),
              (QStringList {u"Work on: 3 days ago"_s, u"Comes from the subtask \"Call Anna\""_s}));
    EXPECT_EQ(texts(scoreWhyRows(due, u"Anna anrufen"_s, true)),
              (QStringList {u"Bearbeiten am: vor 3 Tagen"_s, u"Kommt von der Teilaufgabe „Anna anrufen“"_s}));
}

// The total of the score card for the node's own score info: a number for a ranked node, and
// "Not ranked" where the node's -1000 only sorts it last (done, note, link, file).
struct ScoreTotalCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Turns a plain open task into the case's node.
    std::function<void(Node &)> make;
    QString english;
    QString german;
};
class ScoreWhyTotal : public ::testing::TestWithParam<ScoreTotalCase> {};
TEST_P(ScoreWhyTotal, ShowsTheRoundedScoreOrThatTheNodeIsNotRanked)
{
    Node node = testing::openTask(u"n"_s, now.addDays(-1));
    GetParam().make(node);
    // Here the real scoring runs, unlike in the list tests, so the inactive flag and the total
    // come from the same source as in the app.
    const ContainerScoreInfo info = computeContainerScoreInfo({}, node, {}, AttentionMoment(now));
    EXPECT_EQ(scoreWhyTotalText(info.score, info.breakdown.inactive, false), GetParam().english);
    EXPECT_EQ(scoreWhyTotalText(info.score, info.breakdown.inactive, true), GetParam().german);
}
INSTANTIATE_TEST_SUITE_P(ScoreWhy, ScoreWhyTotal, ::testing::Values(
    ScoreTotalCase {"Done", [](Node &n) { n.status = u"done"_s; }, u"Not ranked"_s, u"Nicht gewertet"_s},
    ScoreTotalCase {"Note", [](Node &n) { n.kind = u"note"_s; n.facets = {u"note"_s}; }, u"Not ranked"_s, u"Nicht gewertet"_s},
    ScoreTotalCase {"Link", [](Node &n) { n.kind = u"link"_s; n.facets = {u"link"_s}; }, u"Not ranked"_s, u"Nicht gewertet"_s},
    // Twelve points a star.
    ScoreTotalCase {"ThreeStars", [](Node &n) { n.stars = 3; }, u"Score 36"_s, u"Score 36"_s}),
    [](const ::testing::TestParamInfo<ScoreTotalCase> &info) { return std::string(info.param.name); });

// With the inactive flag set the number is ignored altogether, so -1000 never reaches the text.
TEST(ScoreWhy, TheTotalRoundsHalfAwayFromZero)
{
    EXPECT_EQ(scoreWhyTotalText(12.5, false, false), u"Score 13"_s);
    EXPECT_EQ(scoreWhyTotalText(12.4, false, true), u"Score 12"_s);
    EXPECT_EQ(scoreWhyTotalText(-1000, true, false), u"Not ranked"_s);
}

} // namespace
} // namespace kirt
