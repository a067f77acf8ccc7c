#pragma once

// Decisions the desktop runner takes from what the system reports. Plain C++ without Qt or
// Win32, so the Linux tests and the Windows build check the same code.
#include <cstdint>
#include <optional>
#include <string_view>

namespace videos::platform {

struct PixelRect
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// The main window's place in logical pixels.
inline constexpr PixelRect kMainWindowLogical{10, 10, 1280, 720};

// `logical` on a monitor of `dpi` dots per inch (96 is 100 %), truncated to whole pixels.
constexpr PixelRect scaledRect(PixelRect logical, unsigned dpi)
{
    const auto scale = [dpi](int value) {
        return int(std::int64_t(value) * std::int64_t(dpi) / 96);
    };
    return {scale(logical.x), scale(logical.y), scale(logical.width), scale(logical.height)};
}

// Whether the title bar is dark, from the user's "AppsUseLightTheme" value; none when it
// could not be read, and the title bar is then left as the system draws it.
constexpr std::optional<bool> darkTitleBar(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme) {
        return std::nullopt;
    }
    return *appsUseLightTheme == 0;
}

// Whether UTF-16 `units` convert to UTF-8 exactly: every surrogate is part of a pair. A
// command-line argument that does not is handed on as the empty text.
constexpr bool exactUtf16(std::u16string_view units)
{
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) {
                return false;
            }
            ++i;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            return false;
        }
    }
    return true;
}

} // namespace videos::platform
