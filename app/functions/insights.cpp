/*
 * Turns a list of nodes into the figures of the insights cards: deadlines kept, weekly flow,
 * outlook, postponed tasks and project time. The functions share no state and take the current
 * moment as an argument where they need one. Moments are first reduced to local calendar dates, so
 * the hour of a completion or deadline does not decide which day it counts for. computeOutlook
 * works on plain numbers and items instead of nodes; its open minutes and tasks are the pair that
 * openWorkOf yields.
 */
#include "functions/insights.h"

#include "functions/date_utils.h"
#include "functions/local_days.h"
#include "functions/throughput.h"
#include "models/node.h"

#include <QHash>

#include <algorithm>
#include <vector>

namespace kirt {

namespace {

// The adherence window: completions 0 to 84 days before today.
constexpr qint64 kAdherenceDays = 84;
// Sets both the length of the list and the bound in weekOf, so an accepted index fits the list.
constexpr int kFlowWeeks = 8;
// The outlook looks at today and the 180 days after it.
constexpr int kOutlookDays = 181;
constexpr qsizetype kPostponedShown = 5;
// The project card: completions 0 to 28 days before today.
constexpr qint64 kProjectDays = 28;

bool isDoneTask(const Node &node)
{
    // Callers dereference completedAt right after this check, so the test for its presence must
    // stay.
    return node.status == u"done" && node.completedAt && node.countsAsTask();
}

// How many days before today the date lies; none for a future date or one more than `span`
// days back.
std::optional<qint64> daysAgo(const QDate &date, const QDate &today, qint64 span)
{
    // Positive for past dates. With a span of 84 the results run from 0 to 84, which makes 85
    // days.
    const qint64 days = date.daysTo(today);
    if (days < 0 || days > span)
        return std::nullopt;
    return days;
}

} // namespace

std::optional<double> DeadlineAdherence::averageLateDays() const
{
    // The late count is not stored but derived, which holds because computeDeadlineAdherence
    // counts each task in total and either adds it to onTime or adds its days to lateDays. A total
    // of 4 with 2 on time and 3 late days gives 3 / 2 = 1.5.
    const qint64 late = total - onTime;
    if (late <= 0)
        return std::nullopt;
    return double(lateDays) / double(late);
}

DeadlineAdherence computeDeadlineAdherence(const NodeRefs &nodes, const QDateTime &now)
{
    const QDate today = localDateOf(now);
    DeadlineAdherence out;
    LocalDays localDays;
    for (const Node *node : nodes) {
        if (!node->deadline || !isDoneTask(*node))
            continue;
        const QDate completed = localDays.dateOf(*node->completedAt);
        if (!daysAgo(completed, today, kAdherenceDays))
            continue;
        // Positive when completed after the deadline's date, zero on the day itself and negative
        // when early. Zero and negative both count as on time, so early work never offsets late
        // days.
        const qint64 late = localDays.dateOf(*node->deadline).daysTo(completed);
        if (late > 0)
            out.lateDays += late;
        else
            ++out.onTime;
        ++out.total;
    }
    return out;
}

QList<FlowWeek> computeTaskFlow(const NodeRefs &nodes, const QDateTime &now)
{
    const QDate reference = mondayOf(localDateOf(now));
    QList<FlowWeek> weeks(kFlowWeeks);
    for (int j = 0; j < kFlowWeeks; ++j)
        weeks[j].weekStart = reference.addDays(-7 * j);

    // The week index of a moment, when it falls into one of the eight weeks.
    LocalDays localDays;
    const auto weekOf = [&reference, &localDays](const QDateTime &moment) -> std::optional<qsizetype> {
        if (!moment.isValid())
            return std::nullopt;
        // Both sides are Mondays, so the difference is a whole number of weeks and the division
        // loses nothing. Dividing plain day differences would round towards zero and pull a day
        // early next week into the current one; here next Monday gives -7 / 7 = -1 and is dropped.
        const qint64 weeksBack = mondayOf(localDays.dateOf(moment)).daysTo(reference) / 7;
        if (weeksBack < 0 || weeksBack >= kFlowWeeks)
            return std::nullopt;
        return weeksBack;
    };
    for (const Node *node : nodes) {
        if (!node->countsAsTask())
            continue;
        if (const auto week = weekOf(node->createdAt))
            ++weeks[*week].created;
        // The status is checked as well because a reopened task can still carry its old completion
        // time.
        if (node->status == u"done" && node->completedAt) {
            if (const auto week = weekOf(*node->completedAt))
                ++weeks[*week].completed;
        }
    }
    return weeks;
}

OpenWork openWorkOf(const NodeRefs &nodes)
{
    OpenWork out;
    for (const Node *node : nodes) {
        if (node->status != u"open" || !node->countsAsTask())
            continue;
        // A missing or negative estimate adds no minutes, yet the task is still counted below.
        out.minutes += std::max<qint64>(0, node->estimateMin.value_or(0));
        ++out.tasks;
    }
    return out;
}

Outlook computeOutlook(const QList<OutlookItem> &items, const CapacityOn &capacityOn, qint64 openMinutes,
    qint64 openTasks, const QDateTime &now)
{
    const QDate today = localDateOf(now);
    Outlook out;
    out.openMinutes = openMinutes;
    out.openTasks = openTasks;
    // With nothing to do the result is settled here, and the loop below then leaves it alone
    // because workDaysNeeded already has a value. A zero must therefore stay distinct from none.
    if (openMinutes <= 0) {
        out.workDaysNeeded = 0;
        out.finishDate = today;
    }

    // The doable minutes from today up to and including each day.
    std::vector<qint64> reachable(kOutlookDays);
    qint64 sum = 0;
    qint64 daysCounted = 0;
    for (int k = 0; k < kOutlookDays; ++k) {
        const QDate day = today.addDays(k);
        const qint64 capacity = capacityOn(day);
        if (capacity > 0) {
            ++daysCounted;
            sum += capacity;
        }
        reachable[k] = sum;
        // Taken once, on the first day the sum reaches the open minutes. The loop still runs to
        // the end, since the risks below need reachable filled for each day.
        if (!out.workDaysNeeded && sum >= openMinutes) {
            out.workDaysNeeded = daysCounted;
            out.finishDate = day;
        }
    }

    QList<OutlookItem> sorted = items;
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const OutlookItem &a, const OutlookItem &b) { return a.deadline < b.deadline; });
    qint64 promised = 0;
    for (const OutlookItem &item : std::as_const(sorted)) {
        if (item.minutes <= 0 || !item.deadline.isValid())
            continue;
        const qint64 ahead = today.daysTo(localDateOf(item.deadline));
        if (ahead < 0 || ahead >= kOutlookDays)
            continue;
        // Earlier items may have promised more than is doable by this day, so the difference can
        // be negative and is cut at zero. With 180 reachable and 120 promised, an item of 120
        // finds 60 and becomes a risk.
        const qint64 available = std::max<qint64>(0, reachable[ahead] - promised);
        if (item.minutes > available)
            out.risks.append(OutlookRisk {item, item.minutes, available});
        // An item that does not fit still takes its full minutes, so later deadlines feel the
        // shortage too.
        promised += item.minutes;
    }
    return out;
}

QList<Node> mostPostponed(const NodeRefs &nodes)
{
    // Only the first five are needed; the position in the list settles full ties, as a stable
    // sort would.
    std::vector<std::pair<const Node *, qsizetype>> postponed;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const Node *node = nodes[i];
        if (node->status == u"open" && node->countsAsTask() && node->deferCount > 0)
            postponed.emplace_back(node, i);
    }
    // Capped by the number found, so the sort and the copy below stay in range with fewer than
    // five tasks.
    const auto shown = postponed.begin() + std::min<qsizetype>(qsizetype(postponed.size()), kPostponedShown);
    std::partial_sort(postponed.begin(), shown, postponed.end(), [](const auto &a, const auto &b) {
        if (a.first->deferCount != b.first->deferCount)
            return a.first->deferCount > b.first->deferCount;
        if (a.first->title != b.first->title)
            return a.first->title < b.first->title;
        return a.second < b.second;
    });
    QList<Node> out;
    for (auto it = postponed.begin(); it != shown; ++it)
        out.append(*it->first);
    return out;
}

QList<ProjectTime> computeProjectTime(const NodeRefs &nodes, const ProjectKeyOf &projectKeyOf, const QDateTime &now)
{
    const QDate today = localDateOf(now);
    QList<ProjectTime> out;
    QHash<QString, qsizetype> positionOf;
    LocalDays localDays;
    for (const Node *node : nodes) {
        if (!isDoneTask(*node) || !daysAgo(localDays.dateOf(*node->completedAt), today, kProjectDays))
            continue;
        const qint64 estimate = node->estimateMin.value_or(0);
        if (estimate <= 0)
            continue;
        // An empty key and no key share one row, which is written out as none.
        const QString key = projectKeyOf(*node).value_or(QString());
        auto position = positionOf.constFind(key);
        if (position == positionOf.cend()) {
            // The row is appended right after, so the current size is its index.
            position = positionOf.insert(key, out.size());
            out.append(ProjectTime {key.isEmpty() ? std::nullopt : std::optional<QString>(key), 0});
        }
        out[*position].minutes += estimate;
    }
    // Rows with equal minutes keep the order in which their projects first appeared in the nodes.
    std::stable_sort(
        out.begin(), out.end(), [](const ProjectTime &a, const ProjectTime &b) { return a.minutes > b.minutes; });
    return out;
}

} // namespace kirt
