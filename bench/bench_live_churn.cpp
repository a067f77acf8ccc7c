// A host's resources under viewer churn: a mesh host (a live_peer process) broadcasts while
// 100 viewers (live_peer processes, a few at a time) join, receive pictures and vanish. Its
// open files and threads once they have gone, against the same figures after the first few
// viewers came and went (so what is made once per run is in both). A peer connection that
// kept its sockets or its ICE threads would grow them by about 20 and 2 per viewer.
#include "bench_runs.h"
#include "live_peer.h"
#include "live_peer_process.h"
#include "process_figures.h"

#include <memory>
#include <vector>

namespace {

using namespace livebench;
using livepeer::ProcessFigures;

constexpr int kViewers = 100;
constexpr int kAtOnce = 4;
constexpr int kSetupMs = 60000;
constexpr int kJoinMs = 60000;
constexpr int kFramesToShow = 5;
// Closing peers finishes on other threads: the figures are read once they stop falling.
constexpr int kSettleStepMs = 1000;
constexpr int kSettleMs = 30000;

// The host's figures once two readings a step apart agree (or the time is up).
ProcessFigures settled(qint64 pid)
{
    ProcessFigures last = livepeer::processFigures(QString::number(pid));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < kSettleMs) {
        waitUntil([] { return false; }, kSettleStepMs);
        const ProcessFigures now = livepeer::processFigures(QString::number(pid));
        if (now.files == last.files && now.threads == last.threads) {
            return now;
        }
        last = now;
    }
    return last;
}

// `count` viewers, `kAtOnce` at a time: each shows a few pictures, then its process is
// killed (the way a viewer that closes its laptop leaves). False when one saw nothing.
bool churn(QTextStream &out, const QString &server, qint64 video, int count)
{
    for (int joined = 0; joined < count; joined += kAtOnce) {
        std::vector<std::unique_ptr<LivePeerProcess>> viewers;
        for (int i = 0; i < std::min(kAtOnce, count - joined); ++i) {
            viewers.push_back(std::make_unique<LivePeerProcess>(server, video, false));
        }
        const bool watched = waitUntil(
            [&] {
                return std::all_of(viewers.begin(), viewers.end(), [](const auto &viewer) {
                    return viewer->frames() >= kFramesToShow;
                });
            },
            kJoinMs);
        if (!watched) {
            for (const auto &viewer : viewers) {
                out << "  viewer: " << viewer->lastLines() << "\n";
            }
            return false;
        }
    }
    return true;
}

int measure(QTextStream &out, const QTemporaryDir &, const BenchServer &server)
{
    QNetworkAccessManager network;
    const auto cookie = livepeer::signIn(network, server.url(), QStringLiteral("demo"), kPassword);
    const qint64 video =
        cookie ? livepeer::startStream(network, server.url(), *cookie, QStringLiteral("Churn"))
               : -1;
    if (video <= 0) {
        out << "the stream could not be started\n";
        return 1;
    }
    LivePeerProcess host(server.url(), video, true, 3600);
    if (!waitUntil([&] { return host.says(QStringLiteral("state broadcasting")); }, kSetupMs)) {
        out << "the host did not go live: " << host.lastLines() << "\n";
        return 1;
    }
    if (!churn(out, server.url(), video, kAtOnce)) {
        out << "the first viewers saw nothing\n";
        return 1;
    }
    const ProcessFigures before = settled(host.pid());
    QElapsedTimer clock;
    clock.start();
    if (!churn(out, server.url(), video, kViewers)) {
        out << "a viewer saw nothing\n";
        return 1;
    }
    const double seconds = clock.elapsed() / 1000.0;
    const ProcessFigures after = settled(host.pid());
    if (!before.valid() || !after.valid() || !host.running()) {
        out << "the host's figures could not be read\n";
        return 1;
    }
    out << "host before: " << before.files << " open files, " << before.threads << " threads\n";
    out << "host after " << kViewers << " viewers joined and left ("
        << QString::number(seconds, 'f', 0) << " s): " << after.files << " open files, "
        << after.threads << " threads\n";
    const double ratio =
        std::max(double(after.files) / before.files, double(after.threads) / before.threads);
    out << "ratio live_churn " << QString::number(ratio, 'f', 2) << " (target <= 1.05)\n";
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return runWithServer(argc, argv, measure);
}
