#pragma once

#include <QString>
#include <QStringList>

class QQmlEngine;
class QQuickWindow;

namespace videos {

struct AppStartOptions
{
    // The command-line arguments the runner hands over; the application does not read them.
    QStringList arguments;
    // The translation catalogue; the shipped one unless a test names another.
    QString catalogPath = QStringLiteral(":/assets/i18n.json");
};

// The application's entry: loads the catalogue and the saved language, then shows the
// root in the window. Returns false when the root cannot be created.
bool runVideosApp(QQmlEngine &engine, QQuickWindow &window, const AppStartOptions &options = {});

} // namespace videos
