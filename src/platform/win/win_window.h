#pragma once

// What the main window takes from the system: the monitor's DPI and the title-bar theme.
#include "platform/platform_rules.h"

#include <cstdint>
#include <optional>
#include <windows.h>

namespace videos::win {

// The user's "AppsUseLightTheme" value; none when it is absent or not a 32-bit number.
std::optional<std::uint32_t> appsUseLightTheme();

// Makes `window`'s title bar dark or light after the user's app theme. Leaves it alone, and
// gives false, when the theme cannot be read or the window manager refuses.
bool applyTitleBarTheme(HWND window);

// The DPI of the monitor nearest to `point` (96 when the system cannot tell).
unsigned monitorDpi(POINT point);

// The main window's place in physical pixels on the monitor nearest to its origin.
platform::PixelRect mainWindowRect();

// Lets the frame of a window being created scale with its monitor's DPI, where the system
// has the call for it. For the window's first non-client creation message.
void enableNonClientDpiScaling(HWND window);

} // namespace videos::win
