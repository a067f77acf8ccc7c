#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

namespace videos {

// The QML engine's network access for images: a disk cache under the per-user cache
// folder, preferred over the network, so a second visit and a second start show
// thumbnails without asking again.
class ImageCacheFactory : public QQmlNetworkAccessManagerFactory
{
public:
    explicit ImageCacheFactory(QString directory);
    QNetworkAccessManager *create(QObject *parent) override;

    static QString defaultDirectory();

private:
    QString m_directory;
};

} // namespace videos
