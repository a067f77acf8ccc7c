// The family section against a loopback server: how its answer is read (defaults and odd
// members), its failures, and recording for a topic.
#include "app/navigator.h"
#include "family/vizarezev_group.h"
#include "family/vizarezev_screen.h"
#include "i18n/i18n.h"
#include "screen_client.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::ScreenClient;

namespace {

// The answer has two topics, the second with no items, one card outside the topics, a total of 3
// and a family size of 5.
const QByteArray kAnswer = R"({
  "visibility": "family",
  "groups": [
    {"icon": "📖", "label": "Stories", "tags": "vizarezev, stories", "category": "Family",
     "items": [{"id": 1, "title": "The tiger"}, {"id": 2, "title": "The river"}]},
    {"icon": "🍲", "label": "Recipes", "tags": "vizarezev, recipes", "category": "Family",
     "items": []}
  ],
  "other": [{"id": 9, "title": "Birthday"}],
  "total": 3,
  "family_size": 5,
  "ideas": ["Tell the story of how you met.", "Teach a lullaby from your childhood."]
})";

// One line per topic: "icon label tags category cards".
QStringList topics(const VizarezevScreen &screen)
{
    // Fields are joined with '|', so a missing field shows as an empty slot, as in "|Games|||1".
    QStringList lines;
    for (VizarezevGroup *group : screen.groups()) {
        lines << QStringList{group->icon(), group->label(), group->tags(), group->category(),
                             QString::number(group->cards()->rowCount())}
                     .join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

class TstVizarezev : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void readsTheAnswer_data();
    void readsTheAnswer();
    void failures_data();
    void failures();
    void failedReloadKeepsThePage();
    void recordingReloadsOnReturn();

private:
    // componentComplete starts the load, which is why the screen shows the spinner before settle;
    // the screen has no parent and is owned by the returned pointer.
    std::unique_ptr<VizarezevScreen> opened()
    {
        auto screen =
            std::make_unique<VizarezevScreen>(m->service.get(), m->session.get(), nullptr);
        screen->componentComplete();
        return screen;
    }
    bool settle(VizarezevScreen &screen)
    {
        // Returns false if loading has not ended within kWaitMs, so callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return !screen.loading(); }, testing::kWaitMs);
    }

    // A fresh client, server and session per test, made in init and dropped in cleanup, so no
    // handler or sign-in carries over between tests.
    std::unique_ptr<ScreenClient> m;
};

void TstVizarezev::init()
{
    // Sets English so the summary line matches the expected English text.
    I18n::instance().setLang(QStringLiteral("en"));
    m = std::make_unique<ScreenClient>();
    m->signIn("ann");
}

void TstVizarezev::cleanup()
{
    m.reset();
}

void TstVizarezev::readsTheAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<bool>("showsEmpty");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<int>("other");
    QTest::addColumn<QStringList>("ideas");
    QTest::newRow("full") << kAnswer << "family"
                          << "3 videos · 5 people in the family" << false
                          << QStringList{"📖|Stories|vizarezev, stories|Family|2",
                                         "🍲|Recipes|vizarezev, recipes|Family|0"}
                          << 1
                          << QStringList{"Tell the story of how you met.",
                                         "Teach a lullaby from your childhood."};
    // Topics and ideas still show when the family has no videos yet.
    QTest::newRow("defaults")
        << QByteArray(R"({"groups":[{"icon":"🎲","label":"Games","tags":"g","category":"Family"}],
                          "ideas":["Play"]})")
        << "unlisted"
        << "0 videos · 2 people in the family" << true << QStringList{"🎲|Games|g|Family|0"} << 0
        << QStringList{"Play"};
    QTest::newRow("empty object") << QByteArray("{}") << "unlisted"
                                  << "0 videos · 2 people in the family" << true << QStringList{}
                                  << 0 << QStringList{};
    QTest::newRow("nulls") << QByteArray(R"({"visibility":null,"groups":null,"other":null,
                                            "total":null,"family_size":null,"ideas":null})")
                           << "unlisted"
                           << "0 videos · 2 people in the family" << true << QStringList{} << 0
                           << QStringList{};
    // Non-object groups, items and other cards and non-string ideas are skipped; the total "2" as
    // text is read as 2, so the empty state stays hidden.
    QTest::newRow("odd members are passed over")
        << QByteArray(R"({"groups":[5,"x",{"label":"Games","items":[1,{"id":4},"y"]}],
                          "other":[null,{"id":7}],"total":"2","family_size":3,
                          "ideas":["One",4,{"a":1}]})")
        << "unlisted"
        << "2 videos · 3 people in the family" << false << QStringList{"|Games|||1"} << 1
        << QStringList{"One"};
    // The word "video" loses its plural at a total of 1, while "people" does not change.
    QTest::newRow("one video") << QByteArray(R"({"total":1,"family_size":1})") << "unlisted"
                               << "1 video · 1 people in the family" << false << QStringList{} << 0
                               << QStringList{};
    // A member of the wrong JSON kind reads as empty, and a boolean total reads as 0.
    QTest::newRow("lists of the wrong kind")
        << QByteArray(R"({"groups":{"icon":"x"},"other":"none","ideas":"Sing","total":true})")
        << "unlisted"
        << "0 videos · 2 people in the family" << true << QStringList{} << 0 << QStringList{};
}

void TstVizarezev::readsTheAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, visibility);
    QFETCH(QString, summary);
    QFETCH(bool, showsEmpty);
    QFETCH(QStringList, topics);
    QFETCH(int, other);
    QFETCH(QStringList, ideas);
    m->server.respondWith(ScreenClient::json(200, answer));
    const auto screen = opened();
    QCOMPARE(screen->view(), VizarezevScreen::View::Spinner);
    QVERIFY(settle(*screen));
    QCOMPARE(screen->view(), VizarezevScreen::View::Page);
    QCOMPARE(screen->visibility(), visibility);
    QCOMPARE(screen->summaryLine(), summary);
    QCOMPARE(screen->showsEmpty(), showsEmpty);
    QCOMPARE(::topics(*screen), topics);
    QCOMPARE(screen->other()->rowCount(), other);
    QCOMPARE(screen->ideas(), ideas);
    QCOMPARE(m->server.requests[0].rawPath, QByteArray("/api/v1/videos/vizarezev"));
}

void TstVizarezev::failures_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("server error") << ScreenClient::json(500, R"({"error":"Busy"})") << "Busy"
                                  << true;
    // A 401 ends the session as well as showing the message.
    QTest::newRow("sign-in ended")
        << ScreenClient::json(401, R"({"error":"Sign in"})") << "Sign in" << false;
    // The last field cuts the connection, which shows the same unreachable message as a top-level
    // answer that is not an object.
    QTest::newRow("cut connection") << HttpResponse{200, kAnswer, "application/json", {}, true}
                                    << QString::fromLatin1(kUnreachableMessage) << true;
    QTest::newRow("not an object")
        << ScreenClient::json(200, "[1,2]") << QString::fromLatin1(kUnreachableMessage) << true;
}

void TstVizarezev::failures()
{
    QFETCH(HttpResponse, answer);
    QFETCH(QString, error);
    QFETCH(bool, signedIn);
    m->server.respondWith(answer);
    const auto screen = opened();
    QVERIFY(settle(*screen));
    QCOMPARE(screen->view(), VizarezevScreen::View::Error);
    QCOMPARE(screen->error(), error);
    QCOMPARE(m->session->signedIn(), signedIn);
}

void TstVizarezev::failedReloadKeepsThePage()
{
    // The handler reads this flag on each request, so the first load succeeds and the reload gets
    // a 503.
    bool failing = false;
    m->server.handler = [&failing](const HttpRequest &) {
        return failing ? ScreenClient::json(503, R"({"error":"Busy"})")
                       : ScreenClient::json(200, kAnswer);
    };
    const auto screen = opened();
    QVERIFY(settle(*screen));
    failing = true;
    screen->reload();
    QVERIFY(settle(*screen));
    // After a failed reload the loaded page, its two topics and its summary stay in place instead
    // of the error view.
    QCOMPARE(screen->view(), VizarezevScreen::View::Page);
    QCOMPARE(screen->groups().size(), 2);
    QCOMPARE(screen->summaryLine(), QStringLiteral("3 videos · 5 people in the family"));
}

void TstVizarezev::recordingReloadsOnReturn()
{
    m->server.respondWith(ScreenClient::json(200, kAnswer));
    Navigator &navigator = Navigator::instance();
    // attachStack is called before the spy so that record's push is seen as pushRequested.
    navigator.attachStack();
    QSignalSpy pushed(&navigator, &Navigator::pushRequested);
    const auto screen = opened();
    QVERIFY(settle(*screen));
    // record(5) is past the last topic and pushes nothing, so the one push counted below comes
    // from record(1).
    screen->record(5); // no such topic
    screen->record(1); // a topic without videos still records
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 1, testing::kWaitMs);
    // Signal arguments are the screen id, the QML path and the initial properties; the topic gives
    // tags and category and the page gives visibility.
    QCOMPARE(pushed[0][1].toString(), QStringLiteral("creator/UploadScreen.qml"));
    const QVariantMap properties = pushed[0][2].toMap();
    QCOMPARE(properties.value("initialTitle").toString(), QString());
    QCOMPARE(properties.value("initialTags").toString(), QStringLiteral("vizarezev, recipes"));
    QCOMPARE(properties.value("initialCategory").toString(), QStringLiteral("Family"));
    QCOMPARE(properties.value("initialVisibility").toString(), QStringLiteral("family"));
    QCOMPARE(m->server.requests.size(), 1);

    // Closing the pushed screen, even without an upload, makes the page load again, which shows as
    // a second request.
    navigator.screenClosed(pushed[0][0].toInt(), {}); // closed without uploading
    QTRY_COMPARE_WITH_TIMEOUT(m->server.requests.size(), 2, testing::kWaitMs);
    QVERIFY(settle(*screen));
    QCOMPARE(screen->view(), VizarezevScreen::View::Page);
}

QTEST_MAIN(TstVizarezev)
#include "tst_vizarezev.moc"
