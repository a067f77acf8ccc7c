/*
 * Builds the host's live capture pipeline. A camera or test pattern is converted, scaled and
 * rate-limited to fixed I420 frames, then a tee splits them between the preview sink and a VP8
 * encoder. The microphone or a test tone passes a volume element that can mute it, then goes into
 * Opus. Each encoder's RTP packets end in a tee that peers attach to. MeshCapture keeps the
 * elements later calls need: nextCamera swaps the source ahead of cameraInput under the lock, and
 * requestKeyframe and limitKeyframes coalesce keyframe requests through lastKeyframe.
 */
#include "gst_capture.h"

#include "live/capture_source.h"
#include "live/gst_pipeline.h"

#include <QByteArray>
#include <QSize>
#include <gst/video/video.h>
#include <stdexcept>

namespace videos {

using namespace gst;

namespace {

// Every viewer's decoder may ask for a keyframe; one per this interval serves them all.
constexpr gint64 kKeyframeIntervalUs = 500 * 1000;

// Counts the synthetic picture's frames into its overlay, so a viewer sees motion and
// lost frames at a glance.
GstPadProbeReturn countFrame(GstPad *, GstPadProbeInfo *, gpointer overlay)
{
    // One counter serves the whole process, and it is atomic because the probe runs on a streaming
    // thread. The first frame shows "frame 1".
    static std::atomic<quint64> frames{0};
    const QByteArray text = "frame " + QByteArray::number(++frames);
    g_object_set(overlay, "text", text.constData(), nullptr);
    return GST_PAD_PROBE_OK;
}

GstElement *cameraElement(const CaptureDevices &devices, size_t index)
{
    // at() throws on an index past the end of the list.
    GstElement *element = gst_device_create_element(devices.cameras.at(index), nullptr);
    if (!element) {
        throw std::runtime_error("the camera could not be opened");
    }
    return element;
}

} // namespace

MeshCapture::~MeshCapture()
{
    // Moving to NULL stops the streaming threads before the last reference to the pipeline is
    // dropped.
    if (pipeline) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    for (GstDevice *device : cameras) {
        gst_object_unref(device);
    }
}

GstPadProbeReturn MeshCapture::limitKeyframes(GstPad *, GstPadProbeInfo *info, gpointer user)
{
    GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
    if (!event || !gst_video_event_is_force_key_unit(event)) {
        return GST_PAD_PROBE_OK;
    }
    auto *capture = static_cast<MeshCapture *>(user);
    const gint64 now = g_get_monotonic_time();
    // For example, a request at 1,200,000 µs after one at 1,000,000 µs is 200,000 apart, below
    // 500,000, so it is dropped. The compare-exchange lets only one of two simultaneous requests
    // through.
    gint64 last = capture->lastKeyframe.load();
    if (now - last < kKeyframeIntervalUs ||
        !capture->lastKeyframe.compare_exchange_strong(last, now)) {
        return GST_PAD_PROBE_DROP;
    }
    return GST_PAD_PROBE_OK;
}

void MeshCapture::requestKeyframe()
{
    // The event travels upstream from the encoder's source pad, the same pad that carries the
    // limitKeyframes probe.
    if (GstPad *pad = gst_element_get_static_pad(encoder, "src")) {
        gst_pad_send_event(
            pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
        gst_object_unref(pad);
    }
}

std::shared_ptr<MeshCapture> buildCapture(bool synthetic, GstElement *preview)
{
    auto capture = std::make_shared<MeshCapture>();
    capture->pipeline = newPipeline("live-capture");
    GstElement *pipeline = capture->pipeline;

    GstElement *videoSource = nullptr;
    GstElement *audioSource = nullptr;
    // Test sources run at 640x360 and devices at 1280x720. The raw caps below fix whichever size
    // is chosen here.
    QSize size(640, 360);
    if (synthetic) {
        videoSource = make("videotestsrc");
        // is-live makes the test sources produce at real-time pace, as a device would.
        g_object_set(videoSource, "is-live", TRUE, nullptr);
        gst_util_set_object_arg(G_OBJECT(videoSource), "pattern", "ball");
        audioSource = make("audiotestsrc");
        g_object_set(audioSource, "is-live", TRUE, "freq", 440.0, "volume", 0.2, nullptr);
    } else {
        CaptureDevices devices = CaptureDevices::probe();
        if (devices.cameras.empty() || !devices.microphone) {
            throw std::runtime_error("no camera or no microphone");
        }
        videoSource = cameraElement(devices, 0);
        audioSource = gst_device_create_element(devices.microphone, nullptr);
        if (!audioSource) {
            // The video source is still floating and in no bin, so ref_sink followed by unref
            // frees it. The throw leaves the scope of `devices`, whose destructor releases the
            // device references.
            gst_object_unref(gst_object_ref_sink(videoSource));
            throw std::runtime_error("the microphone could not be opened");
        }
        // The camera references move to the capture for nextCamera. The microphone's reference
        // stays in `devices` and is released when this block ends.
        capture->cameras = devices.takeCameras();
        size = QSize(1280, 720);
    }

    // Video: source → [counter] → convert/scale/rate → raw tee → preview and encoder.
    GstElement *input = make("videoconvert");
    // Kept so nextCamera can unlink the source from cameraInput and link a new one in its place.
    capture->camera = videoSource;
    capture->cameraInput = input;
    gst_bin_add_many(GST_BIN(pipeline), videoSource, input, nullptr);
    GstElement *afterInput = input;
    if (synthetic) {
        GstElement *overlay = make("textoverlay");
        g_object_set(overlay, "font-desc", "Sans 28", "text", "frame 0", nullptr);
        gst_util_set_object_arg(G_OBJECT(overlay), "valignment", "top");
        gst_util_set_object_arg(G_OBJECT(overlay), "halignment", "left");
        gst_bin_add(GST_BIN(pipeline), overlay);
        // In the synthetic case the overlay sits after the input converter, and a buffer probe on
        // its video_sink updates the text for every frame.
        link(input, overlay);
        GstPad *pad = gst_element_get_static_pad(overlay, "video_sink");
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countFrame, overlay, nullptr);
        gst_object_unref(pad);
        afterInput = overlay;
    }
    link(videoSource, input);
    GstElement *convert = make("videoconvert");
    GstElement *scale = make("videoscale");
    GstElement *rate = make("videorate");
    // Fixes I420 at the chosen size, 30 frames per second and square pixels, so the encoder's
    // input does not change when the camera is switched.
    GstElement *rawCaps = capsFilter(gst_caps_new_simple(
        "video/x-raw", "format", G_TYPE_STRING, "I420", "width", G_TYPE_INT, size.width(), "height",
        G_TYPE_INT, size.height(), "framerate", GST_TYPE_FRACTION, 30, 1, "pixel-aspect-ratio",
        GST_TYPE_FRACTION, 1, 1, nullptr));
    GstElement *rawTee = make("tee");
    gst_bin_add_many(GST_BIN(pipeline), convert, scale, rate, rawCaps, rawTee, nullptr);
    link(afterInput, convert);
    link(convert, scale);
    link(scale, rate);
    link(rate, rawCaps);
    link(rawCaps, rawTee);

    // Each tee branch starts with its own queue, which gives the branch its own streaming thread.
    GstElement *previewQueue = leakyQueue();
    chain(pipeline, {previewQueue, preview});
    link(rawTee, previewQueue);

    GstElement *encodeQueue = leakyQueue();
    GstElement *encoder = make("vp8enc");
    // keyframe-max-dist 60 at 30 fps means a keyframe at least every two seconds. lag-in-frames 0
    // sends each frame out without waiting for later ones. target-bitrate is in bits per second,
    // here 1.5 Mbit/s.
    g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "keyframe-max-dist", 60,
                 "lag-in-frames", 0, "threads", 2, "target-bitrate", 1500000, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    GstElement *videoPay = make("rtpvp8pay");
    g_object_set(videoPay, "pt", guint(kVideoPayload), "ssrc", capture->videoSsrc, nullptr);
    gst_util_set_object_arg(G_OBJECT(videoPay), "picture-id-mode", "15-bit");
    GstElement *videoRtpCaps = capsFilter(rtpCaps(true));
    capture->videoTee = make("tee");
    // allow-not-linked keeps the tee running while no peer has attached a branch.
    g_object_set(capture->videoTee, "allow-not-linked", TRUE, nullptr);
    chain(pipeline, {encodeQueue, encoder, videoPay, videoRtpCaps, capture->videoTee});
    link(rawTee, encodeQueue);
    capture->encoder = encoder;
    GstPad *encoderSrc = gst_element_get_static_pad(encoder, "src");
    // The probe receives the capture as raw user data, with no destroy notify.
    gst_pad_add_probe(encoderSrc, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &MeshCapture::limitKeyframes,
                      capture.get(), nullptr);
    gst_object_unref(encoderSrc);

    // Audio: source → mute → Opus → tee.
    capture->mic = make("volume");
    GstElement *audioRtpCaps = capsFilter(rtpCaps(false));
    GstElement *audioPay = make("rtpopuspay");
    g_object_set(audioPay, "pt", guint(kAudioPayload), "ssrc", capture->audioSsrc, nullptr);
    capture->audioTee = make("tee");
    g_object_set(capture->audioTee, "allow-not-linked", TRUE, nullptr);
    GstElement *opus = make("opusenc");
    gst_util_set_object_arg(G_OBJECT(opus), "audio-type", "voice");
    // The second audioconvert sits between the volume element and opusenc and converts to a format
    // the encoder accepts.
    chain(pipeline, {audioSource, make("audioconvert"), make("audioresample"), capture->mic,
                     make("audioconvert"), opus, audioPay, audioRtpCaps, capture->audioTee});

    // Throws on a synchronous failure; a failure that arrives asynchronously is caught by the
    // state wait below.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        throw std::runtime_error("the capture pipeline did not start");
    }
    // A device that cannot open fails while the pipeline goes to PLAYING.
    GstState state = GST_STATE_NULL;
    // Waits up to five seconds, and PAUSED is accepted as well as PLAYING.
    if (gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND) ==
            GST_STATE_CHANGE_FAILURE ||
        (state != GST_STATE_PLAYING && state != GST_STATE_PAUSED)) {
        throw std::runtime_error("the camera or microphone did not start");
    }
    return capture;
}

void nextCamera(MeshCapture &capture)
{
    // Holding the lock serialises camera swaps.
    std::lock_guard guard(capture.lock);
    if (capture.cameras.size() < 2) {
        throw std::runtime_error("there is no other camera");
    }
    // The cameras come from probe, which keeps at most two, so the index alternates 0, 1, 0.
    const size_t index = (capture.cameraIndex + 1) % capture.cameras.size();
    GstElement *next = gst_device_create_element(capture.cameras[index], nullptr);
    if (!next) {
        throw std::runtime_error("the other camera could not be opened");
    }
    GstElement *old = capture.camera;
    // The locked state keeps the pipeline from changing the old source's state, and moving it to
    // NULL releases the device before the source leaves the bin.
    gst_element_set_locked_state(old, TRUE);
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, capture.cameraInput);
    gst_bin_remove(GST_BIN(capture.pipeline), old);
    // The new source is added before linking, and sync_state then brings it up to the pipeline's
    // current state.
    gst_bin_add(GST_BIN(capture.pipeline), next);
    if (!gst_element_link(next, capture.cameraInput) || !gst_element_sync_state_with_parent(next)) {
        throw std::runtime_error("the other camera did not start");
    }
    capture.camera = next;
    capture.cameraIndex = index;
    // A fresh keyframe lets every decoder start from the new camera's picture.
    capture.requestKeyframe();
}

} // namespace videos
