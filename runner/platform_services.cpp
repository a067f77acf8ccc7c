#include "platform_services.h"

#include <QCoreApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSGRendererInterface>

namespace clipvane {

void registerPlatformServices()
{
    QCoreApplication::setOrganizationName(QStringLiteral("TAMBIR"));
    QCoreApplication::setApplicationName(QStringLiteral("Videos"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    // Machines without working GL still get every item drawn by the software renderer.
    if (qEnvironmentVariableIsSet("VIDEOS_SOFTWARE_RENDERING")) {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    }
}

} // namespace clipvane
