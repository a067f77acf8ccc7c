/*
 * Lists capture devices through a GStreamer device monitor, keeping at most two cameras and one
 * microphone. probe takes one snapshot of the video and audio sources. Among microphones it
 * prefers one flagged as default and skips output monitors. The result owns a reference on each
 * kept device: the destructor releases them, while takeCameras and the move constructor hand them
 * over.
 */
#include "capture_source.h"

#include <gst/gst.h>
#include <utility>

namespace videos {

namespace {

constexpr size_t kCameras = 2; // front and back

// Reads the device's "is-default" property. A device without properties or without that key counts
// as not default.
bool isDefault(GstDevice *device)
{
    GstStructure *properties = gst_device_get_properties(device);
    gboolean isDefault = FALSE;
    if (properties) {
        gst_structure_get_boolean(properties, "is-default", &isDefault);
        gst_structure_free(properties);
    }
    return isDefault;
}

// PulseAudio lists what each output plays as a source too; that is no microphone.
bool isMonitor(GstDevice *device)
{
    GstStructure *properties = gst_device_get_properties(device);
    bool monitor = false;
    if (properties) {
        monitor = g_strcmp0(gst_structure_get_string(properties, "device.class"), "monitor") == 0;
        gst_structure_free(properties);
    }
    return monitor;
}

} // namespace

CaptureDevices CaptureDevices::probe()
{
    CaptureDevices found;
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    for (GList *item = devices; item; item = item->next) {
        auto *device = GST_DEVICE(item->data);
        if (gst_device_has_classes(device, "Video/Source")) {
            // Cameras past the second are left out, in the order the monitor lists them.
            if (found.cameras.size() < kCameras) {
                found.cameras.push_back(GST_DEVICE(gst_object_ref(device)));
            }
        } else if (gst_device_has_classes(device, "Audio/Source")) {
            // The system's default input wins; otherwise the first one listed.
            if (isMonitor(device) || (found.microphone && !isDefault(device))) {
                continue;
            }
            // For example, with the list [A, B (default), C], A is kept first, B replaces it, and
            // C is skipped because it is not the default.
            if (found.microphone) {
                gst_object_unref(found.microphone);
            }
            found.microphone = GST_DEVICE(gst_object_ref(device));
        }
    }
    // Drops the list's own references; each kept device holds the extra reference taken above.
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return found;
}

// Leaves the source empty, so its destructor releases nothing a second time.
CaptureDevices::CaptureDevices(CaptureDevices &&other) noexcept
    : cameras(std::exchange(other.cameras, {})),
      microphone(std::exchange(other.microphone, nullptr))
{
}

CaptureDevices::~CaptureDevices()
{
    for (GstDevice *camera : cameras) {
        gst_object_unref(camera);
    }
    if (microphone) {
        gst_object_unref(microphone);
    }
}

std::vector<GstDevice *> CaptureDevices::takeCameras()
{
    return std::exchange(cameras, {});
}

} // namespace videos
