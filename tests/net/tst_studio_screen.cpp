// The studio: the CSV copy of the video list, the screen's states against a loopback
// server (shaped and broken answers, a failed reload, the upload round trip) and against
// the local suite server, and the geometry of the views chart.
#include "api/api.h"
#include "api/errors.h"
#include "api/models.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "await.h"
#include "creator/studio_screen.h"
#include "creator/views_chart.h"
#include "devserver_process.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;

namespace {

// The header row of every CSV copy. The csv rows below expect it alone when the list is empty,
// null or of the wrong type, and each clipboard check starts with it.
const QString kHeader =
    QStringLiteral("Title,Category,Visibility,Views,Likes,Comments,Duration,Created");
// The text expected when an answer arrives but cannot be read as the studio's JSON (an HTML page
// sent with 200, or a body cut short). It is compared as text, so it must match the app's own
// message.
const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

// Builds a loopback reply with a status, a body and a content type, with its last two members set
// to empty and false. Rows that want a truncated answer set cutMidBody on a copy afterwards.
HttpResponse answer(int status, const QByteArray &body, const QByteArray &type = "application/json")
{
    return HttpResponse{status, body, type, {}, false};
}

// A studio answer with every member the screen reads.
Json fullAnswer()
{
    // The numbers are chosen so showsTheAnswer can check each formatting rule. 12345 views show as
    // "12K" and 1500000 comments as "1.5M", while 7 and 999 stay as they are. spark_total 50 feeds
    // the chart title, and pct 25.5 gives a storage fraction of 0.255. The first video has 1 view,
    // which shows the singular "view". The second is live, has 2500 views and a null duration.
    return Json::parse(R"({
      "stats": {"videos": 3, "views": 12345, "likes": 7, "comments": 1500000, "subs": 999},
      "spark": [{"day": "2026-12-15", "n": 0}, {"day": "2026-12-16", "n": 40},
                {"day": "2026-12-17", "n": 10}],
      "spark_total": 50,
      "storage": {"pct": 25.5, "used_mb": 2611.2, "quota_mb": 10240},
      "videos": [
        {"id": 5, "src": "up", "title": "Morning aarti", "views": 1, "likes": 2, "comments": 3,
         "is_live": false, "visibility": "public", "category": "Bhajans & Kirtan",
         "duration": "4:05", "created_at": "2024-05-01T10:20:00Z"},
        {"id": 6, "src": "live", "title": "Evening satsang", "views": 2500, "likes": 0,
         "comments": 0, "is_live": true, "visibility": "members", "category": "Other",
         "duration": null, "created_at": "2024-06-02T18:00:00Z"}
      ],
      "recent_comments": [{"name": "Asha", "text": "Beautiful!", "title": "Morning aarti"}]
    })");
}

// Serializes a Json value into the bytes the loopback server sends as a body.
QByteArray bytes(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Reads one key from each map, in list order, as text. A map without the key gives an empty string
// rather than being skipped, so the list keeps one entry per element.
QStringList labels(const QVariantList &maps, const char *key)
{
    QStringList values;
    for (const QVariant &map : maps) {
        values << map.toMap().value(QString::fromLatin1(key)).toString();
    }
    return values;
}

} // namespace

// Registers HttpResponse so firstLoadFailures_data can carry a whole reply in a data column.
Q_DECLARE_METATYPE(HttpResponse)

class TstStudioScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void csv_data();
    void csv();
    void showsTheAnswer();
    void oddMembers();
    void firstLoadFailures_data();
    void firstLoadFailures();
    void failedReloadKeepsTheAnswer();
    void unauthorizedSignsOut();
    void copyCsvPutsTheListOnTheClipboard();
    void uploadButtonsReloadWhenTheUploadScreenCloses();
    void rowOpensTheVideo();
    void loadsFromTheLocalServer();
    void chartBars_data();
    void chartBars();
    void chartGeometry();

private:
    // Creates a screen without a parent, starts one reload and spins the event loop until loading
    // clears. It returns null if loading has not cleared within kWaitMs, so callers QVERIFY the
    // pointer first.
    std::unique_ptr<StudioScreen> loaded(Api *api);
    // The texts of every Messages::shown signal since init, oldest first.
    QStringList messages() const;

    // The local suite server, started once. Its URL is exported before the app's shared Api
    // exists, and loadsFromTheLocalServer and the session use it.
    testing::DevServerProcess m_devServer;
    // The loopback server that most tests point the screen at. Its handler answers every request
    // with m_answer.
    testing::LoopbackServer m_server;
    QNetworkAccessManager m_client;
    // An Api aimed at the loopback server, built on m_client.
    std::unique_ptr<Api> m_api;
    // The reply for the next request. Each test sets it before loading, and init resets it to the
    // full answer.
    HttpResponse m_answer;
    // Screen names pushed through the Navigator, in push order; m_pushedProperties holds the
    // matching properties at the same index.
    QStringList m_pushed;
    QList<QVariantMap> m_pushedProperties;
    // A spy on Messages::shown, recreated by init so each test sees only its own messages.
    std::unique_ptr<QSignalSpy> m_messages;
};

void TstStudioScreen::initTestCase()
{
    QVERIFY(m_devServer.start());
    qputenv("VIDEOS_SERVER_URL", m_devServer.baseUrl().toUtf8()); // before the shared Api exists
    // The handler ignores the request and returns whatever m_answer holds when the request
    // arrives. A test can therefore change m_answer between reloads.
    m_server.handler = [this](const HttpRequest &) { return m_answer; };
    m_api = std::make_unique<Api>(m_server.baseUrl(), &m_client);
    Navigator::instance().attachStack(); // this test stands in for the window's stack
    // Each push is recorded and then closed with an empty result. The close is what lets upload()
    // see the upload screen go away and reload.
    connect(&Navigator::instance(), &Navigator::pushRequested, this,
            [this](int id, const QString &screen, const QVariantMap &properties) {
                m_pushed << screen;
                m_pushedProperties << properties;
                // After the opener has started waiting for it.
                QTimer::singleShot(0, this, [id] { Navigator::instance().screenClosed(id, {}); });
            });
    // The session must finish initializing before tests read signedIn or call login.
    testing::await(Session::instance().init());
}

void TstStudioScreen::init()
{
    // Every test starts from the full answer with no recorded requests, pushes or messages.
    m_answer = answer(200, bytes(fullAnswer()));
    m_server.requests.clear();
    m_pushed.clear();
    m_pushedProperties.clear();
    // A new spy per test keeps messages from earlier tests out of messages().
    m_messages = std::make_unique<QSignalSpy>(&Messages::instance(), &Messages::shown);
}

std::unique_ptr<StudioScreen> TstStudioScreen::loaded(Api *api)
{
    auto screen = std::make_unique<StudioScreen>(api, nullptr);
    screen->reload();
    // qWaitFor runs the event loop, which is what lets the network reply arrive and be applied.
    if (!QTest::qWaitFor([&] { return !screen->loading(); }, testing::kWaitMs)) {
        return nullptr;
    }
    return screen;
}

QStringList TstStudioScreen::messages() const
{
    QStringList shown;
    // Each spy entry holds the arguments of one signal; the first argument is the shown text.
    for (const QList<QVariant> &signal : *m_messages) {
        shown << signal.first().toString();
    }
    return shown;
}

// Each row pairs a JSON video list with the exact CSV expected from it. Text fields are always
// quoted and counts are written bare. created_at keeps only its date, so "2024-05-01T10:20:00Z"
// becomes "2024-05-01". Rows are joined by line feeds.
void TstStudioScreen::csv_data()
{
    QTest::addColumn<QString>("videos");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no videos: the header alone") << "[]" << kHeader;
    QTest::newRow("no list at all") << "null" << kHeader;
    QTest::newRow("every field")
        << R"([{"title": "Aarti", "category": "Music", "visibility": "public", "views": 10,
               "likes": 2, "comments": 0, "duration": "4:05",
               "created_at": "2024-05-01T10:20:00Z"}])"
        << kHeader + "\n\"Aarti\",\"Music\",\"public\",10,2,0,\"4:05\",\"2024-05-01\"";
    // A quote inside a field is doubled inside the enclosing quotes: Say "hi" is written as "Say
    // ""hi""". Absent text members become "".
    QTest::newRow("quotes doubled inside the enclosing quotes")
        << R"([{"title": "Say \"hi\"", "category": "A \"b\"", "views": 1, "likes": 1,
               "comments": 1, "created_at": "2024-01-01T00:00:00Z"}])"
        << kHeader + "\n\"Say \"\"hi\"\"\",\"A \"\"b\"\"\",\"\",1,1,1,\"\",\"2024-01-01\"";
    QTest::newRow("commas and new lines stay inside the field")
        << R"([{"title": "One, two\nthree", "views": 3, "likes": 0, "comments": 0}])"
        << kHeader + "\n\"One, two\nthree\",\"\",\"\",3,0,0,\"\",\"\"";
    QTest::newRow("absent and null members")
        << R"([{"title": null, "views": null, "duration": null, "created_at": null}])"
        << kHeader + "\n\"\",\"\",\"\",0,0,0,\"\",\"\"";
    // Counts are written as they came. 12.0 stays 12.0, the text "7" is written unquoted as 7, and
    // -1 is kept.
    QTest::newRow("counts as they came") << R"([{"title": "x", "views": 12.0, "likes": "7",
                                                 "comments": -1}])"
                                         << kHeader + "\n\"x\",\"\",\"\",12.0,7,-1,\"\",\"\"";
    // A count that came as text containing a comma is quoted, so "1,234" stays one field.
    QTest::newRow("a count that came as text with a comma is quoted")
        << R"([{"title": "x", "views": "1,234", "likes": 0, "comments": 0}])"
        << kHeader + "\n\"x\",\"\",\"\",\"1,234\",0,0,\"\",\"\"";
    QTest::newRow("a date without a time is kept whole")
        << R"([{"title": "x", "created_at": "2024-05-01"}])"
        << kHeader + "\n\"x\",\"\",\"\",0,0,0,\"\",\"2024-05-01\"";
    QTest::newRow("two videos, in order, no line feed after the last")
        << R"([{"title": "B"}, {"title": "A"}])"
        << kHeader + "\n\"B\",\"\",\"\",0,0,0,\"\",\"\"\n\"A\",\"\",\"\",0,0,0,\"\",\"\"";
    // An element that is not an object still yields a row, filled with empty text and zero counts.
    QTest::newRow("an element that is not an object")
        << R"([7])" << kHeader + "\n\"\",\"\",\"\",0,0,0,\"\",\"\"";
}

void TstStudioScreen::csv()
{
    QFETCH(QString, videos);
    QFETCH(QString, expected);
    // csv is static and takes the parsed list directly, so these rows need no screen or server.
    QCOMPARE(StudioScreen::csv(Json::parse(videos.toStdString())), expected);
}

void TstStudioScreen::showsTheAnswer()
{
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    // A single reload sends exactly one request, to the studio path.
    QCOMPARE(m_server.requests.size(), 1);
    QCOMPARE(m_server.requests.first().target, QByteArray("/api/v1/videos/studio"));
    QCOMPARE(screen->view(), StudioScreen::View::Page);
    QCOMPARE(labels(screen->totals(), "label"),
             QStringList({"Videos", "Views", "Likes", "Comments", "Subscribers"}));
    QCOMPARE(labels(screen->totals(), "value"), QStringList({"3", "12K", "7", "1.5M", "999"}));
    QCOMPARE(labels(screen->bars(), "day"),
             QStringList({"2026-12-15", "2026-12-16", "2026-12-17"}));
    QCOMPARE(screen->chartTitle(), QStringLiteral("Views in the last 30 days: 50"));
    // The storage pct of 25.5 becomes a fraction of 0.255.
    QCOMPARE(screen->storageFraction(), 0.255);
    QCOMPARE(screen->storageText(), QStringLiteral("2611.2 MB / 10240 MB"));
    QCOMPARE(labels(screen->videos(), "title"), QStringList({"Morning aarti", "Evening satsang"}));
    QCOMPARE(
        labels(screen->videos(), "line"),
        QStringList({"1 view · 2 👍 · 3 💬 · public", "2.5K views · 0 👍 · 0 💬 · 🔴 Live · members"}));
    QCOMPARE(labels(screen->recentComments(), "line"), QStringList{"Asha: Beautiful!"});
    QCOMPARE(labels(screen->recentComments(), "title"), QStringList{"Morning aarti"});
}

void TstStudioScreen::oddMembers()
{
    // Every member is of the wrong JSON type. Each part falls back to zeros or empty lists, and
    // the page still shows instead of an error.
    m_answer = answer(200, R"({"stats": [1, 2], "spark": {"day": "x"}, "storage": "full",
                              "videos": "none", "recent_comments": [], "spark_total": null})");
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    QCOMPARE(screen->view(), StudioScreen::View::Page);
    QCOMPARE(labels(screen->totals(), "value"), QStringList({"0", "0", "0", "0", "0"}));
    QVERIFY(screen->bars().isEmpty());
    QCOMPARE(screen->chartTitle(), QStringLiteral("Views in the last 30 days: 0"));
    QCOMPARE(screen->storageFraction(), 0.0);
    QCOMPARE(screen->storageText(), QStringLiteral("0 MB / 0 MB"));
    QVERIFY(screen->videos().isEmpty());
    QVERIFY(screen->recentComments().isEmpty()); // no comments card
    // "videos" is a string here, so the copy holds the header row alone.
    screen->copyCsv();
    QCOMPARE(QGuiApplication::clipboard()->text(), kHeader);

    // A pct of 250 is capped at 1.0, and a spark count sent as the text "12" still gives a whole
    // value of 12.
    m_answer = answer(200, R"({"storage": {"pct": 250}, "spark": [{"day": "d", "n": "12"}]})");
    const auto over = loaded(m_api.get());
    QVERIFY(over);
    QCOMPARE(over->storageFraction(), 1.0); // a bar cannot be more than full
    QCOMPARE(over->bars().first().toMap().value("whole").toLongLong(), 12);
}

void TstStudioScreen::firstLoadFailures_data()
{
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<QString>("error");
    // The error text comes from the body's "error" member or, failing that, its "detail" member.
    // An HTML error page gives a generic text carrying the status. A readable status with an
    // unreadable body (200 HTML, cut mid-body) gives the unreachable text.
    QTest::newRow("server's message")
        << answer(503, R"({"error": "Studio is resting"})") << QStringLiteral("Studio is resting");
    QTest::newRow("server's detail")
        << answer(500, R"({"detail": "Try again later"})") << QStringLiteral("Try again later");
    QTest::newRow("HTML error page") << answer(502, "<html>Bad gateway</html>", "text/html")
                                     << QStringLiteral("Something went wrong (502).");
    QTest::newRow("a portal's page with 200")
        << answer(200, "<html>Sign in to Wi-Fi</html>", "text/html") << kUnreachable;
    HttpResponse cut = answer(200, bytes(fullAnswer()));
    cut.cutMidBody = true;
    QTest::newRow("cut mid-body") << cut << kUnreachable;
}

void TstStudioScreen::firstLoadFailures()
{
    QFETCH(HttpResponse, response);
    QFETCH(QString, error);
    m_answer = response;
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    // When the first load fails there is no earlier answer to keep, so the Error view shows.
    QCOMPARE(screen->view(), StudioScreen::View::Error);
    QCOMPARE(screen->error(), error);
    QVERIFY(screen->videos().isEmpty());

    // Pulled again once the server is back: the numbers take the error's place.
    m_answer = answer(200, bytes(fullAnswer()));
    screen->reload();
    QTRY_COMPARE_WITH_TIMEOUT(screen->view(), StudioScreen::View::Page, testing::kWaitMs);
    QCOMPARE(screen->videos().size(), 2);
}

void TstStudioScreen::failedReloadKeepsTheAnswer()
{
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    m_answer = answer(503, R"({"error": "Studio is resting"})");
    screen->reload();
    // loading is already true right after reload returns, before any reply arrives.
    QVERIFY(screen->loading());
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), testing::kWaitMs);
    QCOMPARE(screen->view(), StudioScreen::View::Page);
    QCOMPARE(labels(screen->videos(), "title"), QStringList({"Morning aarti", "Evening satsang"}));
    // A failed reload after a success leaves the old page and reports the error as a shown message
    // instead.
    QCOMPARE(messages(), QStringList{"Studio is resting"});

    // A later success replaces the numbers.
    Json fewer = fullAnswer();
    // An empty videos list tells the later answer apart from the one already shown.
    fewer["videos"] = Json::array();
    m_answer = answer(200, bytes(fewer));
    screen->reload();
    QTRY_VERIFY_WITH_TIMEOUT(screen->videos().isEmpty(), testing::kWaitMs);
    QCOMPARE(screen->view(), StudioScreen::View::Page);
}

void TstStudioScreen::unauthorizedSignsOut()
{
    // Signs in against the suite server so there is a session for the 401 from the loopback server
    // to end.
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    m_answer = answer(401, R"({"error": "Please sign in."})");
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    QVERIFY(!Session::instance().signedIn());
    QCOMPARE(screen->view(), StudioScreen::View::Error);
    QCOMPARE(screen->error(), QStringLiteral("Please sign in."));
}

void TstStudioScreen::copyCsvPutsTheListOnTheClipboard()
{
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    screen->copyCsv();
    QCOMPARE(QGuiApplication::clipboard()->text(),
             kHeader + "\n\"Morning aarti\",\"Bhajans & Kirtan\",\"public\",1,2,3,\"4:05\","
                       "\"2024-05-01\"\n\"Evening satsang\",\"Other\",\"members\",2500,0,0,\"\","
                       "\"2024-06-02\"");
    QCOMPARE(messages(), QStringList{"Copied as CSV — paste it into a spreadsheet."});
}

void TstStudioScreen::uploadButtonsReloadWhenTheUploadScreenCloses()
{
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    // Each upload pushes the upload screen. The stub closes it on the next loop turn and the
    // studio then reloads, so the request count goes from 1 to 2 and then to 3.
    screen->upload(QString());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), 2, testing::kWaitMs);
    screen->upload(QStringLiteral("Bhajans & Kirtan"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requests.size(), 3, testing::kWaitMs);
    QCOMPARE(m_pushed, QStringList({"creator/UploadScreen.qml", "creator/UploadScreen.qml"}));
    // An empty category pushes no properties; a named one is passed as initialCategory.
    QVERIFY(m_pushedProperties.at(0).isEmpty());
    QCOMPARE(m_pushedProperties.at(1),
             QVariantMap({{"initialCategory", QStringLiteral("Bhajans & Kirtan")}}));
    // Waits out the last reload so it does not reach into the next test.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), testing::kWaitMs);

    // A studio closed while the upload screen was open does not load again.
    auto gone = std::make_unique<StudioScreen>(m_api.get(), nullptr);
    gone->upload(QString());
    // The screen is destroyed before the stub's close arrives. The push is still recorded, and
    // processEvents delivers the close, after which no request may follow.
    gone.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_pushed.size(), 3, testing::kWaitMs);
    QCoreApplication::processEvents();
    QCOMPARE(m_server.requests.size(), 3);
}

void TstStudioScreen::rowOpensTheVideo()
{
    const auto screen = loaded(m_api.get());
    QVERIFY(screen);
    // openVideo takes a row index counted from 0, so 1 is the second video (id 6).
    screen->openVideo(1);
    screen->openVideo(2); // past the end: nothing
    QCOMPARE(m_pushed, QStringList{"watch/WatchScreen.qml"});
    const auto card = m_pushedProperties.first().value("card").value<VideoCard>();
    QCOMPARE(card.id, 6);
    QCOMPARE(card.src, QStringLiteral("live"));
    // The live row opens the watch screen without the goLive property.
    QVERIFY(!m_pushedProperties.first().contains("goLive"));
}

void TstStudioScreen::loadsFromTheLocalServer()
{
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    // Uses the app's shared Api, which talks to the suite server set through VIDEOS_SERVER_URL.
    const auto screen = loaded(VideosApp::instance().api());
    QVERIFY(screen);
    QCOMPARE(screen->view(), StudioScreen::View::Page);
    QCOMPARE(screen->bars().size(), 30);
    QVERIFY(!screen->videos().isEmpty());
    QVERIFY(screen->storageText().endsWith(QStringLiteral(" MB / 10240 MB")));
    screen->copyCsv();
    const QString csv = QGuiApplication::clipboard()->text();
    QVERIFY(csv.startsWith(kHeader + QLatin1Char('\n')));
    // Every data row starts with its quoted title after a line feed, so the count of that pair
    // matches the number of videos.
    QCOMPARE(csv.count(QStringLiteral("\n\"")), screen->videos().size()); // one line per video
    // Leaves the session signed out after this test.
    testing::await(Session::instance().logout());
}

void TstStudioScreen::chartBars_data()
{
    // The rows fit a bar height of 4 + 62 × n / max, held between 4 and 66. For example, 10 of 40
    // gives 4 + 15.5 = 19.5. A max of 0 gives the full 66.
    QTest::addColumn<double>("n");
    QTest::addColumn<qint64>("max");
    QTest::addColumn<double>("height");
    QTest::newRow("a day without views") << 0.0 << qint64(1) << 4.0;
    QTest::newRow("the busiest day") << 40.0 << qint64(40) << 66.0;
    QTest::newRow("a quarter") << 10.0 << qint64(40) << 19.5;
    QTest::newRow("a fraction above the whole maximum stays in the row")
        << 2.5 << qint64(2) << 66.0;
    QTest::newRow("below zero") << -5.0 << qint64(10) << 4.0;
    QTest::newRow("no maximum given") << 1.0 << qint64(0) << 66.0;
}

void TstStudioScreen::chartBars()
{
    QFETCH(double, n);
    QFETCH(qint64, max);
    QFETCH(double, height);
    QCOMPARE(ViewsChart::barHeight(n, max), height);
}

void TstStudioScreen::chartGeometry()
{
    // The chart is 300 wide and one row high. With 3 bars each slot is 100 wide and each bar 98
    // wide, 1 px in from both sides.
    ViewsChart chart;
    chart.setSize(QSizeF(300, ViewsChart::kRowHeight));
    QVariantList bars;
    for (int i = 0; i < 3; ++i) {
        bars << QVariantMap{{"day", QStringLiteral("d%1").arg(i)},
                            {"n", double(i * 10)},
                            {"whole", i * 10},
                            {"text", QString::number(i * 10)}};
    }
    chart.setBars(bars);
    // Bars sit on the bottom edge at y = 70: height 4 starts at 66, 10 of 20 gives 4 + 31 = 35 and
    // starts at 35, and the busiest gives 66 and starts at 4.
    QCOMPARE(chart.barRect(0), QRectF(1, 66, 98, 4));    // all-zero days show 4 px
    QCOMPARE(chart.barRect(1), QRectF(101, 35, 98, 35)); // half of the busiest
    QCOMPARE(chart.barRect(2), QRectF(201, 4, 98, 66));  // bottom-aligned in 70 px
    // An index past the last bar gives an empty rect.
    QCOMPARE(chart.barRect(3), QRectF());
    // barAt maps an x position to its 100-px slot; 300 lies past the last slot and gives -1.
    QCOMPARE(chart.barAt(0), 0);
    QCOMPARE(chart.barAt(150), 1);
    QCOMPARE(chart.barAt(299.5), 2);
    QCOMPARE(chart.barAt(300), -1);

    QSignalSpy hovered(&chart, &ViewsChart::hoveredChanged);
    // Hovering at x = 150 selects bar 1, whose hover text is "day: text". Leaving resets the index
    // to -1, and each change emits hoveredChanged once, two in all.
    QHoverEvent move(QEvent::HoverMove, QPointF(150, 50), QPointF(150, 50), QPointF(0, 0));
    QCoreApplication::sendEvent(&chart, &move);
    QCOMPARE(chart.hoveredIndex(), 1);
    QCOMPARE(chart.hoveredText(), QStringLiteral("d1: 10"));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(150, 50));
    QCoreApplication::sendEvent(&chart, &leave);
    QCOMPARE(chart.hoveredIndex(), -1);
    QCOMPARE(hovered.size(), 2);
}

QTEST_MAIN(TstStudioScreen)
#include "tst_studio_screen.moc"
