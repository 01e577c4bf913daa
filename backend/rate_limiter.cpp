/*
 * Keeps a list of event times per key and counts those inside a window that ends now. Old times
 * are removed when a key is used, and an occasional sweep removes idle keys. The public methods
 * take the mutex; prune and sweep rely on it being held.
 */
#include "rate_limiter.h"

namespace kirt::backend {

void RateLimiter::prune(QList<qint64> &events, qint64 windowSeconds, qint64 nowMicros)
{
    const qint64 start = nowMicros - windowSeconds * 1000000;
    qsizetype drop = 0;
    // Times are appended in order, so the old ones sit in front. With a 60 s window, an event at 0
    // is gone at exactly 60 s. Removal is final: a longer window on the same key no longer sees
    // it.
    while (drop < events.size() && events.at(drop) <= start)
        ++drop;
    if (drop > 0)
        events.remove(0, drop);
}

namespace {

// The longest window any caller counts in (guest sign-ups per day).
constexpr qint64 longestWindowSeconds = 86400;
constexpr quint32 operationsPerSweep = 4096;

} // namespace

void RateLimiter::sweep(qint64 nowMicros)
{
    if (++_sinceSweep < operationsPerSweep)
        return;
    _sinceSweep = 0;
    const qint64 start = nowMicros - longestWindowSeconds * 1000000;
    for (auto it = _events.begin(); it != _events.end();) {
        // The last time is the newest, so it decides for the whole key.
        if (it->isEmpty() || it->last() <= start)
            it = _events.erase(it);
        else
            ++it;
    }
}

bool RateLimiter::allow(const QString &key, int max, qint64 windowSeconds, qint64 nowMicros)
{
    const QMutexLocker locker(&_mutex);
    sweep(nowMicros);
    QList<qint64> &events = _events[key];
    prune(events, windowSeconds, nowMicros);
    if (events.size() >= max)
        return false;
    events.append(nowMicros);
    return true;
}

void RateLimiter::hit(const QString &key, qint64 nowMicros)
{
    const QMutexLocker locker(&_mutex);
    sweep(nowMicros);
    _events[key].append(nowMicros);
}

int RateLimiter::count(const QString &key, qint64 windowSeconds, qint64 nowMicros)
{
    const QMutexLocker locker(&_mutex);
    auto it = _events.find(key);
    if (it == _events.end())
        return 0;
    prune(*it, windowSeconds, nowMicros);
    return int(it->size());
}

void RateLimiter::clear(const QString &key)
{
    const QMutexLocker locker(&_mutex);
    _events.remove(key);
}

qsizetype RateLimiter::keyCount() const
{
    const QMutexLocker locker(&_mutex);
    return _events.size();
}

} // namespace kirt::backend
