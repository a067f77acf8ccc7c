// The live panel against the local API faked at the socket and a recording engine.
#include "live/live_panel.h"

#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "fake_live_engine.h"
#include "fake_mesh_media.h"
#include "live/mesh_engine.h"
#include "loopback_server.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using namespace videos;
using testing::FakeLiveEngine;
using testing::FakeMedia;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// A mesh ticket in the host role. ws_path is where the engine's socket would connect, and the
// handler answers 400 there.
const QByteArray kHostTicket = R"({"mode":"mesh","role":"host","ws_path":"/ws/live?ticket=s"})";

} // namespace

class TstLivePanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void ticketDecidesWhatShows_data();
    void ticketDecidesWhatShows();
    void chatPollsAskAfterTheLargestId();
    void notLiveEndsThePanelEvenForTheHost();
    void goesLiveByItselfOncePerEngine_data();
    void goesLiveByItselfOncePerEngine();
    void goLiveIsStartedOnce();
    void endLiveAsksThenEnds_data();
    void endLiveAsksThenEnds();
    void meshEngineDrawsIntoThePanelsSink();

private:
    // Opens the panel on card 42 with a 20 ms poll interval, so chat polls come fast enough for
    // tests waiting kWaitMs. goLiveOnReady is set as a property before open().
    std::unique_ptr<LivePanel> openPanel(bool goLiveOnReady = false, VideoSink *sink = nullptr)
    {
        auto panel = std::make_unique<LivePanel>(m_service.get(), QUrl(m_server->baseUrl()));
        panel->setCard(QVariant::fromValue(
            VideoCard::fromJson(Json{{"id", 42}, {"src", "demo"}, {"embed", "native"}})));
        panel->setProperty("goLiveOnReady", goLiveOnReady);
        panel->setPollIntervalMs(20);
        panel->setVideoSink(sink);
        panel->open();
        return panel;
    }
    // Collects the "after" value of every chat poll to card 42, in the order the server received
    // them. A poll without that key adds nothing.
    QList<qint64> pollsAfter() const
    {
        QList<qint64> after;
        for (const HttpRequest &request : m_server->requests) {
            if (request.rawPath == "/api/v1/videos/v/42/live") {
                for (const auto &[key, value] : request.query) {
                    if (key == QLatin1String("after")) {
                        after.append(value.toLongLong());
                    }
                }
            }
        }
        return after;
    }
    // Returns null when the panel's engine is not a FakeLiveEngine, for example the MeshEngine
    // used in the last test.
    FakeLiveEngine *engine(const LivePanel &panel) const
    {
        return qobject_cast<FakeLiveEngine *>(panel.engine());
    }

    QNetworkAccessManager m_client;
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VideosService> m_service;
    QByteArray m_ticket;
    // An empty list is never used: init() and every test that sets it give at least one entry, and
    // the handler reads first() once only one is left.
    QList<QByteArray> m_polls; // answered in turn; the last one again once they run out
    // The HTTP status given to /end-live. Any value other than 200 answers with the "Not your
    // stream" error.
    int m_endStatus = 200;
    // Delay added to every chat poll answer, used to keep a poll outstanding across later ticks.
    int m_pollDelayMs = 0;
    // Each entry is the WebSocket base handed to the engine factory, so its size counts the
    // engines made. Rows with no engine, or with an engine factory returning null, leave it
    // unchanged.
    QList<QString> m_bases;
};

void TstLivePanel::init()
{
    // Unlike the updater test, each test function gets its own server, so requests and handler
    // state never carry over between tests.
    m_server = std::make_unique<LoopbackServer>();
    m_api = std::make_unique<Api>(m_server->baseUrl(), &m_client);
    m_service = std::make_unique<VideosService>(m_api.get());
    m_ticket = kHostTicket;
    m_polls = {R"({"live":true,"comments":[]})"};
    m_endStatus = 200;
    m_pollDelayMs = 0;
    m_bases.clear();
    m_server->handler = [this](const HttpRequest &request) {
        if (request.rawPath.endsWith("/live-token")) {
            // A ticket that begins with '!' becomes a 500 whose error text the panel shows ("Live
            // is down" in the server-error row).
            return m_ticket.startsWith('!') ? json(500, R"({"error":"Live is down"})")
                                            : json(200, m_ticket);
        }
        if (request.rawPath.startsWith("/ws/")) { // no WebSocket here: the line drops
            return HttpResponse{400, "{}", "application/json", {}, true};
        }
        if (request.rawPath.endsWith("/end-live")) {
            return m_endStatus == 200 ? json(200, R"({"ok":true,"live":false})")
                                      : json(m_endStatus, R"({"error":"Not your stream"})");
        }
        // Each answer takes the front entry while more than one is left, then repeats the last.
        // For example, {live, not-live} answers live once and not-live on every later poll.
        HttpResponse poll = json(200, m_polls.size() > 1 ? m_polls.takeFirst() : m_polls.first());
        poll.delayMs = m_pollDelayMs;
        return poll;
    };
    // The engine factory is process-wide. This one makes a FakeLiveEngine for any mode other than
    // "sfu" and makes no engine for "sfu", which produces the "mode without an engine" row.
    liveEngines() = [this](const LiveTicket &ticket,
                           const QString &wsBase) -> std::unique_ptr<LiveEngine> {
        if (ticket.mode == QLatin1String("sfu")) {
            return nullptr; // a factory with no engine for this mode
        }
        m_bases.append(wsBase);
        return std::make_unique<FakeLiveEngine>(ticket);
    };
}

void TstLivePanel::cleanup()
{
    // Clearing the process-wide factory stops a lambda set by this test, including the one
    // capturing the media record in meshEngineDrawsIntoThePanelsSink, from being called by the
    // next test.
    liveEngines() = nullptr;
}

void TstLivePanel::ticketDecidesWhatShows_data()
{
    QTest::addColumn<QByteArray>("ticket");
    QTest::addColumn<bool>("engine");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("status");
    QTest::newRow("mesh host") << kHostTicket << true << false << "Connecting to the live stream…";
    QTest::newRow("ended") << QByteArray(R"({"mode":"","error":"ended"})") << false << true
                           << "⏹ This live stream has ended.";
    QTest::newRow("no mode") << QByteArray(R"({"mode":"","role":"viewer"})") << false << false
                             << "Live is unavailable.";
    QTest::newRow("mode without an engine") << QByteArray(R"({"mode":"sfu","role":"viewer"})")
                                            << false << false << "Live is unavailable.";
    QTest::newRow("server error") << QByteArray("!") << false << false << "Live is down";
}

void TstLivePanel::ticketDecidesWhatShows()
{
    QFETCH(QByteArray, ticket);
    QFETCH(bool, engine);
    QFETCH(bool, ended);
    QFETCH(QString, status);
    m_ticket = ticket;
    auto panel = openPanel();
    // Right after open() the status is the hourglass form. Each row's final status is then waited
    // for separately, since the ticket answer arrives later.
    QCOMPARE(panel->statusText(), "⏳ Connecting to the live stream…");
    QTRY_COMPARE_WITH_TIMEOUT(panel->statusText(), status, testing::kWaitMs);
    QCOMPARE(panel->engine() != nullptr, engine);
    QCOMPARE(panel->ended(), ended);
    QCOMPARE(panel->canRetry(), false);
    if (engine) {
        // The WebSocket base is the http server's own host and port with the ws scheme.
        QCOMPARE(m_bases, QStringList{QStringLiteral("ws://127.0.0.1:%1").arg(m_server->port())});
        QCOMPARE(this->engine(*panel)->starts, 1);
        QVERIFY(panel->hostControls());
        QTRY_VERIFY_WITH_TIMEOUT(!pollsAfter().isEmpty(), testing::kWaitMs);
    } else {
        QVERIFY(m_bases.isEmpty());
        // Without an engine, the panel sends no chat polls, so the list of "after" values stays
        // empty.
        QVERIFY(pollsAfter().isEmpty()); // no engine, no chat
    }
}

void TstLivePanel::chatPollsAskAfterTheLargestId()
{
    // The ids arrive as 5, 9, 7. The next poll must ask after 9, the largest, not after 7, the
    // last one.
    m_polls = {
        R"({"live":true,"comments":[{"id":5,"name":"a","text":"hi"},{"id":9,"name":"b","text":"yo"},{"id":7,"name":"c","text":"ok"}]})",
        R"({"live":true,"comments":[]})"};
    // Slower than the poll interval: a tick while a poll is out must not ask after 0 again.
    m_pollDelayMs = 150;
    auto panel = openPanel();
    QSignalSpy chat(panel.get(), &LivePanel::chatArrived);
    QTRY_VERIFY_WITH_TIMEOUT(pollsAfter().size() >= 3, testing::kWaitMs);
    QCOMPARE(chat.size(), 1); // an empty batch calls nobody
    // The chat lines are delivered in the order the server sent them, not sorted by id.
    const auto lines = chat[0][0].value<QList<LiveChat>>();
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[1].text, QStringLiteral("yo")); // the server's order
    // The first poll asks after 0. Because a 150 ms answer spans several 20 ms ticks, the next two
    // polls both ask after 9; a tick with a poll outstanding does not resend after 0.
    QCOMPARE(pollsAfter().mid(0, 3), (QList<qint64>{0, 9, 9}));

    // Trying again keeps the chat where it was.
    engine(*panel)->set(LiveState::Failed,
                        QStringLiteral("The connection to the live stream dropped."));
    QVERIFY(panel->canRetry());
    QCOMPARE(panel->statusText(), QStringLiteral("The connection to the live stream dropped."));
    panel->retry();
    // Waits for a second engine from the factory, so the chat position checked next is the one
    // kept across the retry.
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine() && m_bases.size() == 2, testing::kWaitMs);
    QCOMPARE(panel->lastChatId(), 9);
}

void TstLivePanel::notLiveEndsThePanelEvenForTheHost()
{
    m_polls = {R"({"live":true,"comments":[]})", R"({"live":false,"comments":[]})"};
    // The first poll reports live and the second reports not live. Even with a host ticket, the
    // panel then ends, closes its engine once and hides host controls and badges.
    auto panel = openPanel();
    QTRY_VERIFY_WITH_TIMEOUT(panel->ended(), testing::kWaitMs);
    QCOMPARE(engine(*panel)->state(), LiveState::Ended);
    QCOMPARE(engine(*panel)->closes, 1);
    QVERIFY(!panel->hostControls());
    QVERIFY(!panel->showsBadges());
    QCOMPARE(panel->statusText(), QStringLiteral("⏹ This live stream has ended."));
}

void TstLivePanel::goesLiveByItselfOncePerEngine_data()
{
    QTest::addColumn<bool>("goLiveOnReady");
    QTest::newRow("opened by the go-live screen") << true;
    QTest::newRow("opened otherwise") << false;
}

void TstLivePanel::goesLiveByItselfOncePerEngine()
{
    QFETCH(bool, goLiveOnReady);
    auto panel = openPanel(goLiveOnReady);
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine(), testing::kWaitMs);
    FakeLiveEngine *first = engine(*panel);
    first->set(LiveState::Ready,
               QStringLiteral("Your camera and mic go live when you press Go live."));
    // The same Ready state is reported twice, and going live still starts at most once for this
    // engine.
    first->set(LiveState::Ready,
               QStringLiteral("Your camera and mic go live when you press Go live."));
    QCOMPARE(first->goLives, goLiveOnReady ? 1 : 0);

    first->set(LiveState::Failed, QStringLiteral("Could not reach the live server."));
    panel->retry();
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine() && m_bases.size() == 2, testing::kWaitMs);
    // Going live depends on entering Ready, not on the message text, so the second engine, given
    // an empty message, still goes live once when goLiveOnReady is set.
    engine(*panel)->set(LiveState::Ready, QString());
    QCOMPARE(engine(*panel)->goLives, goLiveOnReady ? 1 : 0);
}

void TstLivePanel::goLiveIsStartedOnce()
{
    auto panel = openPanel(true);
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine(), testing::kWaitMs);
    FakeLiveEngine *fake = engine(*panel);
    // A 150 ms delay keeps the first go-live unanswered, so the button state and a second press
    // can be checked while it is pending.
    fake->goLiveDelayMs = 150;
    fake->set(LiveState::Ready,
              QStringLiteral("Your camera and mic go live when you press Go live."));
    QCOMPARE(fake->goLives, 1);
    QVERIFY(!panel->canGoLive()); // no Go live button while the camera opens
    panel->goLive();
    // A press while go-live is pending does nothing, so the count stays at 1.
    QCOMPARE(fake->goLives, 1);
    // This engine stays ready: once it has answered, the button is back.
    QTRY_VERIFY_WITH_TIMEOUT(panel->canGoLive(), testing::kWaitMs);
    panel->goLive();
    QCOMPARE(fake->goLives, 2);
}

void TstLivePanel::endLiveAsksThenEnds_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<QString>("shown");
    // Declining sends no /end-live request. A 403 keeps the stream running and shows the server's
    // error as a message.
    QTest::newRow("kept streaming") << false << 200 << false << "";
    QTest::newRow("ended") << true << 200 << true << "";
    QTest::newRow("refused") << true << 403 << false << "Not your stream";
}

void TstLivePanel::endLiveAsksThenEnds()
{
    QFETCH(bool, confirm);
    QFETCH(int, status);
    QFETCH(bool, ended);
    QFETCH(QString, shown);
    m_endStatus = status;
    auto panel = openPanel();
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine(), testing::kWaitMs);
    // Answers the panel's question as soon as it is asked, so endLive() can finish without anyone
    // clicking.
    connect(panel.get(), &LivePanel::endLiveAsked, panel.get(),
            [&panel, confirm] { panel->answerEndLive(confirm); });
    QSignalSpy messages(&Messages::instance(), &Messages::shown);
    std::optional<bool> result;
    // endLive() is a coroutine. It is started here, and its result is awaited through `result` in
    // the waits below.
    auto ending = [&]() -> QCoro::Task<> { result = co_await panel->endLive(); };
    ending();
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), testing::kWaitMs);
    QCOMPARE(*result, ended);
    QCOMPARE(panel->ended(), ended);
    QCOMPARE(panel->hostControls(), !ended);
    const bool asked =
        std::any_of(m_server->requests.begin(), m_server->requests.end(),
                    [](const HttpRequest &r) { return r.rawPath.endsWith("/end-live"); });
    QCOMPARE(asked, confirm);
    // Compares the last message shown, or an empty string when nothing was shown, so the accepted
    // rows also check that no message appeared.
    QCOMPARE(messages.isEmpty() ? QString() : messages.last()[0].toString(), shown);
}

void TstLivePanel::meshEngineDrawsIntoThePanelsSink()
{
    // The record is shared between every FakeMedia the factory creates, so it collects the sink
    // each engine is given, in order.
    auto media = std::make_shared<FakeMedia::Record>();
    liveEngines() = [media](const LiveTicket &ticket,
                            const QString &wsBase) -> std::unique_ptr<LiveEngine> {
        return std::make_unique<MeshEngine>(ticket, wsBase, QStringLiteral("stun:127.0.0.1:9"),
                                            std::make_unique<FakeMedia>(media));
    };
    auto sink = std::make_unique<VideoSink>();
    auto panel = openPanel(false, sink.get());
    QTRY_VERIFY_WITH_TIMEOUT(panel->engine(), testing::kWaitMs);
    QCOMPARE(media->sinks, QList<VideoSink *>{sink.get()});

    // The server drops the WebSocket: the engine fails, and the next one draws into the
    // same item.
    QTRY_VERIFY_WITH_TIMEOUT(panel->canRetry(), testing::kWaitMs);
    QVERIFY(!panel->showsVideo());
    panel->retry();
    QTRY_COMPARE_WITH_TIMEOUT(media->sinks.size(), 2, testing::kWaitMs);
    QCOMPARE(media->sinks.last(), sink.get());

    // The item goes before the panel: the engine stops drawing into it at once.
    sink.reset();
    // The count is checked at once, with no wait: destroying the sink immediately passes a null
    // sink to the live engine.
    QCOMPARE(media->sinks.size(), 3);
    QCOMPARE(media->sinks.last(), nullptr);
}

QTEST_GUILESS_MAIN(TstLivePanel)
#include "tst_live_panel.moc"
