/*
 * Small helpers for the live GStreamer code: a log category, a bus handler that logs and drops
 * messages, stopping and freeing elements on a pool thread, fixed VP8 and Opus RTP caps, element
 * creation and linking that throw on failure, ready-made capsfilter and leaky queue elements,
 * pipeline creation and an audio sink with a silent fallback. Elements from make() come back
 * floating, while newPipeline and audioOutput hand back a reference the caller owns.
 */
#include "gst_pipeline.h"

#include <stdexcept>
#include <string>

// Messages below info, including the debug output of the peers, are hidden unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcLiveMedia, "videos.live.media", QtInfoMsg)

namespace videos::gst {

namespace {

// Nobody waits on these pipelines' buses: their errors and warnings go to the log. A
// dropped message is the handler's to free; each one holds its element, so one kept would
// keep a closed peer's webrtcbin, with its sockets and ICE threads, for good.
GstBusSyncReply logMessage(GstBus *, GstMessage *message, gpointer)
{
    // Runs on whichever thread posts the message; only errors and warnings are logged.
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
    // Every message is unreffed and dropped, so none is ever queued on the bus.
    gst_message_unref(message);
    return GST_BUS_DROP;
}

} // namespace

void releaseLater(std::vector<GstElement *> elements)
{
    if (elements.empty()) {
        return;
    }
    // Stopping an element can wait for its streaming threads to end, so the elements are stopped
    // in the given order on a pool thread. The vector is captured by copy.
    QThreadPool::globalInstance()->start([elements] {
        for (GstElement *element : elements) {
            gst_element_set_state(element, GST_STATE_NULL);
            gst_object_unref(element);
        }
    });
}

GstCaps *rtpCaps(bool video)
{
    // The caller owns the returned caps.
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
        // The exception names the missing factory.
        throw std::runtime_error(std::string("GStreamer element missing: ") + factory);
    }
    return element;
}

void link(GstElement *from, GstElement *to)
{
    if (!gst_element_link(from, to)) {
        throw std::runtime_error(std::string("could not link ") + GST_OBJECT_NAME(from) + " to " +
                                 GST_OBJECT_NAME(to));
    }
}

// A failed link throws after the earlier elements have already been added to the bin.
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
    // The caller's caps reference is consumed.
    gst_caps_unref(caps);
    return filter;
}

GstElement *leakyQueue()
{
    // At most three buffers are held, dropping the oldest; the byte and time limits are off.
    GstElement *queue = make("queue");
    g_object_set(queue, "leaky", 2 /* downstream */, "max-size-buffers", 3u, "max-size-bytes", 0u,
                 "max-size-time", guint64(0), nullptr);
    return queue;
}

GstElement *newPipeline(const char *name)
{
    GstElement *pipeline = gst_pipeline_new(name);
    // Ref-sinking leaves the caller a plain reference to drop when done.
    gst_object_ref_sink(pipeline);
    GstBus *bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &logMessage, nullptr, nullptr);
    gst_object_unref(bus);
    return pipeline;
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
    // Without sync, the fake sink discards buffers as they come rather than pacing them to the
    // clock.
    g_object_set(sink, "sync", FALSE, nullptr);
    // Like the other branch, this returns a non-floating reference that the caller drops after
    // adding the sink to a bin.
    return GST_ELEMENT(gst_object_ref_sink(sink));
}

} // namespace videos::gst
