/*
 * Builds one run's suite services and ties the content refresh to the registry's storedRead
 * signal, so the refresh starts only after the stored registry copy has been read.
 */
#include "vesk_suite.h"

#include "vesk_content.h"
#include "vesk_download.h"
#include "vesk_platform.h"
#include "vesk_registry.h"
#include "vesk_updater.h"

namespace videos {

// Members are initialised in declaration order, which matches this list. m_platform is therefore
// moved in before updatesFolder is called, and m_registry and m_downloads exist before the updater
// takes references to them.
VeskSuite::VeskSuite(Preferences &prefs, QNetworkAccessManager *client, const QString &serverBase,
                     std::unique_ptr<VeskPlatform> platform, QObject *parent)
    : QObject(parent), m_platform(std::move(platform)),
      m_registry(std::make_unique<VeskRegistry>(prefs, client, serverBase)),
      m_downloads(std::make_unique<VeskDownloads>(client, m_platform->updatesFolder())),
      m_updater(std::make_unique<VeskUpdater>(prefs, *m_registry, *m_downloads, *m_platform)),
      m_content(
          std::make_unique<VeskContent>(prefs, client, serverBase, VeskContent::defaultFolder()))
{
    connect(m_registry.get(), &VeskRegistry::storedRead, m_content.get(),
            [content = m_content.get()] { content->refresh(); }); // in the background
}

VeskSuite::~VeskSuite() = default;

} // namespace videos
