#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kirt {

// Logical pixels are pixels at 96 dots per inch; every size below is scaled from them.
constexpr int logicalDpi = 96;
// The largest first window, and the room it leaves free on the work area.
constexpr QSize largestFirstWindow(1440, 900);
constexpr int workAreaMargin = 40;
// The smallest client area the app's layout is made for.
constexpr QSize minimumClientSize(1040, 640);
// The longest argument handed to the module, in UTF-16 units.
constexpr std::size_t maxArgumentUnits = 32767;

// Where and how large the main window opens, in logical pixels.
struct WindowPlacement {
    QPoint origin;
    QSize size;
    bool startMaximised = false;
    friend bool operator==(const WindowPlacement &, const WindowPlacement &) = default;
};

// The first window on the primary screen: centred on its work area (physical pixels at dpi),
// at most 1440 × 900 with 40 pixels to spare, and maximised when it had to be smaller.
WindowPlacement placementForWorkArea(const QRect &workArea, int dpi);

// A window made at a logical origin and size on a monitor at dpi, in that monitor's physical
// pixels, each value truncated toward zero.
QRect physicalGeometry(const QPoint &origin, const QSize &size, int dpi);

// A size in physical pixels at dpi as logical pixels, each side truncated toward zero.
QSize logicalSize(const QSize &physical, int dpi);

// The smallest the window may be dragged, in physical pixels: the minimum client area at dpi
// plus the window's frame (outer size less client size), but never more than the work area.
QSize minimumTrackingSize(int dpi, const QSize &frame, const QSize &workArea);

// How the running window stands when a later launch asks for it, and how it is then shown: a
// minimised window is restored (to maximised when it was maximised), a maximised one stays so,
// any other is shown normally.
enum class WindowShowState { Hidden, Normal, Minimised, Maximised };
enum class ShowCommand { Restore, ShowMaximised, ShowNormal };
ShowCommand showCommandForLaterLaunch(WindowShowState state);

// One argument for the module's entry point: UTF-8 of at most the first 32767 UTF-16 units;
// "" for text that is not valid UTF-16 (an unpaired surrogate) and for none.
std::string utf8FromUtf16(std::optional<std::u16string_view> text);

// The module's arguments from the split command line: every element after the program name,
// converted one by one.
std::vector<std::string> entryPointArguments(const std::vector<std::u16string_view> &commandLine);

// The desktop's wish for light or dark windows, and what the window frame then gets: a dark
// frame, a light one, or nothing set at all.
enum class ColourPreference { None, Dark, Light };
// The desktop portal's "color-scheme": 1 prefers dark, 2 light, anything else has no wish.
ColourPreference colourPreferenceFromPortal(std::uint32_t value);
// The registry's "AppsUseLightTheme": 0 is dark, any other value light, a missing value no wish.
ColourPreference colourPreferenceFromAppsUseLightTheme(std::optional<std::uint32_t> value);

} // namespace kirt
