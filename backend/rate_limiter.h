#pragma once

#include <QHash>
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
    void clear(const QString &key) { _events.remove(key); }

private:
    void prune(QList<qint64> &events, qint64 windowSeconds, qint64 nowMicros);
    QHash<QString, QList<qint64>> _events;
};

} // namespace kirt::backend
