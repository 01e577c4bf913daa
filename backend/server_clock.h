#pragma once

#include <atomic>

#include <QtGlobal>

namespace kirt::backend {

// The server's time: the wall clock plus an offset that only the test mode moves, so that
// expiry rules (tokens, codes, links, signed addresses) are tested without waiting.
class ServerClock {
public:
    qint64 nowMicros() const;
    qint64 nowSeconds() const { return nowMicros() / 1000000; }
    // Text in the stored instant form.
    QString nowText() const;
    void setOffsetSeconds(qint64 seconds) { _offsetMicros.store(seconds * 1000000); }
    qint64 offsetSeconds() const { return _offsetMicros.load() / 1000000; }

private:
    // Read by every worker thread, moved by the test hook on any of them.
    std::atomic<qint64> _offsetMicros {0};
};

} // namespace kirt::backend
