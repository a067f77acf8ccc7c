/*
 * Turns a video frame into RGB on the CPU. A 4×4 colour transform is built from the frame's
 * layout: YCbCr matrix and range for I420 and NV12, a byte-order swap or identity for 32-bit
 * pixels. It is then converted to 16.16 fixed-point integers and applied to each pixel's three
 * input bytes. Per-format row readers feed those bytes to the transform and write the results into
 * an RGB32 image.
 */
#include "video_converter.h"

#include <algorithm>
#include <cmath>

namespace videos {

namespace {

struct LumaWeights
{
    double red;
    double blue;
};

// BT.601 gets its own weights; any other matrix uses the BT.709 ones.
LumaWeights weightsOf(VideoColorMatrix matrix)
{
    return matrix == VideoColorMatrix::Bt601 ? LumaWeights{0.299, 0.114}
                                             : LumaWeights{0.2126, 0.0722};
}

QMatrix4x4 yuvTransform(const VideoLayout &layout)
{
    const auto [kr, kb] = weightsOf(layout.matrix);
    // The green weight is what remains, so for BT.601 it is 1 − 0.299 − 0.114 = 0.587.
    const double kg = 1.0 - kr - kb;
    // YCbCr with Y in 0..1 and Cb, Cr in -0.5..0.5 to RGB.
    const QMatrix4x4 toRgb(1, 0, float(2 * (1 - kr)), 0,                                         //
                           1, float(-2 * kb * (1 - kb) / kg), float(-2 * kr * (1 - kr) / kg), 0, //
                           1, float(2 * (1 - kb)), 0, 0,                                         //
                           0, 0, 0, 1);
    // The stored bytes (as 0..1) to that YCbCr: limited range puts black at 16, white at 235
    // and the chroma between 16 and 240.
    const bool full = layout.range == VideoColorRange::Full;
    // With limited range, a luma byte of 16 gives 16/219 − 16/219 = 0, and 235 gives 235/219 −
    // 16/219 = 1.
    const float lumaScale = full ? 1.0f : 255.0f / 219.0f;
    const float chromaScale = full ? 1.0f : 255.0f / 224.0f;
    const float lumaOffset = full ? 0.0f : -16.0f / 219.0f;
    // A chroma byte of 128 maps to 0 in both ranges: 128/255 × scale − 128/255 × scale.
    const float chromaOffset = -128.0f / 255.0f * chromaScale;
    const QMatrix4x4 fromBytes(lumaScale, 0, 0, lumaOffset,     //
                               0, chromaScale, 0, chromaOffset, //
                               0, 0, chromaScale, chromaOffset, //
                               0, 0, 0, 1);
    // The product applies `fromBytes` first, then `toRgb`.
    return toRgb * fromBytes;
}

// 16.16 fixed point of a transform on bytes: out = (c0 * a + c1 * b + c2 * c + offset) >> 16.
struct FixedTransform
{
    int coeff[3][3];
    int offset[3];

    explicit FixedTransform(const QMatrix4x4 &m)
    {
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                // Coefficients are scaled by 65536, so 1.0 becomes 65536.
                coeff[row][col] = int(std::lround(m(row, col) * 65536.0));
            }
            // The matrix offset is in 0..1 units, so it is scaled by 255 to bytes; the added 32768
            // is half a unit, so the shift below rounds to nearest instead of truncating.
            offset[row] = int(std::lround(m(row, 3) * 255.0 * 65536.0)) + 32768;
        }
    }

    QRgb apply(int a, int b, int c) const
    {
        int out[3];
        for (int row = 0; row < 3; ++row) {
            const int value =
                coeff[row][0] * a + coeff[row][1] * b + coeff[row][2] * c + offset[row];
            // Limited-range bytes outside 16..235 and extreme chroma overshoot 0..255, so results
            // are clamped.
            out[row] = std::clamp(value >> 16, 0, 255);
        }
        return qRgb(out[0], out[1], out[2]);
    }
};

// Y, U and V of pixel (x, y): planes 0..2 for I420, U and V side by side for NV12, and the
// three colour bytes of a 32-bit pixel.
template <VideoPixelFormat Format>
void convertRows(const VideoFrame &frame, const FixedTransform &transform, QImage &image)
{
    const QSize size = frame.size();
    const VideoPlane p0 = frame.plane(0);
    const VideoPlane p1 = frame.plane(1);
    const VideoPlane p2 = frame.plane(2);
    for (int y = 0; y < size.height(); ++y) {
        auto *out = reinterpret_cast<QRgb *>(image.scanLine(y));
        // Both subsampled formats share one chroma row per two luma rows; for 32-bit pixels the
        // other planes have no data and stay unread.
        const unsigned char *row0 = p0.data + y * p0.stride;
        const unsigned char *row1 = p1.data ? p1.data + (y / 2) * p1.stride : nullptr;
        const unsigned char *row2 = p2.data ? p2.data + (y / 2) * p2.stride : nullptr;
        for (int x = 0; x < size.width(); ++x) {
            if constexpr (Format == VideoPixelFormat::I420) {
                out[x] = transform.apply(row0[x], row1[x / 2], row2[x / 2]);
            } else if constexpr (Format == VideoPixelFormat::NV12) {
                // NV12 chroma is stored as interleaved U,V pairs: pixel 5 reads bytes 4 and 5.
                out[x] = transform.apply(row0[x], row1[(x / 2) * 2], row1[(x / 2) * 2 + 1]);
            } else {
                const unsigned char *pixel = row0 + 4 * x;
                // The fourth byte of each pixel is ignored; which byte is red is decided by the
                // transform.
                out[x] = transform.apply(pixel[0], pixel[1], pixel[2]);
            }
        }
    }
}

} // namespace

QMatrix4x4 colorTransform(const VideoLayout &layout)
{
    switch (layout.format) {
    case VideoPixelFormat::I420:
    case VideoPixelFormat::NV12:
        return yuvTransform(layout);
    case VideoPixelFormat::RGBx:
        // The identity: bytes already come in R, G, B order.
        return {};
    case VideoPixelFormat::BGRx:
        // Swaps the first and third inputs, so B, G, R bytes come out as R, G, B.
        return QMatrix4x4(0, 0, 1, 0, //
                          0, 1, 0, 0, //
                          1, 0, 0, 0, //
                          0, 0, 0, 1);
    }
    return {};
}

void convertToImage(const VideoFrame &frame, QImage &image)
{
    if (!frame.isValid()) {
        return;
    }
    // The image is reallocated only when size or format differ, so repeated frames reuse its
    // memory.
    if (image.size() != frame.size() || image.format() != QImage::Format_RGB32) {
        image = QImage(frame.size(), QImage::Format_RGB32);
    }
    const FixedTransform transform(colorTransform(frame.layout()));
    switch (frame.format()) {
    case VideoPixelFormat::I420:
        convertRows<VideoPixelFormat::I420>(frame, transform, image);
        break;
    case VideoPixelFormat::NV12:
        convertRows<VideoPixelFormat::NV12>(frame, transform, image);
        break;
    case VideoPixelFormat::RGBx:
    case VideoPixelFormat::BGRx:
        // BGRx uses the RGBx reader because the transform already swaps its bytes.
        convertRows<VideoPixelFormat::RGBx>(frame, transform, image);
        break;
    }
}

} // namespace videos
