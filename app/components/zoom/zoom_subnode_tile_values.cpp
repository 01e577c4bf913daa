/*
 * Turns one child node into the facts its tile in the zoom window shows, and then turns those
 * facts plus a theme look into colours. The first pass reads the node, its parent and the app
 * state at one given moment. The second reads only that result and the look, so a changed
 * selection, drag or theme needs no new query of the state. Neither pass keeps anything between
 * calls.
 */
#include "zoom_subnode_tile_values.h"

#include "functions/attention.h"
#include "functions/ranking.h"
#include "globals/app_state.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kirt {

namespace {

// Scores at or below this are the sentinel of a container with nothing open, never shown.
constexpr double kEmptyScoreBound = -900;
// From this many postponements on, a tile shows how often the child was put off.
constexpr qint64 kPostponedBadgeFrom = 3;

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// Takes the parent's own fields only and does not climb to its ancestors. A null parent leaves the
// defaults of ParentEffective, so a child whose parent is unknown can still be scored.
ParentEffective handedDownBy(const Node *parent)
{
    ParentEffective effective;
    if (!parent)
        return effective;
    if (parent->deadline)
        effective.deadline = *parent->deadline;
    if (parent->dueDate)
        effective.dueDate = *parent->dueDate;
    effective.stars = parent->stars;
    effective.hold = parent->hold;
    return effective;
}

} // namespace

ZoomSubnodeTileValues zoomSubnodeTileValues(
    const AppState &state, const Node &child, const Node *parent, const AttentionMoment &now)
{
    ZoomSubnodeTileValues v;
    v.done = child.status == u"done";
    v.paused = child.hold && !v.done;
    v.facet = child.primaryFacet();
    const QString facet = v.facet.toLower();
    v.link = facet == u"link";
    v.note = facet == u"note";
    v.task = facet == u"task";
    v.file = child.isFileItem();
    // Critical and overripe are silenced once the child is done, because they drive the border.
    // deadlineCritical below ignores done and drives only the deadline's colour, so a finished
    // child keeps a danger-coloured deadline without a danger border.
    v.critical = !v.done && isCriticalDeadline(child, now);
    v.overripe = !v.done && isAttentionOverripe(child, now);
    v.deadlineCritical = isCriticalDeadline(child, now);

    const QList<Node> counted = state.getCountedSubtasks(child.id);
    v.subtasksTotal = counted.size();
    v.subtasksDone = std::count_if(counted.cbegin(), counted.cend(), [](const Node &n) { return n.status == u"done"; });
    // Subtasks that were deleted after completion still count towards a goal's progress, but
    // they are nothing to zoom into: without live ones the direct children count.
    const qint64 live = v.subtasksTotal - state.getGoalTombstones(child.id).size();
    // With 5 counted subtasks and 2 tombstones this gives 3. With 2 and 2 nothing is live, so the
    // number of direct children is taken.
    v.childCount = live >= 1 ? live : state.getChildNodes(child.id).size();

    if (const Node *goal = state.linkedGoalOf(child)) {
        v.linkedGoalId = goal->id;
        v.linkedGoalTitle = goal->title;
    }
    // Inside the goal's own zoom window the badge would only repeat the parent, so it is left out
    // there. Without a known parent there is nothing to compare with, and a linked goal shows.
    v.goalBadgeShown = !v.linkedGoalId.isEmpty() && (!parent || v.linkedGoalId != parent->id) && !v.done;

    GoalProgressOptions options;
    if (child.goalStart)
        options.start = *child.goalStart;
    if (child.goalEnd)
        options.end = *child.goalEnd;
    options.doneSubtasks = v.subtasksDone;
    options.totalSubtasks = v.subtasksTotal;
    const QString mode = child.goalModeOrDefault();
    v.goalProgress = computeGoalProgress(std::optional<double>(child.goalCurrent), mode, std::optional<double>(child.goalTarget), now.local(), options);
    // A goal measured by subtasks that has neither a time window nor a subtask has nothing to
    // measure, so its progress stays hidden.
    v.goalProgressShown = child.isGoal() && (v.goalProgress.hasWindow || mode != u"subtasks" || v.subtasksTotal >= 1);

    // The info is fetched only if one of the next two lines will read it: the effort when the
    // child has no estimate, the score when it has children. Keep this condition in step with
    // them, or they would read an empty default.
    const bool containerInfoNeeded = v.childCount >= 1 || !child.estimateMin;
    const ContainerScoreInfo info = containerInfoNeeded ? state.getContainerScoreInfo(child) : ContainerScoreInfo {};
    v.effort = child.estimateMin ? child.estimateMin : info.nextStepEstimate;
    v.score = v.childCount >= 1 ? info.score : computeAttentionScore(child, now, handedDownBy(parent));

    // Links are deliberately not plain items: they lose the score below but keep stars, zoom,
    // progress and meta.
    const bool plainItem = v.note || v.file;
    v.scoreShown = !v.note && !v.link && !v.file && !v.done && v.score > kEmptyScoreBound;
    v.postponedShown = child.deferCount >= kPostponedBadgeFrom && !v.done;
    v.starsShown = !plainItem && child.stars > 0;
    v.zoomShown = !plainItem;
    v.editShown = !v.file;
    v.progressShown = !plainItem && (v.subtasksTotal >= 1 || v.goalProgressShown);
    v.metaShown = !plainItem && (v.effort.has_value() || child.dueDate.has_value() || child.deadline.has_value());
    return v;
}

ZoomSubnodeTileColors zoomSubnodeTileColors(const ZoomSubnodeTileValues &values, const ZoomSubnodeTileLook &look)
{
    ZoomSubnodeTileColors c;
    const bool dark = look.dark;
    // The order is the precedence. A selected tile that is also critical keeps the danger border,
    // and its selection then shows only in the background and the edit icon.
    if (look.dragging) {
        c.border = look.accent;
        c.borderWidth = 1.5;
    } else if (values.critical) {
        c.border = look.danger;
        c.borderWidth = 3.5;
    } else if (values.overripe) {
        c.border = look.warning;
        c.borderWidth = 3.5;
    } else if (look.selected) {
        c.border = look.accent;
        c.borderWidth = 2;
    } else if (values.paused) {
        c.border = dark ? withAlpha(QColor(0x4A, 0x55, 0x57), 0.6) : QColor(0xC9, 0xD1, 0xD1);
        c.borderWidth = 1.5;
    } else {
        c.border = look.borderColor;
        c.borderWidth = 1;
    }

    // The background follows its own order, in which critical and overripe play no part.
    if (look.dragging)
        c.background = dark ? QColor(0x13, 0x1B, 0x2E) : QColor(Qt::white);
    else if (look.selected)
        c.background = dark ? withAlpha(QColor(0x1B, 0x22, 0x23), 0.9) : QColor(0xEF, 0xF6, 0xFF);
    else if (values.done)
        c.background = dark ? withAlpha(QColor(0x10, 0x12, 0x1A), 0.45) : withAlpha(QColor(0xF8, 0xFA, 0xFC), 0.65);
    else if (values.paused)
        c.background = dark ? withAlpha(QColor(0x12, 0x14, 0x1F), 0.55) : withAlpha(QColor(0xF1, 0xF5, 0xF9), 0.75);
    else
        c.background = dark ? QColor(0x15, 0x1B, 0x1C) : QColor(0xF7, 0xF7, 0xF4);

    // The kind outranks the done state: a finished note keeps the note colour, and only tiles of
    // other kinds turn muted.
    if (values.note)
        c.title = look.noteColor;
    else if (values.link)
        c.title = look.linkColor;
    else if (values.file)
        c.title = look.facetColor;
    else if (values.done)
        c.title = look.mutedColor;
    else
        c.title = look.titleColor;

    c.editIcon = look.selected ? look.accent : look.mutedColor;
    if (values.done)
        c.toggle = look.success;
    else if (values.paused)
        c.toggle = dark ? QColor(0x93, 0xA0, 0xA1) : QColor(0x5E, 0x69, 0x6B);
    else
        c.toggle = dark ? QColor(0x6B, 0x72, 0x75) : QColor(0x93, 0xA0, 0xA1);
    c.deadline = values.deadlineCritical ? look.danger : look.warning;
    return c;
}

} // namespace kirt
