// A viewer's picture that stops: what the engine says over it, the one request for a new
// connection, and the failure when nothing comes back.
#include "live/stream_watchdog.h"

#include "fake_live_engine.h"
#include "fake_mesh_media.h"
#include "waits.h"

#include <QTest>

using namespace videos;
using testing::FakeLiveEngine;
using testing::FakeMedia;

namespace {

const QString kStalled = QStringLiteral("The picture stopped. Reconnecting…");
constexpr int kShortGiveUpMs = 200;

LiveTicket viewerTicket()
{
    return LiveTicket::fromJson(Json{{"mode", "mesh"}, {"role", "viewer"}});
}

} // namespace

class TstStreamWatchdog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        engine = std::make_unique<FakeLiveEngine>(viewerTicket());
        media = std::make_unique<FakeMedia>(std::make_shared<FakeMedia::Record>());
        reconnects = 0;
        watchdog = std::make_unique<StreamWatchdog>(
            engine.get(), media.get(), [this] { ++reconnects; }, kShortGiveUpMs);
    }
    void cleanup()
    {
        watchdog.reset();
        engine.reset();
    }
    void picturesComingBackClearTheMessage();
    void nothingComingBackFails();
    void onlyAWatchingViewerIsTold_data();
    void onlyAWatchingViewerIsTold();

private:
    std::unique_ptr<FakeLiveEngine> engine;
    std::unique_ptr<FakeMedia> media;
    std::unique_ptr<StreamWatchdog> watchdog;
    int reconnects = 0;
};

void TstStreamWatchdog::picturesComingBackClearTheMessage()
{
    engine->set(LiveState::Watching, QString());
    Q_EMIT media->remoteStalled(true);
    QCOMPARE(engine->state(), LiveState::Watching); // the frozen picture stays
    QCOMPARE(engine->message(), kStalled);
    QCOMPARE(reconnects, 1);
    Q_EMIT media->remoteStalled(false);
    QCOMPARE(engine->message(), QString());
    // The give-up time passes with pictures coming: the viewer keeps watching (a wait that
    // can only make this pass wrongly, never fail wrongly).
    QTest::qWait(kShortGiveUpMs * 3);
    QCOMPARE(engine->state(), LiveState::Watching);
    QCOMPARE(engine->message(), QString());
}

void TstStreamWatchdog::nothingComingBackFails()
{
    engine->set(LiveState::Watching, QString());
    Q_EMIT media->remoteStalled(true);
    QTRY_COMPARE_WITH_TIMEOUT(engine->state(), LiveState::Failed, testing::kWaitMs);
    QCOMPARE(engine->message(), QStringLiteral("The connection to the live stream dropped."));
    QCOMPARE(reconnects, 1);
}

void TstStreamWatchdog::onlyAWatchingViewerIsTold_data()
{
    QTest::addColumn<LiveState>("state");
    QTest::addColumn<QString>("message");
    QTest::newRow("waiting") << LiveState::Waiting
                             << QStringLiteral("Waiting for the host to start…");
    QTest::newRow("failed") << LiveState::Failed
                            << QStringLiteral("Could not reach the live server.");
    QTest::newRow("ended") << LiveState::Ended << QStringLiteral("This live stream has ended.");
}

// A stall heard in any other state changes nothing; nor does the give-up time once the
// viewer has moved on (the host stepped away while the picture was frozen).
void TstStreamWatchdog::onlyAWatchingViewerIsTold()
{
    QFETCH(LiveState, state);
    QFETCH(QString, message);
    engine->set(state, message);
    Q_EMIT media->remoteStalled(true);
    QCOMPARE(engine->state(), state);
    QCOMPARE(engine->message(), message);
    QCOMPARE(reconnects, 0);

    engine->set(LiveState::Watching, QString());
    Q_EMIT media->remoteStalled(true);
    engine->set(state, message);
    QTest::qWait(kShortGiveUpMs * 3);
    QCOMPARE(engine->state(), state);
    QCOMPARE(engine->message(), message);
}

QTEST_MAIN(TstStreamWatchdog)
#include "tst_stream_watchdog.moc"
