#pragma once

#include "host_rules.h"

#include <QByteArray>

class QWindow;

namespace kirt {

// The frame's look on an X11 desktop: the window's "_GTK_THEME_VARIANT" property, which the
// desktops' window managers read to draw a dark or light title bar ("dark", "light"); with no
// preference the property is removed. Does nothing on other window systems.
void applyX11FrameTheme(QWindow &window, ColourPreference preference);

// The property as the X server holds it for the window; empty when unset or not on X11.
QByteArray x11FrameThemeOf(QWindow &window);

} // namespace kirt
