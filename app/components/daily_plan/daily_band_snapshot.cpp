/*
 * Collects what the derivation of one day's band needs from the application state into a single
 * value, taken for the moment `now`. Settings, entries, meetings and filters are read once and
 * stored as fields. Questions about single nodes are stored as callbacks that ask the state again
 * at each call, so their answers follow later changes while the fields do not. The state must
 * therefore outlive the snapshot.
 */
#include "daily_band_derivation.h"

#include "functions/node_tree.h"
#include "functions/ranking.h"
#include "globals/app_state.h"
#include "models/project.h"
#include "models/tag.h"

namespace kirt {

DailyBandSnapshot dailyBandSnapshotOf(AppState &state, const QDateTime &now)
{
    DailyBandSnapshot s;
    s.offset = state.dailyBandOffset();
    s.day = state.dailyBandDay();
    s.now = now;
    s.german = state.isGerman();
    s.entries = state.dailyBandEntries();
    s.releasedKeys = state.dailyBandReleasedKeys();
    s.checkedKeys = state.dailyBandCheckedKeys();
    s.meetings = state.availabilityMeetings();
    s.countTentative = state.countTentativeMeetings();
    // Hours become minutes since midnight, widened before the multiplication: 8 gives 480 and 17
    // gives 1020.
    s.workStartMin = qint64(state.workStartHour()) * 60;
    s.workEndMin = qint64(state.workEndHour()) * 60;
    s.pace = state.workPace();
    s.userName = state.userName();
    s.inProgressOnly = state.inProgressOnly();
    // A chosen id whose project or tag is gone is neither shown by the filter button nor
    // applied here, so the backlog is never narrowed by a choice the user cannot see or clear.
    const QSet<QString> projectFilters = state.dayPlanProjectFilters();
    const QSet<QString> tagFilters = state.dayPlanTagFilters();
    for (const Project &project : state.projects()) {
        if (projectFilters.contains(project.id))
            s.projectFilters.insert(project.id);
    }
    for (const Tag &tag : state.tags()) {
        if (tagFilters.contains(tag.id))
            s.tagFilters.insert(tag.id);
    }
    s.nodes = state.nodes();

    // The callbacks capture this const pointer by value, so they can only use const members of the
    // state.
    const AppState *reader = &state;
    s.findNode = [reader](const QString &id) { return reader->findNodeById(id); };
    s.openDescendants = [reader](const QString &id) { return reader->_nodeTree().openDescendantsOf(id); };
    s.children = [reader](const QString &id) { return reader->_nodeTree().childrenOf(id); };
    s.inProgressInTree = [reader](const Node &node) { return reader->isInProgressInTree(node); };
    s.tagIdsInTree = [reader](const Node &node) { return reader->tagIdsInTree(node); };
    s.containerScore = [reader](const Node &node) {
        const ContainerScoreInfo info = reader->getContainerScoreInfo(node);
        return std::pair<double, bool> {info.score, info.isCritical};
    };
    // A node without a project key and a key whose project is not found both end in an empty name.
    s.projectName = [reader](const Node &node) {
        const std::optional<QString> key = reader->projectKeyOf(node);
        const std::optional<Project> project = key ? reader->getProjectById(*key) : std::nullopt;
        return project ? project->name : QString();
    };
    return s;
}

} // namespace kirt
