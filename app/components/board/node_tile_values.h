#pragma once

#include "functions/goal_progress.h"
#include "models/node.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// What a board tile knows of its node beyond the node itself: the container summary it ranks
// by, its counts and the names and colours it shows. Gathered from the state by the board.
struct NodeTileFacts {
    Node node;
    // The container summary: lane, next step, criticality and the state of the leading node.
    QString lane;
    std::optional<qint64> nextStepEstimate;
    bool infoCritical = false;
    bool leaderCritical = false;
    bool leaderOverripe = false;
    QStringList openChildTitles;
    // Minutes of the node and all its open task descendants.
    qint64 totalEstimate = 0;
    int childCount = 0;
    // Counted subtasks: all of them, and those done.
    int countedTotal = 0;
    int countedDone = 0;
    int commentCount = 0;
    // The goal the node is linked to, when that is a goal.
    std::optional<QString> linkedGoalTitle;
    // The project's name (the known project's, else the node's stored one) and colour.
    QString projectName;
    QColor projectColor;
    QStringList tagNames;
    // The icon name of each tag, by position.
    QStringList tagIcons;
    GoalProgress goalProgress;
    bool notStartable = false;
    // Today's capacity: the node fits today's free time, or ranks outside it.
    bool fitsToday = false;
    bool outsideCapacity = false;
};

// How the tile is shown: the theme, the selection and the tile's own moment.
struct NodeTileLook {
    bool dark = false;
    bool german = true;
    bool selected = false;
    bool spotlighted = false;
    bool completing = false;
    bool dense = false;
    bool projectTint = false;
    bool vividColors = false;
    double textScale = 1;
    QDateTime now;
    QColor danger;
    QColor warning;
    QColor success;
    QColor primaryAccent;
    QColor muted;
    QColor goalFacet;
    QColor taskFacet;
};

// One item of the tile's metadata row.
struct TileMetaItem {
    QString kind; // "effort", "recurrence", "workOn", "deadline", "goal", "comments"
    QString icon;
    QString text;
    // Written after the text in a lighter weight ("effort": " / total").
    QString secondText;
    QColor color;
    bool semiBold = false;
    QString tooltip;
    // The work-on date leads with the postponement arrows, given `deferrals`, instead of an
    // icon.
    bool arrows = false;
    int deferrals = 0;
    // Widest the goal badge may grow.
    double maxWidth = 0;

    friend bool operator==(const TileMetaItem &, const TileMetaItem &) = default;
};

struct NodeTileValues {
    bool done = false;
    bool paused = false;
    bool goal = false;
    bool critical = false;
    bool warned = false;
    bool inProgress = false;
    bool extraSmall = false;
    bool small = false;
    bool medium = false;
    bool large = false;

    QColor fill;
    QColor titleColor;
    QColor textColor;
    QColor borderColor;
    double borderWidth = 1;

    QString toggleIcon;
    QColor toggleColor;

    int titleLines = 3;
    // Inset above and below the content.
    double verticalPadding = 8;

    bool ringShown = false;
    double ringValue = 0;
    QString ringLabel;
    QString ringTooltip;
    std::optional<double> ringTimeMarker;
    bool ringBehind = false;

    bool pausedChip = false;
    bool breakdownChip = false;
    bool subItemsWanted = false;
    QString preview;

    int badgeCount = 0;

    bool watermarkShown = false;
    QString watermarkText;
    double watermarkSize = 40;
    QColor watermarkColor;

    bool tintShown = false;
    QColor tintColor;
    bool stripeShown = false;
    QColor stripeColor;

    // The identity row: project (else note folder) and stars.
    QString projectName;
    QColor projectColor;
    QString folderName;
    int stars = 0;

    QList<TileMetaItem> meta;
    // Spacing between wrapped lines of the metadata row.
    double metaLineSpacing = 4;

    friend bool operator==(const NodeTileValues &, const NodeTileValues &) = default;
};

NodeTileValues computeNodeTileValues(const NodeTileFacts &facts, const NodeTileLook &look);

// The middle of a tile: how many open children it lists, whether an overflow line follows and
// how many preview lines fit, for the height H left to it.
struct TileMiddleLayout {
    int subItemRows = 0;
    bool overflow = false;
    int previewLines = 0;
    bool previewShown = false;

    friend bool operator==(const TileMiddleLayout &, const TileMiddleLayout &) = default;
};
TileMiddleLayout tileMiddleLayout(double height, bool hasChips, bool small, bool subItemsShown, int openChildren,
                                  bool hasPreview);

// The zoom button's badge: size d grows with the text scale, but no further than 1.25.
struct ZoomBadge {
    bool shown = false;
    double diameter = 16;
    bool wide = false;
    double sidePadding = 2;
    double fontSize = 9.5;

    friend bool operator==(const ZoomBadge &, const ZoomBadge &) = default;
};
ZoomBadge zoomBadgeFor(int count, double textScale);

} // namespace kirt
