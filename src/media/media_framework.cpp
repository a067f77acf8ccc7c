#include "media_framework.h"

#include <QLoggingCategory>
#include <gst/gst.h>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace videos {

namespace {

void startGStreamer()
{
    GError *error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        // Players then fail to open and offer the browser instead.
        qCWarning(lcMedia) << "GStreamer did not start:" << (error ? error->message : "");
        g_clear_error(&error);
    }
}

} // namespace

MediaFramework::MediaFramework() : m_startup(startGStreamer) {}

MediaFramework::~MediaFramework()
{
    if (m_thread) {
        m_thread->wait();
    }
}

MediaFramework &MediaFramework::instance()
{
    static MediaFramework framework;
    return framework;
}

void MediaFramework::start()
{
    if (m_thread) {
        return;
    }
    m_thread = QThread::create(m_startup);
    m_thread->setParent(this);
    // finished comes to this object's (the UI) thread.
    connect(m_thread, &QThread::finished, this, [this] {
        m_ready = true;
        Q_EMIT readyChanged();
    });
    m_thread->start();
}

} // namespace videos
