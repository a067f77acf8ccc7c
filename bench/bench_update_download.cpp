// Time to download a 200 MB update package through the app's path (streamed to disk,
// SHA-256 checked) against `curl -o` of the same address on the same local server,
// alternating in one run; and the app's peak memory growth while it downloads.
#include "bench_runs.h"
#include "utils/file_digest.h"

#include <QDir>
#include <QFile>

namespace {

// 200 << 20 is 209,715,200 bytes, exactly 200 chunks of 1 MiB, so the write loop below ends on the
// precise size that both the child and the curl check expect.
constexpr qint64 kPackageBytes = 200LL << 20;
// 32 MiB given in KiB, the unit the child reports growth in, so 32,768 is the limit for the worst
// round.
constexpr qint64 kMemoryTargetKb = 32 * 1024;
constexpr int kRounds = 5;

// A package of bytes that no layer on the way can squeeze, written where the local server
// serves update packages.
QString writePackage(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("data/static/updates"));
    const QString path = QDir(folder).filePath(QStringLiteral("videos-bench.zip"));
    QFile file(path);
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly)) {
        return {};
    }
    // One 1 MiB buffer is refilled and rewritten for each chunk; it holds 131,072 64-bit words.
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    // The state carries over from chunk to chunk, so no two chunks repeat, and the fixed seed
    // makes every run write the same package.
    quint64 state = 88172645463325252ULL; // xorshift64
    for (qint64 written = 0; written < kPackageBytes; written += chunk.size()) {
        auto *words = reinterpret_cast<quint64 *>(chunk.data());
        for (qsizetype i = 0; i < chunk.size() / qsizetype(sizeof(quint64)); ++i) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            words[i] = state;
        }
        // A short write leaves an incomplete package, so the empty path is returned and main stops
        // with its message.
        if (file.write(chunk) != chunk.size()) {
            return {};
        }
    }
    return path;
}

// Both figures start at -1 so a failed child, which returns {}, reads as failed.
struct ChildDownload
{
    double growthKb = -1;
    double ms = -1;
};

ChildDownload appDownload(const QString &url, const QString &digest, const QString &folder)
{
    QProcess child;
    // The child's stderr reaches this process's stderr, so standard output carries only the
    // figures.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationDirPath() +
                    QStringLiteral("/bench_update_download_child"),
                {url, QString::number(kPackageBytes), digest, folder});
    // A ten-minute limit: a hang or a non-zero exit yields the -1 pair.
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        return {};
    }
    // The child prints "growth ms", for example "5120 830", which becomes growthKb 5120 and ms
    // 830.
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    return {figures.value(0).toDouble(), figures.value(1).toDouble()};
}

// curl's own time from the request to the last byte on disk, in ms; -1 when it failed.
double curlDownload(const QString &url, const QString &file)
{
    QProcess curl;
    curl.start(QStringLiteral("curl"),
               {QStringLiteral("-sS"), QStringLiteral("-o"), file, QStringLiteral("-w"),
                QStringLiteral("%{http_code} %{time_total}"), url});
    if (!curl.waitForFinished(600000) || curl.exitCode() != 0) {
        return -1;
    }
    const QList<QByteArray> figures = curl.readAllStandardOutput().trimmed().split(' ');
    // Both the HTTP status 200 and the full byte count must match, so an error body saved by curl
    // counts as a failure.
    if (figures.value(0) != "200" || QFileInfo(file).size() != kPackageBytes) {
        return -1;
    }
    // curl reports seconds, so 0.734 becomes 734 ms.
    return figures.value(1).toDouble() * 1000;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(
        argc, argv, [](QTextStream &out, const QTemporaryDir &dir, const BenchServer &server) {
            const QString package = writePackage(dir);
            // The digest is computed only for a package that was written, so an empty digest
            // covers both a failed write and a failed hash.
            const QString digest = package.isEmpty() ? QString() : videos::sha256OfFile(package);
            if (digest.isEmpty()) {
                out << "could not write the package\n";
                return 1;
            }
            const QString url = server.url() + QStringLiteral("/static/updates/videos-bench.zip");
            const QString appFolder = dir.filePath(QStringLiteral("app"));
            const QString curlFile = dir.filePath(QStringLiteral("curl.zip"));
            std::vector<double> app, curl;
            double worstGrowthKb = 0;
            for (int round = 0; round < kRounds; ++round) {
                // The app and curl take turns within each round, so drift on the machine weighs on
                // both alike.
                const ChildDownload a = appDownload(url, digest, appFolder);
                // Each download writes into a folder or file that was removed after the previous
                // round.
                QDir(appFolder).removeRecursively();
                const double c = curlDownload(url, curlFile);
                QFile::remove(curlFile);
                // A failed app run leaves ms at -1, so its growth figure is never used.
                if (a.ms < 0 || c < 0) {
                    out << "a download failed (is curl installed?)\n";
                    return 1;
                }
                out << "round " << round + 1 << ": app " << a.ms << " ms (peak memory +"
                    << qRound(a.growthKb / 1024) << " MiB), curl " << qRound(c) << " ms\n";
                out.flush();
                app.push_back(a.ms);
                curl.push_back(c);
                // The memory result keeps the largest growth of all rounds, not the median.
                worstGrowthKb = std::max(worstGrowthKb, a.growthKb);
            }
            const double appMs = median(app);
            const double curlMs = median(curl);
            out << "app, median " << appMs << " ms\n";
            out << "curl -o, median " << curlMs << " ms\n";
            out << "app peak memory growth, largest "
                << QString::number(worstGrowthKb / 1024, 'f', 1) << " MiB (target < "
                << kMemoryTargetKb / 1024 << ")\n";
            // The speed ratio is only reported: the exit code below depends on memory alone.
            out << "ratio update_download " << QString::number(appMs / curlMs, 'f', 2)
                << " (target <= 1.2)\n";
            // The exit code is 0 only when every round grew by less than 32,768 KiB.
            return worstGrowthKb < kMemoryTargetKb ? 0 : 1;
        });
}
