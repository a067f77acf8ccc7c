#pragma once

#include <atomic>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <vector>

namespace videos {

// The host's capture and encoders, shared by the media and its sending peers. Freed (and
// stopped) on a pool thread when the last of them lets go.
struct MeshCapture
{
    GstElement *pipeline = nullptr;
    GstElement *videoTee = nullptr; // encoded VP8 packets
    GstElement *audioTee = nullptr; // encoded Opus packets
    // Fixed before any peer exists, so every offer names both tracks' sources and puts
    // them in one stream (a browser plays only the stream's tracks).
    guint videoSsrc = g_random_int();
    guint audioSsrc = g_random_int();
    GstElement *mic = nullptr; // a volume element
    GstElement *encoder = nullptr;
    GstElement *camera = nullptr; // the source in use, ahead of `cameraInput`
    GstElement *cameraInput = nullptr;
    std::vector<GstDevice *> cameras;
    size_t cameraIndex = 0;
    std::atomic<gint64> lastKeyframe{0};
    std::mutex lock; // pipeline changes from the UI thread and pool threads

    ~MeshCapture();

    // Keyframe requests of all viewers come up through the tees; a burst makes one keyframe.
    static GstPadProbeReturn limitKeyframes(GstPad *, GstPadProbeInfo *info, gpointer user);
    void requestKeyframe();
};

// Builds and starts the capture pipeline, its preview going into `preview`; throws when a
// device or element is missing or will not start. Blocks: on a pool thread.
std::shared_ptr<MeshCapture> buildCapture(bool synthetic, GstElement *preview);
// Switches to the next camera upstream of the encoder: no peer notices. Blocks: on a pool
// thread. Throws when there is no other camera or it will not start.
void nextCamera(MeshCapture &capture);

} // namespace videos
