#pragma once

#include "models/node.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

struct GoalProgress;
struct WorkOnPickRange;

// The edits of the property rows and their editors, each a whole copy of the node stamped with
// the edit's time, and the texts the rows show. Pure functions, so the detail panel and the
// create form edit a node the same way.

// Work on: a new date keeps the hard start; clearing the date always lets the hard start go.
Node withWorkOnDate(const Node &node, const QDateTime &date, const QDateTime &now);
Node withoutWorkOnDate(const Node &node, const QDateTime &now);
Node withHardStart(const Node &node, bool on, const QDateTime &now);

Node withDeadline(const Node &node, const std::optional<QDateTime> &deadline, const QDateTime &now);
// The days the deadline picker offers: a year back to two years ahead, opening on the deadline
// (or today), pulled into that range.
WorkOnPickRange deadlinePickRange(const std::optional<QDateTime> &deadline, const QDate &today);
// The deadline is drawn as overdue when it is due now or its day lies before today.
bool deadlineOverdue(const Node &node, const QDateTime &now);

// The reminder choices in their order; none is the unset field, never 0.
QList<std::optional<qint64>> reminderChoices();
Node withReminder(const Node &node, std::optional<qint64> days, const QDateTime &now);

// Effort: the preset minutes, and the custom entry's reading of typed text (whole minutes above
// 0, blanks around allowed, anything else none).
QList<qint64> effortPresets();
std::optional<qint64> parseCustomEffort(const QString &text);
// 0 and none unset the estimate.
Node withEstimate(const Node &node, std::optional<qint64> minutes, const QDateTime &now);

// Repeat.
inline constexpr qint64 maxRecurrenceInterval = 99;
qint64 shownRecurrenceInterval(const Node &node);
// "" for one-off (which also drops the end date but keeps interval and anchor).
Node withRecurrenceFreq(const Node &node, const QString &freq, const QDateTime &now);
// One step up or down, kept within 1..99.
Node withRecurrenceStep(const Node &node, int step, const QDateTime &now);
Node withRecurrenceAnchor(const Node &node, const QString &anchor, const QDateTime &now);
Node withRecurrenceUntil(const Node &node, const std::optional<QDateTime> &until, const QDateTime &now);
// Today up to ten years ahead, opening on the end date (or a year ahead), pulled into range.
WorkOnPickRange recurrenceEndPickRange(const std::optional<QDateTime> &until, const QDate &today);

// A date as the property editors show it: day, month and year joined by "." without leading
// zeros, in both languages.
QString propertyDateText(const QDateTime &date);

// Goal numbers: whole numbers without decimals, others as their shortest text; German writes a
// comma. Reading takes either separator; blank, unreadable, infinite and not-a-number texts are
// none, so a stored value always stays finite.
QString formatGoalNumber(std::optional<double> value, bool isGerman);
std::optional<double> parseGoalNumber(const QString &text);

Node withGoalStart(const Node &node, const std::optional<QDateTime> &start, const QDateTime &now);
Node withGoalEnd(const Node &node, const std::optional<QDateTime> &end, const QDateTime &now);
Node withGoalMode(const Node &node, const QString &mode, const QDateTime &now);
Node withGoalCurrent(const Node &node, std::optional<double> value, const QDateTime &now);
Node withGoalTarget(const Node &node, std::optional<double> value, const QDateTime &now);
// A blank unit unsets it; otherwise it is stored trimmed.
Node withGoalUnit(const Node &node, const QString &text, const QDateTime &now);

// The goal card's texts: the status, the days text (empty without an end, and never a negative
// count for a goal that was met), the linked-task line of the subtasks mode, and the values of
// the window and current-value rows.
QString goalStatusText(const GoalProgress &progress, bool isGerman);
QString goalDaysText(const GoalProgress &progress, bool isGerman);
QString goalSubtasksText(const GoalProgress &progress, bool isGerman);
QString goalWindowText(const Node &goal, bool isGerman);
QString goalValueText(const Node &goal, const GoalProgress &progress, bool isGerman);

} // namespace kirt
