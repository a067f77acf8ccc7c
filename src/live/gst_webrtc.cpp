/*
 * Turns webrtcbin's promise-based signals into QFutures, and turns a browser's ICE configuration
 * and SDP into what webrtcbin takes. Each asynchronous call builds a step object held by a
 * shared_ptr. Every GstPromise it creates carries its own heap copy of that pointer, which the
 * promise's destroy notify deletes. So the step, and its reference to webrtcbin, lives until the
 * last of its promises is freed. The step's Reply settles the QFuture once: on success, on an
 * error reply, or from its destructor if no callback settled it.
 */
#include "gst_webrtc.h"

#include "api/coerce.h"
#include "live/gst_pipeline.h"

#include <QPromise>
#include <QUrl>
#include <gst/sdp/sdp.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace videos::gst {

namespace {

// The reply of one webrtcbin promise, finished exactly once.
template <typename Result> struct Reply
{
    QPromise<Result> promise;
    bool done = false;

    // Started at construction, so the future handed out is running before any callback can add a
    // result or an exception.
    Reply() { promise.start(); }
    ~Reply()
    {
        // Reached when the last promise is freed without a callback having settled the reply, so
        // whoever awaits the future gets an exception instead of waiting forever.
        if (!done) {
            fail("the WebRTC stack went away");
        }
    }
    void fail(const char *why)
    {
        // Each outcome sets done before finishing, so the destructor leaves an already settled
        // promise alone.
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
    // Any result other than REPLIED, such as interrupted or expired, counts as no answer.
    if (gst_promise_wait(promise) != GST_PROMISE_RESULT_REPLIED) {
        return std::string("the WebRTC stack did not answer");
    }
    const GstStructure *reply = gst_promise_get_reply(promise);
    // webrtcbin reports a refusal as an "error" field holding a GError. A reply without a
    // structure, or without that field, counts as success.
    if (reply && gst_structure_has_field(reply, "error")) {
        GError *error = nullptr;
        gst_structure_get(reply, "error", G_TYPE_ERROR, &error, nullptr);
        std::string text = error ? error->message : "the WebRTC stack refused";
        g_clear_error(&error);
        return text;
    }
    return std::nullopt;
}

// A step's promises share it; it goes (and its reply fails, if still open) with the last
// of them. webrtcbin may drop a promise unanswered when it closes: the step, and the
// reference to webrtcbin it holds, must not outlive that.
template <typename Step>
GstPromise *promiseFor(const std::shared_ptr<Step> &step, GstPromiseChangeFunc changed)
{
    // The heap-allocated shared_ptr copy is the promise's user data. The destroy notify deletes it
    // when the promise is freed, dropping that promise's share of the step.
    return gst_promise_new_with_change_func(
        changed, new std::shared_ptr<Step>(step),
        [](gpointer user) { delete static_cast<std::shared_ptr<Step> *>(user); });
}

// Hands the promise to webrtcbin, which keeps its own reference while it works.
void emitWithPromise(GstElement *webrtc, const char *signal, gpointer argument, GstPromise *promise)
{
    g_signal_emit_by_name(webrtc, signal, argument, promise);
    // Drops only this function's reference, so webrtcbin's own reference decides when the promise
    // is freed.
    gst_promise_unref(promise);
}

template <typename Step> Step &stepOf(gpointer user)
{
    // Dereferences twice: the user data to the shared_ptr, then the shared_ptr to the step.
    return **static_cast<std::shared_ptr<Step> *>(user);
}

struct DescribeStep
{
    GstElement *webrtc = nullptr;
    bool offer = true;
    Reply<SessionDescription> reply;
    // Owned by the step and freed in its destructor. It must outlive set-local-description,
    // because onSet reads its SDP afterwards.
    GstWebRTCSessionDescription *created = nullptr;
    // Weak, so onCreated can give the second promise a share of the step without the step owning
    // itself and never being freed.
    std::weak_ptr<DescribeStep> self;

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
        auto &step = stepOf<DescribeStep>(user);
        if (const auto error = promiseError(promise)) {
            step.reply.fail(error->c_str());
            return;
        }
        const GstStructure *reply = gst_promise_get_reply(promise);
        // The boxed copy written into created belongs to the step. Its key is "offer" or "answer"
        // to match the signal that was emitted.
        gst_structure_get(reply, step.offer ? "offer" : "answer",
                          GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &step.created, nullptr);
        if (!step.created) {
            step.reply.fail("the WebRTC stack made no description");
            return;
        }
        // lock() cannot come back empty here: the promise whose callback is running still holds a
        // shared_ptr to this step.
        emitWithPromise(step.webrtc, "set-local-description", step.created,
                        promiseFor(step.self.lock(), &DescribeStep::onSet));
    }
    static void onSet(GstPromise *promise, gpointer user)
    {
        auto &step = stepOf<DescribeStep>(user);
        if (const auto error = promiseError(promise)) {
            step.reply.fail(error->c_str());
            return;
        }
        // The text is allocated by the SDP library, copied into a QString, then released with
        // g_free.
        gchar *text = gst_sdp_message_as_text(step.created->sdp);
        step.reply.succeed(
            SessionDescription{step.offer ? QStringLiteral("offer") : QStringLiteral("answer"),
                               QString::fromUtf8(text)});
        g_free(text);
    }
};

struct RemoteStep
{
    GstElement *webrtc = nullptr;
    Reply<void> reply;

    ~RemoteStep() { gst_object_unref(webrtc); }

    static void onSet(GstPromise *promise, gpointer user)
    {
        auto &step = stepOf<RemoteStep>(user);
        if (const auto error = promiseError(promise)) {
            step.reply.fail(error->c_str());
        } else {
            // A void reply only finishes; there is no value to add.
            step.reply.succeed();
        }
    }
};

} // namespace

QFuture<SessionDescription> describeLocally(GstElement *webrtc, bool offer)
{
    auto step = std::make_shared<DescribeStep>();
    // The step holds its own reference to webrtcbin, released in its destructor, so the element
    // stays alive while any promise can still call back.
    step->webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    step->offer = offer;
    // Set before the emit, because onCreated may run on webrtcbin's thread as soon as the signal
    // is handled.
    step->self = step;
    QFuture<SessionDescription> future = step->reply.promise.future();
    emitWithPromise(webrtc, offer ? "create-offer" : "create-answer", nullptr,
                    promiseFor(step, &DescribeStep::onCreated));
    return future;
}

QFuture<void> setRemoteDescription(GstElement *webrtc, GstWebRTCSessionDescription *description)
{
    auto step = std::make_shared<RemoteStep>();
    step->webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    QFuture<void> future = step->reply.promise.future();
    emitWithPromise(webrtc, "set-remote-description", description,
                    promiseFor(step, &RemoteStep::onSet));
    // The description belongs to this function, and it is freed only once the emit has returned.
    gst_webrtc_session_description_free(description);
    return future;
}

WebrtcIceServers webrtcIceServers(const Json &configuration)
{
    WebrtcIceServers found;
    const Json &servers = coerce::member(configuration, "iceServers");
    // A missing or non-array "iceServers" yields an empty result, so applyIceServers sets nothing.
    if (!servers.is_array()) {
        return found;
    }
    for (const Json &server : servers) {
        const Json &urls = coerce::member(server, "urls");
        QStringList list;
        // "urls" may be one string or an array of them; anything else gives this server no
        // addresses.
        if (urls.is_string()) {
            list << coerce::str(urls);
        } else if (urls.is_array()) {
            for (const Json &url : urls) {
                list << coerce::str(url);
            }
        }
        // The username and credential of a server apply to every URL it lists.
        const QString user = coerce::str(coerce::member(server, "username"));
        const QString password = coerce::str(coerce::member(server, "credential"));
        for (const QString &url : std::as_const(list)) {
            const qsizetype colon = url.indexOf(QLatin1Char(':'));
            // Skips entries with no colon, or with nothing before it, since they have no scheme.
            if (colon <= 0) {
                continue;
            }
            const QString scheme = url.left(colon).toLower();
            QString rest = url.mid(colon + 1);
            if (rest.startsWith(QLatin1String("//"))) {
                rest = rest.mid(2);
            }
            if (scheme == QLatin1String("stun") && found.stun.isEmpty()) {
                found.stun = QStringLiteral("stun://") + rest;
            } else if (scheme == QLatin1String("turn") || scheme == QLatin1String("turns")) {
                // The query stays: "?transport=tcp" is what reaches a relay through a
                // network that blocks UDP.
                const QString credentials =
                    QString::fromLatin1(QUrl::toPercentEncoding(user)) + QLatin1Char(':') +
                    QString::fromLatin1(QUrl::toPercentEncoding(password)) + QLatin1Char('@');
                found.turn << scheme + QStringLiteral("://") + credentials + rest;
            }
        }
    }
    return found;
}

void applyIceServers(GstElement *webrtc, const Json &configuration)
{
    const WebrtcIceServers servers = webrtcIceServers(configuration);
    if (!servers.stun.isEmpty()) {
        g_object_set(webrtc, "stun-server", servers.stun.toUtf8().constData(), nullptr);
    }
    for (const QString &turn : servers.turn) {
        gboolean added = FALSE;
        // The signal's boolean return is written to added. It is checked per server, so one
        // refusal does not stop the rest.
        g_signal_emit_by_name(webrtc, "add-turn-server", turn.toUtf8().constData(), &added);
        if (!added) {
            // The URL is left out of the log because it carries the credentials.
            qCWarning(lcLiveMedia) << "webrtcbin refused a TURN server"; // not its secret
        }
    }
}

void offerRetransmission(GstWebRTCRTPTransceiver *transceiver)
{
    // The property is looked up first, so a transceiver class without do-nack is left as it is.
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(transceiver), "do-nack")) {
        g_object_set(transceiver, "do-nack", TRUE, nullptr);
    }
}

QStringList midsOf(const QString &sdp)
{
    QStringList mids;
    // Splitting on '\n' and trimming also drops a trailing '\r' from CRLF text. For example,
    // "m=audio…\na=mid:0\nm=video…" gives ["0", ""].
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

bool isSending(GstPad *pad)
{
    GstWebRTCRTPTransceiver *transceiver = nullptr;
    // The object property comes back with a new reference, released at 335. A pad with no
    // transceiver is treated as not sending.
    g_object_get(pad, "transceiver", &transceiver, nullptr);
    if (!transceiver) {
        return false;
    }
    GstWebRTCRTPTransceiverDirection direction = GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_NONE;
    g_object_get(transceiver, "current-direction", &direction, nullptr);
    gst_object_unref(transceiver);
    // Only sendonly and sendrecv count. Before negotiation the current direction is not one of
    // them, so the answer is false.
    return direction == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDONLY ||
           direction == GST_WEBRTC_RTP_TRANSCEIVER_DIRECTION_SENDRECV;
}

} // namespace videos::gst
