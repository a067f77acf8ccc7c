#pragma once

#include "platform/media_controls.h"

namespace videos {

// The target in the system media transport controls of the app's main window, through the
// Windows layer. Null where the system has none.
std::unique_ptr<QObject> publishWindowsMediaControls(MediaControlsTarget *target);

} // namespace videos
