// One measured opening of a watch page in the whole app: once the home screen is drawn, the
// video given is opened as a tap on its card would, and the child prints one line
//   page <ms> frame <ms> stall <ms>
// page: open to the first drawn frame that shows the page's player area; frame: open to
// the first decoded video frame (-1 for a video without the file player); stall: the
// longest time the UI thread gave no sign of life in between. Exits 2 when nothing came
// within a minute. A third argument "early" starts the media framework after the first
// frame, as clipvane does.
#include "api/models.h"
#include "app/navigator.h"
#include "app_child.h"
#include "components/now_playing.h"
#include "media/file_player.h"
#include "media/media_framework.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>

namespace {

constexpr int kTickMs = 5;

QQuickItem *topScreen(QQuickWindow &window)
{
    auto *stack = window.findChild<QQuickItem *>(QStringLiteral("navigator"));
    return stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

// The page's player area is in the scene: the player box (or the live panel) is shown.
bool playerAreaShown(QQuickWindow &window)
{
    QQuickItem *page = topScreen(window);
    if (!page || page->objectName() != QLatin1String("watchScreen")) {
        return false;
    }
    auto *box = page->findChild<QQuickItem *>(QStringLiteral("playerBox"));
    return box && box->isVisible() && box->width() > 0;
}

bool homeShown(QQuickWindow &window)
{
    auto *grid = window.findChild<QQuickItem *>(QStringLiteral("feedGrid"));
    return grid && grid->isVisible() && grid->property("count").toInt() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    videos::VideoCard card;
    card.id = app.arguments().value(1).toLongLong();
    card.src = app.arguments().value(2);

    QQmlEngine engine;
    QQuickWindow window;
    if (!openAppWindow(engine, window)) {
        return 1;
    }
    if (app.arguments().value(3) == QLatin1String("early")) {
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &app,
            [] { videos::MediaFramework::instance().start(); },
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    }

    QElapsedTimer clock;
    double pageMs = -1;
    double frameMs = -1;
    qint64 lastTick = -1;
    qint64 stall = 0;
    bool pageInScene = false;
    bool frameWanted = card.src != QLatin1String("ext");
    QTextStream out(stdout);

    auto finishIfDone = [&] {
        if (pageMs >= 0 && (frameMs >= 0 || !frameWanted)) {
            out << "page " << pageMs << " frame " << frameMs << " stall " << stall << Qt::endl;
            app.exit(0);
        }
    };
    // The page counts as drawn at the first swap after its player area was in the scene.
    QObject::connect(&window, &QQuickWindow::afterAnimating, &app, [&] {
        pageInScene = pageInScene || (clock.isValid() && playerAreaShown(window));
    });
    QObject::connect(
        &window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (pageInScene && pageMs < 0) {
                pageMs = clock.nsecsElapsed() / 1e6;
                finishIfDone();
            }
        },
        Qt::QueuedConnection);

    QTimer tick;
    tick.setInterval(kTickMs);
    QObject::connect(&tick, &QTimer::timeout, &app, [&] {
        if (!clock.isValid()) {
            if (homeShown(window)) {
                clock.start();
                lastTick = 0;
                videos::Navigator::instance().openVideo(QVariant::fromValue(card));
            }
            return;
        }
        const qint64 now = clock.elapsed();
        stall = std::max(stall, now - lastTick);
        lastTick = now;
        videos::FilePlayer *player = videos::NowPlaying::instance().player();
        videos::VideoSink *sink = player ? player->videoSink() : nullptr;
        if (frameMs < 0 && sink && sink->frame().isValid()) {
            frameMs = clock.nsecsElapsed() / 1e6;
            finishIfDone();
        }
    });
    tick.start();
    QTimer::singleShot(60000, &app, [&app] { app.exit(2); });
    window.show();
    return app.exec();
}
