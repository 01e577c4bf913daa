#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kirt {

// Which sections the rail and the bottom bar list and which entry they mark: the user's order
// of sections, less the ones switched off, with the board area marked when no other entry is.
struct SectionSwitches {
    bool list = true;
    bool dayPlan = true;
    bool notes = true;
    bool insights = true;
    bool isAdmin = false;
};

struct NavEntry {
    // "board", "list", "band", "notes", "insights"; the rail's foot adds "admin", "expand",
    // "help", "mode", "settings"; the bottom bar adds "more".
    QString id;
    QString labelKey;
    QString icon;
    bool selected = false;
    // Space below the entry in the rail.
    int spaceBelow = 4;

    friend bool operator==(const NavEntry &, const NavEntry &) = default;
};

// The marked entry of the rail for the home page's section and board mode.
QString railSelection(const QString &section, const QString &boardMode, const SectionSwitches &switches);
// The marked item of the bottom bar: "list", "band", "notes", "insights" or "more".
QString bottomNavSelection(const QString &section, const SectionSwitches &switches);

// The rail's section entries in the user's order (normalised), then the admin entry for admins.
QList<NavEntry> railSectionEntries(const QStringList &navOrder, const QString &section, const QString &boardMode,
                                   const SectionSwitches &switches);
// The rail's foot: expand or collapse, help, light or dark mode, settings.
QList<NavEntry> railFootEntries(const QString &section, bool expanded, bool dark);
// The bottom bar's items in the user's order, then "more".
QList<NavEntry> bottomNavEntries(const QStringList &navOrder, const QString &section, const SectionSwitches &switches);
// The bottom bar's "more" menu: settings, help, the mode.
QList<NavEntry> bottomNavMoreEntries(bool dark);

QString sectionIcon(const QString &id);

} // namespace kirt
