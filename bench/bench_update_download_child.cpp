// One package download through the app's own path (VeskDownloads: streamed to disk,
// digest checked), for bench_update_download: prints the growth of peak resident memory
// during the download (KiB) and its time (ms). Arguments: package URL, size, SHA-256,
// folder.
#include "link/vesk_download.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTextStream>

namespace {

// Starts the peak ("VmHWM") over from the present resident size.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) {
        clear.write("5");
    }
}

QCoro::Task<> download(videos::VeskDownloads &downloads, videos::VeskUpdate offer, int &status)
{
    try {
        co_await downloads.download(std::move(offer));
        status = 0;
    } catch (const videos::VeskDownloadError &e) {
        QTextStream(stderr) << "download failed: " << e.what() << "\n";
        status = 1;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: bench_update_download_child URL SIZE SHA256 FOLDER\n";
        return 2;
    }
    QNetworkAccessManager client;
    videos::VeskDownloads downloads(&client, args[4]);
    const videos::VeskUpdate offer{videos::builtinVeskApps().first(), videos::kOwnVeskBuild + 1,
                                   args[2].toLongLong(), args[1], args[3]};

    resetPeak();
    const qint64 before = testing::processMemoryBytes(QStringLiteral("self"), "VmRSS");
    QElapsedTimer clock;
    clock.start();
    int status = 1;
    auto running = download(downloads, offer, status);
    app.exec();
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = testing::processMemoryBytes(QStringLiteral("self"), "VmHWM");
    if (status != 0 || before < 0 || peak < 0) {
        return 1;
    }
    QTextStream(stdout) << (peak - before) / 1024 << ' ' << elapsed << "\n";
    return 0;
}
