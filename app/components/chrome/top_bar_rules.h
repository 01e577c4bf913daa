#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

namespace kirt {

// How the home page's top bar arranges itself for a window width: a stacked compact form
// where there is no rail, and one row in the wider forms, the widest keeping a fixed slot for
// the search so that titles and actions do not jump between sections.
enum class TopBarLayout { Compact, Medium, Wide };

inline constexpr int compactLayoutBelow = 720;
inline constexpr int wideLayoutFrom = 1100;
inline constexpr int searchSlotWidth = 340;

TopBarLayout topBarLayoutFor(double width);
QString topBarLayoutName(TopBarLayout layout);

// The widths of the row forms' three groups inside the bar's insets (20 px each side) and
// the two 16 px gaps around the search slot. Wide: a 340 px slot in every section and equal
// shares for title and actions. Medium: the actions take what they need; with a search the
// title and the slot share the rest and the field takes at most 340 of its share; without a
// search there is no slot.
struct TopBarWidths {
    double title = 0;
    double slot = 0;
    double field = 0;
    double actions = 0;

    friend bool operator==(const TopBarWidths &, const TopBarWidths &) = default;
};

TopBarWidths topBarWidths(TopBarLayout layout, double barWidth, double actionsWidth, bool hasSearch);

// What the bar offers in a section: its title, icon and icon colour, which create button and
// which search field.
enum class CreateKind { None, QuickOrForm, NewNote };
enum class SearchKind { None, Board, Notes };

struct TopBarSection {
    QString titleKey;
    QString icon;
    // "primaryAccent", "success" or "note".
    QString iconColorRole;
    CreateKind create = CreateKind::None;
    SearchKind search = SearchKind::None;
    QString searchHintKey {};

    friend bool operator==(const TopBarSection &, const TopBarSection &) = default;
};

TopBarSection topBarSectionOf(const QString &section, const QString &boardMode);

// The badge of unsent writes.
struct SyncBadge {
    // Online with nothing pending the badge takes no space.
    bool visible = false;
    bool showCount = false;
    QString countText;
    QString tooltipKey;

    friend bool operator==(const SyncBadge &, const SyncBadge &) = default;
};

SyncBadge syncBadgeOf(bool offline, int pendingCount);

// The create button's mode: the stored text "form" gives the full form, anything else quick
// capture, which is also the default.
QString effectiveCreateMode(const QString &storedMode);

// Icon and label colour on a button fill: the page colour on light fills, white otherwise.
QColor foregroundOnFill(const QColor &fill, const QColor &pageBackground);

// The tooltip parameters and first menu shortcut of the create button: the user's quick
// capture key and the fixed fallback, both in their Windows form.
struct QuickCaptureLabels {
    QString key;
    QString fallback;
};

QuickCaptureLabels quickCaptureLabels(const QString &shortcutSpec, const QString &ctrlWord);

} // namespace kirt
