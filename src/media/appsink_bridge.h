#pragma once

#include "media/media_export.h"
#include "media/video_frame.h"
#include "media/video_sink.h"

#include <QObject>
#include <QPointer>
#include <memory>

typedef struct _GstElement GstElement;

namespace videos {

// Carries the decoded pictures of an appsink to a VideoSink on the UI thread. The newest
// picture waits in a one-slot mailbox: a slow UI thread skips frames rather than queueing
// them, and pictures are never copied. The appsink may outlive the bridge (a pipeline torn
// down on another thread): its late pictures are dropped.
class VIDEOS_MEDIA_EXPORT AppsinkBridge : public QObject
{
    Q_OBJECT
public:
    explicit AppsinkBridge(QObject *parent = nullptr);
    ~AppsinkBridge() override;

    // A new appsink (floating reference) taking I420 or NV12 no larger than a VideoFrame
    // allows, whose pictures come to this bridge; null when the plugin is missing.
    GstElement *makeAppsink();

    // The view may come after the first picture: it is shown that picture at once.
    void setVideoSink(VideoSink *sink);
    VideoSink *videoSink() const { return m_sink; }
    const VideoFrame &lastFrame() const { return m_lastFrame; }

Q_SIGNALS:
    // A new picture has been taken (and handed to the sink, if any).
    void frameArrived();

private:
    struct Mailbox;
    void takeFrame();

    std::shared_ptr<Mailbox> m_mailbox;
    QPointer<VideoSink> m_sink;
    VideoFrame m_lastFrame;
};

} // namespace videos
