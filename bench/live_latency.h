#pragma once

// Capture-to-display delay of a live stream, shared by the live benchmarks: pictures are
// recorded as they reach two sinks on one clock and matched by their look (the synthetic
// test picture moves and counts every frame); a host and a viewer of the app's engines
// stream through the local server, in the mode its tickets name.
#include "bench_runs.h"
#include "live_peer.h"

#include "live/gst_mesh_media.h"
#include "live/sfu_engine.h"
#include "media/media_framework.h"
#include "media/video_sink.h"

#include <QEventLoop>
#include <QTextStream>
#include <deque>

namespace livelatency {

using namespace videos;

constexpr int kWindowMs = 8000;
constexpr int kSetupMs = 60000;
constexpr int kWarmFrames = 60;
constexpr qint64 kSearchMs = 1000;                         // the longest delay looked for
constexpr int kStep = 4;                                   // every 4th pixel of every 4th row
const QString kPassword = QStringLiteral("demo-password"); // the demo seed's

// A picture as it reached a sink: when, and a coarse copy of its luma to recognise it by.
struct Shown
{
    qint64 atNs = 0;
    QSize size;
    std::vector<uchar> luma;
};

// GStreamer started and ready; says why not on `out`.
inline bool startMediaOrSay(QTextStream &out)
{
    videos::MediaFramework::instance().start();
    if (!waitUntil([] { return videos::MediaFramework::instance().ready(); }, kSetupMs)) {
        out << "GStreamer did not start\n";
        return false;
    }
    return true;
}

inline std::vector<uchar> lumaSample(const VideoFrame &frame)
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

inline qint64 difference(const Shown &a, const Shown &b)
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
inline void matchDelays(const Recorder &early, const Recorder &late, std::vector<double> &delaysMs)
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
inline bool recordWindow(Recorder &early, Recorder &late)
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

// The engine a ticket names, on this machine only; the host sends the synthetic picture.
inline std::unique_ptr<LiveEngine> engineFor(const LiveTicket &ticket, const QString &server,
                                             bool host)
{
    auto media = std::make_unique<GstMeshMedia>(
        GstMeshMediaOptions{.synthetic = host, .loopbackOnly = true});
    if (ticket.mode == QLatin1String("sfu")) {
        return std::make_unique<SfuEngine>(ticket, std::move(media));
    }
    return std::make_unique<MeshEngine>(ticket, liveSocketBase(QUrl(server)), livepeer::kLocalStun,
                                        std::move(media));
}

inline void showOn(LiveEngine &engine, VideoSink *sink)
{
    if (auto *mesh = qobject_cast<MeshEngine *>(&engine)) {
        mesh->setVideoSink(sink);
    } else if (auto *sfu = qobject_cast<SfuEngine *>(&engine)) {
        sfu->setVideoSink(sink);
    }
}

// One stream of the server's kind, host to viewer in this process: the delays of the
// pictures the viewer showed.
inline bool liveRound(const QString &server, const QElapsedTimer &clock,
                      std::vector<double> &delaysMs, QTextStream &out)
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
    const auto hostEngine = engineFor(*hostTicket, server, true);
    const auto viewerEngine = engineFor(*viewerTicket, server, false);
    LiveEngine &host = *hostEngine;
    LiveEngine &viewer = *viewerEngine;
    VideoSink hostSink, viewerSink;
    showOn(host, &hostSink);
    showOn(viewer, &viewerSink);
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

} // namespace livelatency
