// The file player on GStreamer against the local suite server's real media: it opens,
// frames reach the video sink, seeks land, and its reports become the server's resume.
#include "api/api.h"
#include "app/videos_app.h"
#include "components/now_playing.h"
#include "devserver_process.h"
#include "media/file_player.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using testing::DevServerProcess;
using testing::PlainClient;
using videos::FilePlayer;
using videos::Json;
using videos::NowPlaying;
using videos::VideoFrame;
using videos::VideoSink;

// Test fixture that starts the suite server once, signs the demo user in twice (through a plain
// client and through the app's shared Api), and picks the one uploaded video whose playback
// progress the main test reports.
class TstPlayerPlayback : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playsSeeksAndReports_data();
    void playsSeeksAndReports();
    void missingFileFallsBack();
    void framesAfterTheViewIsGone();

private:
    qint64 resumeOf(qint64 id);

    // Suite server process; every media URL in the tests is built from its base URL.
    DevServerProcess m_server;
    // Client signed in as demo. It reads the feed and the server-side resume value without going
    // through the app's Api, so reports can be checked from outside.
    std::unique_ptr<PlainClient> m_demo;
    // Id of the first home-feed card with src "up" and an empty embed. It stays 0 if none is
    // found, and initTestCase then fails.
    qint64 m_videoId = 0;
};

void TstPlayerPlayback::initTestCase()
{
    QVERIFY(m_server.start());
    // The shared Api is made on first use, from this address.
    qputenv("VIDEOS_SERVER_URL", m_server.baseUrl().toUtf8());
    m_demo = std::make_unique<PlainClient>(m_server.baseUrl());
    QCOMPARE(m_demo->signIn(QStringLiteral("demo"), QStringLiteral("demo-password")), 200);
    // The cookie is "name=value", split at the first '='. For example, "sid=abc" gives the cookie
    // name "sid" and the token "abc". The shared Api then sends the same session as the demo
    // client.
    const QByteArray cookie = m_demo->cookie();
    const qsizetype eq = cookie.indexOf('=');
    videos::Api *api = videos::VideosApp::instance().api();
    // Checks that the shared Api was built from the address set above. An Api made earlier with
    // another address would send the session to the wrong server.
    QCOMPARE(api->baseUrl(), m_server.baseUrl());
    api->cookieName = QString::fromUtf8(cookie.left(eq));
    api->token = QString::fromUtf8(cookie.mid(eq + 1));

    const Json feed = m_demo->get(QStringLiteral("/api/v1/videos/feed?tab=home")).json();
    for (const Json &card : feed["items"]) {
        // Only an uploaded card with no embed is taken, since the player test plays the file
        // itself.
        if (card["src"] == Json("up") && card["embed"] == Json("")) {
            m_videoId = card["id"].get<qint64>();
            break;
        }
    }
    QVERIFY(m_videoId > 0);
}

// Reads the video's detail through the demo client and returns its resume in seconds. A missing or
// non-integer field gives -1, which can never equal a reported second in the range checked below.
qint64 TstPlayerPlayback::resumeOf(qint64 id)
{
    const Json detail = m_demo->get(QStringLiteral("/api/v1/videos/v/%1?src=up").arg(id)).json();
    return detail["resume"].is_number_integer() ? detail["resume"].get<qint64>() : -1;
}

// Both files are expected to run about 22 s at 640×360. The second row starts playback at 8 s.
void TstPlayerPlayback::playsSeeksAndReports_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("resume");
    QTest::newRow("H.264/AAC mp4") << QStringLiteral("/media/demo-ball.mp4") << qint64(0);
    QTest::newRow("VP8/Opus WebM, resumed at 8 s")
        << QStringLiteral("/media/demo-circular.webm") << qint64(8);
}

void TstPlayerPlayback::playsSeeksAndReports()
{
    QFETCH(QString, path);
    QFETCH(qint64, resume);
    // Declared before the view, so the sink is destroyed after it (locals are destroyed in reverse
    // order).
    VideoSink sink;
    QSignalSpy frames(&sink, &VideoSink::frameChanged);
    // The app's players come from the run's one owner, which sends their reports.
    QObject view;
    // A QPointer reads as null once the player is deleted, instead of dangling. With
    // reportProgress set, the player emits progressReported.
    QPointer<FilePlayer> player = NowPlaying::instance().open(
        &view, {{QStringLiteral("source"), QUrl(m_server.baseUrl() + path)},
                {QStringLiteral("videoId"), m_videoId},
                {QStringLiteral("videoSrc"), QStringLiteral("up")},
                {QStringLiteral("resume"), resume},
                {QStringLiteral("reportProgress"), true}});
    QVERIFY(player);
    // The spy is made before the player is ready, so every report from here on is counted.
    QSignalSpy reports(player.data(), &FilePlayer::progressReported);
    NowPlaying::instance().attachSink(&view, &sink);

    QTRY_COMPARE_WITH_TIMEOUT(player->status(), FilePlayer::Status::Ready, testing::kWaitMs);
    // Duration is in milliseconds and must lie within 1.5 s of 22 s.
    QVERIFY(qAbs(player->duration() - 22000) < 1500);
    QVERIFY(player->playing());
    // Ten frames show that decoding keeps going, not just a single first frame.
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 10, testing::kWaitMs);
    const VideoFrame frame = sink.frame();
    QCOMPARE(frame.size(), QSize(640, 360));
    QVERIFY(qAbs(player->aspectRatio() - 16.0 / 9.0) < 0.01);
    // Resume is in seconds and position in milliseconds. For example, resume 8 requires a position
    // of at least 7500.
    if (resume > 0) {
        QVERIFY2(player->position() >= resume * 1000 - 500,
                 qPrintable(QString::number(player->position())));
    }

    // Twice the speed: the clock runs ahead of the wall clock over a second and a half. A
    // busy machine may apply the rate late, so a window that falls short is measured again.
    player->setPlaybackRate(2.0);
    qint64 fastFrom = player->position();
    QElapsedTimer wall;
    wall.start();
    QString lastWindow;
    // Polled repeatedly. Each check after 1.5 s of wall time passes if the media clock moved more
    // than 1.4 times the wall time; for example, 1600 ms of wall time needs over 2240 ms of media.
    // A short window restarts from the current position, so a late rate change only costs one
    // window.
    const auto ranAhead = [&] {
        if (wall.elapsed() < 1500) {
            return false;
        }
        const qint64 ran = player->position() - fastFrom;
        lastWindow = QStringLiteral("%1 ms in %2 ms").arg(ran).arg(wall.elapsed());
        if (ran > 1.4 * wall.elapsed()) {
            return true;
        }
        fastFrom = player->position();
        wall.restart();
        return false;
    };
    // lastWindow holds the final attempt, so a timeout reports what was last measured.
    QTRY_VERIFY2_WITH_TIMEOUT(ranAhead(), qPrintable(lastWindow), testing::kWaitMs);
    player->setPlaybackRate(1.0);

    player->seek(15000);
    // Allows half a second before 15 s and three after, since playback keeps running while the
    // poll waits.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 14500 && player->position() <= 18000,
                             testing::kWaitMs);
    // Counted after the seek has landed, so the next wait shows frames still arriving from the new
    // position.
    const int framesBeforeWait = frames.count();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() > framesBeforeWait + 5,
                             testing::kWaitMs); // still playing
    QVERIFY(player->bufferedEnd() >= player->position());

    player->save();
    // Checked at once, with no wait, so save must emit its report synchronously. The value is in
    // seconds: 14–20 covers a position of 14.5–18 s.
    QCOMPARE(reports.count(), 1);
    const qint64 reported = reports.at(0).at(0).toLongLong();
    QVERIFY(reported >= 14 && reported <= 20);
    NowPlaying::instance().closePlayer(); // one more report when the second moved on
    const qint64 last = reports.last().at(0).toLongLong();
    // The server's resume is polled until it equals whichever report came last, whether from save
    // or from close.
    QTRY_COMPARE_WITH_TIMEOUT(resumeOf(m_videoId), last, testing::kWaitMs);
}

// A bare player, outside NowPlaying, given a URL that does not exist, must end in Failed.
void TstPlayerPlayback::missingFileFallsBack()
{
    FilePlayer player;
    player.setSource(QUrl(m_server.baseUrl() + QStringLiteral("/media/no-such-file.mp4")));
    player.start();
    QTRY_COMPARE_WITH_TIMEOUT(player.status(), FilePlayer::Status::Failed, testing::kWaitMs);
}

// The view goes while frames keep coming: they are dropped, and a new view gets the last
// one at once.
void TstPlayerPlayback::framesAfterTheViewIsGone()
{
    FilePlayer player;
    auto sink = std::make_unique<VideoSink>();
    QSignalSpy frames(sink.get(), &VideoSink::frameChanged);
    player.setVideoSink(sink.get());
    player.setSource(QUrl(m_server.baseUrl() + QStringLiteral("/media/demo-ball.mp4")));
    player.start();
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 3, testing::kWaitMs);
    // Destroys the sink while the player runs. Position advancing by more than a second afterwards
    // shows that playback went on, and the status must still be Ready.
    sink.reset();
    const qint64 goneAt = player.position();
    QTRY_VERIFY_WITH_TIMEOUT(player.position() > goneAt + 1000, testing::kWaitMs);
    QCOMPARE(player.status(), FilePlayer::Status::Ready);

    VideoSink next;
    player.setVideoSink(&next);
    // Checked without waiting, so attaching a sink must hand over the last frame at once.
    QVERIFY(next.frame().isValid());
    QCOMPARE(next.frame().size(), QSize(640, 360));
}

QTEST_MAIN(TstPlayerPlayback)
#include "tst_player_playback.moc"
