#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkAccessManager;

namespace videos {

class Preferences;
class VeskContent;
class VeskDownloads;
class VeskPlatform;
class VeskRegistry;
class VeskUpdater;

// The suite's services for one run: the registry, the package downloads (one folder, one
// download per package), the updater and the content documents, on one platform. The
// content refresh starts by itself once the registry's stored copy has been read.
class VeskSuite : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("vesk_updater.h")
    Q_MOC_INCLUDE("vesk_content.h")
    QML_ELEMENT
    QML_UNCREATABLE("the app's own")
    Q_PROPERTY(videos::VeskUpdater *updater READ updater CONSTANT)
    Q_PROPERTY(videos::VeskContent *content READ content CONSTANT)

public:
    VeskSuite(Preferences &prefs, QNetworkAccessManager *client, const QString &serverBase,
              std::unique_ptr<VeskPlatform> platform, QObject *parent = nullptr);
    ~VeskSuite() override;

    VeskRegistry &registry() const { return *m_registry; }
    VeskDownloads &downloads() const { return *m_downloads; }
    VeskPlatform &platform() const { return *m_platform; }
    VeskUpdater *updater() const { return m_updater.get(); }
    VeskContent *content() const { return m_content.get(); }

private:
    std::unique_ptr<VeskPlatform> m_platform;
    std::unique_ptr<VeskRegistry> m_registry;
    std::unique_ptr<VeskDownloads> m_downloads;
    std::unique_ptr<VeskUpdater> m_updater;
    std::unique_ptr<VeskContent> m_content;
};

} // namespace videos
