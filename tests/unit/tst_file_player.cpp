// The file player's rules against a scripted media: where it starts, when it reports,
// how it reconnects.
#include "media/file_player.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

using videos::FilePlayer;
using videos::MediaInstance;
using videos::MediaValue;

namespace {

// A media whose opening and value the test decides.
class FakeMedia : public MediaInstance
{
    Q_OBJECT
public:
    void initialize() override { ++initializeCalls; }
    void play() override { state.playing = true; }
    void pause() override { state.playing = false; }
    // Each requested position is recorded, and the state moves to it so that a later value()
    // reports it.
    void seek(qint64 positionMs) override
    {
        seeks.append(positionMs);
        state.position = positionMs;
    }
    void setVolume(double volume) override { state.volume = volume; }
    // The rate is only recorded and the state is left unchanged, so rates is the one trace of
    // every rate the player passed on.
    void setRate(double rate) override { rates.append(rate); }
    void setVideoSink(videos::VideoSink *) override {}
    MediaValue value() const override { return state; }

    // The duration is set before opened() is emitted; the tests read the player's status straight
    // after this call.
    void open(qint64 durationMs)
    {
        state.duration = durationMs;
        Q_EMIT opened();
    }
    // Changing the position this way is how the player learns of new state; muted() is checked
    // only after a moveTo, once the player has read the preset volume.
    void moveTo(qint64 positionMs)
    {
        state.position = positionMs;
        Q_EMIT changed();
    }
    // A non-empty error followed by changed() is what a ready player takes as a broken stream.
    void breakDown()
    {
        state.error = QStringLiteral("stream ended early");
        Q_EMIT changed();
    }

    // Public so that tests can preset volume, aspect ratio or position, with or without emitting a
    // signal.
    MediaValue state;
    int initializeCalls = 0;
    QList<qint64> seeks;
    QList<double> rates;
};

// A player on fake media; every instance it makes is kept for the test to drive.
struct Fixture
{
    FilePlayer player;
    // QPointer makes an instance the player has destroyed read as null, not dangling, which is how
    // the tests see that the old media was released.
    QList<QPointer<FakeMedia>> made;

    // resume is in whole seconds (a seek to resume * 1000 ms is expected); reporting false turns
    // progress reports off.
    explicit Fixture(qint64 resume = 0, bool reporting = true)
    {
        // The factory runs for every opening, including a silent reconnect and a retry, so the
        // size of made counts the openings.
        player.setMediaFactory([this](const QUrl &) {
            auto media = std::make_unique<FakeMedia>();
            made.append(media.get());
            return std::unique_ptr<MediaInstance>(std::move(media));
        });
        // start() makes the first media at once, so current() is non-null as soon as the fixture
        // exists.
        player.setSource(QUrl(QStringLiteral("http://127.0.0.1:1/media/a.mp4")));
        player.setResume(resume);
        player.setReportProgress(reporting);
        player.start();
    }
    // The last instance made is the live one; earlier entries may already be null.
    FakeMedia *current() const { return made.isEmpty() ? nullptr : made.last().data(); }
};

} // namespace

class TstFilePlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstOpeningResume_data();
    void firstOpeningResume();
    void reopeningSeeksWheneverPositive_data();
    void reopeningSeeksWheneverPositive();
    void reportsOnlyNewWholeSeconds();
    void noReportsWithoutCallbackOrBeforeReady();
    void reconnectsOnceThenDrops();
    void tryAgainKeepsRetries();
    void openingFailures();
    void unusableUrlFails_data();
    void unusableUrlFails();
    void muteGoesToZeroAndBackToOne_data();
    void muteGoesToZeroAndBackToOne();
    void aspectFallsBackTo16by9_data();
    void aspectFallsBackTo16by9();
    void rateIsClampedAndKeptAcrossReconnect();
};

void TstFilePlayer::firstOpeningResume_data()
{
    QTest::addColumn<qint64>("resume");
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<bool>("seeks");
    // These rows show that the first opening seeks only when resume is above 5 and below the
    // duration in whole seconds minus 5; 20900 ms counts as 20 s, so 15 is not below 15 and
    // playback starts from 0.
    QTest::newRow("no resume point") << qint64(0) << qint64(20000) << false;
    QTest::newRow("5 s is the start") << qint64(5) << qint64(20000) << false;
    QTest::newRow("6 of 20 s") << qint64(6) << qint64(20000) << true;
    QTest::newRow("14 of 20 s") << qint64(14) << qint64(20000) << true;
    QTest::newRow("15 of 20 s is the end") << qint64(15) << qint64(20000) << false;
    QTest::newRow("15 of 20.9 s (whole seconds)") << qint64(15) << qint64(20900) << false;
    QTest::newRow("past the end") << qint64(40) << qint64(20000) << false;
    // A zero duration counts as unknown, and no seek is made even for a resume point that would
    // otherwise be used.
    QTest::newRow("unknown duration") << qint64(6) << qint64(0) << false;
    QTest::newRow("negative") << qint64(-8) << qint64(20000) << false;
}

void TstFilePlayer::firstOpeningResume()
{
    QFETCH(qint64, resume);
    QFETCH(qint64, durationMs);
    QFETCH(bool, seeks);
    Fixture f(resume);
    QCOMPARE(f.player.status(), FilePlayer::Status::Opening);
    f.current()->open(durationMs);
    QCOMPARE(f.player.status(), FilePlayer::Status::Ready);
    QVERIFY(f.current()->state.playing);
    // Seeks are in milliseconds: a resume point of 6 seeks to 6000.
    QCOMPARE(f.current()->seeks, seeks ? QList<qint64>{resume * 1000} : QList<qint64>{});
}

void TstFilePlayer::reopeningSeeksWheneverPositive_data()
{
    QTest::addColumn<qint64>("brokeAtMs");
    QTest::addColumn<QList<qint64>>("seeks");
    // A reopening seeks to the broken position cut down to a whole second whenever that is above
    // 0, even where a first opening would not: 3400 gives 3000, 19500 gives 19000, and 800 gives
    // 0, so no seek.
    QTest::newRow("3 s (inside the first five)") << qint64(3400) << QList<qint64>{3000};
    QTest::newRow("near the end") << qint64(19500) << QList<qint64>{19000};
    QTest::newRow("under a second") << qint64(800) << QList<qint64>{};
}

void TstFilePlayer::reopeningSeeksWheneverPositive()
{
    QFETCH(qint64, brokeAtMs);
    QFETCH(QList<qint64>, seeks);
    Fixture f;
    f.current()->open(20000);
    f.current()->moveTo(brokeAtMs);
    f.current()->breakDown();
    QCOMPARE(f.made.size(), 2);
    QVERIFY(f.made.first().isNull()); // released before the new one opens
    QCOMPARE(f.player.status(), FilePlayer::Status::Opening);
    f.current()->open(20000);
    QCOMPARE(f.player.status(), FilePlayer::Status::Ready);
    QCOMPARE(f.current()->seeks, seeks);
}

void TstFilePlayer::reportsOnlyNewWholeSeconds()
{
    Fixture f;
    QSignalSpy reports(&f.player, &FilePlayer::progressReported);
    f.current()->open(120000);
    const auto tickAt = [&](qint64 positionMs) {
        f.current()->moveTo(positionMs);
        f.player.save();
    };
    // Nothing is reported before the position moves past second 0, and a report is emitted only
    // when the whole second changes.
    tickAt(0);     // position 0: nothing
    tickAt(400);   // still second 0
    tickAt(10900); // 10
    tickAt(10100); // the same whole second
    // Pausing does not stop save(); the paused ticks all fall in second 10, which was already
    // reported, so they emit nothing.
    f.player.pause();
    for (int i = 0; i < 6; ++i) {
        tickAt(10500); // paused for a minute
    }
    tickAt(21000); // 21
    tickAt(31999); // 31
    f.current()->moveTo(35000);
    // close() reports the position cut down to whole seconds, 35000 ms giving 35, and a save()
    // after it emits nothing.
    f.player.close(); // a last report on close
    f.player.save();  // and none after it
    QList<qint64> seen;
    for (const auto &call : reports) {
        seen.append(call.at(0).toLongLong());
    }
    // Reports are whole seconds rounded down: 10900 gives 10 and 31999 gives 31.
    QCOMPARE(seen, (QList<qint64>{10, 21, 31, 35}));
    QCOMPARE(f.player.lastReported(), qint64(35));
}

void TstFilePlayer::noReportsWithoutCallbackOrBeforeReady()
{
    // With reporting off, neither save() nor close() emits a report.
    Fixture signedOut(0, false);
    QSignalSpy none(&signedOut.player, &FilePlayer::progressReported);
    signedOut.current()->open(60000);
    signedOut.current()->moveTo(12000);
    signedOut.player.save();
    signedOut.player.close();
    QCOMPARE(none.count(), 0);

    Fixture opening(30);
    QSignalSpy early(&opening.player, &FilePlayer::progressReported);
    // The position is set without changed(), and the media was never opened, so the player is
    // still Opening and save() must stay silent.
    opening.current()->state.position = 12000; // not opened yet
    opening.player.save();
    QCOMPARE(early.count(), 0);
}

void TstFilePlayer::reconnectsOnceThenDrops()
{
    Fixture f;
    f.current()->open(60000);
    f.current()->moveTo(20000);
    f.current()->breakDown();
    // retries counts silent reconnects; the first broken stream uses the one allowed.
    QCOMPARE(f.player.retries(), 1);
    QCOMPARE(f.made.size(), 2);
    f.current()->open(60000);
    QCOMPARE(f.player.status(), FilePlayer::Status::Ready);
    QCOMPARE(f.current()->seeks, QList<qint64>{20000});
    f.current()->moveTo(30000);
    f.current()->breakDown();
    QCOMPARE(f.player.status(), FilePlayer::Status::Dropped);
    // A second break after the reconnect goes to Dropped without making another media instance.
    QCOMPARE(f.made.size(), 2); // no second silent reconnect
    // Errors while dropped change nothing.
    f.current()->breakDown();
    QCOMPARE(f.made.size(), 2);
}

void TstFilePlayer::tryAgainKeepsRetries()
{
    Fixture f;
    f.current()->open(60000);
    f.current()->moveTo(8000);
    f.current()->breakDown(); // silent reconnect
    // An error while the reconnect is still opening is ignored; no third instance is made.
    f.current()->breakDown(); // still opening: not an error of a ready player
    QCOMPARE(f.made.size(), 2);
    f.current()->open(60000);
    f.current()->moveTo(9000);
    f.current()->breakDown(); // dropped
    QCOMPARE(f.player.status(), FilePlayer::Status::Dropped);

    // retry() from Dropped opens a new instance and seeks to the last position, but leaves retries
    // at 1, so the next break drops at once.
    f.player.retry(); // "Try again"
    QCOMPARE(f.player.status(), FilePlayer::Status::Opening);
    QCOMPARE(f.made.size(), 3);
    f.current()->open(60000);
    QCOMPARE(f.current()->seeks, QList<qint64>{9000});
    QCOMPARE(f.player.status(), FilePlayer::Status::Ready);
    QCOMPARE(f.player.retries(), 1);
    f.current()->breakDown(); // straight to the overlay again
    QCOMPARE(f.player.status(), FilePlayer::Status::Dropped);
    QCOMPARE(f.made.size(), 3);
}

void TstFilePlayer::openingFailures()
{
    Fixture first;
    // A failure on the very first opening is final: the status becomes Failed, the media is
    // released, and a later retry() does nothing.
    Q_EMIT first.current()->openFailed(QStringLiteral("not a video"));
    QCOMPARE(first.player.status(), FilePlayer::Status::Failed);
    QVERIFY(first.made.first().isNull());
    first.player.retry(); // final for this player
    QCOMPARE(first.player.status(), FilePlayer::Status::Failed);
    QCOMPARE(first.made.size(), 1);

    Fixture reopening;
    reopening.current()->open(60000);
    reopening.current()->breakDown();
    // A failure while reconnecting ends in Dropped, not Failed, so retry() can still make a third
    // instance.
    Q_EMIT reopening.current()->openFailed(QStringLiteral("host unreachable"));
    QCOMPARE(reopening.player.status(), FilePlayer::Status::Dropped);
    reopening.player.retry();
    QCOMPARE(reopening.made.size(), 3);
}

void TstFilePlayer::unusableUrlFails_data()
{
    QTest::addColumn<QString>("url");
    // An empty URL, one without a host, another scheme and unparsable text must each fail before
    // any media is made.
    QTest::newRow("empty") << QString();
    QTest::newRow("no host") << QStringLiteral("http://");
    QTest::newRow("another scheme") << QStringLiteral("javascript:alert(1)");
    QTest::newRow("not a URL") << QStringLiteral("::: not a url :::");
}

void TstFilePlayer::unusableUrlFails()
{
    QFETCH(QString, url);
    FilePlayer player;
    int made = 0;
    player.setMediaFactory([&](const QUrl &) {
        ++made;
        return std::unique_ptr<MediaInstance>(new FakeMedia);
    });
    player.setSource(QUrl(url));
    player.start();
    // The status is Failed right after start() and the factory was never called.
    QCOMPARE(player.status(), FilePlayer::Status::Failed);
    QCOMPARE(made, 0);
}

void TstFilePlayer::muteGoesToZeroAndBackToOne_data()
{
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<double>("after");
    // toggleMute sets the volume to 0 unless it is already 0, in which case it sets it to 1; NaN
    // compares unequal to 0, so it counts as not muted and goes to 0.
    QTest::newRow("full") << 1.0 << false << 0.0;
    QTest::newRow("half") << 0.5 << false << 0.0;
    QTest::newRow("muted goes to 1, not back to before") << 0.0 << true << 1.0;
    QTest::newRow("not a number counts as not 0")
        << std::numeric_limits<double>::quiet_NaN() << false << 0.0;
}

void TstFilePlayer::muteGoesToZeroAndBackToOne()
{
    QFETCH(double, volume);
    QFETCH(bool, muted);
    QFETCH(double, after);
    Fixture f;
    f.current()->open(60000);
    f.current()->state.volume = volume;
    f.current()->moveTo(1000);
    QCOMPARE(f.player.muted(), muted);
    f.player.toggleMute();
    // toggleMute reaches the media through setVolume, which FakeMedia stores in state.volume.
    QCOMPARE(f.current()->state.volume, after);
}

void TstFilePlayer::aspectFallsBackTo16by9_data()
{
    QTest::addColumn<double>("reported");
    QTest::addColumn<double>("shown");
    QTest::newRow("4:3") << 4.0 / 3.0 << 4.0 / 3.0;
    // A reported ratio is used only when it is finite and above 0; zero, negative, NaN and
    // infinity all fall back to 16/9.
    QTest::newRow("zero") << 0.0 << 16.0 / 9.0;
    QTest::newRow("negative") << -1.0 << 16.0 / 9.0;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 16.0 / 9.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 16.0 / 9.0;
}

void TstFilePlayer::aspectFallsBackTo16by9()
{
    QFETCH(double, reported);
    QFETCH(double, shown);
    Fixture f;
    // Set before open() so that the first value() the player reads after opened() already carries
    // it.
    f.current()->state.aspectRatio = reported;
    f.current()->open(60000);
    QCOMPARE(f.player.aspectRatio(), shown);
}

void TstFilePlayer::rateIsClampedAndKeptAcrossReconnect()
{
    Fixture f;
    f.current()->open(60000);
    f.player.setPlaybackRate(1.5);
    // The rate is clamped to the range 0.5 to 2.0, with 8 giving 2.0 and 0.1 giving 0.5, and each
    // clamped value is passed on to the media.
    f.player.setPlaybackRate(8);
    QCOMPARE(f.player.playbackRate(), 2.0);
    f.player.setPlaybackRate(0.1);
    QCOMPARE(f.player.playbackRate(), 0.5);
    QCOMPARE(f.current()->rates, (QList<double>{1.5, 2.0, 0.5}));
    f.current()->breakDown();
    f.current()->open(60000);
    // The new instance receives only the current rate, 0.5, when it opens; the earlier rates went
    // to the released instance.
    QCOMPARE(f.current()->rates, QList<double>{0.5});
}

QTEST_GUILESS_MAIN(TstFilePlayer)
#include "tst_file_player.moc"
