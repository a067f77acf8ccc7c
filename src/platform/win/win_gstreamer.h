#pragma once

#include <string>

namespace videos::win {

// Points GStreamer at the plugins deployed beside the program ("lib\gstreamer-1.0" and the
// plugin scanner under "libexec\gstreamer-1.0" in `programFolder`), unless the environment
// already names plugins of its own. Without such a folder an installed GStreamer is used.
// Gives whether the deployed plugins are used.
bool useDeployedGStreamer(const std::wstring &programFolder);

} // namespace videos::win
