// Contract tests of the local suite server: the mesh signalling relay.
#include "devserver_process.h"
#include "waits.h"

#include "api/coerce.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>
#include <memory>
#include <tuple>

using namespace testing;
namespace coerce = videos::coerce;

namespace {

// Every named participant signs in with this password in client(), so both "demo" and "other" use
// it.
const QString kPassword = QStringLiteral("demo-password");

// One participant's signalling socket, keeping every message it received.
class Participant
{
public:
    // The handler is connected before open(), so a message that arrives right after the handshake,
    // such as the welcome the tests wait for, is already recorded.
    explicit Participant(const QString &url)
    {
        // The socket is the context object, so the handler goes away with the socket. Text frames
        // are parsed and appended in arrival order. Binary frames are never recorded.
        QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket,
                         [this](const QString &text) {
                             received.append(videos::parseJsonObject(text.toUtf8()));
                         });
        socket.open(QUrl(url));
    }
    // Returns false on timeout. join() ignores the result, so a failed open only shows up later,
    // as a welcome that never comes.
    bool waitOpen()
    {
        return QTest::qWaitFor([this] { return socket.state() == QAbstractSocket::ConnectedState; },
                               testing::kWaitMs);
    }
    void send(const Json &message)
    {
        socket.sendTextMessage(QString::fromStdString(message.dump()));
    }
    // The last received message of a type, waiting for it when it has not come yet; none
    // (which no caller expects) when it never comes.
    Json waitFor(const char *type)
    {
        // Stays null when the wait times out, so a caller can tell "never came" with is_null(), as
        // peersCannotSpeakForTheRelay does.
        Json found;
        // qWaitFor runs the event loop between checks, and that is what delivers new frames into
        // received while the wait goes on.
        std::ignore = QTest::qWaitFor(
            [&] {
                // Searching from the back returns the newest match. After several presence
                // updates, presence() therefore reads the latest count.
                for (auto it = received.crbegin(); it != received.crend(); ++it) {
                    if (coerce::str(coerce::member(*it, "type")) == QLatin1String(type)) {
                        found = *it;
                        return true;
                    }
                }
                return false;
            },
            testing::kWaitMs);
        return found;
    }
    // Does not wait: it counts only what has already arrived. Tests that expect zero first pause,
    // or wait for a message that must come later.
    int count(const char *type) const
    {
        return int(std::count_if(received.begin(), received.end(), [type](const Json &m) {
            return coerce::str(coerce::member(m, "type")) == QLatin1String(type);
        }));
    }
    // Both wait like waitFor. id() takes the peer id from the welcome. presence() takes the count
    // from the newest presence message, so it can change as others join or leave.
    QString id() { return coerce::str(coerce::member(waitFor("welcome"), "peer_id")); }
    qint64 presence() { return coerce::integer(coerce::member(waitFor("presence"), "count")); }

    QWebSocket socket;
    // Never cleared, so count() covers every message since the socket opened.
    QList<Json> received;
};

} // namespace

// Each test starts a stream of its own, so rooms left by earlier tests don't change its presence
// counts.
class TstContractSignalling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void welcomeAndPresence();
    void joinAndPeers();
    void routesToOnePeerWithSender();
    void peersCannotSpeakForTheRelay();
    void ignoresMalformedMessages();
    void leaveNotices();
    void endingAStreamClosesItsSockets();
    void refusesBadTickets_data();
    void refusesBadTickets();

private:
    // A new public stream of "demo"; its id.
    qint64 startStream();
    QString ticketUrl(const QString &who, qint64 stream);
    std::unique_ptr<Participant> join(const QString &who, qint64 stream);
    PlainClient &client(const QString &who);

    DevServerProcess m_server;
    // One client per name, made on first use. The empty name maps to a client that never signs in
    // and serves anonymous viewers.
    QHash<QString, std::shared_ptr<PlainClient>> m_clients;
};

// operator[] inserts a null pointer on the first lookup of a name. The client is then created and
// signed in once, and reused by every later call.
PlainClient &TstContractSignalling::client(const QString &who)
{
    auto &c = m_clients[who];
    if (!c) {
        c = std::make_shared<PlainClient>(m_server.baseUrl());
        if (!who.isEmpty()) {
            c->signIn(who, kPassword);
        }
    }
    return *c;
}

// Posted as "demo", the user the tests then expect to be welcomed with the host role.
qint64 TstContractSignalling::startStream()
{
    const HttpAnswer answer =
        client(QStringLiteral("demo"))
            .postForm(QStringLiteral("/api/v1/videos/live"),
                      {{QStringLiteral("title"), QStringLiteral("Morning tabla practice")},
                       {QStringLiteral("category"), QStringLiteral("Music")},
                       {QStringLiteral("visibility"), QStringLiteral("public")}});
    // Reads video.id from the answer, e.g. {"video":{"id":42}} gives 42.
    return coerce::integer(coerce::member(coerce::member(answer.json(), "video"), "id"));
}

QString TstContractSignalling::ticketUrl(const QString &who, qint64 stream)
{
    const Json ticket =
        client(who).get(QStringLiteral("/api/v1/videos/v/%1/live-token").arg(stream)).json();
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port()) +
           coerce::str(coerce::member(ticket, "ws_path"));
}

// Waits for the connection only, not the welcome. Callers that need the role or id wait through
// waitFor or id().
std::unique_ptr<Participant> TstContractSignalling::join(const QString &who, qint64 stream)
{
    auto participant = std::make_unique<Participant>(ticketUrl(who, stream));
    participant->waitOpen();
    return participant;
}

void TstContractSignalling::initTestCase()
{
    QVERIFY(m_server.start());
    // A non-empty cookie is the sign that demo's sign-in worked, which every later test relies on.
    QVERIFY(!client(QStringLiteral("demo")).cookie().isEmpty());
}

void TstContractSignalling::welcomeAndPresence()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    QCOMPARE(coerce::str(coerce::member(host->waitFor("welcome"), "role")), QStringLiteral("host"));
    // The host alone makes a count of 1.
    QCOMPARE(host->presence(), 1);
    auto viewer = join(QString(), stream);
    QCOMPARE(coerce::str(coerce::member(viewer->waitFor("welcome"), "role")),
             QStringLiteral("viewer"));
    QVERIFY(!viewer->id().isEmpty() && viewer->id() != host->id());
    // QTRY because the host learns of the viewer from a later presence message, which may not have
    // arrived yet.
    QTRY_COMPARE_WITH_TIMEOUT(host->presence(), 2, testing::kWaitMs);
    QCOMPARE(viewer->presence(), 2);
    // Another stream is another room.
    auto elsewhere = join(QString(), startStream());
    QCOMPARE(elsewhere->presence(), 1);
    // Gives a presence message from the other room time to reach the host wrongly. The count still
    // being 2 shows none did.
    QTest::qWait(100);
    QCOMPARE(host->presence(), 2);
}

void TstContractSignalling::joinAndPeers()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto viewer = join(QStringLiteral("other"), stream);
    // A viewer's video-join is announced to the host with the viewer's own peer id.
    viewer->send(Json{{"type", "video-join"}});
    QCOMPARE(coerce::str(coerce::member(host->waitFor("video-join"), "peer_id")), viewer->id());
    // The host's own join is answered with the peers already joined, and is announced to the
    // viewer.
    host->send(Json{{"type", "video-join"}});
    // Comparing the dumped array checks it holds exactly one id, the viewer's, e.g. ["p2"].
    QCOMPARE(QString::fromStdString(coerce::member(host->waitFor("video-peers"), "peers").dump()),
             QStringLiteral("[\"%1\"]").arg(viewer->id()));
    QCOMPARE(coerce::str(coerce::member(viewer->waitFor("video-join"), "peer_id")), host->id());
    QCOMPARE(viewer->count("video-peers"), 0); // only a host is told who is there
}

void TstContractSignalling::routesToOnePeerWithSender()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto first = join(QString(), stream);
    auto second = join(QString(), stream);
    // The forged "from" must be replaced by the sender's real id before delivery, as the next
    // checks show.
    host->send(Json{{"type", "rtc-offer"},
                    {"to", first->id().toStdString()},
                    {"from", "forged"},
                    {"sdp", {{"sdp", "v=0"}, {"type", "offer"}}}});
    const Json offer = first->waitFor("rtc-offer");
    QCOMPARE(coerce::str(coerce::member(offer, "from")), host->id());
    QCOMPARE(coerce::str(coerce::member(coerce::member(offer, "sdp"), "sdp")),
             QStringLiteral("v=0"));
    first->send(Json{{"type", "rtc-answer"},
                     {"to", host->id().toStdString()},
                     {"sdp", {{"sdp", "v=0"}, {"type", "answer"}}}});
    QCOMPARE(coerce::str(coerce::member(host->waitFor("rtc-answer"), "from")), first->id());
    // A viewer cannot pose as the broadcaster to another viewer.
    first->send(Json{{"type", "rtc-offer"},
                     {"to", second->id().toStdString()},
                     {"sdp", {{"sdp", "v=0"}, {"type", "offer"}}}});
    // Nothing is awaited here, so this pause is how long a wrongly routed offer has to show up
    // before the counts are read.
    QTest::qWait(300);
    QCOMPARE(second->count("rtc-offer"), 0);
    QCOMPARE(host->count("rtc-offer"), 0);
}

void TstContractSignalling::peersCannotSpeakForTheRelay()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto viewer = join(QString(), stream);
    auto other = join(QString(), stream);
    const std::string hostId = host->id().toStdString();
    // All three must be in the room before the viewer's spoofed messages start.
    QTRY_COMPARE_WITH_TIMEOUT(host->presence(), 3, testing::kWaitMs);
    // other joins first, so the host has exactly one video-join before the viewer's messages.
    other->send(Json{{"type", "video-join"}});
    QCOMPARE(coerce::str(coerce::member(host->waitFor("video-join"), "peer_id")), other->id());
    // Each type only the relay may send goes out with values that would show if relayed: a
    // negative count, a made-up peer list and another peer's id.
    for (const char *type :
         {"welcome", "presence", "video-peers", "video-join", "peer-left", "video-left"}) {
        viewer->send(Json{{"type", type},
                          {"to", hostId},
                          {"count", -5},
                          {"peers", Json::array({"p999"})},
                          {"peer_id", other->id().toStdString()}});
    }
    viewer->send(Json{{"type", "video-join"}});
    viewer->send(Json{{"type", "video-join"}}); // announced once
    // One socket's messages are relayed in order: once this arrives, the rest was handled.
    viewer->send(Json{{"type", "rtc-ice"}, {"to", hostId}, {"cand", {{"candidate", "c"}}}});
    QVERIFY(!host->waitFor("rtc-ice").is_null());
    QCOMPARE(host->count("welcome"), 1);
    QCOMPARE(host->count("video-peers"), 0);
    QCOMPARE(host->count("peer-left"), 0);
    QCOMPARE(host->count("video-left"), 0);
    // Two joins: other's, and one for the viewer, however many video-join messages it sent (the
    // loop sent one too).
    QCOMPARE(host->count("video-join"), 2);
    // The announced id is the viewer's real one, not the peer_id the loop supplied.
    QCOMPARE(coerce::str(coerce::member(host->waitFor("video-join"), "peer_id")), viewer->id());
    // Still 3: the spoofed count of -5 was not passed on.
    QCOMPARE(host->presence(), 3);
}

void TstContractSignalling::ignoresMalformedMessages()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto viewer = join(QString(), stream);
    // Each of these must be dropped without closing the socket: text that isn't JSON, JSON that
    // isn't an object, wrong member types, a binary frame, an unknown type and an unknown target.
    viewer->socket.sendTextMessage(QStringLiteral("not json"));
    viewer->socket.sendTextMessage(QStringLiteral("[1, 2, 3]"));
    viewer->socket.sendTextMessage(QStringLiteral("{\"type\": 5, \"to\": {\"x\": []}}"));
    viewer->socket.sendBinaryMessage(QByteArray("\x00\xff", 2));
    viewer->send(Json{{"type", "mystery"}});
    viewer->send(Json{{"type", "rtc-ice"}, {"to", "nobody"}, {"cand", {{"candidate", "c"}}}});
    viewer->send(Json{
        {"type", "rtc-ice"}, {"to", host->id().toStdString()}, {"cand", {{"candidate", "c"}}}});
    // The valid ice, sent last, arrives with the viewer's id. Since one socket is handled in
    // order, the messages before it did not stop the relay.
    QCOMPARE(coerce::str(coerce::member(host->waitFor("rtc-ice"), "from")), viewer->id());
    QCOMPARE(viewer->socket.state(), QAbstractSocket::ConnectedState);
}

void TstContractSignalling::leaveNotices()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto viewer = join(QString(), stream);
    auto leaving = join(QString(), stream);
    const QString leavingId = leaving->id();
    QTRY_COMPARE_WITH_TIMEOUT(host->presence(), 3, testing::kWaitMs);
    // Closing the socket, not sending a message, is what makes the remaining peers get peer-left.
    leaving->socket.close();
    QCOMPARE(coerce::str(coerce::member(host->waitFor("peer-left"), "peer_id")), leavingId);
    QCOMPARE(coerce::str(coerce::member(viewer->waitFor("peer-left"), "peer_id")), leavingId);
    QTRY_COMPARE_WITH_TIMEOUT(host->presence(), 2, testing::kWaitMs);
    // The host joins the video first, so its video-leave has a join to undo. The viewer is then
    // told video-left with the host's id.
    host->send(Json{{"type", "video-join"}});
    host->send(Json{{"type", "video-leave"}});
    QCOMPARE(coerce::str(coerce::member(viewer->waitFor("video-left"), "peer_id")), host->id());
}

void TstContractSignalling::endingAStreamClosesItsSockets()
{
    const qint64 stream = startStream();
    auto host = join(QStringLiteral("demo"), stream);
    auto viewer = join(QString(), stream);
    // A second stream shows end-live acts on one room only.
    const qint64 otherStream = startStream();
    auto elsewhere = join(QString(), otherStream);
    QTRY_COMPARE_WITH_TIMEOUT(host->presence(), 2, testing::kWaitMs);
    QCOMPARE(client(QStringLiteral("demo"))
                 .postForm(QStringLiteral("/api/v1/videos/v/%1/end-live").arg(stream), {})
                 .status,
             200);
    // The server closes the host's socket as well as the viewer's.
    QTRY_COMPARE_WITH_TIMEOUT(viewer->socket.state(), QAbstractSocket::UnconnectedState,
                              testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(host->socket.state(), QAbstractSocket::UnconnectedState,
                              testing::kWaitMs);
    // The viewer gets no peer-left for the host before its own socket closes.
    QCOMPARE(viewer->count("peer-left"), 0);
    // Another stream's room stays.
    auto second = join(QString(), otherStream);
    QTRY_COMPARE_WITH_TIMEOUT(elsewhere->presence(), 2, testing::kWaitMs);
    QCOMPARE(elsewhere->socket.state(), QAbstractSocket::ConnectedState);
}

void TstContractSignalling::refusesBadTickets_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("unknown secret") << "unknown";
    QTest::newRow("no ticket") << "none";
    QTest::newRow("ticket used twice") << "reused";
    QTest::newRow("stream ended") << "ended";
}

// Four rows, each a way a ticket must be refused: a made-up secret, no ticket, a ticket already
// used and a stream already ended.
void TstContractSignalling::refusesBadTickets()
{
    QFETCH(QString, kind);
    const qint64 stream = startStream();
    const QString base = QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port());
    // A valid anonymous ticket is fetched in every row. The unknown and none rows replace it,
    // while the reused and ended rows keep it.
    QString url = ticketUrl(QString(), stream);
    if (kind == QLatin1String("unknown")) {
        url = base + QStringLiteral("/ws/live?ticket=not-a-ticket");
    } else if (kind == QLatin1String("none")) {
        url = base + QStringLiteral("/ws/live");
    } else if (kind == QLatin1String("reused")) {
        // Uses the ticket and waits for its welcome. The participant is destroyed at the end of
        // the branch, and the same URL is then tried again below.
        Participant first(url);
        QVERIFY(!first.id().isEmpty());
    } else {
        // Ends the stream before its ticket is ever used.
        QCOMPARE(client(QStringLiteral("demo"))
                     .postForm(QStringLiteral("/api/v1/videos/v/%1/end-live").arg(stream), {})
                     .status,
                 200);
    }
    Participant refused(url);
    // The spy is made after opening has begun, so a close that already happened is caught by the
    // state check below.
    QSignalSpy closed(&refused.socket, &QWebSocket::disconnected);
    // Either a disconnect within 5 s or an already unconnected socket counts as refused.
    QVERIFY(closed.wait(5000) || refused.socket.state() == QAbstractSocket::UnconnectedState);
    // A refused socket must never have been welcomed.
    QCOMPARE(refused.count("welcome"), 0);
}

QTEST_GUILESS_MAIN(TstContractSignalling)
#include "tst_contract_signalling.moc"
