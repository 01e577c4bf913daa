#pragma once

#include "models/node.h"
#include "models/project.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kirt {

// The decisions of the kit's small controls, kept out of their views so that they are tested
// without a window: width shares of segments, how many postponement arrows show, what a tap on
// a star sets, when an edit row shows its chevron, what an inline title commits, the project
// menu's entries and the node a project choice makes.

// The share of the width an expanded segment takes: its label's length plus 4, plus 3 with an
// icon and 3 more with a count.
int segmentFlex(const QString &label, bool hasIcon, bool hasCount);

// The postponement mark: 1 arrow, one more per postponement, at most 3; from 3 postponements
// on it is drawn in the warning colour.
int deferArrowCount(qint64 deferCount);
bool deferArrowsWarn(qint64 deferCount);
// Arrows overlap by half their size.
double deferArrowsWidth(qint64 deferCount, double size);

// A tap on star `star` sets that many; a tap on the current number clears them.
int starsAfterTap(int current, int star);

// The corners of the star painted in a w × h box: designed in a 24-unit square scaled by the
// shorter side, its centre one unit below the middle. Ten points, the first straight up.
struct StarShape {
    QList<QPointF> points;
    double strokeWidth = 0;
};
StarShape starShape(QSizeF box);

// How many of `total` tag labels show when at most `shown` fit, and the text after them
// ("+N", "" when all show).
int tagLabelsShown(int total, int max);
QString tagLabelsOverflow(int total, int max);

// The edit row's trailing icon is shown under the mouse, while open, and always for a row with
// an editor and a value.
bool editRowTrailingShown(bool hovered, bool open, bool hasEditor, bool hasValue);

// The text an inline title commits: the trimmed text, when it is not empty and differs from
// the title; none otherwise.
std::optional<QString> inlineTitleCommit(const QString &text, const QString &title);

// One entry of the project chip's menu.
struct ProjectMenuEntry {
    QString kind; // "empty", "project", "divider", "none", "manage"
    QString value;
    QString name;
    QColor color;
    bool current = false;

    friend bool operator==(const ProjectMenuEntry &, const ProjectMenuEntry &) = default;
};
// The menu for a node whose project resolved to `current` (none when it has none) and whose
// own project fields are `nodeHasProject`.
QList<ProjectMenuEntry> projectMenuEntries(const QList<Project> &projects, const std::optional<Project> &current,
                                           bool nodeHasProject);
// The value of the manage entry.
inline constexpr QStringView projectMenuManage = u"__manage__";
// The node after a choice of the menu: "" clears both project fields, a project id sets the id
// and that project's name (none when the id no longer resolves); the update time is `now`.
Node nodeWithProject(const Node &node, const QString &value, const QList<Project> &projects, const QDateTime &now);

// The hint bubble's text: the hint's text with "{key}" replaced by the quick-capture
// shortcut's label in the non-Mac style.
QString hintBubbleText(const QString &key, bool german, const QString &shortcutSpec);

// The rules above for the views, with what they read of the state.
class UiKitRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static UiKitRules *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE int segmentFlex(const QString &label, bool hasIcon, bool hasCount) const
    {
        return kirt::segmentFlex(label, hasIcon, hasCount);
    }
    // Segments of a compact window (narrower than 720) are padded 8 at the sides with 4 before
    // the count; otherwise 12 and 8.
    Q_INVOKABLE double segmentPadding(double windowWidth) const;
    Q_INVOKABLE double segmentCountGap(double windowWidth) const;
    // The track: white at 4 % on dark themes, black at 3 % on light ones.
    Q_INVOKABLE QColor segmentTrackFill(bool dark) const;
    Q_INVOKABLE int deferArrowCount(double deferCount) const { return kirt::deferArrowCount(qint64(deferCount)); }
    Q_INVOKABLE bool deferArrowsWarn(double deferCount) const { return kirt::deferArrowsWarn(qint64(deferCount)); }
    Q_INVOKABLE double deferArrowsWidth(double deferCount, double size) const
    {
        return kirt::deferArrowsWidth(qint64(deferCount), size);
    }
    Q_INVOKABLE int starsAfterTap(int current, int star) const { return kirt::starsAfterTap(current, star); }
    Q_INVOKABLE int tagLabelsShown(int total, int max) const { return kirt::tagLabelsShown(total, max); }
    Q_INVOKABLE QString tagLabelsOverflow(int total, int max) const { return kirt::tagLabelsOverflow(total, max); }
    Q_INVOKABLE bool editRowTrailingShown(bool hovered, bool open, bool hasEditor, bool hasValue) const
    {
        return kirt::editRowTrailingShown(hovered, open, hasEditor, hasValue);
    }
    // The committed text, or undefined when nothing is to be committed.
    Q_INVOKABLE QVariant inlineTitleCommit(const QString &text, const QString &title) const;
    // The relation kinds in display order, with their icons.
    Q_INVOKABLE QStringList relationKinds() const;
    Q_INVOKABLE QString relationIcon(const QString &kind) const;
    // The hint's text in the language, with the saved quick-capture shortcut; "" for no hint.
    Q_INVOKABLE QString hintText(const QString &key, bool german, const QString &shortcutSpec) const;
};

} // namespace kirt
