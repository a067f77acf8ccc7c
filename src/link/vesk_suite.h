#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QNetworkAccessManager;

namespace videos {

class Preferences;
class VeskDownloads;
class VeskPlatform;
class VeskRegistry;
class VeskUpdater;

// The suite's services for one run: the registry, the package downloads (one folder, one
// download per package) and the updater, on one platform.
class VeskSuite : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("vesk_updater.h")
    QML_ELEMENT
    QML_UNCREATABLE("the app's own")
    Q_PROPERTY(videos::VeskUpdater *updater READ updater CONSTANT)

public:
    VeskSuite(Preferences &prefs, QNetworkAccessManager *client, const QString &serverBase,
              std::unique_ptr<VeskPlatform> platform, QObject *parent = nullptr);
    ~VeskSuite() override;

    VeskRegistry &registry() const { return *m_registry; }
    VeskDownloads &downloads() const { return *m_downloads; }
    VeskPlatform &platform() const { return *m_platform; }
    VeskUpdater *updater() const { return m_updater.get(); }

private:
    std::unique_ptr<VeskPlatform> m_platform;
    std::unique_ptr<VeskRegistry> m_registry;
    std::unique_ptr<VeskDownloads> m_downloads;
    std::unique_ptr<VeskUpdater> m_updater;
};

} // namespace videos
