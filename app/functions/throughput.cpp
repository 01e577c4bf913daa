/*
 * Measures how many estimated minutes were completed per free minute over twelve calendar weeks,
 * the current one included, and turns that into a pace factor. computeThroughput files done tasks
 * under their local completion day and builds the weeks newest first, an order that the weighting
 * and the trend rely on. The summary then goes from the weighted raw factor to a clamped preview
 * and, given enough data days, to the applied factor.
 */
#include "functions/throughput.h"

#include "functions/date_utils.h"
#include "functions/local_days.h"
#include "models/node.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace kirt {

namespace {

constexpr int kWeeks = 12;
constexpr int kWeightedWeeks = 4;
constexpr double kMinFactor = 0.25;
constexpr double kMaxFactor = 1.25;

// A day counts only with both values above zero; one without estimates or free time gives no
// usable ratio.
bool hasData(qint64 doneMinutes, qint64 freeMinutes)
{
    return doneMinutes > 0 && freeMinutes > 0;
}

} // namespace

std::optional<double> ThroughputDay::ratio() const
{
    if (!hasData(doneMinutes, freeMinutes))
        return std::nullopt;
    return double(doneMinutes) / double(freeMinutes);
}

std::optional<double> ThroughputWeek::ratio() const
{
    if (dataDays <= 0 || freeMinutes <= 0)
        return std::nullopt;
    return double(doneMinutes) / double(freeMinutes);
}

QList<ThroughputWeek> ThroughputSummary::weightedWeeks() const
{
    QList<ThroughputWeek> out;
    for (const ThroughputWeek &week : weeks) {
        // Weeks without data are skipped, not counted, so the four used may reach back more than
        // four calendar weeks.
        if (week.dataDays > 0 && week.freeMinutes > 0)
            out.append(week);
        if (out.size() == kWeightedWeeks)
            break;
    }
    return out;
}

std::optional<double> ThroughputSummary::rawFactor() const
{
    const QList<ThroughputWeek> used = weightedWeeks();
    if (used.isEmpty())
        return std::nullopt;
    double sum = 0;
    double weights = 0;
    for (qsizetype i = 0; i < used.size(); ++i) {
        // The newest week weighs 4, the next 3, and so on. Ratios of 1.0 and 0.5 give (4 + 1.5) /
        // 7, about 0.79; dividing by the weights used keeps short histories on the same scale.
        const double weight = double(kWeightedWeeks - i);
        sum += weight * used[i].ratio().value_or(0);
        weights += weight;
    }
    return sum / weights;
}

std::optional<double> ThroughputSummary::previewFactor() const
{
    const auto raw = rawFactor();
    if (!raw)
        return std::nullopt;
    return std::clamp(*raw, kMinFactor, kMaxFactor);
}

double ThroughputSummary::appliedFactor() const
{
    const auto preview = previewFactor();
    // With too few data days the neutral 1.0 applies, although previewFactor already gives a
    // value.
    if (dataDays >= minDataDays && freeMinutes > 0 && preview)
        return *preview;
    return 1.0;
}

bool ThroughputSummary::isBounded() const
{
    if (dataDays < minDataDays || freeMinutes <= 0)
        return false;
    const auto raw = rawFactor();
    return raw && (*raw < kMinFactor || *raw > kMaxFactor);
}

std::optional<double> ThroughputSummary::trend() const
{
    const QList<ThroughputWeek> used = weightedWeeks();
    if (used.size() < 2)
        return std::nullopt;
    // Positive when the newest week with data did better than the one before.
    return used[0].ratio().value_or(0) - used[1].ratio().value_or(0);
}

ThroughputSummary computeThroughput(const FreeMinutesOn &freeMinutesOn, const NodeRefs &nodes, const QDateTime &now)
{
    const QDate today = localDateOf(now);
    const QDate currentMonday = mondayOf(today);
    const QDate firstDay = currentMonday.addDays(-7 * (kWeeks - 1));

    // One pass files the completions of the window; the 84 day cells are then looked up.
    QHash<QDate, QList<ThroughputTask>> tasksOn;
    LocalDays localDays;
    for (const Node *node : nodes) {
        if (node->status != u"done" || !node->completedAt || !node->countsAsTask())
            continue;
        const QDate day = localDays.dateOf(*node->completedAt);
        // Today is still running and is left out, as are days before the window.
        if (day < firstDay || day >= today)
            continue;
        tasksOn[day].append(throughputTaskFor(*node));
    }

    ThroughputSummary summary;
    summary.weeks.reserve(kWeeks);
    for (int j = 0; j < kWeeks; ++j) {
        ThroughputWeek week;
        week.weekStart = currentMonday.addDays(-7 * j);
        for (int n = 6; n >= 0; --n) {
            const QDate date = week.weekStart.addDays(n);
            if (date >= today)
                continue;
            const auto found = tasksOn.constFind(date);
            // A day without completions is left out entirely, so its free time does not lower the
            // ratio.
            if (found == tasksOn.cend())
                continue;
            ThroughputDay day;
            day.date = date;
            day.tasks = *found;
            for (const ThroughputTask &task : day.tasks)
                day.doneMinutes += task.minutes;
            day.freeMinutes = std::max<qint64>(0, freeMinutesOn(date));
            // Tasks count here even when the day lacks the data for a ratio.
            week.taskCount += day.tasks.size();
            if (hasData(day.doneMinutes, day.freeMinutes)) {
                ++week.dataDays;
                week.doneMinutes += day.doneMinutes;
                week.freeMinutes += day.freeMinutes;
            }
            week.days.append(std::move(day));
        }
        summary.dataDays += week.dataDays;
        summary.freeMinutes += week.freeMinutes;
        summary.weeks.append(std::move(week));
    }
    return summary;
}

QDate mondayOf(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so a Sunday goes back six days.
    return date.addDays(1 - date.dayOfWeek());
}

ThroughputTask throughputTaskFor(const Node &node)
{
    const qint64 estimate = node.estimateMin.value_or(0);
    return ThroughputTask {node.title, estimate > 0 ? estimate : 0};
}

qint64 pacedMinutes(qint64 minutes, double pace)
{
    // The negated test also catches NaN, which pace <= 0 would let through. A pace of 0.5 turns 60
    // minutes into 120.
    if (minutes <= 0 || !(pace > 0) || pace == 1.0)
        return minutes;
    // llround rounds halves away from zero.
    return std::llround(double(minutes) / pace);
}

} // namespace kirt
