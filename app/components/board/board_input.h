#pragma once

#include "components/board/node_tile_values.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kirt {

class AppState;

// One ranked node as the grid places it; everything else a tile shows is looked up only for
// the tiles that are made.
struct BoardEntry {
    QString id;
    QString lane;
    bool open = true;
    // Today's capacity: the node fits today's free time, or ranks outside it.
    bool fitsToday = false;
    bool outsideCapacity = false;
};

// Everything the board grid lays out and shows.
struct BoardInput {
    // The ranked root nodes, most urgent first (a node listed twice is shown once).
    QList<BoardEntry> ranked;
    // The facts of one node's tile, none for a node that is gone.
    std::function<std::optional<NodeTileFacts>(const QString &id)> facts;
    bool loading = false;
    // The load found no backend; it tries again by itself.
    bool loadFailed = false;
    bool inProgressOnly = false;
    // A search text, a kind other than "all", or a project or tag filter.
    bool hasBoardFilters = false;
    // What narrows the shown set (search text, kind, projects, tags, in progress), as one text:
    // when it changes, the board starts again from its first tiles.
    QString narrowing;
    bool compact = false;
    std::optional<QString> selectedNodeId;
    std::optional<QString> spotlightNodeId;
    // The capacity feature is on and today's outline is shown.
    bool capacityOutlineShown = false;
    // The board paces today's capacity by the measured velocity; the outline follows it.
    bool throughputOn = false;
};

// A fixed board of the given tiles, in that order.
BoardInput boardInputOf(const QList<NodeTileFacts> &tiles);

// The state's ranked board; tile facts are read from the state when a tile asks.
BoardInput boardInputFromState(const AppState &state);

} // namespace kirt
