#pragma once

#include <QString>

#include <optional>

namespace kirt {

// The name a user gives a connected calendar, as stored: trimmed, at most 80 characters
// (trimmed again after the cut); none when nothing is left, so the display name falls back.
std::optional<QString> calendarNameOrNull(const QString &name);

} // namespace kirt
