#pragma once

#include "app/look.h"
#include "app/run_videos_app.h"
#include "bench_runs.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTextStream>

// The app in its window at clipvane's first size, for a benchmark's child process.
inline bool openAppWindow(QQmlEngine &engine, QQuickWindow &window)
{
    videos::installLook();
    window.setGeometry(10, 10, 1280, 720);
    return videos::runVideosApp(engine, window);
}

// A fresh local server with its settings in a folder of its own, and the app shown against it
// in this process.
struct AppOnLocalServer
{
    QTemporaryDir dir;
    BenchServer server;
    QQmlEngine engine;
    QQuickWindow window;

    // Says on `out` why not, when it did not come up.
    bool show(QTextStream &out)
    {
        if (!server.startOrSay(dir, out)) {
            return false;
        }
        qputenv("VIDEOS_SERVER_URL", server.url().toUtf8());
        qputenv("VIDEOS_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.ini")).toUtf8());
        if (!openAppWindow(engine, window)) {
            out << "the app did not start\n";
            return false;
        }
        window.show();
        return true;
    }
};
