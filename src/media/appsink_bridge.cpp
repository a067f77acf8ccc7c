/*
 * Moves decoded pictures from GStreamer streaming threads to a VideoSink on the Qt thread. The
 * appsink callbacks convert each sample and drop it into a shared mailbox under its mutex. They
 * post a queued takeFrame to the bridge only when none is already pending. takeFrame then empties
 * the mailbox, keeps the frame as the last one and hands it on. The appsink holds its own heap
 * copy of the mailbox's shared_ptr, freed by release, so the mailbox lives as long as either side.
 */
#include "appsink_bridge.h"

#include "media/gst_video_frame.h"
#include "media/video_sink.h"

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <mutex>
#include <utility>

namespace videos {

// Shared by the bridge and the appsink's callbacks, which run on streaming threads.
struct AppsinkBridge::Mailbox
{
    std::mutex lock;
    AppsinkBridge *owner = nullptr; // null once the bridge is gone
    VideoFrame pending;
    bool posted = false;

    // Conversion and the sample unref happen outside the lock. A newer frame simply overwrites one
    // not yet taken, so three frames arriving before the UI thread runs post one call, and only
    // the third is shown.
    void deliver(GstSample *sample)
    {
        VideoFrame frame = videoFrameFromSample(sample);
        gst_sample_unref(sample);
        if (!frame.isValid()) {
            return;
        }
        std::lock_guard guard(lock);
        pending = std::move(frame);
        if (owner && !std::exchange(posted, true)) {
            // Queued to the bridge: dropped by Qt if the bridge dies before it runs.
            QMetaObject::invokeMethod(owner, &AppsinkBridge::takeFrame, Qt::QueuedConnection);
        }
    }

    static GstFlowReturn onSample(GstAppSink *appsink, gpointer user)
    {
        if (GstSample *sample = gst_app_sink_pull_sample(appsink)) {
            (*static_cast<std::shared_ptr<Mailbox> *>(user))->deliver(sample);
        }
        return GST_FLOW_OK;
    }
    static GstFlowReturn onPreroll(GstAppSink *appsink, gpointer user)
    {
        if (GstSample *sample = gst_app_sink_pull_preroll(appsink)) {
            (*static_cast<std::shared_ptr<Mailbox> *>(user))->deliver(sample);
        }
        return GST_FLOW_OK;
    }
    // Destroy notify of the callbacks: drops the appsink's copy of the shared_ptr, possibly the
    // last one.
    static void release(gpointer user) { delete static_cast<std::shared_ptr<Mailbox> *>(user); }
};

AppsinkBridge::AppsinkBridge(QObject *parent)
    : QObject(parent), m_mailbox(std::make_shared<Mailbox>())
{
    m_mailbox->owner = this;
}

// Under the lock, a racing delivery either posts before owner is cleared, where Qt drops the
// queued call, or sees null and posts nothing.
AppsinkBridge::~AppsinkBridge()
{
    std::lock_guard guard(m_mailbox->lock);
    m_mailbox->owner = nullptr;
    m_mailbox->pending = {};
}

GstElement *AppsinkBridge::makeAppsink()
{
    GstElement *appsink = gst_element_factory_make("appsink", nullptr);
    if (!appsink) {
        return nullptr;
    }
    // Larger pictures than the item takes fail to negotiate: the player says so.
    GstCaps *caps =
        gst_caps_new_simple("video/x-raw", "width", GST_TYPE_INT_RANGE, 1, VideoFrame::kMaxSide,
                            "height", GST_TYPE_INT_RANGE, 1, VideoFrame::kMaxSide, nullptr);
    GValue formats = G_VALUE_INIT;
    gst_value_list_init(&formats, 2);
    for (const char *format : {"I420", "NV12"}) {
        GValue value = G_VALUE_INIT;
        g_value_init(&value, G_TYPE_STRING);
        g_value_set_static_string(&value, format);
        gst_value_list_append_and_take_value(&formats, &value);
    }
    gst_caps_set_value(caps, "format", &formats);
    g_value_unset(&formats);
    // At most two buffers wait in the appsink, and the oldest is dropped when it is full, so a
    // slow consumer never holds up the pipeline.
    g_object_set(appsink, "caps", caps, "max-buffers", 2u, "drop", TRUE, "enable-last-sample",
                 FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = &Mailbox::onSample;
    callbacks.new_preroll = &Mailbox::onPreroll;
    gst_app_sink_set_callbacks(GST_APP_SINK(appsink), &callbacks,
                               new std::shared_ptr<Mailbox>(m_mailbox), &Mailbox::release);
    return appsink;
}

void AppsinkBridge::setVideoSink(VideoSink *sink)
{
    m_sink = sink;
    if (sink && m_lastFrame.isValid()) {
        sink->setFrame(m_lastFrame);
    }
}

// Resetting posted inside the same lock lets the very next delivery post again.
void AppsinkBridge::takeFrame()
{
    {
        std::lock_guard guard(m_mailbox->lock);
        m_lastFrame = std::move(m_mailbox->pending);
        m_mailbox->pending = {};
        m_mailbox->posted = false;
    }
    if (!m_lastFrame.isValid()) {
        return;
    }
    if (VideoSink *sink = m_sink) {
        sink->setFrame(m_lastFrame);
    }
    Q_EMIT frameArrived();
}

} // namespace videos
