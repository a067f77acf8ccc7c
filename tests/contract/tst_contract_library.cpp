// Contract of the local suite server: library tabs and playlists.
#include "devserver_process.h"

#include <QTest>

using namespace testing;
using videos::Json;

// Fixture shared by all tests. QTest runs these slots in declaration order, so initTestCase signs
// in once and every later test reuses that demo session.
class TstContractLibrary : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tabs_data();
    void tabs();
    void watchLaterIsAPlaylist();
    void playlistLifecycle();
    void refusals_data();
    void refusals();

private:
    // Collects the "id" of each element in the server's order, so a QCOMPARE against a QList
    // checks both membership and position.
    QList<qint64> ids(const Json &items) const;
    DevServerProcess m_server;
    // Created in initTestCase rather than in the constructor, because the base URL exists only
    // after the server has started.
    std::unique_ptr<PlainClient> m_demo;
};

void TstContractLibrary::initTestCase()
{
    QVERIFY(m_server.start());
    m_demo = std::make_unique<PlainClient>(m_server.baseUrl());
    // The session cookie kept by m_demo carries every later request in this file.
    QCOMPARE(m_demo->signIn(QStringLiteral("demo"), QStringLiteral("demo-password")), 200);
}

QList<qint64> TstContractLibrary::ids(const Json &items) const
{
    QList<qint64> list;
    for (const Json &item : items) {
        list << item["id"].get<qint64>();
    }
    return list;
}

void TstContractLibrary::tabs_data()
{
    // Each known tab answers 200 for the demo user. An unknown tab name answers 400.
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("status");
    QTest::newRow("history") << "history" << 200;
    QTest::newRow("watch later") << "watchlater" << 200;
    QTest::newRow("liked") << "liked" << 200;
    QTest::newRow("unknown") << "everything" << 400;
}

void TstContractLibrary::tabs()
{
    QFETCH(QString, tab);
    QFETCH(int, status);
    const HttpAnswer answer = m_demo->get(QStringLiteral("/api/v1/videos/library?tab=") + tab);
    QCOMPARE(answer.status, status);
    if (status == 200) {
        // Rests on the demo seed data holding at least one item in each of the three tabs.
        QVERIFY(!answer.json()["items"].empty()); // the demo user has some of each
    }
    // A fresh client that is not signed in gets 401 on every row, including "everything". The
    // sign-in check therefore comes before tab validation.
    QCOMPARE(PlainClient(m_server.baseUrl())
                 .get(QStringLiteral("/api/v1/videos/library?tab=") + tab)
                 .status,
             401);
}

void TstContractLibrary::watchLaterIsAPlaylist()
{
    const Json lists = m_demo->get(QStringLiteral("/api/v1/videos/playlists")).json()["items"];
    // Expects at least three playlists for the demo user, with the watch-later list first.
    QVERIFY(lists.size() >= 3);
    QCOMPARE_JSON(lists[0]["is_watch_later"], Json(true));
    const Json later =
        m_demo->get(QStringLiteral("/api/v1/videos/library?tab=watchlater")).json()["items"];
    // The playlist's count must equal the number of items in the watch-later tab, so both views
    // read the same list.
    QCOMPARE_JSON(lists[0]["count"], Json(later.size()));
    // The list can be read but neither renamed nor deleted.
    const QString path =
        QStringLiteral("/api/v1/videos/playlist/%1").arg(lists[0]["id"].get<qint64>());
    QCOMPARE(m_demo->get(path).status, 200);
    // Edit and delete answer 404 rather than 403 for the watch-later list, as if it were not
    // found.
    QCOMPARE(m_demo
                 ->postJson(path + QStringLiteral("/edit"),
                            Json{{"name", "x"}, {"description", ""}, {"visibility", "public"}})
                 .status,
             404);
    QCOMPARE(m_demo->postJson(path + QStringLiteral("/delete"), Json::object()).status, 404);
}

void TstContractLibrary::playlistLifecycle()
{
    const Json feed =
        m_demo->get(QStringLiteral("/api/v1/videos/feed?tab=home&page=1")).json()["items"];
    // Takes the first three home-feed cards and assumes the feed holds at least three.
    const Json a = feed[0], b = feed[1], c = feed[2];
    // A video reference is its id plus its src, the shape that every playlist action and the
    // create call expect.
    const auto ref = [](const Json &card) {
        return Json{{"video_id", card["id"]}, {"src", card["src"]}};
    };

    Json body{{"name", "Road trip"}, {"visibility", "members"}, {"description", ""}};
    // Merging the first card into the create body makes the new list start with one video, hence
    // count 1.
    body.update(ref(a));
    const HttpAnswer created = m_demo->postJson(QStringLiteral("/api/v1/videos/playlists"), body);
    QCOMPARE(created.status, 200);
    const Json list = created.json()["playlist"];
    QCOMPARE_JSON(list["count"], Json(1));
    const QString path = QStringLiteral("/api/v1/videos/playlist/%1").arg(list["id"].get<qint64>());
    // Posts one action with the card's reference and returns the resulting order of ids. Starting
    // from [a], add b gives [a, b].
    const auto act = [&](const char *action, const Json &card) {
        return ids(m_demo->postJson(path + QLatin1Char('/') + QLatin1String(action), ref(card))
                       .json()["items"]);
    };
    const qint64 ia = a["id"].get<qint64>(), ib = b["id"].get<qint64>(), ic = c["id"].get<qint64>();
    QCOMPARE(act("add", b), (QList<qint64>{ia, ib}));
    QCOMPARE(act("add", c), (QList<qint64>{ia, ib, ic}));
    // Adding a video already in the list leaves it unchanged.
    QCOMPARE(act("add", c), (QList<qint64>{ia, ib, ic})); // once only
    // Up swaps c with its predecessor: [a, b, c] becomes [a, c, b]. Down on a then gives [c, a,
    // b]. Up on the first item and down on the last are no-ops.
    QCOMPARE(act("up", c), (QList<qint64>{ia, ic, ib}));
    QCOMPARE(act("up", a), (QList<qint64>{ia, ic, ib})); // already first
    QCOMPARE(act("down", a), (QList<qint64>{ic, ia, ib}));
    QCOMPARE(act("down", b), (QList<qint64>{ic, ia, ib})); // already last
    QCOMPARE(act("remove", a), (QList<qint64>{ic, ib}));

    // The video and src filters make each playlist report has_video for that one video.
    const Json withVideo = m_demo
                               ->get(QStringLiteral("/api/v1/videos/playlists?video=%1&src=%2")
                                         .arg(ib)
                                         .arg(QString::fromStdString(b["src"].get<std::string>())))
                               .json();
    // Stays false if the new list is missing from the answer, so the test fails in that case too.
    bool flagged = false;
    for (const Json &l : withVideo["items"]) {
        if (l["id"] == list["id"]) {
            flagged = l["has_video"].get<bool>();
        }
    }
    QVERIFY(flagged);

    const Json edited =
        m_demo
            ->postJson(path + QStringLiteral("/edit"), Json{{"name", "Road trip 2026"},
                                                            {"description", "Hills"},
                                                            {"visibility", "public"}})
            .json();
    QCOMPARE_JSON(edited["playlist"]["name"], Json("Road trip 2026"));
    // A fresh read checks that the edit was stored, not only echoed back.
    QCOMPARE_JSON(m_demo->get(path).json()["playlist"]["description"], Json("Hills"));
    QCOMPARE(m_demo->postJson(path + QStringLiteral("/delete"), Json::object()).status, 200);
    // After deletion the list reads as not found.
    QCOMPARE(m_demo->get(path).status, 404);
}

void TstContractLibrary::refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // Malformed create bodies (blank name, unknown visibility, non-string name, non-JSON body) get
    // 400.
    QTest::newRow("no name") << "/api/v1/videos/playlists"
                             << QByteArray(R"({"name":"  ","visibility":"public"})") << 400;
    QTest::newRow("odd visibility")
        << "/api/v1/videos/playlists" << QByteArray(R"({"name":"a","visibility":"world"})") << 400;
    QTest::newRow("name of the wrong kind")
        << "/api/v1/videos/playlists" << QByteArray(R"({"name":["a"],"visibility":"public"})")
        << 400;
    QTest::newRow("body not json") << "/api/v1/videos/playlists" << QByteArray("name=a") << 400;
    // Assumes id 999999 is not a list the demo user owns. Such lists answer 404, and so does an
    // unknown action.
    QTest::newRow("someone else's list")
        << "/api/v1/videos/playlist/999999/add" << QByteArray(R"({"video_id":1})") << 404;
    QTest::newRow("unknown action")
        << "/api/v1/videos/playlist/1/shuffle" << QByteArray(R"({"video_id":1})") << 404;
}

void TstContractLibrary::refusals()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // Sends the raw bytes under a JSON content type, so even "name=a" reaches the server labelled
    // as JSON.
    QCOMPARE(m_demo->send("POST", path, body, "application/json").status, status);
}

QTEST_GUILESS_MAIN(TstContractLibrary)
#include "tst_contract_library.moc"
