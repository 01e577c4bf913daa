#pragma once

#include <QList>
#include <QString>

namespace kirt {

// The toggles of the board's header bar, from the board's filter and capacity facts.
struct BoardHeaderFacts {
    bool listMode = false;
    bool showCompleted = false;
    bool inProgressOnly = false;
    int inProgressRootCount = 0;
    bool capacityFeature = false;
    bool capacityOutlineShown = false;
    int todayFittingNodes = 0;
    int todayFittingTasks = 0;
    int freeMinutesToday = 0;
    bool boardCompact = false;
    int completedCount = 0;
};

struct HeaderToggle {
    // "progress", "today", "compact", "completed".
    QString id;
    QString icon;
    QString labelKey;
    bool active = false;
    // Shown when above 0.
    int count = 0;
    QString tooltipKey;
    // Placeholders of the tooltip ("count", "hours", "minutes"), in that order where present.
    QList<std::pair<QString, int>> tooltipParams;
    // A small on/off switch instead of the highlighted look.
    bool showSwitch = false;

    friend bool operator==(const HeaderToggle &, const HeaderToggle &) = default;
};

// The in-progress toggle of the left row.
HeaderToggle inProgressToggle(const BoardHeaderFacts &facts);
// The toggles after the facet and filters in grid mode: today, when the capacity feature is
// on; none in list mode.
QList<HeaderToggle> leftExtraToggles(const BoardHeaderFacts &facts);
// The right part in grid mode: compact tiles and completed; none in list mode.
QList<HeaderToggle> rightToggles(const BoardHeaderFacts &facts);

} // namespace kirt
