// Host CPU of a mesh live stream as viewers join: the host process's CPU time per second
// with 4 viewers against 1, each viewer a live_peer process of its own decoding on loopback
// through the local server (synthetic source, encoded once for all). The two streams run
// side by side and are measured over the same window, so a busy machine weighs on both
// alike; the ratio is the median over the rounds. Then 8 viewers, each of which must still
// show at least 25 frames a second.
#include "bench_runs.h"
#include "live_peer.h"
#include "live_peer_process.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>

namespace {

using namespace livebench;

constexpr int kRounds = 3;
constexpr int kWindowMs = 10000;
constexpr int kSetupMs = 60000;
constexpr int kWarmFrames = 30;
constexpr double kMinFps = 25;

void pause(int ms)
{
    waitUntil([] { return false; }, ms);
}

struct Run
{
    double hostCpu = -1;    // CPU seconds per second
    double slowestFps = -1; // the viewer that showed the fewest frames
};

// One live stream: its host and its viewers.
struct Stream
{
    std::unique_ptr<LivePeerProcess> host;
    std::vector<std::unique_ptr<LivePeerProcess>> audience;
};

// Streams with these numbers of viewers, side by side, measured over one window once every
// viewer shows video: both hosts meet the same load from the rest of the machine.
std::vector<Run> measureTogether(QTextStream &out, const QString &server, const QByteArray &cookie,
                                 const std::vector<int> &viewerCounts)
{
    QNetworkAccessManager network;
    std::vector<Stream> streams;
    for (int viewers : viewerCounts) {
        const qint64 video = livepeer::startStream(network, server, cookie,
                                                   QStringLiteral("Fan-out %1").arg(viewers));
        if (video <= 0) {
            out << "the stream could not be started\n";
            return {};
        }
        Stream stream;
        stream.host = std::make_unique<LivePeerProcess>(server, video, true);
        if (!waitUntil([&] { return stream.host->says(QStringLiteral("state broadcasting")); },
                       kSetupMs)) {
            out << "the host did not go live\n";
            return {};
        }
        for (int i = 0; i < viewers; ++i) {
            stream.audience.push_back(std::make_unique<LivePeerProcess>(server, video, false));
        }
        streams.push_back(std::move(stream));
    }
    const auto allWarm = [&] {
        for (const Stream &stream : streams) {
            for (const auto &viewer : stream.audience) {
                if (viewer->frames() < kWarmFrames) {
                    return false;
                }
            }
        }
        return true;
    };
    if (!waitUntil(allWarm, kSetupMs)) {
        out << "not every viewer showed video:\n";
        for (const Stream &stream : streams) {
            out << "  host: " << stream.host->lastLines() << "\n";
            for (const auto &viewer : stream.audience) {
                out << "  " << viewer->lastLines() << "\n";
            }
        }
        return {};
    }
    std::vector<double> cpuBefore;
    std::vector<std::vector<qint64>> framesBefore;
    for (const Stream &stream : streams) {
        cpuBefore.push_back(cpuSeconds(stream.host->pid()));
        framesBefore.emplace_back();
        for (const auto &viewer : stream.audience) {
            framesBefore.back().push_back(viewer->frames());
        }
    }
    QElapsedTimer clock;
    clock.start();
    pause(kWindowMs);
    const double seconds = clock.elapsed() / 1000.0;
    std::vector<Run> runs;
    for (size_t s = 0; s < streams.size(); ++s) {
        const double cpuAfter = cpuSeconds(streams[s].host->pid());
        if (cpuBefore[s] < 0 || cpuAfter < 0 || !streams[s].host->running()) {
            out << "the host's CPU time could not be read\n";
            return {};
        }
        Run run;
        run.hostCpu = (cpuAfter - cpuBefore[s]) / seconds;
        for (size_t i = 0; i < streams[s].audience.size(); ++i) {
            const double fps = (streams[s].audience[i]->frames() - framesBefore[s][i]) / seconds;
            run.slowestFps = run.slowestFps < 0 ? fps : std::min(run.slowestFps, fps);
        }
        runs.push_back(run);
    }
    return runs;
}

int measure(QTextStream &out, const QTemporaryDir &, const BenchServer &server)
{
    QNetworkAccessManager network;
    const auto cookie = livepeer::signIn(network, server.url(), QStringLiteral("demo"), kPassword);
    if (!cookie) {
        out << "could not sign in\n";
        return 1;
    }
    std::vector<double> one, four, ratios;
    for (int i = 0; i < kRounds; ++i) {
        const std::vector<Run> runs = measureTogether(out, server.url(), *cookie, {1, 4});
        if (runs.size() != 2 || runs[0].hostCpu <= 0 || runs[1].hostCpu <= 0) {
            out << "a run failed\n";
            return 1;
        }
        out << "round " << i + 1 << ": host " << QString::number(runs[0].hostCpu, 'f', 3)
            << " CPU s/s with 1 viewer, " << QString::number(runs[1].hostCpu, 'f', 3)
            << " with 4 (slowest viewer " << QString::number(runs[1].slowestFps, 'f', 1) << " fps)"
            << Qt::endl;
        one.push_back(runs[0].hostCpu);
        four.push_back(runs[1].hostCpu);
        ratios.push_back(runs[1].hostCpu / runs[0].hostCpu);
    }
    // The ratio stands on its own: it closes the output whatever the 8-viewer run shows.
    const std::vector<Run> eight = measureTogether(out, server.url(), *cookie, {8});
    const bool smooth = eight.size() == 1 && eight[0].slowestFps >= kMinFps;
    if (eight.size() != 1) {
        out << "the run with 8 viewers failed\n";
    } else {
        out << "8 viewers: host " << QString::number(eight[0].hostCpu, 'f', 3)
            << " CPU s/s, slowest viewer " << QString::number(eight[0].slowestFps, 'f', 1)
            << " fps (" << (smooth ? "at least" : "BELOW") << " the " << kMinFps << " wanted)\n";
    }
    out << "host, median " << QString::number(median(one), 'f', 3) << " CPU s/s with 1 viewer, "
        << QString::number(median(four), 'f', 3) << " with 4\n";
    out << "ratio live_fanout " << QString::number(median(ratios), 'f', 2) << " (target <= 1.3)\n";
    return smooth ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(argc, argv, measure);
}
