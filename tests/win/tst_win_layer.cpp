// The Windows layer on a Windows system (Wine on our machines): arguments, DPAPI, the theme
// value in the registry, folders, COM, a detached child that outlives its parent and the
// system's media controls.
#include "argument_cases.h"
#include "link/vesk_apply_command.h"
#include "platform/platform_rules.h"
#include "platform/win/win_arguments.h"
#include "platform/win/win_com.h"
#include "platform/win/win_console.h"
#include "platform/win/win_dpapi.h"
#include "platform/win/win_gstreamer.h"
#include "platform/win/win_media_abi.h"
#include "platform/win/win_media_controls.h"
#include "platform/win/win_process.h"
#include "platform/win/win_text.h"
#include "platform/win/win_window.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <io.h>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// These totals are printed at the end, and any failure makes `main` return 1.
int g_failures = 0;
int g_checks = 0;

// A failed check is counted and printed but does not stop the run, so one run reports every
// failure.
void check(bool ok, const std::string &what)
{
    ++g_checks;
    if (!ok) {
        ++g_failures;
        std::printf("FAIL: %s\n", what.c_str());
    }
}

std::wstring wide(std::string_view utf8)
{
    // A text that cannot be converted becomes "?" rather than an empty string, which stays visible
    // in failure messages.
    return videos::win::toWide(utf8).value_or(L"?");
}

std::string narrow(const std::wstring &text)
{
    return videos::win::toUtf8(text).value_or("?");
}

std::vector<std::string> splitAll(const std::wstring &line)
{
    // `commandLineArguments` drops the program name, as the "program only" case shows by giving no
    // arguments.
    return videos::win::commandLineArguments(line.c_str());
}

std::string joined(const std::vector<std::string> &items)
{
    // Each item is wrapped in angle brackets, so empty arguments and blanks at either end can be
    // seen in messages.
    std::string text = "[";
    for (const std::string &item : items) {
        text += "<" + item + ">";
    }
    return text + "]";
}

// Polls for `done` for at most `limitMs`; the child processes run at their own pace.
template <typename Condition> bool waitFor(Condition done, DWORD limitMs)
{
    // `GetTickCount64` does not wrap around.
    const ULONGLONG end = GetTickCount64() + limitMs;
    // The condition is tested before the deadline, so a condition that already holds returns true
    // at once.
    while (!done()) {
        if (GetTickCount64() > end) {
            return false;
        }
        // The condition is tested every 20 ms, up to `limitMs` in all.
        Sleep(20);
    }
    return true;
}

void argumentConversion()
{
    for (const testing::ArgumentCase &c : testing::kArgumentCases) {
        const std::wstring units(c.units.begin(), c.units.end());
        const std::optional<std::string> utf8 = videos::win::toUtf8(units);
        const bool exact = videos::platform::exactUtf16(c.units);
        // The system conversion must succeed exactly when the portable `exactUtf16` rule accepts
        // the units.
        check(utf8.has_value() == exact, std::string("system and portable rule agree: ") + c.name);
        // A failed conversion is compared as an empty string, so every case the rule rejects must
        // have an empty `utf8`.
        check(utf8.value_or(std::string()) == c.utf8, std::string("converted: ") + c.name);
        // Handed over on a command line, between two others that keep their places.
        const std::wstring line = L"clipvane.exe first \"" + units + L"\" last";
        // The argument must come back as one item, with "first" and "last" still on either side.
        const std::vector<std::string> expected{"first", std::string(c.utf8), "last"};
        check(splitAll(line) == expected,
              std::string("in a command line: ") + c.name + " got " + joined(splitAll(line)));
    }
}

void commandLineSplit()
{
    struct Case
    {
        const char *name;
        std::wstring line;
        std::vector<std::string> expected;
    };
    // The cases follow the usual Windows parsing. Backslashes are plain unless they come before a
    // quote. Then 2n backslashes give n and the quote opens or closes quoting, while 2n+1 give n
    // and a literal quote. The first token is the program and is not returned.
    const std::vector<Case> cases{
        {"program only", L"C:\\Apps\\clipvane.exe", {}},
        {"quoted program with spaces", L"\"C:\\Program Files\\clipvane.exe\" a", {"a"}},
        {"blanks separate", L"p a\tb  c", {"a", "b", "c"}},
        {"quoted blank", L"p \"a b\" c", {"a b", "c"}},
        {"empty arguments", L"p \"\" x \"\"", {"", "x", ""}},
        {"backslashes without quote", L"p a\\\\b\\ c\\", {"a\\\\b\\", "c\\"}},
        {"escaped quote", L"p a\\\"b", {"a\"b"}},
        {"even backslashes before quote", L"p \"a\\\\\" b", {"a\\", "b"}},
        {"odd backslashes before quote", L"p \"a\\\\\\\"b\"", {"a\\\"b"}},
        {"quote opens mid argument", L"p a\"b c\"d", {"ab cd"}},
    };
    for (const Case &c : cases) {
        const std::vector<std::string> got = splitAll(c.line);
        check(got == c.expected, std::string("split: ") + c.name + " got " + joined(got));
    }
    // The 40000-character argument must be kept whole, so the parser cannot depend on a fixed-size
    // buffer.
    const std::wstring longArgument(40000, L'x');
    const std::vector<std::string> got = splitAll(L"p " + longArgument + L" tail");
    check(got.size() == 2 && got[0] == std::string(40000, 'x') && got[1] == "tail",
          "split: a very long argument");
}

void commandLineJoin()
{
    // These are awkward arguments: an empty one, trailing backslashes that must be doubled before
    // a closing quote, quotes inside arguments, a tab and a newline, a path ending in a backslash,
    // Devanagari text and a character outside the 16-bit range. Each must survive joining and
    // splitting.
    const std::vector<std::vector<std::wstring>> vectors{
        {L"plain", L"two words", L""},
        {L"trailing\\", L"\"quoted\"", L"in\\\"side", L"ends in \\\\"},
        {L"tab\there", L"new\nline", L"\\\\server\\share\\x y\\"},
        {L"वीडियो", L"a\U0001F600b", L"'single'"},
    };
    for (const auto &arguments : vectors) {
        // The program path contains a blank, so the joined line must quote it for the split to
        // skip it as one token.
        const std::wstring line = videos::win::joinCommandLine(L"C:\\A B\\p.exe", arguments);
        std::vector<std::string> expected;
        for (const std::wstring &argument : arguments) {
            expected.push_back(narrow(argument));
        }
        const std::vector<std::string> got = splitAll(line);
        check(got == expected, "join then split gives back " + joined(expected) + ", got " +
                                   joined(got) + " from " + narrow(line));
    }
}

void windowRules()
{
    using videos::platform::PixelRect;
    using videos::platform::scaledRect;
    // 144 DPI is 1.5 times the base 96, so this checks the logical main window rectangle scaled by
    // 150 %.
    check(scaledRect(videos::platform::kMainWindowLogical, 144) == PixelRect{15, 15, 1920, 1080},
          "150 % scale");
    // The window rectangle must come from the DPI of the monitor that holds the point (10, 10).
    check(videos::win::mainWindowRect() == scaledRect(videos::platform::kMainWindowLogical,
                                                      videos::win::monitorDpi(POINT{10, 10})),
          "main window at the monitor's scale");
    // 96 is the DPI at 100 % scale, so a lower value means the query failed.
    check(videos::win::monitorDpi(POINT{10, 10}) >= 96, "a monitor reports its DPI");
}

const wchar_t *kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

void themeValue()
{
    // The value is removed first, so the test starts from "absent" whatever the user's registry
    // held.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    check(!videos::win::appsUseLightTheme(), "theme: absent value reads as none");

    const HWND window = CreateWindowExW(0, L"STATIC", L"theme", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                        nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    check(window != nullptr, "theme: a window to theme");
    // With no value, `applyTitleBarTheme` reports that it changed nothing.
    check(!videos::win::applyTitleBarTheme(window), "theme: absent value leaves the title bar");

    // 0, 1 and 2 are all read back as written, but only 0 gives a dark title bar. Any other DWORD
    // counts as light.
    for (const DWORD value : {DWORD(0), DWORD(1), DWORD(2)}) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_DWORD, &value,
                        sizeof(value));
        const auto read = videos::win::appsUseLightTheme();
        check(read && *read == value, "theme: value " + std::to_string(value) + " is read");
        check(videos::platform::darkTitleBar(read) == (value == 0),
              "theme: dark only for 0, value " + std::to_string(value));
    }
    const wchar_t text[] = L"0";
    // `sizeof(text)` includes the terminating null, as REG_SZ data should. The text "0" is still
    // not accepted, because only a DWORD is read.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_SZ, text,
                    sizeof(text));
    check(!videos::win::appsUseLightTheme(), "theme: a text value reads as none");
    check(!videos::win::applyTitleBarTheme(window), "theme: a text value leaves the title bar");
    const ULONGLONG wideValue = 0;
    // A QWORD holding 0 is also rejected: the type must be REG_DWORD, whatever the value.
    RegSetKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", REG_QWORD, &wideValue,
                    sizeof(wideValue));
    check(!videos::win::appsUseLightTheme(), "theme: a 64-bit value reads as none");
    // The value is removed again, so the test leaves no theme setting behind.
    RegDeleteKeyValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme");
    if (window) {
        DestroyWindow(window);
    }
}

void tokenProtection()
{
    // The token mixes non-ASCII bytes with a run of digits. The digits are searched for in the
    // stored form to show the token is not kept readable.
    const std::string token = "tok-\xF0\x9F\x98\x80-0123456789abcdef";
    const std::optional<std::string> stored = videos::win::protectForUser(token);
    check(stored.has_value(), "dpapi: protects");
    if (!stored) {
        return;
    }
    check(stored->find("0123456789") == std::string::npos, "dpapi: token not in the clear");
    check(videos::win::looksProtected(*stored), "dpapi: protected text is recognised");
    check(videos::win::unprotectForUser(*stored) == token, "dpapi: round trip");
    // `protectForUser("")` is called twice: once to see it succeeds, once to open the result.
    check(videos::win::protectForUser("") &&
              videos::win::unprotectForUser(*videos::win::protectForUser("")) == "",
          "dpapi: empty round trip");

    // What an earlier installation wrote unprotected is told apart from a protected blob.
    for (const char *legacy : {"abc123.def456", "plain token", "", "QUJD"}) {
        // None of these older plain values may be taken for protected, and none may open.
        check(!videos::win::looksProtected(legacy),
              std::string("dpapi: legacy value is not protected: ") + legacy);
        check(!videos::win::unprotectForUser(legacy),
              std::string("dpapi: legacy value does not open: ") + legacy);
    }

    // A changed blob keeps its header but opens to nothing.
    std::string tampered = *stored;
    // A character three quarters of the way in is changed: 'A' becomes 'B', anything else becomes
    // 'A'. So it always differs, and the front of the blob that `looksProtected` sees stays as it
    // was.
    const std::size_t middle = tampered.size() * 3 / 4;
    tampered[middle] = tampered[middle] == 'A' ? 'B' : 'A';
    check(videos::win::looksProtected(tampered), "dpapi: tampered blob still looks protected");
    check(!videos::win::unprotectForUser(tampered), "dpapi: tampered blob does not open");
    // Half of the blob must not open either.
    const std::string cut = stored->substr(0, stored->size() / 2);
    check(!videos::win::unprotectForUser(cut), "dpapi: cut blob does not open");
}

void folders()
{
    const std::optional<std::wstring> appData = videos::win::appDataFolder();
    check(appData && GetFileAttributesW(appData->c_str()) != INVALID_FILE_ATTRIBUTES,
          "APPDATA names an existing folder");
    // `appDataFolder` follows the APPDATA variable as it is now, not a value read once at start.
    SetEnvironmentVariableW(L"APPDATA", L"C:\\Elsewhere\\Roaming");
    check(videos::win::appDataFolder() == L"C:\\Elsewhere\\Roaming", "APPDATA as set");
    // Passing null removes the variable, and the folder is then reported as absent.
    SetEnvironmentVariableW(L"APPDATA", nullptr);
    check(!videos::win::appDataFolder(), "no APPDATA: none");
    if (appData) {
        // The real value is put back for the tests that follow in this process.
        SetEnvironmentVariableW(L"APPDATA", appData->c_str());
    }

    const std::wstring temp = videos::win::temporaryFolder();
    // The temporary folder comes without a trailing backslash, so callers can add "\\name"
    // directly.
    check(!temp.empty() && temp.back() != L'\\' &&
              GetFileAttributesW(temp.c_str()) != INVALID_FILE_ATTRIBUTES,
          "temporary folder exists, without a trailing backslash: " + narrow(temp));
    const std::wstring other = temp + L"\\other folder";
    // The folder name contains a blank. A failure because the folder already exists is ignored.
    CreateDirectoryW(other.c_str(), nullptr);
    SetEnvironmentVariableW(L"TMP", (other + L"\\").c_str());
    // TMP ends in a backslash, yet the result must not.
    check(videos::win::temporaryFolder() == other, "temporary folder as TMP names it");
    // TMP is set back to the original folder, with the backslash that TMP values carry.
    SetEnvironmentVariableW(L"TMP", (temp + L"\\").c_str());

    const std::wstring exe = videos::win::executablePath();
    // "tst_win_layer.exe" is 17 characters, and a size above 18 leaves room for at least a folder
    // and a backslash before it.
    check(exe.size() > 18 && exe.substr(exe.size() - 17) == L"tst_win_layer.exe" &&
              GetFileAttributesW(exe.c_str()) != INVALID_FILE_ATTRIBUTES,
          "executable path: " + narrow(exe));
}

void apartment()
{
    // `ComApartment` enters COM on this thread for its own lifetime, and `ready` reports whether
    // that worked.
    videos::win::ComApartment com;
    check(com.ready(), "COM: apartment entered");
    // A thread in a single-threaded apartment cannot switch to the multithreaded one.
    const HRESULT again = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    check(again == RPC_E_CHANGED_MODE, "COM: the apartment is single-threaded");
    // If the call did succeed, it is balanced with `CoUninitialize`.
    if (SUCCEEDED(again)) {
        CoUninitialize();
    }
}

// The updater's PowerShell command, with a script path that needs quoting.
std::vector<std::wstring> powerShellArguments(const std::wstring &script)
{
    std::vector<std::wstring> arguments;
    // The script path goes last, after all the fixed options, in the same order the updater uses.
    for (const std::string_view option : videos::kVeskPowerShellOptions) {
        arguments.push_back(wide(option));
    }
    arguments.push_back(script);
    return arguments;
}

// The path holds an apostrophe, double quotes, blanks and Devanagari characters. Each of these
// needs quoting or conversion to reach the child unchanged.
const std::wstring kScript = L"C:\\Users\\O'Brien \"x\"\\Temp dir\\vesk_updates\\वीडियो_apply.ps1";

std::string readFile(const std::wstring &path)
{
    // Binary mode keeps "\r\n" as written. A missing file gives an empty string.
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Parent: starts the child detached and ends at once.
int runParent(const std::vector<std::string> &arguments)
{
    // The first argument after "--parent" is the output file. `at` throws if it is missing.
    const std::wstring out = wide(arguments.at(1));
    // The child gets this process's id so it can wait for this process to end.
    std::vector<std::wstring> childArguments{L"--child", std::to_wstring(GetCurrentProcessId()),
                                             out};
    for (const std::wstring &argument : powerShellArguments(kScript)) {
        childArguments.push_back(argument);
    }
    // By its bare name, as the updater names PowerShell: found on PATH.
    const std::wstring exe = videos::win::executablePath();
    const std::wstring folder = exe.substr(0, exe.rfind(L'\\'));
    const std::wstring name = exe.substr(exe.rfind(L'\\') + 1);
    // The first PATH entry does not exist, so `startDetached` must keep searching PATH and find
    // the program in its own folder.
    SetEnvironmentVariableW(L"PATH", (L"C:\\nowhere;" + folder).c_str());
    // The parent returns right after starting the child, so the child's output shows whether it
    // outlived the parent.
    return videos::win::startDetached(name, childArguments) ? 0 : 3;
}

// Child: waits for its parent to end, then writes what it was given.
int runChild(const std::vector<std::string> &arguments)
{
    const DWORD parent = DWORD(std::stoul(arguments.at(1)));
    bool outlived = true;
    // If the parent has already ended, `OpenProcess` fails and `outlived` stays true. Otherwise
    // the child waits up to 60 s for the parent to end.
    if (const HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, parent)) {
        outlived = WaitForSingleObject(handle, 60000) == WAIT_OBJECT_0;
        CloseHandle(handle);
    }
    std::string text = outlived ? "outlived\n" : "parent still running\n";
    // From index 3 on come the PowerShell arguments, one per line, as the child received them.
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        text += arguments[i] + "\n";
    }
    const std::wstring out = wide(arguments.at(2));
    const std::wstring part = out + L".part";
    {
        std::ofstream file(std::filesystem::path(part), std::ios::binary);
        file << text;
    }
    // The text is written to ".part" first and then renamed. The polling in `detachedChild`, which
    // only waits for the file to exist, then never reads a half-written file.
    MoveFileExW(part.c_str(), out.c_str(), MOVEFILE_REPLACE_EXISTING);
    return 0;
}

void detachedChild()
{
    // The process id keeps concurrent runs apart. The old file is deleted, so a leftover cannot
    // satisfy the wait.
    const std::wstring out =
        videos::win::temporaryFolder() + L"\\detached-" + std::to_wstring(GetCurrentProcessId());
    DeleteFileW(out.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring line =
        videos::win::joinCommandLine(videos::win::executablePath(), {L"--parent", out});
    // This starts the same program as "--parent", which in turn starts the detached child.
    const bool started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    check(started, "detached: parent started");
    if (!started) {
        return;
    }
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    // The code starts at a non-zero value, so it counts as a failure unless `GetExitCodeProcess`
    // reports 0.
    DWORD code = 1;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    check(ended && code == 0, "detached: parent started the child and ended");

    const bool written =
        waitFor([&] { return GetFileAttributesW(out.c_str()) != INVALID_FILE_ATTRIBUTES; }, 60000);
    check(written, "detached: child wrote after its parent ended");
    if (!written) {
        return;
    }
    // The expected lines are "outlived" and then each PowerShell argument in UTF-8. Any quoting
    // fault in `startDetached` shows up as a difference.
    std::string expected = "outlived\n";
    for (const std::wstring &argument : powerShellArguments(kScript)) {
        expected += narrow(argument) + "\n";
    }
    const std::string got = readFile(out);
    DeleteFileW(out.c_str());
    check(got == expected, "detached: child outlived its parent and got the PowerShell command "
                           "unchanged:\n" +
                               got);

    // A bare name that is only in the current folder is not run.
    const std::wstring exe = videos::win::executablePath();
    const std::optional<std::wstring> path = videos::win::environmentVariable(L"PATH");
    // The program is now in the current folder, and PATH names only system32.
    SetCurrentDirectoryW(exe.substr(0, exe.rfind(L'\\')).c_str());
    SetEnvironmentVariableW(L"PATH", L"C:\\windows\\system32");
    check(!videos::win::startDetached(exe.substr(exe.rfind(L'\\') + 1), {L"--child", L"0", out}),
          "detached: a bare name is not looked up in the current folder");
    // PATH is restored, or removed if it was unset before. The current folder stays changed.
    SetEnvironmentVariableW(L"PATH", path ? path->c_str() : nullptr);
}

std::optional<std::wstring> variable(const wchar_t *name)
{
    return videos::win::environmentVariable(name);
}

void deployedGStreamer()
{
    // The folder name holds a blank and Devanagari characters and is unique to this process.
    const std::wstring folder = videos::win::temporaryFolder() + L"\\deployed वीडियो " +
                                std::to_wstring(GetCurrentProcessId());
    const std::wstring plugins = folder + L"\\lib\\gstreamer-1.0";
    const std::wstring scanner = folder + L"\\libexec\\gstreamer-1.0\\gst-plugin-scanner.exe";
    // The three variables are cleared, so each result depends only on the folder and on what the
    // test sets.
    SetEnvironmentVariableW(L"GST_PLUGIN_SYSTEM_PATH", nullptr);
    SetEnvironmentVariableW(L"GST_PLUGIN_PATH", nullptr);
    SetEnvironmentVariableW(L"GST_PLUGIN_SCANNER", nullptr);

    // With no deployed folder, the call reports false and sets nothing.
    check(!videos::win::useDeployedGStreamer(folder) && !variable(L"GST_PLUGIN_SYSTEM_PATH"),
          "gstreamer: no deployed plugins, environment untouched");

    CreateDirectoryW(folder.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\lib").c_str(), nullptr);
    CreateDirectoryW(plugins.c_str(), nullptr);
    CreateDirectoryW((folder + L"\\libexec").c_str(), nullptr);
    CreateDirectoryW((folder + L"\\libexec\\gstreamer-1.0").c_str(), nullptr);
    // An empty scanner file is enough. Its handle is closed at once.
    CloseHandle(CreateFileW(scanner.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));

    SetEnvironmentVariableW(L"GST_PLUGIN_PATH", L"C:\\own plugins");
    // A plugin path set in the environment takes precedence: the deployed plugins are not used,
    // and the system path is left unset.
    check(!videos::win::useDeployedGStreamer(folder) && !variable(L"GST_PLUGIN_SYSTEM_PATH"),
          "gstreamer: plugins the environment names win");
    SetEnvironmentVariableW(L"GST_PLUGIN_PATH", nullptr);

    // With the folder present and no variable set, both the plugin folder and the scanner path are
    // set into the environment.
    check(videos::win::useDeployedGStreamer(folder), "gstreamer: deployed plugins used");
    check(variable(L"GST_PLUGIN_SYSTEM_PATH") == plugins, "gstreamer: plugin folder set");
    check(variable(L"GST_PLUGIN_SCANNER") == scanner, "gstreamer: scanner set");

    // Files go first and then folders from the innermost out, since `RemoveDirectoryW` removes
    // only empty folders.
    DeleteFileW(scanner.c_str());
    RemoveDirectoryW((folder + L"\\libexec\\gstreamer-1.0").c_str());
    RemoveDirectoryW((folder + L"\\libexec").c_str());
    RemoveDirectoryW(plugins.c_str());
    RemoveDirectoryW((folder + L"\\lib").c_str());
    RemoveDirectoryW(folder.c_str());
}

// Starts this program with `arguments` without a console of its own, as the desktop starts
// a GUI program, and waits for it to end; with `output`, its standard output and error go
// there.
bool runWithoutConsole(const std::vector<std::wstring> &arguments, HANDLE output = nullptr)
{
    std::wstring line = videos::win::joinCommandLine(videos::win::executablePath(), arguments);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (output) {
        // Standard output and error are both set to the same handle, and standard input is left
        // unset.
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = output;
        startup.hStdError = output;
    }
    PROCESS_INFORMATION process{};
    // `DETACHED_PROCESS` gives the child no console. Handles are inherited only when an output
    // handle is passed, which `STARTF_USESTDHANDLES` needs. The exit code is not read; the
    // function returns true only if the process ended within 60 s.
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, output != nullptr, DETACHED_PROCESS,
                        nullptr, nullptr, &startup, &process)) {
        return false;
    }
    const bool ended = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return ended;
}

// Without a console: attaches to its parent's, if any, writes, and notes what it got; with
// `nested`, first does the same for a child of its own, which has no console to attach to.
int runConsoleChild(const std::vector<std::string> &arguments)
{
    const std::wstring out = wide(arguments.at(1));
    if (arguments.size() > 2) {
        // The nested child is started before `attachConsole`, while this process still has no
        // console, so the nested one has none to attach to.
        runWithoutConsole({L"--console-child", out + L".nested"});
    }
    const videos::win::Console console = videos::win::attachConsole();
    std::printf("console child writes here\n");
    std::fprintf(stderr, "and to error\n");
    // Both streams are flushed before the result file is written, so the text reaches the
    // redirected handle before the parent reads it.
    std::fflush(nullptr);
    // The result file records which console state `attachConsole` reported.
    std::ofstream(std::filesystem::path(out), std::ios::binary)
        << (console == videos::win::Console::Attached  ? "attached"
            : console == videos::win::Console::Created ? "created"
                                                       : "none");
    return 0;
}

void console()
{
    const std::wstring out =
        videos::win::temporaryFolder() + L"\\console-" + std::to_wstring(GetCurrentProcessId());
    // Under Wine a console program whose output is a pipe has a console that does not
    // work: give it a working one to share.
    if (GetConsoleCP() == 0) {
        FreeConsole();
        check(AllocConsole(), "console: this program has a console");
    }
    check(runWithoutConsole({L"--console-child", out, L"nested"}), "console: children ran");
    // A child without a console of its own, started from a program that has one, attaches to it.
    check(readFile(out) == "attached", "console: started from a console: " + readFile(out));
    // Started by a program without a console, and no debugger: no console at all.
    check(readFile(out + L".nested") == "none",
          "console: started without one: " + readFile(out + L".nested"));

    // Output the caller sent to a file stays there.
    const std::wstring log = out + L".log";
    // The handle must be inheritable to reach the child through its standard handles.
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    const HANDLE file = CreateFileW(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                    CREATE_ALWAYS, 0, nullptr);
    check(runWithoutConsole({L"--console-child", out}, file), "console: redirected child ran");
    CloseHandle(file);
    // The redirected child still reports "attached", yet its output goes to the file and not the
    // console. The C runtime writes each "\n" as "\r\n" there.
    check(readFile(out) == "attached" &&
              readFile(log) == "console child writes here\r\nand to error\r\n",
          "console: redirected output kept: " + readFile(log));
    // The result, nested result and log files are all removed.
    for (const std::wstring &path : {out, out + L".nested", log}) {
        DeleteFileW(path.c_str());
    }
}

// The runner's resources, linked into this program: icon group, manifest, version block.
void resources()
{
    const HRSRC group = FindResourceW(nullptr, MAKEINTRESOURCEW(101), RT_GROUP_ICON);
    const HGLOBAL groupData = group ? LoadResource(nullptr, group) : nullptr;
    const auto *directory =
        static_cast<const WORD *>(groupData ? LockResource(groupData) : nullptr);
    // Reserved, type (1: icon), count.
    check(directory && directory[1] == 1 && directory[2] == 7, "icon group 101 with seven sizes");

    // Resource type 24 is the manifest type, and id 1 is the manifest of a program.
    const HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    const HGLOBAL manifestData = manifest ? LoadResource(nullptr, manifest) : nullptr;
    // The manifest data is not null-terminated, so its length comes from `SizeofResource`.
    const std::string text =
        manifestData ? std::string(static_cast<const char *>(LockResource(manifestData)),
                                   SizeofResource(nullptr, manifest))
                     : std::string();
    for (const char *needed :
         {"level=\"asInvoker\"", ">PerMonitorV2<", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"}) {
        check(text.find(needed) != std::string::npos, std::string("manifest holds ") + needed);
    }

    const std::wstring exe = videos::win::executablePath();
    DWORD ignored = 0;
    // A size of 0 means there is no version block. The empty vector then fails the check and ends
    // the test here.
    std::vector<char> info(GetFileVersionInfoSizeW(exe.c_str(), &ignored));
    check(!info.empty() && GetFileVersionInfoW(exe.c_str(), 0, DWORD(info.size()), info.data()),
          "version block present");
    if (info.empty()) {
        return;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT size = 0;
    // The file version is packed as high and low words. `dwFileVersionMS` 0x00010000 is 1.0, and
    // `dwFileVersionLS` 0x00000001 is 0.1, giving 1.0.0.1.
    check(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void **>(&fixed), &size) && fixed &&
              fixed->dwFileVersionMS == 0x00010000 && fixed->dwFileVersionLS == 0x00000001,
          "file version 1.0.0.1");
    // A missing string gives an empty result, so its comparison fails with a readable message.
    const auto value = [&](const wchar_t *name) {
        wchar_t *text = nullptr;
        UINT length = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
        if (!VerQueryValueW(info.data(), path.c_str(), reinterpret_cast<void **>(&text), &length) ||
            !text) {
            return std::string();
        }
        return narrow(text);
    };
    check(value(L"ProductName") == "Videos", "product name");
    check(value(L"FileDescription") == "Videos", "file description");
    check(value(L"FileVersion") == "1.0.0+1", "version text");
    check(value(L"ProductVersion") == "1.0.0+1", "product version text");
}

int iconWidth(HICON icon)
{
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info)) {
        return 0;
    }
    BITMAP bitmap{};
    // Icons without a colour bitmap hold only a mask. Its width is still the icon's width.
    const HBITMAP picture = info.hbmColor ? info.hbmColor : info.hbmMask;
    const int width = GetObjectW(picture, sizeof(bitmap), &bitmap) ? bitmap.bmWidth : 0;
    // `GetIconInfo` creates bitmaps that the caller must delete. A null one is simply not a valid
    // object.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return width;
}

// The main window's icon. Qt registers its window class with the generic icon when the
// program has no resource named IDI_ICON1, as ours (101) is not.
void windowIcon()
{
    const wchar_t *className = L"VideosIconTest";
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    // The class starts with the generic icon, so the test can tell whether `applyProgramIcon`
    // replaced it.
    windowClass.hIcon = LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = className;
    check(RegisterClassExW(&windowClass) != 0, "icon: a window class like Qt's");
    const auto create = [className] {
        return CreateWindowExW(0, className, L"icon", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr,
                               nullptr, GetModuleHandleW(nullptr), nullptr);
    };
    const HWND window = create();
    check(videos::win::applyProgramIcon(window), "icon: the program's icon is found");
    const auto shown = [window](WPARAM size) {
        return reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, size, 0));
    };
    const HICON generic = windowClass.hIcon;
    // The large icon must not be the generic one, and its width must match the system's large icon
    // size. This shows the right size was taken from the group.
    check(shown(ICON_BIG) && shown(ICON_BIG) != generic &&
              iconWidth(shown(ICON_BIG)) == GetSystemMetrics(SM_CXICON),
          "icon: the window's large icon (task bar, Alt-Tab)");
    check(shown(ICON_SMALL) && shown(ICON_SMALL) != generic &&
              iconWidth(shown(ICON_SMALL)) == GetSystemMetrics(SM_CXSMICON),
          "icon: the window's small icon (title bar)");
    // Windows made later from the class, the mini player among them, have it too.
    const HWND later = create();
    // Windows created after `applyProgramIcon` get the same icons through the class, without a
    // call of their own.
    check(reinterpret_cast<HICON>(GetClassLongPtrW(later, GCLP_HICON)) == shown(ICON_BIG) &&
              reinterpret_cast<HICON>(GetClassLongPtrW(later, GCLP_HICONSM)) == shown(ICON_SMALL),
          "icon: the class's icons");
    DestroyWindow(later);
    DestroyWindow(window);
    // The class is unregistered, so the module's class list ends as it began.
    UnregisterClassW(className, GetModuleHandleW(nullptr));
}

} // namespace

// The event arguments as the system hands them to a handler: only the value is ever read.
template <typename Interface> class FakeArgs : public Interface
{
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void **object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The reference counts are fixed, and nothing is ever deleted, because these objects live on
    // the stack of the test that uses them.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetIids(ULONG *count, IID **iids) override
    {
        *count = 0;
        *iids = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetRuntimeClassName(HSTRING *name) override
    {
        *name = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetTrustLevel(TrustLevel *level) override
    {
        *level = BaseTrust;
        return S_OK;
    }
};

class FakeButtonArgs final : public FakeArgs<videos::win::abi::IButtonPressedArgs>
{
public:
    // The raw number is stored as is, including numbers the system never sends.
    explicit FakeButtonArgs(std::int32_t button) : m_button(button) {}
    HRESULT STDMETHODCALLTYPE get_Button(std::int32_t *value) override
    {
        *value = m_button;
        return S_OK;
    }

private:
    std::int32_t m_button;
};

class FakePositionArgs final : public FakeArgs<videos::win::abi::IPositionRequestArgs>
{
public:
    explicit FakePositionArgs(std::int64_t ticks) : m_ticks(ticks) {}
    HRESULT STDMETHODCALLTYPE
    get_RequestedPlaybackPosition(videos::win::abi::TimeSpan *value) override
    {
        // `duration` is given in 100 ns ticks, as the system hands them over.
        value->duration = m_ticks;
        return S_OK;
    }

private:
    std::int64_t m_ticks;
};

void mediaButtonHandler()
{
    namespace abi = videos::win::abi;
    using videos::win::MediaButton;
    std::vector<MediaButton> pressed;
    abi::IButtonHandler *handler =
        abi::newButtonHandler([&pressed](MediaButton button) { pressed.push_back(button); });

    void *asked = nullptr;
    // Each successful `QueryInterface` adds a reference and returns the same pointer. Each one is
    // followed by `Release`, so the final `Release` can show the count reaching 0.
    check(SUCCEEDED(handler->QueryInterface(abi::kButtonHandlerIid, &asked)) && asked == handler,
          "media: the handler answers to its delegate id");
    handler->Release();
    check(SUCCEEDED(handler->QueryInterface(abi::kAgileObjectIid, &asked)) && asked == handler,
          "media: the handler is agile");
    handler->Release();
    // An unknown interface gives `E_NOINTERFACE` and sets the out pointer to null.
    check(handler->QueryInterface(abi::kControlsIid, &asked) == E_NOINTERFACE && !asked,
          "media: the handler is nothing else");

    // The system's numbering: play 0, pause 1, stop 2, record 3, fast forward 4, rewind 5,
    // next 6, previous 7; the ones never enabled are dropped.
    for (std::int32_t raw : {0, 1, 2, 6, 7, 3, 4, 5, 42, -1}) {
        FakeButtonArgs args(raw);
        check(handler->Invoke(nullptr, &args) == S_OK,
              "media: press " + std::to_string(raw) + " taken");
    }
    check(pressed == std::vector<MediaButton>{MediaButton::Play, MediaButton::Pause,
                                              MediaButton::Stop, MediaButton::Next,
                                              MediaButton::Previous},
          "media: presses routed in order, unknown buttons dropped");
    // Null arguments are refused before the callback is reached.
    check(handler->Invoke(nullptr, nullptr) == E_INVALIDARG, "media: a press without arguments");
    check(handler->Release() == 0, "media: the handler goes with its last reference");

    std::vector<std::int64_t> requested;
    abi::IPositionHandler *seeker =
        abi::newPositionHandler([&requested](std::int64_t ms) { requested.push_back(ms); });
    void *same = nullptr;
    check(SUCCEEDED(seeker->QueryInterface(abi::kPositionHandlerIid, &same)) && same == seeker,
          "media: the seek handler answers to its delegate id");
    seeker->Release();
    check(seeker->QueryInterface(abi::kButtonHandlerIid, &same) == E_NOINTERFACE,
          "media: the seek handler is not the button handler");
    // 100 ns ticks in, milliseconds out; nothing before the start.
    for (std::int64_t ticks : {std::int64_t(0), std::int64_t(125'000'000), std::int64_t(-50'000),
                               std::numeric_limits<std::int64_t>::max()}) {
        FakePositionArgs args(ticks);
        check(seeker->Invoke(nullptr, &args) == S_OK, "media: seek request taken");
    }
    check(requested == std::vector<std::int64_t>{0, 12'500, 0,
                                                 std::numeric_limits<std::int64_t>::max() / 10'000},
          "media: seek requests in milliseconds");
    check(seeker->Invoke(nullptr, nullptr) == E_INVALIDARG, "media: a seek without arguments");
    check(seeker->Release() == 0, "media: the seek handler goes with its last reference");

    abi::IButtonHandler *throwing =
        abi::newButtonHandler([](MediaButton) { throw std::runtime_error("refused"); });
    FakeButtonArgs play(0);
    // The exception is caught inside `Invoke` and returned as `E_FAIL`, so it never unwinds into
    // the system's caller.
    check(throwing->Invoke(nullptr, &play) == E_FAIL,
          "media: a failing callback is an error code, not an unwinding");
    throwing->Release();
}

void mediaControls()
{
    using videos::win::MediaButton;
    using videos::win::MediaTransportControls;
    videos::win::ComApartment com;
    HRESULT why = S_OK;
    // A null window gives no controls, and the reason is written through the last argument.
    check(!MediaTransportControls::forWindow(nullptr, {}, {}, &why) && why == E_INVALIDARG,
          "media: no window, no controls");

    const HWND window = CreateWindowExW(0, L"STATIC", L"media", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                        nullptr, nullptr, nullptr, nullptr);
    check(window != nullptr, "media: a window to attach to");
    // Either outcome is accepted here, but the reason must agree with it.
    std::unique_ptr<MediaTransportControls> controls = MediaTransportControls::forWindow(
        window, [](MediaButton) {}, [](std::int64_t) {}, &why);
    if (!controls) {
        // Wine 8 has no media transport controls: it must say so, not crash.
        check(FAILED(why), "media: unavailable controls say why");
        std::printf("media controls: unavailable here (0x%08lx)\n",
                    static_cast<unsigned long>(why));
    } else {
        check(why == S_OK, "media: available controls report success");
        check(controls->setEnabled(true), "media: enabled");
        check(controls->setButtons(true, true, true, false), "media: buttons");
        check(controls->setStatus(videos::win::MediaStatus::Playing), "media: status");
        // The display call must succeed even though the picture address cannot be reached.
        check(controls->setDisplay(L"Night train", L"Rail films", L"https://127.0.0.1:9/none.jpg"),
              "media: display with a picture that cannot be had");
        check(controls->setDisplay(L"", L"", L""), "media: empty display");
        // `setTimeline` returns nothing to check. It sets 1 s played of 60 s.
        controls->setTimeline(1'000, 60'000); // where there is a timeline
        check(controls->clearDisplay(), "media: display cleared");
        // The controls are released before the window is destroyed. `com` was declared first, so
        // the apartment outlives them too.
        controls.reset();
        std::printf("media controls: available\n");
    }
    DestroyWindow(window);
}

int main()
{
    // The same program also runs as its own helper processes. The first argument picks the role,
    // and a helper returns before any test runs, so helpers never start further tests.
    const std::vector<std::string> arguments = videos::win::processArguments();
    if (!arguments.empty() && arguments[0] == "--parent") {
        return runParent(arguments);
    }
    if (!arguments.empty() && arguments[0] == "--child") {
        return runChild(arguments);
    }
    if (!arguments.empty() && arguments[0] == "--console-child") {
        return runConsoleChild(arguments);
    }
    argumentConversion();
    commandLineSplit();
    commandLineJoin();
    windowRules();
    themeValue();
    tokenProtection();
    folders();
    apartment();
    detachedChild();
    resources();
    windowIcon();
    deployedGStreamer();
    console();
    mediaButtonHandler();
    mediaControls();
    std::printf("%d checks, %d failed\n", g_checks, g_failures);
    // The exit code is 1 if any check failed, otherwise 0.
    return g_failures == 0 ? 0 : 1;
}
