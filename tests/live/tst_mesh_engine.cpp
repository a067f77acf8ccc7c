// The mesh engine against a scripted signalling peer (a loopback WebSocket server) and a
// recording stand-in for the WebRTC stack.
#include "live/mesh_engine.h"

#include "await.h"
#include "fake_mesh_media.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>

using namespace videos;
using testing::FakeMedia;
using testing::FakePeer;

namespace {

// The video server's side of the socket: records what the engine sends, says what a test
// scripts.
class Signalling : public QObject
{
    Q_OBJECT
public:
    // Each Signalling listens on its own local port, so tests never share a server; no port is
    // given, so the system picks a free one, and base() reads it back.
    Signalling() : m_server(QStringLiteral("signalling"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            // Each new connection overwrites `socket`, so only the latest engine can be scripted,
            // while `received` keeps collecting text from every connection the server accepted.
            socket = m_server.nextPendingConnection();
            connect(socket, &QWebSocket::textMessageReceived, this,
                    [this](const QString &text) { received.append(text); });
        });
    }
    // The port is read after listen(), so the URL names the port actually bound; the ticket's
    // ws_path is not part of it.
    QString base() const { return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.serverPort()); }
    // Only valid once an engine has connected: until newConnection fires, `socket` is null.
    void say(const QByteArray &json) { socket->sendTextMessage(QString::fromUtf8(json)); }
    // Parses each recorded message in order and collects its "type", falling back to the default
    // passed to value() when the field is missing, so tests can count kinds of message without
    // comparing whole JSON texts.
    QStringList typesSent() const
    {
        QStringList types;
        for (const QString &text : received) {
            types.append(qs(parseJsonObject(text.toUtf8()).value("type", "")));
        }
        return types;
    }

    QWebSocket *socket = nullptr;
    QStringList received;

private:
    QWebSocketServer m_server;
};

// Builds a mesh ticket for the given role with a fixed ws_path; `ice` defaults to an empty array,
// and only peerConfiguration passes its own list.
LiveTicket ticket(const char *role, const Json &ice = Json::array())
{
    return LiveTicket::fromJson(
        Json{{"mode", "mesh"}, {"role", role}, {"ws_path", "/ws/live/v1?t=x"}, {"ice", ice}});
}

} // namespace

// Qt Test runs each private slot as a test and each `_data` slot's rows as separate runs of its
// partner; init() runs before every row, so each row starts with an empty media record.
class TstMeshEngine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void welcomeByRole_data();
    void welcomeByRole();
    void hostOffersOnceItHasAStream();
    void viewerAnswersWatchesAndWaitsForTheHost();
    void answersAndCandidatesReachOnlyKnownPeers();
    void presence_data();
    void presence();
    void closeLeavesOnlyAfterGoingLive_data();
    void closeLeavesOnlyAfterGoingLive();
    void socketFailures_data();
    void socketFailures();
    void oddMessagesAreIgnored();
    void peersCannotSpeakForTheServer_data();
    void peersCannotSpeakForTheServer();
    void floodsFromOnePeerAreBounded_data();
    void floodsFromOnePeerAreBounded();
    void candidateIndexOutOfRangeIsNone_data();
    void candidateIndexOutOfRangeIsNone();
    void goingLiveTwiceOpensTheCameraOnce();
    void cameraFailures();
    void aFailedHostStopsSending();
    void aStalledViewerJoinsAgain();
    void peerConfiguration_data();
    void peerConfiguration();

private:
    // An engine connected to `signalling` that has heard "welcome".
    std::unique_ptr<MeshEngine> joined(Signalling &signalling, const char *role)
    {
        // The FakeMedia shares the record `m`, so the test sees every call and every connection
        // the engine makes.
        auto engine = std::make_unique<MeshEngine>(ticket(role), signalling.base(),
                                                   QStringLiteral("stun:stun.example:19302"),
                                                   std::make_unique<FakeMedia>(m));
        // Cleared first so the wait below sees this engine's connection rather than one left by an
        // earlier engine on the same Signalling, as in cameraFailures.
        signalling.socket = nullptr;
        engine->start();
        // A null return makes the caller's QVERIFY fail instead of the test dereferencing a
        // missing engine.
        if (!QTest::qWaitFor([&] { return signalling.socket != nullptr; }, testing::kWaitMs)) {
            return nullptr;
        }
        // The engine stays in Connecting until the server's welcome; leaving it is the only sign
        // the welcome was handled.
        signalling.say(R"({"type":"welcome"})");
        const bool welcomed = QTest::qWaitFor(
            [&] { return engine->state() != LiveState::Connecting; }, testing::kWaitMs);
        return welcomed ? std::move(engine) : nullptr;
    }
    // A host that went live and has offered to the viewer "5" (peer 0).
    std::unique_ptr<MeshEngine> broadcasting(Signalling &signalling)
    {
        auto engine = joined(signalling, "host");
        if (!engine) {
            return nullptr;
        }
        // Going live comes before the join because a join heard earlier gets no offer and is not
        // remembered (see hostOffersOnceItHasAStream).
        testing::await(engine->goLive());
        signalling.say(R"({"type":"video-join","peer_id":"5"})");
        return QTest::qWaitFor([&] { return peer(0) != nullptr; }, testing::kWaitMs)
                   ? std::move(engine)
                   : nullptr;
    }
    // Messages are handled in order: once this many viewers show, everything said before
    // them was. The count the server sends holds the host where the engine knows it is in.
    static bool settle(Signalling &signalling, MeshEngine &engine, int marker)
    {
        // The count below is padded by one when the engine counts the host itself. Example:
        // settle(engine, 2) on a host says count 3, and viewers() becomes 2; on a viewer still
        // waiting it says count 2.
        const bool hostKnown = engine.isHost() || engine.state() == LiveState::Watching;
        signalling.say(QByteArray(R"({"type":"presence","count":)") +
                       QByteArray::number(marker + (hostKnown ? 1 : 0)) + "}");
        // If viewers() already equals `marker` this returns at once, so it only marks progress
        // when the count actually moves.
        return QTest::qWaitFor([&] { return engine.viewers() == marker; }, testing::kWaitMs);
    }
    // Gives nullptr both when no connection exists at `index` (QList::value's default) and when
    // that entry has been let go, which tests use to see a connection released.
    FakePeer *peer(int index) const { return m->peers.value(index).data(); }
    // A host broadcasting to viewer "5", or a viewer watching host "7": one connection.
    std::unique_ptr<MeshEngine> connected(Signalling &signalling, bool host)
    {
        // The host path matches broadcasting(); the viewer path takes an offer from host "7" and
        // is answered.
        auto engine = joined(signalling, host ? "host" : "viewer");
        if (!engine) {
            return nullptr;
        }
        if (host) {
            testing::await(engine->goLive());
            signalling.say(R"({"type":"video-join","peer_id":"5"})");
        } else {
            signalling.say(R"({"type":"rtc-offer","from":"7","sdp":{"sdp":"v=0","type":"offer"}})");
        }
        if (!QTest::qWaitFor([&] { return peer(0) != nullptr; }, testing::kWaitMs)) {
            return nullptr;
        }
        if (!host) {
            // A remote stream moves the viewer to Watching, which settle() reads as knowing the
            // host is in the room.
            Q_EMIT peer(0)->remoteStream();
        }
        return engine;
    }
    // A candidate from the connected peer; once the peer holds it, everything said before it
    // was handled.
    bool mark(Signalling &signalling, bool host, const QString &candidate)
    {
        // The sender must be the single connected peer ("5" for a host, "7" for a viewer), or the
        // engine drops the candidate and the wait below times out.
        signalling.say(QStringLiteral(R"({"type":"rtc-ice","from":"%1","cand":{"candidate":"%2"}})")
                           .arg(host ? "5" : "7", candidate)
                           .toUtf8());
        // settle() would set the viewer count that some tests then check, so a candidate serves as
        // the ordering mark instead.
        return QTest::qWaitFor(
            [&] {
                return peer(0) && !peer(0)->candidates.isEmpty() &&
                       peer(0)->candidates.last().candidate == candidate;
            },
            testing::kWaitMs);
    }

    // Shared with every FakeMedia the test creates; it holds the calls, sending flags and
    // connections that the checks read.
    std::shared_ptr<FakeMedia::Record> m;

private Q_SLOTS:
    // A fresh record per row keeps calls and connections from one row out of the next.
    void init() { m = std::make_shared<FakeMedia::Record>(); }
};

void TstMeshEngine::welcomeByRole_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<LiveState>("state");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("sent");
    // A host only waits for Go live and sends nothing; a viewer asks to join as soon as it is
    // welcomed.
    QTest::newRow("host") << QByteArray("host") << LiveState::Ready
                          << "Your camera and mic go live when you press Go live." << QStringList();
    QTest::newRow("viewer") << QByteArray("viewer") << LiveState::Waiting
                            << "Waiting for the host to start…"
                            << QStringList{R"({"type":"video-join"})"};
}

void TstMeshEngine::welcomeByRole()
{
    QFETCH(QByteArray, role);
    QFETCH(LiveState, state);
    QFETCH(QString, message);
    QFETCH(QStringList, sent);
    Signalling signalling;
    auto engine = joined(signalling, role.constData());
    QVERIFY(engine);
    QCOMPARE(engine->state(), state);
    QCOMPARE(engine->message(), message);
    // Marks that the welcome and anything it triggered were handled before the sent messages are
    // compared.
    QVERIFY(settle(signalling, *engine, 1));
    QCOMPARE(signalling.received, sent);
    QVERIFY(engine->rendererReady());
    // Joining touches no camera or peer connection: the only media call is preparing the renderer.
    QCOMPARE(m->calls, QStringList{"initRenderer"});
}

void TstMeshEngine::hostOffersOnceItHasAStream()
{
    Signalling signalling;
    auto engine = joined(signalling, "host");
    QVERIFY(engine);
    // A join heard before going live: there is no stream to offer, and the engine does not keep it
    // for later.
    signalling.say(R"({"type":"video-join","peer_id":"early"})");
    QVERIFY(settle(signalling, *engine, 1));
    QVERIFY(signalling.received.isEmpty()); // nothing to offer yet

    testing::await(engine->goLive());
    QCOMPARE(engine->state(), LiveState::Broadcasting);
    QCOMPARE(engine->message(), QString());
    QVERIFY(m->calls.contains("showLocal"));
    QVERIFY(engine->showsVideo());
    QVERIFY(engine->mirrored()); // the host's own front camera
    // Going live announces the host with one video-join; the earlier "early" join gets no offer.
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received, QStringList{R"({"type":"video-join"})"},
                              testing::kWaitMs);

    // Peer ids may be numbers or strings; each becomes its text ("1", "b", "2.5") in the offer's
    // "to".
    signalling.say(R"({"type":"video-peers","peers":[1,"b"]})");
    signalling.say(R"({"type":"video-join","peer_id":2.5})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 4, testing::kWaitMs);
    QCOMPARE(signalling.received.mid(1),
             (QStringList{
                 R"({"type":"rtc-offer","to":"1","sdp":{"sdp":"offer-sdp","type":"offer"}})",
                 R"({"type":"rtc-offer","to":"b","sdp":{"sdp":"offer-sdp","type":"offer"}})",
                 R"({"type":"rtc-offer","to":"2.5","sdp":{"sdp":"offer-sdp","type":"offer"}})"}));
    // One sending flag per connection: a host sends media on every connection it opens.
    QCOMPARE(m->sending, (QList<bool>{true, true, true}));

    // A viewer that joins again gets a new connection; the old one is closed first.
    signalling.say(R"({"type":"video-join","peer_id":"1"})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 5, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!peer(0), testing::kWaitMs); // closed, then let go
}

void TstMeshEngine::viewerAnswersWatchesAndWaitsForTheHost()
{
    Signalling signalling;
    auto engine = joined(signalling, "viewer");
    QVERIFY(engine);
    // A numeric "from" is accepted and answered as the string "7".
    signalling.say(R"({"type":"rtc-offer","from":7,"sdp":{"sdp":"v=0 first","type":"offer"}})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 2, testing::kWaitMs);
    QCOMPARE(signalling.received[1],
             R"({"type":"rtc-answer","to":"7","sdp":{"sdp":"answer-sdp","type":"answer"}})");
    // The connection records the remote description as "type:sdp".
    QCOMPARE(peer(0)->remoteSdps, QStringList{"offer:v=0 first"});
    // A viewer's connection only receives: its one sending flag is false.
    QCOMPARE(m->sending, QList<bool>{false});

    // An answered offer alone shows nothing; video appears only with the remote stream.
    QVERIFY(!engine->showsVideo());
    Q_EMIT peer(0)->remoteStream();
    QCOMPARE(engine->state(), LiveState::Watching);
    QCOMPARE(engine->message(), QString());
    QVERIFY(engine->showsVideo());
    // Only the host's own camera is mirrored, not the picture received from the host.
    QVERIFY(!engine->mirrored());

    // A second offer from the host replaces the connection.
    FakePeer *first = peer(0);
    signalling.say(R"({"type":"rtc-offer","from":"7","sdp":{"sdp":"v=0 again","type":"offer"}})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 3, testing::kWaitMs);
    // The replaced connection is either released or closed, depending on when the engine lets it
    // go.
    QVERIFY(!peer(0) || first->closed);
    QCOMPARE(peer(1)->remoteSdps, QStringList{"offer:v=0 again"});
    Q_EMIT peer(1)->remoteStream();

    // A peer other than the host leaving does not affect a watching viewer.
    signalling.say(R"({"type":"peer-left","peer_id":"9"})");
    // The viewer knows the host, so settle says count 4 to get 3 viewers.
    QVERIFY(settle(signalling, *engine, 3));
    QCOMPARE(engine->state(), LiveState::Watching);

    // A numeric peer id matches the host "7" as text, so this is the host leaving.
    signalling.say(R"({"type":"video-left","peer_id":7})");
    QTRY_COMPARE_WITH_TIMEOUT(engine->state(), LiveState::Waiting, testing::kWaitMs);
    QCOMPARE(engine->message(),
             QStringLiteral("The host stepped away — waiting for them to come back…"));
    QVERIFY(m->calls.contains("clearRenderer"));
    QVERIFY(!engine->showsVideo());
}

void TstMeshEngine::answersAndCandidatesReachOnlyKnownPeers()
{
    Signalling signalling;
    auto engine = broadcasting(signalling);
    QVERIFY(engine);

    // Candidates and answers from "6", who has no connection, are dropped; no connection is made
    // for it.
    signalling.say(R"({"type":"rtc-ice","from":"6","cand":{"candidate":"c6"}})");
    signalling.say(R"({"type":"rtc-answer","from":"6","sdp":{"sdp":"s6","type":"answer"}})");
    signalling.say(
        R"({"type":"rtc-ice","from":5,"cand":{"candidate":"c5","sdpMid":"0","sdpMLineIndex":1}})");
    signalling.say(R"({"type":"rtc-ice","from":"5","cand":{"candidate":"c5b"}})");
    signalling.say(R"({"type":"rtc-answer","from":"5","sdp":{"sdp":"s5","type":"answer"}})");
    QVERIFY(settle(signalling, *engine, 2));
    QCOMPARE(m->peers.size(), 1); // no connection made for the unknown peer
    QCOMPARE(peer(0)->remoteSdps, QStringList{"answer:s5"});
    QCOMPARE(peer(0)->candidates.size(), 2);
    QCOMPARE(peer(0)->candidates[0].sdpMid, std::optional<QString>("0"));
    QCOMPARE(peer(0)->candidates[0].sdpMLineIndex, std::optional<int>(1));
    QCOMPARE(peer(0)->candidates[1].sdpMid, std::nullopt);
    QCOMPARE(peer(0)->candidates[1].sdpMLineIndex, std::nullopt);

    const int before = signalling.received.size();
    // A candidate with empty text marks the end of gathering and is not relayed.
    Q_EMIT peer(0)->localCandidate({QString(), QStringLiteral("0"), 0}); // end of candidates
    Q_EMIT peer(0)->localCandidate({QStringLiteral("candidate:1 1 UDP"), std::nullopt, 0});
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), before + 1, testing::kWaitMs);
    // A missing sdpMid is sent as JSON null, and a present index as a number.
    QCOMPARE(
        signalling.received.last(),
        R"({"type":"rtc-ice","to":"5","cand":{"candidate":"candidate:1 1 UDP","sdpMid":null,"sdpMLineIndex":0}})");
}

// The server counts everyone in the room; the host is no viewer of its own stream.
void TstMeshEngine::presence_data()
{
    QTest::addColumn<QByteArray>("role");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("viewers");
    const QByteArray five = R"({"type":"presence","count":5})";
    // For a waiting viewer the count is taken as is; counts that are text, missing, negative or
    // too big for an int are ignored, leaving the 2 that settle set.
    QTest::newRow("count") << QByteArray("viewer") << five << 5;
    QTest::newRow("count as text")
        << QByteArray("viewer") << QByteArray(R"({"type":"presence","count":"5"})") << 2;
    QTest::newRow("no count") << QByteArray("viewer") << QByteArray(R"({"type":"presence"})") << 2;
    QTest::newRow("negative") << QByteArray("viewer")
                              << QByteArray(R"({"type":"presence","count":-5})") << 2;
    QTest::newRow("beyond an int")
        << QByteArray("viewer") << QByteArray(R"({"type":"presence","count":1e300})") << 2;
    // A host subtracts itself: count 5 gives 4 viewers, and a host alone (count 1) gives 0.
    QTest::newRow("host leaves itself out") << QByteArray("host") << five << 4;
    QTest::newRow("watching viewer leaves the host out") << QByteArray("watching") << five << 4;
    QTest::newRow("host alone") << QByteArray("host")
                                << QByteArray(R"({"type":"presence","count":1})") << 0;
}

void TstMeshEngine::presence()
{
    QFETCH(QByteArray, role);
    QFETCH(QByteArray, message);
    QFETCH(int, viewers);
    Signalling signalling;
    // "watching" goes through connected() so the viewer knows the host and subtracts it.
    auto engine =
        role == "watching" ? connected(signalling, false) : joined(signalling, role.constData());
    QVERIFY(engine);
    // Sets a known count of 2 first, which the rows that ignore the message expect to remain.
    QVERIFY(settle(signalling, *engine, 2));
    QSignalSpy changed(engine.get(), &LiveEngine::changed);
    signalling.say(message);
    QVERIFY(changed.wait(testing::kWaitMs)); // heard, even when the count stays
    QCOMPARE(engine->viewers(), viewers);
}

void TstMeshEngine::closeLeavesOnlyAfterGoingLive_data()
{
    QTest::addColumn<bool>("live");
    QTest::newRow("never live") << false;
    QTest::newRow("broadcasting") << true;
}

void TstMeshEngine::closeLeavesOnlyAfterGoingLive()
{
    QFETCH(bool, live);
    Signalling signalling;
    auto engine = joined(signalling, "host");
    QVERIFY(engine);
    if (live) {
        testing::await(engine->goLive());
        signalling.say(R"({"type":"video-join","peer_id":"5"})");
        QTRY_VERIFY_WITH_TIMEOUT(peer(0), testing::kWaitMs);
    }
    QVERIFY(settle(signalling, *engine, 1));
    const LiveState before = engine->state();
    engine->close();
    // A second close must do nothing more: the counts below allow one leave, one stopCapture and
    // one releaseRenderer at most.
    engine->close();
    // The server-side socket reaching UnconnectedState shows the engine closed its end.
    QTRY_COMPARE_WITH_TIMEOUT(signalling.socket->state(), QAbstractSocket::UnconnectedState,
                              testing::kWaitMs);
    // video-leave goes out only when the host had gone live; a host that never announced itself
    // sends none.
    QCOMPARE(signalling.typesSent().count("video-leave"), live ? 1 : 0);
    QCOMPARE(engine->state(), before); // the socket's close after ours changes nothing
    QCOMPARE(m->calls.count("stopCapture"), live ? 1 : 0);
    QCOMPARE(m->calls.count("releaseRenderer"), 1);
    if (live) {
        QTRY_VERIFY_WITH_TIMEOUT(!peer(0), testing::kWaitMs);
    }
}

void TstMeshEngine::socketFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<LiveState>("state");
    QTest::addColumn<QString>("message");
    // Both unreachable cases end in Failed with the same message; a server close after welcome
    // gives a different message, and a close after markEnded() gives Ended.
    QTest::newRow("nobody listening")
        << "refused" << LiveState::Failed << "Could not reach the live server.";
    QTest::newRow("not a websocket address")
        << "bad base" << LiveState::Failed << "Could not reach the live server.";
    QTest::newRow("server closes")
        << "closed" << LiveState::Failed << "The connection to the live stream dropped.";
    QTest::newRow("server closes after the end")
        << "ended" << LiveState::Ended << "This live stream has ended.";
}

void TstMeshEngine::socketFailures()
{
    QFETCH(QString, how);
    QFETCH(LiveState, state);
    QFETCH(QString, message);
    std::unique_ptr<MeshEngine> engine;
    if (how == QLatin1String("refused") || how == QLatin1String("bad base")) {
        QTcpServer closed; // a port that was just free
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // The "bad base" row uses an http URL, which is not a WebSocket address.
        const QString base = how == QLatin1String("refused")
                                 ? QStringLiteral("ws://127.0.0.1:%1").arg(closed.serverPort())
                                 : QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort());
        // Closing the listener leaves the port without a listener, so the connection is refused.
        closed.close();
        engine = std::make_unique<MeshEngine>(ticket("viewer"), base, QString(),
                                              std::make_unique<FakeMedia>(m));
        // The state is read right after, so this relies on start()'s task finishing once the
        // failure is set.
        testing::await(engine->start());
    } else {
        Signalling signalling;
        engine = joined(signalling, "viewer");
        QVERIFY(engine);
        if (how == QLatin1String("ended")) {
            // Marked ended before the close, the engine reads the drop as the stream ending, not
            // as a failure.
            engine->markEnded();
        }
        signalling.socket->close();
        // The engine outlives this Signalling, so its final state is waited for before the block
        // ends.
        QTRY_VERIFY_WITH_TIMEOUT(engine->state() == state, testing::kWaitMs);
    }
    QCOMPARE(engine->state(), state);
    QCOMPARE(engine->message(), message);
}

void TstMeshEngine::oddMessagesAreIgnored()
{
    Signalling signalling;
    auto engine = joined(signalling, "viewer");
    QVERIFY(engine);
    // Covers text that is not JSON, JSON that is not an object, a type that is not a string or is
    // unknown, and known types whose fields have the wrong shape, including an sdp with no "type".
    for (const char *odd : {"not json", "[1,2]", "17", R"({"type":42})", R"({"type":"dance"})",
                            R"({"type":"video-left","peer_id":{"a":[1]}})",
                            R"({"type":"rtc-offer","from":null,"sdp":"text"})",
                            R"({"type":"rtc-offer","from":"8","sdp":{"sdp":"unparsable"}})",
                            R"({"type":"rtc-answer","from":"8","sdp":[]})",
                            R"({"type":"rtc-ice","from":"8","cand":"x"})",
                            R"({"type":"video-peers","peers":"all"})"}) {
        signalling.say(odd);
    }
    // The viewer is waiting and does not know the host, so count 4 gives 4 viewers.
    QVERIFY(settle(signalling, *engine, 4));
    QCOMPARE(engine->state(), LiveState::Waiting);
    QCOMPARE(signalling.typesSent(), (QStringList{"video-join"})); // no answer went out
}

void TstMeshEngine::peersCannotSpeakForTheServer_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<QByteArray>("forged");
    // Each row is either a message only the server may send but carrying a peer's "from", or an
    // offer with no sender; each must change nothing.
    QTest::newRow("welcome to a broadcasting host")
        << true << QByteArray(R"({"type":"welcome","from":"5"})");
    QTest::newRow("a negative audience")
        << true << QByteArray(R"({"type":"presence","from":"5","count":-5})");
    QTest::newRow("invented peers")
        << true << QByteArray(R"({"type":"video-peers","from":"5","peers":["x1","x2","x3"]})");
    QTest::newRow("a join in another's name")
        << true << QByteArray(R"({"type":"video-join","from":"5","peer_id":"x1"})");
    QTest::newRow("another viewer made to leave")
        << true << QByteArray(R"({"type":"peer-left","from":"6","peer_id":"5"})");
    QTest::newRow("the host made to leave")
        << false << QByteArray(R"({"type":"peer-left","from":"8","peer_id":"7"})");
    QTest::newRow("welcome to a watching viewer")
        << false << QByteArray(R"({"type":"welcome","from":"8"})");
    QTest::newRow("an offer without a sender")
        << false << QByteArray(R"({"type":"rtc-offer","sdp":{"sdp":"v=0","type":"offer"}})");
}

void TstMeshEngine::peersCannotSpeakForTheServer()
{
    QFETCH(bool, host);
    QFETCH(QByteArray, forged);
    Signalling signalling;
    auto engine = connected(signalling, host);
    QVERIFY(engine);
    // Sets the audience to 2 before the forged message, since a forged presence could otherwise go
    // unnoticed.
    QVERIFY(settle(signalling, *engine, 2));
    QVERIFY(mark(signalling, host, QStringLiteral("before")));
    const LiveState state = engine->state();
    // Snapshots what the engine had sent so far, to show the forged message made it send nothing.
    const QStringList sent = signalling.received;

    signalling.say(forged);
    QVERIFY(mark(signalling, host, QStringLiteral("after")));
    QCOMPARE(engine->state(), state);
    // Still 2 even for the forged count of -5: the presence was dropped, not merely rejected as a
    // bad number.
    QCOMPARE(engine->viewers(), 2);
    QCOMPARE(m->peers.size(), 1);
    QVERIFY(!peer(0)->closed);
    QCOMPARE(signalling.received, sent);
}

void TstMeshEngine::floodsFromOnePeerAreBounded_data()
{
    QTest::addColumn<bool>("host");
    QTest::addColumn<QByteArray>("flood");
    QTest::addColumn<int>("connections");
    QTest::addColumn<int>("candidates");
    // The host's first offer to "5", or the viewer's first answer to "7", is one of three.
    QTest::newRow("joins") << true << QByteArray(R"({"type":"video-join","peer_id":"5"})") << 3
                           << 0;
    QTest::newRow("offers")
        << false
        << QByteArray(R"({"type":"rtc-offer","from":"7","sdp":{"sdp":"v","type":"offer"}})") << 3
        << 0;
    // Candidates for one connection stop at 64, however many arrive.
    QTest::newRow("candidates") << true
                                << QByteArray(
                                       R"({"type":"rtc-ice","from":"5","cand":{"candidate":"c"}})")
                                << 1 << 64;
}

void TstMeshEngine::floodsFromOnePeerAreBounded()
{
    QFETCH(bool, host);
    QFETCH(QByteArray, flood);
    QFETCH(int, connections);
    QFETCH(int, candidates);
    Signalling signalling;
    auto engine = connected(signalling, host);
    QVERIFY(engine);
    // Each flood sends the same message 500 times in a row before any check.
    for (int i = 0; i < 500; ++i) {
        signalling.say(flood);
    }
    // Count 8 on a host or a watching viewer gives 7 viewers, marking that all 500 messages were
    // handled.
    QVERIFY(settle(signalling, *engine, 7));
    QCOMPARE(m->peers.size(), connections);
    const QString reply = host ? QStringLiteral("rtc-offer") : QStringLiteral("rtc-answer");
    // A connection replaced before its description went out sends none.
    QTRY_VERIFY_WITH_TIMEOUT(signalling.typesSent().count(reply) >= 1, testing::kWaitMs);
    // At most one description per connection made.
    QVERIFY(signalling.typesSent().count(reply) <= connections);
    int taken = 0;
    for (const auto &made : m->peers) {
        // Released connections are null entries and add nothing.
        taken += made ? int(made->candidates.size()) : 0;
    }
    QCOMPARE(taken, candidates);
}

void TstMeshEngine::candidateIndexOutOfRangeIsNone_data()
{
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<int>("expected"); // -1: none
    QTest::newRow("a media line") << QByteArray("1") << 1;
    QTest::newRow("far beyond an int") << QByteArray("1e300") << -1;
    // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits; expecting none shows it is
    // rejected instead.
    QTest::newRow("beyond 32 bits") << QByteArray("4294967297") << -1;
    QTest::newRow("negative") << QByteArray("-1") << -1;
}

void TstMeshEngine::candidateIndexOutOfRangeIsNone()
{
    QFETCH(QByteArray, index);
    QFETCH(int, expected);
    Signalling signalling;
    auto engine = connected(signalling, true);
    QVERIFY(engine);
    signalling.say(R"({"type":"rtc-ice","from":"5","cand":{"candidate":"c","sdpMLineIndex":)" +
                   index + "}}");
    QTRY_COMPARE_WITH_TIMEOUT(peer(0)->candidates.size(), 1, testing::kWaitMs);
    // value_or(-1) turns a missing index into the -1 the data column uses for none.
    QCOMPARE(peer(0)->candidates[0].sdpMLineIndex.value_or(-1), expected);
}

void TstMeshEngine::goingLiveTwiceOpensTheCameraOnce()
{
    Signalling signalling;
    auto engine = joined(signalling, "host");
    QVERIFY(engine);
    // Opening the camera takes 100 ms, so the second goLive() starts while the first is still
    // pending.
    m->captureDelayMs = 100;
    // The first task is held and awaited last, after the second call has already finished.
    QCoro::Task<> first = engine->goLive();
    testing::await(engine->goLive()); // pressed again while the camera opens
    testing::await(std::move(first));
    QCOMPARE(engine->state(), LiveState::Broadcasting);
    // Both presses share one camera opening and one announcement.
    QCOMPARE(m->calls.count(QStringLiteral("openCapture")), 1);
    QVERIFY(settle(signalling, *engine, 1));
    QCOMPARE(signalling.typesSent().count(QStringLiteral("video-join")), 1);
}

void TstMeshEngine::cameraFailures()
{
    Signalling signalling;
    auto engine = joined(signalling, "host");
    QVERIFY(engine);
    // The engine reads the failed capture as a permission problem and fails.
    m->captureFails = true;
    testing::await(engine->goLive());
    QCOMPARE(engine->state(), LiveState::Failed);
    QCOMPARE(engine->message(), QStringLiteral("Camera/mic permission is needed to broadcast."));

    m->captureFails = false;
    // A second host on the same Signalling; joined() clears `socket` so it waits for this new
    // connection.
    auto again = joined(signalling, "host");
    QVERIFY(again);
    testing::await(again->goLive());
    m->switchFails = true;
    // A failed switch leaves the front camera selected; the next, successful one moves to the
    // back.
    testing::await(again->switchCamera());
    QVERIFY(again->frontCamera());
    m->switchFails = false;
    testing::await(again->switchCamera());
    QVERIFY(!again->frontCamera());
    again->toggleMic();
    QVERIFY(!again->micOn());
    // Toggling the mic reaches the media layer as a "mic off" call.
    QCOMPARE(m->calls.last(), QStringLiteral("mic off"));
}

// A host whose engine fails stops sending: its viewers' connections close and camera and
// microphone stop, so nobody goes on watching a broadcast its host sees failed.
void TstMeshEngine::aFailedHostStopsSending()
{
    Signalling signalling;
    auto engine = broadcasting(signalling);
    QVERIFY(engine);
    // A server drop after going live fails the engine, which also stops the camera and the
    // viewers' connections.
    signalling.socket->close();
    QTRY_COMPARE_WITH_TIMEOUT(engine->state(), LiveState::Failed, testing::kWaitMs);
    QCOMPARE(m->calls.count("stopCapture"), 1);
    QTRY_VERIFY_WITH_TIMEOUT(!peer(0), testing::kWaitMs); // closed, then let go
    QVERIFY(!engine->showsVideo());                       // the failure shows instead
    engine->close();
    // A close after the failure does not stop capture a second time.
    QCOMPARE(m->calls.count("stopCapture"), 1);
}

// A viewer whose picture stopped says so over the frozen picture and joins again; the
// host's new offer brings the picture back.
void TstMeshEngine::aStalledViewerJoinsAgain()
{
    Signalling signalling;
    auto engine = joined(signalling, "viewer");
    QVERIFY(engine);
    signalling.say(R"({"type":"rtc-offer","from":"7","sdp":{"sdp":"v=0 first","type":"offer"}})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 2, testing::kWaitMs);
    Q_EMIT peer(0)->remoteStream();
    QCOMPARE(engine->state(), LiveState::Watching);

    // Emitted straight from the engine's media object, as when the received picture stops
    // arriving.
    Q_EMIT engine->media()->remoteStalled(true);
    // A stall keeps the Watching state and the frozen picture, and adds a message over it.
    QCOMPARE(engine->state(), LiveState::Watching);
    QCOMPARE(engine->message(), QStringLiteral("The picture stopped. Reconnecting…"));
    QVERIFY(engine->showsVideo());
    // The relay announces a join once while the viewer stays joined: it leaves first.
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 4, testing::kWaitMs);
    QCOMPARE(signalling.received[2], R"({"type":"video-leave"})");
    QCOMPARE(signalling.received[3], R"({"type":"video-join"})");

    // The host answers the new join with a fresh offer; its answer makes the fifth message.
    signalling.say(R"({"type":"rtc-offer","from":"7","sdp":{"sdp":"v=0 again","type":"offer"}})");
    QTRY_COMPARE_WITH_TIMEOUT(signalling.received.size(), 5, testing::kWaitMs);
    Q_EMIT peer(1)->remoteStream();
    // Once the new stream arrives and the stall ends, the message clears.
    Q_EMIT engine->media()->remoteStalled(false);
    QCOMPARE(engine->state(), LiveState::Watching);
    QCOMPARE(engine->message(), QString());
}

void TstMeshEngine::peerConfiguration_data()
{
    QTest::addColumn<QByteArray>("ice");
    QTest::addColumn<QByteArray>("configuration");
    // With no ICE servers in the ticket, the STUN address passed in is used; otherwise the
    // ticket's object entries are kept as they are, and the non-object "stray" is dropped.
    QTest::newRow("none: the default")
        << QByteArray("[]") << QByteArray(R"({"iceServers":[{"urls":"stun:d:19302"}]})");
    QTest::newRow("the ticket's, unchanged")
        << QByteArray(R"([{"urls":["turn:t"],"username":"u","credential":"c"},"stray"])")
        << QByteArray(R"({"iceServers":[{"urls":["turn:t"],"username":"u","credential":"c"}]})");
}

void TstMeshEngine::peerConfiguration()
{
    QFETCH(QByteArray, ice);
    QFETCH(QByteArray, configuration);
    const LiveTicket t = ticket("viewer", Json::parse(ice.toStdString()));
    // Compares the dumped text, so key order and formatting are part of what is checked; no socket
    // or engine is needed for this static call.
    QCOMPARE(qs(MeshEngine::peerConfiguration(t, QStringLiteral("stun:d:19302")).dump()),
             QString::fromUtf8(configuration));
}

// A QCoreApplication suffices, since the engine runs without a window; the moc include supplies
// the meta-object code for the Q_OBJECT classes defined in this file.
QTEST_GUILESS_MAIN(TstMeshEngine)
#include "tst_mesh_engine.moc"
