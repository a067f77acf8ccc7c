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

// Reopens the C streams on the console, except those the caller had already sent somewhere.
void redirectToConsole(bool keepOut, bool keepErr)
{
    FILE *stream = nullptr;
    if (!keepOut) {
        freopen_s(&stream, "CONOUT$", "w", stdout);
    }
    if (!keepErr && freopen_s(&stream, "CONOUT$", "w", stderr) != 0) {
        _dup2(_fileno(stdout), _fileno(stderr));
    }
    std::ios::sync_with_stdio();
}

} // namespace

Console attachConsole()
{
    // Decided before attaching: attaching may hand the process the console's handles.
    const bool outConnected = connected(STD_OUTPUT_HANDLE);
    const bool errConnected = connected(STD_ERROR_HANDLE);
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        redirectToConsole(outConnected, errConnected);
        return Console::Attached;
    }
    if (IsDebuggerPresent() && AllocConsole()) {
        redirectToConsole(false, false);
        return Console::Created;
    }
    return Console::None;
}

} // namespace videos::win
