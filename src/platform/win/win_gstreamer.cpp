/*
 * Makes GStreamer use the plugins shipped beside the program by setting its environment variables.
 * GST_PLUGIN_SYSTEM_PATH is set only when the plugin folder exists and neither plugin variable is
 * already set. GST_PLUGIN_SCANNER is set only after that, when the scanner file exists and the
 * variable is unset, so settings already in the environment always win.
 */
#include "win_gstreamer.h"

#include <windows.h>

namespace videos::win {

namespace {

bool isFolder(const std::wstring &path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isSet(const wchar_t *name)
{
    // Asked with no buffer, the call returns the size the value needs, or 0 when the variable does
    // not exist.
    return GetEnvironmentVariableW(name, nullptr, 0) > 0;
}

} // namespace

bool useDeployedGStreamer(const std::wstring &programFolder)
{
    const std::wstring plugins = programFolder + L"\\lib\\gstreamer-1.0";
    if (!isFolder(plugins) || isSet(L"GST_PLUGIN_SYSTEM_PATH") || isSet(L"GST_PLUGIN_PATH")) {
        return false;
    }
    // GLib reads the process environment through the wide calls, so any path works.
    SetEnvironmentVariableW(L"GST_PLUGIN_SYSTEM_PATH", plugins.c_str());
    const std::wstring scanner =
        programFolder + L"\\libexec\\gstreamer-1.0\\gst-plugin-scanner.exe";
    if (GetFileAttributesW(scanner.c_str()) != INVALID_FILE_ATTRIBUTES &&
        !isSet(L"GST_PLUGIN_SCANNER")) {
        SetEnvironmentVariableW(L"GST_PLUGIN_SCANNER", scanner.c_str());
    }
    return true;
}

} // namespace videos::win
