/*
 * Turns nodes into what the task list shows: the order and grouping of its rows, the status
 * counts, the values of a single row and the explanation of a score. buildTaskListLayout filters
 * first, reads one sort value per remaining node, sorts indexes by those values and then cuts the
 * result into date groups. computeTaskRowValues and scoreWhyRows work from facts gathered by the
 * caller and a language flag. Time is passed in as well, so one call judges its nodes against the
 * same moment.
 */
#include "components/tasks/task_list_values.h"

#include "app_translations.h"
#include "functions/attention.h"
#include "functions/date_utils.h"
#include "functions/schedule_labels.h"
#include "functions/task_list.h"
#include "globals/app_state.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

const QString iconCalendar = QString(QChar(0xE063));
const QString iconEffort = QString(QChar(0xE1E0));
const QString iconSubtasks = QString(QChar(0xE408));
const QString iconRecurrence = QString(QChar(0xE146));
const QString iconComments = QString(QChar(0xE117));

// The groups appear in this order. buildTaskListLayout walks this list alone, so a key returned by
// taskListGroupOf but absent here would drop its nodes from the rows.
const QStringList groupOrder {u"overdue"_s, u"today"_s, u"tomorrow"_s, u"this_week"_s, u"later"_s, u"no_date"_s};

std::optional<double> epochMs(const std::optional<QDateTime> &t)
{
    return t ? std::optional<double>(double(t->toMSecsSinceEpoch())) : std::nullopt;
}

int compareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Halves move away from zero: 2.5 becomes 3 and -2.5 becomes -3.
qint64 roundHalfAway(double value)
{
    return qint64(std::round(value));
}

bool isDateKey(const QString &key)
{
    return key == u"due" || key == u"deadline";
}

} // namespace

// The sort menu lists the keys in this order, and buildTaskListLayout uses the list to tell an
// unknown key, which sorts by score.
const QStringList &taskListSortKeys()
{
    static const QStringList keys {u"score"_s, u"due"_s, u"deadline"_s, u"stars"_s, u"duration"_s, u"title"_s, u"created"_s};
    return keys;
}

// An own estimate wins even when it is 0; the total counts only for a node without one.
qint64 taskListEffort(const Node &node, qint64 totalEstimate)
{
    return node.estimateMin ? *node.estimateMin : totalEstimate;
}

// Fills the text for the title and the number for every other key. A missing date leaves the
// number empty, which the comparison treats apart from a real value. An unknown key ends in the
// score branch.
TaskListSortValue taskListSortValue(const Node &node, const QString &sortKey, const ContainerScoreInfo &info,
                                    qint64 totalEstimate)
{
    TaskListSortValue value;
    if (sortKey == u"due")
        value.number = epochMs(node.dueDate);
    else if (sortKey == u"deadline")
        value.number = epochMs(node.deadline);
    else if (sortKey == u"stars")
        value.number = double(node.stars);
    else if (sortKey == u"title")
        value.text = node.title.toLower();
    else if (sortKey == u"created")
        value.number = double(node.createdAt.toMSecsSinceEpoch());
    else if (sortKey == u"duration")
        value.number = double(taskListEffort(node, totalEstimate));
    else
        value.number = rankingKey(info);
    return value;
}

int compareTaskListSortValues(const TaskListSortValue &a, const TaskListSortValue &b, const QString &sortKey)
{
    // The texts were lower-cased when the value was read, so the order ignores case.
    if (sortKey == u"title")
        return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
    if (isDateKey(sortKey)) {
        // A node without the date comes after dated ones, and two such nodes are equal. Callers
        // negate the result for descending order, which puts the undated nodes first there.
        if (!a.number && !b.number)
            return 0;
        if (!a.number)
            return 1;
        if (!b.number)
            return -1;
    }
    return compareNumbers(a.number.value_or(0), b.number.value_or(0));
}

// Applies the same ordering rule as buildTaskListLayout to a single pair, but fetches scores and
// estimates anew on each call, which makes it costly as the comparison of a large sort.
int taskListCompare(const Node &a, const Node &b, const AppState &state)
{
    const QString &key = state.listSort();
    const int ascending = compareTaskListSortValues(
        taskListSortValue(a, key, state.getContainerScoreInfo(a), state.totalEstimateMinutes(a)),
        taskListSortValue(b, key, state.getContainerScoreInfo(b), state.totalEstimateMinutes(b)), key);
    return state.listSortAscending() ? ascending : -ascending;
}

// The rows are pointers into the given nodes, so the layout is usable only while that list lives
// and its elements stay in place.
TaskListLayout buildTaskListLayout(const QList<Node> &nodes, const BoardFilters &filters,
                                   const TaskListSettings &settings, const TaskListSources &sources,
                                   const QDateTime &now)
{
    TaskListLayout layout;
    // Finished tasks and the aging review are shown as one flat list, without date groups.
    layout.grouped = settings.statusFilter != u"done" && !settings.reviewAging;

    // The age test compares instants only; against a local `now` every comparison would pay a
    // time-zone conversion, which at ten thousand nodes is most of a rebuild.
    const QDateTime nowUtc = now.toUTC();
    QList<const Node *> visible;
    for (const Node &node : nodes) {
        const bool root = !node.parentId || node.parentId->isEmpty();
        // Counted ahead of the filters, so the number covers aging top-level tasks and goals that
        // the current view hides. An empty parent id counts as top level, like a missing one.
        if (root && node.isTaskOrGoal() && taskListIsAging(node, nowUtc))
            ++layout.agingCount;
        if (!taskListMatchesBase(node, filters) || !taskListMatchesStatus(node, settings.statusFilter, now))
            continue;
        if (settings.reviewAging && !taskListIsAging(node, nowUtc))
            continue;
        visible.append(&node);
    }

    // Each node's value is read once; a stable sort keeps the state's order among equals.
    QList<TaskListSortValue> values;
    values.reserve(visible.size());
    const bool needsEstimate = settings.sort == u"duration";
    // Scores and estimates are fetched only for the sort that uses them. The test for unknown keys
    // must agree with the last branch of taskListSortValue, or such a sort would compare blank
    // scores.
    const bool needsScore = !taskListSortKeys().contains(settings.sort) || settings.sort == u"score";
    for (const Node *node : visible) {
        const ContainerScoreInfo info = needsScore ? sources.scoreInfo(*node) : ContainerScoreInfo {};
        const qint64 total = needsEstimate && !node->estimateMin ? sources.totalEstimate(*node) : 0;
        values.append(taskListSortValue(*node, settings.sort, info, total));
    }
    // Indexes are sorted instead of nodes, so values and visible keep matching positions: values
    // 30, 10, 20 give the ascending order 1, 2, 0.
    QList<int> order(visible.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ascending = compareTaskListSortValues(values[a], values[b], settings.sort);
        // Descending negates the comparison rather than reversing the finished list. Equal values
        // stay 0 either way, so ties keep the state's order in both directions.
        return (settings.ascending ? ascending : -ascending) < 0;
    });

    if (!layout.grouped) {
        for (int index : order)
            layout.rows.append(visible[index]);
        return layout;
    }

    QHash<QString, QList<const Node *>> byGroup;
    // Filling the groups in sorted order leaves each one sorted, with no second sort.
    for (int index : order)
        byGroup[taskListGroupOf(*visible[index], now)].append(visible[index]);
    for (const QString &key : groupOrder) {
        const auto found = byGroup.constFind(key);
        if (found == byGroup.constEnd())
            continue;
        TaskListGroup group;
        group.key = key;
        // Taken before the group's nodes are appended, so it is the index of its first row: groups
        // of 2 and 3 nodes get first 0 and 2, and the rows run on without gaps.
        group.first = int(layout.rows.size());
        group.count = int(found->size());
        for (const Node *node : *found) {
            group.totalMinutes += taskListEffort(*node, node->estimateMin ? 0 : sources.totalEstimate(*node));
            layout.rows.append(node);
        }
        layout.groups.append(group);
    }
    return layout;
}

// The result follows the order of the statuses below, which TaskListControlsModel::statusValues
// repeats.
QList<int> taskListStatusCounts(const QList<Node> &nodes, const BoardFilters &filters, const QDateTime &now)
{
    static const QStringList statuses {u"open"_s, u"due_soon"_s, u"starred"_s, u"done"_s};
    QList<int> counts(statuses.size(), 0);
    for (const Node &node : nodes) {
        if (!taskListMatchesBase(node, filters))
            continue;
        // Each status is tested on its own, so one node can add to several counts and their sum
        // may exceed the number of tasks.
        for (qsizetype i = 0; i < statuses.size(); ++i)
            if (taskListMatchesStatus(node, statuses[i], now))
                ++counts[i];
    }
    return counts;
}

// Meta items are appended in the order the row shows them, and a fact with nothing to show adds
// none.
TaskRowValues computeTaskRowValues(const TaskRowFacts &facts, const TaskRowColors &colors, bool german,
                                   const QDateTime &now)
{
    const Node &node = facts.node;
    TaskRowValues v;
    v.done = node.status == u"done";
    v.inProgress = node.isInProgress();
    v.goal = node.kind == u"goal";
    v.title = node.title.isEmpty() ? AppTranslations::t(u"untitled"_s, german) : node.title;
    v.score = shownScore(facts.score, facts.unranked);
    const QDate today = now.toLocalTime().date();
    // Compares local calendar days, not instants: a deadline at 09:00 today is not overdue at
    // 17:00, but becomes so after midnight. A done task is never overdue.
    v.overdue = !v.done && node.deadline && node.deadline->toLocalTime().date() < today;

    v.dueColor = colors.muted;
    if (node.deadline) {
        QString relative = formatRelativeDateLabel(*node.deadline, german, now);
        // Only a label that is exactly one of these day words is lower-cased, as it becomes part
        // of the deadline text. A due date without a deadline stands alone below and keeps its
        // capital.
        for (const QString &word : {u"today"_s, u"tomorrow"_s, u"yesterday"_s})
            if (relative == AppTranslations::t(word, german))
                relative = relative.toLower();
        v.dueLabel = AppTranslations::t(u"list_view_deadline_label"_s, german, {{u"date"_s, relative}});
        // Overdue is tested first, so a late deadline gets the danger colour even if it also
        // counts as critical.
        if (v.overdue)
            v.dueColor = colors.danger;
        else if (node.status == u"open" && isCriticalDeadline(node, AttentionMoment(now)))
            v.dueColor = colors.warning;
    } else if (node.dueDate) {
        v.dueLabel = formatRelativeDateLabel(*node.dueDate, german, now);
    }
    // The weight follows from the colour: a label that stays muted, as a plain due date does, is
    // not emphasised.
    v.dueSemiBold = v.dueColor != colors.muted;

    // Leaving the colour out passes an invalid QColor, which TaskClassicRowModel::meta hands on as
    // undefined.
    auto item = [&](const char *kind, const QString &icon, const QString &text, const QColor &color = QColor()) {
        v.meta.append(TaskRowMetaItem {QString::fromLatin1(kind), icon, text, color, 0});
    };
    if (node.stars > 0) {
        // Built by hand because the helper above sets the star count to 0.
        TaskRowMetaItem stars {u"stars"_s, QString(), QString(), colors.text, int(node.stars)};
        v.meta.append(stars);
    }
    if (!facts.projectName.isEmpty())
        item("project", QString(), facts.projectName, facts.projectColor);
    // Ids alone are not enough: if none of them led to a tag name, the item would be blank.
    if (!node.tagIds.isEmpty() && !facts.tagNames.isEmpty())
        item("tags", QString(), facts.tagNames.join(u", "_s));
    if (facts.linkedGoalTitle)
        item("goal", QString(), *facts.linkedGoalTitle);
    // Without a deadline the due date already stands in dueLabel, so it becomes an item only when
    // the deadline has taken that place.
    if (node.deadline && node.dueDate)
        item("workOn", iconCalendar, formatRelativeDateLabel(*node.dueDate, german, now));
    const qint64 effort = taskListEffort(node, facts.totalEstimate);
    if (effort > 0)
        item("effort", iconEffort, formatMinutes(effort));
    // The guard also keeps a node without children from passing as all done, since 0 equals 0.
    // With 2 of 5 done the text is 2/5 in the default colour; 5/5 turns to the success colour.
    if (facts.childCount > 0) {
        v.allSubtasksDone = facts.childCount == facts.doneChildCount;
        item("subtasks", iconSubtasks, QString::number(facts.doneChildCount) + u'/' + QString::number(facts.childCount),
             v.allSubtasksDone ? colors.success : QColor());
    }
    if (node.isRecurring())
        item("recurrence", iconRecurrence, recurrenceLabel(node, german));
    if (facts.commentCount > 0)
        item("comments", iconComments, QString::number(facts.commentCount));
    return v;
}

// An unranked node shows 0 whatever its score; otherwise 12.5 shows as 13.
qint64 shownScore(double score, bool unranked)
{
    return unranked ? 0 : roundHalfAway(score);
}

QString scoreWhyTotalText(double score, bool inactive, bool german)
{
    if (inactive)
        return AppTranslations::t(u"score_why_total_unranked"_s, german);
    // Takes the unrounded score and rounds as shownScore does, so the total agrees with the number
    // on the row.
    return AppTranslations::t(u"score_why_total"_s, german, {{u"score"_s, roundHalfAway(score)}});
}

// Each row pairs a reason with its points, or with no points where the reason has none to show. An
// inactive node gets a single row, as its other parts do not explain the score.
QList<ScoreWhyRow> scoreWhyRows(const AttentionScoreBreakdown &b, const std::optional<QString> &leaderTitle,
                                bool german)
{
    if (b.inactive)
        return {{AppTranslations::t(u"score_why_inactive"_s, german), std::nullopt}};
    QList<ScoreWhyRow> rows;
    // When the deadline won the maximum the total came from its branch alone, so the other
    // branch's points would add up to more than the score.
    auto unlessDeadlineWins = [&](double points) {
        return b.deadlineDominates ? std::nullopt : std::optional<double>(points);
    };
    auto daysText = [&](qint64 days, const char *today, const char *over, const char *in) {
        if (days == 0)
            return AppTranslations::t(QString::fromLatin1(today), german);
        // The sign chooses the text and is then dropped: -3 gives the overdue text with 3 days, 3
        // the upcoming one.
        if (days < 0)
            return AppTranslations::t(QString::fromLatin1(over), german, {{u"days"_s, -days}});
        return AppTranslations::t(QString::fromLatin1(in), german, {{u"days"_s, days}});
    };
    // The reverse of unlessDeadlineWins: a deadline that did not win is still named, but without
    // points.
    if (b.deadlineDays)
        rows.append({daysText(*b.deadlineDays, "score_why_deadline_today", "score_why_deadline_over", "score_why_deadline_in"),
                     b.deadlineDominates ? std::optional<double>(b.deadlinePoints) : std::nullopt});
    if (b.workOnDays)
        rows.append({daysText(*b.workOnDays, "score_why_due_today", "score_why_due_over", "score_why_due_in"),
                     unlessDeadlineWins(b.workOnPoints)});
    // Stars show their points whether or not the deadline wins, unlike the rows that go through
    // unlessDeadlineWins.
    if (b.effectiveStars > 0)
        rows.append({AppTranslations::t(u"score_why_stars"_s, german, {{u"count"_s, b.effectiveStars}}), b.starPoints});
    if (b.deferCount > 0)
        rows.append({AppTranslations::t(u"score_why_defer"_s, german, {{u"count"_s, b.deferCount}}),
                     unlessDeadlineWins(b.deferPoints)});
    // Less than one point is left out as too small to list. Weeks are cut to whole ones, so 2.9
    // reads as 2.
    if (b.stalePoints >= 1)
        rows.append({AppTranslations::t(u"score_why_stale"_s, german, {{u"count"_s, qint64(std::floor(b.weeksSinceTouched))}}),
                     unlessDeadlineWins(b.stalePoints)});
    if (b.startedPoints > 0)
        rows.append({AppTranslations::t(u"score_why_in_progress"_s, german), unlessDeadlineWins(b.startedPoints)});
    if (b.held)
        rows.append({AppTranslations::t(u"score_why_hold"_s, german), std::nullopt});
    // Must come before the subtask row, which would otherwise fill the list and hide that the node
    // has no reasons of its own.
    if (rows.isEmpty())
        rows.append({AppTranslations::t(u"score_why_none"_s, german), std::nullopt});
    if (leaderTitle)
        rows.append({AppTranslations::t(u"score_why_from_subtask"_s, german, {{u"title"_s, *leaderTitle}}), std::nullopt});
    return rows;
}

} // namespace kirt
