#pragma once

#include <QColor>

namespace videos {

// `over` at the given opacity laid over the opaque colour `base`.
inline QColor blendOver(const QColor &base, const QColor &over, qreal opacity)
{
    return QColor::fromRgbF(base.redF() + (over.redF() - base.redF()) * opacity,
                            base.greenF() + (over.greenF() - base.greenF()) * opacity,
                            base.blueF() + (over.blueF() - base.blueF()) * opacity);
}

// The colour with the given opacity.
inline QColor withAlpha(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace videos
