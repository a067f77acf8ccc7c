#pragma once

#include <QQuickPaintedItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace videos {

// The studio's bar chart of daily views: one bar per day, equal widths, bottom-aligned,
// scaled to the busiest day. Hovering a bar names it (`hoveredText`) for the tooltip.
class ViewsChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // {day, n, whole, text} per bar, as the studio's controller gives them.
    Q_PROPERTY(QVariantList bars READ bars WRITE setBars NOTIFY barsChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredChanged)
    Q_PROPERTY(QString hoveredText READ hoveredText NOTIFY hoveredChanged)
public:
    static constexpr qreal kRowHeight = 70;
    static constexpr qreal kScale = 62;    // the busiest day's height above the minimum
    static constexpr qreal kMinHeight = 4; // a day without views still shows
    static constexpr qreal kGap = 1;       // on each side of a bar

    explicit ViewsChart(QQuickItem *parent = nullptr);

    QVariantList bars() const { return m_bars; }
    void setBars(const QVariantList &bars);
    int hoveredIndex() const { return m_hovered; }
    QString hoveredText() const;

    // The bar of `index` in item coordinates (empty when there is none).
    Q_INVOKABLE QRectF barRect(int index) const;
    // The bar under x, or -1.
    Q_INVOKABLE int barAt(qreal x) const;
    // A bar's height: n over the busiest day's whole count (at least 1), within the row.
    static qreal barHeight(double n, qint64 max);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void barsChanged();
    void hoveredChanged();

protected:
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    void setHovered(int index);

    QVariantList m_bars;
    qint64 m_max = 1;
    int m_hovered = -1;
};

} // namespace videos
