/*
 * Cleans a typed calendar name, measuring it only after trimming so that outer spaces never use up
 * the length.
 */
#include "functions/calendar_name.h"

namespace kirt {

std::optional<QString> calendarNameOrNull(const QString &name)
{
    QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // The text starts with a non-space, so cutting and trimming again cannot empty it.
    if (trimmed.size() > maxCalendarNameLength)
        trimmed = trimmed.left(maxCalendarNameLength).trimmed();
    return trimmed;
}

} // namespace kirt
