/*
 * Describes the plane geometry of each pixel format and builds immutable frames on top of it. wrap
 * checks a layout against its planes and shares them with an owner. copy duplicates each plane's
 * bytes into QByteArrays that become that owner. The accessors answer neutral values for an
 * invalid frame. holdsTogether is the one gate both constructors pass, so every frame with data
 * has a size of 1..kMaxSide on each side and planes whose stride covers a full row.
 */
#include "video_frame.h"

#include <QByteArray>
#include <cmath>

namespace videos {

int VideoLayout::planeCount() const
{
    switch (format) {
    case VideoPixelFormat::I420:
        return 3;
    case VideoPixelFormat::NV12:
        return 2;
    case VideoPixelFormat::RGBx:
    case VideoPixelFormat::BGRx:
        return 1;
    }
    // Reached only for a value outside the enum; holdsTogether refuses a layout with no planes.
    return 0;
}

QSize VideoLayout::planeSize(int plane) const
{
    if (plane < 0 || plane >= planeCount()) {
        return {};
    }
    // Chroma covers two by two pixels, rounded up for odd sizes.
    const bool chroma = plane > 0;
    // For a 1919x1081 I420 picture, planes 1 and 2 are 960x541.
    return chroma ? QSize((size.width() + 1) / 2, (size.height() + 1) / 2) : size;
}

int VideoLayout::bytesPerPixel(int plane) const
{
    switch (format) {
    case VideoPixelFormat::I420:
        return 1;
    case VideoPixelFormat::NV12:
        // NV12's second plane interleaves U and V, two bytes per chroma sample.
        return plane == 0 ? 1 : 2;
    case VideoPixelFormat::RGBx:
    case VideoPixelFormat::BGRx:
        return 4;
    }
    return 0;
}

struct VideoFrame::Data
{
    VideoLayout layout;
    std::array<VideoPlane, 3> planes;
    std::shared_ptr<const void> owner;
};

namespace {

bool holdsTogether(const VideoLayout &layout, const std::array<VideoPlane, 3> &planes)
{
    const QSize size = layout.size;
    if (size.width() < 1 || size.height() < 1 || size.width() > VideoFrame::kMaxSide ||
        size.height() > VideoFrame::kMaxSide || layout.planeCount() == 0) {
        return false;
    }
    for (int i = 0; i < layout.planeCount(); ++i) {
        // Widened to qsizetype before multiplying. For example, NV12 at 1920 wide needs a stride
        // of at least 1920 bytes in both planes (960 chroma samples times 2).
        const qsizetype rowBytes = qsizetype(layout.planeSize(i).width()) * layout.bytesPerPixel(i);
        if (!planes[i].data || planes[i].stride < rowBytes) {
            return false;
        }
    }
    return true;
}

qsizetype planeBytes(const VideoLayout &layout, const VideoPlane &plane, int index)
{
    const QSize size = layout.planeSize(index);
    // The last row counts only its pixel bytes, not a full stride, so the copy never reads past an
    // unpadded final row. For example, 4x4 RGBx with stride 32 gives 32*3+16 = 112 bytes.
    return plane.stride * (size.height() - 1) +
           qsizetype(size.width()) * layout.bytesPerPixel(index);
}

} // namespace

VideoFrame VideoFrame::wrap(const VideoLayout &layout, const std::array<VideoPlane, 3> &planes,
                            std::shared_ptr<const void> owner)
{
    VideoFrame frame;
    if (!holdsTogether(layout, planes)) {
        return frame;
    }
    auto data = std::make_shared<Data>(Data{layout, planes, std::move(owner)});
    // A NaN, infinite, zero or negative pixel aspect falls back to square pixels, so aspectRatio
    // stays finite.
    if (!std::isfinite(data->layout.pixelAspect) || data->layout.pixelAspect <= 0) {
        data->layout.pixelAspect = 1.0;
    }
    frame.d = std::move(data);
    return frame;
}

VideoFrame VideoFrame::copy(const VideoLayout &layout, const std::array<VideoPlane, 3> &planes)
{
    if (!holdsTogether(layout, planes)) {
        return {};
    }
    auto bytes = std::make_shared<std::array<QByteArray, 3>>();
    std::array<VideoPlane, 3> copied;
    for (int i = 0; i < layout.planeCount(); ++i) {
        const qsizetype length = planeBytes(layout, planes[i], i);
        (*bytes)[i] = QByteArray(reinterpret_cast<const char *>(planes[i].data), length);
        copied[i] = {reinterpret_cast<const unsigned char *>((*bytes)[i].constData()),
                     planes[i].stride};
    }
    // The copied planes keep the source stride, so the copy has the same padding; the byte arrays
    // are the owner that keeps them alive.
    return wrap(layout, copied, std::move(bytes));
}

const VideoLayout &VideoFrame::layout() const
{
    // An invalid frame reports a default layout: I420 with an empty size.
    static const VideoLayout none;
    return d ? d->layout : none;
}

double VideoFrame::aspectRatio() const
{
    if (!d) {
        return 0;
    }
    const QSize size = d->layout.size;
    // Height is at least 1 here, because wrap refused anything smaller. For example, 720x576 with
    // pixel aspect 16/15 gives 768/576 = 1.333.
    return double(size.width()) * d->layout.pixelAspect / size.height();
}

VideoPlane VideoFrame::plane(int index) const
{
    if (!d || index < 0 || index >= d->layout.planeCount()) {
        return {};
    }
    return d->planes[index];
}

} // namespace videos
