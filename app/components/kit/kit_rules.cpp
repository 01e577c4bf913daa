/*
 * Works out what the kit's small controls show or store, as free functions of their arguments that
 * keep no state between calls. `UiKitRules` offers the control rules to QML as a singleton,
 * cutting postponement counts from double to qint64 and turning an optional title into a QVariant.
 * The two project functions work as a pair outside it: `projectMenuEntries` builds the choices,
 * and the value of a chosen entry goes to `nodeWithProject`, which returns a changed copy of the
 * node.
 */
#include "components/kit/kit_rules.h"

#include "app_translations.h"
#include "functions/color_utils.h"
#include "functions/keyboard_shortcut.h"
#include "globals/dialog_layout.h"

#include <QtMath>

#include <algorithm>

namespace kirt {

namespace {

using namespace Qt::StringLiterals;

// The star is designed in a square of 24 units.
constexpr double starDesignUnits = 24;
constexpr double starOuterUnits = 9.6;
constexpr double starInnerRatio = 0.47;
constexpr int maxDeferArrows = 3;

} // namespace

int segmentFlex(const QString &label, bool hasIcon, bool hasCount)
{
    return int(label.size()) + 4 + (hasIcon ? 3 : 0) + (hasCount ? 3 : 0);
}

int deferArrowCount(qint64 deferCount)
{
    // Raising negatives to 0 before adding 1 keeps at least one arrow: -2 gives 1, 1 gives 2, and
    // 7 gives 8, cut to 3.
    return int(std::min<qint64>(std::max<qint64>(deferCount, 0) + 1, maxDeferArrows));
}

bool deferArrowsWarn(qint64 deferCount)
{
    return deferCount >= 3;
}

double deferArrowsWidth(qint64 deferCount, double size)
{
    // The first arrow takes the full size and a further one adds half: at size 16, two
    // postponements make 3 arrows and 16 + 8 * 2 = 32.
    return size + size / 2 * (deferArrowCount(deferCount) - 1);
}

int starsAfterTap(int current, int star)
{
    return star == current ? 0 : star;
}

StarShape starShape(QSizeF box)
{
    const double unit = std::min(box.width(), box.height()) / starDesignUnits;
    const double outer = starOuterUnits * unit;
    const double inner = starInnerRatio * outer;
    // Starts from the real middle, so a box that is not square keeps the star centred along its
    // longer side: 48 by 24 gives unit 1 and centre (24, 13).
    const QPointF centre(box.width() / 2, box.height() / 2 + unit);
    StarShape shape;
    shape.strokeWidth = 2 * unit;
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? outer : inner;
        // Steps of 36 degrees alternate tip and notch; the quarter turn back puts point 0 at the
        // top, as y grows downwards.
        const double angle = i * M_PI / 5 - M_PI / 2;
        shape.points << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    return shape;
}

int tagLabelsShown(int total, int max)
{
    // std::clamp needs a lower bound not above the upper one, so a negative `max` counts as 0.
    return std::clamp(total, 0, std::max(max, 0));
}

QString tagLabelsOverflow(int total, int max)
{
    const int rest = total - tagLabelsShown(total, max);
    return rest > 0 ? u"+"_s + QString::number(rest) : QString();
}

bool editRowTrailingShown(bool hovered, bool open, bool hasEditor, bool hasValue)
{
    return hovered || open || (hasEditor && hasValue);
}

std::optional<QString> inlineTitleCommit(const QString &text, const QString &title)
{
    const QString trimmed = text.trimmed();
    // The title is compared untrimmed: one stored with blanks at its ends is committed in trimmed
    // form even when the text was left alone.
    if (trimmed.isEmpty() || trimmed == title)
        return std::nullopt;
    return trimmed;
}

QList<ProjectMenuEntry> projectMenuEntries(const QList<Project> &projects, const std::optional<Project> &current,
                                           bool nodeHasProject)
{
    QList<ProjectMenuEntry> entries;
    if (projects.isEmpty())
        entries << ProjectMenuEntry {u"empty"_s, {}, {}, {}, false};
    for (const Project &project : projects) {
        ProjectMenuEntry entry {u"project"_s, project.id, project.name, {}, current && current->id == project.id};
        if (project.color)
            entry.color = hexToColor(project.color);
        entries << entry;
    }
    if (!projects.isEmpty())
        entries << ProjectMenuEntry {u"divider"_s, {}, {}, {}, false};
    // With no projects left, a node that still holds one keeps this entry, so that the choice can
    // be cleared.
    if (!projects.isEmpty() || nodeHasProject)
        entries << ProjectMenuEntry {u"none"_s, {}, {}, {}, false};
    entries << ProjectMenuEntry {u"manage"_s, projectMenuManage.toString(), {}, {}, false};
    return entries;
}

Node nodeWithProject(const Node &node, const QString &value, const QList<Project> &projects, const QDateTime &now)
{
    NodeChanges changes;
    changes.updatedAt = now;
    if (value.isEmpty()) {
        changes.unsetProjectId = true;
        changes.unsetProject = true;
        return node.copyWith(changes);
    }
    // The id is stored even when no project has it; the old name is then unset so that it does not
    // stay beside another id. The manage value is not filtered here, so callers handle it before
    // this call.
    changes.projectId = value;
    const auto found = std::find_if(projects.cbegin(), projects.cend(),
                                    [&](const Project &project) { return project.id == value; });
    if (found != projects.cend())
        changes.project = found->name;
    else
        changes.unsetProject = true;
    return node.copyWith(changes);
}

QString hintBubbleText(const QString &key, bool german, const QString &shortcutSpec)
{
    const QString label = shortcutLabel(shortcutSpec, false, AppTranslations::t(u"quick_capture_mod_ctrl"_s, german));
    return AppTranslations::t(key, german, {{u"key"_s, label}});
}

// The QML engine calls this and owns the object it gets.
UiKitRules *UiKitRules::create(QQmlEngine *, QJSEngine *) { return new UiKitRules; }

double UiKitRules::segmentPadding(double windowWidth) const
{
    return isCompactLayout(windowWidth) ? 8 : 12;
}

double UiKitRules::segmentCountGap(double windowWidth) const
{
    return isCompactLayout(windowWidth) ? 4 : 8;
}

QColor UiKitRules::segmentTrackFill(bool dark) const
{
    return dark ? QColor::fromRgbF(1, 1, 1, 0.04f) : QColor::fromRgbF(0, 0, 0, 0.03f);
}

QVariant UiKitRules::inlineTitleCommit(const QString &text, const QString &title) const
{
    const std::optional<QString> committed = kirt::inlineTitleCommit(text, title);
    return committed ? QVariant(*committed) : QVariant();
}

QStringList UiKitRules::relationKinds() const
{
    return {u"related"_s, u"blocks"_s, u"waits_for"_s};
}

QString UiKitRules::relationIcon(const QString &kind) const
{
    if (kind == u"blocks")
        return u"\ue051"_s; // ban
    if (kind == u"waits_for")
        return u"\ue296"_s; // hourglass
    return u"\ue102"_s; // link
}

QString UiKitRules::hintText(const QString &key, bool german, const QString &shortcutSpec) const
{
    if (key.isEmpty())
        return {};
    return hintBubbleText(key, german, shortcutSpec);
}

} // namespace kirt
