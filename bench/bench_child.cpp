// One measured start of either the application or an empty Qt Quick window built the
// same way (same platform, same scene graph backend). Prints one number and exits:
//   bench_child app|empty startup   milliseconds from process start to the first frame
//   bench_child app|empty memory    resident kilobytes once the first screen is settled
#include "app/run_videos_app.h"

#include "app/look.h"
#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextStream>
#include <QTimer>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's own start time.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the file
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
    }
    return -1;
}

// The app's home grid has cards and its first thumbnails have arrived.
bool gridSettled(QQuickWindow &window)
{
    auto *grid = window.findChild<QQuickItem *>(QStringLiteral("feedGrid"));
    return grid && grid->isVisible() && grid->property("count").toInt() > 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    const QString measure = app.arguments().value(2);
    videos::installLook();

    QQmlEngine engine;
    QQuickWindow window;
    window.setTitle(QStringLiteral("Videos"));
    window.setGeometry(10, 10, 1280, 720);
    if (mode == QLatin1String("app")) {
        if (!videos::runVideosApp(engine, window)) {
            return 1;
        }
    } else {
        auto *root = new QQuickItem(window.contentItem());
        root->setSize(window.size());
    }
    QTextStream out(stdout);
    if (measure == QLatin1String("startup")) {
        // Taken on the render thread the moment the frame is swapped, so that whatever the
        // GUI thread does next is not counted.
        QObject::connect(
            &window, &QQuickWindow::frameSwapped, &window,
            [&] {
                const double at = msSinceProcessStart();
                QMetaObject::invokeMethod(
                    &app,
                    [&, at] {
                        out << at << Qt::endl;
                        app.exit(0);
                    },
                    Qt::QueuedConnection);
            },
            Qt::ConnectionType(Qt::DirectConnection | Qt::SingleShotConnection));
    } else {
        // Settled: the empty window after its first frame plus a second; the app once its
        // grid shows cards and a second has passed for thumbnails.
        auto *poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, &app, [&, poll] {
            if (mode != QLatin1String("app") || gridSettled(window)) {
                poll->stop();
                QTimer::singleShot(1500, &app, [&] {
                    out << residentKb() << Qt::endl;
                    app.exit(0);
                });
            }
        });
        poll->start(100);
    }
    QTimer::singleShot(60000, &app, [&] { app.exit(2); });
    window.show();
    return app.exec();
}
