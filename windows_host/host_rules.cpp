/*
 * Works out the host's decisions from plain values: window sizes, show commands, module arguments
 * and colour wishes. The functions keep no state and call nothing of the system, so the same input
 * gives the same answer. A work area goes from physical to logical pixels for the placement, and
 * physicalGeometry takes such a placement back to physical pixels. Arguments pass one by one
 * through utf8FromUtf16.
 */
#include "host_rules.h"

#include <algorithm>

namespace kirt {

namespace {

// Integer scaling as the system's MulDiv does it: the product at full width, rounded half away
// from zero.
int mulDiv(int value, int numerator, int denominator)
{
    const std::int64_t product = std::int64_t(value) * numerator;
    // Half the denominator is added away from zero before the truncating division: 5 at 144 over
    // 96 is (720 + 48) / 96 = 8, and -5 gives -8.
    const std::int64_t half = denominator / 2;
    return int(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

WindowPlacement placementForWorkArea(const QRect &workArea, int dpi)
{
    // A dpi of zero or less counts as 96, which also keeps the divisions below from dividing by
    // zero.
    const double scale = double(dpi > 0 ? dpi : logicalDpi) / logicalDpi;
    const int left = int(workArea.left() / scale);
    const int top = int(workArea.top() / scale);
    const int width = int(workArea.width() / scale);
    const int height = int(workArea.height() / scale);
    WindowPlacement placement;
    // The outer max keeps each side at least 1 when the margin eats the whole work area: a height
    // of 30 gives -10, then 1.
    placement.size = QSize(std::max(std::min(width - workAreaMargin, largestFirstWindow.width()), 1),
        std::max(std::min(height - workAreaMargin, largestFirstWindow.height()), 1));
    // One short side is enough: 1400 pixels at 144 dpi are 933 logical, less 40 is 893, so the
    // window starts maximised even at full width.
    placement.startMaximised = placement.size.width() < largestFirstWindow.width()
        || placement.size.height() < largestFirstWindow.height();
    placement.origin = QPoint(left + (width - placement.size.width()) / 2, top + (height - placement.size.height()) / 2);
    return placement;
}

QRect physicalGeometry(const QPoint &origin, const QSize &size, int dpi)
{
    const double scale = double(dpi > 0 ? dpi : logicalDpi) / logicalDpi;
    return QRect(int(origin.x() * scale), int(origin.y() * scale), int(size.width() * scale),
        int(size.height() * scale));
}

QSize logicalSize(const QSize &physical, int dpi)
{
    const double scale = double(dpi > 0 ? dpi : logicalDpi) / logicalDpi;
    return QSize(int(physical.width() / scale), int(physical.height() / scale));
}

QSize minimumTrackingSize(int dpi, const QSize &frame, const QSize &workArea)
{
    // Only the client area is scaled, because the frame already comes in physical pixels: 1040 at
    // 144 dpi is 1560, plus the frame.
    const int outerWidth = mulDiv(minimumClientSize.width(), dpi, logicalDpi) + frame.width();
    const int outerHeight = mulDiv(minimumClientSize.height(), dpi, logicalDpi) + frame.height();
    return QSize(std::min(workArea.width(), outerWidth), std::min(workArea.height(), outerHeight));
}

ShowCommand showCommandForLaterLaunch(WindowShowState state)
{
    switch (state) {
    case WindowShowState::Minimised:
        return ShowCommand::Restore;
    case WindowShowState::Maximised:
        return ShowCommand::ShowMaximised;
    case WindowShowState::Hidden:
    case WindowShowState::Normal:
        break;
    }
    return ShowCommand::ShowNormal;
}

std::string utf8FromUtf16(std::optional<std::u16string_view> text)
{
    if (!text)
        return {};
    // The cut comes before decoding, so a surrogate pair split by the limit turns into a lone high
    // half and empties the result.
    const std::u16string_view units = text->substr(0, std::min(text->size(), maxArgumentUnits));
    std::string utf8;
    utf8.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        if (isHighSurrogate(units[i])) {
            if (i + 1 >= units.size() || !isLowSurrogate(units[i + 1]))
                return {};
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            // Steps over the low half; the next pass would otherwise take it for an unpaired one
            // and return "".
            ++i;
        } else if (isLowSurrogate(units[i])) {
            return {};
        }
        if (code < 0x80) {
            utf8 += char(code);
        } else if (code < 0x800) {
            utf8 += char(0xC0 | (code >> 6));
            utf8 += char(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            utf8 += char(0xE0 | (code >> 12));
            utf8 += char(0x80 | ((code >> 6) & 0x3F));
            utf8 += char(0x80 | (code & 0x3F));
        } else {
            utf8 += char(0xF0 | (code >> 18));
            utf8 += char(0x80 | ((code >> 12) & 0x3F));
            utf8 += char(0x80 | ((code >> 6) & 0x3F));
            utf8 += char(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

std::vector<std::string> entryPointArguments(const std::vector<std::u16string_view> &commandLine)
{
    std::vector<std::string> arguments;
    // Text that cannot be converted still adds an "", so later arguments keep their positions.
    for (std::size_t i = 1; i < commandLine.size(); ++i)
        arguments.push_back(utf8FromUtf16(commandLine[i]));
    return arguments;
}

ColourPreference colourPreferenceFromPortal(std::uint32_t value)
{
    if (value == 1)
        return ColourPreference::Dark;
    if (value == 2)
        return ColourPreference::Light;
    return ColourPreference::None;
}

ColourPreference colourPreferenceFromAppsUseLightTheme(std::optional<std::uint32_t> value)
{
    if (!value)
        return ColourPreference::None;
    return *value == 0 ? ColourPreference::Dark : ColourPreference::Light;
}

} // namespace kirt
