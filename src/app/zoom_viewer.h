#pragma once

#include "zoom_state.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace videos {

class ZoomTransform;

// Magnifies `content` (laid out at the viewer's size) and the window's overlay, where
// sheets, dialogs and menus live, by the same transformation, so popups zoom with the
// screens. The item tree itself is scaled, not a picture of it, so text stays sharp.
// Ctrl + wheel scales about the pointer; while magnified, the wheel and a drag pan. Pinch
// and keys are wired in the view (ZoomHost.qml) through zoomBy / zoomIn / zoomOut / reset.
class ZoomViewer : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QQuickItem *overlay READ overlay WRITE setOverlay NOTIFY overlayChanged)
    Q_PROPERTY(qreal maxScale READ maxScale WRITE setMaxScale NOTIFY maxScaleChanged)
    // The transformation's scale and offset, every change.
    Q_PROPERTY(qreal zoom READ zoom NOTIFY viewChanged)
    Q_PROPERTY(QPointF offset READ offset NOTIFY viewChanged)
    // The level shown to the user: follows zoom in steps of more than 0.01.
    Q_PROPERTY(qreal level READ level NOTIFY levelChanged)
    Q_PROPERTY(bool magnified READ magnified NOTIFY levelChanged)
    Q_PROPERTY(QString levelText READ levelText NOTIFY levelChanged)

public:
    explicit ZoomViewer(QQuickItem *parent = nullptr);
    ~ZoomViewer() override;

    QQuickItem *content() const { return m_content; }
    void setContent(QQuickItem *content);
    QQuickItem *overlay() const { return m_overlay; }
    void setOverlay(QQuickItem *overlay);
    qreal maxScale() const { return m_state.maxScale(); }
    void setMaxScale(qreal maxScale);
    qreal zoom() const { return m_state.scale(); }
    QPointF offset() const { return m_state.offset(); }
    qreal level() const { return m_state.shownLevel(); }
    bool magnified() const { return m_state.magnified(); }
    QString levelText() const;

    // `at` in the viewer's coordinates.
    Q_INVOKABLE void zoomBy(qreal factor, QPointF at);
    // One step about the middle of the view.
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void reset();
    // Whether anything moved.
    Q_INVOKABLE bool panBy(qreal dx, qreal dy);

    static constexpr qreal kStep = 1.25;
    // Scale factor per wheel notch (120 units): four notches double the size.
    static constexpr qreal kWheelNotchFactor = 1.189207115002721; // 2^(1/4)

Q_SIGNALS:
    void contentChanged();
    void overlayChanged();
    void maxScaleChanged();
    void viewChanged();
    void levelChanged();

protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void apply(qreal oldLevel);
    void applyTransforms();
    bool wheel(QWheelEvent *event);
    // A press, move or release in scene coordinates; whether the viewer took it.
    bool dragStep(QEvent::Type type, QPointF scenePos);

    ZoomState m_state;
    QPointer<QQuickItem> m_content;
    QPointer<QQuickItem> m_overlay;
    ZoomTransform *m_contentTransform = nullptr;
    ZoomTransform *m_overlayTransform = nullptr;
    QPointer<QQuickWindow> m_filtered;
    bool m_pressed = false;
    bool m_dragging = false;
    QPointF m_pressScene;
    QPointF m_lastScene;
};

} // namespace videos
