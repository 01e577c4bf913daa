#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kirt {

struct Node;

// The short texts that describe a node's repetition and reminder, and the signs of a
// schedule the detail panel points out.

// "Weekly", "Every 2 weeks" and the like; "" when the node does not recur or its frequency
// is not one of daily, weekly, monthly and yearly (compared exactly).
QString recurrenceLabel(const Node &node, bool isGerman);

// True when a node above this one repeats. Follows the parent ids through allNodes for at
// most 50 steps, so a parent chain that loops ends with false.
bool hasRecurringAncestor(const Node &node, const QList<Node> &allNodes);

// The label of a reminder set that many days before the deadline; "None" without one.
QString reminderLabel(std::optional<qint64> reminderDays, bool isGerman);

// How many calendar days a started, unpaused task has gone without work, counted from its
// last logged work (else its start); none below a week.
std::optional<qint64> staleProgressDays(const Node &node, const QDateTime &now);

} // namespace kirt
