#include "gst_webrtc.h"

#include "api/coerce.h"

#include <QPromise>
#include <QUrl>
#include <gst/sdp/sdp.h>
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

QFuture<SessionDescription> describeLocally(GstElement *webrtc, bool offer)
{
    auto *step = new DescribeStep;
    step->webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    step->offer = offer;
    QFuture<SessionDescription> future = step->reply.promise.future();
    GstPromise *promise = gst_promise_new_with_change_func(&DescribeStep::onCreated, step, nullptr);
    g_signal_emit_by_name(webrtc, offer ? "create-offer" : "create-answer", nullptr, promise);
    return future;
}

QFuture<void> setRemoteDescription(GstElement *webrtc, GstWebRTCSessionDescription *description)
{
    auto *step = new RemoteStep;
    step->webrtc = GST_ELEMENT(gst_object_ref(webrtc));
    QFuture<void> future = step->reply.promise.future();
    GstPromise *promise = gst_promise_new_with_change_func(&RemoteStep::onSet, step, nullptr);
    g_signal_emit_by_name(webrtc, "set-remote-description", description, promise);
    gst_webrtc_session_description_free(description);
    return future;
}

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

} // namespace videos::gst
