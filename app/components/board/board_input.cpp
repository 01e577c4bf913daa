#include "components/board/board_input.h"

#include "functions/attention.h"
#include "functions/node_tree.h"
#include "functions/ranking.h"
#include "globals/app_state.h"

#include <QHash>

namespace kirt {
namespace {

QColor projectColorOf(const AppState &state, const Project *project)
{
    if (project && project->color) {
        const QColor color(*project->color);
        if (color.isValid())
            return color;
    }
    return state.primaryBaseColor();
}

} // namespace

BoardInput boardInputFromState(const AppState &state, const QDateTime &now)
{
    BoardInput input;
    input.loading = state.isLoading() || state.isLoadingUserData() || state.isSwitchingWorkspace();
    input.compact = state.isBoardCompact();
    if (state._selectedNode())
        input.selectedNodeId = state._selectedNode()->id;
    input.spotlightNodeId = state.spotlightNodeId();

    const NodeTree tree(state.nodes());
    const AttentionMoment moment(now);
    QHash<const Node *, ContainerScoreInfo> infos;
    const NodeRefs roots = tree.roots();
    for (const Node *root : roots)
        infos.insert(root, computeContainerScoreInfo(tree.childrenOf(root->id), *root, tree.openDescendantsOf(root->id), moment));
    BoardFilters filters;
    const NodeRefs ranked = rankRootNodes(roots, filters, [&](const Node &node) {
        return rankingKey(infos.value(&node));
    });

    QHash<QString, const Project *> projects;
    for (const Project &project : state.projects())
        projects.insert(project.id, &project);
    QHash<QString, QString> tagNames;
    for (const Tag &tag : state.tags())
        tagNames.insert(tag.id, tag.name);

    input.ranked.reserve(ranked.size());
    for (const Node *node : ranked) {
        const ContainerScoreInfo info = infos.value(node);
        NodeTileFacts facts;
        facts.node = *node;
        facts.lane = info.lane;
        facts.nextStepEstimate = info.nextStepEstimate;
        facts.infoCritical = info.isCritical;
        if (info.leader) {
            facts.leaderCritical = isCriticalDeadline(*info.leader, moment);
            facts.leaderOverripe = isAttentionOverripe(*info.leader, moment);
        }
        for (const Node *child : info.openChildren)
            facts.openChildTitles << child->title;
        facts.totalEstimate = info.totalEstimate;
        const NodeRefs children = tree.childrenOf(node->id);
        facts.childCount = int(children.size());
        for (const Node *child : children)
            if (child->countsAsTask()) {
                ++facts.countedTotal;
                facts.countedDone += child->status == u"done" ? 1 : 0;
            }
        if (node->goalId)
            if (const Node *goal = state.findNodeById(*node->goalId); goal && goal->isGoal())
                facts.linkedGoalTitle = goal->title;
        const QString projectKey = node->projectId.value_or(QString()).isEmpty() ? node->project.value_or(QString())
                                                                                  : *node->projectId;
        const Project *project = projects.value(projectKey);
        facts.projectName = project && !project->name.isEmpty() ? project->name : node->project.value_or(QString());
        facts.projectColor = projectColorOf(state, project);
        for (const QString &tagId : node->tagIds)
            if (tagNames.contains(tagId))
                facts.tagNames << tagNames.value(tagId);
        if (node->isGoal())
            facts.goalProgress = computeGoalProgress(node->goalCurrent, node->goalModeOrDefault(), node->goalTarget, now,
                                                     {node->goalStart, node->goalEnd, facts.countedDone, facts.countedTotal, 0});
        facts.notStartable = isNotStartable(*node, moment);
        input.ranked << std::move(facts);
    }
    return input;
}

} // namespace kirt
