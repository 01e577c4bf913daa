/*
 * Decides, from plain values passed in, which section the home page shows and what surrounds it. A
 * pick or the start section first gives a mode, and the mode checked against the user's switches
 * gives the section to show. The selection, load failure and chat bubble functions compare against
 * these same section ids. Nothing is remembered between calls except a constant id list. The last
 * two functions work out the colours of the background glow.
 */
#include "components/home/home_sections.h"

#include "functions/hsl_color.h"

using namespace Qt::StringLiterals;

namespace kirt {

const QStringList &homeSectionIds()
{
    static const QStringList ids {u"canvas"_s, u"band"_s, u"notes"_s, u"velocity"_s, u"settings"_s, u"help"_s, u"admin"_s};
    return ids;
}

QString homeSectionModeOf(const std::optional<QString> &picked, const QString &effectiveStartSection)
{
    // A pick is returned unchecked, even for a switched-off section; effectiveHomeSection does
    // that filtering.
    if (picked)
        return *picked;
    if (effectiveStartSection == u"band"_s)
        return u"band"_s;
    if (effectiveStartSection == u"notes"_s)
        return u"notes"_s;
    if (effectiveStartSection == u"insights"_s)
        return u"velocity"_s;
    // The start sections "board" and "list" both end here; homeBoardMode tells them apart.
    return u"canvas"_s;
}

QString effectiveHomeSection(const QString &mode, const HomeSectionSwitches &switches)
{
    if (mode == u"settings"_s || mode == u"help"_s)
        return mode;
    if (mode == u"admin"_s && switches.isAdmin)
        return mode;
    if (mode == u"velocity"_s && switches.enableInsights)
        return mode;
    if (mode == u"notes"_s && switches.enableNotesStudio)
        return mode;
    if (mode == u"band"_s && switches.enableDailyBand)
        return mode;
    // Unknown ids land here too, as does a known one whose switch is off.
    return u"canvas"_s;
}

QString homeBoardMode(bool compact, bool enableListView, bool sectionPicked, const QString &effectiveStartSection,
    const QString &pickedBoardMode)
{
    if (compact)
        return u"list"_s;
    if (!enableListView)
        return u"canvas"_s;
    // With start section "list" this holds only until a section is picked; from then on
    // pickedBoardMode decides, even back on the canvas.
    if (!sectionPicked && effectiveStartSection == u"list"_s)
        return u"list"_s;
    return pickedBoardMode;
}

bool homeSectionGivesWayToSelection(const QString &section)
{
    return section == u"canvas"_s || section == u"band"_s;
}

bool homeChromeHidesForSelection(bool compact, const QString &section)
{
    return compact && homeSectionGivesWayToSelection(section);
}

QString homeLoadFailureKey(bool nothingLoaded, const QString &section, const QString &boardMode)
{
    if (!nothingLoaded)
        return {};
    if (section == u"canvas"_s)
        return boardMode == u"list"_s ? u"home_load_failed_list"_s : u"home_load_failed_board"_s;
    if (section == u"band"_s)
        return u"home_load_failed_day_plan"_s;
    if (section == u"notes"_s)
        return u"home_load_failed_notes"_s;
    if (section == u"velocity"_s)
        return u"home_load_failed_insights"_s;
    return {};
}

bool homeChatBubbleShows(bool compact, bool showChatBubble, const QString &section, bool completedPanelOpen)
{
    // An open completed panel hides the bubble on the canvas only.
    return !compact && showChatBubble && section != u"admin"_s && !(section == u"canvas"_s && completedPanelOpen);
}

QList<GlowStop> homeGlowStops(int stopCount, bool dark, const QColor &glow1, const QColor &glow2, const QColor &glow3)
{
    // Opacities are dark mode / light mode; the gradient fades to the last colour made clear,
    // so its edge does not grey out on the way to transparent.
    const auto pick = [dark](double inDark, double inLight) { return dark ? inDark : inLight; };
    switch (stopCount) {
    case 1:
        // In dark mode glow1 goes from opacity 0.38 at the centre to 0.12 at 0.45 and 0 at the
        // edge.
        return {{withAlpha(glow1, pick(0.38, 0.22)), 0}, {withAlpha(glow1, pick(0.12, 0.06)), 0.45},
            {withAlpha(glow1, 0), 1}};
    case 2:
        return {{withAlpha(glow1, pick(0.38, 0.24)), 0}, {withAlpha(glow2, pick(0.22, 0.14)), 0.5},
            {withAlpha(glow2, 0), 1}};
    case 3:
        return {{withAlpha(glow1, pick(0.38, 0.24)), 0}, {withAlpha(glow2, pick(0.22, 0.14)), 0.35},
            {withAlpha(glow3, pick(0.12, 0.06)), 0.7}, {withAlpha(glow3, 0), 1}};
    default:
        return {};
    }
}

QColor homeGlowWashColor(bool dark, const QColor &glow1)
{
    return withAlpha(glow1, dark ? 0.14 : 0.08);
}

} // namespace kirt
