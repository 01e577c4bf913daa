#pragma once

#include "functions/local_days.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace kirt {

struct Node;

// How much a node asks for attention now, and why: the score the board ranks by, split into
// the terms the score explanation lists.
struct AttentionScoreBreakdown {
    double total = 0;
    // Set only for closed nodes, notes, links and file items, which are never scored.
    bool inactive = false;
    // The node or its parent is on hold, or the node cannot be started yet.
    bool held = false;
    double deadlinePoints = 0;
    double workOnPoints = 0;
    double starPoints = 0;
    double deferPoints = 0;
    double stalePoints = 0;
    double startedPoints = 0;
    qint64 effectiveStars = 0;
    qint64 deferCount = 0;
    bool deadlineDominates = false;
    // Calendar days from today to the deadline's or work-on date's day; negative when past.
    std::optional<qint64> deadlineDays;
    std::optional<qint64> workOnDays;
    double weeksSinceTouched = 0;

    // The one value every unscored node gets; its total lies below any real score.
    static AttentionScoreBreakdown inactiveBreakdown();

    friend bool operator==(const AttentionScoreBreakdown &, const AttentionScoreBreakdown &) = default;
};

// What a container hands down to the nodes below it: a subtask without dates of its own is
// as urgent as its container.
struct ParentEffective {
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> dueDate;
    qint64 stars = 0;
    bool hold = false;
};

// One reading of the clock, prepared for scoring: its local day and its instant are worked out
// once, however many nodes are scored against it. Any QDateTime converts to it; callers that
// score many nodes make one and pass it to every call.
class AttentionMoment {
public:
    AttentionMoment(const QDateTime &now);

    const QDateTime &local() const { return _local; }
    const QDate &today() const { return _today; }
    qint64 epochMs() const { return _epochMs; }

    // The instant of a moment, and of a wall-clock time on a local date (a time that a clock
    // change skips moves forward). Local times are read through a memo of each day's offset
    // from UTC, so that scoring a board asks the time zone once per day instead of per node.
    qint64 epochMsOf(const QDateTime &moment) const;
    qint64 epochMsOf(const QDate &date, const QTime &time) const;

private:
    QDateTime _local;
    QDate _today;
    qint64 _epochMs = 0;
    mutable LocalDays _localDays;
};

// The overloads without `now` read the clock on each call. Callers that score many nodes at
// once read it once and pass it, so that one pass never straddles two days.
AttentionScoreBreakdown computeAttentionBreakdown(
    const Node &node, const AttentionMoment &now, const ParentEffective &parent = {});
AttentionScoreBreakdown computeAttentionBreakdown(const Node &node, const ParentEffective &parent = {});
double computeAttentionScore(const Node &node, const AttentionMoment &now, const ParentEffective &parent = {});
double computeAttentionScore(const Node &node, const ParentEffective &parent = {});

// The size lane of a node, "xs", "s", "m" or "l", from its lane override or its estimate.
QString computeLane(const Node &node);
// The lane of an estimate in minutes, unless the override names a lane exactly.
QString laneForEstimate(std::optional<qint64> estimate, const std::optional<QString> &override);

// The deadline is due: its day has come, or its clock time is at most two hours away.
bool isCriticalDeadline(const Node &node, const AttentionMoment &now);
bool isCriticalDeadline(const Node &node);
// The work-on day is a week past, or the node was postponed too often.
bool isAttentionOverripe(const Node &node, const AttentionMoment &now);
bool isAttentionOverripe(const Node &node);
// A hard start whose work-on day still lies ahead.
bool isNotStartable(const Node &node, const AttentionMoment &now);
bool isNotStartable(const Node &node);

// The work-on day lies after the deadline's day.
bool workOnAfterDeadline(const Node &node);
// The node with its work-on date moved onto the deadline's day (same clock time) when it lay
// after it; otherwise the node unchanged.
Node withWorkOnWithinDeadline(const Node &node);

} // namespace kirt
