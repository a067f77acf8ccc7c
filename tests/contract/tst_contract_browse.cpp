// Contract of the local suite server: feeds, search, categories, demo catalogue.
#include "devserver_process.h"

#include <QSet>
#include <QTest>

using namespace testing;
using videos::Json;

class TstContractBrowse : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void feeds_data();
    void feeds();
    void pagingWalksTheWholeCatalogue();
    void meta();

private:
    DevServerProcess m_server;
};

// Starts the one server used by every test here; a failed start ends the test case.
void TstContractBrowse::initTestCase()
{
    QVERIFY(m_server.start());
}

void TstContractBrowse::feeds_data()
{
    QTest::addColumn<QString>("user"); // "" when signed out
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    // Rows checked with "none" or "no_subscriptions" expect an empty list. Every other value names
    // a rule that each returned card must meet.
    QTest::addColumn<QString>("check"); // what every card (or the answer) must satisfy
    QTest::newRow("home") << ""
                          << "tab=home&page=0" << 200 << "cards";
    QTest::newRow("trending by views") << ""
                                       << "tab=trending&page=0" << 200 << "by-views";
    QTest::newRow("shorts") << ""
                            << "tab=shorts&page=0" << 200 << "short";
    QTest::newRow("live now") << ""
                              << "tab=live&page=0" << 200 << "live";
    // The category is URL-encoded: %20 is a space and %26 an ampersand. The server therefore
    // receives "Bhajans & Kirtan" as one value instead of splitting the query at the &.
    QTest::newRow("category") << ""
                              << "tab=home&category=Bhajans%20%26%20Kirtan&page=0" << 200
                              << "bhajans";
    QTest::newRow("search") << ""
                            << "tab=home&q=raag&page=0" << 200 << "raag";
    // %25_%25 decodes to %_%. The search must treat % and _ as literal characters rather than as
    // LIKE wildcards that match everything, so nothing is found.
    QTest::newRow("search with LIKE wildcards finds nothing")
        << ""
        << "tab=home&q=%25_%25&page=0" << 200 << "none";
    // The subscriptions and mine tabs need a session; signed-out requests get 401.
    QTest::newRow("subscriptions signed out") << ""
                                              << "tab=subscriptions&page=0" << 401 << "";
    // "other" follows no channel, so its feed is empty and says why in empty_reason.
    QTest::newRow("subscriptions without any")
        << "other"
        << "tab=subscriptions&page=0" << 200 << "no_subscriptions";
    QTest::newRow("subscriptions") << "demo"
                                   << "tab=subscriptions&page=0" << 200 << "cards";
    QTest::newRow("mine") << "demo"
                          << "tab=mine&page=0" << 200 << "mine";
    QTest::newRow("mine signed out") << ""
                                     << "tab=mine&page=0" << 401 << "";
}

void TstContractBrowse::feeds()
{
    QFETCH(QString, user);
    QFETCH(QString, query);
    QFETCH(int, status);
    QFETCH(QString, check);
    PlainClient client(m_server.baseUrl());
    // An empty user leaves the client signed out. Every named user signs in with demo-password.
    if (!user.isEmpty()) {
        QCOMPARE(client.signIn(user, QStringLiteral("demo-password")), 200);
    }
    const HttpAnswer answer = client.get(QStringLiteral("/api/v1/videos/feed?") + query);
    QCOMPARE(answer.status, status);
    // Any non-200 answer must still carry a non-empty error text, and no card checks follow.
    if (status != 200) {
        QVERIFY(!answer.json()["error"].get<std::string>().empty());
        return;
    }
    const Json json = answer.json();
    const Json &items = json["items"];
    if (check == QLatin1String("no_subscriptions")) {
        QVERIFY(items.empty());
        QCOMPARE_JSON(json["empty_reason"], Json("no_subscriptions"));
        return;
    }
    if (check == QLatin1String("none")) {
        QVERIFY(items.empty());
        return;
    }
    // The per-card rules need at least one card; without this check an empty feed would pass every
    // rule vacuously.
    QVERIFY(!items.empty());
    // Starting at the largest value lets the first card pass. After that, each card may have no
    // more views than the one before it. For example, 900, 900, 450 passes, while 450, 900 fails.
    qint64 lastViews = std::numeric_limits<qint64>::max();
    for (const Json &card : items) {
        QVERIFY(card["id"].is_number_integer());
        QVERIFY(card["views"].is_number_integer());
        QVERIFY(!card["title"].get<std::string>().empty());
        QVERIFY(!card["thumb"].get<std::string>().empty());
        const QString title = QString::fromStdString(card["title"].get<std::string>());
        if (check == QLatin1String("by-views")) {
            QVERIFY(card["views"].get<qint64>() <= lastViews);
            lastViews = card["views"].get<qint64>();
        } else if (check == QLatin1String("short")) {
            QCOMPARE_JSON(card["is_short"], Json(true));
        } else if (check == QLatin1String("live")) {
            QCOMPARE_JSON(card["is_live"], Json(true));
            QCOMPARE_JSON(card["embed"], Json("native"));
        } else if (check == QLatin1String("bhajans")) {
            QCOMPARE_JSON(card["category"], Json("Bhajans & Kirtan"));
        } else if (check == QLatin1String("raag")) {
            // A search hit may match on the channel rather than the title. The title is printed if
            // the check fails.
            QVERIFY2(title.contains(QLatin1String("raag"), Qt::CaseInsensitive) ||
                         card["channel"] == Json("Sangeet Sabha"),
                     qPrintable(title));
        } else if (check == QLatin1String("mine")) {
            QCOMPARE_JSON(card["owner"], Json(user.toStdString()));
        }
    }
}

// Follows has_more from page 0 until the server reports no more pages. The 50-page cap still ends
// the test if has_more never turns false.
void TstContractBrowse::pagingWalksTheWholeCatalogue()
{
    PlainClient client(m_server.baseUrl());
    QSet<qint64> seen;
    QSet<QString> categories;
    bool more = true;
    int page = 0;
    for (; more && page < 50; ++page) {
        const Json json =
            client.get(QStringLiteral("/api/v1/videos/feed?tab=home&page=%1").arg(page)).json();
        for (const Json &card : json["items"]) {
            // No card id may appear twice, so pages must not overlap.
            QVERIFY2(!seen.contains(card["id"].get<qint64>()), "a card came twice");
            seen.insert(card["id"].get<qint64>());
            categories.insert(QString::fromStdString(card["category"].get<std::string>()));
        }
        more = json["has_more"].get<bool>();
    }
    // Still true here only if the 50-page cap was reached.
    QVERIFY(!more);
    // The demo catalogue must hold at least 60 distinct cards across at least 8 categories, and
    // both named categories must appear.
    QVERIFY2(seen.size() >= 60, qPrintable(QString::number(seen.size())));
    QVERIFY(categories.size() >= 8);
    QVERIFY(categories.contains(QStringLiteral("Bhajans & Kirtan")) &&
            categories.contains(QStringLiteral("Other")));
}

void TstContractBrowse::meta()
{
    const Json json =
        PlainClient(m_server.baseUrl()).get(QStringLiteral("/api/v1/videos/meta")).json();
    QVERIFY(json["categories"].size() >= 8);
    // "Other" must come last in the category list.
    QCOMPARE_JSON(json["categories"].back(), Json("Other"));
    QVERIFY(json["max_upload_mb"].is_number_integer());
}

QTEST_GUILESS_MAIN(TstContractBrowse)
#include "tst_contract_browse.moc"
