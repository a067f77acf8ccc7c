// Opening a watch page on a machine whose media framework has never run: the app is
// started with an empty GStreamer plugin registry, so the first use scans every plugin.
// The page of an uploaded file (the file player) is timed against the page of a video
// that plays on an outside site (no media framework), alternating runs in one go; the
// file's page twice: with the framework started on demand, and started after the first
// frame as clipvane does. Printed: medians of open-to-page-drawn, open-to-first-frame and
// the longest UI stall.
#include "bench_runs.h"

#include <QRegularExpression>

namespace {

constexpr int kRounds = 9;

struct Opening
{
    double pageMs = -1;
    double frameMs = -1;
    double stallMs = -1;
};

// One child run on a fresh registry; all -1 when it failed.
Opening openOnce(const QTemporaryDir &dir, const QStringList &arguments)
{
    const QString registry = dir.filePath(QStringLiteral("registry.bin"));
    QFile::remove(registry);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("GST_REGISTRY"), registry);
    child.setProcessEnvironment(environment);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/bench_playback_watch_child"),
                arguments);
    if (!child.waitForFinished(90000) || child.exitCode() != 0) {
        child.kill();
        return {};
    }
    static const QRegularExpression line(QStringLiteral("page (\\S+) frame (\\S+) stall (\\S+)"));
    const auto match = line.match(QString::fromUtf8(child.readAllStandardOutput()));
    if (!match.hasMatch()) {
        return {};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble(),
            match.captured(3).toDouble()};
}

int measure(QTextStream &out, const QTemporaryDir &dir, const BenchServer &server)
{
    qputenv("VIDEOS_SERVER_URL", server.url().toUtf8());
    qputenv("VIDEOS_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.ini")).toUtf8());

    // Seeded videos: 9 is an uploaded mp4, 68 a concert on YouTube.
    const QString file = QStringLiteral("9"), up = QStringLiteral("up");
    const QList<QStringList> kinds{{file, up},
                                   {file, up, QStringLiteral("early")},
                                   {QStringLiteral("68"), QStringLiteral("ext")}};
    std::vector<Opening> runs[3];
    for (int i = 0; i < kRounds; ++i) {
        for (int kind = 0; kind < 3; ++kind) {
            const Opening run = openOnce(dir, kinds[kind]);
            if (run.pageMs < 0 || (kind < 2 && run.frameMs < 0)) {
                out << "a run failed\n";
                return 1;
            }
            runs[kind].push_back(run);
        }
    }
    const auto medianOf = [&](int kind, double Opening::*field) {
        std::vector<double> values;
        for (const Opening &run : runs[kind]) {
            values.push_back(run.*field);
        }
        return median(values);
    };
    const auto ms = [&](int kind, double Opening::*field) {
        return QString::number(medianOf(kind, field), 'f', 0) + QStringLiteral(" ms");
    };
    const auto line = [&](const char *what, int kind) {
        out << what << ": page drawn " << ms(kind, &Opening::pageMs);
        if (kind < 2) {
            out << ", first frame " << ms(kind, &Opening::frameMs);
        }
        out << ", longest UI stall " << ms(kind, &Opening::stallMs) << "\n";
    };
    line("file video, framework on demand", 0);
    line("file video, framework after the first frame", 1);
    line("outside video", 2);
    const double filePage = std::max(medianOf(0, &Opening::pageMs), medianOf(1, &Opening::pageMs));
    out << "ratio watch_page_cold_registry "
        << QString::number(filePage / medianOf(2, &Opening::pageMs), 'f', 2)
        << " (target <= 1.5)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(argc, argv, measure);
}
