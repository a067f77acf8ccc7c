#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The frame of a HUD panel: a rounded box with a diagonal wash from the tint (top left) to
// the surface (bottom right) and a thin tinted border. Redrawn only when an input or the
// size changes.
class HudPanelPainter : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(QColor surface READ surface WRITE setSurface NOTIFY surfaceChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
public:
    explicit HudPanelPainter(QQuickItem *parent = nullptr);

    QColor tint() const { return m_tint; }
    void setTint(const QColor &color);
    QColor surface() const { return m_surface; }
    void setSurface(const QColor &color);
    bool dark() const { return m_dark; }
    void setDark(bool dark);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void tintChanged();
    void surfaceChanged();
    void darkChanged();
    void radiusChanged();

private:
    QColor m_tint{0xFF, 0x3D, 0x5A};
    QColor m_surface{0x0E, 0x14, 0x24};
    bool m_dark = true;
    qreal m_radius = 16;
};

} // namespace videos
