#include "gst_video_frame.h"

#include <gst/video/video.h>
#include <optional>

namespace videos {

namespace {

std::optional<VideoPixelFormat> pixelFormatOf(GstVideoFormat format)
{
    switch (format) {
    case GST_VIDEO_FORMAT_I420:
        return VideoPixelFormat::I420;
    case GST_VIDEO_FORMAT_NV12:
        return VideoPixelFormat::NV12;
    case GST_VIDEO_FORMAT_RGBx:
    case GST_VIDEO_FORMAT_RGBA:
        return VideoPixelFormat::RGBx;
    case GST_VIDEO_FORMAT_BGRx:
    case GST_VIDEO_FORMAT_BGRA:
        return VideoPixelFormat::BGRx;
    default:
        return std::nullopt;
    }
}

VideoLayout layoutOf(const GstVideoInfo &info, VideoPixelFormat format)
{
    VideoLayout layout;
    layout.format = format;
    layout.size = QSize(GST_VIDEO_INFO_WIDTH(&info), GST_VIDEO_INFO_HEIGHT(&info));
    const GstVideoColorimetry &colorimetry = info.colorimetry;
    // Caps that name no matrix: what the picture's size suggests (HD is BT.709).
    if (colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT601) {
        layout.matrix = VideoColorMatrix::Bt601;
    } else if (colorimetry.matrix == GST_VIDEO_COLOR_MATRIX_BT709) {
        layout.matrix = VideoColorMatrix::Bt709;
    } else {
        layout.matrix =
            layout.size.height() >= 720 ? VideoColorMatrix::Bt709 : VideoColorMatrix::Bt601;
    }
    layout.range = colorimetry.range == GST_VIDEO_COLOR_RANGE_0_255 ? VideoColorRange::Full
                                                                    : VideoColorRange::Limited;
    const int parN = GST_VIDEO_INFO_PAR_N(&info);
    const int parD = GST_VIDEO_INFO_PAR_D(&info);
    layout.pixelAspect = parN > 0 && parD > 0 ? double(parN) / parD : 1.0;
    return layout;
}

// A sample's buffer, mapped for as long as a frame refers to it. The mapping holds the
// buffer; the sample itself is not kept, since the appsink reuses it and must be able to
// set new caps on it when the stream changes.
struct MappedBuffer
{
    GstVideoFrame frame{};
    bool mapped = false;

    MappedBuffer() = default;
    ~MappedBuffer()
    {
        if (mapped) {
            gst_video_frame_unmap(&frame);
        }
    }
    MappedBuffer(const MappedBuffer &) = delete;
    MappedBuffer &operator=(const MappedBuffer &) = delete;
};

} // namespace

VideoFrame videoFrameFromSample(GstSample *sample)
{
    GstCaps *caps = sample ? gst_sample_get_caps(sample) : nullptr;
    GstBuffer *buffer = sample ? gst_sample_get_buffer(sample) : nullptr;
    GstVideoInfo info;
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) {
        return {};
    }
    const std::optional<VideoPixelFormat> format = pixelFormatOf(GST_VIDEO_INFO_FORMAT(&info));
    if (!format) {
        return {};
    }
    const VideoLayout layout = layoutOf(info, *format);
    auto mapped = std::make_shared<MappedBuffer>();
    mapped->mapped = gst_video_frame_map(&mapped->frame, &info, buffer, GST_MAP_READ);
    if (!mapped->mapped) {
        return {};
    }
    std::array<VideoPlane, 3> planes;
    for (int i = 0; i < layout.planeCount(); ++i) {
        planes[i] = {
            static_cast<const unsigned char *>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, i)),
            GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, i)};
    }
    return VideoFrame::wrap(layout, planes, std::move(mapped));
}

} // namespace videos
