// The feed's state machine against a loopback server: pages, chips, errors, sign-in.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/home_shell.h"
#include "await.h"
#include "fake_token_store.h"
#include "i18n/i18n.h"
#include "loopback_server.h"
#include "paced_server.h"
#include "screens/feed_screen.h"
#include "store/preferences.h"
#include "store/session.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// Builds one feed page in JSON: `count` items with ids counting up from `firstId`, each titled
// "t", plus `has_more`. `extra` is pasted inside the object, so it must start with a comma. For
// example, page(10, 2, true) gives
// {"items":[{"id":10,"title":"t"},{"id":11,"title":"t"}],"has_more":true}.
QByteArray page(int firstId, int count, bool more, const char *extra = "")
{
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i) +
                 R"(,"title":"t"})";
    }
    return "{\"items\":[" + items + "],\"has_more\":" + (more ? "true" : "false") + extra + "}";
}

// A sign-in answer for `user`, whose token is "tok-" followed by the name.
Json signInAnswer(const char *user)
{
    // For example, "ann" becomes token "tok-ann"; the cookie checks further down rely on this
    // form.
    return Json{{"token", std::string("tok-") + user}, {"user", {{"username", user}}}};
}

// Returns "-" when the key is absent, so a missing parameter cannot be mistaken for an empty
// value.
QString queryValue(const HttpRequest &r, const QString &key)
{
    for (const auto &[k, v] : r.query) {
        if (k == key) {
            return v;
        }
    }
    return QStringLiteral("-");
}

} // namespace

class TstFeedScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void lastPageNeverAsksForMore();
    void pagesOneAtATime();
    void failedPageDoesNotRollBack();
    void errorsShowInPlaceOfTheList_data();
    void errorsShowInPlaceOfTheList();
    void chipsReloadFromTheStart();
    void emptyTexts_data();
    void emptyTexts();
    void expiredSignInKeepsWhatIsShown_data();
    void expiredSignInKeepsWhatIsShown();
    void shellBadgeAndWidth_data();
    void shellBadgeAndWidth();
    void lateBadgeOfThePreviousUser();

private:
    // Waits until the feed has no request in flight.
    bool settle(FeedScreen &feed)
    {
        // Returns false if loading is still on when kWaitMs runs out; every caller wraps it in
        // QVERIFY.
        return QTest::qWaitFor([&] { return !feed.loading(); }, testing::kWaitMs);
    }

    // Counts only feed requests, so the categories and notifications requests are left out of the
    // count.
    int feedRequests() const
    {
        return int(std::count_if(m_server->requests.cbegin(), m_server->requests.cend(),
                                 [](const HttpRequest &r) { return r.rawPath.endsWith("/feed"); }));
    }
    // Builds the API, service and session, in that order, on `base`. The session uses the current
    // preferences, and its token store writes into `m_secrets`.
    void makeClient(const QString &base)
    {
        m_api = std::make_unique<Api>(base, &m_client);
        m_service = std::make_unique<VideosService>(m_api.get());
        m_session = std::make_unique<Session>(
            m_api.get(), m_prefs.get(), std::make_unique<testing::FakeTokenStore>(&m_secrets));
        testing::await(m_session->init()); // nothing stored: ready, signed out
    }

    QNetworkAccessManager m_client;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    QHash<QString, QString> m_secrets;
    // Held through a pointer so a test can destroy it and close its port while keeping the base
    // URL.
    std::unique_ptr<LoopbackServer> m_server;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VideosService> m_service;
    std::unique_ptr<Session> m_session;
};

void TstFeedScreen::init()
{
    // The old session is dropped before its preferences object is replaced, because it was built
    // with a pointer to them.
    m_session.reset();
    // Deleting the settings file makes each test start with empty preferences.
    QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("settings.ini")));
    // A fresh server for every test, so its list of requests starts empty.
    m_server = std::make_unique<LoopbackServer>();
    makeClient(m_server->baseUrl());
    // English is set so that the empty texts and error texts match the expected strings.
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstFeedScreen::lastPageNeverAsksForMore()
{
    // The same single page answers every request, and it says there is no more.
    m_server->respondWith(HttpResponse{200, page(1, 3, false), "application/json", {}, false});
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.start();
    QVERIFY(settle(feed));
    QCOMPARE(feed.items()->rowCount(), 3);
    QCOMPARE(feed.view(), FeedScreen::View::Grid);
    // With an end of 100, each of these positions is within reach of the end, yet the "no more"
    // answer keeps it to one request.
    for (double position : {0.0, 500.0, 5000.0}) {
        feed.scrolled(position, 100);
    }
    QVERIFY(settle(feed));
    QCOMPARE(m_server->requests.size(), 1);
    QCOMPARE(queryValue(m_server->requests.first(), "page"), QStringLiteral("0"));
}

void TstFeedScreen::pagesOneAtATime()
{
    // Page n holds ids n*10 to n*10+9 and says there is more only for pages 0 and 1, so there are
    // three pages in all.
    m_server->handler = [](const HttpRequest &r) {
        const int n = queryValue(r, "page").toInt();
        HttpResponse response{200, page(n * 10, 10, n < 2), "application/json", {}, false};
        return response;
    };
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.start();
    QVERIFY(settle(feed));
    feed.scrolled(100, 2000); // far from the end: nothing
    QCOMPARE(feed.loading(), false);
    feed.scrolled(1500, 2000); // within 600 of the end
    feed.scrolled(1600, 2000); // still loading: ignored
    QVERIFY(settle(feed));
    // 500 from the end, so page 2 is asked for.
    feed.scrolled(3000, 3500);
    QVERIFY(settle(feed));
    feed.scrolled(4000, 4000); // the last page said no more
    QVERIFY(settle(feed));
    QStringList pages;
    for (const HttpRequest &r : m_server->requests) {
        pages << queryValue(r, "page");
    }
    QCOMPARE(pages, QStringList({"0", "1", "2"}));
    QCOMPARE(feed.items()->rowCount(), 30);
}

void TstFeedScreen::failedPageDoesNotRollBack()
{
    // Page 1 fails with 500 and the detail "Busy"; every other page succeeds and says there is
    // more.
    m_server->handler = [](const HttpRequest &r) {
        const int n = queryValue(r, "page").toInt();
        if (n == 1) {
            return HttpResponse{500, R"({"detail":"Busy"})", "application/json", {}, false};
        }
        return HttpResponse{200, page(n * 10, 10, true), "application/json", {}, false};
    };
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.start();
    QVERIFY(settle(feed));
    // A position equal to the end asks for the next page, page 1.
    feed.scrolled(1500, 1500);
    QVERIFY(settle(feed));
    // The error text is taken from the body's "detail" field.
    QCOMPARE(feed.error(), QStringLiteral("Busy"));
    QCOMPARE(feed.view(), FeedScreen::View::Grid); // the grid stays
    // The retry asks for page 2, not page 1, so the page counter has moved past the failed page.
    // Pages 0 and 2 give 20 cards.
    feed.scrolled(1500, 1500);
    QVERIFY(settle(feed));
    QCOMPARE(queryValue(m_server->requests.last(), "page"), QStringLiteral("2"));
    QCOMPARE(feed.items()->rowCount(), 20);
}

void TstFeedScreen::errorsShowInPlaceOfTheList_data()
{
    QTest::addColumn<int>("status"); // 0: nothing listening; -1: listening, never answering
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("body");
    // The same refusal body is used in every row; the rows for status 0 and -1 never receive it.
    const QByteArray refusal = R"({"error":"Sign in to see this."})";
    QTest::newRow("signed out") << 401 << int(FeedScreen::View::SignIn) << "Sign in to see this."
                                << refusal;
    // The 503 shows the body's own error text rather than a generic message, and unlike 401 it
    // does not ask for sign-in.
    QTest::newRow("server error, its own words")
        << 503 << int(FeedScreen::View::Error) << "Sign in to see this." << refusal;
    QTest::newRow("no connection")
        << 0 << int(FeedScreen::View::Error)
        << "Could not reach the server. Check your internet connection." << refusal;
    QTest::newRow("a server that never answers")
        << -1 << int(FeedScreen::View::Error)
        << "Could not reach the server. Check your internet connection." << refusal;
    // A captive portal answers 200 with its own page: that is no empty feed.
    QTest::newRow("portal page on success")
        << 200 << int(FeedScreen::View::Error)
        << "Could not reach the server. Check your internet connection."
        << QByteArray("<html><body>Sign in to the hotel Wi-Fi</body></html>");
}

void TstFeedScreen::errorsShowInPlaceOfTheList()
{
    QFETCH(int, status);
    QFETCH(int, view);
    QFETCH(QString, error);
    QFETCH(QByteArray, body);
    m_server->respondWith(HttpResponse{status, body, "application/json", {}, false});
    // The base URL is saved before the server is destroyed, and the client is rebuilt on it, so
    // the request goes to a closed port.
    if (status == 0) {
        const QString base = m_server->baseUrl();
        m_server.reset(); // the port is closed now
        makeClient(base);
    }
    // This silent server is built in every row but used only when the status is negative.
    const testing::PacedServer silent(testing::PacedAnswer{{}, {}, 0, 1, 0, false});
    if (status < 0) {
        makeClient(silent.baseUrl());
        // Keeps the default byte limit and sets the second limit to 500.
        m_api->setLimits(AnswerLimits{AnswerLimits{}.bytes, 500});
    }
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.setTab(QStringLiteral("subscriptions"));
    feed.start();
    QVERIFY(settle(feed));
    QCOMPARE(int(feed.view()), view);
    QCOMPARE(feed.error(), error);
    // Only the 401 asks for sign-in; the other rows show an error without one.
    QCOMPARE(feed.needsLogin(), status == 401);
}

void TstFeedScreen::chipsReloadFromTheStart()
{
    // The metadata request answers with two categories; each feed request gets 10 cards and says
    // there is more.
    m_server->handler = [](const HttpRequest &r) {
        if (r.rawPath.endsWith("/meta")) {
            return HttpResponse{200,
                                R"({"categories":["Music","Bhajans & Kirtan"]})",
                                "application/json",
                                {},
                                false};
        }
        return HttpResponse{200, page(1, 10, true), "application/json", {}, false};
    };
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.setShowCategories(true);
    feed.start();
    // Waits until the categories have loaded.
    QVERIFY(QTest::qWaitFor([&] { return feed.categories().size() == 2; }, testing::kWaitMs));
    QVERIFY(settle(feed));
    // Loads a second page to reach 20 cards, so a count of 10 afterwards shows the list was
    // replaced rather than added to.
    feed.scrolled(900, 900);
    QVERIFY(settle(feed));
    for (int round = 0; round < 2; ++round) { // the chip already chosen reloads too
        feed.chooseCategory(QStringLiteral("Bhajans & Kirtan"));
        QVERIFY(settle(feed));
        QCOMPARE(queryValue(m_server->requests.last(), "page"), QStringLiteral("0"));
        QCOMPARE(queryValue(m_server->requests.last(), "category"),
                 QStringLiteral("Bhajans & Kirtan"));
        QCOMPARE(feed.items()->rowCount(), 10);
    }
}

void TstFeedScreen::emptyTexts_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QByteArray>("reason");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("icon");
    // `reason` is pasted into the page JSON as the extra field, with its leading comma; the other
    // rows add nothing.
    QTest::newRow("no subscriptions") << "subscriptions"
                                      << "" << QByteArray(R"(,"empty_reason":"no_subscriptions")")
                                      << "Subscribe to channels to see their new videos here."
                                      << "subscriptions";
    QTest::newRow("search") << "home"
                            << "zzz" << QByteArray() << "No videos match your search."
                            << "video_library";
    QTest::newRow("mine") << "mine"
                          << "" << QByteArray() << "You have not uploaded any videos yet."
                          << "video_library";
    QTest::newRow("plain") << "trending"
                           << "" << QByteArray() << "No videos yet."
                           << "video_library";
}

void TstFeedScreen::emptyTexts()
{
    QFETCH(QString, tab);
    QFETCH(QString, query);
    QFETCH(QByteArray, reason);
    QFETCH(QString, text);
    QFETCH(QString, icon);
    // An empty page that says there is no more, so the feed shows its empty state.
    m_server->respondWith(
        HttpResponse{200, page(0, 0, false, reason.constData()), "application/json", {}, false});
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.setTab(tab);
    feed.setQuery(query);
    feed.start();
    QVERIFY(settle(feed));
    QCOMPARE(feed.view(), FeedScreen::View::Empty);
    QCOMPARE(feed.emptyText(), text);
    QCOMPARE(feed.emptyIcon(), icon);
}

void TstFeedScreen::expiredSignInKeepsWhatIsShown_data()
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("failingPage"); // the first page answered 401 for the signed-in user
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("cards");
    // A failing page of 0 means the very first page answers 401 for the signed-in user.
    QTest::newRow("home shows the prompt, not the guest feed")
        << "home" << 0 << int(FeedScreen::View::SignIn) << 0;
    QTest::newRow("subscriptions prompt at once")
        << "subscriptions" << 0 << int(FeedScreen::View::SignIn) << 0;
    QTest::newRow("paging keeps the shown grid")
        << "home" << 1 << int(FeedScreen::View::Grid) << 10;
}

void TstFeedScreen::expiredSignInKeepsWhatIsShown()
{
    QFETCH(QString, tab);
    QFETCH(int, failingPage);
    QFETCH(int, view);
    QFETCH(int, cards);
    // A request counts as signed in when it carries a cookie. The signed-in user's failing page
    // gets 401, and so does a guest asking for subscriptions; everything else gets a page of 10
    // that says there is more.
    m_server->handler = [failingPage](const HttpRequest &r) {
        const bool signedIn = r.hasHeader("cookie");
        const int n = queryValue(r, "page").toInt();
        if ((signedIn && n == failingPage) ||
            (!signedIn && queryValue(r, "tab") == "subscriptions")) {
            return json(401, R"({"error":"Please sign in."})");
        }
        return json(200, page(n * 10, 10, true));
    };
    // Signs in before the feed starts, so the first request already carries a cookie.
    testing::await(m_session->_accept(signInAnswer("ann")));
    FeedScreen feed(m_service.get(), m_session.get(), nullptr);
    feed.setTab(tab);
    feed.start();
    QVERIFY(settle(feed));
    // In the paging row the first page succeeded, so this scroll asks for page 1, which is the one
    // that fails.
    if (failingPage > 0) {
        feed.scrolled(900, 900);
        QVERIFY(settle(feed));
    }

    // This scroll comes after the sign-out and must not send anything.
    feed.scrolled(900, 900); // the end of the list again
    QVERIFY(settle(feed));
    QVERIFY(!m_session->signedIn());
    // For example, with a failing page of 1, pages 0 and 1 make two requests, and no guest request
    // follows the sign-out.
    QCOMPARE(feedRequests(), failingPage + 1); // nothing asked again as a guest
    QCOMPARE(int(feed.view()), view);
    QCOMPARE(feed.items()->rowCount(), cards);
    QVERIFY(feed.needsLogin());
    QCOMPARE(feed.error(), QStringLiteral("Please sign in."));

    // Someone signing in later gets their own list.
    testing::await(m_session->_accept(signInAnswer("bob")));
    QVERIFY(settle(feed));
    QCOMPARE(feedRequests(), failingPage + 2);
    QCOMPARE(m_server->requests.last().header("cookie"), QByteArray("vesk_session=tok-bob"));
}

void TstFeedScreen::shellBadgeAndWidth_data()
{
    QTest::addColumn<int>("unread");
    QTest::addColumn<QString>("badge");
    QTest::newRow("none") << 0 << "";
    QTest::newRow("one") << 1 << "1";
    QTest::newRow("nine") << 9 << "9";
    // Every count above 9 shows as "9+".
    QTest::newRow("ten") << 10 << "9+";
    QTest::newRow("many") << 250 << "9+";
}

void TstFeedScreen::shellBadgeAndWidth()
{
    QFETCH(int, unread);
    QFETCH(QString, badge);
    QCOMPARE(HomeShell::badgeText(unread), badge);
    // 800 is the narrowest width that counts as wide.
    QVERIFY(HomeShell::isWide(800));
    QVERIFY(!HomeShell::isWide(799));
}

void TstFeedScreen::lateBadgeOfThePreviousUser()
{
    // The shell exists before either sign-in, so it asks for the unread count of each user.
    HomeShell shell(m_service.get(), m_session.get(), nullptr);
    // Ann's request is held inside the handler until Bob's count of 3 is shown, and only then is
    // it answered with 7. If Bob's count never shows in time, Ann's answer is 500 instead. This
    // makes Ann's answer arrive late.
    m_server->handler = [&shell](const HttpRequest &r) {
        if (r.header("cookie").endsWith("tok-ann")) {
            // Ann's count comes only after Bob's is shown.
            const bool bobShown =
                QTest::qWaitFor([&] { return shell.unread() == 3; }, testing::kWaitMs);
            return json(bobShown ? 200 : 500, R"({"unread":7,"items":[]})");
        }
        return json(200, R"({"unread":3,"items":[]})");
    };
    // Counts every notifications reply that finishes on this client, whether it succeeded or
    // failed.
    int answered = 0;
    const auto counting =
        connect(&m_client, &QNetworkAccessManager::finished, this, [&](QNetworkReply *reply) {
            answered += reply->url().path().endsWith(QLatin1String("/notifications")) ? 1 : 0;
        });
    // Disconnects when the test returns, so the lambda cannot touch `answered` after it is gone.
    const auto stopCounting = qScopeGuard([counting] { disconnect(counting); });

    testing::await(m_session->_accept(signInAnswer("ann")));
    // Two sign-ins back to back; each one asks for its own unread count.
    testing::await(m_session->_accept(signInAnswer("bob")));

    // Waits until both replies, Ann's late one included, have finished.
    QTRY_COMPARE_WITH_TIMEOUT(answered, 2, testing::kWaitMs);
    QCOMPARE(m_server->requests.size(), 2);
    // Still 3: Ann's count of 7, arriving after Bob's, is dropped.
    QCOMPARE(shell.unread(), 3);
}

QTEST_GUILESS_MAIN(TstFeedScreen)
#include "tst_feed_screen.moc"
