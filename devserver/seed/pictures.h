#pragma once

#include <QColor>
#include <QString>

namespace devserver {

// Demo pictures drawn at seed time.
bool drawAvatar(const QString &path, const QString &name, const QColor &color);
bool drawBanner(const QString &path, const QString &name, const QColor &color);
// A 640×360 thumbnail: `background` (a video frame) when given, else a gradient, with
// the title on a band at the bottom.
bool drawThumbnail(const QString &path, const QString &title, const QColor &color,
                   const QString &background = {});

} // namespace devserver
