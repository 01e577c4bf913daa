#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

// The home page's own section ids: "canvas" (the board, as grid or list), "band", "notes",
// "velocity", "settings", "help" and "admin". The stored start section and rail order use the
// navigation ids instead ("band", "board", "list", "notes", "insights").
const QStringList &homeSectionIds();

// The section the user is in: the one picked during this run, else the one the stored start
// section names.
QString homeSectionModeOf(const std::optional<QString> &picked, const QString &effectiveStartSection);

// What the signed-in user may see right now.
struct HomeSectionSwitches {
    bool isAdmin = false;
    bool enableInsights = false;
    bool enableNotesStudio = false;
    bool enableDailyBand = false;
};

// The section to show for a section mode: a section that is switched off, or the admin console
// for a user who is not an administrator, falls back to the board. The mode itself is kept, so
// switching the section on again brings it back.
QString effectiveHomeSection(const QString &mode, const HomeSectionSwitches &switches);

// How the board shows: always a list in the compact layout, always the grid while the list
// view is switched off, the list while the user has not picked a section and the start section
// is the list, else what the user picked.
QString homeBoardMode(bool compact, bool enableListView, bool sectionPicked, const QString &effectiveStartSection,
    const QString &pickedBoardMode);

// On the board and the day plan a selected node's detail panel claims the room: the floating
// feedback button gives way to it, and in the compact layout, where the panel takes the whole
// screen, so do the bars.
bool homeSectionGivesWayToSelection(const QString &section);
bool homeChromeHidesForSelection(bool compact, const QString &section);

// The floating feedback button: wide layout only, never over the admin console or the open
// completed panel.
bool homeChatBubbleShows(bool compact, bool showChatBubble, const QString &section, bool completedPanelOpen);

// The title key of what a section shows in place of its content while nothing of this run could
// be loaded (an empty plan or board would say something untrue); empty when the section shows
// its content: data is there, or the section (settings, help, admin) needs none.
QString homeLoadFailureKey(bool nothingLoaded, const QString &section, const QString &boardMode);

// One stop of the page's glow gradient.
struct GlowStop {
    QColor color;
    double position = 0;

    friend bool operator==(const GlowStop &, const GlowStop &) = default;
};

// The radial glow behind the page for 1 to 3 glow colours; empty without a glow. The last stop
// is transparent.
QList<GlowStop> homeGlowStops(int stopCount, bool dark, const QColor &glow1, const QColor &glow2, const QColor &glow3);
// The top of the vertical wash laid over the page with any glow: glow colour 1, faint.
QColor homeGlowWashColor(bool dark, const QColor &glow1);
// The glow's centre and radius in alignment units: x and y run from -1 (left, top) to 1
// (right, bottom); the radius is a fraction of the page's shorter side.
inline constexpr double homeGlowCenterX = 0.18;
inline constexpr double homeGlowCenterY = -1.25;
inline constexpr double homeGlowRadius = 1.35;
// Where the wash fades out, as a fraction of the page's height.
inline constexpr double homeGlowWashEnd = 0.35;

} // namespace kirt
