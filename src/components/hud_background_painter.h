#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The screen backdrop of the look: a vertical wash toward the accent, an accent glow at the
// top left, a secondary glow at the bottom right and a faint grid of 1-px lines every 36 px.
// The wash and glows are painted into a half-resolution texture, the grid lines are drawn
// over it at full resolution; both are remade only when a colour, the brightness or the size
// changes, and the picture is not kept on the CPU side once the texture holds it.
class HudBackgroundPainter : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor accent READ accent WRITE setAccent NOTIFY accentChanged)
    Q_PROPERTY(QColor secondary READ secondary WRITE setSecondary NOTIFY secondaryChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY
                   backgroundColorChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
public:
    static constexpr int kGridStep = 36;

    explicit HudBackgroundPainter(QQuickItem *parent = nullptr);

    QColor accent() const { return m_accent; }
    void setAccent(const QColor &color);
    QColor secondary() const { return m_secondary; }
    void setSecondary(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    bool dark() const { return m_dark; }
    void setDark(bool dark);

    // The wash and the glows; the grid is drawn over them.
    virtual void paint(QPainter *painter);

Q_SIGNALS:
    void accentChanged();
    void secondaryChanged();
    void backgroundColorChanged();
    void darkChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void repaint();
    void paintWash(QPainter *painter) const;
    void paintGlows(QPainter *painter) const;
    void addGridNodes(QSGNode *parent) const;
    QList<QRectF> gridLines() const;
    QColor gridColor() const;

    QColor m_accent{0xFF, 0x3D, 0x5A};
    QColor m_secondary{0x3D, 0xB4, 0xFF};
    QColor m_background{0x07, 0x0A, 0x12};
    bool m_dark = true;
    bool m_stale = true;
};

} // namespace videos
