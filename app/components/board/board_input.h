#pragma once

#include "components/board/node_tile_values.h"

#include <QList>
#include <QString>

#include <optional>

namespace kirt {

class AppState;

// Everything the board grid lays out and shows, read from the state in one go.
struct BoardInput {
    // The ranked root nodes, most urgent first (a node listed twice is shown once).
    QList<NodeTileFacts> ranked;
    bool loading = false;
    bool inProgressOnly = false;
    // A search text, a kind other than "all", or a project or tag filter.
    bool hasBoardFilters = false;
    bool compact = false;
    std::optional<QString> selectedNodeId;
    std::optional<QString> spotlightNodeId;
    // The capacity feature is on and today's outline is shown.
    bool capacityOutlineShown = false;
};

// The board of the state's current nodes, ranked as the board ranks them.
BoardInput boardInputFromState(const AppState &state, const QDateTime &now);

} // namespace kirt
