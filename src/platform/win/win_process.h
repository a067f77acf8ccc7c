#pragma once

// What self-update and the shared profile take from Windows: folders, this process, and
// starting the installer so that it outlives us.
#include <optional>
#include <string>
#include <vector>

namespace videos::win {

// An environment variable; none when it is not set.
std::optional<std::wstring> environmentVariable(const wchar_t *name);
// The user's roaming application-data folder, as "APPDATA" names it; none when unset.
std::optional<std::wstring> appDataFolder();
// The user's temporary folder, without a trailing backslash.
std::wstring temporaryFolder();
// This program's file, however long its path.
std::wstring executablePath();
unsigned long processId();

// Starts `program` with `arguments` detached: no console window, no handles inherited, and
// it lives on after this process ends. A bare name is looked up on PATH, never in the
// current folder. False when it could not be started.
bool startDetached(const std::wstring &program, const std::vector<std::wstring> &arguments);

// Ends this process at once with `code`, without running any more of its code.
[[noreturn]] void endProcess(unsigned code);

} // namespace videos::win
