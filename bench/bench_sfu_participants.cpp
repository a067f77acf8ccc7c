// A crowded media-server room: the time a viewer's engine takes to take in 100 participant
// updates holding 100,000 participants (each publishing a video track), against the same
// 100 updates holding 10,000, in one run. Bookkeeping that stays linear gives about 10; a
// walk over everyone per participant gives about 100. The room server is a loopback socket
// speaking the LiveKit binary protocol; the WebRTC stack is the tests' recording stand-in.
#include "fake_mesh_media.h"
#include "live/sfu/sfu_signal.h"
#include "live/sfu_engine.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTextStream>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace videos;
namespace s = videos::sfu;

namespace {

constexpr int kUpdates = 100;
constexpr int kBaseline = 10000;
constexpr int kCrowd = 100000;
constexpr int kWaitMs = 600000;

QList<QByteArray> updates(int participants)
{
    QList<QByteArray> frames;
    const int perUpdate = participants / kUpdates;
    for (int u = 0; u < kUpdates; ++u) {
        s::ParticipantUpdate update;
        for (int i = u * perUpdate; i < (u + 1) * perUpdate; ++i) {
            const QString sid = QStringLiteral("PA_%1").arg(i);
            update.participants.append({sid,
                                        sid,
                                        s::Participant::State::Active,
                                        {{QStringLiteral("TR_%1").arg(i), s::TrackKind::Video,
                                          QStringLiteral("camera"), false, QString()}}});
        }
        frames.append(s::encodeResponse(update));
    }
    return frames;
}

// Milliseconds from the first update sent to the engine counting everyone; -1 on failure.
qint64 measure(int participants)
{
    const QList<QByteArray> frames = updates(participants);
    QWebSocketServer server(QStringLiteral("room"), QWebSocketServer::NonSecureMode);
    server.listen(QHostAddress::LocalHost);
    QWebSocket *socket = nullptr;
    QObject::connect(&server, &QWebSocketServer::newConnection, [&] {
        socket = server.nextPendingConnection();
        s::Join join;
        join.room = QStringLiteral("crowd");
        join.participant = {
            QStringLiteral("PA_me"), QStringLiteral("me"), s::Participant::State::Active, {}};
        join.pingInterval = 0; // no pings: only the updates are measured
        socket->sendBinaryMessage(s::encodeResponse(join));
    });
    LiveTicket ticket;
    ticket.mode = QStringLiteral("sfu");
    ticket.role = QStringLiteral("viewer");
    ticket.url = QStringLiteral("ws://127.0.0.1:%1").arg(server.serverPort());
    ticket.token = QStringLiteral("t");
    auto record = std::make_shared<testing::FakeMedia::Record>();
    SfuEngine engine(ticket, std::make_unique<testing::FakeMedia>(record));
    engine.start();
    if (!QTest::qWaitFor([&] { return engine.state() == LiveState::Waiting; }, kWaitMs)) {
        return -1;
    }
    QElapsedTimer clock;
    clock.start();
    for (const QByteArray &frame : frames) {
        socket->sendBinaryMessage(frame);
    }
    const bool counted =
        QTest::qWaitFor([&] { return engine.viewers() == participants + 1; }, kWaitMs);
    const qint64 elapsed = clock.elapsed();
    engine.close();
    return counted ? elapsed : -1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const qint64 baseline = measure(kBaseline);
    const qint64 crowd = measure(kCrowd);
    if (baseline < 0 || crowd < 0) {
        out << "the room did not take in every participant\n";
        return 1;
    }
    out << "participants " << kBaseline << ": " << baseline << " ms\n"
        << "participants " << kCrowd << ": " << crowd << " ms\n"
        << "ratio " << double(crowd) / double(std::max<qint64>(baseline, 1)) << " (10 is linear)\n";
    return 0;
}
