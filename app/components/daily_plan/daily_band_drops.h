#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace kirt {

class AppState;

// What a drop on the band does to the plan. Drags in the daily plan carry plain text: a node
// id, the id of a planned break, or a new break ("break:new:" and its minutes). Every target of
// the band accepts them all, except a row its own id, and hands them to the plan with the
// target's place.

// The place a payload is dropped on.
struct DailyBandDropTarget {
    enum class Kind {
        // A free gap: the payload lands in it after what already lies there.
        Air,
        // A planned task's row: the payload goes directly before that task.
        Task,
        // A planned break's row: the payload goes directly before that break.
        Break,
    };

    Kind kind = Kind::Air;
    // The row's node or break id; empty for a gap.
    QString id;
    // The row's or gap's start minute; none for the rows of what no longer fits.
    std::optional<qint64> startMin;
    // A gap's not-before minute.
    qint64 notBeforeMin = 0;
};

// The call into the plan that a drop makes.
struct DailyBandPlanCall {
    QString id;
    std::optional<qint64> atMin;
    std::optional<QString> beforeId;
    qint64 notBeforeMin = 0;

    friend bool operator==(const DailyBandPlanCall &, const DailyBandPlanCall &) = default;
};

// A row refuses only its own id (a row dropped on itself changes nothing); empty text is no
// payload at all.
bool dailyBandAcceptsDrop(const DailyBandDropTarget &target, const QString &payload);
// The plan call of a drop, none when the target refuses it.
std::optional<DailyBandPlanCall> dailyBandDropCall(const DailyBandDropTarget &target, const QString &payload);
// Makes the drop's call on the shown day's plan; false when the target refused the payload.
bool dailyBandDrop(AppState &state, const DailyBandDropTarget &target, const QString &payload);

// The lengths the break source offers, in minutes, in menu order.
const QList<qint64> &dailyBandBreakLengths();
// The payload of a new break of that length: "break:new:" and the minutes, digits only.
QString dailyBandNewBreakPayload(qint64 minutes);

} // namespace kirt
