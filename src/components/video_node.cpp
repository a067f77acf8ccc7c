/*
 * Turns video frames into a scene-graph node drawn by format-specific shaders. VideoNode::setFrame
 * picks or replaces the VideoMaterial for the frame's pixel format, hands it the frame and
 * rebuilds the quad; the material passes each plane to a PlaneTexture, which only records the
 * frame. The upload happens later, when the renderer asks VideoMaterialShader for each sampled
 * image, and the same shader fills the uniform block from the material's colour matrix and chroma
 * scale. The planes are sampled as they are and converted to RGB on the GPU.
 */
#include "video_node.h"

#include "components/video_converter.h"

#include <QSGMaterial>
#include <QSGMaterialShader>
#include <QSGTexture>
#include <QVector2D>
#include <cstring>
#include <private/qrhi_p.h>

namespace videos {

namespace {

// Indexes both the material types in VideoMaterial::type and the fragment shader names in
// VideoMaterialShader, so its order must match theirs.
enum class ShaderKind { I420, NV12, Rgb };

ShaderKind kindOf(VideoPixelFormat format)
{
    switch (format) {
    case VideoPixelFormat::I420:
        return ShaderKind::I420;
    case VideoPixelFormat::NV12:
        return ShaderKind::NV12;
    case VideoPixelFormat::RGBx:
    case VideoPixelFormat::BGRx:
        break;
    }
    return ShaderKind::Rgb;
}

// I420 keeps each of its three planes as single-channel bytes; NV12 has a luma plane and one plane
// of interleaved chroma pairs, hence RG8 for plane 1; the packed RGB formats take four bytes per
// pixel.
QRhiTexture::Format textureFormat(VideoPixelFormat format, int plane)
{
    switch (format) {
    case VideoPixelFormat::I420:
        return QRhiTexture::R8;
    case VideoPixelFormat::NV12:
        return plane == 0 ? QRhiTexture::R8 : QRhiTexture::RG8;
    case VideoPixelFormat::RGBx:
    case VideoPixelFormat::BGRx:
        break;
    }
    return QRhiTexture::RGBA8;
}

// One plane of the current frame as a texture. The texture is made again only when the
// plane's size or format changes; each frame is uploaded straight from the decoder's
// memory, which the frame keeps alive until the upload has been made.
class PlaneTexture : public QSGTexture
{
public:
    // QRhi's deleteLater defers the release to the end of the current frame, so commands already
    // recorded against the texture do not lose it.
    ~PlaneTexture() override
    {
        if (m_texture) {
            m_texture->deleteLater();
        }
    }

    // Only records the frame; nothing touches the GPU until commitTextureOperations runs on the
    // render thread. A frame set twice before a commit replaces the first, which is then never
    // uploaded.
    void setPlane(const VideoFrame &frame, int plane)
    {
        m_pending = frame;
        m_plane = plane;
        m_size = frame.layout().planeSize(plane);
    }

    // The object's address, so no two planes compare equal and each keeps its own binding.
    qint64 comparisonKey() const override { return qint64(this); }
    QRhiTexture *rhiTexture() const override { return m_texture; }
    QSize textureSize() const override { return m_size; }
    bool hasAlphaChannel() const override { return false; }
    bool hasMipmaps() const override { return false; }

    void commitTextureOperations(QRhi *rhi, QRhiResourceUpdateBatch *updates) override
    {
        // Nothing pending means the last upload still stands, so drawing again while paused or
        // after a move costs no upload.
        if (!m_pending.isValid()) {
            return;
        }
        const QRhiTexture::Format format = textureFormat(m_pending.format(), m_plane);
        // A new frame size or plane format, e.g. a switch from 640x360 to 1280x720, needs a new
        // texture; the old one goes through deleteLater because the frame being recorded may still
        // refer to it.
        if (m_texture && (m_texture->pixelSize() != m_size || m_texture->format() != format)) {
            m_texture->deleteLater();
            m_texture = nullptr;
        }
        if (!m_texture) {
            m_texture = rhi->newTexture(format, m_size);
            // On failure the frame stays pending, so the next commit tries to create the texture
            // again.
            if (!m_texture->create()) {
                delete m_texture;
                m_texture = nullptr;
                return;
            }
        }
        const VideoPlane plane = m_pending.plane(m_plane);
        // The last row needs only its pixels, not a whole stride, so the byte count never reaches
        // past the plane's end: a 640x360 luma plane with stride 704 gives 704 * 359 + 640 =
        // 253,376 bytes.
        const qsizetype bytes =
            plane.stride * (m_size.height() - 1) +
            qsizetype(m_size.width()) * m_pending.layout().bytesPerPixel(m_plane);
        QRhiTextureSubresourceUploadDescription upload(
            QByteArray::fromRawData(reinterpret_cast<const char *>(plane.data), bytes));
        upload.setDataStride(quint32(plane.stride));
        updates->uploadTexture(m_texture, QRhiTextureUploadEntry(0, 0, upload));
        // The pending frame is reset explicitly so the next commit finds it invalid and returns
        // early, rather than depending on the moved-from state.
        m_uploaded = std::move(m_pending);
        m_pending = {};
    }

private:
    QRhiTexture *m_texture = nullptr;
    VideoFrame m_pending;
    VideoFrame m_uploaded; // its memory may be read until the frame has been drawn
    QSize m_size;
    int m_plane = 0;
};

} // namespace

// The planes of one pixel layout and the colour transform for them.
class VideoMaterial : public QSGMaterial
{
public:
    explicit VideoMaterial(ShaderKind kind) : m_kind(kind) {}

    ShaderKind kind() const { return m_kind; }
    PlaneTexture *texture(int plane) { return &m_textures[plane]; }
    const QMatrix4x4 &colorMatrix() const { return m_colorMatrix; }
    QVector2D chromaScale() const { return m_chromaScale; }

    // Filtering is set on each plane with every frame, so a change of smooth takes effect with the
    // next frame.
    void setFrame(const VideoFrame &frame, bool smooth)
    {
        for (int i = 0; i < frame.layout().planeCount(); ++i) {
            m_textures[i].setPlane(frame, i);
            m_textures[i].setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);
        }
        m_colorMatrix = colorTransform(frame.layout());
        const QSize size = frame.size();
        const QSize chroma = frame.layout().planeSize(1);
        // The chroma scale maps luma texture coordinates onto the chroma texture: 640x360 with a
        // 320x180 chroma plane gives 640 / (2 * 320) = 1, while a chroma plane padded to 336 wide
        // gives about 0.952. An empty plane 1 keeps (1, 1).
        m_chromaScale = chroma.isEmpty() ? QVector2D(1, 1)
                                         : QVector2D(size.width() / (2.0f * chroma.width()),
                                                     size.height() / (2.0f * chroma.height()));
    }

    QSGMaterialType *type() const override
    {
        // One static type per ShaderKind: the scene graph keeps one shader per material type, so
        // each kind gets its own fragment shader while materials of the same kind share it.
        static QSGMaterialType types[3];
        return &types[int(m_kind)];
    }
    QSGMaterialShader *createShader(QSGRendererInterface::RenderMode) const override;
    // Each video has textures of its own: never batched with another.
    int compare(const QSGMaterial *other) const override
    {
        // Ordering by address gives a consistent total order while keeping distinct materials
        // unequal.
        return this == other ? 0 : (this < other ? -1 : 1);
    }

private:
    ShaderKind m_kind;
    PlaneTexture m_textures[3];
    QMatrix4x4 m_colorMatrix;
    QVector2D m_chromaScale{1, 1};
};

namespace {

class VideoMaterialShader : public QSGMaterialShader
{
public:
    explicit VideoMaterialShader(ShaderKind kind)
    {
        // Indexed by ShaderKind; the names must stay in its order.
        static const char *const fragments[] = {"video_i420", "video_nv12", "video_rgb"};
        setShaderFileName(VertexStage, QStringLiteral(":/videos/shaders/video.vert.qsb"));
        setShaderFileName(FragmentStage, QStringLiteral(":/videos/shaders/%1.frag.qsb")
                                             .arg(QLatin1String(fragments[int(kind)])));
    }

    // std140: qt_Matrix at 0, colorMatrix at 64, qt_Opacity at 128, chromaScale at 136.
    bool updateUniformData(RenderState &state, QSGMaterial *material, QSGMaterial *) override
    {
        QByteArray *buffer = state.uniformData();
        // The matrix and opacity are written only when the renderer marks them changed; the colour
        // matrix and chroma scale are written every time because they can change with each frame.
        if (state.isMatrixDirty()) {
            std::memcpy(buffer->data(), state.combinedMatrix().constData(), 64);
        }
        const auto *video = static_cast<VideoMaterial *>(material);
        std::memcpy(buffer->data() + 64, video->colorMatrix().constData(), 64);
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(buffer->data() + 128, &opacity, 4);
        }
        const QVector2D chroma = video->chromaScale();
        const float scale[2] = {chroma.x(), chroma.y()};
        std::memcpy(buffer->data() + 136, scale, 8);
        // True tells the renderer the buffer changed and must be uploaded.
        return true;
    }

    void updateSampledImage(RenderState &state, int binding, QSGTexture **texture,
                            QSGMaterial *material, QSGMaterial *) override
    {
        // Sampler bindings start at 1, so binding - 1 is the plane index.
        PlaneTexture *plane = static_cast<VideoMaterial *>(material)->texture(binding - 1);
        // The upload is queued here, in the batch of the pass being recorded, so the pixels reach
        // the texture before the draw that samples it.
        plane->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = plane;
    }
};

} // namespace

QSGMaterialShader *VideoMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new VideoMaterialShader(m_kind);
}

// Four vertices for one textured quad, filled in by setFrame.
VideoNode::VideoNode() : m_geometry(QSGGeometry::defaultAttributes_TexturedPoint2D(), 4)
{
    setGeometry(&m_geometry);
}

bool VideoNode::supports(QRhi *rhi, const VideoLayout &layout)
{
    // With a null QRhi the planes cannot go up as textures.
    if (!rhi) {
        return false;
    }
    const int largest = rhi->resourceLimit(QRhi::TextureSizeMax);
    for (int i = 0; i < layout.planeCount(); ++i) {
        const QSize size = layout.planeSize(i);
        // Each plane must have a supported format and fit the largest texture size in both
        // dimensions; an 8192-wide luma plane fails on a backend whose limit is 4096.
        if (!rhi->isTextureFormatSupported(textureFormat(layout.format, i)) ||
            size.width() > largest || size.height() > largest) {
            return false;
        }
    }
    return true;
}

void VideoNode::setFrame(const VideoFrame &frame, const QRectF &rect, bool mirror, bool smooth)
{
    const ShaderKind kind = kindOf(frame.format());
    // A new material only when the shader kind changes, so frames of the same format reuse
    // textures that already have the right size.
    if (!m_material || m_material->kind() != kind) {
        m_material = new VideoMaterial(kind);
        setMaterial(m_material);
        setFlag(OwnsMaterial);
    }
    m_material->setFrame(frame, smooth);
    // A source running from u = 1 to u = 0 flips the picture left to right without touching the
    // vertex positions.
    const QRectF source = mirror ? QRectF(1, 0, -1, 1) : QRectF(0, 0, 1, 1);
    QSGGeometry::updateTexturedRectGeometry(&m_geometry, rect, source);
    // Both flags, or the renderer would keep the old uniforms, textures or vertices.
    markDirty(DirtyMaterial | DirtyGeometry);
}

} // namespace videos
