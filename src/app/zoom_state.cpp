/*
 * Holds the zoom's scale, offset and shown level for a viewport. Every change to the scale or the
 * viewport ends by clamping the offset, so the content still covers the viewport. zoomAbout works
 * in a fixed order: it reads the content point under `at`, sets the new scale and offset, clamps,
 * and then lets the shown level follow.
 */
#include "zoom_state.h"

#include <QRectF>
#include <QtMath>
#include <algorithm>

namespace videos {

ZoomState::ZoomState(qreal maxScale) : m_maxScale(std::max(kMinScale, maxScale)) {}

void ZoomState::setMaxScale(qreal maxScale)
{
    m_maxScale = std::max(kMinScale, maxScale);
    if (m_scale > m_maxScale) {
        // Zooming about the origin by max/scale lands exactly on the new limit. For example, scale
        // 4 with a new max of 2 gives a factor of 0.5, so the scale becomes 2 and the offset
        // halves.
        zoomAbout({}, m_maxScale / m_scale);
    }
}

void ZoomState::setViewport(QSizeF viewport)
{
    m_viewport = viewport.expandedTo({0, 0});
    clampOffset();
}

void ZoomState::zoomAbout(QPointF at, qreal factor)
{
    // The test `factor > 0` is false for NaN, so zero, negative, NaN and infinite factors all
    // leave the state untouched.
    if (!(factor > 0) || !qIsFinite(factor)) {
        return;
    }
    const qreal scale = std::clamp(m_scale * factor, kMinScale, m_maxScale);
    const QPointF under = toContent(at);
    m_scale = scale;
    // This keeps `under` at `at`. For example, at scale 1, offset 0, `at` (100,0) and factor 2,
    // `under` is (100,0) and the offset becomes (-100,0), so content x 100 is still drawn at x
    // 100.
    m_offset = at - under * scale;
    clampOffset();
    followShown();
}

QPointF ZoomState::panBy(QPointF delta)
{
    // This tests the shown level rather than the scale, so a scale within a hundredth of 1 cannot
    // pan.
    if (!magnified() || !qIsFinite(delta.x()) || !qIsFinite(delta.y())) {
        return {};
    }
    const QPointF before = m_offset;
    m_offset += delta;
    clampOffset();
    // The clamp may have cut the move short, so this returns the distance actually moved.
    return m_offset - before;
}

void ZoomState::reset()
{
    m_scale = kMinScale;
    m_shown = kMinScale;
    m_offset = {};
}

QTransform ZoomState::transform() const
{
    return QTransform(m_scale, 0, 0, m_scale, m_offset.x(), m_offset.y());
}

QPointF ZoomState::toContent(QPointF viewportPoint) const
{
    return (viewportPoint - m_offset) / m_scale;
}

QRectF ZoomState::offsetBounds() const
{
    // For example, an 800-wide viewport at scale 2 allows x offsets from -800 to 0. At scale 1
    // both bounds are 0, which pins the offset.
    const QPointF least(m_viewport.width() * (1 - m_scale), m_viewport.height() * (1 - m_scale));
    return QRectF(least, QPointF(0, 0));
}

void ZoomState::clampOffset()
{
    const QRectF bounds = offsetBounds();
    m_offset.setX(std::clamp(m_offset.x(), bounds.left(), bounds.right()));
    m_offset.setY(std::clamp(m_offset.y(), bounds.top(), bounds.bottom()));
}

void ZoomState::followShown()
{
    // For example, with shown 1.0 and scale 1.008, shown stays 1.0 and magnified() stays false.
    if (qAbs(m_scale - m_shown) > 0.01) {
        m_shown = m_scale;
    }
}

} // namespace videos
