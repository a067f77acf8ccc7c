/*
 * Keeps the last valid frame and announces each one it takes.
 */
#include "video_sink.h"

namespace videos {

void VideoSink::setFrame(const VideoFrame &frame)
{
    if (!frame.isValid()) {
        return;
    }
    m_frame = frame;
    Q_EMIT frameChanged();
}

} // namespace videos
