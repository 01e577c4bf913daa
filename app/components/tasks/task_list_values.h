#pragma once

#include "functions/ranking.h"
#include "models/node.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kirt {

class AppState;

// The classic task list: what it shows of the board's open work, in which order and in which
// groups, worked out from the nodes and the list settings without any view.

// What one node is sorted by under one sort key, read once per build so that a sort of many
// nodes never asks the state twice for the same node.
struct TaskListSortValue {
    // Dates as milliseconds since the epoch, star counts, minutes or the score; none for a
    // missing date.
    std::optional<double> number;
    // The lower-cased title, for the "title" key.
    QString text;
};

// Sort keys of the menu, in the menu's order.
const QStringList &taskListSortKeys();

// The node's value under the key; the score (the default for every unknown key) gains 1000
// for a critical container, so it ranks above every uncritical one.
TaskListSortValue taskListSortValue(const Node &node, const QString &sortKey, const ContainerScoreInfo &info,
                                    qint64 totalEstimate);
// Ascending comparison: negative, zero or positive. A missing date comes after a present one;
// two missing dates are equal.
int compareTaskListSortValues(const TaskListSortValue &a, const TaskListSortValue &b, const QString &sortKey);
// The list's order between two nodes under the state's sort key and direction; descending
// turns the whole result round, the rule for missing dates included.
int taskListCompare(const Node &a, const Node &b, const AppState &state);

// The list settings and board filters one build reads.
struct TaskListSettings {
    QString statusFilter = QStringLiteral("open");
    QString sort = QStringLiteral("score");
    bool ascending = false;
    bool reviewAging = false;
};

struct TaskListGroup {
    QString key;
    // Indexes into TaskListLayout::rows.
    int first = 0;
    int count = 0;
    qint64 totalMinutes = 0;
};

struct TaskListLayout {
    // The visible nodes in sorted order; in the grouped layout group by group.
    QList<const Node *> rows;
    // Empty in the flat layout.
    QList<TaskListGroup> groups;
    bool grouped = true;
    // Open top-level tasks and goals created 30 or more whole days ago, whatever the filters.
    int agingCount = 0;
};

// What the list needs of the state for each node; the state's own functions in the app.
struct TaskListSources {
    std::function<ContainerScoreInfo(const Node &)> scoreInfo;
    std::function<qint64(const Node &)> totalEstimate;
};

// Filters, sorts and groups the nodes for one build. Nodes with equal sort values keep the
// order of `nodes`, so rows never swap between builds.
TaskListLayout buildTaskListLayout(const QList<Node> &nodes, const BoardFilters &filters,
                                   const TaskListSettings &settings, const TaskListSources &sources,
                                   const QDateTime &now);

// The effort a row and a group header count: the node's estimate, else that of its open work.
qint64 taskListEffort(const Node &node, qint64 totalEstimate);

// The number of nodes each status segment would show, in the order "open", "due_soon",
// "starred", "done"; review mode plays no part.
QList<int> taskListStatusCounts(const QList<Node> &nodes, const BoardFilters &filters, const QDateTime &now);

// --- One row

struct TaskRowColors {
    QColor muted;
    QColor danger;
    QColor warning;
    QColor success;
    QColor text;
};

struct TaskRowMetaItem {
    // "stars", "project", "tags", "goal", "workOn", "effort", "subtasks", "recurrence",
    // "comments".
    QString kind;
    QString icon;
    QString text;
    // Invalid when the item takes the meta style's muted colour.
    QColor color;
    int stars = 0;

    friend bool operator==(const TaskRowMetaItem &, const TaskRowMetaItem &) = default;
};

// What the row knows of its node beyond the node itself.
struct TaskRowFacts {
    Node node;
    int childCount = 0;
    int doneChildCount = 0;
    int commentCount = 0;
    qint64 totalEstimate = 0;
    // The known project's name, else the node's stored one; empty for none.
    QString projectName;
    QColor projectColor;
    QStringList tagNames;
    std::optional<QString> linkedGoalTitle;
    double score = 0;
    // Done, dropped, note, link or file: never ranked, so the row shows no points.
    bool unranked = false;
};

struct TaskRowValues {
    bool done = false;
    bool inProgress = false;
    bool goal = false;
    bool overdue = false;
    QString title;
    QString dueLabel;
    QColor dueColor;
    bool dueSemiBold = false;
    // The score rounded half away from zero.
    qint64 score = 0;
    QList<TaskRowMetaItem> meta;
    bool allSubtasksDone = false;

    friend bool operator==(const TaskRowValues &, const TaskRowValues &) = default;
};

TaskRowValues computeTaskRowValues(const TaskRowFacts &facts, const TaskRowColors &colors, bool german,
                                   const QDateTime &now);

// --- The score explanation

struct ScoreWhyRow {
    QString text;
    std::optional<double> points;

    friend bool operator==(const ScoreWhyRow &, const ScoreWhyRow &) = default;
};

// The score shown for a container: rounded half away from zero, and 0 for one that is never
// ranked, whose stored total only serves to sort it below every real score.
qint64 shownScore(double score, bool unranked);

// The total under the score explanation: "Score {score}" rounded half away from zero. An inactive
// node's score (-1000) only sorts it below every real score; shown as a number it reads as a
// fault, so the total says "Not ranked" there.
QString scoreWhyTotalText(double score, bool inactive, bool german);

// The reasons of a container's score, top to bottom. `leaderTitle` is set when the score comes
// from another node than the one asked about.
QList<ScoreWhyRow> scoreWhyRows(const AttentionScoreBreakdown &breakdown,
                                const std::optional<QString> &leaderTitle, bool german);

} // namespace kirt
