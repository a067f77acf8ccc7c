// One upload through the app's own path (VideosService::upload over the Api), for the
// upload benchmarks: prints the growth of peak resident memory during the upload (KiB)
// and its time (ms). Arguments: server URL, session token, file.
#include "api/api.h"
#include "api/videos_service.h"
#include "process_memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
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

QCoro::Task<> upload(videos::VideosService &service, QString path, int &status)
{
    videos::UploadRequest request;
    request.category = QStringLiteral("Other");
    request.title = QStringLiteral("Benchmark upload");
    request.visibility = QStringLiteral("public");
    request.videoFile = videos::UploadFile::fromPath(QFileInfo(path).fileName(), path);
    try {
        co_await service.upload(request);
        status = 0;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "upload failed: " << e.what() << "\n";
        status = 1;
    }
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        QTextStream(stderr) << "usage: bench_upload_child URL TOKEN FILE\n";
        return 2;
    }
    QNetworkAccessManager client;
    videos::Api api(args[1], &client);
    api.token = args[2];
    videos::VideosService service(&api);

    resetPeak();
    const qint64 before = testing::processMemoryBytes(QStringLiteral("self"), "VmRSS");
    QElapsedTimer clock;
    clock.start();
    int status = 1;
    auto running = upload(service, args[3], status);
    app.exec();
    const qint64 elapsed = clock.elapsed();
    const qint64 peak = testing::processMemoryBytes(QStringLiteral("self"), "VmHWM");
    if (status != 0 || before < 0 || peak < 0) {
        return 1;
    }
    QTextStream(stdout) << (peak - before) / 1024 << ' ' << elapsed << "\n";
    return 0;
}
