// Peak resident memory growth of the app's upload path while it sends a 4 GB file to the
// local server, against the same for a 100 MB file, alternating in one run: the body is
// streamed from disk, so the growth must not follow the file's size.
#include "bench_upload.h"

int main(int argc, char **argv)
{
    return runWithServer(
        argc, argv,
        [](QTextStream &out, const QTemporaryDir &dir, const BenchServer &server) {
            const auto session = signInDemo(server.url());
            const QString big = sparseFile(dir, QStringLiteral("big.mp4"), 4LL << 30);
            const QString small = sparseFile(dir, QStringLiteral("small.mp4"), 100LL << 20);
            if (!session || big.isEmpty() || small.isEmpty()) {
                out << "no session or no files\n";
                return 1;
            }
            std::vector<double> bigGrowth, smallGrowth;
            for (int round = 0; round < 3; ++round) {
                const ChildUpload b = uploadInChild(server.url(), session->token, big);
                removeUploads(dir);
                const ChildUpload s = uploadInChild(server.url(), session->token, small);
                removeUploads(dir);
                if (b.growthKb < 0 || s.growthKb < 0) {
                    out << "an upload failed\n";
                    return 1;
                }
                out << "round " << round + 1 << ": 4 GB +" << b.growthKb << " KiB in " << b.ms
                    << " ms, 100 MB +" << s.growthKb << " KiB in " << s.ms << " ms\n";
                out.flush();
                bigGrowth.push_back(b.growthKb);
                smallGrowth.push_back(s.growthKb);
            }
            const double bigKb = median(bigGrowth);
            const double smallKb = std::max(1.0, median(smallGrowth));
            out << "4 GB file, median peak growth " << bigKb << " KiB\n";
            out << "100 MB file, median peak growth " << smallKb << " KiB\n";
            out << "ratio upload_memory " << QString::number(bigKb / smallKb, 'f', 2)
                << " (target <= 1.1)\n";
            return 0;
        },
        kLargeUploads);
}
