#include "win_console.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>

namespace videos::win {

namespace {

// Whether `stream` already goes somewhere (a file or pipe the caller chose).
bool connected(DWORD stream)
{
    const HANDLE handle = GetStdHandle(stream);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

void redirectToConsole(bool keepConnected)
{
    // Both decided before either is reopened: reopening output changes what error sees.
    const bool outConnected = keepConnected && connected(STD_OUTPUT_HANDLE);
    const bool errConnected = keepConnected && connected(STD_ERROR_HANDLE);
    FILE *stream = nullptr;
    if (!outConnected) {
        freopen_s(&stream, "CONOUT$", "w", stdout);
    }
    if (!errConnected && freopen_s(&stream, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), _fileno(stderr));
    }
    std::ios::sync_with_stdio();
}

} // namespace

Console attachConsole()
{
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        redirectToConsole(true);
        return Console::Attached;
    }
    if (IsDebuggerPresent() && AllocConsole()) {
        redirectToConsole(false);
        return Console::Created;
    }
    return Console::None;
}

} // namespace videos::win
