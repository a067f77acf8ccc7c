// Capture-to-display delay of a live stream through a LiveKit-protocol media server (the
// stand-in of tests/live/sfu/standin, on loopback) against the same host and viewer through
// the mesh, in one run. Tickets come from two local servers, one in each mode.
#include "live_latency.h"

#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUuid>

using namespace videos;
using namespace livelatency;

namespace {

constexpr int kRounds = 2;
const QString kApiKey = QStringLiteral("bench-key");

// The stand-in media server, as a child process on a free loopback port.
class StandIn
{
public:
    // Stops the child politely first, and kills it only if it has not exited within 5 s, so the
    // node process does not outlive the bench.
    ~StandIn()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    bool start(const QString &secret, QTextStream &out)
    {
        // Listening on no given port lets the system pick a free one; the probe is closed again so
        // the child can bind that port itself.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        m_port = probe.serverPort();
        probe.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PORT"), QString::number(m_port));
        env.insert(QStringLiteral("HOST"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("ICE_ADDRESS"), QStringLiteral("127.0.0.1"));
        env.insert(QStringLiteral("LK_API_KEY"), kApiKey);
        env.insert(QStringLiteral("LK_API_SECRET"), secret);
        m_process.setProcessEnvironment(env);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QStringLiteral("node"),
                        {QStringLiteral(VIDEOS_SOURCE_DIR "/tests/live/sfu/standin/server.mjs")});
        // The check also ends the wait when the child has exited, so a crashed server fails at
        // once instead of after kSetupMs.
        const bool up = waitUntil(
            [this] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                return socket.waitForConnected(200) || m_process.state() == QProcess::NotRunning;
            },
            kSetupMs, 200);
        // Because the wait also ends on exit, only a connection made while the child is still
        // running counts as started.
        if (!up || m_process.state() != QProcess::Running) {
            out << "the stand-in media server did not start (npm ci in tests/live/sfu/standin?)\n";
            return false;
        }
        return true;
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_port); }

private:
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    if (!startMediaOrSay(out)) {
        return 1;
    }
    const QString secret = QUuid::createUuid().toString(QUuid::Id128).repeated(2);
    StandIn standIn;
    if (!standIn.start(secret, out)) {
        return 1;
    }
    // The local server reads the secret from its environment, never from its arguments.
    qputenv("VIDEOS_LIVEKIT_SECRET", secret.toUtf8());
    QTemporaryDir meshDir, sfuDir;
    BenchServer mesh, sfu;
    if (!sfu.startOrSay(sfuDir, out,
                        {QStringLiteral("--livekit-url"), standIn.url(),
                         QStringLiteral("--livekit-key"), kApiKey})) {
        return 1;
    }
    // Removed once the media-server mode has started, so the mesh server is launched without the
    // secret.
    qunsetenv("VIDEOS_LIVEKIT_SECRET");
    if (!mesh.startOrSay(meshDir, out)) {
        return 1;
    }
    // One clock for all rounds and both paths, so every recorded delay is read on the same time
    // base.
    QElapsedTimer clock;
    clock.start();
    std::vector<double> throughMesh, throughServer;
    // Each round runs the mesh first, then the media server, and both append to vectors that grow
    // across rounds.
    for (int i = 0; i < kRounds; ++i) {
        if (!liveRound(mesh.url(), clock, throughMesh, out) ||
            !liveRound(sfu.url(), clock, throughServer, out)) {
            out << "a run failed\n";
            return 1;
        }
        out << "round " << i + 1 << ": " << throughMesh.size() << " mesh and "
            << throughServer.size() << " media-server pictures matched so far" << Qt::endl;
    }
    const double meshMs = median(throughMesh);
    const double serverMs = median(throughServer);
    out << "through the mesh, median " << QString::number(meshMs, 'f', 1) << " ms\n";
    out << "through the media server, median " << QString::number(serverMs, 'f', 1) << " ms\n";
    // The mesh median is taken as at least 1 ms, so the ratio never divides by zero; for example,
    // 40 ms through the mesh and 55 ms through the server gives 1.38.
    out << "ratio live_sfu_latency " << QString::number(serverMs / std::max(meshMs, 1.0), 'f', 2)
        << " (target <= 1.5)\n";
    return 0;
}
