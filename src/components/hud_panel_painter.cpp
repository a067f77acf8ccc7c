/*
 * Draws the panel frame with QPainter from four inputs. Each setter ignores an unchanged value,
 * otherwise stores it, emits its signal and calls update(), which schedules a new paint().
 */
#include "hud_panel_painter.h"

#include "hud_colors.h"

#include <QPainter>

namespace videos {

HudPanelPainter::HudPanelPainter(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Smooths the rounded corners and the 1-px border.
    setAntialiasing(true);
}

void HudPanelPainter::setTint(const QColor &color)
{
    if (color == m_tint) {
        return;
    }
    m_tint = color;
    Q_EMIT tintChanged();
    update();
}

void HudPanelPainter::setSurface(const QColor &color)
{
    if (color == m_surface) {
        return;
    }
    m_surface = color;
    Q_EMIT surfaceChanged();
    update();
}

void HudPanelPainter::setDark(bool dark)
{
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    Q_EMIT darkChanged();
    update();
}

void HudPanelPainter::setRadius(qreal radius)
{
    // Radii that compare as fuzzily equal count as unchanged and cause no redraw.
    if (qFuzzyCompare(radius, m_radius)) {
        return;
    }
    m_radius = radius;
    Q_EMIT radiusChanged();
    update();
}

void HudPanelPainter::paint(QPainter *painter)
{
    // The border is 1 wide and sits inside the item, centred on the half pixel.
    const QRectF box = QRectF(0, 0, width(), height()).adjusted(0.5, 0.5, -0.5, -0.5);
    QLinearGradient wash(box.topLeft(), box.bottomRight());
    // The top-left colour is the surface pushed 10 % toward the tint when dark, or 6 % when light.
    wash.setColorAt(0, blendOver(m_surface, m_tint, m_dark ? 0.10 : 0.06));
    // When dark, the bottom-right end is 92 % opaque, so what lies beneath shows faintly.
    wash.setColorAt(1, m_dark ? withAlpha(m_surface, 0.92) : m_surface);
    painter->setPen(QPen(withAlpha(m_tint, m_dark ? 0.38 : 0.30), 1));
    painter->setBrush(wash);
    painter->drawRoundedRect(box, m_radius, m_radius);
}

} // namespace videos
