#pragma once

#include "media/media_export.h"
#include "media/video_frame.h"

typedef struct _GstSample GstSample;

namespace videos {

// The decoded picture of a sample, without copying it: the frame keeps the sample's buffer
// mapped until its last copy is gone. Invalid for a sample whose caps or memory it cannot
// take. Callable on any thread.
VIDEOS_MEDIA_EXPORT VideoFrame videoFrameFromSample(GstSample *sample);

} // namespace videos
