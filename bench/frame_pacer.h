#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QQuickWindow>
#include <functional>

// Frames of a scripted animation and how many of them took longer than one and a half
// frame budgets at 60 Hz.
struct FrameCount
{
    int frames = 0;
    int over = 0;
};

// Draws `window` frame after frame: after each frame `advance` moves the scene on, until it
// returns false or `maxFrames` frames were timed. The first frame only starts the clock.
inline FrameCount paceFrames(QQuickWindow &window, int maxFrames,
                             const std::function<bool()> &advance)
{
    constexpr double kFrameBudgetMs = 1000.0 / 60.0;
    FrameCount count;
    QElapsedTimer clock;
    QEventLoop loop;
    bool first = true;
    const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, &loop, [&] {
        if (first) {
            first = false;
            clock.start();
        } else {
            ++count.frames;
            if (clock.nsecsElapsed() / 1e6 > 1.5 * kFrameBudgetMs) {
                ++count.over;
            }
            clock.restart();
        }
        if (count.frames >= maxFrames || !advance()) {
            loop.quit();
            return;
        }
        window.update();
    });
    window.update();
    loop.exec();
    QObject::disconnect(connection);
    return count;
}
