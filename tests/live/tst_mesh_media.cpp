// The mesh engine on real media: GStreamer's WebRTC stack between a host and viewers of
// ours, signalled through the local suite server (its own process), all on loopback.
#include "await.h"
#include "devserver_process.h"
#include "process_figures.h"
#include "waits.h"

#include "api/coerce.h"
#include "live/gst_mesh_media.h"
#include "live/gst_webrtc.h"
#include "live/live_engines.h"
#include "live/live_settings.h"
#include "live/mesh_engine.h"
#include "live/sfu_engine.h"
#include "media/media_framework.h"
#include "media/video_sink.h"
#include "store/preferences.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <vector>

using namespace testing;
using namespace videos;
namespace coerce = videos::coerce;

namespace {

const QString kPassword = QStringLiteral("demo-password");
// A loaded 2-core machine encodes and decodes four streams slowly.
constexpr int kMediaWaitMs = 30000;
constexpr int kChurnViewers = 100;
constexpr int kChurnAtOnce = 4;
// What may differ after the churn: threads and handles that GStreamer's and Qt's thread
// pools keep or let go of as they see fit. A peer connection left behind holds about 20
// handles and 2 threads.
constexpr int kChurnSlack = 6;

// One participant: the engine on GStreamer media and the sink it shows into, with a count
// of the pictures that arrived.
struct Participant
{
    explicit Participant(const LiveTicket &ticket, const QString &wsBase)
    {
        GstMeshMediaOptions options;
        options.synthetic = true;
        options.loopbackOnly = true;
        engine = std::make_unique<MeshEngine>(ticket, wsBase, QStringLiteral("stun:127.0.0.1:3478"),
                                              std::make_unique<GstMeshMedia>(options));
        engine->setVideoSink(&sink);
        QObject::connect(&sink, &VideoSink::frameChanged, &sink, [this] { ++frames; });
        engine->start();
    }

    VideoSink sink;
    std::unique_ptr<MeshEngine> engine;
    int frames = 0;
};

GstMeshMediaOptions localOptions()
{
    GstMeshMediaOptions options;
    options.synthetic = true;
    options.loopbackOnly = true;
    return options;
}

const Json kLocalConfiguration = Json{{"iceServers", Json::array()}};

// Counts GLib's criticals (GStreamer's failed preconditions) while it lives.
struct CriticalCount
{
    CriticalCount() { m_previous = g_log_set_default_handler(&count, this); }
    ~CriticalCount() { g_log_set_default_handler(m_previous, nullptr); }
    static void count(const gchar *domain, GLogLevelFlags level, const gchar *text, gpointer self)
    {
        if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
            ++static_cast<CriticalCount *>(self)->criticals;
        }
        g_log_default_handler(domain, level, text, nullptr);
    }

    int criticals = 0;

private:
    GLogFunc m_previous = nullptr;
};

} // namespace

class TstMeshMedia : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void engineSelection_data();
    void engineSelection();
    void settings_data();
    void settings();
    void iceServersForWebrtcbin_data();
    void iceServersForWebrtcbin();
    void junkDescriptionsAreRefused_data();
    void junkDescriptionsAreRefused();
    void lossRepairIsOffered();
    void aRemotePictureThatStopsIsStalled();
    void broadcastReachesEveryViewer();
    void hostControlsKeepTheStream();
    void viewerLeavingSparesTheOthers();
    void viewerChurnFreesEverything();
    void hostLeavingSendsViewersWaiting();
    void cleanupTestCase();

private:
    LiveTicket ticket(PlainClient &client);
    // Every remaining viewer receives `more` new pictures.
    void expectFramesFlow(int more);
    // `count` viewers join a few at a time, each receives pictures, and each leaves.
    void churn(int count);

    DevServerProcess m_server;
    std::unique_ptr<PlainClient> m_host;
    std::unique_ptr<PlainClient> m_anonymous;
    qint64 m_stream = 0;
    std::unique_ptr<Participant> m_broadcaster;
    std::vector<std::unique_ptr<Participant>> m_viewers;
};

void TstMeshMedia::initTestCase()
{
    MediaFramework::instance().start();
    QTRY_VERIFY_WITH_TIMEOUT(MediaFramework::instance().ready(), kWaitMs);
    QVERIFY(m_server.start());
    m_host = std::make_unique<PlainClient>(m_server.baseUrl());
    QCOMPARE(m_host->signIn(QStringLiteral("demo"), kPassword), 200);
    m_anonymous = std::make_unique<PlainClient>(m_server.baseUrl());
    const HttpAnswer started =
        m_host->postForm(QStringLiteral("/api/v1/videos/live"),
                         {{QStringLiteral("title"), QStringLiteral("Loopback rehearsal")},
                          {QStringLiteral("category"), QStringLiteral("Music")},
                          {QStringLiteral("visibility"), QStringLiteral("public")}});
    QCOMPARE(started.status, 200);
    m_stream = coerce::integer(coerce::member(coerce::member(started.json(), "video"), "id"));
    QVERIFY(m_stream > 0);
}

void TstMeshMedia::cleanupTestCase()
{
    m_viewers.clear();
    m_broadcaster.reset();
}

LiveTicket TstMeshMedia::ticket(PlainClient &client)
{
    const HttpAnswer answer =
        client.get(QStringLiteral("/api/v1/videos/v/%1/live-token").arg(m_stream));
    return LiveTicket::fromJson(answer.json());
}

void TstMeshMedia::engineSelection_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("mesh");
    QTest::newRow("mesh") << "mesh" << true;
    QTest::newRow("any other mode") << "p2p" << true;
    QTest::newRow("capital SFU") << "SFU" << true;
    QTest::newRow("exactly sfu") << "sfu" << false;
}

void TstMeshMedia::engineSelection()
{
    QFETCH(QString, mode);
    QFETCH(bool, mesh);
    LiveTicket ticket;
    ticket.mode = mode;
    const std::unique_ptr<LiveEngine> engine =
        defaultLiveEngine(ticket, QStringLiteral("ws://127.0.0.1:9"));
    QCOMPARE(qobject_cast<MeshEngine *>(engine.get()) != nullptr, mesh);
    QCOMPARE(qobject_cast<SfuEngine *>(engine.get()) != nullptr, !mesh);
    // Both engines on the same GStreamer media.
    if (mesh) {
        QVERIFY(qobject_cast<GstMeshMedia *>(qobject_cast<MeshEngine *>(engine.get())->media()));
    } else {
        QVERIFY(qobject_cast<GstMeshMedia *>(qobject_cast<SfuEngine *>(engine.get())->media()));
    }
}

void TstMeshMedia::settings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("environment");
    QTest::addColumn<bool>("synthetic");
    QTest::newRow("nothing said: the camera") << ""
                                              << "" << false;
    QTest::newRow("setting") << "synthetic"
                             << "" << true;
    QTest::newRow("setting, any case") << "Synthetic"
                                       << "" << true;
    QTest::newRow("environment") << ""
                                 << "synthetic" << true;
    QTest::newRow("environment wins over setting") << "synthetic"
                                                   << "camera" << false;
    QTest::newRow("unknown setting: the camera") << "tv"
                                                 << "" << false;
}

void TstMeshMedia::settings()
{
    QFETCH(QString, stored);
    QFETCH(QString, environment);
    QFETCH(bool, synthetic);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Preferences prefs(dir.filePath(QStringLiteral("settings.ini")));
    QCOMPARE(liveStunServer(prefs), QStringLiteral("stun:stun.l.google.com:19302"));
    QVERIFY(
        prefs.setString(QStringLiteral("live_stun_server"), QStringLiteral("stun:10.0.0.1:3478")));
    QCOMPARE(liveStunServer(prefs), QStringLiteral("stun:10.0.0.1:3478"));
    if (!stored.isEmpty()) {
        QVERIFY(prefs.setString(QStringLiteral("live_source"), stored));
    }
    const QByteArray before = qgetenv("VIDEOS_LIVE_SOURCE");
    qputenv("VIDEOS_LIVE_SOURCE", environment.toUtf8());
    const bool found = liveSyntheticSource(prefs);
    qputenv("VIDEOS_LIVE_SOURCE", before);
    QCOMPARE(found, synthetic);
}

void TstMeshMedia::iceServersForWebrtcbin_data()
{
    QTest::addColumn<QByteArray>("servers");
    QTest::addColumn<QString>("stun");
    QTest::addColumn<QStringList>("turn");
    QTest::newRow("stun as browsers write it")
        << QByteArray(R"([{"urls":"stun:stun.example.org:19302"}])")
        << "stun://stun.example.org:19302" << QStringList();
    QTest::newRow("turn over tcp keeps its transport")
        << QByteArray(
               R"([{"urls":"turn:relay.example.org:443?transport=tcp","username":"u@x","credential":"p:w/d"}])")
        << "" << QStringList{"turn://u%40x:p%3Aw%2Fd@relay.example.org:443?transport=tcp"};
    QTest::newRow("turns and a list of addresses; the first stun only")
        << QByteArray(
               R"([{"urls":["stun:a.example.org:3478","stun:b.example.org:3478"]},{"urls":["turns:relay.example.org:5349?transport=tcp","turn:relay.example.org:3478"],"username":"u","credential":"c"}])")
        << "stun://a.example.org:3478"
        << QStringList{"turns://u:c@relay.example.org:5349?transport=tcp",
                       "turn://u:c@relay.example.org:3478"};
    QTest::newRow("nothing usable")
        << QByteArray(R"([{"urls":17},{"urls":"http://x"},"stun:x"])") << "" << QStringList();
}

// The ticket's ICE servers reach webrtcbin unchanged, and webrtcbin takes every TURN
// address as written, transport included.
void TstMeshMedia::iceServersForWebrtcbin()
{
    QFETCH(QByteArray, servers);
    QFETCH(QString, stun);
    QFETCH(QStringList, turn);
    const Json configuration{{"iceServers", Json::parse(servers.toStdString())}};
    const gst::WebrtcIceServers found = gst::webrtcIceServers(configuration);
    QCOMPARE(found.stun, stun);
    QCOMPARE(found.turn, turn);
    GstElement *webrtc = gst_element_factory_make("webrtcbin", nullptr);
    QVERIFY(webrtc);
    gst_object_ref_sink(webrtc);
    for (const QString &address : found.turn) {
        gboolean added = FALSE;
        g_signal_emit_by_name(webrtc, "add-turn-server", address.toUtf8().constData(), &added);
        QVERIFY2(added, qPrintable(address));
    }
    gst_object_unref(webrtc);
}

void TstMeshMedia::junkDescriptionsAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("sdp");
    QTest::newRow("empty") << "offer"
                           << "";
    QTest::newRow("blank") << "offer"
                           << " \r\n ";
    QTest::newRow("not sdp") << "offer"
                             << "hello";
    QTest::newRow("a media line without ICE or DTLS")
        << "offer"
        << "v=0\r\nm=video 9 UDP/TLS/RTP/SAVPF 96\r\na=rtpmap:96 VP8/90000\r\n";
    QTest::newRow("neither offer nor answer") << "pranswer"
                                              << "v=0\r\n";
}

// A peer's junk is refused without a critical from GStreamer, and the viewer stays usable.
void TstMeshMedia::junkDescriptionsAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, sdp);
    GstMeshMedia media(localOptions());
    std::unique_ptr<MeshPeer> peer = media.createPeer(kLocalConfiguration, false);
    CriticalCount count;
    bool refused = false;
    try {
        testing::await(peer->answer({type, sdp}));
    } catch (const std::exception &) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(count.criticals, 0);
    peer->close();
}

// The host offers retransmission and keyframe requests for its video (a browser viewer
// asks for both), and a viewer of ours still answers such an offer.
void TstMeshMedia::lossRepairIsOffered()
{
    GstMeshMedia host(localOptions());
    GstMeshMedia viewer(localOptions());
    testing::await(host.openCapture());
    std::unique_ptr<MeshPeer> sending = host.createPeer(kLocalConfiguration, true);
    std::unique_ptr<MeshPeer> receiving = viewer.createPeer(kLocalConfiguration, false);
    const SessionDescription offer = testing::await(sending->offer());
    for (const char *line :
         {"a=rtcp-fb:96 nack\r\n", "a=rtcp-fb:96 nack pli\r\n", " rtx/90000\r\n"}) {
        QVERIFY2(offer.sdp.contains(QLatin1String(line)), qPrintable(offer.sdp));
    }
    const SessionDescription answer = testing::await(receiving->answer(offer));
    QVERIFY2(answer.sdp.contains(QLatin1String(" VP8/90000")), qPrintable(answer.sdp));
    sending->close();
    receiving->close();
    host.stopCapture();
}

// A received picture that stops coming is stalled after the media's limit; showing nothing
// is not.
void TstMeshMedia::aRemotePictureThatStopsIsStalled()
{
    GstMeshMediaOptions options = localOptions();
    options.stallMs = 200;
    GstMeshMedia media(options);
    QSignalSpy stalls(&media, &MeshMedia::remoteStalled);
    std::unique_ptr<MeshPeer> silent = media.createPeer(kLocalConfiguration, false);
    media.showRemote(silent.get());
    QTRY_COMPARE_WITH_TIMEOUT(stalls.size(), 1, kWaitMs);
    QCOMPARE(stalls.at(0).at(0).toBool(), true);
    media.clearRenderer();
    QCOMPARE(stalls.size(), 2);
    QCOMPARE(stalls.at(1).at(0).toBool(), false);
    media.showLocal(); // our own picture is never watched
    QCOMPARE(stalls.size(), 2);
    silent->close();
}

void TstMeshMedia::expectFramesFlow(int more)
{
    std::vector<int> before;
    for (const auto &viewer : m_viewers) {
        before.push_back(viewer->frames);
    }
    for (size_t i = 0; i < m_viewers.size(); ++i) {
        QTRY_VERIFY_WITH_TIMEOUT(m_viewers[i]->frames >= before[i] + more, kMediaWaitMs);
    }
}

void TstMeshMedia::broadcastReachesEveryViewer()
{
    const QString wsBase = QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port());
    const LiveTicket hostTicket = ticket(*m_host);
    QVERIFY(hostTicket.isHost());
    QCOMPARE(hostTicket.mode, QStringLiteral("mesh"));
    m_broadcaster = std::make_unique<Participant>(hostTicket, wsBase);
    MeshEngine &host = *m_broadcaster->engine;
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), LiveState::Ready, kWaitMs);
    host.goLive();
    QTRY_COMPARE_WITH_TIMEOUT(host.state(), LiveState::Broadcasting, kMediaWaitMs);
    QVERIFY(host.showsVideo());
    QVERIFY(host.mirrored()); // its own picture from the front camera
    QTRY_VERIFY_WITH_TIMEOUT(m_broadcaster->frames >= 3, kMediaWaitMs);

    for (int i = 0; i < 3; ++i) {
        const LiveTicket viewerTicket = ticket(*m_anonymous);
        QVERIFY(!viewerTicket.isHost());
        m_viewers.push_back(std::make_unique<Participant>(viewerTicket, wsBase));
    }
    for (const auto &viewer : m_viewers) {
        QTRY_COMPARE_WITH_TIMEOUT(viewer->engine->state(), LiveState::Watching, kMediaWaitMs);
        QVERIFY(viewer->engine->showsVideo());
        QVERIFY(!viewer->engine->mirrored());
    }
    QTRY_COMPARE_WITH_TIMEOUT(host.viewers(), 3, kWaitMs); // the host is none of them
    for (const auto &viewer : m_viewers) {
        QTRY_COMPARE_WITH_TIMEOUT(viewer->engine->viewers(), 3, kWaitMs);
    }
    expectFramesFlow(10);
    const VideoFrame frame = m_viewers.front()->sink.frame();
    QCOMPARE(frame.size(), QSize(640, 360));
}

// The synthetic source is one camera: switching fails and changes nothing. Muting the
// microphone renegotiates nothing: the pictures keep coming.
void TstMeshMedia::hostControlsKeepTheStream()
{
    MeshEngine &host = *m_broadcaster->engine;
    QCoro::waitFor(host.switchCamera());
    QVERIFY(host.frontCamera());
    host.toggleMic();
    QVERIFY(!host.micOn());
    expectFramesFlow(10);
    host.toggleMic();
    QVERIFY(host.micOn());
    QCOMPARE(host.state(), LiveState::Broadcasting);
    for (const auto &viewer : m_viewers) {
        QCOMPARE(viewer->engine->state(), LiveState::Watching);
    }
}

void TstMeshMedia::viewerLeavingSparesTheOthers()
{
    QCOMPARE(m_viewers.size(), size_t(3));
    m_viewers.front()->engine->close();
    m_viewers.erase(m_viewers.begin());
    // One more leaves while the host's offer to it is still on its way: the late answers of
    // both stacks go nowhere.
    const QString wsBase = QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port());
    auto hasty = std::make_unique<Participant>(ticket(*m_anonymous), wsBase);
    QTRY_COMPARE_WITH_TIMEOUT(hasty->engine->state(), LiveState::Waiting, kWaitMs);
    hasty.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_broadcaster->engine->viewers(), 2, kWaitMs);
    expectFramesFlow(20);
    for (const auto &viewer : m_viewers) {
        QCOMPARE(viewer->engine->state(), LiveState::Watching);
    }
    QCOMPARE(m_broadcaster->engine->state(), LiveState::Broadcasting);
}

void TstMeshMedia::churn(int count)
{
    const QString wsBase = QStringLiteral("ws://127.0.0.1:%1").arg(m_server.port());
    MeshEngine &host = *m_broadcaster->engine;
    const int watching = int(m_viewers.size()); // the viewers that stay; the host is not one
    for (int joined = 0; joined < count; joined += kChurnAtOnce) {
        std::vector<std::unique_ptr<Participant>> audience;
        for (int i = 0; i < std::min(kChurnAtOnce, count - joined); ++i) {
            audience.push_back(std::make_unique<Participant>(ticket(*m_anonymous), wsBase));
        }
        for (const auto &viewer : audience) {
            QTRY_VERIFY_WITH_TIMEOUT(viewer->frames > 0, kMediaWaitMs);
        }
        audience.clear();
        QTRY_COMPARE_WITH_TIMEOUT(host.viewers(), watching, kWaitMs);
    }
}

// Viewers that come and go leave nothing behind on either side of their peer connections:
// after 100 of them the process holds the handles and threads it held before.
void TstMeshMedia::viewerChurnFreesEverything()
{
    churn(kChurnAtOnce); // what is made once per run is made now
    if (QTest::currentTestFailed()) {
        return;
    }
    const livepeer::ProcessFigures before = livepeer::processFigures();
    QVERIFY(before.valid());
    churn(kChurnViewers);
    if (QTest::currentTestFailed()) {
        return;
    }
    livepeer::ProcessFigures after;
    QTRY_VERIFY2_WITH_TIMEOUT(
        (after = livepeer::processFigures(), after.files <= before.files + kChurnSlack &&
                                                 after.threads <= before.threads + kChurnSlack),
        qPrintable(QStringLiteral("%1 files and %2 threads before, %3 and %4 after")
                       .arg(before.files)
                       .arg(before.threads)
                       .arg(after.files)
                       .arg(after.threads)),
        kWaitMs);
    expectFramesFlow(10);
}

void TstMeshMedia::hostLeavingSendsViewersWaiting()
{
    QVERIFY(!m_viewers.empty());
    m_broadcaster->engine->close();
    for (const auto &viewer : m_viewers) {
        QTRY_COMPARE_WITH_TIMEOUT(viewer->engine->state(), LiveState::Waiting, kWaitMs);
        QCOMPARE(viewer->engine->message(),
                 QStringLiteral("The host stepped away — waiting for them to come back…"));
        QVERIFY(!viewer->engine->showsVideo());
    }
    m_broadcaster.reset();
}

QTEST_MAIN(TstMeshMedia)
#include "tst_mesh_media.moc"
