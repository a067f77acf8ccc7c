/*
 * Plays one URL through a GStreamer playbin whose video goes to an AppsinkBridge and from there to
 * the view. Pipeline state is read on the Qt thread by poll. poll drains the bus through
 * handleMessages, which handles opening, errors, the end and buffering. It then refreshes the
 * times and emits changed when the cached value moved or a setter marked it dirty. poll runs from
 * a 100 ms timer and also rides on arriving frames. Opening is the first ASYNC_DONE after the
 * switch to PAUSED. play and pause only record the wish, and applyTarget turns it into PLAYING
 * once buffering is complete.
 */
#include "gst_media.h"

#include "media/media_framework.h"
#include "media/video_sink.h"

#include <QLoggingCategory>
#include <QPointer>
#include <algorithm>
#include <gst/gst.h>
#include <utility>

Q_LOGGING_CATEGORY(lcMedia, "videos.media", QtInfoMsg)

namespace videos {

namespace {

constexpr int kPollMs = 100;

qint64 toMs(gint64 ns)
{
    // Negative times read as 0; GST_MSECOND is a million nanoseconds, so 1500000000 ns gives 1500.
    return ns < 0 ? 0 : ns / GST_MSECOND;
}

// playbin makes the source only once it knows the URI's scheme; an http source takes the
// manual proxy here, and other sources (files) have no such property.
void setSourceProxy(GstElement *, GstElement *source, gpointer uri)
{
    if (g_object_class_find_property(G_OBJECT_GET_CLASS(source), "proxy")) {
        g_object_set(source, "proxy", static_cast<const char *>(uri), nullptr);
    }
}

} // namespace

struct GstMedia::Pipeline
{
    GstElement *playbin = nullptr;
    GstBus *bus = nullptr;
};

GstMedia::GstMedia(const QUrl &url, QObject *parent)
    : MediaInstance(parent), d(std::make_unique<Pipeline>()), m_url(url)
{
    connect(&m_frames, &AppsinkBridge::frameArrived, this, [this] {
        m_value.aspectRatio = m_frames.lastFrame().aspectRatio();
        // While pictures come, the poll rides on one of them: the clock and the bar then
        // change in the picture's own redraw, not in a redraw of their own between two.
        if (m_sincePoll.isValid() && m_sincePoll.elapsed() >= kPollMs - kPollMs / 4) {
            poll();
        }
    });
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &GstMedia::poll);
}

void GstMedia::buildPipeline()
{
    d->playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *appsink = m_frames.makeAppsink();
    if (!d->playbin || !appsink) {
        if (appsink) {
            // ref_sink then unref frees the still-floating appsink that playbin never took.
            gst_object_unref(gst_object_ref_sink(appsink));
        }
        return; // initialize() reports it
    }
    // Sinking playbin's floating reference leaves one reference that the destructor's unref drops.
    gst_object_ref_sink(d->playbin);
    // playbin takes the appsink's floating reference.
    g_object_set(d->playbin, "uri", m_url.toString(QUrl::FullyEncoded).toUtf8().constData(),
                 "video-sink", appsink, nullptr);
    // Keeps the pitch at other speeds, where the plugin is installed.
    if (GstElement *tempo = gst_element_factory_make("scaletempo", nullptr)) {
        g_object_set(d->playbin, "audio-filter", tempo, nullptr);
    }
    const QByteArray proxy = MediaFramework::instance().proxyUri().toUtf8();
    if (!proxy.isEmpty()) {
        // The proxy text is copied for the handler and freed by the closure's destroy notify.
        g_signal_connect_data(
            d->playbin, "source-setup", G_CALLBACK(setSourceProxy), g_strdup(proxy.constData()),
            [](gpointer uri, GClosure *) { g_free(uri); }, GConnectFlags(0));
    }
    d->bus = gst_element_get_bus(d->playbin);
}

GstMedia::~GstMedia()
{
    m_poll.stop();
    if (d->playbin) {
        // Joins the streaming threads: no callback runs after this.
        gst_element_set_state(d->playbin, GST_STATE_NULL);
        gst_object_unref(d->bus);
        gst_object_unref(d->playbin);
    }
}

void GstMedia::initialize()
{
    MediaFramework &framework = MediaFramework::instance();
    if (!framework.ready()) {
        // Opening stays pending, without blocking the window, until GStreamer is up.
        framework.start();
        // Single-shot, so initialize runs again once, the next time readyChanged fires.
        connect(&framework, &MediaFramework::readyChanged, this, &GstMedia::initialize,
                Qt::SingleShotConnection);
        return;
    }
    buildPipeline();
    // The poll starts even when building failed, so openFailed comes from the poll rather than
    // from inside initialize.
    m_poll.start();
    if (!d->playbin) {
        fail(QStringLiteral("GStreamer's playbin or appsink is not installed"));
        return;
    }
    if (gst_element_set_state(d->playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        fail(QStringLiteral("the media could not be opened"));
    }
}

// Reported from the next poll, never from inside the caller's own call.
void GstMedia::fail(const QString &reason)
{
    // Before opening, an error ends the open and poll emits openFailed; after opening it only
    // shows up as the value's error, seen on changed.
    if (!m_opened) {
        m_failed = true;
    }
    m_value.error = reason;
}

void GstMedia::play()
{
    // Playing after the end starts over from 0.
    if (m_ended) {
        m_ended = false;
        seek(0);
    }
    m_wantPlaying = true;
    m_value.playing = true;
    m_dirty = true;
    applyTarget();
}

void GstMedia::pause()
{
    m_wantPlaying = false;
    m_value.playing = false;
    m_dirty = true;
    applyTarget();
}

void GstMedia::applyTarget()
{
    if (d->playbin && m_opened) {
        // The pipeline stays PAUSED while buffering is below 100 percent, even when playing is
        // wanted; each BUFFERING message re-runs this.
        const bool run = m_wantPlaying && m_bufferPercent >= 100;
        gst_element_set_state(d->playbin, run ? GST_STATE_PLAYING : GST_STATE_PAUSED);
    }
}

void GstMedia::seek(qint64 positionMs)
{
    if (!d->playbin || !m_opened) {
        return;
    }
    m_ended = false;
    const auto flags = GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE);
    // Every seek carries the current rate, which is how setRate takes effect; the cached position
    // moves at once only when the seek is accepted.
    if (gst_element_seek(d->playbin, m_rate, GST_FORMAT_TIME, flags, GST_SEEK_TYPE_SET,
                         gint64(positionMs) * GST_MSECOND, GST_SEEK_TYPE_NONE,
                         GST_CLOCK_TIME_NONE)) {
        m_value.position = positionMs;
        m_dirty = true;
    }
}

void GstMedia::setVolume(double volume)
{
    m_value.volume = std::clamp(volume, 0.0, 1.0);
    m_dirty = true;
    if (d->playbin) {
        g_object_set(d->playbin, "volume", m_value.volume, nullptr);
    }
}

void GstMedia::setRate(double rate)
{
    m_rate = rate;
    seek(m_value.position);
}

void GstMedia::setVideoSink(VideoSink *sink)
{
    m_frames.setVideoSink(sink);
}

void GstMedia::poll()
{
    // The timer only covers the times without pictures (paused, audio, stalled).
    m_sincePoll.start();
    // Restarting the running timer pushes its next tick a full interval past this poll, whichever
    // path called it.
    if (m_poll.isActive()) {
        m_poll.start();
    }
    // A slot on opened may delete this object, hence the guard around handleMessages.
    QPointer<GstMedia> alive(this);
    const MediaValue before = m_value;
    handleMessages();
    if (!alive) {
        return;
    }
    if (m_failed) {
        m_poll.stop();
        Q_EMIT openFailed(m_value.error);
        return;
    }
    if (!m_opened) {
        return;
    }
    refreshTimes();
    // m_dirty forces changed for setter calls that leave every field equal, such as pressing play
    // while already playing.
    const bool same = before.position == m_value.position && before.duration == m_value.duration &&
                      before.bufferedEnd == m_value.bufferedEnd &&
                      before.aspectRatio == m_value.aspectRatio &&
                      before.playing == m_value.playing && before.buffering == m_value.buffering &&
                      before.volume == m_value.volume && before.error == m_value.error;
    if (!same || m_dirty) {
        m_dirty = false;
        Q_EMIT changed();
    }
}

void GstMedia::handleMessages()
{
    if (!d->bus) {
        return; // no pipeline: fail() has said why
    }
    while (GstMessage *message = gst_bus_pop(d->bus)) {
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError *error = nullptr;
            gchar *debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            qCInfo(lcMedia) << "playback error:" << (error ? error->message : "")
                            << (debug ? debug : "");
            fail(QString::fromUtf8(error ? error->message : "playback error"));
            g_clear_error(&error);
            g_free(debug);
            break;
        }
        case GST_MESSAGE_ASYNC_DONE:
            if (!m_opened && !m_failed) {
                m_opened = true;
                refreshTimes();
                // The message is released before emitting and the loop continues, which skips the
                // unref at the bottom; if the object was deleted it returns at once.
                gst_message_unref(message);
                QPointer<GstMedia> alive(this);
                Q_EMIT opened();
                if (!alive) {
                    return;
                }
                continue;
            }
            break;
        case GST_MESSAGE_EOS:
            // The end clears the wish to play, so the pipeline rests PAUSED, and refreshTimes pins
            // the position to the duration.
            m_ended = true;
            m_wantPlaying = false;
            m_value.playing = false;
            applyTarget();
            break;
        case GST_MESSAGE_BUFFERING: {
            gint percent = 100;
            gst_message_parse_buffering(message, &percent);
            m_bufferPercent = percent;
            m_value.buffering = percent < 100;
            applyTarget();
            break;
        }
        default:
            break;
        }
        gst_message_unref(message);
    }
}

void GstMedia::refreshTimes()
{
    gint64 value = 0;
    if (gst_element_query_duration(d->playbin, GST_FORMAT_TIME, &value)) {
        m_value.duration = toMs(value);
    }
    if (m_ended) {
        m_value.position = m_value.duration;
    } else if (gst_element_query_position(d->playbin, GST_FORMAT_TIME, &value)) {
        m_value.position = toMs(value);
    }
    // bufferedEnd falls back to the position when the query fails or gives no stop.
    qint64 buffered = m_value.position;
    GstQuery *query = gst_query_new_buffering(GST_FORMAT_PERCENT);
    if (gst_element_query(d->playbin, query)) {
        GstFormat format = GST_FORMAT_PERCENT;
        gint64 start = 0;
        gint64 stop = 0;
        gst_query_parse_buffering_range(query, &format, &start, &stop, nullptr);
        if (format == GST_FORMAT_PERCENT && stop > 0) {
            // The stop is in GST_FORMAT_PERCENT_MAX units, a million for the whole; in a 600000 ms
            // file, stop 500000 gives 300000 ms.
            buffered = m_value.duration * stop / GST_FORMAT_PERCENT_MAX;
        }
    }
    gst_query_unref(query);
    // The clamp keeps the buffered end between the position and the larger of duration and
    // position, so it never trails the playhead.
    m_value.bufferedEnd =
        std::clamp(buffered, m_value.position, std::max(m_value.duration, m_value.position));
}

} // namespace videos
