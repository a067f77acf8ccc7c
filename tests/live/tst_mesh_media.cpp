// The mesh engine on real media: GStreamer's WebRTC stack between a host and viewers of
// ours, signalled through the local suite server (its own process), all on loopback.
#include "devserver_process.h"
#include "waits.h"

#include "api/coerce.h"
#include "live/gst_mesh_media.h"
#include "live/live_engines.h"
#include "live/live_settings.h"
#include "live/mesh_engine.h"
#include "live/sfu_engine.h"
#include "media/media_framework.h"
#include "media/video_sink.h"
#include "store/preferences.h"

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
    void broadcastReachesEveryViewer();
    void hostControlsKeepTheStream();
    void viewerLeavingSparesTheOthers();
    void hostLeavingSendsViewersWaiting();
    void cleanupTestCase();

private:
    LiveTicket ticket(PlainClient &client);
    // Every remaining viewer receives `more` new pictures.
    void expectFramesFlow(int more);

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
