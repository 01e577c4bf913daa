/*
 * Turns a payload dropped on the band into a single planOnDailyBand call. One step decides whether
 * the target takes the payload, the next builds the call without touching any state, and the last
 * applies it.
 */
#include "daily_band_drops.h"

#include "globals/app_state.h"

namespace kirt {

namespace {

const QString kNewBreakPrefix = QStringLiteral("break:new:");

} // namespace

bool dailyBandAcceptsDrop(const DailyBandDropTarget &target, const QString &payload)
{
    if (payload.isEmpty())
        return false;
    return target.kind == DailyBandDropTarget::Kind::Air || payload != target.id;
}

std::optional<DailyBandPlanCall> dailyBandDropCall(const DailyBandDropTarget &target, const QString &payload)
{
    if (!dailyBandAcceptsDrop(target, payload))
        return std::nullopt;
    DailyBandPlanCall call;
    call.id = payload;
    call.atMin = target.startMin;
    // Only one of the two place fields is filled: a gap leaves beforeId unset, a row leaves
    // notBeforeMin at 0.
    if (target.kind == DailyBandDropTarget::Kind::Air)
        call.notBeforeMin = target.notBeforeMin;
    else
        call.beforeId = target.id;
    return call;
}

bool dailyBandDrop(AppState &state, const DailyBandDropTarget &target, const QString &payload)
{
    const std::optional<DailyBandPlanCall> call = dailyBandDropCall(target, payload);
    if (!call)
        return false;
    state.planOnDailyBand(call->id, call->atMin, call->beforeId, call->notBeforeMin);
    return true;
}

const QList<qint64> &dailyBandBreakLengths()
{
    static const QList<qint64> lengths {5, 10, 15, 20, 30, 45, 60};
    return lengths;
}

QString dailyBandNewBreakPayload(qint64 minutes)
{
    // A sign would break the digits-only form, so -15 also gives "break:new:15".
    return kNewBreakPrefix + QString::number(qAbs(minutes));
}

} // namespace kirt
