/*
 * Condenses a container and its open descendants into one summary, and filters and orders
 * top-level nodes. computeContainerScoreInfo scores every open descendant with the container's
 * values as parent, picks a leader by critical mark and then score, and derives the estimates and
 * the lane from that choice. rankingKey folds the critical mark into a single number, which a
 * caller can hand to rankRootNodes as its score. The overloads without a moment read the clock on
 * each call, so a batch that must agree on the time should pass one moment.
 */
#include "functions/ranking.h"

#include "support/clock.h"

#include <algorithm>
#include <vector>

namespace kirt {

namespace {

// Equal scores are tie-broken only above this, so unscored nodes (-1000) never displace each other.
constexpr double kTieFloor = -900;
constexpr double kCriticalBonus = 1000;

const QString kOpen = QStringLiteral("open");
const QString kTask = QStringLiteral("task");

bool isTaskLike(const Node &node)
{
    return node.kind == kTask || node.facets.contains(kTask);
}

// An estimate counts for the next step only when it is at least a minute.
std::optional<qint64> countedEstimate(const std::optional<qint64> &estimate)
{
    // An estimate of 0 is treated like a missing one, so the search for a next step moves on to
    // its next source.
    return estimate && *estimate >= 1 ? estimate : std::nullopt;
}

// Prefers the first task-like open child, then the first open child of whatever kind. The
// descendants matter only when no direct child is open, as when a closed child still has open
// nodes below it. Returns null when nothing is open.
const Node *nextStepCandidate(const NodeRefs &openChildren, const NodeRefs &openDescendants)
{
    for (const Node *child : openChildren) {
        if (isTaskLike(*child))
            return child;
    }
    if (!openChildren.isEmpty())
        return openChildren.first();
    return openDescendants.isEmpty() ? nullptr : openDescendants.first();
}

// Only the text is lowered here; a needle with capitals would never match.
bool containsLowered(const QString &text, const QString &loweredNeedle)
{
    return text.toLower().contains(loweredNeedle);
}

} // namespace

ContainerScoreInfo computeContainerScoreInfo(
    const NodeRefs &children, const Node &container, const NodeRefs &openDescendants, const AttentionMoment &now)
{
    NodeRefs openChildren;
    for (const Node *child : children) {
        if (child->status == kOpen)
            openChildren.append(child);
    }
    const Node *candidate = nextStepCandidate(openChildren, openDescendants);
    // Needed twice: for the container's own claim to lead, and for descendants without a deadline,
    // which take over its critical state.
    const bool containerCritical = isCriticalDeadline(container, now);

    // The container's own values are handed down to every descendant, however deep.
    const ParentEffective parent {container.deadline, container.dueDate, container.stars, container.hold};
    // Scores and critical marks by position in openDescendants (the score table of the rule),
    // in one allocation.
    struct Scored {
        AttentionScoreBreakdown breakdown;
        bool critical = false;
    };
    std::vector<Scored> table;
    table.reserve(size_t(openDescendants.size()));
    for (const Node *descendant : openDescendants) {
        AttentionScoreBreakdown b = computeAttentionBreakdown(*descendant, now, parent);
        // Inactive or held nodes are never marked critical, but their totals still compete among
        // the non-critical ones.
        const bool scoredAndFree = !b.inactive && !b.held;
        const bool critical
            = scoredAndFree && (isCriticalDeadline(*descendant, now) || (!descendant->deadline && containerCritical));
        table.push_back({std::move(b), critical});
    }
    const auto breakdowns = [&](qsizetype i) -> const AttentionScoreBreakdown & { return table[size_t(i)].breakdown; };
    const auto criticalAt = [&](qsizetype i) { return table[size_t(i)].critical; };

    const AttentionScoreBreakdown own = computeAttentionBreakdown(container, now);
    double best = own.total;
    qsizetype leaderIndex = -1; // -1: the container leads
    bool leaderCritical = containerCritical && !own.inactive && !own.held;
    // The critical mark outranks the score. Say the container has 80 and is not critical: a plain
    // descendant with 95 takes the lead, a critical one with 40 then replaces it and lowers best
    // to 40, and a later plain one with 120 matches neither branch and is passed over.
    for (qsizetype i = 0; i < openDescendants.size(); ++i) {
        const double s = breakdowns(i).total;
        if (criticalAt(i) == leaderCritical) {
            if (s > best) {
                leaderIndex = i;
                best = s;
            } else if (s == best && best > kTieFloor) {
                // On a tie with the container the descendant takes the lead outright; the urgency
                // test runs only between two descendants. If that test finds no difference either,
                // the later one wins.
                const double currentScore = leaderIndex < 0 ? best : breakdowns(leaderIndex).total;
                if (leaderIndex < 0
                    || isCandidateMoreUrgent(*openDescendants[i], *openDescendants[leaderIndex], currentScore, s, now))
                    leaderIndex = i;
            }
        } else if (criticalAt(i)) {
            leaderIndex = i;
            best = s;
            leaderCritical = true;
        }
    }

    ContainerScoreInfo info;
    info.leader = leaderIndex < 0 ? &container : openDescendants[leaderIndex];
    info.fromDescendant = info.leader->id != container.id;
    info.score = best;
    info.isCritical = leaderCritical;
    // A descendant's breakdown may be read here only because a leader with another id than the
    // container's implies an index of 0 or more.
    info.breakdown = info.fromDescendant ? breakdowns(leaderIndex) : own;

    // The first source with at least a minute wins: the leading descendant, the container, the
    // candidate, then the best-scored task-like descendant. With nothing from the first three,
    // tasks of 30 minutes scoring 50 and 45 minutes scoring 70 give 45.
    std::optional<qint64> nextStep;
    if (info.fromDescendant)
        nextStep = countedEstimate(info.leader->estimateMin);
    if (!nextStep)
        nextStep = countedEstimate(container.estimateMin);
    if (!nextStep && candidate)
        nextStep = countedEstimate(candidate->estimateMin);
    if (!nextStep && !openDescendants.isEmpty()) {
        double bestTaskScore = 0;
        for (qsizetype i = 0; i < openDescendants.size(); ++i) {
            const Node &descendant = *openDescendants[i];
            const auto estimate = countedEstimate(descendant.estimateMin);
            if (!estimate || !isTaskLike(descendant))
                continue;
            // The first eligible task is accepted whatever its score, so negative scores work
            // despite the starting value of 0. On equal scores the earlier task stays.
            if (!nextStep || breakdowns(i).total > bestTaskScore) {
                nextStep = estimate;
                bestTaskScore = breakdowns(i).total;
            }
        }
    }
    // This last resort is taken as it is, without the one-minute minimum.
    if (!nextStep)
        nextStep = container.nextStepEstimate;
    info.nextStepEstimate = nextStep;

    // The sum uses the raw estimates. The container counts whatever its kind, descendants only
    // when task-like: 30 for the container, 45 for a task and 20 for a plain note make 75.
    info.totalEstimate = container.estimateMin.value_or(0);
    for (const Node *descendant : openDescendants) {
        if (isTaskLike(*descendant))
            info.totalEstimate += descendant->estimateMin.value_or(0);
    }
    info.lane = laneForEstimate(nextStep ? nextStep : container.estimateMin, container.laneOverride);
    info.openChildren = std::move(openChildren);
    return info;
}

ContainerScoreInfo computeContainerScoreInfo(
    const NodeRefs &children, const Node &container, const NodeRefs &openDescendants)
{
    return computeContainerScoreInfo(children, container, openDescendants, clockNow());
}

double rankingKey(const ContainerScoreInfo &info)
{
    // A critical container scoring 40 gets 1040 and sorts ahead of a non-critical one at 120.
    return info.score + (info.isCritical ? kCriticalBonus : 0.0);
}

bool isCandidateMoreUrgent(
    const Node &candidate, const Node &current, double currentScore, double candidateScore, const AttentionMoment &now)
{
    const bool candidateCritical = isCriticalDeadline(candidate, now);
    const bool currentCritical = isCriticalDeadline(current, now);
    if (candidateCritical != currentCritical)
        return candidateCritical;
    // Two critical nodes are compared by score at once; being overripe plays no part between them.
    if (candidateCritical)
        return candidateScore >= currentScore;
    const bool candidateOverripe = isAttentionOverripe(candidate, now);
    const bool currentOverripe = isAttentionOverripe(current, now);
    if (candidateOverripe != currentOverripe)
        return candidateOverripe;
    // An equal score counts in the candidate's favour, so a caller walking a list ends up with the
    // last of several full ties.
    return candidateScore >= currentScore;
}

bool isCandidateMoreUrgent(const Node &candidate, const Node &current, double currentScore, double candidateScore)
{
    return isCandidateMoreUrgent(candidate, current, currentScore, candidateScore, clockNow());
}

bool nodeMatchesProjectFilters(const Node &node, const QSet<QString> &projectFilter)
{
    if (projectFilter.isEmpty())
        return true;
    // The filter may hold project ids or project names; a match on either is enough.
    return projectFilter.contains(node.projectId.value_or(QString()))
        || projectFilter.contains(node.project.value_or(QString()));
}

bool tagIdsMatchFilters(const QSet<QString> &tagIds, const QSet<QString> &tagFilter)
{
    // One shared tag suffices; the node need not carry them all.
    return tagFilter.isEmpty() || tagIds.intersects(tagFilter);
}

bool nodePassesBoardFilters(const Node &node, const BoardFilters &filters, const QString &search)
{
    // A node also matches through its facets, so one of another kind with the facet "task" passes
    // the "task" filter.
    if (filters.kind != u"all" && node.kind != filters.kind && !node.facets.contains(filters.kind))
        return false;
    if (!nodeMatchesProjectFilters(node, filters.projects))
        return false;
    if (!filters.tags.isEmpty()) {
        // Without the callback only the node's own tags are tested, not those of its descendants;
        // the in-progress test below falls back in the same way.
        const QSet<QString> tagIds
            = filters.tagIdsOf ? filters.tagIdsOf(node) : QSet<QString>(node.tagIds.cbegin(), node.tagIds.cend());
        if (!tagIdsMatchFilters(tagIds, filters.tags))
            return false;
    }
    if (filters.inProgressOnly && !(filters.inProgress ? filters.inProgress(node) : node.isInProgress()))
        return false;
    if (!search.isEmpty()) {
        const QString needle = search.toLower();
        if (!containsLowered(node.title, needle) && !containsLowered(node.body.value_or(QString()), needle))
            return false;
    }
    return true;
}

bool rootPassesFilters(const Node &node, const BoardFilters &filters)
{
    return node.isTaskOrGoal() && node.status == kOpen && nodePassesBoardFilters(node, filters, filters.search);
}

NodeRefs rankRootNodes(
    const NodeRefs &roots, const BoardFilters &filters, const std::function<double(const Node &)> &score)
{
    // Keeps each score beside its node so that the score function runs once per passing root, not
    // on every comparison of the sort.
    struct Ranked {
        const Node *node;
        double score;
    };
    std::vector<Ranked> passing;
    passing.reserve(size_t(roots.size()));
    for (const Node *root : roots) {
        if (rootPassesFilters(*root, filters))
            passing.push_back({root, score(*root)});
    }
    std::stable_sort(
        passing.begin(), passing.end(), [](const Ranked &a, const Ranked &b) { return a.score > b.score; });
    NodeRefs out;
    out.reserve(qsizetype(passing.size()));
    for (const Ranked &ranked : passing)
        out.append(ranked.node);
    return out;
}

} // namespace kirt
