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
#include "live_peer.h"

#include "components/appsink_bridge.h"
#include "components/media_framework.h"
#include "components/video_sink.h"
#include "live/gst_mesh_media.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <deque>
#include <gst/gst.h>

using namespace videos;

namespace {

constexpr int kRounds = 2;
constexpr int kWindowMs = 8000;
constexpr int kSetupMs = 60000;
constexpr int kWarmFrames = 60;
constexpr qint64 kSearchMs = 1000;                         // the longest delay looked for
constexpr int kStep = 4;                                   // every 4th pixel of every 4th row
const QString kPassword = QStringLiteral("demo-password"); // the demo seed's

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

// A picture as it reached a sink: when, and a coarse copy of its luma to recognise it by.
struct Shown
{
    qint64 atNs = 0;
    QSize size;
    std::vector<uchar> luma;
};

std::vector<uchar> lumaSample(const VideoFrame &frame)
{
    const QSize size = frame.size();
    const VideoPlane y = frame.plane(0);
    std::vector<uchar> sample;
    sample.reserve((size.width() / kStep + 1) * (size.height() / kStep + 1));
    for (int row = 0; row < size.height(); row += kStep) {
        const uchar *line = y.data + row * y.stride;
        for (int col = 0; col < size.width(); col += kStep) {
            sample.push_back(line[col]);
        }
    }
    return sample;
}

// Keeps what a sink was handed while recording is on.
class Recorder : public QObject
{
public:
    Recorder(VideoSink *sink, const QElapsedTimer &clock) : m_sink(sink), m_clock(clock)
    {
        connect(sink, &VideoSink::frameChanged, this, [this] {
            ++m_count;
            if (m_recording && m_sink->frame().isValid()) {
                m_shown.push_back(
                    {m_clock.nsecsElapsed(), m_sink->frame().size(), lumaSample(m_sink->frame())});
            }
        });
    }
    void record(bool on) { m_recording = on; }
    qint64 count() const { return m_count; }
    const std::deque<Shown> &shown() const { return m_shown; }

private:
    VideoSink *m_sink;
    const QElapsedTimer &m_clock;
    std::deque<Shown> m_shown;
    qint64 m_count = 0;
    bool m_recording = false;
};

qint64 difference(const Shown &a, const Shown &b)
{
    if (a.size != b.size || a.luma.size() != b.luma.size()) {
        return std::numeric_limits<qint64>::max();
    }
    qint64 sum = 0;
    for (size_t i = 0; i < a.luma.size(); ++i) {
        sum += std::abs(int(a.luma[i]) - int(b.luma[i]));
    }
    return sum;
}

// For each picture shown late, the delay since the matching picture was shown early.
void matchDelays(const Recorder &early, const Recorder &late, std::vector<double> &delaysMs)
{
    for (const Shown &picture : late.shown()) {
        const Shown *best = nullptr;
        qint64 bestDifference = std::numeric_limits<qint64>::max();
        for (const Shown &candidate : early.shown()) {
            if (candidate.atNs > picture.atNs ||
                picture.atNs - candidate.atNs > kSearchMs * 1000000) {
                continue;
            }
            const qint64 d = difference(candidate, picture);
            if (d < bestDifference) {
                bestDifference = d;
                best = &candidate;
            }
        }
        if (best) {
            delaysMs.push_back((picture.atNs - best->atNs) / 1e6);
        }
    }
}

// Records both sides for the window once the late one has shown enough.
bool recordWindow(Recorder &early, Recorder &late)
{
    if (!waitUntil([&] { return late.count() >= kWarmFrames; }, kSetupMs)) {
        return false;
    }
    early.record(true);
    late.record(true);
    waitUntil([] { return false; }, kWindowMs);
    early.record(false);
    late.record(false);
    return !late.shown().empty();
}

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

bool liveRound(const QString &server, const QElapsedTimer &clock, std::vector<double> &delaysMs,
               QTextStream &out)
{
    QNetworkAccessManager network;
    const auto cookie = livepeer::signIn(network, server, QStringLiteral("demo"), kPassword);
    const qint64 video =
        cookie ? livepeer::startStream(network, server, *cookie, QStringLiteral("Latency")) : 0;
    const auto hostTicket = livepeer::fetchTicket(network, server, video, cookie.value_or(""));
    const auto viewerTicket = livepeer::fetchTicket(network, server, video);
    if (!hostTicket || !hostTicket->isHost() || !viewerTicket) {
        out << "no tickets for the stream\n";
        return false;
    }
    const QString base = liveSocketBase(QUrl(server));
    MeshEngine host(*hostTicket, base, livepeer::kLocalStun,
                    std::make_unique<GstMeshMedia>(
                        GstMeshMediaOptions{.synthetic = true, .loopbackOnly = true}));
    MeshEngine viewer(*viewerTicket, base, livepeer::kLocalStun,
                      std::make_unique<GstMeshMedia>(GstMeshMediaOptions{.loopbackOnly = true}));
    VideoSink hostSink, viewerSink;
    host.setVideoSink(&hostSink);
    viewer.setVideoSink(&viewerSink);
    Recorder early(&hostSink, clock), late(&viewerSink, clock);
    host.start();
    if (!waitUntil([&] { return host.state() == LiveState::Ready; }, kSetupMs)) {
        out << "the host did not connect\n";
        return false;
    }
    host.goLive();
    if (!waitUntil([&] { return host.state() == LiveState::Broadcasting; }, kSetupMs)) {
        out << "the host did not go live\n";
        return false;
    }
    viewer.start();
    if (!recordWindow(early, late)) {
        out << "the viewer showed no video (" << livepeer::stateName(viewer.state()) << ")\n";
        return false;
    }
    viewer.close();
    host.close();
    matchDelays(early, late, delaysMs);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    MediaFramework::instance().start();
    if (!waitUntil([] { return MediaFramework::instance().ready(); }, kSetupMs)) {
        out << "GStreamer did not start\n";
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
