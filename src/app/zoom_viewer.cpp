/*
 * Drives a ZoomState from QML calls, the wheel and drags, and writes its transform into two
 * ZoomTransforms appended to the content and overlay items. Every state change goes through apply,
 * which pushes the transforms, always emits viewChanged, and emits levelChanged only when the
 * shown level moved. Wheel events are caught by a filter on the window, installed whenever the
 * item changes scene. Mouse presses, moves and releases, from children through
 * childMouseEventFilter and from the viewer itself, all feed one press/drag/release state machine
 * in dragStep.
 */
#include "zoom_viewer.h"

#include <QGuiApplication>
#include <QMatrix4x4>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>
#include <QtMath>

namespace videos {

// A transformation an item carries in addition to its position.
class ZoomTransform : public QQuickTransform
{
public:
    using QQuickTransform::QQuickTransform;

    void set(const QTransform &transform)
    {
        // Skipping an equal transform avoids calling update() on the items for calls that change
        // nothing.
        if (transform != m_transform) {
            m_transform = transform;
            update();
        }
    }
    // Post-multiplies onto the matrix the item already carries, so the zoom composes with the
    // item's other transforms.
    void applyTo(QMatrix4x4 *matrix) const override { *matrix *= QMatrix4x4(m_transform); }

private:
    QTransform m_transform;
};

ZoomViewer::ZoomViewer(QQuickItem *parent) : QQuickItem(parent)
{
    // Presses and moves on children pass through childMouseEventFilter first, which lets a drag
    // over a button still pan.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

ZoomViewer::~ZoomViewer()
{
    // m_filtered is a QPointer, so a window that is already gone is skipped.
    if (m_filtered) {
        m_filtered->removeEventFilter(this);
    }
    // Detaches the overlay, which may outlive this item.
    delete m_overlayTransform;
}

void ZoomViewer::setContent(QQuickItem *content)
{
    if (content == m_content) {
        return;
    }
    // Deleting the transform also detaches it from the previous content.
    delete m_contentTransform;
    m_contentTransform = nullptr;
    m_content = content;
    if (content) {
        content->setSize(size());
        // The transform is parented to this viewer, so it is freed with it.
        m_contentTransform = new ZoomTransform(this);
        m_contentTransform->appendToItem(content);
    }
    applyTransforms();
    Q_EMIT contentChanged();
}

void ZoomViewer::setOverlay(QQuickItem *overlay)
{
    if (overlay == m_overlay) {
        return;
    }
    delete m_overlayTransform;
    m_overlayTransform = nullptr;
    m_overlay = overlay;
    if (overlay) {
        m_overlayTransform = new ZoomTransform(this);
        m_overlayTransform->appendToItem(overlay);
    }
    applyTransforms();
    Q_EMIT overlayChanged();
}

void ZoomViewer::setMaxScale(qreal maxScale)
{
    if (qFuzzyCompare(maxScale, m_state.maxScale())) {
        return;
    }
    // A smaller limit can lower the scale and with it the shown level, so the old level is kept
    // for apply to compare.
    const qreal oldLevel = level();
    m_state.setMaxScale(maxScale);
    Q_EMIT maxScaleChanged();
    apply(oldLevel);
}

QString ZoomViewer::levelText() const
{
    // For example, level 1.5 gives "150%  →  100%".
    return QString::number(qRound(level() * 100)) + QStringLiteral(u"%  \u2192  100%");
}

void ZoomViewer::zoomBy(qreal factor, QPointF at)
{
    const qreal oldLevel = level();
    m_state.zoomAbout(at, factor);
    apply(oldLevel);
}

void ZoomViewer::zoomIn()
{
    // For example, a 200×100 viewer zooms by 1.25 about (100,50).
    zoomBy(kStep, QPointF(width() / 2, height() / 2));
}

void ZoomViewer::zoomOut()
{
    zoomBy(1 / kStep, QPointF(width() / 2, height() / 2));
}

void ZoomViewer::reset()
{
    const qreal oldLevel = level();
    m_state.reset();
    apply(oldLevel);
}

bool ZoomViewer::panBy(qreal dx, qreal dy)
{
    const qreal oldLevel = level();
    const QPointF moved = m_state.panBy(QPointF(dx, dy));
    apply(oldLevel);
    // viewChanged is emitted even when nothing moved. The return value alone tells the caller
    // whether anything did.
    return !moved.isNull();
}

void ZoomViewer::apply(qreal oldLevel)
{
    applyTransforms();
    Q_EMIT viewChanged();
    // A shown level that did not move emits nothing, so jitter of a hundredth or less leaves
    // level-bound text untouched.
    if (!qFuzzyCompare(oldLevel, level())) {
        Q_EMIT levelChanged();
    }
}

void ZoomViewer::applyTransforms()
{
    const QTransform zoom = m_state.transform();
    if (m_contentTransform) {
        m_contentTransform->set(zoom);
    }
    // The corner can only be mapped while the overlay has a parent.
    if (m_overlayTransform && m_overlay && m_overlay->parentItem()) {
        // The overlay covers the window; the same magnification about this viewer's corner.
        const QPointF corner =
            mapToItem(m_overlay->parentItem(), QPointF(0, 0)) - m_overlay->position();
        // The transform shifts the viewer's corner to the origin, zooms, then shifts it back. For
        // example, with the corner at (0,50), scale 2 and offset 0, overlay point (0,60) lands at
        // (0,70) and (0,50) stays put.
        m_overlayTransform->set(QTransform::fromTranslate(-corner.x(), -corner.y()) * zoom *
                                QTransform::fromTranslate(corner.x(), corner.y()));
    }
}

void ZoomViewer::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_content) {
        // The content is laid out at the viewer's size, so the zoom always magnifies a
        // viewport-sized page.
        m_content->setSize(newGeometry.size());
    }
    const qreal oldLevel = level();
    // The scale is kept; only the offset bounds change.
    m_state.setViewport(newGeometry.size());
    apply(oldLevel);
}

void ZoomViewer::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) {
        // Wheel events reach the item under the pointer first; Ctrl + wheel must win over
        // every scrolling child, so the viewer looks at them on their way into the window.
        if (m_filtered) {
            m_filtered->removeEventFilter(this);
        }
        // value.window is null when the item leaves its window, and then no filter is installed.
        m_filtered = value.window;
        if (m_filtered) {
            m_filtered->installEventFilter(this);
        }
    } else if (change == ItemParentHasChanged) {
        // The overlay transform depends on where this viewer sits relative to the overlay's
        // parent, so it must be recomputed after a reparent.
        applyTransforms();
    }
}

bool ZoomViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_filtered && event->type() == QEvent::Wheel) {
        // Returning true consumes the wheel event before any child sees it.
        return wheel(static_cast<QWheelEvent *>(event));
    }
    return QQuickItem::eventFilter(watched, event);
}

bool ZoomViewer::wheel(QWheelEvent *event)
{
    const QPointF at = mapFromScene(event->position());
    // A wheel event over another part of the window, or one arriving while hidden, goes on
    // untouched.
    if (!isVisible() || !QRectF(QPointF(0, 0), size()).contains(at)) {
        return false;
    }
    if (event->modifiers() & Qt::ControlModifier) {
        // Vertical rotation is used when present, else horizontal.
        const int notches =
            event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
        if (notches != 0) {
            // angleDelta counts 120 per notch. For example, 240 gives 2^(1/2) ≈ 1.41, and -120
            // gives about 0.84.
            zoomBy(qPow(kWheelNotchFactor, notches / 120.0), at);
        }
        // Ctrl+wheel is consumed even with no rotation, so it never scrolls a child.
        return true;
    }
    if (!magnified()) {
        return false;
    }
    QPointF delta =
        event->pixelDelta().isNull() ? QPointF(event->angleDelta()) : QPointF(event->pixelDelta());
    if ((event->modifiers() & Qt::ShiftModifier) && delta.x() == 0) {
        // Shift with a purely vertical wheel pans sideways.
        delta = QPointF(delta.y(), 0);
    }
    // At an edge the wheel goes on to the content, so a list under the view still scrolls.
    return panBy(delta.x(), delta.y());
}

bool ZoomViewer::dragStep(QEvent::Type type, QPointF scenePos)
{
    switch (type) {
    case QEvent::MouseButtonPress:
        // Tracking starts only while magnified. Otherwise later moves and the release are left
        // alone.
        m_pressed = magnified();
        m_dragging = false;
        m_pressScene = m_lastScene = scenePos;
        return m_pressed;
    case QEvent::MouseMove:
        if (!m_pressed) {
            return false;
        }
        if (!m_dragging) {
            // A move shorter than the platform's drag distance stays a click, so small hand tremor
            // still presses buttons.
            const qreal distance = (scenePos - m_pressScene).manhattanLength();
            if (distance < QGuiApplication::styleHints()->startDragDistance()) {
                return false;
            }
            m_dragging = true;
        }
        // Each move pans by the distance since the previous move, not since the press.
        panBy(scenePos.x() - m_lastScene.x(), scenePos.y() - m_lastScene.y());
        m_lastScene = scenePos;
        return true;
    case QEvent::MouseButtonRelease: {
        const bool dragged = m_dragging;
        m_pressed = m_dragging = false;
        // The release is consumed only after a drag, so a plain press and release still clicks.
        return dragged;
    }
    default:
        return false;
    }
}

bool ZoomViewer::childMouseEventFilter(QQuickItem *item, QEvent *event)
{
    Q_UNUSED(item);
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease) {
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    // Presses of other buttons never start tracking, and the moves that follow are dropped by
    // dragStep because m_pressed stays false.
    if (type == QEvent::MouseButtonPress && mouse->button() != Qt::LeftButton) {
        return false;
    }
    // A child that asked to keep the pointer (a scrub bar, a slider) drags for itself.
    auto *grabber = qobject_cast<QQuickItem *>(mouse->exclusiveGrabber(mouse->point(0)));
    // This check applies only before the drag starts. Once dragging, the viewer keeps the moves.
    if (type == QEvent::MouseMove && !m_dragging && grabber && grabber->keepMouseGrab()) {
        return false;
    }
    const bool wasDragging = m_dragging;
    const bool taken = dragStep(type, mouse->scenePosition());
    if (type == QEvent::MouseButtonPress) {
        return false; // the child still gets its press; a drag takes it back
    }
    // After this, moves and the release reach the viewer's own handlers rather than this filter.
    if (taken && !wasDragging) {
        // The drag starts: the pressed child loses the pointer and clicks nothing.
        grabMouse();
    }
    return taken;
}

void ZoomViewer::mousePressEvent(QMouseEvent *event)
{
    if (!dragStep(QEvent::MouseButtonPress, event->scenePosition())) {
        // An ignored press passes to the items below when the view is not magnified.
        event->ignore();
    }
}

void ZoomViewer::mouseMoveEvent(QMouseEvent *event)
{
    dragStep(QEvent::MouseMove, event->scenePosition());
}

void ZoomViewer::mouseReleaseEvent(QMouseEvent *event)
{
    dragStep(QEvent::MouseButtonRelease, event->scenePosition());
}

void ZoomViewer::mouseUngrabEvent()
{
    // Losing the grab to another item drops any drag in progress.
    m_pressed = m_dragging = false;
}

} // namespace videos
