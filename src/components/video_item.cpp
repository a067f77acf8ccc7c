/*
 * A Quick item that draws the latest frame of its own sink, letterboxed to the frame's aspect
 * ratio. Each new frame or geometry change recomputes `m_paintedRect`. Each paint picks a path:
 * shader nodes when the window renders through RHI and `VideoNode` supports the frame's layout,
 * the CPU converter otherwise, or nothing when there is no frame or no area. A change of path
 * replaces the scene-graph node, because the two node types differ.
 */
#include "video_item.h"

#include "components/video_converter.h"
#include "components/video_node.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRendererInterface>

namespace videos {

namespace {

// The largest rectangle of `aspect` (width / height) centred in `box`.
QRectF fitted(const QRectF &box, double aspect)
{
    // A non-positive aspect or an empty box gives an empty rectangle, so nothing is drawn.
    if (aspect <= 0 || box.isEmpty()) {
        return {};
    }
    // In a 400×300 box, 16:9 gives 400×225; a square frame would be 400×400, too tall, so it
    // becomes 300×300 at x 50.
    QSizeF size(box.width(), box.width() / aspect);
    if (size.height() > box.height()) {
        size = QSizeF(box.height() * aspect, box.height());
    }
    return QRectF(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
}

// The frames converted on the CPU into one image, drawn as a texture made from it.
class CpuVideoNode : public QSGNode
{
public:
    explicit CpuVideoNode(QQuickWindow *window)
        : m_window(window), m_node(window->createImageNode())
    {
        appendChildNode(m_node);
    }
    ~CpuVideoNode() override { delete m_texture; }

    void setFrame(const VideoFrame &frame, const QRectF &rect, bool mirror, bool smooth)
    {
        // A frame with the same key keeps its texture; only the rectangle, mirroring and filtering
        // update below.
        if (frame.key() != m_shown.key()) {
            // The old texture may share the image: it goes first, so that the image's memory
            // is written again rather than copied.
            delete m_texture;
            m_texture = nullptr;
            convertToImage(frame, m_image);
            m_shown = frame;
            m_texture = m_window->createTextureFromImage(m_image);
            m_node->setTexture(m_texture);
            m_node->setSourceRect(QRectF(QPointF(0, 0), m_image.size()));
        }
        m_node->setRect(rect);
        m_node->setTextureCoordinatesTransform(mirror ? QSGImageNode::MirrorHorizontally
                                                      : QSGImageNode::NoTransform);
        m_node->setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);
    }

private:
    QQuickWindow *m_window;
    QSGImageNode *m_node;
    QSGTexture *m_texture = nullptr;
    QImage m_image;
    VideoFrame m_shown;
};

} // namespace

VideoItem::VideoItem(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
    // A new frame can change the aspect ratio, so the rectangle is refitted before repainting.
    connect(&m_sink, &VideoSink::frameChanged, this, [this] {
        refit();
        update();
    });
    connect(this, &QQuickItem::smoothChanged, this, &QQuickItem::update);
}

void VideoItem::setMirror(bool mirror)
{
    if (mirror != m_mirror) {
        m_mirror = mirror;
        update();
        Q_EMIT mirrorChanged();
    }
}

void VideoItem::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    refit();
}

void VideoItem::refit()
{
    const QRectF rect = fitted(boundingRect(), m_sink.frame().aspectRatio());
    // `paintedRectChanged` fires only when the fitted rectangle really moves.
    if (rect != m_paintedRect) {
        m_paintedRect = rect;
        update();
        Q_EMIT paintedRectChanged();
    }
}

bool VideoItem::covering() const
{
    // fitted() may miss an edge by a rounding error, far less than a pixel.
    constexpr double kSlack = 0.01;
    const QRectF box = boundingRect();
    // With the slack, a rectangle starting at x 0.004 still counts as covering the left edge.
    return !m_paintedRect.isEmpty() && m_paintedRect.left() <= box.left() + kSlack &&
           m_paintedRect.top() <= box.top() + kSlack &&
           m_paintedRect.right() >= box.right() - kSlack &&
           m_paintedRect.bottom() >= box.bottom() - kSlack;
}

VideoItem::RenderPath VideoItem::pathFor(const VideoFrame &frame) const
{
    QSGRendererInterface *renderer = window()->rendererInterface();
    const QSGRendererInterface::GraphicsApi api = renderer->graphicsApi();
    // Renderers not built on RHI, the software one for example, always take the CPU path.
    if (!QSGRendererInterface::isApiRhiBased(api)) {
        return RenderPath::Cpu;
    }
    auto *rhi =
        static_cast<QRhi *>(renderer->getResource(window(), QSGRendererInterface::RhiResource));
    // Shaders are used only when the node can handle this frame's layout on this RHI.
    return VideoNode::supports(rhi, frame.layout()) ? RenderPath::Shader : RenderPath::Cpu;
}

QSGNode *VideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    const VideoFrame frame = m_sink.frame();
    // No frame or an empty area returns no node, so nothing is drawn.
    const RenderPath path =
        frame.isValid() && !m_paintedRect.isEmpty() ? pathFor(frame) : RenderPath::None;
    // The casts below rely on `m_path` matching the old node's type, so a change of path discards
    // the old node.
    if (old && path != m_path) {
        delete old;
        old = nullptr;
    }
    m_path = path;
    switch (path) {
    case RenderPath::None:
        return nullptr;
    case RenderPath::Shader: {
        auto *node = old ? static_cast<VideoNode *>(old) : new VideoNode;
        node->setFrame(frame, m_paintedRect, m_mirror, smooth());
        return node;
    }
    case RenderPath::Cpu: {
        auto *node = old ? static_cast<CpuVideoNode *>(old) : new CpuVideoNode(window());
        node->setFrame(frame, m_paintedRect, m_mirror, smooth());
        return node;
    }
    }
    return nullptr;
}

} // namespace videos
