/*
 * Builds the input the board grid works from, either out of a fixed list of tile facts or out of
 * the application state. Both ways fill a light ranked list, enough to place tiles, and a lookup
 * that yields the full facts of one node by id. With the state, the list, flags and filters are a
 * snapshot taken at the call, while the lookup computes its answer anew each time. Facts can
 * therefore be newer than the ranking beside them until the input is built again.
 */
#include "components/board/board_input.h"

#include "functions/attention.h"
#include "functions/ranking.h"
#include "globals/app_state.h"
#include "support/clock.h"

#include <QHash>
#include <QPointer>

#include <memory>

namespace kirt {

BoardInput boardInputOf(const QList<NodeTileFacts> &tiles)
{
    BoardInput input;
    // Shared ownership keeps the table alive after this function returns, and copies of the input
    // share it instead of copying the facts.
    auto byId = std::make_shared<QHash<QString, NodeTileFacts>>();
    input.ranked.reserve(tiles.size());
    for (const NodeTileFacts &facts : tiles) {
        input.ranked << BoardEntry {facts.node.id, facts.lane, facts.node.status == u"open"};
        // For an id given twice, the ranked list keeps both entries but the later facts replace
        // the earlier ones here.
        byId->insert(facts.node.id, facts);
    }
    input.facts = [byId](const QString &id) -> std::optional<NodeTileFacts> {
        const auto it = byId->constFind(id);
        return it == byId->cend() ? std::nullopt : std::optional(*it);
    };
    return input;
}

namespace {

NodeTileFacts tileFactsFromState(const AppState &state, const Node &node)
{
    const ContainerScoreInfo info = state.getContainerScoreInfo(node);
    // One clock reading serves the leader's two tests and the start test below, so they can't
    // disagree about the time within one tile.
    const AttentionMoment moment(clockNow());
    NodeTileFacts facts;
    facts.node = node;
    facts.lane = info.lane;
    facts.nextStepEstimate = info.nextStepEstimate;
    facts.infoCritical = info.isCritical;
    // Without a leader both flags keep their defaults.
    if (info.leader) {
        facts.leaderCritical = isCriticalDeadline(*info.leader, moment);
        facts.leaderOverripe = isAttentionOverripe(*info.leader, moment);
    }
    for (const Node *child : info.openChildren)
        facts.openChildTitles << child->title;
    facts.totalEstimate = state.totalEstimateMinutes(node);
    facts.childCount = int(state.getChildNodes(node.id).size());
    for (const Node &subtask : state.getCountedSubtasks(node.id)) {
        ++facts.countedTotal;
        facts.countedDone += subtask.status == u"done" ? 1 : 0;
    }
    if (const Node *goal = state.linkedGoalOf(node); goal && goal->isGoal())
        facts.linkedGoalTitle = goal->title;
    if (const std::optional<QString> key = state.projectKeyOf(node)) {
        const std::optional<Project> project = state.getProjectById(*key);
        // A key without a project, or a project without a name, falls back to the node's own
        // project text, then to an empty name.
        facts.projectName = project && !project->name.isEmpty() ? project->name : node.project.value_or(QString());
        facts.projectColor = state.getProjectColor(*key);
    }
    for (const Tag &tag : state.tagsOf(node)) {
        facts.tagNames << tag.name;
        facts.tagIcons << tag.icon;
    }
    if (node.isGoal())
        facts.goalProgress = state.getGoalProgress(node);
    facts.notStartable = isNotStartable(node, moment);
    return facts;
}

} // namespace

BoardInput boardInputFromState(const AppState &state)
{
    BoardInput input;
    input.loading = state.isLoading() || state.isLoadingUserData() || state.isSwitchingWorkspace();
    input.loadFailed = state.boardLoadFailed();
    input.compact = state.isBoardCompact();
    input.inProgressOnly = state.inProgressOnly();
    input.hasBoardFilters = state.hasBoardFilters();
    QStringList projects = state.projectFilterList();
    QStringList tags = state.tagFilterList();
    // Sorting makes the text independent of the order in which filters were picked: tags "b", "a"
    // and "a", "b" both give "a,b", so the board doesn't count as narrowed anew.
    projects.sort();
    tags.sort();
    input.narrowing = QStringList {state.searchQuery(), state.facetFilter(), projects.join(u','), tags.join(u','),
                                   state.inProgressOnly() ? QStringLiteral("1") : QString()}
                          .join(u'\n');
    if (state._selectedNode())
        input.selectedNodeId = state._selectedNode()->id;
    input.spotlightNodeId = state.spotlightNodeId();
    const NodeRefs &ranked = state.rankedRootNodes();
    input.ranked.reserve(ranked.size());
    for (const Node *node : ranked)
        input.ranked << BoardEntry {node->id, state.getContainerScoreInfo(*node).lane, node->status == u"open"};
    // Today's capacity: both sets are read once, then each tile is a lookup.
    input.capacityOutlineShown = state.showTodayCapacityOutline();
    input.throughputOn = state.throughputEnabled();
    // With the outline off, neither set is read and both flags stay false in every entry; the tile
    // opacity looks at them only while the outline is shown.
    if (input.capacityOutlineShown) {
        const QSet<QString> fitting = state.todayFittingNodeIds();
        const QSet<QString> outside = state.todayOutsideCapacityIds();
        for (BoardEntry &entry : input.ranked) {
            entry.fitsToday = fitting.contains(entry.id);
            entry.outsideCapacity = outside.contains(entry.id);
        }
    }
    // The state outlives the grid, but a tile may ask once more while the app closes.
    input.facts = [state = QPointer<const AppState>(&state)](const QString &id) -> std::optional<NodeTileFacts> {
        // The guarded pointer turns null once the state is destroyed, so a late call gets no
        // facts, just as for an id the state doesn't find.
        const Node *node = state ? state->findNodeById(id) : nullptr;
        if (!node)
            return std::nullopt;
        return tileFactsFromState(*state, *node);
    };
    return input;
}

} // namespace kirt
