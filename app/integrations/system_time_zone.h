#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace kirt {

// The device's IANA time-zone name (as "Europe/Berlin"), which travels with every completion
// and into the cloud preferences, so the backend counts days in the user's own zone.

// True for a text that looks like an IANA zone name: 1 to 64 characters, a letter first, then
// letters, digits, "_", "+" or "-", in "/"-separated parts of at least one character.
bool isPlausibleIanaZone(const QString &name);

// The zone the system reports, or none. On Windows it comes from the system's ICU library, on
// other systems from Qt's reading of the system zone.
std::optional<QString> systemIanaTimeZone();

// The system's zone when it is plausible, else none. Never fails.
std::optional<QString> localIanaTimeZone();
// The same over another source of the system's answer (tests).
std::optional<QString> localIanaTimeZone(const std::function<std::optional<QString>()> &systemZone);

// What ICU's "default time zone" call left in its buffer: the name when the status word shows
// no error, the length is 1 to the buffer's capacity and the zone is known; none otherwise.
std::optional<QString> icuZoneNameFromBuffer(const char16_t *buffer, int capacity, int length, int status);

} // namespace kirt
