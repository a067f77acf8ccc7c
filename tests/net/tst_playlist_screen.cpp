// A playlist's page against a loopback server: what each move, removal, rename, visibility
// change and deletion sends, that the page then shows exactly the server's answer, and the
// failures that leave it as it was; then the page itself on the real root.
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "i18n/i18n.h"
#include "library/playlist_screen.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;

namespace {

// Compact serialisation, so request bodies can be compared as plain byte strings.
QByteArray dumped(const Json &json)
{
    return QByteArray::fromStdString(json.dump());
}

// Video 2 has 1 view, to exercise the singular "1 view". The others have id×1000 views, which
// shows as "1.0K views" and "3.0K views".
Json card(qint64 id)
{
    return Json{{"id", id},
                {"src", "root"},
                {"title", "Video " + std::to_string(id)},
                {"channel", "Sangeet Sabha"},
                {"views", id == 2 ? 1 : id * 1000}};
}

// One playlist as the server keeps it. Moves swap neighbours, removals drop, edits rename;
// `scrambles` makes every change answer an order no local guess would give.
struct ListServer
{
    // The defaults match what loadedScreen opens and what the tests expect. init restores them by
    // assigning a fresh ListServer.
    std::string name = "Morning ragas";
    std::string visibility = "public";
    std::string description = "Kept as it is";
    QList<qint64> order{1, 2, 3};
    bool scrambles = false;
    // When set, every request, loads included, gets this response and no state changes.
    std::optional<HttpResponse> failure; // instead of every answer

    // The id is fixed at 5. The count follows the order, so a removal shows as "2 videos".
    Json playlist() const
    {
        return Json{{"id", 5},
                    {"name", name},
                    {"visibility", visibility},
                    {"description", description},
                    {"count", order.size()}};
    }
    Json items() const
    {
        Json list = Json::array();
        for (qint64 id : order) {
            list.push_back(card(id));
        }
        return list;
    }

    // The action is the last path segment: "/api/v1/videos/playlist/5/down" gives "down". A load's
    // path ends in "5", but a GET is answered before the action is read.
    HttpResponse answer(const HttpRequest &r)
    {
        if (failure) {
            return *failure;
        }
        const QByteArray action = r.rawPath.mid(r.rawPath.lastIndexOf('/') + 1);
        if (r.method == "GET") {
            return json(200, dumped(Json{{"playlist", playlist()}, {"items", items()}}));
        }
        const Json body = parseJsonObject(r.body);
        // Name and visibility come from the body, empty if missing. The description is never taken
        // from the body, so the rename rows show that the client resends it unchanged.
        if (action == "edit") {
            name = body.value("name", "");
            visibility = body.value("visibility", "");
            return json(200, dumped(Json{{"playlist", playlist()}}));
        }
        if (action == "delete") {
            return json(200, R"({"ok":true})");
        }
        // A missing video_id gives 0, so indexOf gives -1. Up on the first item, down on the last,
        // or a removal of an absent id leaves the order unchanged.
        const qint64 video = body.value("video_id", qint64(0));
        const qsizetype at = order.indexOf(video);
        if (action == "remove") {
            order.removeAll(video);
        } else if (action == "up" && at > 0) {
            order.swapItemsAt(at, at - 1);
        } else if (action == "down" && at >= 0 && at + 1 < order.size()) {
            order.swapItemsAt(at, at + 1);
        }
        if (scrambles) {
            // Reversing after the move turns, for example, down on 1 in [1,2,3] into [2,1,3] and
            // then [3,1,2]. That order only comes from the server, never from a local guess.
            std::reverse(order.begin(), order.end());
        }
        return json(200, dumped(Json{{"items", items()}}));
    }
};

// The rows as the page lists them: "position title | meta line".
QStringList shownRows(PlaylistScreen &screen)
{
    // Builds each row as "position title | meta". Position is row+1, so renumbering after a move
    // shows.
    QStringList rows;
    VideoCardModel *items = screen.items();
    for (int row = 0; row < items->rowCount(); ++row) {
        const QModelIndex at = items->index(row);
        rows << QStringLiteral("%1 %2 | %3")
                    .arg(row + 1)
                    .arg(at.data(VideoCardModel::TitleRole).toString(),
                         at.data(VideoCardModel::MetaRole).toString());
    }
    return rows;
}

// Each entry's "value" in menu order. An entry without one gives an empty string.
QStringList menuValues(const QVariantList &menu)
{
    QStringList values;
    for (const QVariant &entry : menu) {
        values << entry.toMap().value(QStringLiteral("value")).toString();
    }
    return values;
}

// The message expected for a cut connection and for answers of the wrong shape.
const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

} // namespace

// Declared so that HttpResponse can be a QTest data column.
Q_DECLARE_METATYPE(HttpResponse)

class TstPlaylistScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void loadShowsThePlaylist();
    void changesShowTheServersAnswer_data();
    void changesShowTheServersAnswer();
    void failuresKeepThePage_data();
    void failuresKeepThePage();
    void failedFirstLoadSaysWhyAndRetries();
    void menuOffersOnlyPossibleMoves_data();
    void menuOffersOnlyPossibleMoves();
    void pageOnTheRoot();
    void cleanupTestCase();

private:
    // Opens playlist 5 under the server's name and starts loading. It returns before the answer
    // arrives, so callers wait on loaded().
    std::unique_ptr<PlaylistScreen> loadedScreen()
    {
        auto screen = std::make_unique<PlaylistScreen>(VideosApp::instance().videos(), nullptr);
        Playlist opened;
        opened.id = 5;
        opened.name = QStringLiteral("Morning ragas");
        screen->setPlaylist(QVariant::fromValue(opened));
        screen->load();
        return screen;
    }
    // The requests about the playlist; the root asks for other things meanwhile.
    QList<HttpRequest> asked() const
    {
        // The root window also sends its own requests, so the log is filtered to the playlist's
        // paths.
        QList<HttpRequest> requests = m_server.requests;
        requests.removeIf(
            [](const HttpRequest &r) { return !r.rawPath.startsWith("/api/v1/videos/playlist/"); });
        return requests;
    }
    QQuickItem *item(const QString &objectName) const
    {
        return testing::findItem(m_window->contentItem(), objectName);
    }
    // A shown entry of a pop-up menu; menus live beside the page, not in it.
    QQuickItem *menuEntry(const char *objectName) const
    {
        // A hidden entry reads as null, the same as a missing one, so tests can wait for a menu to
        // close.
        QQuickItem *entry = item(QString::fromLatin1(objectName));
        return entry && entry->isVisible() ? entry : nullptr;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // The item's centre is mapped to scene coordinates, because the click goes to the window.
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }

    testing::LoopbackServer m_server;
    ListServer m_list;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstPlaylistScreen::initTestCase()
{
    // Playlist paths go to the shared ListServer, so each test's setup in m_list decides the
    // answers. Every other path gets an empty object.
    m_server.handler = [this](const HttpRequest &r) {
        if (r.rawPath.startsWith("/api/v1/videos/playlist/")) {
            return m_list.answer(r);
        }
        if (r.rawPath == "/legal/api/status") { // the rules stay out of the way
            return json(200, R"({"platform":{"accepted":true},"social":{"accepted":true}})");
        }
        return json(200, "{}");
    };
    // Starts a 1000×700 app window against the loopback server. The session must be ready before
    // any test opens a page.
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1000, 700), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
}

void TstPlaylistScreen::init()
{
    // Each test gets fresh server state, an empty request log, English text for the size line and
    // view counts, and a signed-in user, which the 401 row needs in order to see a sign-out.
    m_list = ListServer{};
    m_server.requests.clear();
    I18n::instance().setLang(QStringLiteral("en"));
    testing::await(Session::instance()._accept(Json{{"user", {{"username", "tester"}}}}));
}

void TstPlaylistScreen::loadShowsThePlaylist()
{
    m_list.visibility = "unlisted";
    auto screen = loadedScreen();
    // Still false right after load(), so loading finishes only when the answer arrives.
    QVERIFY(!screen->loaded());
    QTRY_VERIFY_WITH_TIMEOUT(screen->loaded(), testing::kWaitMs);
    QCOMPARE(asked().first().rawPath, QByteArray("/api/v1/videos/playlist/5"));
    QCOMPARE(shownRows(*screen), QStringList({"1 Video 1 | Sangeet Sabha · 1.0K views",
                                              "2 Video 2 | Sangeet Sabha · 1 view",
                                              "3 Video 3 | Sangeet Sabha · 3.0K views"}));
    // The server's "unlisted" is expected as given, in lowercase.
    QCOMPARE(screen->sizeLine(), QStringLiteral("3 videos · unlisted"));
    QVERIFY(!screen->locked());
    QVERIFY(!screen->changed());
}

void TstPlaylistScreen::changesShowTheServersAnswer_data()
{
    QTest::addColumn<QString>(
        "change"); // an item action at `row`, "rename", "visibility" or "delete"
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("scrambles");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("titles"); // shown afterwards, in order
    QTest::addColumn<QString>("sizeLine");
    const QStringList unchanged{"Video 1", "Video 2", "Video 3"};
    // Row 0 holds video 1, so that id is sent. The server swaps it down, giving [2,1,3].
    QTest::newRow("move down the first")
        << "down" << 0 << false << QByteArray("/api/v1/videos/playlist/5/down")
        << QByteArray(R"({"video_id":1,"src":"root"})")
        << QStringList{"Video 2", "Video 1", "Video 3"} << "3 videos · Public";
    // Row 2 holds video 3. Moving it up gives [1,3,2].
    QTest::newRow("move up the last")
        << "up" << 2 << false << QByteArray("/api/v1/videos/playlist/5/up")
        << QByteArray(R"({"video_id":3,"src":"root"})")
        << QStringList{"Video 1", "Video 3", "Video 2"} << "3 videos · Public";
    // Same request as the first row, but the reversed answer [3,1,2] must be what the page shows.
    QTest::newRow("the server's order, not the one asked for")
        << "down" << 0 << true << QByteArray("/api/v1/videos/playlist/5/down")
        << QByteArray(R"({"video_id":1,"src":"root"})")
        << QStringList{"Video 3", "Video 1", "Video 2"} << "3 videos · Public";
    // Row 1 is video 2. The server's list then has two items, so the size line drops to 2.
    QTest::newRow("remove") << "remove" << 1 << false
                            << QByteArray("/api/v1/videos/playlist/5/remove")
                            << QByteArray(R"({"video_id":2,"src":"root"})")
                            << QStringList{"Video 1", "Video 3"} << "2 videos · Public";
    // The edit sends the current description and visibility together with the new name.
    QTest::newRow("rename keeps the description and visibility")
        << "rename" << 0 << false << QByteArray("/api/v1/videos/playlist/5/edit")
        << QByteArray(
               R"({"name":"Evening ragas","description":"Kept as it is","visibility":"public"})")
        << unchanged << "3 videos · Public";
    // A visibility change resends the unchanged name. "private" shows as "Private".
    QTest::newRow("visibility only keeps the name")
        << "visibility" << 0 << false << QByteArray("/api/v1/videos/playlist/5/edit")
        << QByteArray(
               R"({"name":"Morning ragas","description":"Kept as it is","visibility":"private"})")
        << unchanged << "3 videos · Private";
    // Deletion sends an empty object and leaves the shown rows as they were.
    QTest::newRow("delete") << "delete" << 0 << false
                            << QByteArray("/api/v1/videos/playlist/5/delete") << QByteArray("{}")
                            << unchanged << "3 videos · Public";
}

void TstPlaylistScreen::changesShowTheServersAnswer()
{
    QFETCH(QString, change);
    QFETCH(int, row);
    QFETCH(bool, scrambles);
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, titles);
    QFETCH(QString, sizeLine);
    auto screen = loadedScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screen->loaded(), testing::kWaitMs);
    m_list.scrambles = scrambles;
    // Cleared after the load, so only the change's own request is counted.
    m_server.requests.clear();
    QSignalSpy deleted(screen.get(), &PlaylistScreen::deleted);

    if (change == QLatin1String("rename")) {
        testing::await(screen->save(QStringLiteral("Evening ragas"), QStringLiteral("public")));
        QCOMPARE(screen->name(), QStringLiteral("Evening ragas"));
    } else if (change == QLatin1String("visibility")) {
        QVERIFY(!screen->locked());
        testing::await(screen->save(QStringLiteral("Morning ragas"), QStringLiteral("private")));
        // A private playlist shows as locked.
        QVERIFY(screen->locked());
    } else if (change == QLatin1String("delete")) {
        testing::await(screen->deletePlaylist());
    } else {
        testing::await(screen->changeItem(change, row));
    }

    const QList<HttpRequest> requests = asked();
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].rawPath, path);
    // Both sides go through parse and dump, so spacing in the client's body does not matter.
    QCOMPARE(dumped(parseJsonObject(requests[0].body)), body);
    QStringList shown;
    for (const QString &row : shownRows(*screen)) {
        // For example, "2 Video 1 | meta" becomes "Video 1 | meta" after the first space, and then
        // "Video 1" before " |".
        shown << row.section(QLatin1Char(' '), 1).section(QStringLiteral(" |"), 0, 0);
    }
    QCOMPARE(shown, titles);
    QVERIFY(shownRows(*screen).first().startsWith(QStringLiteral("1 "))); // renumbered
    QCOMPARE(screen->sizeLine(), sizeLine);
    QVERIFY(screen->changed());
    // Only a deletion emits deleted.
    QCOMPARE(deleted.size(), change == QLatin1String("delete") ? 1 : 0);
}

void TstPlaylistScreen::failuresKeepThePage_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<HttpResponse>("failure");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signedOut");
    // A 404 whose "error" text is shown as it stands.
    const HttpResponse vanished = json(404, R"({"error":"This playlist is not available."})");
    QTest::newRow("move in a playlist that vanished")
        << "down" << vanished << "This playlist is not available." << false;
    // A 401 whose "detail" text is shown, and the session ends.
    QTest::newRow("remove after the sign-in ended")
        << "remove" << json(401, R"({"detail":"Sign in first."})") << "Sign in first." << true;
    // The response is cut mid-body, so the page reports the unreachable message rather than
    // treating the partial body as an answer.
    QTest::newRow("rename, connection cut")
        << "rename" << HttpResponse{200, R"({"playlist":{}})", "application/json", {}, true}
        << kUnreachable << false;
    QTest::newRow("delete of a playlist that vanished")
        << "delete" << vanished << "This playlist is not available." << false;
    // Items of the wrong types count as an unreachable answer, and nothing is applied.
    QTest::newRow("move answered with odd members")
        << "up" << json(200, R"({"items":[1,"two",null]})") << kUnreachable << false;
    // A rename answer without a playlist object is rejected the same way.
    QTest::newRow("rename answered without the playlist")
        << "rename" << json(200, R"({"ok":true})") << kUnreachable << false;
}

void TstPlaylistScreen::failuresKeepThePage()
{
    QFETCH(QString, change);
    QFETCH(HttpResponse, failure);
    QFETCH(QString, message);
    QFETCH(bool, signedOut);
    auto screen = loadedScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screen->loaded(), testing::kWaitMs);
    const QStringList before = shownRows(*screen);
    // Set after the load, so only the change itself fails.
    m_list.failure = failure;
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    QSignalSpy deleted(screen.get(), &PlaylistScreen::deleted);

    if (change == QLatin1String("rename")) {
        testing::await(screen->save(QStringLiteral("Evening ragas"), QStringLiteral("private")));
    } else if (change == QLatin1String("delete")) {
        testing::await(screen->deletePlaylist());
    } else {
        testing::await(screen->changeItem(change, 1));
    }

    // Exactly one message. Rows, name, size line and changed all stay as they were after the load.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toString(), message);
    QCOMPARE(shownRows(*screen), before);
    QCOMPARE(screen->name(), QStringLiteral("Morning ragas"));
    QCOMPARE(screen->sizeLine(), QStringLiteral("3 videos · Public"));
    QVERIFY(!screen->changed());
    QCOMPARE(deleted.size(), 0);
    // Only the 401 row may end the session.
    QCOMPARE(Session::instance().signedIn(), !signedOut);
}

void TstPlaylistScreen::failedFirstLoadSaysWhyAndRetries()
{
    m_list.failure = json(404, R"({"error":"This playlist is not available."})");
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    auto screen = loadedScreen();
    // The message is shown once, and the error stays on the page because nothing was ever loaded.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, testing::kWaitMs);
    QVERIFY(!screen->loaded());
    QCOMPARE(screen->error(), QStringLiteral("This playlist is not available."));

    m_list.failure.reset();
    // A retry after the failure is cleared loads normally and empties the error.
    screen->load();
    QTRY_VERIFY_WITH_TIMEOUT(screen->loaded(), testing::kWaitMs);
    QCOMPARE(screen->error(), QString());
    QCOMPARE(shownRows(*screen).size(), 3);

    // Once loaded, a failed refresh keeps the list and says so only for a moment.
    m_list.failure = json(503, R"({"error":"Down for a moment."})");
    screen->load();
    // A second message appears, but error stays empty and the three rows remain, since a list was
    // already loaded.
    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 2, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->loading(), testing::kWaitMs);
    QCOMPARE(screen->error(), QString());
    QCOMPARE(shownRows(*screen).size(), 3);
}

void TstPlaylistScreen::menuOffersOnlyPossibleMoves_data()
{
    QTest::addColumn<QList<qint64>>("videos");
    QTest::addColumn<int>("row");
    QTest::addColumn<QStringList>("menu");
    // Up is offered only below the first row and down only above the last. An out-of-range row
    // gives an empty menu.
    QTest::newRow("first") << QList<qint64>{1, 2, 3} << 0 << QStringList{"down", "remove"};
    QTest::newRow("middle") << QList<qint64>{1, 2, 3} << 1 << QStringList{"up", "down", "remove"};
    QTest::newRow("last") << QList<qint64>{1, 2, 3} << 2 << QStringList{"up", "remove"};
    QTest::newRow("the only one") << QList<qint64>{1} << 0 << QStringList{"remove"};
    QTest::newRow("no such row") << QList<qint64>{1} << 3 << QStringList{};
}

void TstPlaylistScreen::menuOffersOnlyPossibleMoves()
{
    QFETCH(QList<qint64>, videos);
    QFETCH(int, row);
    QFETCH(QStringList, menu);
    // Set before loading, so the screen sees this list.
    m_list.order = videos;
    auto screen = loadedScreen();
    QTRY_VERIFY_WITH_TIMEOUT(screen->loaded(), testing::kWaitMs);
    QCOMPARE(menuValues(screen->menuOf(row)), menu);
}

void TstPlaylistScreen::pageOnTheRoot()
{
    Playlist opened;
    opened.id = 5;
    opened.name = QStringLiteral("Morning ragas");
    std::optional<QVariant> result;
    const QVariantMap properties{{QStringLiteral("playlist"), QVariant::fromValue(opened)}};
    // The coroutine takes its arguments by value or by pointer, so its frame keeps them after this
    // statement ends. result stays unset until the page closes, and it lives until the wait below.
    [](std::optional<QVariant> *closed, QVariantMap properties) -> QCoro::Task<> {
        *closed = co_await Navigator::instance().open(
            QString::fromLatin1("library/PlaylistScreen.qml"), properties);
    }(&result, properties);

    // The third row and the size label existing means the load has finished and the rows were
    // created.
    QTRY_VERIFY_WITH_TIMEOUT(item("playlistVideo_2") && item("playlistSize"), testing::kWaitMs);
    QCOMPARE(item("playlistSize")->property("text").toString(),
             QStringLiteral("3 videos · Public"));
    QTRY_VERIFY_WITH_TIMEOUT(item("playButton")->isVisible(), testing::kWaitMs);
    QCOMPARE(testing::findItem(item("playlistVideo_0"), "position")->property("text").toString(),
             QStringLiteral("1"));

    // The first row's menu moves it down; the page shows the server's new order.
    QTRY_COMPARE_WITH_TIMEOUT(item("playlistScreen")->x(), 0.0, testing::kWaitMs); // slid in
    // The list needs focus for the Menu key to open the current row's menu, which is row 0.
    item("playlistVideos")->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Menu); // the current row's menu, from the keyboard
    QTRY_VERIFY_WITH_TIMEOUT(menuEntry("menu_down") && menuEntry("menu_down")->isVisible(),
                             testing::kWaitMs);
    // No "up" entry exists for the first row.
    QVERIFY(!menuEntry("menu_up"));
    click(menuEntry("menu_down"));
    // The first row's title becoming "Video 2" shows the server's swapped order.
    QTRY_VERIFY_WITH_TIMEOUT(item("playlistVideo_0") &&
                                 item("playlistVideo_0")->property("title") ==
                                     QStringLiteral("Video 2"),
                             testing::kWaitMs);

    QTRY_VERIFY_WITH_TIMEOUT(!menuEntry("menu_down"), testing::kWaitMs); // the menu has gone
    // Escape closes the page. Navigator::open then completes with the page's result.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), testing::kWaitMs);
    QCOMPARE(*result, QVariant(true)); // something changed
}

void TstPlaylistScreen::cleanupTestCase()
{
    // The window is deleted before the engine it was built from.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstPlaylistScreen)
#include "tst_playlist_screen.moc"
