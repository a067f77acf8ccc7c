// Network bytes of coming back to the Home grid, against the first visit.
//
// The app runs as a child process against the local suite server through a counting
// proxy, which sees every byte on the wire both ways (request and answer heads included).
// The first child starts on an empty disk cache, shows the Home grid with its thumbnails
// (the first visit), then reloads the feed (a second visit in the same run); a second
// child starts over the same disk cache (a second start). The ratio is the larger of the
// two returns over the first visit.
//
//   bench_cache                 the benchmark
//   bench_cache child           one run of the app, driven over stdin and stdout
#include "app_child.h"
#include "bench_runs.h"

#include <QFile>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <unistd.h>

namespace {

// Everything the app sends and receives, counted at the socket.
struct Traffic
{
    qint64 bytes = 0;
    int requests = 0;

    Traffic operator-(const Traffic &other) const
    {
        return {bytes - other.bytes, requests - other.requests};
    }
};

// A TCP relay on 127.0.0.1 to the server's port that counts the bytes it carries.
class CountingProxy : public QObject
{
public:
    explicit CountingProxy(quint16 target) : m_target(target)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = m_server.nextPendingConnection()) {
                relay(client);
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
        m_lastByte.start();
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    Traffic traffic() const { return m_traffic; }
    qint64 sinceLastByteMs() const { return m_lastByte.elapsed(); }

private:
    void relay(QTcpSocket *client)
    {
        auto *upstream = new QTcpSocket(client); // what the client sends first waits in it
        const auto pipe = [this](QTcpSocket *from, QTcpSocket *to, bool toServer) {
            connect(from, &QTcpSocket::readyRead, this, [this, from, to, toServer] {
                const QByteArray bytes = from->readAll();
                m_traffic.bytes += bytes.size();
                if (toServer) {
                    m_traffic.requests += bytes.count("\r\nHost: "); // every request names its host
                }
                m_lastByte.restart();
                to->write(bytes);
            });
            connect(from, &QTcpSocket::disconnected, to, [to] { to->disconnectFromHost(); });
        };
        pipe(client, upstream, true);
        pipe(upstream, client, false);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, m_target);
    }

    QTcpServer m_server;
    quint16 m_target;
    Traffic m_traffic;
    QElapsedTimer m_lastByte;
};

// ---- the app's side --------------------------------------------------------------

bool isA(const QObject *object, const char *className)
{
    return QByteArray(object->metaObject()->className()).endsWith(className);
}

// Every item of the scene and the plain objects they hold: a grid's delegates belong to
// no object, only to the item tree.
void collect(QQuickItem *item, QList<QObject *> &into)
{
    into << item;
    for (QObject *child : item->children()) {
        if (!qobject_cast<QQuickItem *>(child)) {
            into << child;
        }
    }
    for (QQuickItem *child : item->childItems()) {
        collect(child, into);
    }
}

struct Home
{
    QObject *feed = nullptr;
    bool settled = false;
};

// The Home feed's controller, and whether its grid has settled: cards shown, no request
// of the feed out, and every network image arrived (or failed), at least one of them.
Home home(QQuickWindow &window)
{
    QList<QObject *> objects;
    collect(window.contentItem(), objects);
    Home found;
    int arrived = 0;
    bool loading = false;
    for (QObject *object : std::as_const(objects)) {
        if (isA(object, "::FeedScreen") && object->property("tab").toString() == u"home") {
            found.feed = object;
        } else if (isA(object, "QQuickImage") &&
                   object->property("source").toUrl().scheme().startsWith(u"http")) {
            const int status = object->property("status").toInt(); // Null, Ready, Loading, Error
            loading = loading || status == 2;
            arrived += status == 1 ? 1 : 0;
        }
    }
    const auto *cards = found.feed ? found.feed->property("items").value<QObject *>() : nullptr;
    found.settled = cards && !found.feed->property("loading").toBool() &&
                    cards->property("count").toInt() > 0 && !loading && arrived > 0;
    return found;
}

// Says "settled" on stdout each time the Home grid has settled; "again" on stdin reloads
// the feed, anything else ends the run.
int runAppChild(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    QQuickWindow window;
    if (!openAppWindow(engine, window)) {
        return 1;
    }
    QTextStream out(stdout);
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        return 1;
    }
    bool waiting = true; // for the grid to settle
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (waiting && home(window).settled) {
            waiting = false;
            out << "settled" << Qt::endl;
        }
    });
    poll.start(100);
    // The app keeps running while the driver decides.
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, &app, [&] {
        QObject *feed = home(window).feed;
        if (in.readLine().trimmed() != "again" || !feed) {
            app.exit(0);
            return;
        }
        QMetaObject::invokeMethod(feed, "reload");
        waiting = true;
        if (!feed->property("loading").toBool()) {
            app.exit(3); // the reload sent nothing
        }
    });
    QTimer::singleShot(120000, &app, [&] { app.exit(2); });
    window.show();
    return app.exec();
}

// ---- the driver's side -----------------------------------------------------------

// One app run: waits for each "settled", lets the wire fall quiet, takes the traffic of
// that visit and answers with the next command ("again" or "quit").
std::vector<Traffic> visit(CountingProxy &proxy, const QStringList &commands,
                           const QProcessEnvironment &env)
{
    std::vector<Traffic> visits;
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    Traffic mark = proxy.traffic();
    QEventLoop loop;
    QTimer quiet;
    QObject::connect(&child, &QProcess::readyReadStandardOutput, &loop, [&] {
        while (child.canReadLine()) {
            if (child.readLine().trimmed() == "settled") {
                quiet.start(100);
            }
        }
    });
    // A visit ends once nothing has crossed the wire for a second after the grid settled.
    QObject::connect(&quiet, &QTimer::timeout, &loop, [&] {
        if (proxy.sinceLastByteMs() < 1000) {
            return;
        }
        quiet.stop();
        visits.push_back(proxy.traffic() - mark);
        mark = proxy.traffic();
        const QString next = commands.value(int(visits.size()) - 1, QStringLiteral("quit"));
        child.write(next.toUtf8() + '\n');
    });
    QObject::connect(&child, &QProcess::finished, &loop, &QEventLoop::quit);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("child")});
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    loop.exec();
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished();
        return {};
    }
    return child.exitCode() == 0 ? visits : std::vector<Traffic>{};
}

QString describe(const Traffic &traffic)
{
    return QStringLiteral("%1 bytes in %2 requests").arg(traffic.bytes).arg(traffic.requests);
}

int runDriver(QTextStream &out, const QTemporaryDir &dir, const BenchServer &server)
{
    CountingProxy proxy(quint16(server.url().section(QLatin1Char(':'), -1).toUInt()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VIDEOS_SERVER_URL"), proxy.url());
    env.insert(QStringLiteral("VIDEOS_SETTINGS_FILE"),
               dir.filePath(QStringLiteral("settings.ini")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("cache")));

    const std::vector<Traffic> firstRun = visit(proxy, {QStringLiteral("again")}, env);
    const std::vector<Traffic> secondRun = visit(proxy, {}, env);
    if (firstRun.size() != 2 || secondRun.size() != 1 || firstRun[0].bytes <= 0) {
        out << "a run failed\n";
        return 1;
    }
    const Traffic first = firstRun[0];
    const Traffic revisit = firstRun[1];
    const Traffic restart = secondRun[0];
    out << "first visit, empty disk cache: " << describe(first) << "\n";
    out << "second visit, same run: " << describe(revisit) << "\n";
    out << "second start, same disk cache: " << describe(restart) << "\n";
    const double ratio = double(std::max(revisit.bytes, restart.bytes)) / double(first.bytes);
    out << "ratio cache_revisit " << QString::number(ratio, 'f', 3) << " (target <= 0.05)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "child") == 0) {
        return runAppChild(argc, argv);
    }
    return runWithServer(argc, argv, runDriver);
}
