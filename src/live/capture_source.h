#pragma once

#include <vector>

typedef struct _GstDevice GstDevice;

namespace videos {

// The system's cameras and default microphone as GStreamer's device monitor lists them
// (PipeWire or V4L2 and PulseAudio on Linux, Media Foundation and WASAPI on Windows).
// The first two cameras are "front" and "back". Owns its references.
struct CaptureDevices
{
    std::vector<GstDevice *> cameras;
    GstDevice *microphone = nullptr;

    // Asks the system now; can take a moment, so never on the UI thread.
    static CaptureDevices probe();

    CaptureDevices() = default;
    CaptureDevices(CaptureDevices &&other) noexcept;
    CaptureDevices &operator=(CaptureDevices &&) = delete;
    ~CaptureDevices();
    // Hands the cameras (and their references) to the caller.
    std::vector<GstDevice *> takeCameras();
};

} // namespace videos
