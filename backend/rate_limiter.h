#pragma once

#include <QHash>
#include <QMutex>
#include <QList>
#include <QString>

namespace kirt::backend {

// Sliding-window counters kept in memory: a restart forgets them, which suits a local server.
class RateLimiter {
public:
    // Counts an event under key at nowMicros; false when max events already fell within the
    // window (the refused attempt is not counted).
    bool allow(const QString &key, int max, qint64 windowSeconds, qint64 nowMicros);
    // Counts an event without a limit (wrong codes, for instance).
    void hit(const QString &key, qint64 nowMicros);
    int count(const QString &key, qint64 windowSeconds, qint64 nowMicros);
    void clear(const QString &key);
    // Keys still remembered; a key is forgotten a day after its last event.
    qsizetype keyCount() const;

private:
    void prune(QList<qint64> &events, qint64 windowSeconds, qint64 nowMicros);
    // Callers choose keys from outside input (addresses, e-mail addresses): keys whose events
    // all lie beyond the longest window are dropped now and then, so they cannot pile up.
    void sweep(qint64 nowMicros);
    // Requests run on several threads; each call holds the lock for its few steps.
    mutable QMutex _mutex;
    QHash<QString, QList<qint64>> _events;
    quint32 _sinceSweep = 0;
};

} // namespace kirt::backend
