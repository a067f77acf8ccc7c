#pragma once

#include <string>
#include <vector>

namespace videos::win {

// `commandLine` split the Windows way, without the first argument (the program), each
// argument in UTF-8; one that cannot be converted exactly is the empty text, and the others
// keep their order.
std::vector<std::string> commandLineArguments(const wchar_t *commandLine);
// The same for this process's own command line.
std::vector<std::string> processArguments();

// The command line that starts `program` with `arguments`: the Windows split gives them back
// unchanged, whatever spaces, quotes and backslashes they hold.
std::wstring joinCommandLine(const std::wstring &program,
                             const std::vector<std::wstring> &arguments);

} // namespace videos::win
