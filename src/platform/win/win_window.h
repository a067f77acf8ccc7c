#pragma once

// What the main window takes from the system: the monitor's DPI, the title-bar theme and the
// program's icon.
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

// Gives `window` and its window class the program's icon (resource 101) at the system's large
// and small sizes, for the title bar, the task bar and Alt-Tab; later windows of the class get
// it too. Qt's class looks for a resource named IDI_ICON1 and would fall back to the generic
// icon. The icons live for the run. False when the program has no such icon.
bool applyProgramIcon(HWND window);

// Lets the frame of a window being created scale with its monitor's DPI, where the system
// has the call for it. For the window's first non-client creation message.
void enableNonClientDpiScaling(HWND window);

} // namespace videos::win
