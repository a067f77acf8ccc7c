// A channel's page against a loopback server: its states, paging, the subscribe toggle
// and the owner in the path.
#include "app/messages.h"
#include "app/navigator.h"
#include "i18n/i18n.h"
#include "screen_client.h"
#include "screens/channel_screen.h"
#include "waits.h"

#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::ScreenClient;

namespace {

// The text a screen shows when no usable answer came back; the rows for a cut connection, odd
// members, a missing record and a portal page all expect it rather than the server's words.
const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

// A channel answer: its record and `count` videos from `firstId`.
QByteArray channelPage(int firstId, int count, bool more, const char *channel = nullptr)
{
    // Videos are joined with commas into the items array, so firstId 10 and count 10 give ids 10
    // to 19; a count of 0 leaves the array empty.
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(firstId + i) +
                 R"(,"title":"v"})";
    }
    // The default record belongs to ann with 10 subscribers and no subscription, which is where
    // the "@ann · 10 subscribers" baseline in the subscribe tests comes from; a given record
    // replaces it whole.
    const QByteArray record =
        channel ? QByteArray(channel)
                : R"({"owner":"ann","name":"Ann Kitchen","subscribers":10,"subscribed":false})";
    // Built by joining strings, not through a JSON library, so a row can pass a record with
    // members left out or of odd shape.
    return "{\"channel\":" + record + ",\"items\":[" + items +
           "],\"has_more\":" + (more ? "true" : "false") + "}";
}

} // namespace

// Each slot runs against a fresh ScreenClient built in init and dropped in cleanup, so requests,
// handlers and sign-ins never carry from one row to the next.
class TstChannelScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstPage_data();
    void firstPage();
    void laterPageFailureKeepsTheList();
    void ownerInThePath_data();
    void ownerInThePath();
    void subscribe_data();
    void subscribe();
    void subscribeSignsInFirst_data();
    void subscribeSignsInFirst();

private:
    // Returns false if loading never ends within kWaitMs, so the caller's QVERIFY fails instead of
    // checking a screen caught halfway.
    bool settle(ChannelScreen &screen)
    {
        return QTest::qWaitFor([&] { return !screen.loading(); }, testing::kWaitMs);
    }
    // Owner and src are set before start, so the first request already carries them; the default
    // src is checked as the "src" query value in firstPage.
    std::unique_ptr<ChannelScreen> opened(const QString &owner, const QString &src = "card-src")
    {
        auto screen = std::make_unique<ChannelScreen>(m->service.get(), m->session.get(), nullptr);
        screen->setOwner(owner);
        screen->setSrc(src);
        screen->start();
        return screen;
    }

    std::unique_ptr<ScreenClient> m;
};

void TstChannelScreen::init()
{
    // The expected handle lines and counts such as "1.2K subscribers" are English, so the language
    // is set before every test.
    I18n::instance().setLang(QStringLiteral("en"));
    m = std::make_unique<ScreenClient>();
}

void TstChannelScreen::cleanup()
{
    m.reset();
}

void TstChannelScreen::firstPage_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<int>("view");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("videos");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<bool>("showsEmpty");
    QTest::addColumn<bool>("showsSubscribe");
    QTest::addColumn<QString>("error");
    // The view is compared as an int, so the column holds the enum's value rather than the enum
    // type.
    const int page = int(ChannelScreen::View::Page);
    const int error = int(ChannelScreen::View::Error);
    // Columns run answer, view, title, videos, hasMore, showsEmpty, showsSubscribe, error; on
    // every error row the title falls back to the owner, "ann".
    QTest::newRow("videos and more") << ScreenClient::json(200, channelPage(1, 3, true)) << page
                                     << "Ann Kitchen" << 3 << true << false << true << "";
    // Zero videos with no more to load is the one page case where showsEmpty is true.
    QTest::newRow("no videos, no more") << ScreenClient::json(200, channelPage(1, 0, false)) << page
                                        << "Ann Kitchen" << 0 << false << true << true << "";
    // A record with is_me and no owner still gives a page titled by its name, but without the
    // subscribe button.
    QTest::newRow("own channel: no subscribe button")
        << ScreenClient::json(200, channelPage(1, 1, false, R"({"name":"Me","is_me":true})"))
        << page << "Me" << 1 << false << false << false << "";
    // The channel page shows the server's own words, untranslated.
    QTest::newRow("channel that does not exist")
        << ScreenClient::json(404, R"({"error":"This channel does not exist."})") << error << "ann"
        << 0 << false << true << false << "This channel does not exist.";
    // A dropped sign-in ends the session; the page still says why.
    QTest::newRow("sign-in ended")
        << ScreenClient::json(401, R"({"error":"Please sign in."})") << error << "ann" << 0 << false
        << true << false << "Please sign in.";
    // With no "error" member, the text is taken from "detail".
    QTest::newRow("server error") << ScreenClient::json(503, R"({"detail":"Busy"})") << error
                                  << "ann" << 0 << false << true << false << "Busy";
    // The final flag makes the server cut the connection, so a well-formed page behind it still
    // ends in the error view.
    QTest::newRow("cut connection")
        << HttpResponse{200, channelPage(1, 3, true), "application/json", {}, true} << error
        << "ann" << 0 << false << true << false << kUnreachable;
    // Items that are not objects refuse the whole page; no partial list is shown.
    QTest::newRow("a page with odd members")
        << ScreenClient::json(200, R"({"channel":{"name":"A"},"items":[1,"x"],"has_more":true})")
        << error << "ann" << 0 << false << true << false << kUnreachable;
    // Valid items without a channel record are still refused.
    QTest::newRow("no channel record")
        << ScreenClient::json(200, R"({"items":[],"has_more":false})") << error << "ann" << 0
        << false << true << false << kUnreachable;
    // A 200 answer that is HTML, not JSON, counts as no connection.
    QTest::newRow("a portal's page")
        << HttpResponse{200, "<html>Sign in to the wifi</html>", "text/html", {}, false} << error
        << "ann" << 0 << false << true << false << kUnreachable;
}

void TstChannelScreen::firstPage()
{
    QFETCH(HttpResponse, answer);
    QFETCH(int, view);
    QFETCH(QString, title);
    QFETCH(int, videos);
    QFETCH(bool, hasMore);
    QFETCH(bool, showsEmpty);
    QFETCH(bool, showsSubscribe);
    QFETCH(QString, error);
    // Every request gets this same answer.
    m->server.respondWith(answer);
    // Signing in first lets the 401 row show the session being ended, checked against the status
    // below.
    m->signIn("bob");
    const auto screen = opened(QStringLiteral("ann"));
    // The spinner shows straight after start, before any event is processed, so the answer is only
    // taken in from the event loop.
    QCOMPARE(screen->view(), ChannelScreen::View::Spinner);
    QVERIFY(settle(*screen));
    QCOMPARE(int(screen->view()), view);
    QCOMPARE(screen->title(), title);
    QCOMPARE(screen->videos()->rowCount(), videos);
    QCOMPARE(screen->hasMore(), hasMore);
    QCOMPARE(screen->showsEmpty(), showsEmpty);
    QCOMPARE(screen->showsSubscribe(), showsSubscribe);
    QCOMPARE(screen->error(), error);
    QCOMPARE(m->session->signedIn(), answer.status != 401);
    QCOMPARE(m->server.requests.size(), 1);
    // Pages are numbered from 0.
    QCOMPARE(ScreenClient::queryValue(m->server.requests[0], "page"), QStringLiteral("0"));
    QCOMPARE(ScreenClient::queryValue(m->server.requests[0], "src"), QStringLiteral("card-src"));
}

void TstChannelScreen::laterPageFailureKeepsTheList()
{
    // Page 1 fails; any other page n gives ten videos from n*10, so page 0 holds 0 to 9 and page 2
    // holds 20 to 29.
    m->server.handler = [](const HttpRequest &r) {
        const int n = ScreenClient::queryValue(r, "page").toInt();
        return n == 1 ? ScreenClient::json(500, R"({"error":"Busy"})")
                      : ScreenClient::json(200, channelPage(n * 10, 10, true));
    };
    const auto screen = opened(QStringLiteral("ann"));
    QVERIFY(settle(*screen));
    screen->loadMore();
    screen->loadMore(); // still loading: ignored
    QVERIFY(settle(*screen));
    // A failed later page keeps the Page view and its ten rows instead of switching to Error.
    QCOMPARE(screen->view(), ChannelScreen::View::Page);
    QCOMPARE(screen->videos()->rowCount(), 10);
    QVERIFY(screen->hasMore()); // "Load more" is offered again
    QCOMPARE(screen->title(), QStringLiteral("Ann Kitchen"));

    screen->loadMore(); // the next page number, not the failed one again
    QVERIFY(settle(*screen));
    QCOMPARE(screen->videos()->rowCount(), 20);
    QStringList pages;
    for (const HttpRequest &r : m->server.requests) {
        pages << ScreenClient::queryValue(r, "page");
    }
    // Exactly three requests also prove that the second loadMore while loading sent nothing.
    QCOMPARE(pages, QStringList({"0", "1", "2"}));
}

void TstChannelScreen::ownerInThePath_data()
{
    QTest::addColumn<QString>("owner");
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("plain") << "ann" << QByteArray("ann");
    // The owner is percent-encoded as one path segment; rawPath is compared, so these are the
    // bytes on the wire, undecoded.
    QTest::newRow("space") << "ann lee" << QByteArray("ann%20lee");
    QTest::newRow("slash stays in the segment") << "a/b" << QByteArray("a%2Fb");
    QTest::newRow("non-Latin letters") << QString::fromUtf8("सीता राम")
                                       << QByteArray("%E0%A4%B8%E0%A5%80%E0%A4%A4%E0%A4%BE%20"
                                                     "%E0%A4%B0%E0%A4%BE%E0%A4%AE");
    // "?" and "#" are encoded so they cannot start a query or fragment.
    QTest::newRow("query and fragment marks") << "a?b#c" << QByteArray("a%3Fb%23c");
}

void TstChannelScreen::ownerInThePath()
{
    QFETCH(QString, owner);
    QFETCH(QByteArray, path);
    m->server.handler = [](const HttpRequest &r) {
        return r.method == "POST" ? ScreenClient::json(200, R"({"subscribed":true,"count":1})")
                                  : ScreenClient::json(200, channelPage(1, 1, false));
    };
    // Signed in, the toggle sends its POST at once instead of first asking for a sign-in.
    m->signIn("bob");
    const auto screen = opened(owner);
    QVERIFY(settle(*screen));
    screen->toggleSubscription();
    // Waits until the POST has arrived before requests[1] is read.
    QTRY_VERIFY_WITH_TIMEOUT(m->server.requests.size() == 2, testing::kWaitMs);
    QCOMPARE(m->server.requests[0].rawPath, "/api/v1/videos/channel/" + path);
    QCOMPARE(m->server.requests[1].rawPath, "/api/v1/videos/channel/" + path + "/subscribe");
}

void TstChannelScreen::subscribe_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<QString>("handle");
    QTest::addColumn<QString>("message"); // "-": none
    QTest::addColumn<bool>("signedIn");
    // The server decides: its count is shown, not the old count plus one.
    QTest::newRow("subscribed, server's count")
        << ScreenClient::json(200, R"({"subscribed":true,"count":1234})") << true
        << "@ann · 1.2K subscribers"
        << "-" << true;
    // The shown count is the server's 9, not the page's 10 minus one.
    QTest::newRow("unsubscribed") << ScreenClient::json(200, R"({"subscribed":false,"count":9})")
                                  << false << "@ann · 9 subscribers"
                                  << "-" << true;
    // A refusal keeps the old state and count, shows the server's text and keeps the session.
    QTest::newRow("refused: the server's words")
        << ScreenClient::json(400, R"({"error":"You cannot subscribe to your own channel."})")
        << false << "@ann · 10 subscribers"
        << "You cannot subscribe to your own channel." << true;
    QTest::newRow("sign-in ended") << ScreenClient::json(401, R"({"error":"Please sign in."})")
                                   << false << "@ann · 10 subscribers"
                                   << "Please sign in." << false;
    // A cut connection changes nothing and shows no message, unlike the refusals above.
    QTest::newRow("no connection: nothing changes, nothing said")
        << HttpResponse{200, R"({"subscribed":true,"count":99})", "application/json", {}, true}
        << false << "@ann · 10 subscribers"
        << "-" << true;
}

void TstChannelScreen::subscribe()
{
    QFETCH(HttpResponse, answer);
    QFETCH(bool, subscribed);
    QFETCH(QString, handle);
    QFETCH(QString, message);
    QFETCH(bool, signedIn);
    // The answer is captured by copy because the handler stays with the server after this
    // function's locals are gone.
    m->server.handler = [answer](const HttpRequest &r) {
        return r.method == "POST" ? answer : ScreenClient::json(200, channelPage(1, 2, false));
    };
    m->signIn("bob");
    const auto screen = opened(QStringLiteral("ann"));
    QVERIFY(settle(*screen));
    QCOMPARE(screen->handleLine(), QStringLiteral("@ann · 10 subscribers"));
    // The spy starts after the page has loaded, so only messages from the toggle are counted.
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    screen->toggleSubscription();
    // subscribing turns true on the press itself, before any answer.
    QVERIFY(screen->subscribing());
    screen->toggleSubscription(); // a second press while the first is out is not sent
    QTRY_VERIFY_WITH_TIMEOUT(!screen->subscribing(), testing::kWaitMs);
    QCOMPARE(m->count("/subscribe"), 1);
    QCOMPARE(screen->subscribed(), subscribed);
    QCOMPARE(screen->handleLine(), handle);
    QCOMPARE(m->session->signedIn(), signedIn);
    // The first argument of the first shown signal is the message text.
    QCOMPARE(shown.isEmpty() ? QStringLiteral("-") : shown.first().first().toString(), message);
    QCOMPARE(screen->videos()->rowCount(), 2); // the page stays
}

void TstChannelScreen::subscribeSignsInFirst_data()
{
    QTest::addColumn<bool>("signsIn");
    QTest::addColumn<QByteArray>("signedInRecord"); // the channel as the user sees it
    QTest::addColumn<int>("toggles");
    QTest::addColumn<bool>("subscribed");
    QTest::addColumn<bool>("showsSubscribe");
    // With no "subscribed" member, the record counts as not subscribed, so the sign-in leads to a
    // POST.
    const QByteArray notYet = R"({"owner":"ann","name":"Ann","subscribers":10})";
    QTest::newRow("signed in on the way") << true << notYet << 1 << true << true;
    QTest::newRow("sign-in cancelled") << false << notYet << 0 << false << true;
    // The server toggles: pressing Subscribe must not unsubscribe someone who follows.
    QTest::newRow("already following")
        << true << QByteArray(R"({"owner":"ann","name":"Ann","subscribed":true})") << 0 << true
        << true;
    QTest::newRow("signed in as the owner")
        << true << QByteArray(R"({"owner":"ann","name":"Ann","is_me":true})") << 0 << false
        << false;
}

void TstChannelScreen::subscribeSignsInFirst()
{
    QFETCH(bool, signsIn);
    QFETCH(QByteArray, signedInRecord);
    QFETCH(int, toggles);
    QFETCH(bool, subscribed);
    QFETCH(bool, showsSubscribe);
    // Requests with a cookie, those made after signing in, get the row's record; before that, the
    // default record. A POST always answers subscribed with count 11.
    m->server.handler = [signedInRecord](const HttpRequest &r) {
        if (r.method == "POST") {
            return ScreenClient::json(200, R"({"subscribed":true,"count":11})");
        }
        return ScreenClient::json(200, r.hasHeader("cookie")
                                           ? channelPage(1, 1, false, signedInRecord.constData())
                                           : channelPage(1, 1, false));
    };
    Navigator &navigator = Navigator::instance();
    // The stack is attached before the press, so the screen's request for the login screen comes
    // out as pushRequested for the spy.
    navigator.attachStack();
    QSignalSpy pushed(&navigator, &Navigator::pushRequested);
    const auto screen = opened(QStringLiteral("ann"));
    QVERIFY(settle(*screen));
    screen->toggleSubscription();
    // Each push carries an id, then the QML path; the id is handed back when the login screen
    // closes.
    QTRY_COMPARE_WITH_TIMEOUT(pushed.size(), 1, testing::kWaitMs);
    QCOMPARE(pushed[0][1].toString(), QStringLiteral("screens/LoginScreen.qml"));
    QCOMPARE(m->count("/subscribe"), 0); // nothing is sent before the sign-in
    if (signsIn) {
        // Signing in between the push and the close stands in for the user signing in on the login
        // screen.
        m->signIn("bob");
    }
    // Closing the login screen lets the press go on: only the row that signs in with a not-yet
    // record sends a POST; a cancelled sign-in, a record already following or the owner's own
    // record send none.
    navigator.screenClosed(pushed[0][0].toInt(), {});
    // Waits for the press to finish, whether or not a POST went out.
    QTRY_VERIFY_WITH_TIMEOUT(!screen->subscribing(), testing::kWaitMs);
    QCOMPARE(m->count("/subscribe"), toggles);
    QCOMPARE(screen->subscribed(), subscribed);
    QCOMPARE(screen->showsSubscribe(), showsSubscribe);
    QCOMPARE(screen->videos()->rowCount(), 1); // the list is not loaded twice
}

// QTEST_MAIN builds the application object and runs each private slot, once per data row, between
// init and cleanup.
QTEST_MAIN(TstChannelScreen)
#include "tst_channel_screen.moc"
