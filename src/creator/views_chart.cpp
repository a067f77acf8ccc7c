/*
 * Paints the daily-views bars and tracks the bar under the pointer. `setBars` stores the list,
 * takes the largest "whole" count as the scale and clears the hover. `barRect` gives the geometry
 * that both `paint` and QML use, and `barAt` maps an x back to an index. `setHovered` notifies and
 * repaints only on a change.
 */
#include "views_chart.h"

#include <QPainter>
#include <algorithm>

namespace videos {

namespace {
const QColor kBarColour(0xFF, 0x3D, 0x5A);
}

ViewsChart::ViewsChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    // Without this, the hover handlers below receive no events.
    setAcceptHoverEvents(true);
    setImplicitHeight(kRowHeight);
    // Bar widths follow the item's width.
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
}

void ViewsChart::setBars(const QVariantList &bars)
{
    m_bars = bars;
    // Starting at 1 keeps a chart of all-zero days at the minimum height.
    m_max = 1;
    for (const QVariant &bar : m_bars) {
        m_max = std::max(m_max, bar.toMap().value(QStringLiteral("whole")).toLongLong());
    }
    // The old index may not exist in the new list.
    setHovered(-1);
    Q_EMIT barsChanged();
    update();
}

QString ViewsChart::hoveredText() const
{
    if (m_hovered < 0) {
        return {};
    }
    const QVariantMap bar = m_bars.at(m_hovered).toMap();
    return bar.value(QStringLiteral("day")).toString() + QStringLiteral(": ") +
           bar.value(QStringLiteral("text")).toString();
}

qreal ViewsChart::barHeight(double n, qint64 max)
{
    // Counts that are not whole, or below zero, must not leave the row.
    const double share = std::clamp(n / double(std::max<qint64>(max, 1)), 0.0, 1.0);
    // n=5 with max 10 gives 0.5 × 62 + 4 = 35. n=12 is clamped to 1 and gives 66.
    return share * kScale + kMinHeight;
}

QRectF ViewsChart::barRect(int index) const
{
    if (index < 0 || index >= m_bars.size()) {
        return {};
    }
    // A width of 300 with 30 bars gives a slot of 10. Bar i starts at i × 10 + 1 and is 8 wide.
    const qreal slot = width() / m_bars.size();
    const qreal h =
        barHeight(m_bars.at(index).toMap().value(QStringLiteral("n")).toDouble(), m_max);
    return QRectF(index * slot + kGap, height() - h, std::max<qreal>(slot - 2 * kGap, 0), h);
}

int ViewsChart::barAt(qreal x) const
{
    if (m_bars.isEmpty() || width() <= 0 || x < 0 || x >= width()) {
        return -1;
    }
    // `min` keeps a rounding at the right edge from giving one index too many.
    return std::min(int(x / (width() / m_bars.size())), int(m_bars.size()) - 1);
}

void ViewsChart::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    for (int i = 0; i < m_bars.size(); ++i) {
        painter->setBrush(i == m_hovered ? kBarColour.lighter(130) : kBarColour);
        painter->drawRoundedRect(barRect(i), 1.5, 1.5);
    }
}

void ViewsChart::hoverMoveEvent(QHoverEvent *event)
{
    setHovered(barAt(event->position().x()));
}

void ViewsChart::hoverLeaveEvent(QHoverEvent *)
{
    setHovered(-1);
}

void ViewsChart::setHovered(int index)
{
    if (index != m_hovered) {
        m_hovered = index;
        Q_EMIT hoveredChanged();
        update();
    }
}

} // namespace videos
