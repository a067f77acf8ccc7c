#include "hud_background_painter.h"

#include "hud_colors.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRadialGradient>
#include <QSGImageNode>
#include <QSGRectangleNode>

namespace videos {

namespace {

// The washes and glows are soft: drawn at half the window's pixels and scaled up, they look
// the same and their texture takes a quarter of the memory. Nearest filtering: the window
// redraws it on every video frame, and one texel per pixel is the cheapest a software
// renderer can sample. The grid's 1-px lines would come out 2 px wide there, every other one
// lost, so they are rectangles of their own over it, at the window's own resolution.
constexpr qreal kTextureScale = 0.5;

void fillRadialGlow(QPainter *painter, const QRectF &area, QPointF centre, qreal radius,
                    const QColor &color, qreal centreOpacity)
{
    if (radius <= 0) {
        return;
    }
    QRadialGradient glow(centre, radius);
    glow.setColorAt(0, withAlpha(color, centreOpacity));
    glow.setColorAt(1, withAlpha(color, 0));
    painter->fillRect(area, glow);
}

} // namespace

HudBackgroundPainter::HudBackgroundPainter(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void HudBackgroundPainter::repaint()
{
    m_stale = true;
    update();
}

void HudBackgroundPainter::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        repaint();
    }
}

QSGNode *HudBackgroundPainter::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    const qreal ratio = window()->effectiveDevicePixelRatio() * kTextureScale;
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) {
        delete node;
        return nullptr;
    }
    if (!node || m_stale) {
        QImage image(pixels, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        {
            QPainter painter(&image);
            paint(&painter);
        }
        // A new node for a new picture: the old one takes its texture and its grid with it.
        delete node;
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setTexture(window()->createTextureFromImage(image));
        node->setFiltering(QSGTexture::Nearest);
        addGridNodes(node);
        m_stale = false;
    }
    node->setRect(boundingRect());
    return node;
}

void HudBackgroundPainter::addGridNodes(QSGNode *parent) const
{
    for (const QRectF &line : gridLines()) {
        QSGRectangleNode *rect = window()->createRectangleNode();
        rect->setRect(line);
        rect->setColor(gridColor());
        rect->setFlag(QSGNode::OwnedByParent);
        parent->appendChildNode(rect);
    }
}

QList<QRectF> HudBackgroundPainter::gridLines() const
{
    QList<QRectF> lines;
    for (int x = 0; x < width(); x += kGridStep) {
        lines.append(QRectF(x, 0, 1, height()));
    }
    for (int y = 0; y < height(); y += kGridStep) {
        lines.append(QRectF(0, y, width(), 1));
    }
    return lines;
}

QColor HudBackgroundPainter::gridColor() const
{
    return m_dark ? withAlpha(Qt::white, 0.035) : withAlpha(m_accent, 0.05);
}

void HudBackgroundPainter::setAccent(const QColor &color)
{
    if (color == m_accent) {
        return;
    }
    m_accent = color;
    Q_EMIT accentChanged();
    repaint();
}

void HudBackgroundPainter::setSecondary(const QColor &color)
{
    if (color == m_secondary) {
        return;
    }
    m_secondary = color;
    Q_EMIT secondaryChanged();
    repaint();
}

void HudBackgroundPainter::setBackgroundColor(const QColor &color)
{
    if (color == m_background) {
        return;
    }
    m_background = color;
    Q_EMIT backgroundColorChanged();
    repaint();
}

void HudBackgroundPainter::setDark(bool dark)
{
    if (dark == m_dark) {
        return;
    }
    m_dark = dark;
    Q_EMIT darkChanged();
    repaint();
}

void HudBackgroundPainter::paint(QPainter *painter)
{
    paintWash(painter);
    paintGlows(painter);
}

void HudBackgroundPainter::paintWash(QPainter *painter) const
{
    QLinearGradient wash(0, 0, 0, height());
    wash.setColorAt(0, m_background);
    wash.setColorAt(1, blendOver(m_background, m_accent, m_dark ? 0.05 : 0.04));
    painter->fillRect(QRectF(0, 0, width(), height()), wash);
}

void HudBackgroundPainter::paintGlows(QPainter *painter) const
{
    const QRectF area(0, 0, width(), height());
    const qreal reach = 0.55 * qMax(width(), height());
    fillRadialGlow(painter, area, {0.08 * width(), 0.02 * height()}, reach, m_accent,
                   m_dark ? 0.16 : 0.07);
    fillRadialGlow(painter, area, {0.95 * width(), 0.92 * height()}, 0.9 * reach, m_secondary,
                   m_dark ? 0.12 : 0.05);
}

} // namespace videos
