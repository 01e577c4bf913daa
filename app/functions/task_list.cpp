/*
 * Sorts nodes into date groups by whole local days and tests them against the list's filters; the
 * "due_soon" filter reuses the grouping, so changing a group name or day limit also changes what
 * it lets through.
 */
#include "functions/task_list.h"

#include "functions/ranking.h"
#include "models/node.h"

#include <algorithm>

namespace kirt {

namespace {

// The product is 2,592,000,000, too large for a 32-bit int, so the first factor must be qint64.
constexpr qint64 kAgingMs = qint64(30) * 24 * 60 * 60 * 1000;

} // namespace

QString taskListGroupOf(const Node &node, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const std::optional<QDate> deadlineDay
        = node.deadline ? std::optional<QDate>(node.deadline->toLocalTime().date()) : std::nullopt;
    const std::optional<QDate> workOnDay
        = node.dueDate ? std::optional<QDate>(node.dueDate->toLocalTime().date()) : std::nullopt;

    // Only a deadline can be overdue; a past work-on day falls through to "today".
    if (deadlineDay && *deadlineDay < today)
        return QStringLiteral("overdue");
    if (!deadlineDay && !workOnDay)
        return QStringLiteral("no_date");
    const QDate earlier
        = deadlineDay && workOnDay ? std::min(*deadlineDay, *workOnDay) : (deadlineDay ? *deadlineDay : *workOnDay);
    // On a Friday (day 5) the week limit is 7 - 5 = 2, so Sunday is "this_week" and Monday, at 3,
    // is "later". On a Sunday the limit is 0.
    const qint64 d = today.daysTo(earlier);
    if (d < 1)
        return QStringLiteral("today");
    if (d == 1)
        return QStringLiteral("tomorrow");
    // Up to the coming Sunday.
    if (d <= 7 - today.dayOfWeek())
        return QStringLiteral("this_week");
    return QStringLiteral("later");
}

bool taskListIsAging(const Node &node, const QDateTime &now)
{
    return node.status == u"open" && node.createdAt.msecsTo(now) >= kAgingMs;
}

bool taskListMatchesStatus(const Node &node, const QString &statusFilter, const QDateTime &now)
{
    if (statusFilter == u"done")
        return node.status == u"done";
    // From here on the node must be open, so dropped nodes match no filter.
    if (node.status != u"open")
        return false;
    if (statusFilter == u"starred")
        return node.stars >= 1;
    if (statusFilter == u"due_soon") {
        const QString group = taskListGroupOf(node, now);
        return group == u"overdue" || group == u"today";
    }
    return true;
}

bool taskListMatchesBase(const Node &node, const BoardFilters &filters)
{
    const bool topLevel = !node.parentId || node.parentId->isEmpty();
    return topLevel && node.isTaskOrGoal() && nodePassesBoardFilters(node, filters, filters.search.trimmed());
}

} // namespace kirt
