/*
 * Builds the QML engine's network access managers, each with its own QNetworkDiskCache in the
 * configured directory, capped at kCacheBytes. Every request passes through CachingAccessManager,
 * which rewrites its attributes on a copy before handing it to Qt.
 */
#include "image_cache.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace videos {

namespace {

// 256 * 1024 * 1024 = 268435456 bytes; the disk cache removes entries once it grows past this.
constexpr qint64 kCacheBytes = 256ll * 1024 * 1024;

class CachingAccessManager : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &original,
                                 QIODevice *data) override
    {
        QNetworkRequest request(original);
        // Only GET requests prefer cached copies; other operations keep Qt's default cache
        // control.
        if (op == GetOperation) {
            request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                                 QNetworkRequest::PreferCache);
        }
        // Images carry no session: the cookie jar stays out of it.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        // The rewritten copy is passed on; the caller's request object stays untouched.
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

} // namespace

ImageCacheFactory::ImageCacheFactory(QString directory) : m_directory(std::move(directory)) {}

QString ImageCacheFactory::defaultDirectory()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("images"));
}

QNetworkAccessManager *ImageCacheFactory::create(QObject *parent)
{
    auto *manager = new CachingAccessManager(parent);
    // Parented to the manager, so the cache is deleted along with it.
    auto *cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(m_directory);
    cache->setMaximumCacheSize(kCacheBytes);
    manager->setCache(cache);
    return manager;
}

} // namespace videos
