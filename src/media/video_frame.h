#pragma once

#include "media/media_export.h"
#include <QSize>
#include <array>
#include <memory>

namespace videos {

// The pixel layouts the video item draws. RGBx and BGRx are 32-bit pixels whose fourth
// byte is ignored.
enum class VideoPixelFormat { I420, NV12, RGBx, BGRx };
// How YUV becomes RGB: the luma weights, and whether the values use the full byte.
enum class VideoColorMatrix { Bt601, Bt709 };
enum class VideoColorRange { Limited, Full };

struct VideoPlane
{
    const unsigned char *data = nullptr;
    qsizetype stride = 0; // bytes from one row to the next
};

struct VIDEOS_MEDIA_EXPORT VideoLayout
{
    VideoPixelFormat format = VideoPixelFormat::I420;
    QSize size;
    VideoColorMatrix matrix = VideoColorMatrix::Bt709;
    VideoColorRange range = VideoColorRange::Limited;
    double pixelAspect = 1.0; // width / height of one pixel

    int planeCount() const;
    QSize planeSize(int plane) const;
    int bytesPerPixel(int plane) const;
};

// One decoded picture: its layout and planes, and whatever keeps the planes' memory
// alive (a decoder's buffer, or bytes of its own). Immutable and cheap to copy, so it
// crosses threads without copying the picture. A frame whose layout or planes do not
// hold together is invalid and draws nothing.
class VIDEOS_MEDIA_EXPORT VideoFrame
{
public:
    // Larger frames are refused rather than allocated for.
    static constexpr int kMaxSide = 8192;

    VideoFrame() = default;

    // Refers to memory that `owner` keeps alive for as long as any copy of the frame lives.
    static VideoFrame wrap(const VideoLayout &layout, const std::array<VideoPlane, 3> &planes,
                           std::shared_ptr<const void> owner);
    // A frame owning a copy of the planes.
    static VideoFrame copy(const VideoLayout &layout, const std::array<VideoPlane, 3> &planes);

    bool isValid() const { return bool(d); }
    const VideoLayout &layout() const;
    VideoPixelFormat format() const { return layout().format; }
    QSize size() const { return layout().size; }
    // Width / height as shown, pixel aspect included; 0 for an invalid frame.
    double aspectRatio() const;
    VideoPlane plane(int index) const;
    // Identifies the picture: two copies of one frame are the same picture.
    const void *key() const { return d.get(); }

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

} // namespace videos
