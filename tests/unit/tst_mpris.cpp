// The media controls on a private session bus (the test runs under dbus-run-session): a client
// on its own connection reads the properties, calls the methods and listens to the signals the
// way a desktop's media widget does.
#include "platform/media_controls.h"
#include "platform/mpris_service.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <functional>
#include <limits>

using namespace videos;

namespace {

// The bus name the first published instance owns. secondInstance shows that a later instance gets
// ".instance<pid>" appended instead.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.videos");
// The object path that every call and both signal matches use, for the root and the player
// interface alike.
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// Implements the target with plain public fields that the getters return and that tests set
// directly. Each command appends a text to `calls`, so a test can compare what the service
// forwarded, and in what order. Setting a field emits nothing: a test must emit trackChanged or
// stateChanged itself when the service should notice.
class FakeTarget : public MediaControlsTarget
{
    Q_OBJECT
public:
    bool trackLoaded = false;
    MediaTrack current;
    State playState = State::Stopped;
    qint64 position = 0;
    double level = 0.5;
    bool nextAvailable = false;
    // Command names in order. seekTo carries its argument in milliseconds, e.g. "seekTo 15000",
    // and setVolume carries the double as QString::arg formats it.
    QStringList calls;
    // Run inside stop() after the call is recorded. stopThatEndsThePlayer uses it to destroy the
    // service from within its own Stop handling.
    std::function<void()> onStop;

    bool hasTrack() const override { return trackLoaded; }
    MediaTrack track() const override { return current; }
    State state() const override { return playState; }
    qint64 positionMs() const override { return position; }
    double volume() const override { return level; }
    bool canGoNext() const override { return nextAvailable; }

    void play() override { calls << QStringLiteral("play"); }
    void pause() override { calls << QStringLiteral("pause"); }
    void stop() override
    {
        calls << QStringLiteral("stop");
        if (onStop) {
            onStop();
        }
    }
    void seekTo(qint64 positionMs) override
    {
        calls << QStringLiteral("seekTo %1").arg(positionMs);
    }
    // QString::arg(double) uses the shortest form, so 1.0 prints as "setVolume 1" and 0.25 as
    // "setVolume 0.25". The volume rows depend on this text.
    void setVolume(double volume) override { calls << QStringLiteral("setVolume %1").arg(volume); }
    void next() override { calls << QStringLiteral("next"); }
    void raise() override { calls << QStringLiteral("raise"); }

    // Sets the fields only and emits no signal. lengthMs is in milliseconds, and 0 stands for a
    // length not yet known.
    void load(qint64 id, qint64 lengthMs)
    {
        trackLoaded = true;
        current = MediaTrack{id, QStringLiteral("Night train"), QStringLiteral("Rail films"),
                             QUrl(QStringLiteral("https://img.example/42.jpg")), lengthMs};
    }
};

// What arrives on the client's connection: PropertiesChanged and Seeked, in order.
class SignalLog : public QObject
{
    Q_OBJECT
public:
    // Kept in arrival order. Tests clear the list, then index it by the position of each expected
    // signal.
    QList<QDBusMessage> messages;

public Q_SLOTS:
    void record(const QDBusMessage &message) { messages << message; }
};

// Properties.Get wraps every value in a variant. A dict such as Metadata arrives as an undecoded
// QDBusArgument with signature a{sv}, so it is turned into a QVariantMap here for toMap(). Any
// other value is returned as it came.
QVariant unwrap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>()) {
        const QDBusArgument argument = value.value<QDBusArgument>();
        if (argument.currentSignature() == QLatin1String("a{sv}")) {
            return qdbus_cast<QVariantMap>(argument);
        }
    }
    return value;
}

// PropertiesChanged carries (interface name, changed dict, invalidated names). Argument 1 is the
// dict, decoded into a map keyed by property name.
QVariantMap changedProperties(const QDBusMessage &message)
{
    return qdbus_cast<QVariantMap>(message.arguments().value(1).value<QDBusArgument>());
}

} // namespace

// Every test function shares one service, published for m_target in initTestCase, and it lives
// until the test object is destroyed. init() puts the target back to its defaults before each
// function. Calls go out on a separate named client connection, so they pass through the bus
// daemon as an outside widget's would.
class TstMpris : public QObject
{
    Q_OBJECT

private:
    FakeTarget m_target;
    // Holds the service alive for the whole run. The test only checks that it is non-null.
    std::unique_ptr<QObject> m_published;
    // Constructed with an empty name and not connected; initTestCase replaces it with a real
    // connection.
    QDBusConnection m_client{QString()};
    SignalLog m_log;

    // Addresses kPath on the given service, so a test can reach a second instance by name. It
    // returns the reply or the error message and waits at most 10 s.
    QDBusMessage call(const QString &interface, const QString &method,
                      const QVariantList &arguments = {}, const QString &service = kService)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(service, kPath, interface, method);
        message.setArguments(arguments);
        // The service answers on this thread: wait with the event loop running.
        return m_client.call(message, QDBus::BlockWithGui, 10000);
    }

    // An error reply yields an invalid QVariant, so a comparison fails instead of the test reading
    // a missing argument.
    QVariant property(const QString &interface, const QString &name,
                      const QString &service = kService)
    {
        const QDBusMessage reply =
            call(kProperties, QStringLiteral("Get"), {interface, name}, service);
        if (reply.type() != QDBusMessage::ReplyMessage) {
            return {};
        }
        return unwrap(reply.arguments().value(0).value<QDBusVariant>().variant());
    }

    // Properties.Set takes (ssv), so the value is wrapped in a QDBusVariant. The tests judge the
    // outcome by the target's calls, not by the reply.
    QDBusMessage setProperty(const QString &name, const QVariant &value)
    {
        return call(kProperties, QStringLiteral("Set"),
                    {kPlayer, name, QVariant::fromValue(QDBusVariant(value))});
    }

    // Both signals are emitted so the service sees the defaults. Later changes, and the signals
    // they cause, are then measured against this state. The calls are cleared last.
    void reset()
    {
        m_target.trackLoaded = false;
        m_target.current = {};
        m_target.playState = MediaControlsTarget::State::Stopped;
        m_target.position = 0;
        m_target.level = 0.5;
        m_target.nextAvailable = false;
        Q_EMIT m_target.trackChanged();
        Q_EMIT m_target.stateChanged();
        m_target.calls.clear();
    }

private Q_SLOTS:
    // Order matters here: publish first, then open the client and check that the name is owned,
    // and only then subscribe the log.
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "the test runs on a private bus of dbus-run-session");
        m_published = publishMediaControls(&m_target);
        QVERIFY(m_published);
        // The connection gets its own name, so it is a separate peer on the bus rather than the
        // application's default session connection.
        m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                 QStringLiteral("mpris-client"));
        QVERIFY(m_client.isConnected());
        QVERIFY(m_client.interface()->isServiceRegistered(kService));
        // QDBusConnection::connect takes an old-style slot signature. Receiving the whole
        // QDBusMessage lets tests read both member() and arguments().
        QVERIFY(m_client.connect(kService, kPath, kProperties, QStringLiteral("PropertiesChanged"),
                                 &m_log, SLOT(record(QDBusMessage))));
        QVERIFY(m_client.connect(kService, kPath, kPlayer, QStringLiteral("Seeked"), &m_log,
                                 SLOT(record(QDBusMessage))));
    }

    void init() { reset(); }

    // Quit is answered even though CanQuit is false, yet nothing reaches the target. Only Raise is
    // recorded.
    void rootInterface()
    {
        QCOMPARE(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Videos"));
        QCOMPARE(property(kRoot, QStringLiteral("CanQuit")), QVariant(false));
        QCOMPARE(property(kRoot, QStringLiteral("CanRaise")), QVariant(true));
        QCOMPARE(property(kRoot, QStringLiteral("HasTrackList")), QVariant(false));
        QCOMPARE(property(kRoot, QStringLiteral("CanSetFullscreen")), QVariant(false));
        QVERIFY(!property(kRoot, QStringLiteral("DesktopEntry")).toString().isEmpty());
        QCOMPARE(property(kRoot, QStringLiteral("SupportedUriSchemes")).toStringList(),
                 QStringList());
        QCOMPARE(call(kRoot, QStringLiteral("Raise")).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(call(kRoot, QStringLiteral("Quit")).type(), QDBusMessage::ReplyMessage);
        QCOMPARE(m_target.calls, QStringList{QStringLiteral("raise")});
    }

    // Playing and a next track are set, but with no track loaded the service still reports Stopped
    // and empty metadata, and every Can* is false except CanControl. Every method, Seek included,
    // is answered without reaching the target.
    void withoutTrack()
    {
        m_target.nextAvailable = true;
        m_target.playState = MediaControlsTarget::State::Playing;
        QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Stopped"));
        QCOMPARE(property(kPlayer, QStringLiteral("Metadata")).toMap(), QVariantMap());
        for (const char *name : {"CanPlay", "CanPause", "CanSeek", "CanGoNext", "CanGoPrevious"}) {
            QCOMPARE(property(kPlayer, QLatin1String(name)), QVariant(false));
        }
        QCOMPARE(property(kPlayer, QStringLiteral("CanControl")), QVariant(true));
        for (const char *method : {"Play", "Pause", "PlayPause", "Stop", "Next"}) {
            QCOMPARE(call(kPlayer, QLatin1String(method)).type(), QDBusMessage::ReplyMessage);
        }
        call(kPlayer, QStringLiteral("Seek"), {QVariant::fromValue(qlonglong(5'000'000))});
        QCOMPARE(m_target.calls, QStringList());
    }

    // lengthMs 90 500 should appear as mpris:length 90 500 000 µs. A length of 0 means unknown,
    // and the key must then be absent, as must mpris:artUrl when there is no artwork.
    void metadata_data()
    {
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("withArt");
        QTest::newRow("length known, artwork") << qint64(90'500) << true;
        QTest::newRow("length not yet known, no artwork") << qint64(0) << false;
    }

    void metadata()
    {
        QFETCH(qint64, lengthMs);
        QFETCH(bool, withArt);
        m_target.load(42, lengthMs);
        if (!withArt) {
            m_target.current.artUrl = QUrl();
        }
        const QVariantMap map = property(kPlayer, QStringLiteral("Metadata")).toMap();

        const QVariant trackId = map.value(QStringLiteral("mpris:trackid"));
        // The track id must arrive as an object path, not a string, and equal
        // MprisService::trackId for the loaded id.
        QCOMPARE(trackId.metaType(), QMetaType::fromType<QDBusObjectPath>());
        QCOMPARE(trackId.value<QDBusObjectPath>(), MprisService::trackId(42));
        QCOMPARE(map.value(QStringLiteral("xesam:title")), QVariant(QStringLiteral("Night train")));
        const QVariant artist = map.value(QStringLiteral("xesam:artist"));
        // The artist is a string list with one entry, not a single string.
        QCOMPARE(artist.metaType(), QMetaType::fromType<QStringList>());
        QCOMPARE(artist.toStringList(), QStringList{QStringLiteral("Rail films")});
        QCOMPARE(map.contains(QStringLiteral("mpris:artUrl")), withArt);
        if (withArt) {
            QCOMPARE(map.value(QStringLiteral("mpris:artUrl")),
                     QVariant(QStringLiteral("https://img.example/42.jpg")));
        }
        QCOMPARE(map.contains(QStringLiteral("mpris:length")), lengthMs > 0);
        if (lengthMs > 0) {
            const QVariant length = map.value(QStringLiteral("mpris:length"));
            QCOMPARE(length.metaType(), QMetaType::fromType<qlonglong>());
            // Milliseconds times 1000 gives microseconds: 90 500 ms becomes 90 500 000.
            QCOMPARE(length.toLongLong(), lengthMs * 1000);
        }
        QCOMPARE(property(kPlayer, QStringLiteral("CanPlay")), QVariant(true));
        QCOMPARE(property(kPlayer, QStringLiteral("CanSeek")), QVariant(true));
    }

    // Position is read fresh on every Get: 12 345 ms is reported as 12 345 000 µs. All three rates
    // are fixed at 1.0.
    void stateAndPosition()
    {
        m_target.load(7, 60'000);
        m_target.playState = MediaControlsTarget::State::Paused;
        m_target.position = 12'345;
        QCOMPARE(property(kPlayer, QStringLiteral("PlaybackStatus")).toString(),
                 QStringLiteral("Paused"));
        const QVariant position = property(kPlayer, QStringLiteral("Position"));
        QCOMPARE(position.metaType(), QMetaType::fromType<qlonglong>());
        QCOMPARE(position.toLongLong(), 12'345'000);
        // Read when asked, without a signal in between.
        m_target.position = 20'000;
        QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 20'000'000);
        m_target.nextAvailable = true;
        QCOMPARE(property(kPlayer, QStringLiteral("CanGoNext")), QVariant(true));
        QCOMPARE(property(kPlayer, QStringLiteral("Rate")).toDouble(), 1.0);
        QCOMPARE(property(kPlayer, QStringLiteral("MinimumRate")).toDouble(), 1.0);
        QCOMPARE(property(kPlayer, QStringLiteral("MaximumRate")).toDouble(), 1.0);
    }

    // "playing" chooses Playing or Paused. "hasNext" sets canGoNext. "answered" says whether a
    // normal reply rather than an error comes back. "expected" is the target's calls afterwards.
    void methods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QStringList>("expected");

        // Wrapping as qlonglong makes the value go out as a D-Bus int64, the type Seek and
        // SetPosition take.
        const auto us = [](qint64 value) { return QVariant::fromValue(qlonglong(value)); };
        // `current` matches the id 7 that methods() loads; `other` names a track that is not
        // loaded.
        const QVariant current = QVariant::fromValue(MprisService::trackId(7));
        const QVariant other = QVariant::fromValue(MprisService::trackId(8));
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        // The track: id 7, 60 s long, at 10 s.
        QTest::newRow("play") << "Play" << QVariantList() << false << false << true
                              << QStringList{"play"};
        QTest::newRow("pause") << "Pause" << QVariantList() << true << false << true
                               << QStringList{"pause"};
        QTest::newRow("play-pause while playing")
            << "PlayPause" << QVariantList() << true << false << true << QStringList{"pause"};
        QTest::newRow("play-pause while paused")
            << "PlayPause" << QVariantList() << false << false << true << QStringList{"play"};
        QTest::newRow("stop") << "Stop" << QVariantList() << true << false << true
                              << QStringList{"stop"};
        QTest::newRow("next") << "Next" << QVariantList() << true << true << true
                              << QStringList{"next"};
        QTest::newRow("next without one")
            << "Next" << QVariantList() << true << false << true << QStringList();
        QTest::newRow("previous") << "Previous" << QVariantList() << true << true << true
                                  << QStringList();
        // 10 000 ms + 5 000 000 µs / 1000 = 15 000 ms.
        QTest::newRow("seek forward") << "Seek" << QVariantList{us(5'000'000)} << true << false
                                      << true << QStringList{"seekTo 15000"};
        // 10 s − 60 s gives −50 000 ms, which is clamped to 0.
        QTest::newRow("seek back past the start") << "Seek" << QVariantList{us(-60'000'000)} << true
                                                  << false << true << QStringList{"seekTo 0"};
        // 10 s + 51 s = 61 s, past the 60 s length. With a next track the service calls next();
        // without one it records nothing.
        QTest::newRow("seek past the end with a next")
            << "Seek" << QVariantList{us(51'000'000)} << true << true << true
            << QStringList{"next"};
        QTest::newRow("seek past the end without one")
            << "Seek" << QVariantList{us(51'000'000)} << true << false << true << QStringList();
        // The int64 extremes: the largest offset must produce no call at all, while the smallest
        // clamps to "seekTo 0".
        QTest::newRow("seek by the largest offset")
            << "Seek" << QVariantList{us(kMax)} << true << false << true << QStringList();
        QTest::newRow("seek by the smallest offset")
            << "Seek" << QVariantList{us(kMin)} << true << false << true << QStringList{"seekTo 0"};
        // A string where an int64 is expected gives an error reply and no call.
        QTest::newRow("seek with a text") << "Seek" << QVariantList{QStringLiteral("5")} << true
                                          << false << false << QStringList();
        // 30 000 000 µs / 1000 gives seekTo 30000. The two rows after it are answered but ignored:
        // 61 s exceeds the 60 s length, and −1 µs lies before the start.
        QTest::newRow("set position") << "SetPosition" << QVariantList{current, us(30'000'000)}
                                      << true << false << true << QStringList{"seekTo 30000"};
        QTest::newRow("set position of another track")
            << "SetPosition" << QVariantList{other, us(30'000'000)} << true << false << true
            << QStringList();
        QTest::newRow("set position past the end")
            << "SetPosition" << QVariantList{current, us(61'000'000)} << true << false << true
            << QStringList();
        QTest::newRow("set position before the start")
            << "SetPosition" << QVariantList{current, us(-1)} << true << false << true
            << QStringList();
        // A string in place of an object path does not match the method's signature, so the call
        // gets an error reply.
        QTest::newRow("set position with a text for the track")
            << "SetPosition" << QVariantList{QStringLiteral("/videos/track/7"), us(1'000'000)}
            << true << false << false << QStringList();
        // OpenUri is refused with an error and reaches nothing, which matches the empty
        // SupportedUriSchemes.
        QTest::newRow("open an address")
            << "OpenUri" << QVariantList{QStringLiteral("file:///etc/passwd")} << true << false
            << false << QStringList();
    }

    void methods()
    {
        QFETCH(QString, method);
        QFETCH(QVariantList, arguments);
        QFETCH(bool, playing);
        QFETCH(bool, hasNext);
        QFETCH(bool, answered);
        QFETCH(QStringList, expected);
        m_target.load(7, 60'000);
        m_target.position = 10'000;
        m_target.playState =
            playing ? MediaControlsTarget::State::Playing : MediaControlsTarget::State::Paused;
        m_target.nextAvailable = hasNext;

        const QDBusMessage reply = call(kPlayer, method, arguments);
        // Only the kind of reply is compared, not its contents.
        QCOMPARE(reply.type() == QDBusMessage::ReplyMessage, answered);
        // Whatever was sent, the service still answers; Stop reaches the target after its answer.
        QCOMPARE(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Videos"));
        // Stop reaches the target after the reply, so the calls are polled with the event loop
        // running rather than compared once.
        QTRY_COMPARE(m_target.calls, expected);
    }

    // Values are clamped to [0, 1], so infinity becomes 1. NaN and a text reach the target with no
    // call.
    void volume_data()
    {
        QTest::addColumn<QVariant>("sent");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("half") << QVariant(0.25) << QStringList{"setVolume 0.25"};
        QTest::newRow("above the top") << QVariant(5.0) << QStringList{"setVolume 1"};
        QTest::newRow("below zero") << QVariant(-1.0) << QStringList{"setVolume 0"};
        QTest::newRow("infinite") << QVariant(std::numeric_limits<double>::infinity())
                                  << QStringList{"setVolume 1"};
        QTest::newRow("not a number")
            << QVariant(std::numeric_limits<double>::quiet_NaN()) << QStringList();
        QTest::newRow("a text") << QVariant(QStringLiteral("loud")) << QStringList();
    }

    void volume()
    {
        QFETCH(QVariant, sent);
        QFETCH(QStringList, expected);
        m_target.load(7, 60'000);
        // 0.5 comes from reset().
        QCOMPARE(property(kPlayer, QStringLiteral("Volume")).toDouble(), 0.5);
        setProperty(QStringLiteral("Volume"), sent);
        // Compared right after the Set reply, so these rows expect setVolume to be recorded before
        // the service answers.
        QCOMPARE(m_target.calls, expected);
    }

    // A rate of 2.0 is ignored. A rate of 0.0 while Playing turns into pause().
    void rate()
    {
        m_target.load(7, 60'000);
        m_target.playState = MediaControlsTarget::State::Playing;
        setProperty(QStringLiteral("Rate"), 2.0);
        QCOMPARE(m_target.calls, QStringList());
        setProperty(QStringLiteral("Rate"), 0.0);
        QCOMPARE(m_target.calls, QStringList{QStringLiteral("pause")});
    }

    void signalsOnChanges()
    {
        // A round trip first: whatever the service sent before is in.
        QCOMPARE(property(kRoot, QStringLiteral("Identity")).toString(), QStringLiteral("Videos"));
        m_log.messages.clear();
        m_target.load(9, 30'000);
        Q_EMIT m_target.trackChanged();
        // One PropertiesChanged for the track change, on the player interface.
        QTRY_COMPARE(m_log.messages.size(), 1);
        QCOMPARE(m_log.messages[0].member(), QStringLiteral("PropertiesChanged"));
        QCOMPARE(m_log.messages[0].arguments().value(0).toString(), kPlayer);
        QVariantMap changed = changedProperties(m_log.messages[0]);
        // QVariantMap keys come out sorted. PlaybackStatus and CanGoNext are absent because they
        // read Stopped and false both before and after the load.
        QCOMPARE(QStringList(changed.keys()),
                 (QStringList{"CanPause", "CanPlay", "CanSeek", "Metadata"}));
        // The nested Metadata dict is itself an undecoded QDBusArgument: 30 000 ms becomes 30 000
        // 000 µs.
        QCOMPARE(qdbus_cast<QVariantMap>(changed.value("Metadata").value<QDBusArgument>())
                     .value(QStringLiteral("mpris:length"))
                     .toLongLong(),
                 30'000'000);

        // Nothing changed: no signal. The next one carries only what did change.
        Q_EMIT m_target.stateChanged();
        // The earlier emit changed nothing and sent nothing, so this is message 1, carrying only
        // PlaybackStatus.
        m_target.playState = MediaControlsTarget::State::Playing;
        Q_EMIT m_target.stateChanged();
        QTRY_COMPARE(m_log.messages.size(), 2);
        changed = changedProperties(m_log.messages[1]);
        QCOMPARE(changed, (QVariantMap{{"PlaybackStatus", QStringLiteral("Playing")}}));

        // Two changes behind one emit arrive as a single signal holding both.
        m_target.level = 0.75;
        m_target.nextAvailable = true;
        Q_EMIT m_target.stateChanged();
        QTRY_COMPARE(m_log.messages.size(), 3);
        changed = changedProperties(m_log.messages[2]);
        QCOMPARE(changed, (QVariantMap{{"Volume", 0.75}, {"CanGoNext", true}}));

        // 4 200 ms is sent as 4 200 000 µs in Seeked.
        Q_EMIT m_target.seeked(4'200);
        QTRY_COMPARE(m_log.messages.size(), 4);
        QCOMPARE(m_log.messages[3].member(), QStringLiteral("Seeked"));
        QCOMPARE(m_log.messages[3].arguments(), QVariantList{qlonglong(4'200'000)});

        // Unloading the track also flips CanGoNext to false, though nextAvailable is still true,
        // and PlaybackStatus from Playing to Stopped.
        m_target.trackLoaded = false;
        Q_EMIT m_target.trackChanged();
        QTRY_COMPARE(m_log.messages.size(), 5);
        changed = changedProperties(m_log.messages[4]);
        QCOMPARE(QStringList(changed.keys()),
                 (QStringList{"CanGoNext", "CanPause", "CanPlay", "CanSeek", "Metadata",
                              "PlaybackStatus"}));
    }

    // kService is already owned by m_published, so a service published on another connection takes
    // the per-process name instead.
    void secondInstance()
    {
        FakeTarget second;
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("second-instance"));
        const QString expectedName = kService + QStringLiteral(".instance") +
                                     QString::number(QCoreApplication::applicationPid());
        {
            // Destroyed at the end of the scope. The wait below polls until the bus has dropped
            // the name.
            std::unique_ptr<MprisService> service = MprisService::publish(&second, bus);
            QVERIFY(service);
            QCOMPARE(service->serviceName(), expectedName);
            QCOMPARE(property(kRoot, QStringLiteral("Identity"), expectedName).toString(),
                     QStringLiteral("Videos"));
            QCOMPARE(call(kRoot, QStringLiteral("Raise"), {}, expectedName).type(),
                     QDBusMessage::ReplyMessage);
            QCOMPARE(second.calls, QStringList{QStringLiteral("raise")});
            QVERIFY(m_target.calls.isEmpty());
        }
        QTRY_VERIFY(!m_client.interface()->isServiceRegistered(expectedName));
        // The first instance keeps its name.
        QVERIFY(m_client.interface()->isServiceRegistered(kService));
        QDBusConnection::disconnectFromBus(QStringLiteral("second-instance"));
    }

    // The app may end the controls with the player that Stop closes.
    void stopThatEndsThePlayer()
    {
        FakeTarget closing;
        closing.load(3, 10'000);
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("closing-instance"));
        std::unique_ptr<MprisService> service = MprisService::publish(&closing, bus);
        QVERIFY(service);
        const QString name = service->serviceName();
        // Captures `service` by reference, so stop() destroys the service from within its own Stop
        // handling. The reply still arrives, and the service is gone only after it.
        closing.onStop = [&service] { service.reset(); };
        QCOMPARE(call(kPlayer, QStringLiteral("Stop"), {}, name).type(),
                 QDBusMessage::ReplyMessage);
        QTRY_VERIFY(!service);
        QCOMPARE(closing.calls, QStringList{QStringLiteral("stop")});
        QTRY_VERIFY(!m_client.interface()->isServiceRegistered(name));
        QDBusConnection::disconnectFromBus(QStringLiteral("closing-instance"));
    }

    // Two async calls are sent and the sender's connection is dropped before any answer is read.
    // The service must keep working for the main client.
    void clientThatVanishes()
    {
        m_target.load(7, 60'000);
        m_target.position = 10'000;
        const QString name = QStringLiteral("vanishing");
        {
            QDBusConnection gone = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
            QVERIFY(gone.isConnected());
            QDBusMessage getAll = QDBusMessage::createMethodCall(kService, kPath, kProperties,
                                                                 QStringLiteral("GetAll"));
            getAll << kPlayer;
            // The pending replies are dropped; nothing waits for them.
            gone.asyncCall(getAll);
            QDBusMessage seek =
                QDBusMessage::createMethodCall(kService, kPath, kPlayer, QStringLiteral("Seek"));
            seek << qlonglong(1'000'000);
            gone.asyncCall(seek);
        }
        // Gone before the answers: the service answers into nowhere and carries on.
        QDBusConnection::disconnectFromBus(name);
        // Whether the vanished Seek reached the target is not checked. seekTo in the fake does not
        // move `position`, so Position stays at 10 s either way.
        QCOMPARE(call(kPlayer, QStringLiteral("Pause")).type(), QDBusMessage::ReplyMessage);
        QVERIFY(m_target.calls.contains(QStringLiteral("pause")));
        QCOMPARE(property(kPlayer, QStringLiteral("Position")).toLongLong(), 10'000'000);
    }

    void withoutService()
    {
        // Both an unconnected connection and a null target must make publish return null.
        QVERIFY(!MprisService::publish(&m_target, QDBusConnection(QStringLiteral("never-made"))));
        QVERIFY(!MprisService::publish(nullptr, QDBusConnection::sessionBus()));
    }

    // Runs this binary as a child with the bus address pointing at a socket that does not exist.
    // The child exits 0 only when publishing yields null, and its stderr must stay empty.
    void withoutSessionBus()
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The pid in the path keeps parallel runs apart.
        environment.insert(
            QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=") + QDir::tempPath() +
                QStringLiteral("/no-such-bus-%1").arg(QCoreApplication::applicationPid()));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--publish-without-bus")});
        QVERIFY(child.waitForFinished(60'000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(child.readAllStandardError(), QByteArray());
    }
};

// The binary has two roles: the child mode for withoutSessionBus, or the test run.
int main(int argc, char **argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--publish-without-bus") == 0) {
        QCoreApplication app(argc, argv);
        FakeTarget target;
        // Exit code 1 when publishing succeeded despite the missing bus, and 0 otherwise.
        return publishMediaControls(&target) ? 1 : 0;
    }
    // Without the flag, the arguments are handed to QTest so the usual test options apply.
    QGuiApplication app(argc, argv);
    TstMpris test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mpris.moc"
