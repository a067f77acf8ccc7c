// From selecting "You" to every list of the library shown, against the slowest single
// request of that load, in the same run.
//
// The local suite server adds the same latency to every request (its fault switch), so a
// load whose requests run one after another takes a multiple of the slowest one, and a
// load whose requests all run at once takes about as long as it. The app runs in this
// process, signed in as the demo user; each round times one load (tab selected to the
// first frame after the lists are in place) and then each of the load's five requests on
// its own through the same client, taking the slowest. The ratio is of the two medians.
#include "api/videos_service.h"
#include "app/videos_app.h"
#include "app_child.h"
#include "bench_runs.h"
#include "library/library_screen.h"
#include "store/session.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickItem>
#include <QSet>

namespace {

constexpr int kLatencyMs = 300;
constexpr int kRounds = 7;

// Runs a task to its end while the event loop turns; false when it failed or ran too long.
template <typename T> bool finish(QCoro::Task<T> task)
{
    bool done = false;
    bool ok = false;
    auto run = [](QCoro::Task<T> inner, bool *done, bool *ok) -> QCoro::Task<> {
        try {
            co_await std::move(inner);
            *ok = true;
        } catch (...) {
            *ok = false;
        }
        *done = true;
    };
    auto running = run(std::move(task), &done, &ok);
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done && ok;
}

bool waitUntil(const std::function<bool()> &condition, int ms = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return condition();
}

// Visits every object of the scene once (an item is often both a child and a child item,
// so a plain walk of both lists would visit the same subtree many times over) until `stop`
// says so; whether it did.
bool visitScene(QQuickItem *root, const std::function<bool(QObject *)> &stop)
{
    QList<QObject *> pending{root};
    QSet<QObject *> seen{root};
    auto queue = [&pending, &seen](QObject *object) {
        if (!seen.contains(object)) {
            seen.insert(object);
            pending.append(object);
        }
    };
    while (!pending.isEmpty()) {
        QObject *next = pending.takeFirst();
        if (stop(next)) {
            return true;
        }
        for (QObject *child : next->children()) {
            queue(child);
        }
        if (auto *quick = qobject_cast<QQuickItem *>(next)) {
            for (QQuickItem *child : quick->childItems()) {
                queue(child);
            }
        }
    }
    return false;
}

bool isA(QObject *object, const char *className)
{
    return QByteArray(object->metaObject()->className()).endsWith(className);
}

// The first object of the scene whose class name ends with `className`.
QObject *findIn(QQuickItem *item, const char *className)
{
    QObject *found = nullptr;
    visitScene(item, [&found, className](QObject *object) {
        found = isA(object, className) ? object : nullptr;
        return found != nullptr;
    });
    return found;
}

bool setLatency(const QString &serverUrl, int ms)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(serverUrl + QStringLiteral("/__admin/faults")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply =
        manager.post(request, QStringLiteral(R"({"faults":"latency=%1"})").arg(ms).toUtf8());
    waitUntil([reply] { return reply->isFinished(); });
    const bool ok = reply->error() == QNetworkReply::NoError;
    reply->deleteLater();
    return ok;
}

// One load: "You" selected, until the first frame after every list is shown.
double timeLoad(QQuickWindow &window, QObject *shell, QObject *library)
{
    bool shown = false;
    bool drawn = false;
    auto *controller = qobject_cast<videos::LibraryScreen *>(library);
    const auto whenShown =
        QObject::connect(controller, &videos::LibraryScreen::shown, [&shown, &window] {
            shown = true;
            window.update(); // a frame follows even when nothing on screen changed
        });
    const auto whenDrawn =
        QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = drawn || shown; });
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 4));
    const bool done = waitUntil([&] { return drawn; });
    const double ms = clock.nsecsElapsed() / 1e6;
    QObject::disconnect(whenShown);
    QObject::disconnect(whenDrawn);
    // Back to Home, so the next selection is a fresh one.
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 0));
    waitUntil([controller] { return !controller->loading(); });
    return done ? ms : -1;
}

// Each request of a load on its own; the slowest.
double timeSlowestRequest(videos::VideosService &service)
{
    const std::vector<std::function<QCoro::Task<>()>> requests{
        [&service]() -> QCoro::Task<> { co_await service.library(QStringLiteral("history")); },
        [&service]() -> QCoro::Task<> { co_await service.library(QStringLiteral("watchlater")); },
        [&service]() -> QCoro::Task<> { co_await service.library(QStringLiteral("liked")); },
        [&service]() -> QCoro::Task<> { co_await service.feed(QStringLiteral("mine")); },
        [&service]() -> QCoro::Task<> { co_await service.playlists(); },
    };
    double slowest = 0;
    for (const auto &request : requests) {
        QElapsedTimer clock;
        clock.start();
        if (!finish(request())) {
            return -1;
        }
        slowest = std::max(slowest, clock.nsecsElapsed() / 1e6);
    }
    return slowest;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    AppOnLocalServer shown;
    if (!shown.show(out)) {
        return 1;
    }
    QQuickWindow &window = shown.window;
    videos::Session &session = videos::Session::instance();
    if (!waitUntil([&session] { return session.ready(); })) {
        out << "the session never became ready\n";
        return 1;
    }
    if (!finish(session.login(QStringLiteral("demo"), QStringLiteral("demo-password")))) {
        out << "signing in failed\n";
        return 1;
    }
    QObject *shell = nullptr;
    QObject *library = nullptr;
    waitUntil([&] {
        shell = findIn(window.contentItem(), "::HomeShell");
        library = findIn(window.contentItem(), "::LibraryScreen");
        return shell && library;
    });
    if (!shell || !library) {
        out << "the shell or the library was not found\n";
        return 1;
    }
    // The load that the sign-in started ends before the measured ones.
    auto *controller = qobject_cast<videos::LibraryScreen *>(library);
    waitUntil([controller] { return !controller->loading(); });
    if (!setLatency(shown.server.url(), kLatencyMs)) {
        out << "the latency switch did not take\n";
        return 1;
    }

    std::vector<double> loads, singles;
    for (int round = 0; round < kRounds; ++round) {
        const double load = timeLoad(window, shell, library);
        const double single = timeSlowestRequest(*videos::VideosApp::instance().videos());
        if (load <= 0 || single <= 0) {
            out << "a round failed: load " << load << " ms, single " << single << " ms\n";
            return 1;
        }
        loads.push_back(load);
        singles.push_back(single);
    }
    const double load = median(loads);
    const double single = median(singles);
    out << "latency per request " << kLatencyMs << " ms, " << kRounds << " rounds\n";
    out << "library load, median " << QString::number(load, 'f', 1) << " ms\n";
    out << "slowest single request, median " << QString::number(single, 'f', 1) << " ms\n";
    out << "ratio library_load " << QString::number(load / single, 'f', 2) << " (target <= 1.2)\n";
    return 0;
}
