/*
 * Adds the adjustable offset to the system clock on each reading; the text form is built from that
 * same sum.
 */
#include "server_clock.h"

#include "timestamp.h"

#include <chrono>

namespace kirt::backend {

qint64 ServerClock::nowMicros() const
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count() + _offsetMicros.load();
}

QString ServerClock::nowText() const
{
    return formatTimestampMicros(nowMicros());
}

} // namespace kirt::backend
