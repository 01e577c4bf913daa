/*
 * Turns a node's facts and its surroundings into finished tile values, free of any QML: colours,
 * border, toggle icon, ring, badge, chips, watermark and metadata items. computeNodeTileValues
 * settles the flags first (done, paused, goal, lane), and later blocks build on them and on each
 * other, so their order matters: the badge needs the ring, the watermark the preview, the tint the
 * warning. tileMiddleLayout and zoomBadgeFor are separate sums for the middle's rows and the count
 * badge. All three work from their arguments and keep no state between calls.
 */
#include "node_tile_values.h"

#include "app_translations.h"
#include "functions/date_utils.h"
#include "functions/hsl_color.h"
#include "functions/inline_markdown.h"
#include "functions/schedule_labels.h"

#include <algorithm>
#include <cmath>

namespace kirt {
namespace {

// Glyphs of the icon font.
const QString iconOpen = QString(QChar(0xE076));
const QString iconDone = QString(QChar(0xE226));
const QString iconPaused = QString(QChar(0xE07F));
const QString iconGoal = QString(QChar(0xE0D1));
const QString iconInProgress = QString(QChar(0xE080));
const QString iconEffort = QString(QChar(0xE1E0));
const QString iconRecurrence = QString(QChar(0xE146));
const QString iconNotStartable = QString(QChar(0xE10B));
const QString iconDeadline = QString(QChar(0xE03A));
const QString iconComments = QString(QChar(0xE117));

// The effort from which a tile suggests breaking the work down.
constexpr qint64 breakdownMinutes = 240;
// Heights of the tile's middle rows.
constexpr double chipsRowHeight = 21;
// The row counts are worked out from these heights, so rows drawn taller in the view would no
// longer fit the counted room.
constexpr double subItemRowHeight = 15;
constexpr double overflowLineHeight = 13;
constexpr double previewLineHeight = 13.75;
constexpr int maxPreviewLines = 8;

// Takes the light colour before the dark one, the reverse of the dark ? a : b expressions used
// beside it.
QColor pick(bool dark, const char *light, const char *darkColor)
{
    return QColor(QString::fromLatin1(dark ? darkColor : light));
}

TileMetaItem metaItem(const char *kind, const QString &icon, const QString &text)
{
    TileMetaItem item;
    item.kind = QString::fromLatin1(kind);
    item.icon = icon;
    item.text = text;
    return item;
}

// Converts before taking the date: 23:30 UTC is already the next day at UTC+2, and deadlines are
// judged by local days.
QDate localDay(const QDateTime &t) { return t.toLocalTime().date(); }

QString text(const char *key, bool german, const TextParams &params = {})
{
    return AppTranslations::t(QString::fromLatin1(key), german, params);
}

} // namespace

NodeTileValues computeNodeTileValues(const NodeTileFacts &facts, const NodeTileLook &look)
{
    const Node &node = facts.node;
    const bool dark = look.dark;
    NodeTileValues v;

    // A fading tile counts as done here, which also switches off paused, inProgress, chips, tint
    // and stripe below.
    v.done = node.status == u"done" || look.completing;
    v.paused = node.hold && !v.done;
    v.goal = node.primaryFacet().toLower() == u"goal" || node.kind.toLower() == u"goal";
    const QColor facetColor = v.goal ? look.goalFacet : look.taskFacet;
    v.critical = facts.leaderCritical || facts.infoCritical;
    // Also covers overripe, which is not critical; in this function it only holds back the tint.
    v.warned = v.critical || facts.leaderOverripe;
    v.inProgress = node.isInProgress() && !v.done;
    // extraSmall implies small, so tests for small cover both. A lane matching none of the names
    // leaves all four flags false and gets the non-small defaults.
    v.extraSmall = facts.lane == u"xs";
    v.small = v.extraSmall || facts.lane == u"s" || facts.lane == u"small";
    v.medium = facts.lane == u"m" || facts.lane == u"medium";
    v.large = facts.lane == u"l" || facts.lane == u"large";
    const bool hasProject = !node.projectId.value_or(QString()).isEmpty() || !node.project.value_or(QString()).isEmpty();

    // Fill, title and text colours by state; the selection only changes the fill.
    if (v.done) {
        v.fill = dark ? withAlpha(QColor(0x10, 0x12, 0x1A), 0.45) : withAlpha(QColor(0xF7, 0xF7, 0xF4), 0.65);
        v.titleColor = pick(dark, "#93A0A1", "#5E696B");
        v.textColor = pick(dark, "#C9D1D1", "#4A5557");
    } else if (v.paused) {
        v.fill = dark ? withAlpha(QColor(0x12, 0x14, 0x1F), 0.55) : withAlpha(QColor(0xF1, 0xF1, 0xEC), 0.75);
        v.titleColor = pick(dark, "#5E696B", "#93A0A1");
        v.textColor = pick(dark, "#93A0A1", "#5E696B");
    } else {
        v.fill = pick(dark, "#FFFFFF", "#151B1C");
        v.titleColor = pick(dark, "#1B2325", "#F7F7F4");
        v.textColor = pick(dark, "#5E696B", "#93A0A1");
    }
    // Comes after the state fills to replace them, so a selected done or paused tile loses its
    // translucency.
    if (look.selected)
        v.fill = pick(dark, "#FFFFFF", "#1B2223");

    // The border: the first state that applies wins.
    if (look.spotlighted && !v.done) {
        v.borderColor = withAlpha(look.primaryAccent, dark ? 0.45 : 0.35);
        v.borderWidth = 2;
    } else if (v.critical && !v.done) {
        v.borderColor = look.danger;
        v.borderWidth = 1.5;
    } else if (facts.leaderOverripe && !v.done) {
        v.borderColor = look.warning;
        v.borderWidth = 1.5;
    } else if (look.selected) {
        // Also reached by done tiles, which skip the spotlight and both warnings above.
        v.borderColor = look.primaryAccent;
        v.borderWidth = 1.5;
    } else if (v.paused) {
        v.borderColor = dark ? withAlpha(QColor(0x4A, 0x55, 0x57), 0.6) : QColor(0xC9, 0xD1, 0xD1);
        v.borderWidth = 1.5;
    } else {
        v.borderColor = pick(dark, "#E4E6E3", "#283133");
        v.borderWidth = 1;
    }

    // The order decides for overlapping states: a paused goal shows the pause icon, a goal in
    // progress the goal icon.
    if (v.done) {
        v.toggleIcon = iconDone;
        v.toggleColor = look.success;
    } else if (v.paused) {
        v.toggleIcon = iconPaused;
        v.toggleColor = pick(dark, "#5E696B", "#93A0A1");
    } else if (v.goal) {
        v.toggleIcon = iconGoal;
        v.toggleColor = facetColor;
    } else if (v.inProgress) {
        v.toggleIcon = iconInProgress;
        v.toggleColor = facetColor;
    } else {
        v.toggleIcon = iconOpen;
        v.toggleColor = hasProject ? facts.projectColor : pick(dark, "#93A0A1", "#6B7275");
    }

    // Dense gives 1 line for extra small, 2 for small and 3 otherwise; without dense it is 2 for
    // extra small and 3 for the rest.
    v.titleLines = v.extraSmall ? (look.dense ? 1 : 2) : (v.small && look.dense ? 2 : 3);
    v.verticalPadding = look.dense && v.small ? 4 : 8;

    // The progress ring: a goal's progress, else the counted subtasks.
    const int total = facts.countedTotal;
    const int doneCount = facts.countedDone;
    // A goal measured by subtasks, with none counted and no window, has no progress to draw; other
    // goals get a ring even at 0 percent.
    const bool goalRing = v.goal
        && !(node.goalModeOrDefault() == u"subtasks" && total == 0 && !facts.goalProgress.hasWindow);
    v.ringShown = goalRing || (!v.goal && total >= 1);
    if (v.ringShown) {
        if (v.goal) {
            v.ringValue = facts.goalProgress.progress;
            const int percent = int(std::lround(100 * v.ringValue));
            v.ringLabel = text("goal_percent", look.german, {{QStringLiteral("count"), percent}});
            v.ringTimeMarker = facts.goalProgress.timeProgress;
            v.ringBehind = facts.goalProgress.behind;
            v.ringTooltip = facts.goalProgress.hasWindow && facts.goalProgress.timeProgress
                ? text("goal_pace_tooltip", look.german,
                       {{QStringLiteral("done"), percent},
                        {QStringLiteral("elapsed"), int(std::lround(100 * *facts.goalProgress.timeProgress))}})
                : text("node_tile_goal_ring_tooltip", look.german, {{QStringLiteral("count"), percent}});
        } else {
            // 2 done of 5 gives 0.4 and the label 2/5.
            v.ringValue = total > 0 ? double(doneCount) / total : 0;
            v.ringLabel = QString::number(doneCount) + u'/' + QString::number(total);
            v.ringTooltip = text("node_tile_subtask_ring_tooltip", look.german,
                                 {{QStringLiteral("done"), doneCount}, {QStringLiteral("total"), total}});
        }
    }
    // The ring already tells the count, so the badge goes to 0 with it. Without counted subtasks
    // the badge falls back to childCount.
    v.badgeCount = v.ringShown ? 0 : total == 0 ? facts.childCount : total - doneCount;

    // Chips.
    v.pausedChip = v.paused;
    // The node's own estimate comes first here, but the next step's comes first for the watermark
    // and the effort item. With 300 own and 30 next, the chip tests 300 and can show, while the
    // effort item starts from 30. Exactly 240 shows no chip.
    const std::optional<qint64> ownFirst = node.estimateMin ? node.estimateMin : facts.nextStepEstimate;
    v.breakdownChip = ownFirst.value_or(0) > breakdownMinutes && !v.done && !v.small;

    // The total keeps this true even if every counted subtask is done and no title is left to
    // list.
    v.subItemsWanted = total >= 1 || !facts.openChildTitles.isEmpty();
    v.preview = node.body ? plainTextPreview(*node.body) : QString();

    // The effort watermark behind the content.
    const std::optional<qint64> nextFirst = facts.nextStepEstimate ? facts.nextStepEstimate : node.estimateMin;
    const qint64 watermarkMinutes = nextFirst.value_or(0);
    // Shown only where the middle would stand empty, with neither preview nor open children to
    // cover it.
    v.watermarkShown = !v.done && !v.extraSmall && v.preview.isEmpty() && facts.openChildTitles.isEmpty()
        && watermarkMinutes > 0;
    if (v.watermarkShown) {
        v.watermarkText = formatMinutes(watermarkMinutes);
        v.watermarkSize = v.large ? 72 : v.medium ? 64 : 40;
        v.watermarkColor = withAlpha(v.titleColor, dark ? 0.06 : 0.05);
    }

    v.tintShown = look.projectTint && hasProject && !v.done && !v.paused && !v.warned;
    if (v.tintShown)
        v.tintColor = withAlpha(facts.projectColor, look.vividColors ? (dark ? 0.18 : 0.14) : (dark ? 0.07 : 0.05));
    v.stripeShown = v.goal && !v.done;
    if (v.stripeShown)
        v.stripeColor = facetColor;

    // The identity row.
    v.projectName = facts.projectName;
    v.projectColor = facts.projectColor;
    if (v.projectName.isEmpty())
        v.folderName = node.area.value_or(QString());
    v.stars = int(std::max<qint64>(node.stars, 0));

    // The metadata row, in its fixed order.
    const QColor muted = look.muted;
    const QColor dateColor = pick(dark, "#4A5557", "#C9D1D1");
    v.metaLineSpacing = v.extraSmall ? 2 : 4;
    // With both dates on an extra small tile, the row shows bare day and month, and the tooltips
    // take over the relative wording.
    const bool compactDates = v.extraSmall && node.dueDate && node.deadline;
    const auto dateText = [&](const QDateTime &t) {
        return compactDates ? formatDayMonthShort(t) : formatRelativeDateLabel(t, look.german, look.now);
    };
    const auto labelled = [&](const QString &label, const QDateTime &t) {
        return compactDates ? text("node_tile_label_date", look.german,
                                   {{QStringLiteral("label"), label},
                                    {QStringLiteral("date"), formatRelativeDateLabel(t, look.german, look.now)}})
                            : label;
    };

    const std::optional<qint64> next = facts.nextStepEstimate ? facts.nextStepEstimate : node.estimateMin;
    const qint64 totalMinutes = facts.totalEstimate;
    // A next step of 30 in a total of 120 shows both numbers; extra small tiles show just the 30
    // and leave the total to the tooltip.
    if (next && totalMinutes > 0 && *next != totalMinutes) {
        TileMetaItem item = metaItem("effort", iconEffort, formatMinutes(*next));
        if (!v.extraSmall)
            item.secondText = QStringLiteral(" / ") + formatMinutes(totalMinutes);
        item.color = muted;
        item.semiBold = true;
        item.tooltip = text("node_tile_next_tot", look.german,
                            {{QStringLiteral("next_str"), formatMinutes(*next)},
                             {QStringLiteral("total_str"), formatMinutes(totalMinutes)}});
        v.meta << item;
    } else if ((next && *next > 0) || totalMinutes > 0) {
        const qint64 value = next ? *next : totalMinutes;
        if (value > 0) {
            TileMetaItem item = metaItem("effort", iconEffort, formatMinutes(value));
            item.color = muted;
            item.semiBold = true;
            v.meta << item;
        }
    }
    if (node.isRecurring()) {
        const QString label = recurrenceLabel(node, look.german);
        TileMetaItem item = metaItem("recurrence", iconRecurrence, v.extraSmall ? QString() : label);
        item.color = muted;
        item.tooltip = label;
        v.meta << item;
    }
    if (node.dueDate) {
        const bool postponed = !v.done && node.deferCount > 0;
        TileMetaItem item = metaItem("workOn", QString(), dateText(*node.dueDate));
        // The lead says why the date matters: work cannot start before it, or it was postponed.
        item.deferrals = facts.notStartable || !postponed ? 0 : int(node.deferCount);
        item.arrows = !facts.notStartable;
        item.icon = facts.notStartable ? iconNotStartable : QString();
        item.color = dateColor;
        QString tooltip = labelled(text(facts.notStartable ? "node_tile_cannot_start_before_date" : "node_tile_scheduled_work",
                                        look.german),
                                   *node.dueDate);
        if (postponed)
            tooltip = text("node_tile_date_deferred", look.german,
                           {{QStringLiteral("date"), tooltip}, {QStringLiteral("count"), node.deferCount}});
        item.tooltip = tooltip;
        v.meta << item;
    }
    if (node.deadline) {
        const QDate day = localDay(*node.deadline);
        const QDate today = localDay(look.now);
        TileMetaItem item = metaItem("deadline", iconDeadline, dateText(*node.deadline));
        // Compares days, not instants: at 15:00 a deadline of 09:00 the same day is still a
        // warning, and turns to danger the next day.
        item.color = day < today ? look.danger : day == today ? look.warning : muted;
        item.semiBold = day <= today;
        item.tooltip = labelled(text("node_tile_due_deadline", look.german), *node.deadline);
        v.meta << item;
    }
    if (!v.goal && facts.linkedGoalTitle && !v.done) {
        TileMetaItem item = metaItem("goal", iconGoal, *facts.linkedGoalTitle);
        item.color = look.goalFacet;
        item.maxWidth = v.small ? 80 : 120;
        v.meta << item;
    }
    if (facts.commentCount > 0) {
        TileMetaItem item = metaItem("comments", iconComments, QString::number(facts.commentCount));
        item.color = dateColor;
        item.semiBold = true;
        v.meta << item;
    }
    return v;
}

// Stacks chips, sub-items and preview from the top and gives each what is left. Height 100, no
// chips, not small, 8 open children: room is 94, 8 rows need 120, so 5 rows and the overflow line
// take 88 and no preview line fits. With 2 children, 30 is taken and 4 preview lines fit.
TileMiddleLayout tileMiddleLayout(double height, bool hasChips, bool small, bool subItemsShown, int openChildren,
                                  bool hasPreview)
{
    TileMiddleLayout layout;
    double above = hasChips ? chipsRowHeight : 0;
    const double spacing = small ? 4 : 6;
    if (subItemsShown && openChildren >= 1) {
        const double room = height - above - spacing;
        if (subItemRowHeight * openChildren <= room) {
            layout.subItemRows = openChildren;
        } else {
            // The overflow line is set aside before rows are counted; the clamp turns a negative
            // result in a very low tile into 0 rows.
            layout.subItemRows = std::clamp(int(std::floor((room - overflowLineHeight) / subItemRowHeight)), 0, openChildren);
            layout.overflow = true;
        }
        above += subItemRowHeight * layout.subItemRows + (layout.overflow ? overflowLineHeight : 0);
    }
    // Counted even without a preview; only previewShown looks at hasPreview.
    layout.previewLines = std::clamp(int(std::floor((height - above - spacing) / previewLineHeight)), 0, maxPreviewLines);
    layout.previewShown = hasPreview && layout.previewLines >= 1;
    return layout;
}

ZoomBadge zoomBadgeFor(int count, double textScale)
{
    ZoomBadge badge;
    // Text scales below 1 or above 1.25 stop at those limits: 1.5 gives a diameter of 20 and a
    // font size of 11.875.
    const double scale = std::clamp(textScale, 1.0, 1.25);
    badge.shown = count >= 1;
    badge.diameter = 16 * scale;
    badge.wide = count > 9;
    badge.sidePadding = badge.wide ? 4 : 2;
    badge.fontSize = 9.5 * scale;
    return badge;
}

} // namespace kirt
