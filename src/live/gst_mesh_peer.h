#pragma once

#include "live/mesh_media.h"
#include "media/appsink_bridge.h"

#include <QMetaObject>
#include <gst/gst.h>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace videos {

struct MeshCapture;

// One peer connection on a webrtcbin: in the host's capture pipeline for a sending peer,
// in a pipeline of its own for a receiving one. GStreamer's callbacks reach it through
// `Link`, which forgets it when it goes, so late callbacks are harmless.
class GstMeshPeer : public MeshPeer
{
public:
    GstMeshPeer(const Json &configuration, std::shared_ptr<MeshCapture> capture, bool loopbackOnly);
    ~GstMeshPeer() override;

    QCoro::Task<SessionDescription> offer() override;
    QCoro::Task<SessionDescription> answer(SessionDescription remote) override;
    QCoro::Task<> setRemoteDescription(SessionDescription remote) override;
    void addIceCandidate(const IceCandidate &candidate) override;
    void createDataChannel(const QString &label, bool ordered) override;
    void close() override;

    AppsinkBridge &frames() { return m_frames; }
    bool failed() const { return m_failed; }

private:
    struct Link
    {
        std::mutex lock;
        GstMeshPeer *peer = nullptr;
        // Not the capture itself: its elements hold this link through their signal
        // closures, so owning it would let the last closure stop the capture wherever and
        // whenever GStreamer drops it (at exit, on a pool thread, mid-teardown).
        bool sending = false;

        template <typename Call> void post(Call call)
        {
            std::lock_guard guard(lock);
            if (peer) {
                // Dropped by Qt when the peer is deleted before it runs.
                QMetaObject::invokeMethod(peer, std::move(call), Qt::QueuedConnection);
            }
        }
    };

    // Makes the GStreamer side once GStreamer has started; throws when it cannot.
    QCoro::Task<> prepare();
    void build();
    void sendTo(GstElement *tee, bool video);
    bool tracksHaveCaps() const;
    QCoro::Task<SessionDescription> describeLocally(bool offer);
    void handOutCandidates();
    void releaseCapture();
    IceCandidate withMid(IceCandidate candidate) const;
    void onVideoDecoded();
    void bypassQueues();

    static void onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer user);
    static void onConnectionState(GstElement *webrtc, GParamSpec *, gpointer user);
    static void onIncomingPad(GstElement *webrtc, GstPad *pad, gpointer user);
    static void onDecodedPad(GstElement *decodebin, GstPad *pad, gpointer user);
    static void releaseLink(gpointer user, GClosure *);

    std::shared_ptr<Link> m_link = std::make_shared<Link>();
    Json m_configuration;
    std::shared_ptr<MeshCapture> m_capture; // host only
    bool m_loopbackOnly = false;
    GstElement *m_pipeline = nullptr; // viewer only: the peer's own
    GstElement *m_webrtc = nullptr;
    std::vector<std::pair<GstElement *, GstPad *>> m_branches; // tee and its pad, per track
    std::vector<GstElement *> m_queues;                        // per track; null once bypassed
    std::vector<GstPad *> m_sinkPads;                          // webrtcbin's, one per sent track
    AppsinkBridge m_frames;
    std::vector<IceCandidate> m_remoteCandidates; // until the remote description is set
    std::vector<IceCandidate> m_localCandidates;  // until the local description is handed out
    QStringList m_mids;                           // of the local description's media lines
    bool m_remoteSet = false;
    bool m_localHandedOut = false;
    bool m_closed = false;
    bool m_failed = false;
    std::vector<std::pair<QString, bool>> m_channelsToMake; // label, ordered
    std::vector<GObject *> m_channels;
};

} // namespace videos
