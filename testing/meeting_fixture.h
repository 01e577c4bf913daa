#pragma once

#include "models/meeting.h"

#include <QDateTime>
#include <QString>

namespace kirt::testing {

// A meeting from start to end whose id is its title.
inline Meeting meeting(const QString &title, const QDateTime &start, const QDateTime &end)
{
    return Meeting {.id = title, .title = title, .startTime = start, .endTime = end};
}

} // namespace kirt::testing
