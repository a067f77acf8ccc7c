// Opening a watch page on a machine whose media framework has never run: the app is
// started with an empty GStreamer plugin registry, so the first use scans every plugin.
// The page of an uploaded file (the file player) is timed against the page of a video
// that plays on an outside site (no media framework), alternating runs in one go.
// Printed: medians of open-to-page-drawn, open-to-first-frame and the longest UI stall.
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
Opening openOnce(const QTemporaryDir &dir, const QString &id, const QString &src)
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
                {id, src});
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTemporaryDir dir;
    BenchServer server;
    if (!server.startOrSay(dir, out)) {
        return 1;
    }
    qputenv("VIDEOS_SERVER_URL", server.url().toUtf8());
    qputenv("VIDEOS_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.ini")).toUtf8());

    // Seeded videos: 9 is an uploaded mp4, 68 a concert on YouTube.
    std::vector<double> filePage, fileFrame, fileStall, outsidePage, outsideStall;
    for (int i = 0; i < kRounds; ++i) {
        const Opening file = openOnce(dir, QStringLiteral("9"), QStringLiteral("up"));
        const Opening outside = openOnce(dir, QStringLiteral("68"), QStringLiteral("ext"));
        if (file.pageMs < 0 || file.frameMs < 0 || outside.pageMs < 0) {
            out << "a run failed\n";
            return 1;
        }
        filePage.push_back(file.pageMs);
        fileFrame.push_back(file.frameMs);
        fileStall.push_back(file.stallMs);
        outsidePage.push_back(outside.pageMs);
        outsideStall.push_back(outside.stallMs);
    }
    const auto ms = [](double value) {
        return QString::number(value, 'f', 0) + QStringLiteral(" ms");
    };
    out << "file video: page drawn " << ms(median(filePage)) << ", first frame "
        << ms(median(fileFrame)) << ", longest UI stall " << ms(median(fileStall)) << "\n";
    out << "outside video: page drawn " << ms(median(outsidePage)) << ", longest UI stall "
        << ms(median(outsideStall)) << "\n";
    out << "ratio watch_page_cold_registry "
        << QString::number(median(filePage) / median(outsidePage), 'f', 2) << " (target <= 1.5)\n";
    return 0;
}
