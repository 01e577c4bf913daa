#pragma once

#include <QByteArray>

namespace kirt::testing {

// Runs the enclosing scope under another local time zone (an IANA name such as
// "Europe/Berlin" or "UTC") and restores the previous one on exit. Test programs start
// under Europe/Berlin, a zone east of UTC with daylight saving.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const QByteArray &ianaName);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone &) = delete;
    ScopedTimeZone &operator=(const ScopedTimeZone &) = delete;

private:
    QByteArray _previous;
    bool _hadPrevious = false;
};

} // namespace kirt::testing
