/*
 * Draws the seed avatars, banners and video thumbnails with QPainter onto in-memory images, then
 * writes them through save. save creates the parent folder and encodes at quality 88, in the
 * format chosen from the path's suffix. Each draw function stands alone, and all of them use the
 * same bold "Noto Sans" font at different sizes.
 */
#include "pictures.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace devserver {

namespace {

// With a null format, QImage picks the encoder from the file suffix. The result is false when the
// image cannot be written.
bool save(const QImage &image, const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    return image.save(path, nullptr, 88);
}

// The first character in upper case, for example "alice" → "A". An empty name gives "?".
QString initialOf(const QString &name)
{
    return name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper();
}

} // namespace

bool drawAvatar(const QString &path, const QString &name, const QColor &color)
{
    // Starts transparent so that the corners outside the circle stay clear when the format keeps
    // alpha.
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient centre sits up and to the left of the image centre (128, 128), so the top-left
    // of the circle is lighter.
    QRadialGradient fill(QPointF(96, 80), 200);
    fill.setColorAt(0, color.lighter(150));
    fill.setColorAt(1, color.darker(160));
    p.setBrush(fill);
    p.setPen(Qt::NoPen);
    p.drawEllipse(image.rect());
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(120);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, initialOf(name));
    return save(image, path);
}

bool drawBanner(const QString &path, const QString &name, const QColor &color)
{
    // RGB32 has no alpha channel, so the gradient fill below must cover every pixel.
    QImage image(1280, 320, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 1280, 320);
    fill.setColorAt(0, color.darker(220));
    fill.setColorAt(0.6, color.darker(130));
    fill.setColorAt(1, QColor(0x0B, 0x12, 0x30));
    p.fillRect(image.rect(), fill);
    p.setPen(QColor(255, 255, 255, 28));
    // Faint vertical lines every 36 px: x = 0, 36, … 1260, which makes 36 lines.
    for (int x = 0; x < 1280; x += 36) {
        p.drawLine(x, 0, x, 320);
    }
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(64);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(255, 255, 255, 230));
    // The name is inset 60 px on both sides and centred vertically. Long names are clipped, not
    // wrapped.
    p.drawText(QRect(60, 0, 1160, 320), Qt::AlignVCenter | Qt::AlignLeft, name);
    return save(image, path);
}

bool drawThumbnail(const QString &path, const QString &title, const QColor &color,
                   const QString &background)
{
    QImage image(640, 360, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // An empty path, or a file that QImage cannot read, yields a null image and falls back to the
    // gradient.
    const QImage frame = background.isEmpty() ? QImage() : QImage(background);
    if (!frame.isNull()) {
        p.drawImage(image.rect(), frame);
        // The video frame is stretched to 640×360 and tinted with the colour at alpha 70 of 255.
        p.fillRect(image.rect(), QColor(color.red(), color.green(), color.blue(), 70));
    } else {
        QLinearGradient fill(0, 0, 640, 360);
        fill.setColorAt(0, color.lighter(120));
        fill.setColorAt(1, color.darker(250));
        p.fillRect(image.rect(), fill);
    }
    // A dark band covering y = 250 to 360 keeps the white title readable. The title wraps inside a
    // 592×98 box on that band.
    p.fillRect(QRect(0, 250, 640, 110), QColor(0, 0, 0, 150));
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(30);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 256, 592, 98), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, title);
    return save(image, path);
}

} // namespace devserver
