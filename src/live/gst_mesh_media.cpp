#define GST_USE_UNSTABLE_API // webrtcbin's library calls itself unstable; 1.22 is what we build on
#include "gst_mesh_media.h"

#include "api/coerce.h"
#include "live/capture_source.h"
#include "media/media_framework.h"
#include "utils/signal_wait.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/video/video.h>
#include <gst/webrtc/webrtc.h>
#include <mutex>
#include <stdexcept>
#include <vector>

Q_LOGGING_CATEGORY(lcLiveMedia, "videos.live.media", QtInfoMsg)

namespace videos {

namespace {

constexpr int kVideoPayload = 96;
constexpr int kAudioPayload = 111;
// How long a viewer's jitter buffer holds packets to reorder them.
constexpr int kViewerLatencyMs = 30;
// Every viewer's decoder may ask for a keyframe; one per this interval serves them all.
constexpr gint64 kKeyframeIntervalUs = 500 * 1000;
constexpr int kCapsWaitSteps = 100;
constexpr int kCapsWaitStepMs = 20;

// Runs `work` on a pool thread: GStreamer calls that may wait (opening devices, stopping
// pipelines) never hold up the UI thread.
template <typename Work> auto offThread(Work work) -> QFuture<std::invoke_result_t<Work>>
{
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work]() mutable {
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
            } else {
                promise->addResult(work());
            }
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return future;
}

// Stops and frees elements away from the UI thread: stopping joins streaming threads and
// the ICE agent, which can take a while.
void releaseLater(std::vector<GstElement *> elements)
{
    if (elements.empty()) {
        return;
    }
    QThreadPool::globalInstance()->start([elements] {
        for (GstElement *element : elements) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_object_unref(element);
        }
    });
}

GstCaps *rtpCaps(bool video)
{
    return video ? gst_caps_from_string("application/x-rtp,media=video,encoding-name=VP8,"
                                        "payload=96,clock-rate=90000,"
                                        "rtcp-fb-nack-pli=(boolean)true")
                 : gst_caps_from_string("application/x-rtp,media=audio,encoding-name=OPUS,"
                                        "payload=111,clock-rate=48000,"
                                        "encoding-params=(string)2");
}

GstElement *make(const char *factory)
{
    GstElement *element = gst_element_factory_make(factory, nullptr);
    if (!element) {
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    }
    return element;
}

// The "a=mid" of each media line of a session description, in order ("" where none).
QStringList midsOf(const QString &sdp)
{
    QStringList mids;
    for (const QStringView line : QStringView(sdp).split(u'\n')) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(u"m=")) {
            mids.append(QString());
        } else if (trimmed.startsWith(u"a=mid:") && !mids.isEmpty()) {
            mids.last() = trimmed.mid(6).toString();
        }
    }
    return mids;
}

// Nobody waits on these pipelines' buses: their errors and warnings go to the log.
GstBusSyncReply logMessage(GstBus *, GstMessage *message, gpointer)
{
    const GstMessageType type = GST_MESSAGE_TYPE(message);
    if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_WARNING) {
        GError *error = nullptr;
        gchar *debug = nullptr;
        if (type == GST_MESSAGE_ERROR) {
            gst_message_parse_error(message, &error, &debug);
        } else {
            gst_message_parse_warning(message, &error, &debug);
        }
        qCWarning(lcLiveMedia).noquote() << GST_OBJECT_NAME(GST_MESSAGE_SRC(message))
                                         << (error ? error->message : "") << (debug ? debug : "");
        g_clear_error(&error);
        g_free(debug);
    }
    return GST_BUS_DROP;
}

GstElement *newPipeline(const char *name)
{
    GstElement *pipeline = gst_pipeline_new(name);
    gst_object_ref_sink(pipeline);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &logMessage, nullptr, nullptr);
    gst_object_unref(bus);
    return pipeline;
}

// "stun:host:port" (as browsers write it) becomes webrtcbin's "stun://host:port"; TURN
// servers take their credentials into the address.
void applyIceServers(GstElement *webrtc, const Json &configuration)
{
    bool stunSet = false;
    const Json &servers = coerce::member(configuration, "iceServers");
    if (!servers.is_array()) {
        return;
    }
    for (const Json &server : servers) {
        const Json &urls = coerce::member(server, "urls");
        QStringList list;
        if (urls.is_string()) {
            list << coerce::str(urls);
        } else if (urls.is_array()) {
            for (const Json &url : urls) {
                list << coerce::str(url);
            }
        }
        const QString user = coerce::str(coerce::member(server, "username"));
        const QString password = coerce::str(coerce::member(server, "credential"));
        for (const QString &url : std::as_const(list)) {
            const qsizetype colon = url.indexOf(QLatin1Char(':'));
            if (colon <= 0) {
                continue;
            }
            const QString scheme = url.left(colon).toLower();
            QString rest = url.mid(colon + 1);
            if (rest.startsWith(QLatin1String("//"))) {
                rest = rest.mid(2);
            }
            if (scheme == QLatin1String("stun") && !stunSet) {
                stunSet = true;
                g_object_set(webrtc, "stun-server",
                             (QStringLiteral("stun://") + rest).toUtf8().constData(), nullptr);
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                const QString credentials =
                    QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char(':') +
                    QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@');
                const QString address = scheme + QStringLiteral("://") + credentials +
                                        rest.section(QLatin1Char('?'), 0, 0);
                gboolean added = FALSE;
                g_signal_emit_by_name(webrtc, "add-turn-server", address.toUtf8().constData(),
                                      &added);
            }
        }
    }
}

} // namespace

// The host's capture and encoders, shared by the media and its sending peers. Freed (and
// stopped) on a pool thread when the last of them lets go.
struct GstMeshMedia::Capture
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

    ~Capture()
    {
        if (pipeline) {
            gst_element_set_state(pipeline, GST_STATE_NULL);
            gst_object_unref(pipeline);
        }
        for (GstDevice *device : cameras) {
            gst_object_unref(device);
        }
    }

    // Keyframe requests of all viewers come up through the tees; a burst makes one keyframe.
    static GstPadProbeReturn limitKeyframes(GstPad *, GstPadProbeInfo *info, gpointer user)
    {
        GstEvent *event = GST_PAD_PROBE_INFO_EVENT(info);
        if (!event || !gst_video_event_is_force_key_unit(event)) {
            return GST_PAD_PROBE_OK;
        }
        auto *capture = static_cast<Capture *>(user);
        const gint64 now = g_get_monotonic_time();
        gint64 last = capture->lastKeyframe.load();
        if (now - last < kKeyframeIntervalUs ||
            !capture->lastKeyframe.compare_exchange_strong(last, now)) {
            return GST_PAD_PROBE_DROP;
        }
        return GST_PAD_PROBE_OK;
    }

    void requestKeyframe()
    {
        if (GstPad *pad = gst_element_get_static_pad(encoder, "src")) {
            gst_pad_send_event(
                pad, gst_video_event_new_upstream_force_key_unit(GST_CLOCK_TIME_NONE, TRUE, 0));
            gst_object_unref(pad);
        }
    }
};

namespace {

using Capture = GstMeshMedia::Capture;

// Counts the synthetic picture's frames into its overlay, so a viewer sees motion and
// lost frames at a glance.
GstPadProbeReturn countFrame(GstPad *, GstPadProbeInfo *, gpointer overlay)
{
    static std::atomic<quint64> frames{0};
    const QByteArray text = "frame " + QByteArray::number(++frames);
    g_object_set(overlay, "text", text.constData(), nullptr);
    return GST_PAD_PROBE_OK;
}

void link(GstElement *from, GstElement *to)
{
    if (!gst_element_link(from, to)) {
        throw std::runtime_error(std::string("could not link ") + GST_OBJECT_NAME(from) + " to " +
                                 GST_OBJECT_NAME(to));
    }
}

// Adds the elements to the bin and links them in a row.
void chain(GstElement *bin, std::initializer_list<GstElement *> elements)
{
    GstElement *previous = nullptr;
    for (GstElement *element : elements) {
        gst_bin_add(GST_BIN(bin), element);
        if (previous) {
            link(previous, element);
        }
        previous = element;
    }
}

GstElement *capsFilter(GstCaps *caps)
{
    GstElement *filter = make("capsfilter");
    g_object_set(filter, "caps", caps, nullptr);
    gst_caps_unref(caps);
    return filter;
}

GstElement *leakyQueue()
{
    GstElement *queue = make("queue");
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 3u, "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    return queue;
}

GstElement *cameraElement(const CaptureDevices &devices, size_t index)
{
    GstElement *element = gst_device_create_element(devices.cameras.at(index), nullptr);
    if (!element) {
        throw std::runtime_error("the camera could not be opened");
    }
    return element;
}

// Builds and starts the capture pipeline; on a pool thread.
std::shared_ptr<Capture> buildCapture(bool synthetic, GstElement *preview)
{
    auto capture = std::make_shared<Capture>();
    capture->pipeline = newPipeline("live-capture");
    GstElement *pipeline = capture->pipeline;

    GstElement *videoSource = nullptr;
    GstElement *audioSource = nullptr;
    QSize size(640, 360);
    if (synthetic) {
        videoSource = make("videotestsrc");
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
            gst_object_unref(gst_object_ref_sink(videoSource));
            throw std::runtime_error("the microphone could not be opened");
        }
        capture->cameras = devices.takeCameras();
        size = QSize(1280, 720);
    }

    // Video: source → [counter] → convert/scale/rate → raw tee → preview and encoder.
    GstElement *input = make("videoconvert");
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

    GstElement *previewQueue = leakyQueue();
    chain(pipeline, {previewQueue, preview});
    link(rawTee, previewQueue);

    GstElement *encodeQueue = leakyQueue();
    GstElement *encoder = make("vp8enc");
    g_object_set(encoder, "deadline", gint64(1), "cpu-used", 8, "keyframe-max-dist", 60,
                 "lag-in-frames", 0, "threads", 2, "target-bitrate", 1500000, nullptr);
    gst_util_set_object_arg(G_OBJECT(encoder), "error-resilient", "default");
    gst_util_set_object_arg(G_OBJECT(encoder), "end-usage", "cbr");
    GstElement *videoPay = make("rtpvp8pay");
    g_object_set(videoPay, "pt", guint(kVideoPayload), "ssrc", capture->videoSsrc, nullptr);
    gst_util_set_object_arg(G_OBJECT(videoPay), "picture-id-mode", "15-bit");
    GstElement *videoRtpCaps = capsFilter(rtpCaps(true));
    capture->videoTee = make("tee");
    g_object_set(capture->videoTee, "allow-not-linked", TRUE, nullptr);
    chain(pipeline, {encodeQueue, encoder, videoPay, videoRtpCaps, capture->videoTee});
    link(rawTee, encodeQueue);
    capture->encoder = encoder;
    GstPad *encoderSrc = gst_element_get_static_pad(encoder, "src");
    gst_pad_add_probe(encoderSrc, GST_PAD_PROBE_TYPE_EVENT_UPSTREAM, &Capture::limitKeyframes,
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
    chain(pipeline, {audioSource, make("audioconvert"), make("audioresample"), capture->mic,
                     make("audioconvert"), opus, audioPay, audioRtpCaps, capture->audioTee});

    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        throw std::runtime_error("the capture pipeline did not start");
    }
    // A device that cannot open fails while the pipeline goes to PLAYING.
    GstState state = GST_STATE_NULL;
    if (gst_element_get_state(pipeline, &state, nullptr, 5 * GST_SECOND) ==
            GST_STATE_CHANGE_FAILURE ||
        (state != GST_STATE_PLAYING && state != GST_STATE_PAUSED)) {
        throw std::runtime_error("the camera or microphone did not start");
    }
    return capture;
}

// Switches to the next camera upstream of the encoder: no peer notices; on a pool thread.
void nextCamera(Capture &capture)
{
    std::lock_guard guard(capture.lock);
    if (capture.cameras.size() < 2) {
        throw std::runtime_error("there is no other camera");
    }
    const size_t index = (capture.cameraIndex + 1) % capture.cameras.size();
    GstElement *next = gst_device_create_element(capture.cameras[index], nullptr);
    if (!next) {
        throw std::runtime_error("the other camera could not be opened");
    }
    GstElement *old = capture.camera;
    gst_element_set_locked_state(old, TRUE);
    gst_element_set_state(old, GST_STATE_NULL);
    gst_element_unlink(old, capture.cameraInput);
    gst_bin_remove(GST_BIN(capture.pipeline), old);
    gst_bin_add(GST_BIN(capture.pipeline), next);
    if (!gst_element_link(next, capture.cameraInput) || !gst_element_sync_state_with_parent(next)) {
        throw std::runtime_error("the other camera did not start");
    }
    capture.camera = next;
    capture.cameraIndex = index;
    capture.requestKeyframe();
}

GstElement *audioOutput()
{
    // Machines without a sound device (CI) still play the stream, silently.
    if (GstElement *sink = gst_element_factory_make("autoaudiosink", nullptr)) {
        gst_object_ref_sink(sink);
        if (gst_element_set_state(sink, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE) {
            gst_element_set_state(sink, GST_STATE_NULL);
            return sink;
        }
        gst_element_set_state(sink, GST_STATE_NULL);
        gst_object_unref(sink);
    }
    GstElement *sink = make("fakesink");
    g_object_set(sink, "sync", FALSE, nullptr);
    return GST_ELEMENT(gst_object_ref_sink(sink));
}

// Whether the negotiated session sends the track that enters webrtcbin at `pad`.
bool isSending(GstPad *pad)
{
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver) {
        return false;
    }
    GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_NONE;
    g_object_get(transceiver, "current-direction", &direction, nullptr);
    gst_object_unref(transceiver);
    return direction == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY ||
           direction == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
}

} // namespace

// One peer connection on a webrtcbin: in the host's capture pipeline for a sending peer,
// in a pipeline of its own for a receiving one. GStreamer's callbacks reach it through
// `Link`, which forgets it when it goes, so late callbacks are harmless.
class GstMeshPeer : public MeshPeer
{
public:
    GstMeshPeer(const Json &configuration, std::shared_ptr<Capture> capture, bool loopbackOnly);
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
        std::shared_ptr<Capture> capture;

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
    std::shared_ptr<Capture> m_capture; // host only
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

namespace {

// The reply of one webrtcbin promise, finished exactly once.
template <typename Result> struct Reply
{
    QPromise<Result> promise;
    bool done = false;

    Reply() { promise.start(); }
    ~Reply()
    {
        if (!done) {
            fail("the WebRTC stack went away");
        }
    }
    void fail(const char *why)
    {
        done = true;
        promise.setException(std::make_exception_ptr(std::runtime_error(why)));
        promise.finish();
    }
    template <typename Value> void succeed(Value value)
    {
        done = true;
        promise.addResult(std::move(value));
        promise.finish();
    }
    void succeed()
    {
        done = true;
        promise.finish();
    }
};

// The error text of a promise that did not reply with success, or none.
std::optional<std::string> promiseError(GstPromise *promise)
{
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        return std::string("the WebRTC stack did not answer");
    }
    const GstStructure *reply = gst_promise_get_reply(promise);
    if (reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        std::string text = error ? error->message : "the WebRTC stack refused";
        g_clear_error(&error);
        return text;
    }
    return std::nullopt;
}

struct DescribeStep
{
    GstElement *webrtc = nullptr;
    bool offer = true;
    Reply<SessionDescription> reply;
    GstWebRTCSessionDescription *created = nullptr;

    ~DescribeStep()
    {
        if (created) {
            gst_webrtc_session_description_free(created);
        }
        gst_object_unref(webrtc);
    }

    // create-offer/create-answer replied: set the description as local.
    static void onCreated(GstPromise *promise, gpointer user)
    {
        auto *step = static_cast<DescribeStep *>(user);
        if (const auto error = promiseError(promise)) {
            step->reply.fail(error->c_str());
            gst_promise_unref(promise);
            delete step;
            return;
        }
        const GstStructure *reply = gst_promise_get_reply(promise);
        gst_structure_get(reply, step->offer ? "offer" : "answer",
                          GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &step->created, nullptr);
        gst_promise_unref(promise);
        if (!step->created) {
            step->reply.fail("the WebRTC stack made no description");
            delete step;
            return;
        }
        GstPromise *next = gst_promise_new_with_change_func(&DescribeStep::onSet, step, nullptr);
        g_signal_emit_by_name(step->webrtc, "set-local-description", step->created, next);
    }
    static void onSet(GstPromise *promise, gpointer user)
    {
        auto *step = static_cast<DescribeStep *>(user);
        if (const auto error = promiseError(promise)) {
            step->reply.fail(error->c_str());
        } else {
            gchar *text = gst_sdp_message_as_text(step->created->sdp);
            step->reply.succeed(
                SessionDescription{step->offer ? QStringLiteral("offer") : QStringLiteral("answer"),
                                   QString::fromUtf8(text)});
            g_free(text);
        }
        gst_promise_unref(promise);
        delete step;
    }
};

struct RemoteStep
{
    GstElement *webrtc = nullptr;
    Reply<void> reply;

    ~RemoteStep() { gst_object_unref(webrtc); }

    static void onSet(GstPromise *promise, gpointer user)
    {
        auto *step = static_cast<RemoteStep *>(user);
        if (const auto error = promiseError(promise)) {
            step->reply.fail(error->c_str());
        } else {
            step->reply.succeed();
        }
        gst_promise_unref(promise);
        delete step;
    }
};

} // namespace

GstMeshPeer::GstMeshPeer(const Json &configuration, std::shared_ptr<Capture> capture,
                         bool loopbackOnly)
    : m_configuration(configuration), m_capture(std::move(capture)), m_loopbackOnly(loopbackOnly)
{
    m_link->peer = this;
}

QCoro::Task<> GstMeshPeer::prepare()
{
    if (m_closed || m_failed) {
        throw std::runtime_error("the peer connection is not usable");
    }
    if (m_webrtc) {
        co_return;
    }
    MediaFramework &framework = MediaFramework::instance();
    if (!framework.ready()) {
        QPointer<GstMeshPeer> self(this);
        framework.start();
        co_await waitForSignal(&framework, &MediaFramework::readyChanged, [] { return true; });
        if (!self || m_closed) {
            throw std::runtime_error("the peer was closed");
        }
    }
    if (!m_webrtc) {
        build();
    }
    if (m_failed) {
        throw std::runtime_error("the peer connection could not be made");
    }
}

void GstMeshPeer::build()
{
    m_webrtc = gst_element_factory_make("webrtcbin", nullptr);
    if (!m_webrtc) {
        qCWarning(lcLiveMedia) << "webrtcbin is not installed";
        m_failed = true;
        return;
    }
    gst_object_ref_sink(m_webrtc);
    // As a browser's configuration says it; bundling everything on one transport by default.
    const QString bundlePolicy = coerce::str(coerce::member(m_configuration, "bundlePolicy"));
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
    m_link->capture = m_capture;
    const auto connectLinked = [this](const char *signal, GCallback callback) {
        g_signal_connect_data(m_webrtc, signal, callback, new std::shared_ptr<Link>(m_link),
                              &GstMeshPeer::releaseLink, GConnectFlags(0));
    };
    connectLinked("on-ice-candidate", G_CALLBACK(&GstMeshPeer::onIceCandidate));

    connectLinked("notify::connection-state", G_CALLBACK(&GstMeshPeer::onConnectionState));
    if (m_capture) {
        std::lock_guard guard(m_capture->lock);
        gst_bin_add(GST_BIN(m_capture->pipeline), m_webrtc); // the bin takes a reference
        // Playing before packets come: a pad that is still flushing would stop the queue.
        gst_element_sync_state_with_parent(m_webrtc);
        // Audio first, then video, as the mesh's offers list them.
        sendTo(m_capture->audioTee, false);
        sendTo(m_capture->videoTee, true);
    } else {
        // The jitter buffer's default 200 ms would be most of the delay a viewer sees.
        g_object_set(m_webrtc, "latency", guint(kViewerLatencyMs), nullptr);
        // Without lip sync each track plays as it comes: a relay's own sender reports can
        // hold the picture back by tens of milliseconds to line it up with the sound.
        if (coerce::member(m_configuration, "lipSync") == Json(false)) {
            if (GstElement *rtpbin = gst_bin_get_by_name(GST_BIN(m_webrtc), "rtpbin")) {
                g_object_set(rtpbin, "max-ts-offset", gint64(1), nullptr); // 0 means no limit
                gst_object_unref(rtpbin);
            }
        }
        connectLinked("pad-added", G_CALLBACK(&GstMeshPeer::onIncomingPad));
        m_pipeline = newPipeline("live-peer");
        gst_bin_add(GST_BIN(m_pipeline), m_webrtc);
        if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
            m_failed = true;
        }
    }
}

// One track to this peer: tee → queue → webrtcbin, sending only.
void GstMeshPeer::sendTo(GstElement *tee, bool video)
{
    GstElement *queue = gst_element_factory_make("queue", nullptr);
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-time", guint64(GST_SECOND),
                 "max-size-buffers", 0u, "max-size-bytes", 0u, "silent", TRUE, nullptr);
    gst_bin_add(GST_BIN(m_capture->pipeline), GST_ELEMENT(gst_object_ref(queue)));
    m_queues.push_back(queue);
    GstPad *queueSink = gst_element_get_static_pad(queue, "sink");
    GstPad *queueSrc = gst_element_get_static_pad(queue, "src");
    GstPad *teePad = gst_element_request_pad_simple(tee, "src_%u");
    GstPad *webrtcPad = gst_element_request_pad_simple(m_webrtc, "sink_%u");
    if (!teePad || !webrtcPad || gst_pad_link(queueSrc, webrtcPad) != GST_PAD_LINK_OK) {
        m_failed = true;
    } else {
        GstWebRTCRTPTransceiver *transceiver = nullptr;
        g_object_get(webrtcPad, "transceiver", &transceiver, nullptr);
        if (transceiver) {
            GstCaps *caps = rtpCaps(video);
            gst_caps_set_simple(caps, "ssrc", G_TYPE_UINT,
                                video ? m_capture->videoSsrc : m_capture->audioSsrc, nullptr);
            g_object_set(transceiver, "direction", GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY,
                         "codec-preferences", caps, nullptr);
            gst_caps_unref(caps);
            gst_object_unref(transceiver);
        }
        gst_element_sync_state_with_parent(queue);
        if (gst_pad_link(teePad, queueSink) != GST_PAD_LINK_OK) {
            m_failed = true;
        }
        m_branches.emplace_back(GST_ELEMENT(gst_object_ref(tee)), teePad);
        teePad = nullptr;
    }
    if (teePad) {
        gst_element_release_request_pad(tee, teePad);
        gst_object_unref(teePad);
    }
    if (webrtcPad) {
        m_sinkPads.push_back(webrtcPad);
    }
    gst_object_unref(queueSink);
    gst_object_unref(queueSrc);
}

GstMeshPeer::~GstMeshPeer()
{
    close();
}

void GstMeshPeer::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    {
        std::lock_guard guard(m_link->lock);
        m_link->peer = nullptr;
    }
    for (GObject *channel : std::exchange(m_channels, {})) {
        g_object_unref(channel);
    }
    if (!m_webrtc) {
        releaseCapture();
        return;
    }
    std::vector<GstElement *> release;
    if (m_capture) {
        std::lock_guard guard(m_capture->lock);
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
        for (GstElement *queue : m_queues) {
            if (queue) {
                gst_bin_remove(GST_BIN(m_capture->pipeline), queue);
                release.push_back(queue);
            }
        }
    } else {
        release.push_back(m_pipeline);
        gst_object_unref(m_webrtc);
    }
    m_queues.clear();
    m_webrtc = nullptr;
    m_pipeline = nullptr;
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
    co_await setRemoteDescription(std::move(remote));
    if (!self || m_closed) {
        throw std::runtime_error("the peer was closed");
    }
    co_return co_await describeLocally(false);
}

bool GstMeshPeer::tracksHaveCaps() const
{
    return std::all_of(m_sinkPads.begin(), m_sinkPads.end(),
                       [](GstPad *pad) { return gst_pad_has_current_caps(pad); });
}

void GstMeshPeer::createDataChannel(const QString &label, bool ordered)
{
    m_channelsToMake.emplace_back(label, ordered);
}

QCoro::Task<SessionDescription> GstMeshPeer::describeLocally(bool offer)
{
    co_await prepare();
    QPointer<GstMeshPeer> self(this);
    for (const auto &[label, ordered] : std::exchange(m_channelsToMake, {})) {
        GstStructure *options =
            gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, gboolean(ordered), nullptr);
        if (!ordered) {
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
    auto *step = new DescribeStep;
    step->webrtc = GST_ELEMENT(gst_object_ref(m_webrtc));
    step->offer = offer;
    QFuture<SessionDescription> future = step->reply.promise.future();
    GstPromise *promise = gst_promise_new_with_change_func(&DescribeStep::onCreated, step, nullptr);
    g_signal_emit_by_name(m_webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    const SessionDescription description = co_await future;
    qCDebug(lcLiveMedia).noquote() << description.type << description.sdp;
    if (self) {
        m_mids = midsOf(description.sdp);
        // After the caller has sent the description: a candidate must not overtake it.
        QMetaObject::invokeMethod(this, &GstMeshPeer::handOutCandidates, Qt::QueuedConnection);
    }
    co_return description;
}

void GstMeshPeer::handOutCandidates()
{
    m_localHandedOut = true;
    for (const IceCandidate &candidate : std::exchange(m_localCandidates, {})) {
        Q_EMIT localCandidate(withMid(candidate));
    }
}

// webrtcbin names a candidate's media line by index only; browsers look for its mid too.
IceCandidate GstMeshPeer::withMid(IceCandidate candidate) const
{
    const int index = candidate.sdpMLineIndex.value_or(-1);
    if (index >= 0 && index < m_mids.size() && !m_mids.at(index).isEmpty()) {
        candidate.sdpMid = m_mids.at(index);
    }
    return candidate;
}

QCoro::Task<> GstMeshPeer::setRemoteDescription(SessionDescription remote)
{
    co_await prepare();
    GstSDPMessage *sdp = nullptr;
    gst_sdp_message_new(&sdp);
    const QByteArray text = remote.sdp.toUtf8();
    if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8 *>(text.constData()),
                                     guint(text.size()), sdp) != GST_SDP_OK) {
        gst_sdp_message_free(sdp);
        throw std::runtime_error("the session description does not parse");
    }
    const bool isOffer = remote.type == QLatin1String("offer");
    if (!isOffer && remote.type != QLatin1String("answer")) {
        gst_sdp_message_free(sdp);
        throw std::runtime_error("the session description is neither offer nor answer");
    }
    GstWebRTCSessionDescription *description = gst_webrtc_session_description_new(
        isOffer ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
    auto *step = new RemoteStep;
    step->webrtc = GST_ELEMENT(gst_object_ref(m_webrtc));
    QFuture<void> future = step->reply.promise.future();
    GstPromise *promise = gst_promise_new_with_change_func(&RemoteStep::onSet, step, nullptr);
    g_signal_emit_by_name(m_webrtc, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
    QPointer<GstMeshPeer> self(this);
    co_await future;
    if (self && !m_closed) {
        m_remoteSet = true;
        for (const IceCandidate &candidate : std::exchange(m_remoteCandidates, {})) {
            addIceCandidate(candidate);
        }
    }
}

void GstMeshPeer::addIceCandidate(const IceCandidate &candidate)
{
    if (m_closed || candidate.candidate.isEmpty()) {
        return;
    }
    if (!m_remoteSet || !m_webrtc) {
        m_remoteCandidates.push_back(candidate);
        return;
    }
    const guint index = guint(std::max(0, candidate.sdpMLineIndex.value_or(0)));
    g_signal_emit_by_name(m_webrtc, "add-ice-candidate", index,
                          candidate.candidate.toUtf8().constData());
}

void GstMeshPeer::releaseLink(gpointer user, GClosure *)
{
    delete static_cast<std::shared_ptr<Link> *>(user);
}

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
    GstWebRTCPeerConnectionState state = GST_WEBRTC_PEER_CONNECTION_STATE_NEW;
    g_object_get(webrtc, "connection-state", &state, nullptr);
    const auto &link = *static_cast<std::shared_ptr<Link> *>(user);
    qCDebug(lcLiveMedia) << (link->capture ? "sending" : "receiving") << "peer" << webrtc
                         << "connection state" << int(state);
    if (state == GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED && link->capture) {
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
    if (m_closed || !m_capture || m_failed || m_queues.size() != m_branches.size() ||
        m_queues.size() != m_sinkPads.size()) {
        return;
    }
    std::vector<GstElement *> release;
    {
        std::lock_guard guard(m_capture->lock);
        for (size_t i = 0; i < m_queues.size(); ++i) {
            if (!m_queues[i] || !isSending(m_sinkPads[i])) {
                continue;
            }
            GstPad *teePad = m_branches[i].second;
            GstPad *queueSink = gst_element_get_static_pad(m_queues[i], "sink");
            GstPad *queueSrc = gst_element_get_static_pad(m_queues[i], "src");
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
            gst_bin_remove(GST_BIN(m_capture->pipeline), m_queues[i]);
            release.push_back(std::exchange(m_queues[i], nullptr));
        }
    }
    releaseLater(std::move(release));
    m_capture->requestKeyframe();
}

void GstMeshPeer::onIncomingPad(GstElement *webrtc, GstPad *pad, gpointer user)
{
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
    GstElement *decodebin = gst_element_factory_make("decodebin", nullptr);
    if (!decodebin) {
        return;
    }
    g_signal_connect_data(decodebin, "pad-added", G_CALLBACK(&GstMeshPeer::onDecodedPad),
                          new std::shared_ptr<Link>(*static_cast<std::shared_ptr<Link> *>(user)),
                          &GstMeshPeer::releaseLink, GConnectFlags(0));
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
        for (size_t i = 1; i < elements.size(); ++i) {
            link(elements[i - 1], elements[i]);
        }
        if (!video) {
            gst_object_unref(elements.back()); // audioOutput's own reference; the bin holds one
        }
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

GstMeshMedia::GstMeshMedia(GstMeshMediaOptions options, QObject *parent)
    : MeshMedia(parent), m_options(options)
{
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
    if (m_shown && m_shown != shown) {
        m_shown->setVideoSink(nullptr);
    }
    m_shown = shown;
    if (shown) {
        shown->setVideoSink(m_sink);
    }
}

std::unique_ptr<MeshPeer> GstMeshMedia::createPeer(const Json &configuration, bool sending)
{
    return std::make_unique<GstMeshPeer>(configuration, sending ? m_capture : nullptr,
                                         m_options.loopbackOnly);
}

QCoro::Task<> GstMeshMedia::openCapture()
{
    QPointer<GstMeshMedia> self(this);
    MediaFramework &framework = MediaFramework::instance();
    if (!framework.ready()) {
        framework.start();
        co_await waitForSignal(&framework, &MediaFramework::readyChanged, [] { return true; });
    }
    if (!self) {
        throw std::runtime_error("the media was closed");
    }
    if (m_capture) {
        co_return;
    }
    GstElement *preview = m_local.makeAppsink();
    if (!preview) {
        throw std::runtime_error("GStreamer's appsink is missing");
    }
    gst_object_ref_sink(preview);
    const bool synthetic = m_options.synthetic;
    std::shared_ptr<Capture> capture = co_await offThread([synthetic, preview] {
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
        QThreadPool::globalInstance()->start([capture]() mutable { capture.reset(); });
        throw std::runtime_error("the media was closed");
    }
    m_capture = std::move(capture);
    setMicEnabled(m_micEnabled);
}

QCoro::Task<> GstMeshMedia::switchCamera()
{
    if (!m_capture || m_switching) {
        throw std::runtime_error("no camera to switch");
    }
    m_switching = true;
    QPointer<GstMeshMedia> self(this);
    std::shared_ptr<Capture> capture = m_capture;
    try {
        co_await offThread([capture] { nextCamera(*capture); });
    } catch (...) {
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
    route(gstPeer ? &gstPeer->frames() : nullptr);
}

void GstMeshMedia::clearRenderer()
{
    route(nullptr);
}

} // namespace videos
