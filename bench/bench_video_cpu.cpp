// Process CPU time to play a 20 s 1080p H.264 (4:2:0, 8-bit) clip from the local suite
// server: the app's file player in its window against mpv (--vo=gpu --ao=null) in a window
// of the same size on the same display, alternating runs in one go. Needs a display
// (xvfb-run -a works) and mpv; --gpu-sw=yes lets mpv draw on Mesa's software renderer, as
// the app does there. The clip is made once with GStreamer's x264enc and kept beside the
// server's media.
#include "bench_runs.h"

#include <QFile>
#include <sys/resource.h>

namespace {

constexpr int kRounds = 3;
constexpr int kRunTimeoutMs = 150000;
const char kClip[] = "bench-1080p-420-20s.mp4";

double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The CPU seconds of one run of a program to its end; -1 when it failed.
double cpuOfRun(const QString &program, const QStringList &arguments)
{
    const double before = childrenCpuSeconds();
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(kRunTimeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    return childrenCpuSeconds() - before;
}

// The clip, made once into `cache`, then placed among the server's media.
bool placeClip(const QString &cache, const QString &mediaDir, QTextStream &out)
{
    const QString cached = cache + QLatin1Char('/') + QLatin1String(kClip);
    if (!QFile::exists(cached)) {
        out << "making the 1080p clip once (x264)..." << Qt::endl;
        QDir().mkpath(cache);
        const QString part = cached + QStringLiteral(".part");
        const int made = QProcess::execute(
            QStringLiteral("gst-launch-1.0"),
            {QStringLiteral("-q"), QStringLiteral("videotestsrc"),
             QStringLiteral("num-buffers=600"), QStringLiteral("pattern=smpte"),
             QStringLiteral("horizontal-speed=8"), QStringLiteral("!"),
             QStringLiteral("video/x-raw,format=I420,width=1920,height=1080,framerate=30/1"),
             QStringLiteral("!"), QStringLiteral("x264enc"), QStringLiteral("bitrate=6000"),
             QStringLiteral("speed-preset=veryfast"), QStringLiteral("key-int-max=60"),
             QStringLiteral("!"), QStringLiteral("h264parse"), QStringLiteral("!"),
             QStringLiteral("mp4mux"), QStringLiteral("!"), QStringLiteral("filesink"),
             QStringLiteral("location=") + part});
        if (made != 0 || !QFile::rename(part, cached)) {
            return false;
        }
    }
    QDir().mkpath(mediaDir);
    return QFile::copy(cached, mediaDir + QLatin1Char('/') + QLatin1String(kClip));
}

int measure(QTextStream &out, const QTemporaryDir &dir, const BenchServer &server)
{
    const QString bin = QCoreApplication::applicationDirPath();
    if (!placeClip(QDir(bin).filePath(QStringLiteral("../devserver-media")),
                   dir.filePath(QStringLiteral("data/media")), out)) {
        out << "the clip could not be made\n";
        return 1;
    }
    const QString url = server.url() + QStringLiteral("/media/") + QLatin1String(kClip);
    out << "playing " << url << Qt::endl;
    const QString app = bin + QStringLiteral("/bench_video_cpu_child");
    const QStringList appArguments{url};
    const QString mpv = QStringLiteral("mpv");
    const QStringList mpvArguments{QStringLiteral("--no-config"),
                                   QStringLiteral("--vo=gpu"),
                                   QStringLiteral("--gpu-sw=yes"),
                                   QStringLiteral("--ao=null"),
                                   QStringLiteral("--geometry=1280x720"),
                                   QStringLiteral("--really-quiet"),
                                   url};
    qputenv("VIDEOS_SETTINGS_FILE", dir.filePath(QStringLiteral("settings.ini")).toUtf8());

    std::vector<double> appCpu, mpvCpu;
    for (int i = -1; i < kRounds; ++i) { // one warm-up round
        const double a = cpuOfRun(app, appArguments);
        const double m = cpuOfRun(mpv, mpvArguments);
        if (a <= 0 || m <= 0) {
            out << "a run failed (app " << a << ", mpv " << m << ")\n";
            return 1;
        }
        out << "round " << i + 1 << ": app " << QString::number(a, 'f', 2) << " s, mpv "
            << QString::number(m, 'f', 2) << " s" << Qt::endl;
        if (i >= 0) {
            appCpu.push_back(a);
            mpvCpu.push_back(m);
        }
    }
    const double appMedian = median(appCpu);
    const double mpvMedian = median(mpvCpu);
    out << "app file player, median " << QString::number(appMedian, 'f', 2) << " s of CPU\n";
    out << "mpv --vo=gpu --ao=null, median " << QString::number(mpvMedian, 'f', 2) << " s of CPU\n";
    out << "ratio video_cpu " << QString::number(appMedian / mpvMedian, 'f', 2)
        << " (target <= 1.2)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(argc, argv, measure);
}
