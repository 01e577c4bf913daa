#pragma once

#include <QDateTime>

namespace kirt::testing {

// Moments for test tables. Test programs run under Europe/Berlin, so in winter a local
// moment lies one hour after the same wall-clock time in UTC.

// A local moment, as the records hold their times.
inline QDateTime localAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::LocalTime);
}

inline QDateTime utcAt(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

} // namespace kirt::testing
