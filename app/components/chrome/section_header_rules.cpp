/*
 * Turns one set of board facts into plain toggle records that carry text keys rather than finished
 * texts. The functions keep no state and depend on their argument alone, so equal facts give equal
 * records. List mode empties both list builders, while the in-progress toggle is built in either
 * mode.
 */
#include "section_header_rules.h"

namespace kirt {

HeaderToggle inProgressToggle(const BoardHeaderFacts &facts)
{
    return {QStringLiteral("progress"), QStringLiteral("\ue1e0"), QStringLiteral("progress_in_progress"),
            facts.inProgressOnly, facts.inProgressRootCount,
            facts.inProgressOnly ? QStringLiteral("home_in_progress_filter_on") : QStringLiteral("home_in_progress_filter_off"),
            {}, false};
}

QList<HeaderToggle> leftExtraToggles(const BoardHeaderFacts &facts)
{
    if (facts.listMode || !facts.capacityFeature)
        return {};
    const bool active = facts.capacityOutlineShown;
    // With the outline off the count is 0, which hides it, but the tooltip parameters are filled
    // all the same. Free time is split by integer division: 135 minutes gives 2 hours and 15
    // minutes.
    return {{QStringLiteral("today"), QStringLiteral("\ue1b4"), QStringLiteral("today"), active,
             active ? facts.todayFittingNodes : 0,
             active ? QStringLiteral("home_capacity_outline_on") : QStringLiteral("home_capacity_outline_off"),
             {{QStringLiteral("count"), facts.todayFittingTasks},
              {QStringLiteral("hours"), facts.freeMinutesToday / 60},
              {QStringLiteral("minutes"), facts.freeMinutesToday % 60}},
             true}};
}

QList<HeaderToggle> rightToggles(const BoardHeaderFacts &facts)
{
    if (facts.listMode)
        return {};
    return {
        {QStringLiteral("compact"), QStringLiteral("\ue58a"), QStringLiteral("home_board_compact"), facts.boardCompact, 0,
         facts.boardCompact ? QStringLiteral("home_board_compact_on") : QStringLiteral("home_board_compact_off"), {}, true},
        {QStringLiteral("completed"), QStringLiteral("\ue226"), QStringLiteral("done"), facts.showCompleted,
         facts.completedCount,
         facts.showCompleted ? QStringLiteral("home_hide_completed") : QStringLiteral("home_show_completed"),
         {{QStringLiteral("count"), facts.completedCount}}, false},
    };
}

} // namespace kirt
