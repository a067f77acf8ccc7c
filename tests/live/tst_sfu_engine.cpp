// The media-server engine against a scripted LiveKit signalling server (a loopback
// WebSocket server speaking the binary protocol) and a recording stand-in for the WebRTC
// stack.
#include "live/sfu_engine.h"

#include "await.h"
#include "fake_mesh_media.h"
#include "live/sfu/sfu_signal.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace videos;
using testing::FakeMedia;
using testing::FakePeer;
namespace s = videos::sfu;
using State = s::Participant::State;

namespace {

const QString kToken = QStringLiteral("good-token");

s::Participant participant(const QString &sid, QList<s::Track> tracks = {},
                           State state = State::Active)
{
    return {sid, sid + QStringLiteral("-identity"), state, std::move(tracks)};
}

s::Track track(const QString &sid, s::TrackKind kind)
{
    return {sid, kind, QStringLiteral("t"), false, QString()};
}

// The room server's side: checks the token, records the requests, sends what a test
// scripts. Answers pings unless told not to.
class RoomServer : public QObject
{
    Q_OBJECT
public:
    RoomServer() : m_server(QStringLiteral("room"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            socket = m_server.nextPendingConnection();
            path = socket->requestUrl().path();
            connect(
                socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &frame) {
                    const std::optional<s::Request> request = s::decodeRequest(frame);
                    QVERIFY(request);
                    if (const auto *ping = std::get_if<s::Ping>(&*request)) {
                        ++pings;
                        if (answerPings) {
                            say(s::Pong{ping->timestamp, 0});
                        }
                        return;
                    }
                    received.push_back(*request);
                    if (const auto *add = std::get_if<s::AddTrack>(&*request); add && publishes) {
                        say(s::TrackPublished{add->cid,
                                              track(QStringLiteral("TR_") + add->name, add->kind)});
                    }
                });
            if (join) {
                say(*join);
            }
        });
    }
    QString url() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    void say(const s::Response &response)
    {
        socket->sendBinaryMessage(s::encodeResponse(response));
    }
    template <typename M> int count() const
    {
        return int(std::count_if(received.begin(), received.end(),
                                 [](const s::Request &r) { return std::holds_alternative<M>(r); }));
    }
    template <typename M> const M *last() const
    {
        for (auto it = received.rbegin(); it != received.rend(); ++it) {
            if (const auto *m = std::get_if<M>(&*it)) {
                return m;
            }
        }
        return nullptr;
    }

    std::optional<s::Join> join;
    QPointer<QWebSocket> socket;
    QString path;
    std::vector<s::Request> received;
    bool answerPings = true;
    bool publishes = true;
    int pings = 0;

private:
    QWebSocketServer m_server;
};

s::Join joinWith(QList<s::Participant> others, int pingInterval = 5, int pingTimeout = 15)
{
    s::Join join;
    join.room = QStringLiteral("live-1");
    join.participant = participant(QStringLiteral("PA_me"));
    join.others = std::move(others);
    join.subscriberPrimary = true;
    join.pingInterval = pingInterval;
    join.pingTimeout = pingTimeout;
    return join;
}

LiveTicket ticketFor(const QString &url, bool host, const QString &token = kToken)
{
    LiveTicket ticket;
    ticket.mode = QStringLiteral("sfu");
    ticket.role = host ? QStringLiteral("host") : QStringLiteral("viewer");
    ticket.url = url;
    ticket.token = token;
    return ticket;
}

struct Setup
{
    std::shared_ptr<FakeMedia::Record> record = std::make_shared<FakeMedia::Record>();
    std::unique_ptr<SfuEngine> engine;

    Setup(const LiveTicket &ticket)
        : engine(std::make_unique<SfuEngine>(ticket, std::make_unique<FakeMedia>(record)))
    {
    }
    FakePeer *subscriber() const { return record->peers.value(0); }
    FakePeer *publisher() const { return record->peers.value(1); }
};

// A room server refusing the token, as LiveKit does: an HTTP error instead of the upgrade.
class Refuser : public QObject
{
    Q_OBJECT
public:
    Refuser()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->write("HTTP/1.1 401 Unauthorized\r\ncontent-type: text/plain\r\n"
                              "content-length: 13\r\n\r\ninvalid token");
                socket->disconnectFromHost();
            });
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
};

} // namespace

class TstSfuEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void joiningCountsEveryone_data()
    {
        QTest::addColumn<bool>("host");
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("message");
        const QString ready = QStringLiteral("Your camera and mic go live when you press Go live.");
        const QString waiting = QStringLiteral("Waiting for the host to start…");
        QTest::newRow("host alone") << true << 0 << int(LiveState::Ready) << ready;
        QTest::newRow("viewer in an empty room")
            << false << 0 << int(LiveState::Waiting) << waiting;
        QTest::newRow("viewer with two others") << false << 2 << int(LiveState::Waiting) << waiting;
        QTest::newRow("host with two viewers") << true << 2 << int(LiveState::Ready) << ready;
    }
    void joiningCountsEveryone()
    {
        QFETCH(bool, host);
        QFETCH(int, others);
        QFETCH(int, state);
        QFETCH(QString, message);
        RoomServer server;
        QList<s::Participant> list;
        for (int i = 0; i < others; ++i) {
            list << participant(QStringLiteral("PA_%1").arg(i));
        }
        server.join = joinWith(list);
        Setup setup(ticketFor(server.url(), host));
        testing::await(setup.engine->start());
        QCOMPARE(int(setup.engine->state()), state);
        QCOMPARE(setup.engine->message(), message);
        // The host is no viewer of its own stream; a viewer that sees no host yet counts all.
        QCOMPARE(setup.engine->viewers(), host ? others : others + 1);
        QCOMPARE(server.path, QStringLiteral("/rtc"));
        // The subscriber connection exists from the join on; nothing is published yet.
        QCOMPARE(setup.record->sending, QList<bool>{false});
    }

    void joinFailures_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("token refused") << QString();
        QTest::newRow("nobody listening") << QStringLiteral("ws://127.0.0.1:1");
        QTest::newRow("not a room address") << QStringLiteral("ftp://127.0.0.1/");
    }
    void joinFailures()
    {
        QFETCH(QString, url);
        Refuser refuser;
        Setup setup(ticketFor(url.isEmpty() ? refuser.url() : url, false));
        testing::await(setup.engine->start());
        QCOMPARE(setup.engine->state(), LiveState::Failed);
        QCOMPARE(setup.engine->message(), QStringLiteral("Could not join the live room."));
    }

    void aServerThatNeverJoinsIsAFailedJoin()
    {
        RoomServer server; // takes the socket, sends nothing
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        QCOMPARE(setup.engine->state(), LiveState::Failed);
    }

    void viewerFollowsTheHostsVideo()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        QCOMPARE(setup.engine->viewers(), 1);

        // The host arrives, then publishes; its video arrives on the subscriber connection.
        server.say(s::ParticipantUpdate{{participant(QStringLiteral("PA_host"))}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->viewers(), 2, testing::kWaitMs);
        server.say(s::ParticipantUpdate{{participant(
            QStringLiteral("PA_host"), {track(QStringLiteral("TR_a"), s::TrackKind::Audio),
                                        track(QStringLiteral("TR_v"), s::TrackKind::Video)})}});
        server.say(s::Offer{QStringLiteral("sub-offer"), 4});
        QTRY_VERIFY_WITH_TIMEOUT(server.last<s::Answer>(), testing::kWaitMs);
        QCOMPARE(server.last<s::Answer>()->id, 4u);
        QCOMPARE(setup.engine->state(), LiveState::Waiting);
        Q_EMIT setup.subscriber()->remoteStream();
        QCOMPARE(setup.engine->state(), LiveState::Watching);
        QCOMPARE(setup.engine->message(), QString());
        QCOMPARE(setup.engine->videoTrack(), QStringLiteral("TR_v"));
        QVERIFY(setup.engine->showsVideo());
        QVERIFY(!setup.engine->mirrored());

        // Losing the audio track or another participant's track changes nothing.
        QSignalSpy changes(setup.engine.get(), &LiveEngine::changed);
        server.say(s::ParticipantUpdate{{participant(
            QStringLiteral("PA_host"), {track(QStringLiteral("TR_v"), s::TrackKind::Video)})}});
        // While the host's video shows, the host is not counted among the viewers.
        QCOMPARE(setup.engine->viewers(), 1);
        server.say(s::ParticipantUpdate{{participant(QStringLiteral("PA_other"))}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->viewers(), 2, testing::kWaitMs);
        server.say(s::ParticipantUpdate{
            {participant(QStringLiteral("PA_other"), {}, State::Disconnected)}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->viewers(), 1, testing::kWaitMs);
        QCOMPARE(setup.engine->state(), LiveState::Watching);

        // The host leaves: back to waiting, one fewer.
        server.say(s::ParticipantUpdate{
            {participant(QStringLiteral("PA_host"), {}, State::Disconnected)}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->state(), LiveState::Waiting, testing::kWaitMs);
        QCOMPARE(setup.engine->message(),
                 QStringLiteral("The host stepped away — waiting for them to come back…"));
        QCOMPARE(setup.engine->viewers(), 1);
        QVERIFY(!setup.engine->showsVideo());
    }

    void viewerJoiningAPublishingHostWatchesAtOnce_data()
    {
        QTest::addColumn<bool>("mediaComes");
        QTest::newRow("the host's video comes") << true;
        QTest::newRow("the host stops before its video came") << false;
    }
    void viewerJoiningAPublishingHostWatchesAtOnce()
    {
        QFETCH(bool, mediaComes);
        RoomServer server;
        server.join = joinWith({participant(QStringLiteral("PA_host"),
                                            {track(QStringLiteral("TR_v"), s::TrackKind::Video)})});
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        QCOMPARE(setup.engine->state(), LiveState::Watching); // not waiting for the first frame
        QCOMPARE(setup.engine->videoTrack(), QStringLiteral("TR_v"));
        QCOMPARE(setup.engine->viewers(), 1); // the host whose video shows is no viewer
        if (mediaComes) {
            Q_EMIT setup.subscriber()->remoteStream();
            QCOMPARE(setup.engine->state(), LiveState::Watching);
            QCOMPARE(setup.engine->videoTrack(), QStringLiteral("TR_v"));
        }
        // The host unpublishes: back to waiting either way.
        server.say(s::ParticipantUpdate{{participant(QStringLiteral("PA_host"))}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->state(), LiveState::Waiting, testing::kWaitMs);
        QVERIFY(!setup.engine->showsVideo());
    }

    void hostGoesLiveAndMutes()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), true));
        testing::await(setup.engine->start());
        testing::await(setup.engine->goLive());
        QCOMPARE(setup.engine->state(), LiveState::Broadcasting);
        QCOMPARE(setup.engine->videoTrack(), SfuEngine::kLocalTrack);
        QVERIFY(setup.engine->mirrored());
        QCOMPARE(setup.record->sending, (QList<bool>{false, true}));
        QCOMPARE(setup.publisher()->channels,
                 (QStringList{QStringLiteral("_reliable"), QStringLiteral("_lossy")}));
        QCOMPARE(server.count<s::AddTrack>(), 2);
        // The offer only after the server took both tracks.
        QTRY_COMPARE_WITH_TIMEOUT(server.count<s::Offer>(), 1, testing::kWaitMs);
        QVERIFY(server.received.back().index() == s::Request(s::Offer{}).index());
        server.say(s::Answer{QStringLiteral("pub-answer"), 1});
        QTRY_COMPARE_WITH_TIMEOUT(setup.publisher()->remoteSdps,
                                  QStringList{QStringLiteral("answer:pub-answer")},
                                  testing::kWaitMs);

        setup.engine->toggleMic();
        QVERIFY(!setup.engine->micOn());
        QTRY_VERIFY_WITH_TIMEOUT(server.last<s::Mute>(), testing::kWaitMs);
        QCOMPARE(*server.last<s::Mute>(), (s::Mute{QStringLiteral("TR_microphone"), true}));
        QVERIFY(setup.record->calls.contains(QStringLiteral("mic off")));

        // A host is not moved by track events.
        Q_EMIT setup.subscriber()->remoteStream();
        QCOMPARE(setup.engine->state(), LiveState::Broadcasting);

        testing::await(setup.engine->switchCamera());
        QVERIFY(!setup.engine->frontCamera());
        QVERIFY(!setup.engine->mirrored());
    }

    void goingLiveFails_data()
    {
        QTest::addColumn<bool>("captureFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("no camera") << true << "Camera/mic permission is needed to broadcast.";
        QTest::newRow("server takes no tracks")
            << false << "The live server refused the broadcast.";
    }
    void goingLiveFails()
    {
        QFETCH(bool, captureFails);
        QFETCH(QString, message);
        RoomServer server;
        server.join = joinWith({});
        server.publishes = false;
        Setup setup(ticketFor(server.url(), true));
        setup.record->captureFails = captureFails;
        testing::await(setup.engine->start());
        testing::await(setup.engine->goLive());
        QCOMPARE(setup.engine->state(), LiveState::Failed);
        QCOMPARE(setup.engine->message(), message);
        QCOMPARE(server.count<s::Offer>(), 0);
    }

    void goingLiveTwiceOpensTheCameraOnce()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), true));
        testing::await(setup.engine->start());
        setup.record->captureDelayMs = 100;
        QCoro::Task<> first = setup.engine->goLive();
        testing::await(setup.engine->goLive()); // pressed again while the camera opens
        testing::await(std::move(first));
        QCOMPARE(setup.engine->state(), LiveState::Broadcasting);
        QCOMPARE(setup.record->calls.count(QStringLiteral("openCapture")), 1);
        QCOMPARE(setup.record->sending, (QList<bool>{false, true}));
        QCOMPARE(server.count<s::AddTrack>(), 2);
    }

    void droppedRoom_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("server leaves") << QStringLiteral("leave");
        QTest::newRow("socket closed") << QStringLiteral("close");
        QTest::newRow("pings unanswered") << QStringLiteral("silent");
    }
    void droppedRoom()
    {
        QFETCH(QString, how);
        RoomServer server;
        server.join = joinWith({}, 1, 2);
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        QCOMPARE(setup.engine->state(), LiveState::Waiting);
        if (how == QLatin1String("leave")) {
            server.say(s::Leave{false, 5, 0});
        } else if (how == QLatin1String("close")) {
            server.socket->close();
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(server.pings > 0, testing::kWaitMs); // pinging, answered
            server.answerPings = false;
        }
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->state(), LiveState::Failed, testing::kWaitMs);
        QCOMPARE(setup.engine->message(),
                 QStringLiteral("The connection to the live stream dropped."));
    }

    void brokenInputChangesNothing()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        server.socket->sendBinaryMessage(QByteArray(12, char(0xff)));
        server.socket->sendBinaryMessage(QByteArray::fromHex("520f0a0d0a0450415f78150000003f1801"));
        server.socket->sendTextMessage(QStringLiteral("{}"));
        // An offer the WebRTC stack refuses stays unanswered; the next one is answered.
        server.say(s::Offer{QStringLiteral("unparsable"), 1});
        server.say(s::Offer{QStringLiteral("sub-offer"), 2});
        // A candidate's numbers are checked, never narrowed blindly.
        server.say(s::Trickle{QStringLiteral(R"({"candidate":"c","sdpMLineIndex":1e300})"),
                              s::Target::Subscriber});
        server.say(s::ParticipantUpdate{{participant(QStringLiteral("PA_host"))}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->viewers(), 2, testing::kWaitMs);
        QCOMPARE(setup.subscriber()->candidates.size(), 1);
        QCOMPARE(setup.subscriber()->candidates[0].sdpMLineIndex, std::nullopt);
        QTRY_VERIFY_WITH_TIMEOUT(server.last<s::Answer>(), testing::kWaitMs);
        QCOMPARE(server.count<s::Answer>(), 1);
        QCOMPARE(server.last<s::Answer>()->id, 2u);
        QCOMPARE(setup.engine->state(), LiveState::Waiting);
    }

    void closingTwiceLeavesOnce()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        QSignalSpy changes(setup.engine.get(), &LiveEngine::changed);
        setup.engine->close();
        setup.engine->close();
        QTRY_COMPARE_WITH_TIMEOUT(server.count<s::Leave>(), 1, testing::kWaitMs);
        QVERIFY(setup.subscriber()->closed);
        QCOMPARE(setup.record->calls.count(QStringLiteral("releaseRenderer")), 1);
        // Whatever the server does now, a closed engine stays as it was.
        if (server.socket) {
            server.socket->close();
        }
        QTRY_VERIFY_WITH_TIMEOUT(!server.socket ||
                                     server.socket->state() == QAbstractSocket::UnconnectedState,
                                 testing::kWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(changes.count(), 0);
        QCOMPARE(setup.engine->state(), LiveState::Waiting);
    }

    void markEndedIsFinal()
    {
        RoomServer server;
        server.join = joinWith({});
        Setup setup(ticketFor(server.url(), false));
        testing::await(setup.engine->start());
        setup.engine->markEnded();
        server.say(s::ParticipantUpdate{{participant(
            QStringLiteral("PA_host"), {track(QStringLiteral("TR_v"), s::TrackKind::Video)})}});
        QTRY_COMPARE_WITH_TIMEOUT(setup.engine->viewers(), 2, testing::kWaitMs);
        Q_EMIT setup.subscriber()->remoteStream();
        server.say(s::Leave{false, 5, 0});
        server.socket->close(); // its close completes after the engine has read the leave
        QTRY_COMPARE_WITH_TIMEOUT(server.socket->state(), QAbstractSocket::UnconnectedState,
                                  testing::kWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(setup.engine->state(), LiveState::Ended);
    }
};

QTEST_GUILESS_MAIN(TstSfuEngine)
#include "tst_sfu_engine.moc"
