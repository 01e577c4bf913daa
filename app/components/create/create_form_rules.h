#pragma once

#include "models/node.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kirt {

struct Project;

// The rules of the create form and its window: what a new draft starts as, how a draft handed
// over from quick capture is taken in, how the finished node is built from the draft and the
// form's fields, and where the window puts its card. Pure functions over values, so the form's
// model and its tests agree on every field.

// The id of the unfinished node the two create windows hand to each other.
inline constexpr const char *createDraftId = "draft";

// "task" and "goal" carry schedule, effort and priority; notes and links do not.
bool isTaskOrGoalKind(const QString &kind);
// The draft's kind: its first facet, else its kind.
QString draftKind(const Node &draft);

// A new draft of that kind (empty means "task"): effort 30 for a task or goal, the parent's
// project when there is a parent, repeat every 1 anchored on the work-on date, stamped now.
Node newCreateDraft(const QString &fixedFacet, const std::optional<Node> &parent, const QDateTime &now);
// A draft handed in: a copy of it under the draft id.
Node takeInDraft(const Node &handed);

// The goal target as the target field reads it: trimmed, a decimal comma read as a point; none
// for anything that is not a finite number.
std::optional<double> readGoalTarget(const QString &text);
// A target as the field shows it: always with a fraction, 10 as "10.0".
QString goalTargetText(double target);

// What the form holds outside the draft when it submits or hands over.
struct CreateFormFields {
    QString title;
    QString goalMode = QStringLiteral("subtasks");
    QString targetText;
    QString unitText;
};

// The node a submit hands to the form's owner. Only what the form lets the user set is taken
// from the draft, by kind; a goal link that quick capture put on the draft stays.
Node buildCreatedNode(const Node &draft, const CreateFormFields &fields, const std::optional<Node> &parent,
    const std::optional<Project> &project, const QDateTime &now);
// The draft handed to quick capture: the typed title, the goal mode and, where typed, target
// and unit.
Node draftForQuickCapture(const Node &draft, const CreateFormFields &fields);

// The goal's time window as its row shows it: both sides as day labels joined by " – ", "…" for
// a missing side; empty when both are missing.
QString goalWindowText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool isGerman);

// Size and place of the create window's card for a window of width x height.
struct CreateModalLayout {
    double roomAcross = 0;
    double topInset = 0;
    double maxCardHeight = 0;
    // What the window asks of the card; the card narrows it further to the window less 32.
    double cardWidth = 0;
    // The width the card then has.
    double shownCardWidth = 0;
    // The card hangs at the top centre (switch mode), else it is centred.
    bool hangsAtTop = false;
    double backdropOpacity = 0;
};
CreateModalLayout createModalLayout(double width, double height, bool switchMode, bool dark);

} // namespace kirt
