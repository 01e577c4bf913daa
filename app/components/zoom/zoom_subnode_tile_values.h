#pragma once

#include "functions/goal_progress.h"
#include "models/node.h"

#include <QColor>
#include <QString>

#include <optional>

namespace kirt {

class AppState;
class AttentionMoment;

// What a child's tile in the zoom window says of it, before any colour is chosen: its kind, its
// score and child count, its goal link and progress, its effort, and which rows and buttons it
// carries.
struct ZoomSubnodeTileValues {
    bool done = false;
    bool paused = false;
    // The first facet, or the kind without facets.
    QString facet;
    bool link = false;
    bool note = false;
    bool task = false;
    bool file = false;
    bool critical = false;
    bool overripe = false;
    // The deadline is due, whether or not the child is done.
    bool deadlineCritical = false;
    qint64 subtasksDone = 0;
    qint64 subtasksTotal = 0;
    qint64 childCount = 0;
    QString linkedGoalId;
    QString linkedGoalTitle;
    bool goalBadgeShown = false;
    GoalProgress goalProgress;
    bool goalProgressShown = false;
    std::optional<qint64> effort;
    double score = 0;

    // Rows and buttons.
    bool scoreShown = false;
    bool postponedShown = false;
    bool starsShown = false;
    bool zoomShown = false;
    bool editShown = false;
    bool progressShown = false;
    bool metaShown = false;
};

// The values of the child's tile under the zoom window's current parent (none when the parent
// is not known), scored at `now`.
ZoomSubnodeTileValues zoomSubnodeTileValues(
    const AppState &state, const Node &child, const Node *parent, const AttentionMoment &now);

// The colours a tile is drawn with, from the theme and the host's choices.
struct ZoomSubnodeTileLook {
    bool dark = false;
    bool selected = false;
    // The copy that follows the pointer while the tile is dragged.
    bool dragging = false;
    QColor borderColor;
    QColor titleColor;
    QColor mutedColor;
    QColor accent;
    QColor danger;
    QColor warning;
    QColor success;
    // The facet colour of the child's own facet, of "note" and of "link".
    QColor facetColor;
    QColor noteColor;
    QColor linkColor;
};

struct ZoomSubnodeTileColors {
    QColor border;
    double borderWidth = 1;
    QColor background;
    QColor title;
    QColor editIcon;
    QColor toggle;
    QColor deadline;
};

ZoomSubnodeTileColors zoomSubnodeTileColors(const ZoomSubnodeTileValues &values, const ZoomSubnodeTileLook &look);

} // namespace kirt
