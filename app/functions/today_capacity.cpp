#include "functions/today_capacity.h"

#include "functions/date_utils.h"

#include <algorithm>

namespace kirt {

namespace {

constexpr qint64 kMinutesPerDay = 1440;

} // namespace

qint64 computeTodayEffectiveStartMinute(
    const QDateTime &day, const QDateTime &now, qint64 workEndMinute, qint64 workStartMinute)
{
    qint64 candidate = 0;
    if (localDateOf(day) == localDateOf(now)) {
        const QTime clock = now.toLocalTime().time();
        candidate = clock.hour() * 60 + clock.minute();
    } else {
        candidate = day < now ? workEndMinute : workStartMinute;
    }
    // Not std::clamp: a window whose end lies before its start must not be undefined behaviour.
    return std::max(workStartMinute, std::min(workEndMinute, candidate));
}

qint64 freeMinutesLeft(qint64 busyMinutes, qint64 startMinute, qint64 endMinute)
{
    const qint64 window = std::clamp<qint64>(endMinute - startMinute, 0, kMinutesPerDay);
    if (window < 1)
        return 0;
    return std::clamp<qint64>(window - busyMinutes, 0, window);
}

} // namespace kirt
