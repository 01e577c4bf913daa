/*
 * Scores how urgently a node needs attention, places it in a size lane and answers yes-or-no
 * questions about its dates. A score adds up points in two rival sums, one led by the deadline and
 * one by the work-on day, and the larger becomes the total. Dates, stars and hold can come from
 * the parent for scoring, while the critical, overripe and not-startable checks look at the node's
 * own fields. The public functions wrap the file-local ones, and the overloads without a moment
 * read the clock first.
 */
#include "functions/attention.h"

#include "functions/date_utils.h"
#include "models/node.h"
#include "support/clock.h"

#include <cmath>

namespace kirt {

namespace {

constexpr double kDeadlineBase = 100;
constexpr double kDeadlinePointsPerOverdueDay = 5;
constexpr double kDeadlineCapWhenOverdue = 150;
constexpr double kDeadlineDecayPerDayAhead = 0.85;
constexpr double kWorkOnBaseWhenAhead = 30;
constexpr double kWorkOnDecayPerDayAhead = 0.9;
constexpr qint64 kWorkOnHorizonDays = 14;
constexpr double kWorkOnPointsBeyondHorizon = 2;
constexpr double kWorkOnBaseOnOrAfterDay = 55;
constexpr double kWorkOnPointsPerOverdueDay = 3;
constexpr double kWorkOnCap = 95;
constexpr double kPointsPerStar = 12;
constexpr double kPointsPerPostponement = 4;
constexpr double kPostponementCap = 20;
constexpr double kStalenessPointsPerWeek = 2;
constexpr double kStalenessCap = 10;
constexpr double kInProgressPoints = 15;
constexpr double kDampingFactor = 0.05;
constexpr double kInactiveTotal = -1000;
constexpr qint64 kLaneXsMax = 19;
constexpr qint64 kLaneSMax = 45;
constexpr qint64 kLaneMMax = 90;
constexpr qint64 kCriticalWindowMinutes = 120;
constexpr qint64 kOverripeAfterDays = 7;
constexpr qint64 kOverripePostponements = 3;

constexpr qint64 kMsPerDay = 24 * 60 * 60 * 1000;
constexpr qint64 kMinutesPerDay = 24 * 60;
// A deadline time that carries the moment further than this is far beyond any real date.
constexpr qint64 kMaxCarriedDays = 1'000'000;

const QString kOpen = QStringLiteral("open");

// Closed states and the kinds note, link and file leave scoring before their dates or stars are
// looked at.
bool isInactive(const Node &node)
{
    return node.status == u"done" || node.status == u"dropped" || node.kind == u"note" || node.kind == u"link"
        || node.kind == u"file";
}

bool workOnDayAhead(const Node &node, const AttentionMoment &now)
{
    return node.dueDate && localDateOf(*node.dueDate) > now.today();
}

// Looks at the node's own work-on date only; an inherited one does not block a start.
bool notStartable(const Node &node, const AttentionMoment &now)
{
    return node.hardStart && node.status == kOpen && workOnDayAhead(node, now);
}

std::optional<qint64> readWholeNumber(const QString &part)
{
    bool ok = false;
    const qint64 value = part.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Whether the clock time of a deadline on a later day is at most two hours away.
bool deadlineTimeIsNear(const QDate &deadlineDay, const QString &deadlineTime, const AttentionMoment &now)
{
    // Expects exactly one colon, so a time with seconds is not read and the deadline does not
    // count as near.
    const QStringList parts = deadlineTime.split(u':');
    if (parts.size() != 2)
        return false;
    const auto hours = readWholeNumber(parts[0]);
    const auto minutes = readWholeNumber(parts[1]);
    if (!hours || !minutes)
        return false;
    // Hours and minutes beyond their range carry over into the next hour or day.
    qint64 total = 0;
    // On overflow the moment lies beyond reach in the direction of the hours: far past counts as
    // near, far future does not. The add can overflow only when hours and minutes share a sign, so
    // the sign of the hours is enough.
    if (__builtin_mul_overflow(*hours, qint64(60), &total) || __builtin_add_overflow(total, *minutes, &total))
        return *hours < 0;
    qint64 carriedDays = total / kMinutesPerDay;
    qint64 minuteOfDay = total % kMinutesPerDay;
    // Division rounds towards zero, so a negative rest borrows a day: "0:-30" gives -30, which
    // becomes minute 1410 of the day before, 23:30. "24:30" gives 1470 and becomes 00:30 a day
    // later.
    if (minuteOfDay < 0) {
        minuteOfDay += kMinutesPerDay;
        --carriedDays;
    }
    // Both limits keep the day count small enough for the date arithmetic below.
    if (carriedDays > kMaxCarriedDays)
        return false;
    if (carriedDays < -kMaxCarriedDays)
        return true;
    const qint64 moment
        = now.epochMsOf(deadlineDay.addDays(carriedDays), QTime(int(minuteOfDay / 60), int(minuteOfDay % 60)));
    // Whole minutes, rounded towards zero, so 120 minutes and 59 seconds still count as 120. A
    // moment already past is negative and counts as near.
    const qint64 minutesLeft = (moment - now.epochMs()) / 60000;
    return minutesLeft <= kCriticalWindowMinutes;
}

bool criticalDeadline(const Node &node, const AttentionMoment &now)
{
    if (node.status != kOpen || !node.deadline)
        return false;
    const QDate deadlineDay = localDateOf(*node.deadline);
    // A deadline today is critical from midnight on, whatever its clock time. The time matters
    // just for later days: at 23:00, one set for 00:30 tomorrow is 90 minutes off and critical.
    if (deadlineDay <= now.today())
        return true;
    if (!node.deadlineTime || node.deadlineTime->isEmpty())
        return false;
    return deadlineTimeIsNear(deadlineDay, *node.deadlineTime, now);
}

bool overripe(const Node &node, const AttentionMoment &now)
{
    // A critical deadline takes precedence, so a node is never both critical and overripe.
    if (node.status != kOpen || criticalDeadline(node, now))
        return false;
    if (node.dueDate) {
        // A work-on day still ahead rules out overripe even after many postponements. Once the day
        // has come, seven days past is enough by itself; before that, or without a day, three
        // postponements are needed.
        const QDate workOnDay = localDateOf(*node.dueDate);
        if (workOnDay > now.today())
            return false;
        if (workOnDay.daysTo(now.today()) >= kOverripeAfterDays)
            return true;
    }
    return node.deferCount >= kOverripePostponements;
}

// The node's own date, or else the one it takes from above; no copy, since every node of a
// ranking asks.
const QDateTime *ownOrInherited(const CompactOptional<QDateTime> &own, const std::optional<QDateTime> &inherited)
{
    if (own)
        return &*own;
    return inherited ? &*inherited : nullptr;
}

AttentionScoreBreakdown breakdown(const Node &node, const AttentionMoment &now, const ParentEffective &parent)
{
    if (isInactive(node))
        return AttentionScoreBreakdown::inactiveBreakdown();

    const QDateTime *deadline = ownOrInherited(node.deadline, parent.deadline);
    const QDateTime *workOn = ownOrInherited(node.dueDate, parent.dueDate);

    AttentionScoreBreakdown out;
    // Stars take the higher of node and parent, and a hold on either one holds the node; dates
    // differ, as the node's own date wins even when the parent's is earlier.
    out.effectiveStars = std::max(parent.stars, node.stars);
    out.deferCount = node.deferCount;
    out.held = node.hold || parent.hold || notStartable(node, now);

    if (deadline) {
        const qint64 d = now.today().daysTo(deadline->toLocalTime().date());
        out.deadlineDays = d;
        // Due today gives 100 points. Two days ahead gives 100 * 0.85 * 0.85 = 72.25; four days
        // overdue gives 120, and the cap of 150 is reached after ten days.
        out.deadlinePoints = d < 0
            ? std::min(kDeadlineBase + kDeadlinePointsPerOverdueDay * double(-d), kDeadlineCapWhenOverdue)
            : kDeadlineBase * std::pow(kDeadlineDecayPerDayAhead, double(d));
    }
    if (workOn) {
        const qint64 w = now.today().daysTo(workOn->toLocalTime().date());
        out.workOnDays = w;
        // Tomorrow gives 30 * 0.9 = 27 points, today jumps to 55, and each day past adds 3 up to
        // 95. Beyond 14 days ahead a flat 2 remains.
        if (w > 0)
            out.workOnPoints = w > kWorkOnHorizonDays
                ? kWorkOnPointsBeyondHorizon
                : kWorkOnBaseWhenAhead * std::pow(kWorkOnDecayPerDayAhead, double(w));
        else
            out.workOnPoints = std::min(kWorkOnBaseOnOrAfterDay + kWorkOnPointsPerOverdueDay * double(-w), kWorkOnCap);
    }
    out.deferPoints = std::min(kPointsPerPostponement * double(node.deferCount), kPostponementCap);

    // Elapsed 24-hour days, not calendar days: a node touched late yesterday is not a day old.
    const qint64 daysSinceTouched = (now.epochMs() - now.epochMsOf(node.touchedAt)) / kMsPerDay;
    // The division is fractional, so points grow day by day: 21 full days are 3 weeks and give 6
    // points, and the cap of 10 is met at 5 weeks.
    out.weeksSinceTouched = double(daysSinceTouched) / 7.0;
    out.stalePoints = std::min(kStalenessPointsPerWeek * out.weeksSinceTouched, kStalenessCap);

    const double damping = out.held ? kDampingFactor : 1.0;
    out.starPoints = kPointsPerStar * double(out.effectiveStars);
    out.startedPoints = node.startedAt ? kInProgressPoints : 0.0;

    // Stars count in both sums, so they raise the node whichever wins. Staleness, postponements
    // and a started state help only the work-on sum. With two stars and a deadline today this is
    // 100 + 24 = 124, or 6.2 when held.
    const double deadlineTotal = (out.deadlinePoints + out.starPoints) * damping;
    const double workTotal
        = ((((out.workOnPoints + out.starPoints) + out.stalePoints) + out.deferPoints) + out.startedPoints) * damping;
    // A tie goes to the work-on sum. Both sums carry the same damping, so being held lowers the
    // total without changing which one wins.
    out.deadlineDominates = deadlineTotal > workTotal;
    out.total = out.deadlineDominates ? deadlineTotal : workTotal;
    return out;
}

} // namespace

// _today is read from _local, so _local must stay declared before it: members are initialized in
// order of declaration.
AttentionMoment::AttentionMoment(const QDateTime &now) :
    _local(now.toLocalTime()), _today(_local.date()), _epochMs(now.toMSecsSinceEpoch())
{ }

qint64 AttentionMoment::epochMsOf(const QDateTime &moment) const
{
    return _localDays.epochMsOf(moment);
}

qint64 AttentionMoment::epochMsOf(const QDate &date, const QTime &time) const
{
    return _localDays.epochMsOf(date, time);
}

AttentionScoreBreakdown AttentionScoreBreakdown::inactiveBreakdown()
{
    AttentionScoreBreakdown out;
    out.total = kInactiveTotal;
    out.inactive = true;
    return out;
}

AttentionScoreBreakdown computeAttentionBreakdown(
    const Node &node, const AttentionMoment &now, const ParentEffective &parent)
{
    return breakdown(node, now, parent);
}

AttentionScoreBreakdown computeAttentionBreakdown(const Node &node, const ParentEffective &parent)
{
    return computeAttentionBreakdown(node, clockNow(), parent);
}

double computeAttentionScore(const Node &node, const AttentionMoment &now, const ParentEffective &parent)
{
    return computeAttentionBreakdown(node, now, parent).total;
}

double computeAttentionScore(const Node &node, const ParentEffective &parent)
{
    return computeAttentionBreakdown(node, parent).total;
}

// An override that names no lane is ignored and the estimate decides. The limits are inclusive: 19
// minutes is "xs", 20 is "s", 46 is "m" and 91 is "l". Without an estimate the lane is "xs".
QString laneForEstimate(std::optional<qint64> estimate, const std::optional<QString> &override)
{
    static const QString xs = QStringLiteral("xs");
    static const QString s = QStringLiteral("s");
    static const QString m = QStringLiteral("m");
    static const QString l = QStringLiteral("l");
    if (override) {
        for (const QString *lane : {&xs, &s, &m, &l}) {
            if (*override == *lane)
                return *lane;
        }
    }
    if (!estimate || *estimate <= kLaneXsMax)
        return xs;
    if (*estimate <= kLaneSMax)
        return s;
    if (*estimate <= kLaneMMax)
        return m;
    return l;
}

QString computeLane(const Node &node)
{
    // The estimate of the next step fills in just when the node has none of its own.
    return laneForEstimate(node.estimateMin ? node.estimateMin : node.nextStepEstimate, node.laneOverride);
}

bool isCriticalDeadline(const Node &node, const AttentionMoment &now)
{
    return criticalDeadline(node, now);
}
bool isCriticalDeadline(const Node &node)
{
    return isCriticalDeadline(node, clockNow());
}

bool isAttentionOverripe(const Node &node, const AttentionMoment &now)
{
    return overripe(node, now);
}
bool isAttentionOverripe(const Node &node)
{
    return isAttentionOverripe(node, clockNow());
}

bool isNotStartable(const Node &node, const AttentionMoment &now)
{
    return notStartable(node, now);
}
bool isNotStartable(const Node &node)
{
    return isNotStartable(node, clockNow());
}

// Compares local days, so a later clock time on the deadline's own day is still allowed. False
// when either date is missing.
bool workOnAfterDeadline(const Node &node)
{
    return node.dueDate && node.deadline && localDateOf(*node.dueDate) > localDateOf(*node.deadline);
}

Node withWorkOnWithinDeadline(const Node &node)
{
    if (!workOnAfterDeadline(node))
        return node;
    const QTime workOnTime = node.dueDate->toLocalTime().time();
    NodeChanges changes;
    // Keeps hour and minute but drops seconds: a work-on date of 12 March 09:30:45 with a deadline
    // on 10 March becomes 10 March 09:30. The given node stays as it was; the change goes into a
    // copy.
    changes.dueDate = localDateTime(localDateOf(*node.deadline), QTime(workOnTime.hour(), workOnTime.minute()));
    return node.copyWith(changes);
}

} // namespace kirt
