// Time to upload a 1 GB file through the app's upload path against `curl -F` sending the
// same file to the same local server, alternating in one run.
#include "bench_upload.h"

namespace {

// curl's time for the same multipart upload, in ms; -1 when it failed.
double curlUpload(const QString &serverUrl, const SessionCookie &session, const QString &file)
{
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sS"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                QStringLiteral("-w"), QStringLiteral("%{http_code}"),
                // No "Expect: 100-continue": the server never asks for the body, and curl
                // would wait a second for it before sending.
                QStringLiteral("-H"), QStringLiteral("Expect:"), QStringLiteral("-b"),
                session.name + QLatin1Char('=') + session.token, QStringLiteral("-F"),
                QStringLiteral("title=Benchmark upload"), QStringLiteral("-F"),
                QStringLiteral("category=Other"), QStringLiteral("-F"),
                QStringLiteral("visibility=public"), QStringLiteral("-F"),
                QStringLiteral("video_file=@") + file,
                serverUrl + QStringLiteral("/api/v1/videos/upload")});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0 ||
        curl.readAllStandardOutput().trimmed() != "200") {
        return -1;
    }
    return double(clock.elapsed());
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(
        argc, argv,
        [](QTextStream &out, const QTemporaryDir &dir, const BenchServer &server) {
            const auto session = signInDemo(server.url());
            const QString file = sparseFile(dir, QStringLiteral("one-gigabyte.mp4"), 1LL << 30);
            if (!session || file.isEmpty()) {
                out << "no session or no file\n";
                return 1;
            }
            std::vector<double> app, curl;
            for (int round = 0; round < 5; ++round) {
                const ChildUpload a = uploadInChild(server.url(), session->token, file);
                removeUploads(dir);
                const double c = curlUpload(server.url(), *session, file);
                removeUploads(dir);
                if (a.ms < 0 || c < 0) {
                    out << "an upload failed (is curl installed?)\n";
                    return 1;
                }
                out << "round " << round + 1 << ": app " << a.ms << " ms, curl " << c << " ms\n";
                out.flush();
                app.push_back(a.ms);
                curl.push_back(c);
            }
            const double appMs = median(app);
            const double curlMs = median(curl);
            out << "app, median " << appMs << " ms\n";
            out << "curl -F, median " << curlMs << " ms\n";
            out << "ratio upload_speed " << QString::number(appMs / curlMs, 'f', 2)
                << " (target <= 1.25)\n";
            return 0;
        },
        kLargeUploads);
}
