#include "win_arguments.h"

#include "win_text.h"

#include <windows.h>

#include <shellapi.h>

namespace videos::win {

namespace {

// One argument as the C runtime's split reads it: quoted when it is empty or holds a blank
// or a quote; backslashes are doubled only where a quote follows them.
void appendQuoted(std::wstring &line, const std::wstring &argument)
{
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        line += argument;
        return;
    }
    line += L'"';
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        if (c == L'"') {
            line.append(backslashes * 2 + 1, L'\\');
        } else {
            line.append(backslashes, L'\\');
        }
        backslashes = 0;
        line += c;
    }
    line.append(backslashes * 2, L'\\');
    line += L'"';
}

} // namespace

std::vector<std::string> commandLineArguments(const wchar_t *commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    LPWSTR *split = CommandLineToArgvW(commandLine, &count);
    if (!split) {
        return arguments;
    }
    for (int i = 1; i < count; ++i) {
        arguments.push_back(toUtf8(split[i]).value_or(std::string()));
    }
    LocalFree(split);
    return arguments;
}

std::vector<std::string> processArguments()
{
    return commandLineArguments(GetCommandLineW());
}

std::wstring joinCommandLine(const std::wstring &program,
                             const std::vector<std::wstring> &arguments)
{
    // The program part is read up to the next quote, without escapes; a path holds no quote.
    std::wstring line = L"\"" + program + L"\"";
    for (const std::wstring &argument : arguments) {
        line += L' ';
        appendQuoted(line, argument);
    }
    return line;
}

} // namespace videos::win
