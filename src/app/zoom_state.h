#pragma once

#include <QPointF>
#include <QSizeF>
#include <QTransform>

namespace videos {

// Magnification of content that is laid out at the viewport's size and drawn at
// offset + scale * point. The content always covers the viewport: no gap shows at any edge.
// Also keeps the level the user was last shown, which follows the scale only in steps of
// more than a hundredth, so tiny pinch jitter redraws nothing.
class ZoomState
{
public:
    static constexpr qreal kMinScale = 1.0;
    // Levels up to this count as 100 %: no pill, no panning.
    static constexpr qreal kMagnifiedAbove = 1.01;

    explicit ZoomState(qreal maxScale = 4.0);

    qreal scale() const { return m_scale; }
    QPointF offset() const { return m_offset; }
    QSizeF viewport() const { return m_viewport; }
    qreal maxScale() const { return m_maxScale; }
    qreal shownLevel() const { return m_shown; }
    bool magnified() const { return m_shown > kMagnifiedAbove; }

    // A smaller limit brings the scale down to it.
    void setMaxScale(qreal maxScale);
    // Keeps the scale; the offset is brought back inside the new bounds.
    void setViewport(QSizeF viewport);
    // Multiplies the scale by `factor` (within the limits) about `at`, a viewport point: the
    // content under it stays under it unless that would open a gap at an edge.
    void zoomAbout(QPointF at, qreal factor);
    // Moves the content by `delta` as far as the bounds allow; what it moved. Nothing moves
    // while not magnified.
    QPointF panBy(QPointF delta);
    void reset();

    // Content point to viewport point.
    QTransform transform() const;
    QPointF toContent(QPointF viewportPoint) const;
    // The offsets allowed at the current scale: from viewport × (1 − scale) up to 0.
    QRectF offsetBounds() const;

private:
    void clampOffset();
    void followShown();

    qreal m_maxScale;
    qreal m_scale = 1.0;
    qreal m_shown = 1.0;
    QPointF m_offset;
    QSizeF m_viewport;
};

} // namespace videos
