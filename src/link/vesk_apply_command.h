#pragma once

// How the install script is handed to PowerShell: without the user's profile, whatever the
// machine's script policy, in a hidden window. Plain C++, so the Windows layer's tests start
// exactly this command.
#include <array>
#include <string_view>

namespace videos {

inline constexpr std::string_view kVeskPowerShell = "powershell.exe";
// Followed by the script's path.
inline constexpr std::array<std::string_view, 6> kVeskPowerShellOptions{
    "-NoProfile", "-ExecutionPolicy", "Bypass", "-WindowStyle", "Hidden", "-File"};

} // namespace videos
