#pragma once

#include <optional>

#include <QtGlobal>

namespace kirt {

// Figures of the running process for the start-up measurement, read from the system's process
// table; none where it cannot be read.

// Milliseconds since the process was created (10 ms resolution: the kernel counts in ticks).
std::optional<qint64> millisSinceProcessStart();
// The resident memory of the process in bytes.
std::optional<qint64> residentBytes();

} // namespace kirt
