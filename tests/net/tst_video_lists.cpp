// The library's list pages and the notifications page against a loopback server: their
// states, reloads that fail, removing from Watch later, and the seen call.
#include "app/messages.h"
#include "i18n/i18n.h"
#include "screen_client.h"
#include "screens/notifications_screen.h"
#include "screens/video_list_screen.h"
#include "waits.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::ScreenClient;

namespace {

// Tests the watch-later library list and the notifications list screens against a loopback HTTP
// server held by the ScreenClient fixture. Each test installs a server handler that picks the
// answer per request, opens a screen through opened(), waits with settle() or a timed compare,
// then checks the view, rows, error text, sign-in state and the recorded requests. Paths ending in
// /seen are answered apart, because the notifications screen posts one after each list load. The
// fixture m is the only shared state: init rebuilds it and cleanup drops it for every test
// function and data row.
const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

// Builds a list body of count items with ids 1..count, each with src "s" and title "v". unread
// equals count only when isNew is set, so cards(2, true) gives unread 2 and two items with
// "new":true. The comma goes before every item but the first.
QByteArray cards(int count, bool isNew = false)
{
    QByteArray items;
    for (int i = 0; i < count; ++i) {
        items += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i + 1) +
                 R"(,"src":"s","title":"v","new":)" + (isNew ? "true" : "false") + "}";
    }
    return "{\"unread\":" + QByteArray::number(isNew ? count : 0) + ",\"items\":[" + items + "]}";
}

// Data columns hold this as an int, and the tests cast it back with Screen(kind).
enum class Screen { Library, Notifications };

} // namespace

class TstVideoLists : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void firstLoad_data();
    void firstLoad();
    void failedReloadKeepsTheList_data();
    void failedReloadKeepsTheList();
    void remove_data();
    void remove();
    void notificationsSeenOnEveryLoad();
    void seenFailureKeepsTheList_data();
    void seenFailureKeepsTheList();

private:
    // For Library it builds a removable screen on the watchlater tab, otherwise a notifications
    // screen. componentComplete is called by hand, and the screen shows the Spinner view right
    // after it, as firstLoad checks.
    std::unique_ptr<CardListScreen> opened(Screen kind)
    {
        std::unique_ptr<CardListScreen> screen;
        if (kind == Screen::Library) {
            auto list =
                std::make_unique<VideoListScreen>(m->service.get(), m->session.get(), nullptr);
            list->setLibraryTab(QStringLiteral("watchlater"));
            list->setRemovable(true);
            screen = std::move(list);
        } else {
            screen =
                std::make_unique<NotificationsScreen>(m->service.get(), m->session.get(), nullptr);
        }
        screen->componentComplete();
        return screen;
    }
    // Returns false if loading() is still true after kWaitMs, so callers wrap it in QVERIFY.
    bool settle(CardListScreen &screen)
    {
        return QTest::qWaitFor([&] { return !screen.loading(); }, testing::kWaitMs);
    }

    std::unique_ptr<ScreenClient> m;
};

void TstVideoLists::init()
{
    // English is set so translated messages compare equal to the kUnreachable literal.
    I18n::instance().setLang(QStringLiteral("en"));
    m = std::make_unique<ScreenClient>();
    // Signing in before every test lets the sign-in ended rows check that a 401 answer signs the
    // session out.
    m->signIn("ann");
}

void TstVideoLists::cleanup()
{
    m.reset();
}

void TstVideoLists::firstLoad_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<int>("view");
    QTest::addColumn<int>("cards");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("signedIn");
    // Views are stored as ints so they fit a data column; firstLoad compares them through
    // int(screen->view()).
    const auto list = int(CardListScreen::View::List);
    const auto empty = int(CardListScreen::View::Empty);
    const auto error = int(CardListScreen::View::Error);
    for (const Screen kind : {Screen::Library, Screen::Notifications}) {
        const char *name = kind == Screen::Library ? "library" : "notifications";
        // Prefixes the screen name so each row label is distinct, for example "library: list".
        const auto row = [name](const char *what) -> QTestData & {
            return QTest::addRow("%s: %s", name, what);
        };
        row("list") << int(kind) << ScreenClient::json(200, cards(3)) << list << 3 << "" << true;
        row("empty") << int(kind) << ScreenClient::json(200, R"({"items":[]})") << empty << 0 << ""
                     << true;
        // A body with no items member counts as an empty list, not as an error.
        row("no items member") << int(kind) << ScreenClient::json(200, "{}") << empty << 0 << ""
                               << true;
        // These pages translate the server's message.
        row("server error") << int(kind) << ScreenClient::json(500, R"({"error":"Busy"})") << error
                            << 0 << "Busy" << true;
        row("sign-in ended") << int(kind) << ScreenClient::json(401, R"({"error":"Sign in"})")
                             << error << 0 << "Sign in" << false;
        // The trailing true in HttpResponse is what sets this row apart from "list", and despite
        // status 200 and a valid body, the expected result is the generic unreachable text.
        row("cut connection") << int(kind)
                              << HttpResponse{200, cards(3), "application/json", {}, true} << error
                              << 0 << kUnreachable << true;
        // Items that are not objects, or an items member that is not an array, end in the Error
        // view with the generic text, not in an empty list.
        row("odd members") << int(kind) << ScreenClient::json(200, R"({"items":[7,null,"x"]})")
                           << error << 0 << kUnreachable << true;
        row("items not a list") << int(kind) << ScreenClient::json(200, R"({"items":{"id":1}})")
                                << error << 0 << kUnreachable << true;
    }
}

void TstVideoLists::firstLoad()
{
    QFETCH(int, kind);
    QFETCH(HttpResponse, answer);
    QFETCH(int, view);
    QFETCH(int, cards);
    QFETCH(QString, error);
    QFETCH(bool, signedIn);
    // The seen call always succeeds here, so only the list answer decides the outcome.
    m->server.handler = [answer](const HttpRequest &r) {
        return r.rawPath.endsWith("/seen") ? ScreenClient::json(200, "{}") : answer;
    };
    const auto screen = opened(Screen(kind));
    // Read before settling: the Spinner view is there right after opening.
    QCOMPARE(screen->view(), CardListScreen::View::Spinner);
    QVERIFY(settle(*screen));
    // Retried up to kWaitMs so the view is read once it has changed.
    QTRY_COMPARE_WITH_TIMEOUT(int(screen->view()), view, testing::kWaitMs);
    QCOMPARE(screen->items()->rowCount(), cards);
    QCOMPARE(screen->error(), error);
    QCOMPARE(m->session->signedIn(), signedIn);
    // requests[0] is the first list load, and only the library screen is checked for the tab
    // query.
    if (Screen(kind) == Screen::Library) {
        QCOMPARE(ScreenClient::queryValue(m->server.requests[0], "tab"),
                 QStringLiteral("watchlater"));
    }
}

void TstVideoLists::failedReloadKeepsTheList_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("library") << int(Screen::Library);
    QTest::newRow("notifications") << int(Screen::Notifications);
}

void TstVideoLists::failedReloadKeepsTheList()
{
    QFETCH(int, kind);
    // Captured by reference, so setting it after the first load makes only the reload fail.
    bool failing = false;
    m->server.handler = [&failing](const HttpRequest &r) {
        if (r.rawPath.endsWith("/seen")) {
            return ScreenClient::json(200, "{}");
        }
        return failing ? ScreenClient::json(503, R"({"error":"Busy"})")
                       : ScreenClient::json(200, cards(4));
    };
    const auto screen = opened(Screen(kind));
    QVERIFY(settle(*screen));
    failing = true;
    screen->reload(); // pull to refresh
    QVERIFY(settle(*screen));
    // The 503 leaves the List view and the four rows from the first load in place.
    QCOMPARE(screen->view(), CardListScreen::View::List);
    QCOMPARE(screen->items()->rowCount(), 4);
}

void TstVideoLists::remove_data()
{
    QTest::addColumn<HttpResponse>("answer");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("message"); // "-": none
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("removed") << ScreenClient::json(200, R"({"added":false})") << 2 << "-" << true;
    // The server toggles: a video that had already left the list was just put back.
    QTest::newRow("put back by the toggle")
        << ScreenClient::json(200, R"({"added":true})") << 3 << "-" << true;
    QTest::newRow("server error") << ScreenClient::json(500, R"({"error":"Busy"})") << 3
                                  << kUnreachable << true;
    QTest::newRow("sign-in ended")
        << ScreenClient::json(401, R"({"error":"Sign in"})") << 3 << kUnreachable << false;
    QTest::newRow("cut connection")
        << HttpResponse{200, R"({"added":false})", "application/json", {}, true} << 3
        << kUnreachable << true;
}

void TstVideoLists::remove()
{
    QFETCH(HttpResponse, answer);
    QFETCH(int, left);
    QFETCH(QString, message);
    QFETCH(bool, signedIn);
    // Only the remove toggle is a POST; every GET returns three cards.
    m->server.handler = [answer](const HttpRequest &r) {
        return r.method == "POST" ? answer : ScreenClient::json(200, cards(3));
    };
    const auto screen = opened(Screen::Library);
    QVERIFY(settle(*screen));
    // Valid because opened(Screen::Library) builds a VideoListScreen.
    auto &list = static_cast<VideoListScreen &>(*screen);
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    // The screen has taken the answer in once the network manager reports it.
    QSignalSpy answered(&m->network, &QNetworkAccessManager::finished);
    list.remove(1);
    // The second press comes while the first is still pending, and the single /watchlater count
    // below shows that no second request is sent.
    list.remove(1); // pressed twice: the toggle must not run twice
    // Row 7 does not exist in a three-row list and sends nothing.
    list.remove(7); // no such row
    QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, testing::kWaitMs);
    QCOMPARE(screen->items()->rowCount(), left);
    QCOMPARE(m->count("/watchlater"), 1);
    const HttpRequest &request = m->server.requests.last();
    // Row 1 of cards(3) holds id 2, so the path carries 2 and the query carries its src "s".
    QCOMPARE(request.rawPath, QByteArray("/api/v1/videos/v/2/watchlater"));
    QCOMPARE(ScreenClient::queryValue(request, "src"), QStringLiteral("s"));
    // The first argument of shown is the message text, and "-" stands for no message at all.
    QCOMPARE(shown.isEmpty() ? QStringLiteral("-") : shown.first().first().toString(), message);
    QCOMPARE(m->session->signedIn(), signedIn);
    if (left == 2) {
        // After removing id 2 the rows are ids 1 and 3, so row 1 now holds id 3.
        QCOMPARE(screen->items()->cards().at(1).id, 3); // the gap closes
    }
}

void TstVideoLists::notificationsSeenOnEveryLoad()
{
    // Counts list loads, so only the first reply marks its cards as new.
    int loads = 0;
    m->server.handler = [&loads](const HttpRequest &r) {
        if (r.rawPath.endsWith("/seen")) {
            return ScreenClient::json(200, R"({"ok":true})");
        }
        // Unread on the first load only: the server counts them as seen afterwards.
        return ScreenClient::json(200, cards(2, ++loads == 1));
    };
    const auto screen = opened(Screen::Notifications);
    QTRY_COMPARE_WITH_TIMEOUT(m->count("/notifications/seen"), 1, testing::kWaitMs);
    // The seen call comes after the list is shown, and the marks stay as loaded.
    QCOMPARE(m->server.requests[0].rawPath, QByteArray("/api/v1/videos/notifications"));
    QCOMPARE(m->server.requests[1].method, QByteArray("POST"));
    // The seen call does not clear isNew on the loaded cards, either on the struct or through
    // IsNewRole.
    QVERIFY(screen->items()->cards().at(0).isNew);
    QVERIFY(screen->items()->data(screen->items()->index(0), VideoCardModel::IsNewRole).toBool());

    screen->reload();
    QTRY_COMPARE_WITH_TIMEOUT(m->count("/notifications/seen"), 2, testing::kWaitMs);
    QVERIFY(!screen->items()->cards().at(0).isNew);
    // Two list loads and two seen posts.
    QCOMPARE(m->server.requests.size(), 4);
}

void TstVideoLists::seenFailureKeepsTheList_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("server error") << 500 << true;
    QTest::newRow("sign-in ended") << 401 << false;
}

void TstVideoLists::seenFailureKeepsTheList()
{
    QFETCH(int, status);
    QFETCH(bool, signedIn);
    // The list loads with unread cards, and only the seen call fails, with the given status.
    m->server.handler = [status](const HttpRequest &r) {
        return r.rawPath.endsWith("/seen") ? ScreenClient::json(status, R"({"error":"No"})")
                                           : ScreenClient::json(200, cards(2, true));
    };
    const auto screen = opened(Screen::Notifications);
    // The seen failure's server message becomes the error, while the view stays List with both
    // rows, and a 401 also signs the session out.
    QTRY_COMPARE_WITH_TIMEOUT(screen->error(), QStringLiteral("No"), testing::kWaitMs);
    QCOMPARE(screen->view(), CardListScreen::View::List);
    QCOMPARE(screen->items()->rowCount(), 2);
    QCOMPARE(m->session->signedIn(), signedIn);
}

// The moc include is needed because Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(TstVideoLists)
#include "tst_video_lists.moc"
