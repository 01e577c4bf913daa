#pragma once

#include <QString>

#include <optional>

namespace kirt {

// The longest name a connected calendar keeps; the edit dialog's field stops there too.
inline constexpr qsizetype maxCalendarNameLength = 80;

// The name a user gives a connected calendar, as stored: trimmed, at most 80 characters
// (trimmed again after the cut); none when nothing is left, so the display name falls back.
std::optional<QString> calendarNameOrNull(const QString &name);

} // namespace kirt
