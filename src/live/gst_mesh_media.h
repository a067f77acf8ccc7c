#pragma once

#include "media/appsink_bridge.h"
#include "mesh_media.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace videos {

struct MeshCapture;

struct GstMeshMediaOptions
{
    // A moving test picture with a frame counter and a tone instead of camera and microphone.
    bool synthetic = false;
    // ICE on 127.0.0.1 only and no STUN or TURN server: peers on one machine that must not
    // reach past it (tests).
    bool loopbackOnly = false;
    // How long a shown remote picture may stay unchanged before it counts as stalled.
    int stallMs = 3000;
};

// The mesh engine's media on GStreamer's webrtcbin. The host captures and encodes once
// (VP8 and Opus); every sending peer takes the same encoded packets from a tee. A viewer's
// peer decodes in a pipeline of its own. Pipelines are made only once GStreamer has started.
class GstMeshMedia : public MeshMedia
{
    Q_OBJECT

public:
    explicit GstMeshMedia(GstMeshMediaOptions options = {}, QObject *parent = nullptr);
    ~GstMeshMedia() override;

    void initRenderer() override;
    void releaseRenderer() override;
    void setVideoSink(VideoSink *sink) override;
    std::unique_ptr<MeshPeer> createPeer(const Json &configuration, bool sending) override;
    QCoro::Task<> openCapture() override;
    QCoro::Task<> switchCamera() override;
    void setMicEnabled(bool enabled) override;
    void stopCapture() override;
    void showLocal() override;
    void showRemote(MeshPeer *peer) override;
    void clearRenderer() override;

private:
    void route(AppsinkBridge *shown);
    void watch(AppsinkBridge *remote);
    void setStalled(bool stalled);

    GstMeshMediaOptions m_options;
    std::shared_ptr<MeshCapture> m_capture;
    AppsinkBridge m_local;
    QPointer<AppsinkBridge> m_shown;
    QPointer<VideoSink> m_sink;
    bool m_micEnabled = true;
    bool m_switching = false;
    // The shown remote picture's last arrival, checked now and then.
    QElapsedTimer m_sinceFrame;
    QTimer m_stallCheck;
    QMetaObject::Connection m_frames;
    bool m_stalled = false;
};

} // namespace videos
