#include "rate_limiter.h"

namespace kirt::backend {

void RateLimiter::prune(QList<qint64> &events, qint64 windowSeconds, qint64 nowMicros)
{
    const qint64 start = nowMicros - windowSeconds * 1000000;
    qsizetype drop = 0;
    while (drop < events.size() && events.at(drop) <= start)
        ++drop;
    if (drop > 0)
        events.remove(0, drop);
}

bool RateLimiter::allow(const QString &key, int max, qint64 windowSeconds, qint64 nowMicros)
{
    QList<qint64> &events = _events[key];
    prune(events, windowSeconds, nowMicros);
    if (events.size() >= max)
        return false;
    events.append(nowMicros);
    return true;
}

void RateLimiter::hit(const QString &key, qint64 nowMicros)
{
    _events[key].append(nowMicros);
}

int RateLimiter::count(const QString &key, qint64 windowSeconds, qint64 nowMicros)
{
    auto it = _events.find(key);
    if (it == _events.end())
        return 0;
    prune(*it, windowSeconds, nowMicros);
    return int(it->size());
}

} // namespace kirt::backend
