#pragma once

// Text between the UTF-16 of Windows and the UTF-8 the program uses elsewhere.
#include <optional>
#include <string>
#include <string_view>

namespace videos::win {

// Exactly, or none when `text` holds an unpaired surrogate.
std::optional<std::string> toUtf8(std::wstring_view text);
// Exactly, or none when `text` is not valid UTF-8.
std::optional<std::wstring> toWide(std::string_view text);

} // namespace videos::win
