#pragma once

#include "functions/attention.h"
#include "models/node.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// A container is as urgent as the most urgent open work inside it; this is what the board,
// the daily plan, the task list and the detail panel show and sort by. The node addresses
// point into the nodes the summary was computed from and stay valid as long as those do
// (the application state drops its summaries whenever its node list changes).
struct ContainerScoreInfo {
    double score = 0;
    // The leading node's deadline is due; such containers rank before every other one.
    bool isCritical = false;
    // The container itself or the open descendant that gave the score.
    const Node *leader = nullptr;
    bool fromDescendant = false;
    AttentionScoreBreakdown breakdown;
    QString lane;
    std::optional<qint64> nextStepEstimate;
    // Minutes of the container and all its open task descendants.
    qint64 totalEstimate = 0;
    // The direct children whose status is "open", in the given order.
    NodeRefs openChildren;

    friend bool operator==(const ContainerScoreInfo &, const ContainerScoreInfo &) = default;
};

// children: the container's direct children, any status. openDescendants: every open node
// below the container, in the order NodeTree::openDescendantsOf lists them.
ContainerScoreInfo computeContainerScoreInfo(
    const NodeRefs &children, const Node &container, const NodeRefs &openDescendants, const AttentionMoment &now);
ContainerScoreInfo computeContainerScoreInfo(
    const NodeRefs &children, const Node &container, const NodeRefs &openDescendants);

// The score the board sorts by: critical containers gain 1000, which lifts them above any
// non-critical score.
double rankingKey(const ContainerScoreInfo &info);

// The tie-break between two equally scored nodes: critical, then overripe, wins.
bool isCandidateMoreUrgent(
    const Node &candidate, const Node &current, double currentScore, double candidateScore, const AttentionMoment &now);
bool isCandidateMoreUrgent(const Node &candidate, const Node &current, double currentScore, double candidateScore);

// The board's filters, shared by the ranking and the task list.
struct BoardFilters {
    // "task", "goal" or "all".
    QString kind = QStringLiteral("all");
    QSet<QString> projects;
    QSet<QString> tags;
    bool inProgressOnly = false;
    QString search;
    // Whether the node or any of its descendants is in progress; read only with inProgressOnly.
    std::function<bool(const Node &)> inProgress;
    // The tag ids of the node and all its descendants; read only with a tag filter.
    std::function<QSet<QString>(const Node &)> tagIdsOf;
};

// The open top-level tasks and goals that pass the filters, highest score first; equal scores
// keep their given order.
NodeRefs rankRootNodes(
    const NodeRefs &roots, const BoardFilters &filters, const std::function<double(const Node &)> &score);
bool rootPassesFilters(const Node &node, const BoardFilters &filters);
// An empty filter passes everything; a filter holding the empty text passes nodes without project.
bool nodeMatchesProjectFilters(const Node &node, const QSet<QString> &projectFilter);
bool tagIdsMatchFilters(const QSet<QString> &tagIds, const QSet<QString> &tagFilter);

// The filter tests the ranking and the task list share, after their own checks of level and
// status. The search text is taken as given: the caller trims it or not.
bool nodePassesBoardFilters(const Node &node, const BoardFilters &filters, const QString &search);

} // namespace kirt
