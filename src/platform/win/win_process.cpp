/*
 * Wraps Win32 calls for environment variables, folders, the executable's path and process control.
 * The calls that fill a buffer share one pattern: try a buffer, and when the API reports a larger
 * size, resize and try again. startDetached resolves a bare program name with onPath, which reads
 * PATH through environmentVariable. It then builds the command line and creates the process,
 * closing the returned handles at once.
 */
#include "win_process.h"

#include "win_arguments.h"

#include <cstdio>
#include <windows.h>

namespace videos::win {

std::optional<std::wstring> environmentVariable(const wchar_t *name)
{
    std::wstring value(256, L'\0');
    // Loops because the variable can grow between one call and the next.
    for (;;) {
        // A set but empty variable also returns 0, so the error is cleared first to tell it from
        // ERROR_ENVVAR_NOT_FOUND.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(name, value.data(), DWORD(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            // Zero length with any other error is reported as an empty value rather than none.
            return std::wstring();
        }
        // When it fits, length excludes the terminator and is below the buffer size; otherwise it
        // is the size needed.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length); // the size asked for, terminator included
    }
}

std::optional<std::wstring> appDataFolder()
{
    std::optional<std::wstring> folder = environmentVariable(L"APPDATA");
    // An empty APPDATA is treated as unset.
    if (folder && folder->empty()) {
        return std::nullopt;
    }
    return folder;
}

std::wstring temporaryFolder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    // If it fits, length excludes the terminator; if the buffer is too small, length is the size
    // needed, terminator included.
    DWORD length = GetTempPathW(DWORD(folder.size()), folder.data());
    if (length > folder.size()) {
        folder.resize(length);
        length = GetTempPathW(DWORD(folder.size()), folder.data());
    }
    // A second call that still does not fit gives an empty string; trimming then turns "C:\Temp\"
    // into "C:\Temp".
    folder.resize(length <= folder.size() ? length : 0);
    while (folder.size() > 3 && folder.back() == L'\\') { // keep "C:\"
        folder.pop_back();
    }
    return folder;
}

std::wstring executablePath()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) {
            return std::wstring();
        }
        // A path cut short fills the buffer exactly.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        // 260 doubles to 33'280 after seven rounds; a path still cut short at that size gives an
        // empty string, since Windows paths stop at 32'767 characters.
        if (path.size() >= 32768) {
            return std::wstring();
        }
        path.resize(path.size() * 2);
    }
}

unsigned long processId()
{
    return GetCurrentProcessId();
}

namespace {

// A bare program name ("powershell.exe") looked up on PATH only: the system's own lookup
// would try the current folder first, where anything could lie.
std::optional<std::wstring> onPath(const std::wstring &name)
{
    const std::optional<std::wstring> path = environmentVariable(L"PATH");
    if (!path || path->empty()) {
        return std::nullopt;
    }
    // Same retry rule as temporaryFolder; a result that still does not fit, or a name not found,
    // gives none.
    std::wstring found(MAX_PATH, L'\0');
    DWORD length = SearchPathW(path->c_str(), name.c_str(), nullptr, DWORD(found.size()),
                               found.data(), nullptr);
    if (length >= found.size()) {
        found.resize(length);
        length = SearchPathW(path->c_str(), name.c_str(), nullptr, DWORD(found.size()),
                             found.data(), nullptr);
    }
    if (length == 0 || length >= found.size()) {
        return std::nullopt;
    }
    found.resize(length);
    return found;
}

} // namespace

bool startDetached(const std::wstring &program, const std::vector<std::wstring> &arguments)
{
    // Any backslash, slash or colon makes it a path, used as given; only bare names go through
    // onPath.
    const bool bare = program.find_first_of(L"\\/:") == std::wstring::npos;
    const std::optional<std::wstring> file = bare ? onPath(program) : program;
    if (!file) {
        return false;
    }
    std::wstring line = joinCommandLine(*file, arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    // A console program gets a console without a window; out of our job where the job
    // allows it, so that closing whatever started us does not end it too.
    const DWORD flags = CREATE_NO_WINDOW | CREATE_NEW_PROCESS_GROUP | CREATE_UNICODE_ENVIRONMENT;
    BOOL started =
        CreateProcessW(file->c_str(), line.data(), nullptr, nullptr, FALSE,
                       flags | CREATE_BREAKAWAY_FROM_JOB, nullptr, nullptr, &startup, &process);
    // When the job forbids breakaway the call fails with access denied, and the retry starts the
    // child inside the job.
    if (!started && GetLastError() == ERROR_ACCESS_DENIED) {
        started = CreateProcessW(file->c_str(), line.data(), nullptr, nullptr, FALSE, flags,
                                 nullptr, nullptr, &startup, &process);
    }
    if (!started) {
        return false;
    }
    // Both handles are closed at once: the child is not waited on.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void endProcess(unsigned code)
{
    // TerminateProcess skips the C runtime's shutdown, so buffered stdio output is flushed here
    // first.
    std::fflush(nullptr);
    TerminateProcess(GetCurrentProcess(), code);
    ExitProcess(code); // not reached
}

} // namespace videos::win
