#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace kirt {

// Stored colours (projects, tags, workspaces, calendars, mail accounts) are hex texts; these
// turn them into colours and never fail: a text that does not read gives the fallback.

inline const QColor defaultHexColor {0x02, 0x84, 0xC7};
inline const QColor defaultHexAccentColor {0x38, 0xBD, 0xF8};

// Every "#" is dropped, "FF" put in front and the whole read as one hexadecimal number, whose
// low 32 bits are alpha, red, green and blue. So six digits are opaque, eight keep their own
// alpha, and fewer than six still read (as the number they spell).
QColor hexToColor(const std::optional<QString> &text, const QColor &fallback = defaultHexColor);
QColor hexToAccentColor(const std::optional<QString> &text);

} // namespace kirt
