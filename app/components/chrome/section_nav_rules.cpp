/*
 * Decides which navigation entries exist and which one is marked, as functions of the user's
 * order, the section, the board mode and the switches. The rail and the bottom bar each work out
 * one selected id first, then walk the normalised order and mark the entry whose id equals it. The
 * rail's foot compares the section directly, because settings and help are entries of its own.
 */
#include "section_nav_rules.h"

#include "functions/nav_sections.h"

namespace kirt {

namespace {

bool switchedOn(const QString &id, const SectionSwitches &switches)
{
    if (id == u"list")
        return switches.list;
    if (id == u"band")
        return switches.dayPlan;
    if (id == u"notes")
        return switches.notes;
    if (id == u"insights")
        return switches.insights;
    // Ids without a switch of their own, such as "board", count as switched on.
    return true;
}

QString sectionLabelKey(const QString &id)
{
    if (id == u"board")
        return QStringLiteral("view_mode_canvas");
    if (id == u"list")
        return QStringLiteral("view_mode_list");
    if (id == u"band")
        return QStringLiteral("daily_band_title");
    if (id == u"notes")
        return QStringLiteral("facet_note");
    // Whatever is not matched above gets the insights label, so a new section id needs its own
    // branch here.
    return QStringLiteral("insights_title");
}

// The section of the home page that another section than the board area marks, or "".
QString markedOutsideBoard(const QString &section, const SectionSwitches &switches)
{
    // Each switch is tested together with its section, so a section that is switched off yields
    // the empty string and the callers fall back to the board area. The section "velocity" maps to
    // the entry id "insights"; the other names are the same on both sides.
    if (switches.isAdmin && section == u"admin")
        return QStringLiteral("admin");
    if (switches.notes && section == u"notes")
        return QStringLiteral("notes");
    if (switches.insights && section == u"velocity")
        return QStringLiteral("insights");
    if (switches.dayPlan && section == u"band")
        return QStringLiteral("band");
    if (section == u"settings" || section == u"help")
        return section;
    return {};
}

} // namespace

QString sectionIcon(const QString &id)
{
    if (id == u"board")
        return QStringLiteral("\ue0ff");
    if (id == u"list")
        return QStringLiteral("\ue106");
    if (id == u"band")
        return QStringLiteral("\ue304");
    if (id == u"notes")
        return QStringLiteral("\ue596");
    if (id == u"insights")
        return QStringLiteral("\ue2a3");
    if (id == u"settings")
        return QStringLiteral("\ue154");
    if (id == u"help")
        return QStringLiteral("\ue082");
    if (id == u"admin")
        return QStringLiteral("\ue158");
    // Reached for "more" and for ids not listed above.
    return QStringLiteral("\ue0b6");
}

QString railSelection(const QString &section, const QString &boardMode, const SectionSwitches &switches)
{
    const QString marked = markedOutsideBoard(section, switches);
    if (!marked.isEmpty())
        return marked;
    // Board mode "list" marks the list entry only while that entry is switched on; otherwise the
    // mark goes to the board, which has no switch.
    return switches.list && boardMode == u"list" ? QStringLiteral("list") : QStringLiteral("board");
}

QString bottomNavSelection(const QString &section, const SectionSwitches &switches)
{
    SectionSwitches bottom = switches;
    // The bottom bar has no admin entry; the admin section marks the board area there.
    bottom.isAdmin = false;
    const QString marked = markedOutsideBoard(section, bottom);
    // Settings and help sit in the "more" menu and not in the bar itself, so "more" is marked for
    // both.
    if (marked == u"settings" || marked == u"help")
        return QStringLiteral("more");
    // Empty means the board area, whose item in this bar is "list". Section "notes" with notes
    // switched off also ends here as "list".
    return marked.isEmpty() ? QStringLiteral("list") : marked;
}

QList<NavEntry> railSectionEntries(const QStringList &navOrder, const QString &section, const QString &boardMode,
                                   const SectionSwitches &switches)
{
    const QString selected = railSelection(section, boardMode, switches);
    QList<NavEntry> entries;
    for (const QString &id : normalizeNavOrder(navOrder)) {
        if (switchedOn(id, switches))
            entries.append({id, sectionLabelKey(id), sectionIcon(id), id == selected});
    }
    // The admin entry does not come from the user's order. It closes the list, so its space below
    // is 0 instead of the default 4.
    if (switches.isAdmin)
        entries.append({QStringLiteral("admin"), QStringLiteral("admin_dashboard"), sectionIcon(QStringLiteral("admin")),
                        selected == u"admin", 0});
    return entries;
}

QList<NavEntry> railFootEntries(const QString &section, bool expanded, bool dark)
{
    // The two switches name what a press will do, not the present state: in dark mode the label
    // offers light mode. They are actions, not sections, so they are never marked.
    return {
        {QStringLiteral("expand"), expanded ? QStringLiteral("nav_collapse") : QStringLiteral("nav_expand"),
         expanded ? QStringLiteral("\ue21c") : QStringLiteral("\ue21d"), false},
        {QStringLiteral("help"), QStringLiteral("home_user_menu_help"), sectionIcon(QStringLiteral("help")), section == u"help"},
        {QStringLiteral("mode"), dark ? QStringLiteral("menu_light_mode") : QStringLiteral("menu_dark_mode"),
         dark ? QStringLiteral("\ue178") : QStringLiteral("\ue11e"), false},
        {QStringLiteral("settings"), QStringLiteral("home_user_menu_settings"), sectionIcon(QStringLiteral("settings")),
         section == u"settings", 8},
    };
}

QList<NavEntry> bottomNavEntries(const QStringList &navOrder, const QString &section, const SectionSwitches &switches)
{
    const QString selected = bottomNavSelection(section, switches);
    QList<NavEntry> entries;
    for (const QString &id : normalizeNavOrder(navOrder)) {
        // The compact layout always shows the board as the list, so the list item stands for
        // the whole board area and stays even with the list switched off.
        if (id == u"board" || (id != u"list" && !switchedOn(id, switches)))
            continue;
        entries.append({id, sectionLabelKey(id), sectionIcon(id), id == selected});
    }
    // Appended outside the loop, so settings and help stay reachable whatever the user's order
    // holds.
    entries.append({QStringLiteral("more"), QStringLiteral("nav_more"), sectionIcon(QStringLiteral("more")), selected == u"more"});
    return entries;
}

QList<NavEntry> bottomNavMoreEntries(bool dark)
{
    // Nothing is marked inside the menu; the bar's "more" item carries the mark for settings and
    // help.
    return {
        {QStringLiteral("settings"), QStringLiteral("home_user_menu_settings"), sectionIcon(QStringLiteral("settings")), false},
        {QStringLiteral("help"), QStringLiteral("home_user_menu_help"), sectionIcon(QStringLiteral("help")), false},
        {QStringLiteral("theme"), dark ? QStringLiteral("menu_light_mode") : QStringLiteral("menu_dark_mode"),
         dark ? QStringLiteral("\ue178") : QStringLiteral("\ue11e"), false},
    };
}

} // namespace kirt
