#pragma once

#include "media/video_frame.h"

#include <QImage>
#include <QMatrix4x4>

namespace videos {

// The frame's values (Y, U, V or its three colour bytes, each 0..1, and 1) to R, G, B, A
// (each 0..1): the colour matrix and range of the frame, or the byte order of its pixels.
QMatrix4x4 colorTransform(const VideoLayout &layout);

// Converts a frame to RGB on the CPU into `image`, whose memory is used again when its size
// and format already fit. For where the scene graph cannot run the conversion shaders.
void convertToImage(const VideoFrame &frame, QImage &image);

} // namespace videos
