// Capture-to-display delay of a mesh live stream, host to viewer, against a direct VP8
// encode and decode of the same synthetic picture on this machine (same encoder settings,
// no network), in one run.
//
// Host and viewer run in this process, on loopback through the local server, so both
// pictures reach their VideoSink on one clock. The host's own preview stands for the
// capture: each picture the viewer shows is matched to the preview picture it is closest
// to (the test picture moves and counts every frame), and the delay is the time between the
// two. The baseline pipeline has the same shape: the raw picture to one sink, the same
// encoder and a decoder to the other, both handed over as the app hands its pictures.
#include "bench_runs.h"
#include "live_latency.h"

#include "media/appsink_bridge.h"

#include <QGuiApplication>
#include <gst/gst.h>

using namespace videos;
using namespace livelatency;

namespace {

constexpr int kRounds = 2;

// The capture side of the app's synthetic source and its encoder, as the app sets them up.
const char kBaseline[] =
    "videotestsrc is-live=true pattern=ball ! videoconvert ! "
    "textoverlay name=counter font-desc=\"Sans 28\" valignment=top halignment=left ! "
    "videoconvert ! videoscale ! videorate ! "
    "video/x-raw,format=I420,width=640,height=360,framerate=30/1,pixel-aspect-ratio=1/1 ! "
    "tee name=raw "
    "raw. ! queue name=preview leaky=downstream max-size-buffers=3 max-size-bytes=0 "
    "max-size-time=0 "
    "raw. ! queue leaky=downstream max-size-buffers=3 max-size-bytes=0 max-size-time=0 ! "
    "vp8enc deadline=1 cpu-used=8 keyframe-max-dist=60 lag-in-frames=0 threads=2 "
    "target-bitrate=1500000 error-resilient=default end-usage=cbr ! "
    "vp8dec ! videoconvert name=decoded";

GstPadProbeReturn countFrame(GstPad *, GstPadProbeInfo *, gpointer overlay)
{
    static quint64 frames = 0;
    g_object_set(overlay, "text", ("frame " + QByteArray::number(++frames)).constData(), nullptr);
    return GST_PAD_PROBE_OK;
}

bool baselineRound(const QElapsedTimer &clock, std::vector<double> &delaysMs, QTextStream &out)
{
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(kBaseline, &error);
    if (!pipeline) {
        out << "the baseline pipeline cannot be made: " << (error ? error->message : "") << "\n";
        g_clear_error(&error);
        return false;
    }
    AppsinkBridge rawBridge, decodedBridge;
    VideoSink rawSink, decodedSink;
    rawBridge.setVideoSink(&rawSink);
    decodedBridge.setVideoSink(&decodedSink);
    bool linked = true;
    const std::pair<const char *, AppsinkBridge *> ends[] = {{"preview", &rawBridge},
                                                             {"decoded", &decodedBridge}};
    for (const auto &[name, bridge] : ends) {
        GstElement *from = gst_bin_get_by_name(GST_BIN(pipeline), name);
        GstElement *appsink = bridge->makeAppsink();
        if (appsink) {
            gst_bin_add(GST_BIN(pipeline), appsink);
        }
        linked = linked && appsink && gst_element_link(from, appsink);
        gst_object_unref(from);
    }
    GstElement *counter = gst_bin_get_by_name(GST_BIN(pipeline), "counter");
    GstPad *pad = gst_element_get_static_pad(counter, "video_sink");
    gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_BUFFER, countFrame, counter, nullptr);
    gst_object_unref(pad);
    gst_object_unref(counter);
    Recorder early(&rawSink, clock), late(&decodedSink, clock);
    const bool ok =
        linked && gst_element_set_state(pipeline, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE &&
        recordWindow(early, late);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    if (ok) {
        matchDelays(early, late, delaysMs);
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    if (!startMediaOrSay(out)) {
        return 1;
    }
    QTemporaryDir dir;
    BenchServer server;
    if (!server.startOrSay(dir, out)) {
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    std::vector<double> live, direct;
    for (int i = 0; i < kRounds; ++i) {
        if (!baselineRound(clock, direct, out) || !liveRound(server.url(), clock, live, out)) {
            out << "a run failed\n";
            return 1;
        }
        out << "round " << i + 1 << ": " << direct.size() << " direct and " << live.size()
            << " live pictures matched so far" << Qt::endl;
    }
    const double liveMs = median(live);
    const double directMs = median(direct);
    out << "app host to app viewer, median " << QString::number(liveMs, 'f', 1)
        << " ms from the host's preview to the viewer's picture\n";
    out << "direct encode and decode, median " << QString::number(directMs, 'f', 1)
        << " ms from the raw picture to the decoded one\n";
    out << "delta live_latency_ms " << QString::number(liveMs - directMs, 'f', 1)
        << " (target <= 50)\n";
    return 0;
}
