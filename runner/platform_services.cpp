#include "platform_services.h"

#include "app/look.h"

#include <QCoreApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace clipvane {

void registerPlatformServices()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TAMBIR"));
    QCoreApplication::setApplicationName(QStringLiteral("Videos"));
    videos::installLook();
    // Machines without working GL still get every item drawn by the software renderer.
    if (qEnvironmentVariableIsSet("VIDEOS_SOFTWARE_RENDERING")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace clipvane
