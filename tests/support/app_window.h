#pragma once

#include "app/look.h"
#include "app/run_videos_app.h"
#include "store/preferences.h"

#include <QFile>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

namespace testing {

// The whole app in a shown window, pointed at `serverUrl`, with fresh preferences. Call
// it before anything makes the shared Api. The caller owns what it makes.
inline bool startAppWindow(const QString &serverUrl, QSize size, QQmlEngine *&engine,
                           QQuickWindow *&window)
{
    qputenv("VIDEOS_SERVER_URL", serverUrl.toUtf8());
    QFile::remove(videos::Preferences::shared().filePath());
    videos::installLook();
    engine = new QQmlEngine;
    window = new QQuickWindow;
    window->resize(size);
    if (!videos::runVideosApp(*engine, *window, videos::AppStartOptions{})) {
        return false;
    }
    window->show();
    return QTest::qWaitForWindowExposed(window);
}

} // namespace testing
