#pragma once

#include "app/look.h"
#include "app/run_videos_app.h"

#include <QQmlEngine>
#include <QQuickWindow>

// The app in its window at clipvane's first size, for a benchmark's child process.
inline bool openAppWindow(QQmlEngine &engine, QQuickWindow &window)
{
    videos::installLook();
    window.setGeometry(10, 10, 1280, 720);
    return videos::runVideosApp(engine, window);
}
