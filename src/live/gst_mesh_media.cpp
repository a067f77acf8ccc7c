/*
 * Ties the shared MeshCapture to the UI. openCapture builds the capture off the UI thread once
 * GStreamer is ready, createPeer hands it only to sending peers, and stopCapture passes the last
 * reference to a pool thread. route sends one picture at a time to the video sink, either the
 * local preview or one peer's frames. For a remote picture, watch restarts a stall timer on every
 * frame and reports remoteStalled once stallMs passes without a frame.
 */
#include "gst_mesh_media.h"

#include "live/gst_capture.h"
#include "live/gst_mesh_peer.h"
#include "live/gst_pipeline.h"
#include "media/media_framework.h"
#include "utils/signal_wait.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <algorithm>
#include <stdexcept>

namespace videos {

using namespace gst;

namespace {

// Often enough to notice a stall within a second of its limit.
constexpr int kStallCheckMs = 500;

} // namespace

GstMeshMedia::GstMeshMedia(GstMeshMediaOptions options, QObject *parent)
    : MeshMedia(parent), m_options(options)
{
    // For example, a stallMs of 2000 checks every 500 ms and a stallMs of 300 checks every 300 ms.
    // Either way, a stall is reported at most one interval after its limit.
    m_stallCheck.setInterval(std::min(kStallCheckMs, m_options.stallMs));
    connect(&m_stallCheck, &QTimer::timeout, this, [this] {
        if (m_sinceFrame.elapsed() >= m_options.stallMs) {
            setStalled(true);
        }
    });
}

GstMeshMedia::~GstMeshMedia()
{
    stopCapture();
}

void GstMeshMedia::initRenderer()
{
    // Pipelines wait for GStreamer; starting it early keeps Go live quick.
    MediaFramework::instance().start();
}

void GstMeshMedia::releaseRenderer()
{
    // Detaches the shown bridge from the sink before the sink is forgotten.
    route(nullptr);
    m_sink = nullptr;
}

void GstMeshMedia::setVideoSink(VideoSink *sink)
{
    m_sink = sink;
    route(m_shown);
}

void GstMeshMedia::route(AppsinkBridge *shown)
{
    // A shown peer may have gone meanwhile (its pointer is null): nothing is watched then.
    if (m_shown != shown || !shown) {
        if (m_shown) {
            m_shown->setVideoSink(nullptr);
        }
        watch(shown == &m_local ? nullptr : shown);
    }
    m_shown = shown;
    if (shown) {
        // When setVideoSink calls this with the same bridge, only the sink changes and the stall
        // watch is left as it is.
        shown->setVideoSink(m_sink);
    }
}

// Our own camera never stalls; a received picture that stops coming does.
void GstMeshMedia::watch(AppsinkBridge *remote)
{
    // Only one frameArrived connection exists at a time, and the stalled flag is cleared so a
    // newly watched picture starts fresh.
    disconnect(m_frames);
    setStalled(false);
    if (!remote) {
        m_stallCheck.stop();
        return;
    }
    m_sinceFrame.start();
    m_frames = connect(remote, &AppsinkBridge::frameArrived, this, [this] {
        m_sinceFrame.start();
        setStalled(false);
    });
    m_stallCheck.start();
}

void GstMeshMedia::setStalled(bool stalled)
{
    if (stalled != m_stalled) {
        m_stalled = stalled;
        Q_EMIT remoteStalled(stalled);
    }
}

std::unique_ptr<MeshPeer> GstMeshMedia::createPeer(const Json &configuration, bool sending)
{
    // A peer that only receives gets no capture and holds no reference to it.
    return std::make_unique<GstMeshPeer>(configuration, sending ? m_capture : nullptr,
                                         m_options.loopbackOnly);
}

QCoro::Task<> GstMeshMedia::openCapture()
{
    QPointer<GstMeshMedia> self(this);
    MediaFramework &framework = MediaFramework::instance();
    if (!framework.ready()) {
        framework.start();
        // The wait ends on the first readyChanged, whatever its value.
        co_await waitForSignal(&framework, &MediaFramework::readyChanged, [] { return true; });
    }
    if (!self) {
        throw std::runtime_error("the media was closed");
    }
    // Checked after the wait, so only the state when the coroutine resumes counts.
    if (m_capture) {
        co_return;
    }
    GstElement *preview = m_local.makeAppsink();
    if (!preview) {
        throw std::runtime_error("GStreamer's appsink is missing");
    }
    // The app sink gets its own reference so it survives a throw inside buildCapture, and the
    // lambda drops that reference on both paths.
    gst_object_ref_sink(preview);
    const bool synthetic = m_options.synthetic;
    std::shared_ptr<MeshCapture> capture = co_await offThread([synthetic, preview] {
        try {
            auto made = buildCapture(synthetic, preview);
            gst_object_unref(preview);
            return made;
        } catch (...) {
            gst_object_unref(preview);
            throw;
        }
    });
    if (!self) {
        // The media is gone, so the capture built for it is released on a pool thread, where
        // stopping its pipeline does not block the UI.
        QThreadPool::globalInstance()->start([capture]() mutable { capture.reset(); });
        throw std::runtime_error("the media was closed");
    }
    m_capture = std::move(capture);
    // Applies a mute setting chosen before the capture existed.
    setMicEnabled(m_micEnabled);
}

QCoro::Task<> GstMeshMedia::switchCamera()
{
    if (!m_capture || m_switching) {
        throw std::runtime_error("no camera to switch");
    }
    m_switching = true;
    QPointer<GstMeshMedia> self(this);
    // This copy keeps the capture alive during the swap even if stopCapture runs meanwhile.
    std::shared_ptr<MeshCapture> capture = m_capture;
    try {
        co_await offThread([capture] { nextCamera(*capture); });
    } catch (...) {
        // Touches the flag only while the media still exists.
        if (self) {
            m_switching = false;
        }
        throw;
    }
    if (self) {
        m_switching = false;
    }
}

void GstMeshMedia::setMicEnabled(bool enabled)
{
    m_micEnabled = enabled;
    if (m_capture) {
        // Silence keeps the audio flowing: nothing is renegotiated.
        g_object_set(m_capture->mic, "mute", !enabled, nullptr);
    }
}

void GstMeshMedia::stopCapture()
{
    if (m_shown == &m_local) {
        route(nullptr);
    }
    if (m_capture) {
        // Moving the pointer out empties m_capture at once, while the pool thread drops the last
        // reference.
        QThreadPool::globalInstance()->start(
            [capture = std::move(m_capture)]() mutable { capture.reset(); });
    }
}

void GstMeshMedia::showLocal()
{
    route(&m_local);
}

void GstMeshMedia::showRemote(MeshPeer *peer)
{
    auto *gstPeer = dynamic_cast<GstMeshPeer *>(peer);
    // Anything other than a GStreamer peer routes nothing.
    route(gstPeer ? &gstPeer->frames() : nullptr);
}

void GstMeshMedia::clearRenderer()
{
    route(nullptr);
}

} // namespace videos
