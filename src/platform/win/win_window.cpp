/*
 * Helpers for setting up the main window: the user's theme value from the registry, the title
 * bar's dark mode through DWM, the monitor DPI and the main window's scaled rectangle, and the
 * program icon. Functions that older systems may lack are looked up at run time, so the program
 * still runs without them.
 */
#include "win_window.h"

#include <dwmapi.h>

namespace videos::win {

namespace {

constexpr DWORD kImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr WORD kProgramIcon = 101;

// No LR_SHARED, so each call loads a new icon at the system's large or small size.
HICON programIcon(bool large)
{
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kProgramIcon), IMAGE_ICON,
                   GetSystemMetrics(large ? SM_CXICON : SM_CXSMICON),
                   GetSystemMetrics(large ? SM_CYICON : SM_CYSMICON), LR_DEFAULTCOLOR));
}

// Looks only in a module already loaded and never loads one; null when the module or the export is
// missing.
template <typename Function> Function systemFunction(const wchar_t *library, const char *name)
{
    const HMODULE module = GetModuleHandleW(library);
    if (!module) {
        return nullptr;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

} // namespace

std::optional<std::uint32_t> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // RRF_RT_REG_DWORD refuses a value of any other type.
    const LSTATUS status = RegGetValueW(
        HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
        L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size);
    // Also requires that exactly four bytes were read.
    if (status != ERROR_SUCCESS || size != sizeof(value)) {
        return std::nullopt;
    }
    return std::uint32_t(value);
}

bool applyTitleBarTheme(HWND window)
{
    // darkTitleBar decides from the read value; when it gives none, the window is left unchanged.
    const std::optional<bool> dark = platform::darkTitleBar(appsUseLightTheme());
    if (!dark) {
        return false;
    }
    const BOOL value = *dark ? TRUE : FALSE;
    return SUCCEEDED(DwmSetWindowAttribute(window, kImmersiveDarkMode, &value, sizeof(value)));
}

unsigned monitorDpi(POINT point)
{
    // Windows 10 and later; older systems report the desktop's DPI.
    using GetDpiForMonitorFunction = HRESULT(WINAPI *)(HMONITOR, int, UINT *, UINT *);
    // From the system folder only, never from beside the program.
    HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (shcore) {
        const auto getDpi = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void *>(GetProcAddress(shcore, "GetDpiForMonitor")));
        const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
        // 0 selects the effective DPI; any failure resets dpiX so the screen DC fallback runs.
        if (!getDpi || FAILED(getDpi(monitor, 0 /* MDT_EFFECTIVE_DPI */, &dpiX, &dpiY))) {
            dpiX = 0;
        }
        FreeLibrary(shcore);
    }
    if (dpiX == 0) {
        const HDC screen = GetDC(nullptr);
        dpiX = screen ? UINT(GetDeviceCaps(screen, LOGPIXELSX)) : 0;
        if (screen) {
            ReleaseDC(nullptr, screen);
        }
    }
    // 96 when both sources fail.
    return dpiX ? dpiX : 96;
}

platform::PixelRect mainWindowRect()
{
    const platform::PixelRect logical = platform::kMainWindowLogical;
    // The DPI is taken at the logical rectangle's origin, before scaling.
    return platform::scaledRect(logical, monitorDpi(POINT{logical.x, logical.y}));
}

bool applyProgramIcon(HWND window)
{
    const HICON large = programIcon(true);
    const HICON little = programIcon(false);
    // Both sizes are needed; if either load fails, nothing is set.
    if (!large || !little) {
        return false;
    }
    // The class icons cover later windows of the class, while WM_SETICON updates this window now.
    SetClassLongPtrW(window, GCLP_HICON, reinterpret_cast<LONG_PTR>(large));
    SetClassLongPtrW(window, GCLP_HICONSM, reinterpret_cast<LONG_PTR>(little));
    SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(large));
    SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(little));
    return true;
}

void enableNonClientDpiScaling(HWND window)
{
    using Function = BOOL(WINAPI *)(HWND);
    // Absent on older systems, where the call is skipped.
    if (const auto enable = systemFunction<Function>(L"User32.dll", "EnableNonClientDpiScaling")) {
        enable(window);
    }
}

} // namespace videos::win
