/*
 * Runs one WebRTC peer connection on a GStreamer webrtcbin, either inside the shared capture
 * pipeline for a sending peer or in a pipeline of its own for a receiving one. Every offer, answer
 * or remote description first passes through prepare(), which starts the media framework if needed
 * and then builds the element. GStreamer callbacks run on its own threads and reach the peer only
 * through a shared Link, posting work to the peer's thread. Candidates are queued both ways until
 * the matching description exists. close() detaches everything, and the elements are stopped and
 * freed on a pool thread.
 */
#include "gst_mesh_peer.h"

#include "api/coerce.h"
#include "live/gst_capture.h"
#include "live/gst_pipeline.h"
#include "live/gst_webrtc.h"
#include "media/media_framework.h"
#include "utils/signal_wait.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QPointer>
#include <algorithm>
#include <stdexcept>

namespace videos {

using namespace gst;

namespace {

// How long a viewer's jitter buffer holds packets to reorder them.
constexpr int kViewerLatencyMs = 30;
// Waiting for caps polls every 20 ms at most 100 times, so an offer waits at most about two
// seconds before it is made anyway.
constexpr int kCapsWaitSteps = 100;
constexpr int kCapsWaitStepMs = 20;

} // namespace

// The capture is non-null only for a sending peer; build() uses that alone to choose between the
// two layouts.
GstMeshPeer::GstMeshPeer(const Json &configuration, std::shared_ptr<MeshCapture> capture,
                         bool loopbackOnly)
    : m_configuration(configuration), m_capture(std::move(capture)), m_loopbackOnly(loopbackOnly)
{
    // The link points back at this peer until close() clears it, which is what lets callbacks
    // check whether the peer still exists.
    m_link->peer = this;
}

// Several calls may await this at once; whichever resumes first builds, and the others find
// m_webrtc set.
QCoro::Task<> GstMeshPeer::prepare()
{
    // Neither a closed peer nor one whose build failed is ever rebuilt.
    if (m_closed || m_failed) {
        throw std::runtime_error("the peer connection is not usable");
    }
    if (m_webrtc) {
        co_return;
    }
    MediaFramework &framework = MediaFramework::instance();
    if (!framework.ready()) {
        // Guarded because the peer may be deleted while waiting for the framework.
        QPointer<GstMeshPeer> self(this);
        framework.start();
        co_await waitForSignal(&framework, &MediaFramework::readyChanged, [] { return true; });
        if (!self || m_closed) {
            throw std::runtime_error("the peer was closed");
        }
    }
    // Checked again because another waiting call may have built the element during the wait.
    if (!m_webrtc) {
        build();
    }
    // build() reports failure through m_failed, and it is turned into an exception here.
    if (m_failed) {
        throw std::runtime_error("the peer connection could not be made");
    }
}

void GstMeshPeer::build()
{
    // The element is ref-sunk below, so m_webrtc holds its own reference apart from any bin's;
    // close() drops it.
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc) {
        qCWarning(lcLiveMedia) << "webrtcbin is not installed";
        m_failed = true;
        return;
    }
    gst_object_ref_sink(m_webrtc);
    // As a browser's configuration says it; bundling everything on one transport by default.
    const QString bundlePolicy = coerce::str(coerce::member(m_configuration, "bundlePolicy"));
    // An empty or missing bundlePolicy falls back to max-bundle; any other value is handed to the
    // property as given.
    gst_util_set_object_arg(G_OBJECT(m_webrtc), "bundle-policy",
                            bundlePolicy.isEmpty() ? "max-bundle" : qPrintable(bundlePolicy));
    if (m_loopbackOnly) {
        GstObject *agent = nullptr;
        g_object_get(m_webrtc, "ice-agent", &agent, nullptr);
        if (agent) {
            gboolean added = FALSE;
            g_signal_emit_by_name(agent, "add-local-ip-address", "127.0.0.1", &added);
            gst_object_unref(agent);
        }
    } else {
        applyIceServers(m_webrtc, m_configuration);
    }
    // Set before any signal is connected, so onConnectionState always reads the final value.
    m_link->sending = m_capture != nullptr;
    // Each connection gets its own heap copy of the shared link, deleted by releaseLink when
    // GStreamer drops the closure. The link therefore outlives the peer for as long as any
    // callback can still run.
    const auto connectLinked = [this](const char *signal, GCallback callback) {
        g_signal_connect_data(m_webrtc, signal, callback, new std::shared_ptr<Link>(m_link),
                              &GstMeshPeer::releaseLink, GConnectFlags(0));
    };
    connectLinked("on-ice-candidate", G_CALLBACK(&GstMeshPeer::onIceCandidate));

    connectLinked("notify::connection-state", G_CALLBACK(&GstMeshPeer::onConnectionState));
    // The capture pipeline is shared by every sending peer, so all changes to it happen under the
    // capture's lock.
    if (m_capture) {
        std::lock_guard guard(m_capture->lock);
        gst_bin_add(GST_BIN(m_capture->pipeline), m_webrtc); // the bin takes a reference
        // Playing before packets come: a pad that is still flushing would stop the queue.
        gst_element_sync_state_with_parent(m_webrtc);
        // Audio first, then video, as the mesh's offers list them.
        sendTo(m_capture->audioTee, false);
        // sendTo may set m_failed; prepare() then throws.
        sendTo(m_capture->videoTee, true);
    } else {
        // The jitter buffer's default 200 ms would be most of the delay a viewer sees.
        g_object_set(m_webrtc, "latency", guint(kViewerLatencyMs), nullptr);
        // Without lip sync each track plays as it comes: a relay's own sender reports can
        // hold the picture back by tens of milliseconds to line it up with the sound.
        if (coerce::member(m_configuration, "lipSync") == Json(false)) {
            // gst_bin_get_by_name returns a new reference, hence the unref.
            if (GstElement *rtpbin = gst_bin_get_by_name(GST_BIN(m_webrtc), "rtpbin")) {
                g_object_set(rtpbin, "max-ts-offset", gint64(1), nullptr); // 0 means no limit
                gst_object_unref(rtpbin);
            }
        }
        // Connected before the pipeline plays, so no incoming pad is missed.
        connectLinked("pad-added", G_CALLBACK(&GstMeshPeer::onIncomingPad));
        m_pipeline = newPipeline("live-peer");
        gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
        // A state failure is only recorded here; prepare() turns it into an exception.
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            m_failed = true;
        }
    }
}

// One track to this peer: tee → queue → webrtcbin, sending only.
void GstMeshPeer::sendTo(GstElement *tee, bool video)
{
    // This queue sits between the tee and webrtcbin until bypassQueues() removes it once the peer
    // is connected.
    GstElement *queue = gst_element_factory_make("queue", nullptr);
    // Leaky downstream with only a one-second time limit: while webrtcbin holds data back, the
    // oldest buffers are dropped past one second, and the tee is never blocked.
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-time", guint64(GST_SECOND),
                 "max-size-buffers", 0u, "max-size-bytes", 0u, "silent", TRUE, nullptr);
    // The extra reference makes m_queues an owner too, so the queue survives gst_bin_remove in
    // close() and bypassQueues() until releaseLater drops it.
    gst_bin_add(GST_BIN(m_capture->pipeline), GST_ELEMENT(gst_object_ref(queue)));
    m_queues.push_back(queue);
    GstPad *queueSink = gst_element_get_static_pad(queue, "sink");
    GstPad *queueSrc = gst_element_get_static_pad(queue, "src");
    GstPad *teePad = gst_element_request_pad_simple(tee, "src_%u");
    GstPad *webrtcPad = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    // The queue's output is linked into webrtcbin first; the tee is linked to the queue only at
    // the end, so packets flow only after the transceiver is configured and the queue is playing.
    if (!teePad || !webrtcPad || gst_pad_link(queueSrc, webrtcPad) != GST_PAD_LINK_OK) {
        m_failed = true;
    } else {
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_object_get(webrtcPad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            GstCaps *caps = rtpCaps(video);
            // The SSRC comes from the shared capture, so every peer announces the same SSRC for
            // the same encoded packets.
            gst_caps_set_simple(caps, "ssrc", G_TYPE_UINT,
                                video ? m_capture->videoSsrc : m_capture->audioSsrc, nullptr);
            g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
                         "codec-preferences", caps, nullptr);
            gst_caps_unref(caps);
            if (video) {
                offerRetransmission(transceiver);
            }
            gst_object_unref(transceiver);
        }
        gst_element_sync_state_with_parent(queue);
        if (gst_pad_link(teePad, queueSink) != GST_PAD_LINK_OK) {
            m_failed = true;
        }
        // From here on m_branches owns the tee reference and the request pad; nulling teePad keeps
        // the cleanup below from releasing it.
        m_branches.emplace_back(GST_ELEMENT(gst_object_ref(tee)), teePad);
        teePad = nullptr;
    }
    // Only on failure: the tee's request pad goes back to the tee.
    if (teePad) {
        gst_element_release_request_pad(tee, teePad);
        gst_object_unref(teePad);
    }
    if (webrtcPad) {
        // Kept even when linking failed, so close() still unrefs it. The vectors can then differ
        // in size, which makes bypassQueues() do nothing.
        m_sinkPads.push_back(webrtcPad);
    }
    gst_object_unref(queueSink);
    gst_object_unref(queueSrc);
}

GstMeshPeer::~GstMeshPeer()
{
    close();
}

// Safe to call twice: the destructor calls it after any explicit close.
void GstMeshPeer::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    {
        // Cleared under the link's lock, so a post() or onDecodedPad running on another thread
        // either finishes first or sees no peer.
        std::lock_guard guard(m_link->lock);
        m_link->peer = nullptr;
    }
    for (GObject *channel : std::exchange(m_channels, {})) {
        g_object_unref(channel);
    }
    // Never built: there are no elements to free, only the capture reference.
    if (!m_webrtc) {
        releaseCapture();
        return;
    }
    std::vector<GstElement *> release;
    if (m_capture) {
        std::lock_guard guard(m_capture->lock);
        // Each tee pad's peer is either the queue's sink or, once bypassed, webrtcbin's sink; it
        // is unlinked before the pad is released.
        for (auto &[tee, pad] : m_branches) {
            if (GstPad *peer = gst_pad_get_peer(pad)) {
                gst_pad_unlink(pad, peer);
                gst_object_unref(peer);
            }
            gst_element_release_request_pad(tee, pad);
            gst_object_unref(pad);
            gst_object_unref(tee);
        }
        m_branches.clear();
        for (GstPad *pad : m_sinkPads) {
            gst_object_unref(pad);
        }
        m_sinkPads.clear();
        // webrtcbin stops first: until negotiated it holds its queues' threads, and
        // stopping flushes them free.
        gst_bin_remove(GST_BIN(m_capture->pipeline), m_webrtc);
        release.push_back(m_webrtc);
        // Null entries are queues already removed by bypassQueues().
        for (GstElement *queue : m_queues) {
            if (queue) {
                gst_bin_remove(GST_BIN(m_capture->pipeline), queue);
                release.push_back(queue);
            }
        }
    } else {
        // The peer's own pipeline holds webrtcbin, so stopping and freeing the pipeline takes
        // webrtcbin with it; only this peer's extra reference is dropped here.
        release.push_back(m_pipeline);
        gst_object_unref(m_webrtc);
    }
    m_queues.clear();
    m_webrtc = nullptr;
    m_pipeline = nullptr;
    // The elements are stopped and freed in the listed order on a pool thread, so this thread does
    // not wait for their threads to end.
    releaseLater(std::move(release));
    releaseCapture();
}

// The capture may stop now if this peer was its last user; that too happens off this thread.
void GstMeshPeer::releaseCapture()
{
    if (m_capture) {
        QThreadPool::globalInstance()->start(
            [capture = std::move(m_capture)]() mutable { capture.reset(); });
    }
}

QCoro::Task<SessionDescription> GstMeshPeer::offer()
{
    return describeLocally(true);
}

QCoro::Task<SessionDescription> GstMeshPeer::answer(SessionDescription remote)
{
    QPointer<GstMeshPeer> self(this);
    // The peer may be deleted or closed while the remote description is being applied.
    co_await setRemoteDescription(std::move(remote));
    if (!self || m_closed) {
        throw std::runtime_error("the peer was closed");
    }
    co_return co_await describeLocally(false);
}

bool GstMeshPeer::tracksHaveCaps() const
{
    // True for an empty list, so a receiving peer never waits.
    return std::all_of(m_sinkPads.begin(), m_sinkPads.end(),
                       [](GstPad *pad) { return gst_pad_has_current_caps(pad); });
}

void GstMeshPeer::createDataChannel(const QString &label, bool ordered)
{
    // Only recorded: webrtcbin may not exist yet, so channels are made in describeLocally.
    m_channelsToMake.emplace_back(label, ordered);
}

QCoro::Task<SessionDescription> GstMeshPeer::describeLocally(bool offer)
{
    // Data channels are created before the description, so they are part of the negotiated
    // session.
    co_await prepare();
    QPointer<GstMeshPeer> self(this);
    for (const auto &[label, ordered] : std::exchange(m_channelsToMake, {})) {
        GstStructure *options =
            gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(ordered), nullptr);
        if (!ordered) {
            // An unordered channel is also made unreliable: lost messages are never resent.
            gst_structure_set(options, "max-retransmits", G_TYPE_INT, 0, nullptr);
        }
        GObject *channel = nullptr;
        g_signal_emit_by_name(m_webrtc, "create-data-channel", label.toUtf8().constData(), options,
                              &channel);
        gst_structure_free(options);
        if (channel) {
            m_channels.push_back(channel);
        } else {
            qCWarning(lcLiveMedia) << "no data channel" << label;
        }
    }
    // An offer names a track's SSRC only once the track's caps have reached webrtcbin, and
    // the other side needs it to tell the bundled tracks apart: wait for them a little.
    for (int step = 0; offer && step < kCapsWaitSteps && !tracksHaveCaps(); ++step) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(kCapsWaitStepMs));
        if (!self || m_closed) {
            throw std::runtime_error("the peer was closed");
        }
    }
    const SessionDescription description = co_await gst::describeLocally(m_webrtc, offer);
    qCDebug(lcLiveMedia).noquote() << description.type << description.sdp;
    if (self) {
        // The mids are indexed by media line, for withMid() on the candidates handed out next.
        m_mids = midsOf(description.sdp);
        // After the caller has sent the description: a candidate must not overtake it.
        QMetaObject::invokeMethod(this, &GstMeshPeer::handOutCandidates, Qt::QueuedConnection);
    }
    co_return description;
}

void GstMeshPeer::handOutCandidates()
{
    // From here on, onIceCandidate's posted calls emit candidates at once instead of queuing them.
    m_localHandedOut = true;
    for (const IceCandidate &candidate : std::exchange(m_localCandidates, {})) {
        Q_EMIT localCandidate(withMid(candidate));
    }
}

// webrtcbin names a candidate's media line by index only; browsers look for its mid too.
IceCandidate GstMeshPeer::withMid(IceCandidate candidate) const
{
    // A missing index becomes -1 and is left without a mid. For example, with m_mids {"0","1"},
    // index 1 gets sdpMid "1", while index 2 or an empty mid leaves the candidate unchanged.
    const int index = candidate.sdpMLineIndex.value_or(-1);
    if (index >= 0 && index < m_mids.size() && !m_mids.at(index).isEmpty()) {
        candidate.sdpMid = m_mids.at(index);
    }
    return candidate;
}

QCoro::Task<> GstMeshPeer::setRemoteDescription(SessionDescription remote)
{
    // The type is checked before prepare(), so a bad description never builds the element.
    const bool isOffer = remote.type == QLatin1String("offer");
    if (!isOffer && remote.type != QLatin1String("answer")) {
        throw std::runtime_error("the session description is neither offer nor answer");
    }
    // Every session description starts with its version line; the parser asserts on an
    // empty one, and junk needs no webrtcbin to be refused.
    if (!remote.sdp.trimmed().startsWith(QLatin1String("v="))) {
        throw std::runtime_error("the session description is not SDP");
    }
    co_await prepare();
    GstSDPMessage *sdp = nullptr;
    // gst_webrtc_session_description_new below takes ownership of sdp; it is freed here only when
    // parsing fails.
    gst_sdp_message_new(&sdp);
    const QByteArray text = remote.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()),
                                     guint(text.size()), sdp) != GST_SDP_OK) {
        gst_sdp_message_free(sdp);
        throw std::runtime_error("the session description does not parse");
    }
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(
        isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    QFuture<void> future = gst::setRemoteDescription(m_webrtc, description);
    QPointer<GstMeshPeer> self(this);
    co_await future;
    // Candidates that arrived too early are applied only now that the remote description exists;
    // on a closed or deleted peer they are dropped.
    if (self && !m_closed) {
        m_remoteSet = true;
        for (const IceCandidate &candidate : std::exchange(m_remoteCandidates, {})) {
            addIceCandidate(candidate);
        }
    }
}

void GstMeshPeer::addIceCandidate(const IceCandidate &candidate)
{
    // An empty candidate string is ignored rather than passed to webrtcbin.
    if (m_closed || candidate.candidate.isEmpty()) {
        return;
    }
    // Queued until setRemoteDescription completes, which replays them in arrival order.
    if (!m_remoteSet || !m_webrtc) {
        m_remoteCandidates.push_back(candidate);
        return;
    }
    // A missing index becomes 0, and a negative one is clamped to 0.
    const guint index = guint(std::max(0, candidate.sdpMLineIndex.value_or(0)));
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", index,
                          candidate.candidate.toUtf8().constData());
}

// The destroy notify for every closure connected with a link copy; deleting the copy may free the
// Link itself.
void GstMeshPeer::releaseLink(gpointer user, GClosure *)
{
    delete static_cast<std::shared_ptr<Link> *>(user);
}

// Runs on a GStreamer thread; the candidate text is copied at once, since the pointer lasts only
// for this call.
void GstMeshPeer::onIceCandidate(GstElement *, guint mline, gchar *candidate, gpointer user)
{
    const QString text = QString::fromUtf8(candidate);
    const int index = int(mline);
    (*static_cast<std::shared_ptr<Link> *>(user))
        ->post([link = *static_cast<std::shared_ptr<Link> *>(user), text, index] {
            GstMeshPeer *peer = link->peer;
            if (!peer) {
                return;
            }
            IceCandidate found{text, std::nullopt, index};
            // Before the description is handed out, candidates are held back by handOutCandidates
            // so none reaches the other side before it.
            if (peer->m_localHandedOut) {
                Q_EMIT peer->localCandidate(peer->withMid(found));
            } else {
                peer->m_localCandidates.push_back(std::move(found));
            }
        });
}

// A viewer that has just connected gets a keyframe instead of waiting for the next one.
void GstMeshPeer::onConnectionState(GstElement *webrtc, GParamSpec *, gpointer user)
{
    // Runs on a GStreamer thread, hence only the sending flag and a post are used.
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    const auto &link = *static_cast<std::shared_ptr<Link> *>(user);
    qCDebug(lcLiveMedia) << (link->sending ? "sending" : "receiving") << "peer" << webrtc
                         << "connection state" << int(state);
    // Only for sending peers, where bypassQueues() also requests the keyframe.
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED && link->sending) {
        link->post([link] {
            if (GstMeshPeer *peer = link->peer) {
                peer->bypassQueues();
            }
        });
    }
}

// Until it is negotiated webrtcbin holds back what reaches it, so a queue per track keeps
// the tee's thread (the encoder's, the microphone's) free. Once connected, each track the
// peer takes runs from the tee straight into webrtcbin on the tee's thread: every viewer
// is spared a thread and a hand-over per packet, which was most of its cost. A track the
// other side declined keeps its queue. Ends with a keyframe, as a peer that connects gets one.
void GstMeshPeer::bypassQueues()
{
    // Does nothing unless every track has a queue slot, a branch and a sink pad at matching
    // indexes; sendTo's failure path can break that.
    if (m_closed || !m_capture || m_failed || m_queues.size() != m_branches.size() ||
        m_queues.size() != m_sinkPads.size()) {
        return;
    }
    std::vector<GstElement *> release;
    {
        // The shared capture pipeline is rewired under its lock, as in build().
        std::lock_guard guard(m_capture->lock);
        for (size_t i = 0; i < m_queues.size(); ++i) {
            if (!m_queues[i] || !isSending(m_sinkPads[i])) {
                continue;
            }
            GstPad *teePad = m_branches[i].second;
            GstPad *queueSink = gst_element_get_static_pad(m_queues[i], "sink");
            GstPad *queueSrc = gst_element_get_static_pad(m_queues[i], "src");
            // Both queue links are cut before the tee pad is linked to webrtcbin's pad, since a
            // pad can have only one peer.
            gst_pad_unlink(teePad, queueSink);
            gst_pad_unlink(queueSrc, m_sinkPads[i]);
            const bool linked = gst_pad_link(teePad, m_sinkPads[i]) == GST_PAD_LINK_OK;
            if (!linked) {
                // The queue's way still works: keep it.
                qCWarning(lcLiveMedia) << "a track could not skip its queue";
                gst_pad_link(queueSrc, m_sinkPads[i]);
                gst_pad_link(teePad, queueSink);
            }
            gst_object_unref(queueSink);
            gst_object_unref(queueSrc);
            if (!linked) {
                continue;
            }
            // The queue leaves the bin; the reference from sendTo moves into release, and the
            // nulled slot tells close() to skip it.
            gst_bin_remove(GST_BIN(m_capture->pipeline), m_queues[i]);
            release.push_back(std::exchange(m_queues[i], nullptr));
        }
    }
    // The removed queues are stopped off this thread, like in close().
    releaseLater(std::move(release));
    m_capture->requestKeyframe();
}

void GstMeshPeer::onIncomingPad(GstElement *webrtc, GstPad *pad, gpointer user)
{
    // Only source pads carry received media to decode.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC) {
        return;
    }
    if (lcLiveMedia().isDebugEnabled()) {
        GstCaps *caps = gst_pad_query_caps(pad, nullptr);
        gchar *text = gst_caps_to_string(caps);
        qCDebug(lcLiveMedia) << "receiving peer" << webrtc << "has a track" << text;
        g_free(text);
        gst_caps_unref(caps);
    }
    // Without decodebin the track is left unplayed.
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    if (!decodebin) {
        return;
    }
    // decodebin gets its own link copy, so its pads can reach the peer just as webrtcbin's signals
    // do.
    g_signal_connect_data(decodebin, "pad-added", G_CALLBACK(&GstMeshPeer::onDecodedPad),
                          new std::shared_ptr<Link>(*static_cast<std::shared_ptr<Link> *>(user)),
                          &GstMeshPeer::releaseLink, GConnectFlags(0));
    // Only receiving peers connect this signal, so the parent is the peer's own pipeline; the
    // returned reference is dropped at the end.
    GstElement *pipeline = GST_ELEMENT(gst_element_get_parent(webrtc));
    gst_bin_add(GST_BIN(pipeline), decodebin);
    gst_element_sync_state_with_parent(decodebin);
    GstPad *sink = gst_element_get_static_pad(decodebin, "sink");
    gst_pad_link(pad, sink);
    gst_object_unref(sink);
    gst_object_unref(pipeline);
}

void GstMeshPeer::onDecodedPad(GstElement *decodebin, GstPad *pad, gpointer user)
{
    // Falls back to the queried caps when none are set yet; only the first structure's name
    // decides between video, audio or neither.
    GstCaps *caps = gst_pad_get_current_caps(pad);
    if (!caps) {
        caps = gst_pad_query_caps(pad, nullptr);
    }
    const gchar *name = gst_structure_get_name(gst_caps_get_structure(caps, 0));
    const bool video = g_str_has_prefix(name, "video/");
    const bool audio = g_str_has_prefix(name, "audio/");
    gst_caps_unref(caps);
    qCDebug(lcLiveMedia) << "decoded" << name << "in" << decodebin;
    if (!video && !audio) {
        return;
    }
    const auto shared = *static_cast<std::shared_ptr<Link> *>(user);
    GstElement *appsink = nullptr;
    if (video) {
        // The bridge is the peer's: made on the UI thread only while the peer exists.
        std::lock_guard guard(shared->lock);
        if (!shared->peer) {
            return;
        }
        appsink = shared->peer->m_frames.makeAppsink();
    }
    GstElement *bin = GST_ELEMENT(gst_element_get_parent(decodebin));
    // A missing element or a failed link is logged, and the track stays unplayed.
    try {
        GstElement *queue = make("queue");
        std::vector<GstElement *> elements{queue};
        if (video) {
            elements.push_back(make("videoconvert"));
            elements.push_back(appsink);
        } else {
            elements.push_back(make("audioconvert"));
            elements.push_back(make("audioresample"));
            elements.push_back(audioOutput());
        }
        for (GstElement *element : elements) {
            gst_bin_add(GST_BIN(bin), element);
        }
        // Consecutive elements are linked in order: queue first, then either videoconvert and the
        // appsink, or audioconvert, audioresample and the audio output.
        for (size_t i = 1; i < elements.size(); ++i) {
            link(elements[i - 1], elements[i]);
        }
        if (!video) {
            gst_object_unref(elements.back()); // audioOutput's own reference; the bin holds one
        }
        // Each element is brought to the pipeline's state before decodebin's pad is linked, so
        // data never reaches a stopped element.
        for (GstElement *element : elements) {
            gst_element_sync_state_with_parent(element);
        }
        GstPad *sink = gst_element_get_static_pad(queue, "sink");
        gst_pad_link(pad, sink);
        gst_object_unref(sink);
    } catch (const std::exception &error) {
        qCWarning(lcLiveMedia) << "a received track cannot be played:" << error.what();
    }
    gst_object_unref(bin);
    // Video alone signals remoteStream, on the peer's thread, and only if the peer is still there.
    if (video) {
        shared->post([shared] {
            if (GstMeshPeer *peer = shared->peer) {
                peer->onVideoDecoded();
            }
        });
    }
}

void GstMeshPeer::onVideoDecoded()
{
    if (!m_closed) {
        Q_EMIT remoteStream();
    }
}

} // namespace videos
