// The go-live screen: what the server's live info sets up (mode, menus), the title check,
// the start request and the watch page that takes the screen's place, and the failures
// that leave the form as it was; against a loopback server and the local suite server.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "await.h"
#include "creator/go_live_screen.h"
#include "devserver_process.h"
#include "i18n/i18n.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;

namespace {

// The generic text expected whenever an answer cannot be read.
const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);
// The visibilities the screen falls back to when the info offers none or fails.
const QStringList kDefaultVisibilities{"public", "members", "unlisted"};

// A JSON answer that is sent in full.
HttpResponse answer(int status, const QByteArray &body)
{
    return HttpResponse{status, body, "application/json", {}, false};
}

// Picks one key from each choice map; a choice without that key gives an empty string.
QStringList values(const QVariantList &choices, const char *key)
{
    QStringList list;
    for (const QVariant &choice : choices) {
        list << choice.toMap().value(QString::fromLatin1(key)).toString();
    }
    return list;
}

// A successful start: live video 88 with a native embed.
const QByteArray kStarted =
    R"({"video": {"id": 88, "src": "live", "title": "Kirtan night", "embed": "native",
                  "is_live": true}, "share_path": "/videos/watch/88"})";

} // namespace

// Lets QTest data columns hold whole canned answers.
Q_DECLARE_METATYPE(HttpResponse)

class TstGoLiveScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void liveInfo_data();
    void liveInfo();
    void blankTitleSendsNothing_data();
    void blankTitleSendsNothing();
    void startReplacesTheScreenWithTheWatchPage();
    void startFailures_data();
    void startFailures();
    void unauthorizedSignsOut();
    void startsOnTheLocalServer();

private:
    std::unique_ptr<GoLiveScreen> screenWithInfo(VideosService *service);
    QList<HttpRequest> startRequests() const;

    // The local suite server is used by the final test through the shared API, while the other
    // tests use the loopback server through `m_api`.
    testing::DevServerProcess m_devServer;
    testing::LoopbackServer m_server;
    QNetworkAccessManager m_client;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VideosService> m_service;
    // Every GET gets `m_info`; every other method gets `m_start`. `init()` resets both before each
    // test.
    HttpResponse m_info;
    HttpResponse m_start;
    struct Replacement
    {
        // The id of the screen that was replaced, as reported by the navigator.
        int replacedId;
        QString screen;
        QVariantMap properties;
    };
    // Records every replacement the navigator was asked for.
    QList<Replacement> m_replaced;
};

void TstGoLiveScreen::initTestCase()
{
    // Started first, because its URL has to be in the environment before the shared API exists.
    QVERIFY(m_devServer.start());
    qputenv("VIDEOS_SERVER_URL", m_devServer.baseUrl().toUtf8()); // before the shared Api exists
    m_server.handler = [this](const HttpRequest &r) {
        return r.method == "GET" ? m_info : m_start;
    };
    m_api = std::make_unique<Api>(m_server.baseUrl(), &m_client);
    m_service = std::make_unique<VideosService>(m_api.get());
    Navigator::instance().attachStack(); // this test stands in for the window's stack
    // The second integer the signal carries is not recorded.
    connect(&Navigator::instance(), &Navigator::replaceRequested, this,
            [this](int replacedId, int, const QString &screen, const QVariantMap &properties) {
                m_replaced.append({replacedId, screen, properties});
            });
    testing::await(Session::instance().init());
    // The catalogue is loaded so that the Hindi check further down finds a translation.
    QFile catalogue(QStringLiteral(":/assets/i18n.json"));
    QVERIFY(catalogue.open(QIODevice::ReadOnly));
    QVERIFY(I18n::instance().loadCatalogue(catalogue.readAll()));
}

void TstGoLiveScreen::init()
{
    m_info = answer(200, R"({"has_livekit": false, "categories": ["Music", "Other"],
                              "visibilities": ["public", "members", "unlisted"]})");
    m_start = answer(200, kStarted);
    // Clears what the previous test recorded.
    m_server.requests.clear();
    m_replaced.clear();
}

// Waits for the info to load, so the mode and menus are set before the test reads them.
std::unique_ptr<GoLiveScreen> TstGoLiveScreen::screenWithInfo(VideosService *service)
{
    auto screen = std::make_unique<GoLiveScreen>(service, nullptr);
    testing::await(screen->loadInfo());
    return screen;
}

// Start requests are the POSTs; the info request is a GET.
QList<HttpRequest> TstGoLiveScreen::startRequests() const
{
    QList<HttpRequest> posts;
    for (const HttpRequest &r : m_server.requests) {
        if (r.method == "POST") {
            posts << r;
        }
    }
    return posts;
}

void TstGoLiveScreen::liveInfo_data()
{
    QTest::addColumn<HttpResponse>("info");
    QTest::addColumn<GoLiveScreen::Mode>("mode");
    QTest::addColumn<QStringList>("categories");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QStringList>("visibilities");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("firstLabel");
    // Live support gives the media-server mode. "Other" is chosen when it is offered, and "public"
    // is chosen even though "members" comes first. The first label belongs to "members", because
    // the menu keeps the server's order.
    QTest::newRow("media server")
        << answer(200, R"({"has_livekit": true, "categories": ["Music", "Other"],
                           "visibilities": ["members", "public"]})")
        << GoLiveScreen::Mode::MediaServer << QStringList{"Music", "Other"} << "Other"
        << QStringList{"members", "public"} << "public"
        << "Members only — logged-in users";
    QTest::newRow("peer to peer") << answer(200, R"({"has_livekit": false})")
                                  << GoLiveScreen::Mode::PeerToPeer << QStringList{"Other"}
                                  << "Other" << kDefaultVisibilities << "public"
                                  << "Public — anyone can watch";
    // The string "yes" is not taken as true, and empty lists fall back to the defaults.
    QTest::newRow("empty lists keep the defaults")
        << answer(200, R"({"has_livekit": "yes", "categories": [], "visibilities": []})")
        << GoLiveScreen::Mode::PeerToPeer << QStringList{"Other"} << "Other" << kDefaultVisibilities
        << "public"
        << "Public — anyone can watch";
    // With no "Other" the last category is chosen, and an unknown visibility is labelled with its
    // own value.
    QTest::newRow("no Other: the last category")
        << answer(200, R"({"categories": ["Music", "Travel"], "visibilities": ["draft"]})")
        << GoLiveScreen::Mode::PeerToPeer << QStringList{"Music", "Travel"} << "Travel"
        << QStringList{"draft"} << "draft"
        << "draft"; // shown as its own translation
    QTest::newRow("info fails: no mode, the defaults")
        << answer(500, R"({"error": "down"})") << GoLiveScreen::Mode::Unknown
        << QStringList{"Other"} << "Other" << kDefaultVisibilities << "public"
        << "Public — anyone can watch";
    QTest::newRow("info answers garbage")
        << answer(200, "not json") << GoLiveScreen::Mode::Unknown << QStringList{"Other"} << "Other"
        << kDefaultVisibilities << "public"
        << "Public — anyone can watch";
}

void TstGoLiveScreen::liveInfo()
{
    QFETCH(HttpResponse, info);
    QFETCH(GoLiveScreen::Mode, mode);
    QFETCH(QStringList, categories);
    QFETCH(QString, category);
    QFETCH(QStringList, visibilities);
    QFETCH(QString, visibility);
    QFETCH(QString, firstLabel);
    m_info = info;
    const auto screen = screenWithInfo(m_service.get());
    // The first request is always the info request.
    QCOMPARE(m_server.requests.first().target, QByteArray("/api/v1/videos/live/info"));
    QCOMPARE(screen->mode(), mode);
    QCOMPARE(values(screen->categoryChoices(), "value"), categories);
    QCOMPARE(screen->category(), category);
    QCOMPARE(values(screen->visibilityChoices(), "value"), visibilities);
    QCOMPARE(screen->visibility(), visibility);
    QCOMPARE(values(screen->visibilityChoices(), "label").first(), firstLabel);
}

void TstGoLiveScreen::blankTitleSendsNothing_data()
{
    QTest::addColumn<QString>("title");
    QTest::newRow("empty") << QString();
    QTest::newRow("spaces") << QStringLiteral("   ");
    QTest::newRow("tabs and new lines") << QStringLiteral("\t\n ");
}

void TstGoLiveScreen::blankTitleSendsNothing()
{
    QFETCH(QString, title);
    const auto screen = screenWithInfo(m_service.get());
    screen->setTitle(title);
    // The title check fails before any request is sent, so nothing is recorded.
    testing::await(screen->startStreaming());
    QCOMPARE(screen->error(), QStringLiteral("Give your stream a title."));
    QVERIFY(!screen->busy());
    QVERIFY(startRequests().isEmpty());
    QVERIFY(m_replaced.isEmpty());

    I18n::instance().setLang(QStringLiteral("hi")); // the error follows the language
    // `t` looks the English text up in the catalogue.
    QCOMPARE(screen->error(), t(QStringLiteral("Give your stream a title.")));
    QVERIFY(screen->error() != QStringLiteral("Give your stream a title."));
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstGoLiveScreen::startReplacesTheScreenWithTheWatchPage()
{
    const auto screen = screenWithInfo(m_service.get());
    // This id comes back as the id of the screen being replaced.
    screen->setRequestId(17);
    // The surrounding spaces are trimmed before the title is sent.
    screen->setTitle(QStringLiteral("  Kirtan night  "));
    screen->setCategory(QStringLiteral("Music"));
    screen->setVisibility(QStringLiteral("members"));
    // `start()` is not awaited, so `busy()` can be seen true right after it.
    screen->start();
    QVERIFY(screen->busy());
    screen->start(); // a second press while the first is on its way
    QTRY_COMPARE_WITH_TIMEOUT(m_replaced.size(), 1, testing::kWaitMs);
    QCOMPARE(startRequests().size(), 1);
    const HttpRequest sent = startRequests().first(); // a copy: the list is a temporary
    QCOMPARE(sent.target, QByteArray("/api/v1/videos/live"));
    const auto form = testing::parseForm(sent.body);
    // The fields are checked in order, with the title trimmed.
    QCOMPARE(form,
             (QList<QPair<QString, QString>>{
                 {"title", "Kirtan night"}, {"category", "Music"}, {"visibility", "members"}}));
    const Replacement &replacement = m_replaced.first();
    QCOMPARE(replacement.replacedId, 17);
    QCOMPARE(replacement.screen, QStringLiteral("watch/WatchScreen.qml"));
    // The watch page opens in go-live mode, with the card built from the answer's video.
    QCOMPARE(replacement.properties.value("goLive"), QVariant(true));
    const auto card = replacement.properties.value("card").value<VideoCard>();
    QCOMPARE(card.id, 88);
    QCOMPARE(card.src, QStringLiteral("live"));
    QVERIFY(screen->error().isEmpty());
}

void TstGoLiveScreen::startFailures_data()
{
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<QString>("error");
    QTest::newRow("server refuses")
        << answer(400, R"({"error": "The title is too long.", "code": "title_too_long"})")
        << QStringLiteral("The title is too long.");
    QTest::newRow("HTML error page")
        << HttpResponse{502, "<html>Bad gateway</html>", "text/html", {}, false}
        << QStringLiteral("Something went wrong (502).");
    QTest::newRow("an answer without the video")
        << answer(200, R"({"share_path": "/x"})") << kUnreachable;
    QTest::newRow("garbage") << answer(200, "<<<") << kUnreachable;
    HttpResponse cut = answer(200, kStarted);
    cut.cutMidBody = true;
    QTest::newRow("cut mid-body") << cut << kUnreachable;
}

void TstGoLiveScreen::startFailures()
{
    QFETCH(HttpResponse, response);
    QFETCH(QString, error);
    m_start = response;
    const auto screen = screenWithInfo(m_service.get());
    screen->setTitle(QStringLiteral("Kirtan night"));
    screen->setCategory(QStringLiteral("Music"));
    testing::await(screen->startStreaming());
    QCOMPARE(screen->error(), error);
    QVERIFY(!screen->busy());
    QVERIFY(m_replaced.isEmpty());
    // The form is as the user left it.
    QCOMPARE(screen->title(), QStringLiteral("Kirtan night"));
    QCOMPARE(screen->category(), QStringLiteral("Music"));

    m_start = answer(200, kStarted); // and it can be tried again
    testing::await(screen->startStreaming());
    // The retry succeeds, and the watch page replaces the screen.
    QCOMPARE(m_replaced.size(), 1);
}

void TstGoLiveScreen::unauthorizedSignsOut()
{
    // The shared session signs in against the local suite server, while the screen below talks to
    // the loopback server through `m_api`.
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    m_start = answer(401, R"({"error": "Please sign in."})");
    const auto screen = screenWithInfo(m_service.get());
    screen->setTitle(QStringLiteral("Kirtan night"));
    testing::await(screen->startStreaming());
    // The loopback server's 401 signs the shared session out.
    QVERIFY(!Session::instance().signedIn());
    QCOMPARE(screen->error(), QStringLiteral("Please sign in."));
    QVERIFY(m_replaced.isEmpty());
}

void TstGoLiveScreen::startsOnTheLocalServer()
{
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    // The app's shared service talks to the local suite server.
    const auto screen = screenWithInfo(VideosApp::instance().videos());
    QCOMPARE(screen->mode(), GoLiveScreen::Mode::PeerToPeer);
    QVERIFY(screen->categories().contains(QStringLiteral("Bhajans & Kirtan")));
    // "private" is not offered for a live stream.
    QVERIFY(!screen->visibilities().contains(QStringLiteral("private")));
    screen->setTitle(QStringLiteral("Evening satsang"));
    screen->setCategory(QStringLiteral("Bhajans & Kirtan"));
    testing::await(screen->startStreaming());
    QVERIFY2(screen->error().isEmpty(), qPrintable(screen->error()));
    QCOMPARE(m_replaced.size(), 1);
    const auto card = m_replaced.first().properties.value("card").value<VideoCard>();
    QVERIFY(card.id > 0);
    QVERIFY(card.isLive);
    QCOMPARE(card.embed, QStringLiteral("native")); // its watch page shows the live panel
    QCOMPARE(card.title, QStringLiteral("Evening satsang"));

    // The server's own refusal reaches the form.
    const auto another = screenWithInfo(VideosApp::instance().videos());
    // A 101-character title is refused by the server itself.
    another->setTitle(QString(101, QLatin1Char('x')));
    testing::await(another->startStreaming());
    QCOMPARE(another->error(), QStringLiteral("The title is too long."));
    QCOMPARE(m_replaced.size(), 1);
    // Signs out, so the shared session does not carry over past this test.
    testing::await(Session::instance().logout());
}

QTEST_MAIN(TstGoLiveScreen)
#include "tst_go_live_screen.moc"
