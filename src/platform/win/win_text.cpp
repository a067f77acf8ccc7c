/*
 * Converts between UTF-16 and UTF-8 with the Win32 code-page calls, each in two passes: the first
 * measures, the second writes into a string of that size. Invalid input makes the calls fail and
 * gives none.
 */
#include "win_text.h"

#include <climits>
#include <windows.h>

namespace videos::win {

std::optional<std::string> toUtf8(std::wstring_view text)
{
    // The conversion calls fail on a zero length, so empty input is answered here.
    if (text.empty()) {
        return std::string();
    }
    // One UTF-16 unit becomes at most 3 UTF-8 bytes, so this bound keeps the output size within
    // int.
    if (text.size() > std::size_t(INT_MAX / 3)) {
        return std::nullopt;
    }
    const int length = int(text.size());
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length,
                                         nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return std::nullopt;
    }
    std::string out(std::size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), length, out.data(), size,
                            nullptr, nullptr) != size) {
        return std::nullopt;
    }
    return out;
}

std::optional<std::wstring> toWide(std::string_view text)
{
    if (text.empty()) {
        return std::wstring();
    }
    // Each UTF-8 byte yields at most one UTF-16 unit, so the input bound alone keeps the output
    // within int.
    if (text.size() > std::size_t(INT_MAX)) {
        return std::nullopt;
    }
    const int length = int(text.size());
    const int size =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, nullptr, 0);
    if (size <= 0) {
        return std::nullopt;
    }
    std::wstring out(std::size_t(size), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), length, out.data(), size) !=
        size) {
        return std::nullopt;
    }
    return out;
}

} // namespace videos::win
