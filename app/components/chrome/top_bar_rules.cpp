/*
 * Holds the top bar's decisions as functions without state: layout and widths, what a section
 * offers, the sync badge, and the create button's mode and colours. The window width picks a
 * layout, and that layout then picks the formula that divides the bar. Titles, hints and tooltips
 * come back as text keys, which leaves translation to the caller.
 */
#include "top_bar_rules.h"

#include "functions/hsl_color.h"
#include "functions/keyboard_shortcut.h"

#include <algorithm>

namespace kirt {

namespace {
// Fills lighter than this carry dark content.
constexpr double lightFillLuminance = 0.55;
constexpr int largestShownCount = 99;
} // namespace

TopBarLayout topBarLayoutFor(double width)
{
    // Each limit belongs to the wider form: 719.5 is compact, 720 is medium, 1100 is wide.
    if (width < compactLayoutBelow)
        return TopBarLayout::Compact;
    return width < wideLayoutFrom ? TopBarLayout::Medium : TopBarLayout::Wide;
}

QString topBarLayoutName(TopBarLayout layout)
{
    switch (layout) {
    case TopBarLayout::Compact:
        return QStringLiteral("compact");
    case TopBarLayout::Medium:
        return QStringLiteral("medium");
    case TopBarLayout::Wide:
        break;
    }
    return QStringLiteral("wide");
}

TopBarWidths topBarWidths(TopBarLayout layout, double barWidth, double actionsWidth, bool hasSearch)
{
    constexpr double insets = 2 * 20;
    constexpr double gap = 16;
    TopBarWidths widths;
    // The compact form is not a single row, so its widths all stay 0.
    if (layout == TopBarLayout::Compact)
        return widths;
    if (layout == TopBarLayout::Wide) {
        // A bar of 1200 leaves 1200 - 40 - 32 - 340 = 788, so title and actions get 394 each.
        // Below 412 the clamp gives 0 instead of a negative width. The slot is reserved without a
        // search too; then only the field is 0.
        const double share = std::max(0.0, (barWidth - insets - 2 * gap - searchSlotWidth) / 2);
        widths.title = share;
        widths.actions = share;
        widths.slot = searchSlotWidth;
        widths.field = hasSearch ? searchSlotWidth : 0;
        return widths;
    }
    widths.actions = actionsWidth;
    if (!hasSearch) {
        // Without a slot there is one gap instead of two: a bar of 900 with actions of 200 leaves
        // 644 for the title.
        widths.title = std::max(0.0, barWidth - insets - gap - actionsWidth);
        return widths;
    }
    // With a search, a bar of 900 and actions of 200 leave 628, so title and slot get 314 each and
    // the field fills its slot. Once the share exceeds 340 the field stops growing.
    const double share = std::max(0.0, (barWidth - insets - 2 * gap - actionsWidth) / 2);
    widths.title = share;
    widths.slot = share;
    widths.field = std::min<double>(searchSlotWidth, share);
    return widths;
}

TopBarSection topBarSectionOf(const QString &section, const QString &boardMode)
{
    const QString accent = QStringLiteral("primaryAccent");
    if (section == u"settings")
        return {QStringLiteral("home_user_menu_settings"), QStringLiteral("\ue154"), accent};
    if (section == u"help")
        return {QStringLiteral("help_section_title"), QStringLiteral("\ue082"), accent};
    if (section == u"velocity")
        return {QStringLiteral("insights_title"), QStringLiteral("\ue2a3"), QStringLiteral("success")};
    if (section == u"band")
        return {QStringLiteral("daily_band_title"), QStringLiteral("\ue304"), accent, CreateKind::QuickOrForm};
    if (section == u"notes")
        return {QStringLiteral("notes_studio_notes_document_studio"), QStringLiteral("\ue596"), QStringLiteral("note"),
                CreateKind::NewNote, SearchKind::Notes, QStringLiteral("notes_search_hint")};
    // Any section not matched above counts as the board area, where the board mode chooses between
    // list and board.
    if (boardMode == u"list")
        return {QStringLiteral("view_mode_list"), QStringLiteral("\ue106"), accent, CreateKind::QuickOrForm,
                SearchKind::Board, QStringLiteral("search_hint_list")};
    return {QStringLiteral("board"), QStringLiteral("\ue0ff"), accent, CreateKind::QuickOrForm, SearchKind::Board,
            QStringLiteral("search_hint")};
}

SyncBadge syncBadgeOf(bool offline, int pendingCount)
{
    // A count of 0 or below means nothing is pending.
    if (!offline && pendingCount <= 0)
        return {};
    SyncBadge badge;
    badge.visible = true;
    // The tooltip follows the count alone: pending writes are named even while offline.
    if (pendingCount <= 0) {
        badge.tooltipKey = QStringLiteral("sync_offline_tooltip");
        return badge;
    }
    badge.showCount = true;
    // 99 is still written out; 100 becomes "99+".
    badge.countText = pendingCount > largestShownCount ? QStringLiteral("99+") : QString::number(pendingCount);
    badge.tooltipKey = QStringLiteral("sync_pending_count");
    return badge;
}

QString effectiveCreateMode(const QString &storedMode)
{
    return storedMode == u"form" ? QStringLiteral("form") : QStringLiteral("quick");
}

QColor foregroundOnFill(const QColor &fill, const QColor &pageBackground)
{
    // A luminance of exactly 0.55 still counts as dark and gets white.
    return relativeLuminance(fill) > lightFillLuminance ? pageBackground : QColor(Qt::white);
}

QuickCaptureLabels quickCaptureLabels(const QString &shortcutSpec, const QString &ctrlWord)
{
    return {shortcutLabel(shortcutSpec, false, ctrlWord), shortcutLabel(quickCaptureFallbackSpec(false), false, ctrlWord)};
}

} // namespace kirt
