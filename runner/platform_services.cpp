#include "platform_services.h"

#include "app/look.h"
#include "utils/build_info.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

#ifdef Q_OS_WIN
#include "platform/win/win_gstreamer.h"

#include <QDir>
#endif

namespace clipvane {

void registerPlatformServices()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TAMBIR"));
    QCoreApplication::setApplicationName(QStringLiteral("Videos"));
    // The installed .desktop file: Wayland's app id and the media controls' DesktopEntry.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(videos::build::kDesktopEntry));
    videos::installLook();
#ifdef Q_OS_WIN
    // Before GStreamer starts: a deployed folder brings its own plugins.
    videos::win::useDeployedGStreamer(
        QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdWString());
#endif
    // Machines without working GL still get every item drawn by the software renderer.
    if (qEnvironmentVariableIsSet("VIDEOS_SOFTWARE_RENDERING")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace clipvane
