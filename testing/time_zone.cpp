/*
 * Switches TZ for the whole process, calling tzset() after each change so the C library rereads
 * it.
 */
#include "testing/time_zone.h"

#include <QtGlobal>

#include <ctime>

namespace kirt::testing {

ScopedTimeZone::ScopedTimeZone(const QByteArray &ianaName)
{
    // Recorded separately because qgetenv() returns an empty array for an unset variable too.
    _hadPrevious = qEnvironmentVariableIsSet("TZ");
    _previous = qgetenv("TZ");
    qputenv("TZ", ianaName);
    tzset();
}

ScopedTimeZone::~ScopedTimeZone()
{
    if (_hadPrevious)
        qputenv("TZ", _previous);
    else
        qunsetenv("TZ");
    tzset();
}

} // namespace kirt::testing
