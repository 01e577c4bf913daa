#pragma once

#include "functions/quick_capture.h"
#include "models/node.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace kirt {

// The rules of the quick capture window as pure functions over values, so the window's model,
// its view and their tests agree: what the line and the chips make together, how a suggestion
// completes the line, the date choices and the node a capture builds.

// What the window holds beside the line: the chips' choices and what a draft brought.
struct QuickCaptureChoices {
    bool asGoal = false;
    std::optional<QString> projectId;
    std::optional<QString> goalId;
    QStringList tagIds;
    int stars = 0;
    std::optional<qint64> estimateMin = 30;
    std::optional<QDateTime> dueDate;
    QString details;
    // The draft the window was opened with, kept until the first capture.
    std::optional<Node> draft;
};

// The values a capture takes: shorthand typed in the line wins over a chip.
struct QuickCaptureValues {
    QString kind;
    std::optional<QString> projectId;
    std::optional<QString> goalId;
    int stars = 0;
    std::optional<qint64> estimateMin;
    std::optional<QDateTime> dueDate;
    std::optional<QDateTime> deadline;
};
QuickCaptureValues quickCaptureValues(const QuickCaptureResult &parsed, const QuickCaptureChoices &choices);

// The line completed by a suggestion: its last word (after trailing blanks are dropped) becomes
// the sigil and the name without any whitespace, followed by one blank.
QString completeQuickCaptureLine(const QString &text, QChar sigil, const QString &name);

// The work-on date of a date menu choice ("today", "tomorrow", "next_week"; anything else is
// no date), for the local day of `now`. "next_week" is the coming Monday, a full week ahead on
// a Monday.
std::optional<QDateTime> quickCaptureDateChoice(const QString &choice, const QDateTime &now);

// The new root node of a capture. Its deadline is the typed one, else the draft's; recurrence,
// reminder and hard start come from the draft, and a goal takes the draft's goal fields and
// never a goal link.
Node composeQuickCapture(const QuickCaptureResult &parsed, const QuickCaptureChoices &choices, const QString &id,
    const QStringList &tagIds, const QString &title, const std::optional<QString> &projectName, const QDateTime &now);

// The id of the window's capture number `count` (from 0).
QString quickCaptureNodeId(const QDateTime &now, int count);

// Size and place of the window's card for a window of width x height.
struct QuickCaptureLayout {
    double cardWidth = 0;
    double top = 0;
    double maxCardHeight = 0;
    double barrierOpacity = 0;
};
QuickCaptureLayout quickCaptureLayout(double width, double height, bool showSyntax, bool dark);

// The effort menu's minutes, in order; 0 is "no effort".
const QList<int> &quickCaptureEffortChoices();

} // namespace kirt
