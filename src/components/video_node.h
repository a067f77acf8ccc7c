#pragma once

#include "media/video_frame.h"

#include <QSGGeometryNode>

class QRhi;

namespace videos {

class VideoMaterial;

// Draws frames through the conversion shaders: the planes go up as textures as they
// are, and the GPU turns them into RGB. Lives on the render thread.
class VideoNode : public QSGGeometryNode
{
public:
    VideoNode();

    // Whether this graphics backend can take the planes of such frames as textures.
    static bool supports(QRhi *rhi, const VideoLayout &layout);

    // Shows `frame` in `rect` (item coordinates), flipped left to right when mirrored.
    void setFrame(const VideoFrame &frame, const QRectF &rect, bool mirror, bool smooth);

private:
    QSGGeometry m_geometry;
    VideoMaterial *m_material = nullptr;
};

} // namespace videos
