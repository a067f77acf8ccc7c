#pragma once

#include "media/video_sink.h"

#include <QQuickItem>

namespace videos {

// Draws the frames of its sink, fitted inside the item with their aspect ratio kept. The
// last frame stays until the next one comes (paused, after a seek). Where the scene graph
// runs shaders the GPU converts the planes; elsewhere (the software scene graph) they are
// converted on the CPU into one image kept for the purpose. `smooth` chooses linear or
// nearest filtering.
class VideoItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(videos::VideoSink *videoSink READ videoSink CONSTANT)
    Q_PROPERTY(bool mirror READ mirror WRITE setMirror NOTIFY mirrorChanged)
    Q_PROPERTY(QRectF paintedRect READ paintedRect NOTIFY paintedRectChanged)
    Q_PROPERTY(bool covering READ covering NOTIFY paintedRectChanged)
public:
    enum class RenderPath { None, Shader, Cpu };

    explicit VideoItem(QQuickItem *parent = nullptr);

    VideoSink *videoSink() { return &m_sink; }
    bool mirror() const { return m_mirror; }
    void setMirror(bool mirror);
    // Where the picture is drawn, in item coordinates; empty before the first frame.
    QRectF paintedRect() const { return m_paintedRect; }
    // The picture fills the whole item, so nothing behind it shows: a background under it
    // would only cost the renderer (under a software rasterizer, a whole pass per frame).
    bool covering() const;
    // How the last picture was drawn.
    RenderPath renderPath() const { return m_path; }

Q_SIGNALS:
    void mirrorChanged();
    void paintedRectChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void refit();
    RenderPath pathFor(const VideoFrame &frame) const;

    VideoSink m_sink;
    bool m_mirror = false;
    QRectF m_paintedRect;
    RenderPath m_path = RenderPath::None;
};

} // namespace videos
