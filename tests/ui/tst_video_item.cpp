// The video item draws frames of every layout it takes as a reference conversion would,
// fitted and mirrored, and keeps its picture through frames it cannot take. Run twice by
// CTest: on the GPU scene graph (shaders) and on the software one (CPU conversion).
#include "components/video_item.h"
#include "media/gst_video_frame.h"
#include "waits.h"

#include <QQuickWindow>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <gst/gst.h>
#include <vector>

using videos::VideoColorMatrix;
using videos::VideoColorRange;
using videos::VideoFrame;
using videos::VideoItem;
using videos::VideoLayout;
using videos::VideoPixelFormat;
using videos::VideoPlane;

// Lets the three enums serve as QTest data columns and as QFETCH types.
Q_DECLARE_METATYPE(VideoPixelFormat)
Q_DECLARE_METATYPE(VideoColorMatrix)
Q_DECLARE_METATYPE(VideoColorRange)

namespace {

// Planes filled by a function of (plane, x, y, byte within the pixel), with a stride wider
// than the row as decoders give.
struct TestPicture
{
    // Gives the plane count, the size of each plane and the bytes per pixel that the constructor
    // and at() use.
    VideoLayout layout;
    // Holds the pixel bytes. The planes field points into these vectors.
    std::vector<unsigned char> bytes[3];
    // Only the first planeCount() entries are filled. Each points at bytes[p] with that plane's
    // stride.
    std::array<VideoPlane, 3> planes;

    template <typename Fill> TestPicture(const VideoLayout &of, Fill fill) : layout(of)
    {
        for (int p = 0; p < layout.planeCount(); ++p) {
            const QSize size = layout.planeSize(p);
            const int bpp = layout.bytesPerPixel(p);
            // Rounds the row up to a multiple of 8 and adds 8 spare bytes. For example, a 63-byte
            // row gets (63 + 7) / 8 * 8 + 8 = 72.
            const qsizetype stride = (size.width() * bpp + 7) / 8 * 8 + 8;
            // Padding keeps 0xEE instead of picture data, so a drawing that treated padding as
            // pixels would not match expected().
            bytes[p].assign(stride * size.height(), 0xEE);
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width() * bpp; ++x) {
                    // x counts bytes, not pixels. With 4 bytes per pixel, byte 9 of a row is pixel
                    // 2, byte 1.
                    bytes[p][y * stride + x] = fill(p, x / bpp, y, x % bpp);
                }
            }
            planes[p] = {bytes[p].data(), stride};
        }
    }
    VideoFrame frame() const { return VideoFrame::copy(layout, planes); }
    // Reads one byte with the same stride arithmetic the constructor used to write it.
    int at(int plane, int x, int y, int byte = 0) const
    {
        return bytes[plane][y * planes[plane].stride + x * layout.bytesPerPixel(plane) + byte];
    }

    // The colour of pixel (x, y) by the textbook formulas.
    QRgb expected(int x, int y) const
    {
        // RGBx stores red, green, blue in bytes 0 to 2, and BGRx reverses red and blue. Byte 3
        // never enters the colour.
        if (layout.format == VideoPixelFormat::RGBx || layout.format == VideoPixelFormat::BGRx) {
            const bool bgr = layout.format == VideoPixelFormat::BGRx;
            return qRgb(at(0, x, y, bgr ? 2 : 0), at(0, x, y, 1), at(0, x, y, bgr ? 0 : 2));
        }
        const bool nv12 = layout.format == VideoPixelFormat::NV12;
        // Chroma has half the resolution, so pixel (x, y) reads chroma (x / 2, y / 2). NV12
        // interleaves U and V in plane 1, and I420 keeps them in planes 1 and 2.
        const int u = nv12 ? at(1, x / 2, y / 2, 0) : at(1, x / 2, y / 2);
        const int v = nv12 ? at(1, x / 2, y / 2, 1) : at(2, x / 2, y / 2);
        const bool full = layout.range == VideoColorRange::Full;
        // Limited range maps luma 16 to 0 and 235 to 1 (divide by 219), with chroma scaled by 224
        // around 128. Full range divides by 255.
        const double luma = full ? at(0, x, y) / 255.0 : (at(0, x, y) - 16) / 219.0;
        const double cb = (u - 128) / (full ? 255.0 : 224.0);
        const double cr = (v - 128) / (full ? 255.0 : 224.0);
        const bool bt601 = layout.matrix == VideoColorMatrix::Bt601;
        const double kr = bt601 ? 0.299 : 0.2126;
        const double kb = bt601 ? 0.114 : 0.0722;
        // Green's weight is whatever is left: 1 - 0.299 - 0.114 = 0.587 for BT.601.
        const double kg = 1 - kr - kb;
        const auto byte = [](double value) {
            // Clamps before scaling, because limited-range bytes outside 16 to 235 can fall below
            // 0 or above 1.
            return int(std::lround(std::clamp(value, 0.0, 1.0) * 255));
        };
        // With luma 0.5 and both chroma values 0, every channel is lround(0.5 * 255) = 128, a mid
        // grey.
        return qRgb(byte(luma + 2 * (1 - kr) * cr),
                    byte(luma - 2 * kb * (1 - kb) / kg * cb - 2 * kr * (1 - kr) / kg * cr),
                    byte(luma + 2 * (1 - kb) * cb));
    }
};

int channelDistance(QRgb a, QRgb b)
{
    // The largest per-channel difference, ignoring alpha. For example, (10, 20, 30) against (12,
    // 20, 25) gives 5.
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                     std::abs(qBlue(a) - qBlue(b))});
}

// A picture whose left half is red and right half blue.
TestPicture redBlue(QSize size, double pixelAspect = 1.0)
{
    VideoLayout layout{VideoPixelFormat::RGBx, size};
    // Only the fit test passes a pixel aspect other than 1. It changes the displayed shape, not
    // the bytes.
    layout.pixelAspect = pixelAspect;
    return TestPicture(layout, [size](int, int x, int, int byte) {
        // With an odd width the blue half is one pixel wider. For width 33, pixels 0 to 15 are red
        // and 16 to 32 are blue.
        const bool left = x < size.width() / 2;
        return (byte == 0 && left) || (byte == 2 && !left) ? 255 : 0;
    });
}

GstSample *sampleOf(const char *caps, gsize bytes)
{
    // The buffer's contents are never set, since only caps and size are tested. gst_sample_new
    // takes its own references, so the local ones are dropped, and the caller must unref the
    // returned sample.
    GstCaps *parsed = gst_caps_from_string(caps);
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    GstSample *sample = gst_sample_new(buffer, parsed, nullptr, nullptr);
    gst_buffer_unref(buffer);
    gst_caps_unref(parsed);
    return sample;
}

} // namespace

// One window and one item serve every slot and row. Each show() replaces the sink's frame on the
// same item.
class TstVideoItem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void drawsLikeTheReference_data();
    void drawsLikeTheReference();
    void fitsAndMirrors_data();
    void fitsAndMirrors();
    void framesItCannotTakeKeepThePicture_data();
    void framesItCannotTakeKeepThePicture();
    void samplesBecomeFramesWithTheirColours();
    void aFrameLeavesItsSampleWritable();

private:
    // Shows `frame` and grabs the window once the item has drawn it.
    QImage show(const VideoFrame &frame);

    // m_item is parented to the content item, so it goes away with the window when the fixture is
    // destroyed.
    std::unique_ptr<QQuickWindow> m_window;
    VideoItem *m_item = nullptr;
};

void TstVideoItem::initTestCase()
{
    // Must come before any caps parsing or sample creation in the GStreamer tests.
    gst_init(nullptr, nullptr);
    m_window = std::make_unique<QQuickWindow>();
    // Black is the colour fitsAndMirrors expects outside the painted rectangle.
    m_window->setColor(Qt::black);
    // Large enough for the largest reference picture (101x40) and the 200x100 box.
    m_window->resize(240, 160);
    m_item = new VideoItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    const auto api = m_window->rendererInterface()->graphicsApi();
    // Logged so the two CTest runs can be told apart in the output.
    qInfo() << "scene graph:" << api;
    // The GPU run must really draw through the shaders.
    if (qEnvironmentVariableIsSet("VIDEOS_EXPECT_SHADERS")) {
        QVERIFY(QSGRendererInterface::isApiRhiBased(api));
    }
}

QImage TstVideoItem::show(const VideoFrame &frame)
{
    // The spy is created before update() so the swap that follows cannot be missed. On timeout a
    // null image is returned, and callers treat that as failure.
    m_item->videoSink()->setFrame(frame);
    // A frame that draws nothing still leaves a frame swapped.
    QSignalSpy swapped(m_window.get(), &QQuickWindow::frameSwapped);
    m_item->update();
    if (!swapped.wait(testing::kWaitMs)) {
        return {};
    }
    return m_window->grabWindow();
}

void TstVideoItem::drawsLikeTheReference_data()
{
    QTest::addColumn<VideoPixelFormat>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<VideoColorMatrix>("matrix");
    QTest::addColumn<VideoColorRange>("range");
    // One item takes every row in turn: each is also a change of size or layout mid-way.
    const auto bt601 = VideoColorMatrix::Bt601;
    const auto bt709 = VideoColorMatrix::Bt709;
    const auto limited = VideoColorRange::Limited;
    const auto full = VideoColorRange::Full;
    QTest::newRow("I420 BT.601 limited")
        << VideoPixelFormat::I420 << QSize(64, 36) << bt601 << limited;
    QTest::newRow("I420 BT.709 full, odd")
        << VideoPixelFormat::I420 << QSize(63, 35) << bt709 << full;
    QTest::newRow("I420 BT.709 limited, odd width")
        << VideoPixelFormat::I420 << QSize(101, 40) << bt709 << limited;
    QTest::newRow("NV12 BT.709 limited")
        << VideoPixelFormat::NV12 << QSize(64, 36) << bt709 << limited;
    QTest::newRow("NV12 BT.601 full, odd")
        << VideoPixelFormat::NV12 << QSize(45, 27) << bt601 << full;
    QTest::newRow("RGBx") << VideoPixelFormat::RGBx << QSize(50, 30) << bt709 << limited;
    QTest::newRow("BGRx, odd") << VideoPixelFormat::BGRx << QSize(33, 21) << bt709 << limited;
}

void TstVideoItem::drawsLikeTheReference()
{
    QFETCH(VideoPixelFormat, format);
    QFETCH(QSize, size);
    QFETCH(VideoColorMatrix, matrix);
    QFETCH(VideoColorRange, range);
    // The seed comes from the size, so each row's random picture is the same on every run. For
    // 64x36 the seed is 64036.
    QRandomGenerator random(size.width() * 1000 + size.height());
    const TestPicture picture({format, size, matrix, range},
                              [&random](int, int, int, int) { return random.bounded(256); });
    // One pixel of the window for each of the picture, sampled without filtering.
    m_item->setSize(size);
    m_item->setSmooth(false);
    m_item->setMirror(false);
    const QImage image = show(picture.frame());
    QVERIFY(!image.isNull());
    // The item is as large as the frame and the pixels are square, so the fit fills the item
    // exactly from (0, 0).
    QCOMPARE(m_item->paintedRect(), QRectF(QPointF(0, 0), size));
    const bool software =
        m_window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
    // The render path has to match the scene graph: Cpu on the software one, Shader otherwise.
    QCOMPARE(m_item->renderPath(),
             software ? VideoItem::RenderPath::Cpu : VideoItem::RenderPath::Shader);

    // Keeps the worst channel error and where it happened, so a failure reports one pixel instead
    // of many.
    int worst = 0;
    QPoint worstAt;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const int distance = channelDistance(image.pixel(x, y), picture.expected(x, y));
            if (distance > worst) {
                worst = distance;
                worstAt = QPoint(x, y);
            }
        }
    }
    // Allows up to 3 of 255 per channel against the double-precision formula. The message prints
    // both pixels in hex.
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("off by %1 at (%2, %3): %4 for %5")
                                        .arg(worst)
                                        .arg(worstAt.x())
                                        .arg(worstAt.y())
                                        .arg(image.pixel(worstAt), 0, 16)
                                        .arg(picture.expected(worstAt.x(), worstAt.y()), 0, 16)));
}

void TstVideoItem::fitsAndMirrors_data()
{
    QTest::addColumn<QSizeF>("box");
    QTest::addColumn<QSize>("frameSize");
    QTest::addColumn<double>("pixelAspect");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<QRectF>("painted");
    QTest::addColumn<bool>("covering");
    const QSizeF box(200, 100);
    // A 40x40 picture scaled to a height of 100 is 100 wide and centred at (200 - 100) / 2 = 50.
    QTest::newRow("square: pillar-boxed")
        << box << QSize(40, 40) << 1.0 << false << QRectF(50, 0, 100, 100) << false;
    // A 64x16 picture (4:1) is 200 by 50 across the box, so it sits at (100 - 50) / 2 = 25.
    QTest::newRow("wide: letter-boxed")
        << box << QSize(64, 16) << 1.0 << false << QRectF(0, 25, 200, 50) << false;
    // 20x20 with pixels twice as wide shows as 2:1, the same shape as the box, so it fills it and
    // covers.
    QTest::newRow("pixels twice as wide")
        << box << QSize(20, 20) << 2.0 << false << QRectF(0, 0, 200, 100) << true;
    QTest::newRow("mirrored") << box << QSize(40, 40) << 1.0 << true << QRectF(50, 0, 100, 100)
                              << false;
    // The fit misses the bottom edge by a rounding error here: it still covers.
    QTest::newRow("same shape, inexact")
        << QSizeF(68, 100) << QSize(34, 50) << 1.0 << false << QRectF(0, 0, 68, 100) << true;
}

void TstVideoItem::fitsAndMirrors()
{
    QFETCH(QSizeF, box);
    QFETCH(QSize, frameSize);
    QFETCH(double, pixelAspect);
    QFETCH(bool, mirror);
    QFETCH(QRectF, painted);
    QFETCH(bool, covering);
    m_item->setSize(box);
    m_item->setSmooth(true);
    m_item->setMirror(mirror);
    const QImage image = show(redBlue(frameSize, pixelAspect).frame());
    QVERIFY(!image.isNull());
    QCOMPARE(m_item->paintedRect(), painted);
    QCOMPARE(m_item->covering(), covering);

    // Samples a quarter of the way in from each side on the middle row. For (50, 0, 100, 100)
    // those points are (75, 50) and (125, 50), far enough from the red and blue boundary that
    // smoothing cannot blend them, so the distance must be exactly 0.
    const int middle = int(painted.center().y());
    const QRgb left = image.pixel(int(painted.left() + painted.width() / 4), middle);
    const QRgb right = image.pixel(int(painted.right() - painted.width() / 4), middle);
    QCOMPARE(channelDistance(left, mirror ? qRgb(0, 0, 255) : qRgb(255, 0, 0)), 0);
    QCOMPARE(channelDistance(right, mirror ? qRgb(255, 0, 0) : qRgb(0, 0, 255)), 0);
    // Outside the picture the window's black shows.
    if (painted.left() >= 2) {
        QCOMPARE(image.pixel(int(painted.left()) - 2, middle), qRgb(0, 0, 0));
    }
    if (painted.top() >= 2) {
        QCOMPARE(image.pixel(int(painted.center().x()), int(painted.top()) - 2), qRgb(0, 0, 0));
    }
}

void TstVideoItem::framesItCannotTakeKeepThePicture_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qsizetype>("stride");
    QTest::newRow("zero size") << QSize(0, 0) << qsizetype(64);
    // One pixel wider than kMaxSide.
    QTest::newRow("huge") << QSize(VideoFrame::kMaxSide + 1, 16) << qsizetype(4 * 8200);
    // A 64-byte stride for a picture 32 pixels wide.
    QTest::newRow("rows shorter than the picture") << QSize(32, 16) << qsizetype(64);
}

void TstVideoItem::framesItCannotTakeKeepThePicture()
{
    QFETCH(QSize, size);
    QFETCH(qsizetype, stride);
    m_item->setSize(QSizeF(200, 100));
    m_item->setMirror(false);
    // Draws a valid red and blue picture first, so there is a painted picture to keep.
    QVERIFY(!show(redBlue(QSize(40, 40)).frame()).isNull());
    const QRectF before = m_item->paintedRect();

    // At least 16 bytes, even for a zero stride, so the wrapped plane still points at memory.
    std::vector<unsigned char> bytes(std::max<qsizetype>(stride, 1) * 16);
    const VideoFrame bad = VideoFrame::wrap({VideoPixelFormat::RGBx, size},
                                            {VideoPlane{bytes.data(), stride}}, nullptr);
    QVERIFY(!bad.isValid());
    // A rejected frame must still lead to a swap, or show() would return a null image.
    const QImage image = show(bad);
    QVERIFY(!image.isNull());
    QCOMPARE(m_item->paintedRect(), before);
    // (70, 50) lies in the red left half of the earlier picture, which is painted from x 50 to 150
    // and is red below x 100.
    QCOMPARE(image.pixel(70, 50), qRgb(255, 0, 0));
}

// The GStreamer side: caps name the layout, the matrix and the range; caps and buffers that
// do not fit make no frame.
void TstVideoItem::samplesBecomeFramesWithTheirColours()
{
    struct Case
    {
        const char *caps;
        gsize bytes;
        bool valid;
        VideoPixelFormat format;
        VideoColorMatrix matrix;
        VideoColorRange range;
    };
    // The valid cases give the format, matrix and range that their caps should produce. The last
    // five caps and buffer sizes must each yield an invalid frame.
    const Case cases[] = {
        {"video/x-raw,format=I420,width=63,height=35,colorimetry=bt709", 63 * 35 * 2, true,
         VideoPixelFormat::I420, VideoColorMatrix::Bt709, VideoColorRange::Limited},
        {"video/x-raw,format=NV12,width=64,height=36,colorimetry=1:4:0:0", 64 * 36 * 2, true,
         VideoPixelFormat::NV12, VideoColorMatrix::Bt601, VideoColorRange::Full},
        {"video/x-raw,format=BGRx,width=8,height=8", 8 * 8 * 4, true, VideoPixelFormat::BGRx,
         VideoColorMatrix::Bt601, VideoColorRange::Full},
        // Not taken: another layout, no size, a buffer smaller than its caps, too large.
        {"video/x-raw,format=GRAY8,width=8,height=8", 64, false, {}, {}, {}},
        {"video/x-raw,format=I420,width=0,height=0", 64, false, {}, {}, {}},
        {"video/x-raw,format=I420,width=64,height=36", 100, false, {}, {}, {}},
        {"video/x-raw,format=RGBx,width=9000,height=2", 9000 * 2 * 4, false, {}, {}, {}},
        {"audio/x-raw,format=S16LE,rate=48000,channels=2", 64, false, {}, {}, {}},
    };
    for (const Case &c : cases) {
        GstSample *sample = sampleOf(c.caps, c.bytes);
        const VideoFrame frame = videos::videoFrameFromSample(sample);
        gst_sample_unref(sample); // the frame keeps what it needs
        // The caps string is the failure message, which tells which case failed.
        QVERIFY2(frame.isValid() == c.valid, c.caps);
        if (c.valid) {
            QCOMPARE(frame.format(), c.format);
            QCOMPARE(frame.layout().matrix, c.matrix);
            // For BGRx only the matrix is compared, never the range.
            if (c.format != VideoPixelFormat::BGRx) {
                QCOMPARE(frame.layout().range, c.range);
            }
            QVERIFY(frame.plane(0).data);
        }
    }
}

// The appsink reuses its sample and sets new caps on it when the stream changes size: a
// frame that is still shown keeps the picture, not the sample.
void TstVideoItem::aFrameLeavesItsSampleWritable()
{
    GstSample *sample = sampleOf("video/x-raw,format=I420,width=64,height=36", 64 * 36 * 2);
    const VideoFrame frame = videos::videoFrameFromSample(sample);
    QVERIFY(frame.isValid());
    // Writable means the test holds the only reference to the sample, so the frame does not keep
    // the sample itself.
    QVERIFY(gst_sample_is_writable(sample));
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    QVERIFY(GST_MINI_OBJECT_REFCOUNT_VALUE(buffer) > 1); // the frame's mapping holds it
    // Drops the test's reference. The buffer stays alive only through the frame's mapping.
    gst_sample_unref(sample);
}

QTEST_MAIN(TstVideoItem)
#include "tst_video_item.moc"
