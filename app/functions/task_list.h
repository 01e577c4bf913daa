#pragma once

#include <QDateTime>
#include <QString>

namespace kirt {

struct Node;
struct BoardFilters;

// The classic task list: the board's top-level tasks and goals as one list, filtered and
// grouped by date.

// "overdue", "today", "tomorrow", "this_week", "later" or "no_date", by the earlier of the
// deadline and the work-on day; a past deadline always makes a node overdue.
QString taskListGroupOf(const Node &node, const QDateTime &now);
// Open for at least 30 whole days since its creation.
bool taskListIsAging(const Node &node, const QDateTime &now);
// statusFilter: "done", "starred", "due_soon", or anything else for the open nodes.
bool taskListMatchesStatus(const Node &node, const QString &statusFilter, const QDateTime &now);
// The list's base filter: top-level tasks and goals that pass the board's filters, with the
// search text trimmed.
bool taskListMatchesBase(const Node &node, const BoardFilters &filters);

} // namespace kirt
