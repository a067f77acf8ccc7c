#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <vector>

// Runs `bench_child` and reads the number it prints; -1 when it failed.
inline double runChild(const QString &program, const QStringList &arguments)
{
    QProcess child;
    child.start(program, arguments);
    if (!child.waitForFinished(90000) || child.exitCode() != 0) {
        return -1;
    }
    bool ok = false;
    const double value = child.readAllStandardOutput().trimmed().split('\n').last().toDouble(&ok);
    return ok ? value : -1;
}

// Runs the event loop until `done` holds or `timeoutMs` have passed; whether it held.
inline bool waitUntil(const std::function<bool()> &done, int timeoutMs, int stepMs = 20)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(stepMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

// The local suite server for a benchmark run, on a free port with fresh data; the
// children it starts point at it.
class BenchServer
{
public:
    // start() that says on `out` when the server did not come up.
    bool startOrSay(const QTemporaryDir &dir, QTextStream &out, const QStringList &extra = {})
    {
        if (start(dir, extra)) {
            return true;
        }
        out << "the local suite server did not start\n";
        return false;
    }

    // `extra`: more of the server's options (e.g. a larger upload limit).
    bool start(const QTemporaryDir &dir, const QStringList &extra = {})
    {
        const QString bin = QCoreApplication::applicationDirPath();
        m_server.start(bin + QStringLiteral("/videos-devserver"),
                       QStringList{QStringLiteral("--port"), QStringLiteral("0"),
                                   QStringLiteral("--data"), dir.filePath(QStringLiteral("data")),
                                   QStringLiteral("--media-cache"),
                                   QDir(bin).filePath(QStringLiteral("../devserver-media"))} +
                           extra);
        if (!m_server.waitForStarted(10000)) {
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 240000 && m_server.state() == QProcess::Running) {
            m_server.waitForReadyRead(200);
            while (m_server.canReadLine()) {
                const QByteArray line = m_server.readLine().trimmed();
                if (line.startsWith("listening on ")) {
                    m_url = QString::fromUtf8(line.mid(13));
                    return true;
                }
            }
        }
        return false;
    }
    ~BenchServer()
    {
        m_server.kill();
        m_server.waitForFinished();
    }
    QString url() const { return m_url; }

private:
    QProcess m_server;
    QString m_url;
};

// Runs the child `rounds` times per kind, alternating, and gives the two medians.
inline std::pair<double, double> alternate(const QString &measure, int rounds,
                                           const QString &serverUrl, const QString &settingsFile)
{
    qputenv("VIDEOS_SERVER_URL", serverUrl.toUtf8());
    qputenv("VIDEOS_SETTINGS_FILE", settingsFile.toUtf8());
    const QString child = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_child");
    std::vector<double> app, empty;
    for (int i = 0; i < rounds; ++i) {
        const double a = runChild(child, {QStringLiteral("app"), measure});
        const double e = runChild(child, {QStringLiteral("empty"), measure});
        if (a > 0 && e > 0) {
            app.push_back(a);
            empty.push_back(e);
        }
    }
    return {median(app), median(empty)};
}

// The whole of a child-process benchmark: the local server, alternated runs of the app
// and the empty window, and the closing ratio line.
struct ChildBench
{
    QString measure; // what bench_child measures: "startup" or "memory"
    int rounds;
    QString name; // the ratio's name
    QString target;
    std::function<QString(double)> describe; // one value as text
};

// What a benchmark measures once its local server is up: it writes to `out` and keeps its
// files in `dir`.
using ServerBench =
    std::function<int(QTextStream &out, const QTemporaryDir &dir, const BenchServer &server)>;

// Every driver's start: the application, its output, a data folder and the local server in
// it; then `bench`.
inline int runWithServer(int argc, char **argv, const ServerBench &bench,
                         const QStringList &serverOptions = {})
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BenchServer server;
    if (!server.startOrSay(dir, out, serverOptions)) {
        return 1;
    }
    return bench(out, dir, server);
}

inline int runChildBench(int argc, char **argv, const ChildBench &bench)
{
    return runWithServer(
        argc, argv,
        [&bench](QTextStream &out, const QTemporaryDir &dir, const BenchServer &server) {
            const auto [appValue, emptyValue] =
                alternate(bench.measure, bench.rounds, server.url(),
                          dir.filePath(QStringLiteral("settings.ini")));
            if (appValue <= 0 || emptyValue <= 0) {
                out << "a run failed\n";
                return 1;
            }
            out << "app, median " << bench.describe(appValue) << "\n";
            out << "empty window, median " << bench.describe(emptyValue) << "\n";
            out << "ratio " << bench.name << " " << QString::number(appValue / emptyValue, 'f', 2)
                << " (target <= " << bench.target << ")\n";
            return 0;
        });
}
