#pragma once

#include "media/media_export.h"
#include "media/video_frame.h"

#include <QObject>

namespace videos {

// Where a media hands its frames, on the UI thread: the video item's input. A frame that
// cannot be drawn is not taken, so the last good picture stays.
class VIDEOS_MEDIA_EXPORT VideoSink : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    VideoFrame frame() const { return m_frame; }
    void setFrame(const VideoFrame &frame);

Q_SIGNALS:
    void frameChanged();

private:
    VideoFrame m_frame;
};

} // namespace videos
