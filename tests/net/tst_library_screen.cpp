// The "You" tab's controller against a loopback server: what one load asks for and shows
// (the strips' limit, playlists without Watch later), failures that keep what was shown,
// and every reload trigger: another user signing in, and each page it opens closing.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "await.h"
#include "fake_token_store.h"
#include "i18n/i18n.h"
#include "library/library_screen.h"
#include "loopback_server.h"
#include "store/preferences.h"
#include "store/session.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// Builds one page of count items with ids first..first+count-1 and has_more false. For example,
// cards(100, 3) gives ids 100, 101, 102 titled "Video 100" to "Video 102", which is what the Watch
// later strip is expected to show.
QByteArray cards(int first, int count)
{
    Json items = Json::array();
    for (int id = first; id < first + count; ++id) {
        items.push_back(
            Json{{"id", id}, {"src", "root"}, {"title", "Video " + std::to_string(id)}});
    }
    return QByteArray::fromStdString(Json{{"items", items}, {"has_more", false}}.dump());
}

// Returns the first value for key, or an empty string when the key is absent, so a missing
// parameter reads the same as an empty one.
QString queryValue(const HttpRequest &r, const QString &key)
{
    for (const auto &[k, v] : r.query) {
        if (k == key) {
            return v;
        }
    }
    return {};
}

// Which list a request of a load asks for: "history", "watchlater", "liked", "mine" or
// "playlists"; empty for anything else.
QString listOf(const HttpRequest &r)
{
    // The library and feed endpoints both name their list in the "tab" query parameter, which is
    // returned as given.
    if (r.rawPath == "/api/v1/videos/library" || r.rawPath == "/api/v1/videos/feed") {
        return queryValue(r, QStringLiteral("tab"));
    }
    // Only a GET counts. A POST to the same path creates a playlist, yields an empty string and so
    // stays out of loadRequests.
    return r.rawPath == "/api/v1/videos/playlists" && r.method == "GET"
               ? QStringLiteral("playlists")
               : QString();
}

// The library as the server keeps it; `failing` answers one list with `failure` instead.
struct LibraryServer
{
    // Defaults for the first load: 30 history items exceed what a strip shows, and liked is 0,
    // giving an empty but loaded strip. The id ranges below start at 1, 100, 200 and 300, so each
    // list's titles stay distinct.
    int history = 30;
    int watchLater = 3;
    int liked = 0;
    int mine = 2;
    // A list name as listOf gives it, or "create" for the playlist POST. Empty means every request
    // is answered normally.
    QString failing;
    HttpResponse failure;
    // Counts create POSTs whether they are answered or refused.
    int created = 0;

    HttpResponse answer(const HttpRequest &r)
    {
        const QString list = listOf(r);
        // This runs before any list is matched. "create" never equals a listOf result, so it only
        // affects the POST branch below.
        if (!failing.isEmpty() && list == failing) {
            return failure;
        }
        if (list == QLatin1String("history")) {
            return json(200, cards(1, history));
        }
        if (list == QLatin1String("watchlater")) {
            return json(200, cards(100, watchLater));
        }
        if (list == QLatin1String("liked")) {
            return json(200, cards(200, liked));
        }
        if (list == QLatin1String("mine")) {
            return json(200, cards(300, mine));
        }
        if (list == QLatin1String("playlists")) {
            // Includes a playlist flagged is_watch_later, which the screen is expected to leave
            // out. Only id 7 carries a thumb, so only its tile shows a picture.
            return json(200, R"({"items":[
                {"id":1,"name":"Watch later","count":3,"visibility":"private","is_watch_later":true},
                {"id":7,"name":"Road trips","count":1,"visibility":"public","thumb":"/t/7.jpg"},
                {"id":8,"name":"Cooking","count":0,"visibility":"private"},
                {"id":9,"name":"Archive","count":2,"visibility":"unlisted"}]})");
        }
        // Reached only for a POST, because listOf returned empty for it above.
        if (r.method == "POST" && r.rawPath == "/api/v1/videos/playlists") {
            ++created;
            return failing == QLatin1String("create")
                       ? failure
                       : json(200, R"({"playlist":{"id":10,"name":"Mix","count":0}})");
        }
        return json(404, R"({"error":"Not found."})");
    }
};

// The titles of a strip, in order.
QStringList titles(LibraryStrip *strip)
{
    QStringList shown;
    for (const VideoCard &card : strip->cards()->cards()) {
        shown << card.title;
    }
    return shown;
}

// The playlist tiles as the library lists them: "name | size line | picture".
QStringList tiles(PlaylistRows *rows)
{
    QStringList shown;
    // Each tile becomes one string. An empty ThumbRole is written as "icon" and any other value as
    // "picture", so comparisons do not depend on the thumb path.
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex at = rows->index(row);
        shown << QStringLiteral("%1 | %2 | %3")
                     .arg(at.data(PlaylistRows::NameRole).toString(),
                          at.data(PlaylistRows::SizeRole).toString(),
                          at.data(PlaylistRows::ThumbRole).toString().isEmpty()
                              ? QStringLiteral("icon")
                              : QStringLiteral("picture"));
    }
    return shown;
}

// One request seen by the navigator: the id to close it by, the screen or sheet path, and the
// properties it was opened with.
struct Pushed
{
    int id = 0;
    QString screen;
    QVariantMap properties;
};

const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

} // namespace

// Needed so HttpResponse can be a QTest data column.
Q_DECLARE_METATYPE(HttpResponse)

class TstLibraryScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void oneLoadShowsEveryList();
    void failedLoadKeepsWhatWasShown_data();
    void failedLoadKeepsWhatWasShown();
    void failureBeforeAnyListKeepsTheSpinners();
    void reloadsWhenAnotherUserSignsIn();
    void reloadsOnceWhenAPageItOpenedCloses_data();
    void reloadsOnceWhenAPageItOpenedCloses();
    void newPlaylistIsCreatedThenListed_data();
    void newPlaylistIsCreatedThenListed();

private:
    void signIn(const char *user)
    {
        // The username is what later loads compare: signing in as the same user again loads
        // nothing, and signing in as another user does.
        testing::await(m_session->_accept(Json{{"user", {{"username", user}}}}));
    }
    // Requests for the lists of a load, counted since the last clear.
    int loadRequests() const
    {
        // Uses listOf, so playlist creation and any other request stay out of the count.
        return int(std::count_if(m_server->requests.cbegin(), m_server->requests.cend(),
                                 [](const HttpRequest &r) { return !listOf(r).isEmpty(); }));
    }
    // Waits until no load is running.
    bool settle(LibraryScreen &library)
    {
        // False when a load is still running after kWaitMs, which lets callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return !library.loading(); }, testing::kWaitMs);
    }
    std::unique_ptr<LibraryScreen> signedInLibrary()
    {
        // Signing in before construction lets the screen start its first load at once, which
        // oneLoadShowsEveryList checks straight after.
        signIn("asha");
        auto library = std::make_unique<LibraryScreen>(m_service.get(), m_session.get(), nullptr);
        return library;
    }

    QNetworkAccessManager m_client;
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
    QHash<QString, QString> m_secrets;
    std::unique_ptr<LoopbackServer> m_server;
    LibraryServer m_library;
    std::unique_ptr<Api> m_api;
    std::unique_ptr<VideosService> m_service;
    std::unique_ptr<Session> m_session;
    QList<Pushed> m_pushed;
};

// Navigator is a singleton, so it is connected once for the whole run. Pushes and sheets land in
// the same list, and each test clears it.
void TstLibraryScreen::initTestCase()
{
    // No window here: the navigator hands out request ids, and the test closes the pages.
    Navigator::instance().attachStack();
    connect(&Navigator::instance(), &Navigator::pushRequested, this,
            [this](int id, const QString &screen, const QVariantMap &properties) {
                m_pushed.append({id, screen, properties});
            });
    connect(&Navigator::instance(), &Navigator::sheetRequested, this,
            [this](int id, const QString &sheet, const QVariantMap &properties) {
                m_pushed.append({id, sheet, properties});
            });
}

void TstLibraryScreen::init()
{
    // The session goes first, so it is destroyed before the Api and Preferences it was built on
    // are replaced below.
    m_session.reset();
    m_pushed.clear();
    // Clears failures, counts and created from the previous test or row.
    m_library = LibraryServer{};
    // Removing the file makes each test start from empty preferences.
    QFile::remove(m_dir.filePath(QStringLiteral("settings.ini")));
    m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("settings.ini")));
    m_server = std::make_unique<LoopbackServer>();
    // The lambda reads m_library on every request, so a test changes later answers by editing
    // m_library mid-test.
    m_server->handler = [this](const HttpRequest &r) { return m_library.answer(r); };
    m_api = std::make_unique<Api>(m_server->baseUrl(), &m_client);
    m_service = std::make_unique<VideosService>(m_api.get());
    m_session = std::make_unique<Session>(m_api.get(), m_prefs.get(),
                                          std::make_unique<testing::FakeTokenStore>(&m_secrets));
    // The fake token store starts empty each time because m_secrets is never filled here.
    testing::await(m_session->init()); // nothing stored: ready, signed out
    // English, so message and label strings match the expected texts.
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstLibraryScreen::oneLoadShowsEveryList()
{
    auto library = signedInLibrary();
    QVERIFY(library->loading());
    QVERIFY(settle(*library));

    QStringList lists;
    for (const HttpRequest &r : m_server->requests) {
        lists << listOf(r);
    }
    // Sorted because the five requests may arrive in any order.
    lists.sort();
    QCOMPARE(lists, QStringList({"history", "liked", "mine", "playlists", "watchlater"}));
    QCOMPARE(m_server->requests.size(), 5);
    for (const HttpRequest &r : m_server->requests) {
        if (listOf(r) == QLatin1String("playlists")) {
            QVERIFY(r.query.isEmpty()); // no video: no query at all
        } else if (listOf(r) == QLatin1String("mine")) {
            // My videos is asked for its first page, numbered 0.
            QCOMPARE(queryValue(r, QStringLiteral("page")), QStringLiteral("0"));
        }
    }
    // A strip holds the first twelve; the rest is behind "See all".
    QCOMPARE(library->history()->cards()->rowCount(), 12);
    QCOMPARE(titles(library->history()).first(), QStringLiteral("Video 1"));
    QCOMPARE(titles(library->history()).last(), QStringLiteral("Video 12"));
    QCOMPARE(titles(library->watchLater()), QStringList({"Video 100", "Video 101", "Video 102"}));
    // loaded() separates an empty list from one not yet fetched.
    QVERIFY(library->liked()->loaded());
    QCOMPARE(library->liked()->cards()->rowCount(), 0);
    QCOMPARE(library->mine()->cards()->rowCount(), 2);
    QVERIFY(library->playlistsLoaded());
    // Three tiles, not four: the Watch later playlist is not listed. The size line reads "1 video"
    // in the singular and "0 videos" for zero.
    QCOMPARE(tiles(library->playlists()), QStringList({"Road trips | 1 video · Public | picture",
                                                       "Cooking | 0 videos · Private | icon",
                                                       "Archive | 2 videos · unlisted | icon"}));
    QCOMPARE(library->error(), QString());
}

// The first two rows carry the server's own message, and only the 401 row ends the sign-in. The
// other rows, whose answers cannot be read as lists, expect the no-connection message.
void TstLibraryScreen::failedLoadKeepsWhatWasShown_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<HttpResponse>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("history refused") << "history" << json(503, R"({"error":"Down for a moment."})")
                                     << "Down for a moment." << false;
    QTest::newRow("my videos, sign-in ended")
        << "mine" << json(401, R"({"detail":"Sign in first."})") << "Sign in first." << true;
    QTest::newRow("playlists, connection cut")
        << "playlists" << HttpResponse{200, cards(1, 3), "application/json", {}, true}
        << kUnreachable << false;
    QTest::newRow("liked with odd members")
        << "liked" << json(200, R"({"items":[1,"two",null]})") << kUnreachable << false;
    QTest::newRow("watch later, not JSON")
        << "watchlater" << HttpResponse{200, "<html>portal</html>", "text/html", {}, false}
        << kUnreachable << false;
}

// One good load first, then a reload in which one list fails while the others answer with new
// sizes.
void TstLibraryScreen::failedLoadKeepsWhatWasShown()
{
    QFETCH(QString, failing);
    QFETCH(HttpResponse, failure);
    QFETCH(QString, error);
    QFETCH(bool, signedOut);
    auto library = signedInLibrary();
    QVERIFY(settle(*library));
    const QStringList tilesBefore = tiles(library->playlists());

    // These differ from the first load, so any partly applied reload would show 5 or 0 instead of
    // 12 and 2.
    m_library.history = 5;
    m_library.mine = 0;
    m_library.failing = failing;
    m_library.failure = failure;
    library->reload();
    QVERIFY(settle(*library));

    QCOMPARE(library->error(), error);
    // Only the 401 row signs the session out.
    QCOMPARE(m_session->signedIn(), !signedOut);
    // Nothing is half-replaced: every list is as the last good load left it.
    QCOMPARE(library->history()->cards()->rowCount(), 12);
    QCOMPARE(library->mine()->cards()->rowCount(), 2);
    QCOMPARE(tiles(library->playlists()), tilesBefore);

    // The next good load clears the error.
    if (signedOut) {
        // While signed out a reload asks for nothing, and signing in as the same user starts no
        // load of its own. The explicit reload below is what loads.
        signIn("asha");
    }
    m_library.failing.clear();
    library->reload();
    QVERIFY(settle(*library));
    QCOMPARE(library->error(), QString());
    QCOMPARE(library->history()->cards()->rowCount(), 5);
    QCOMPARE(library->mine()->cards()->rowCount(), 0);
}

// The first load fails on playlists alone, yet no list is marked loaded, even those the server
// answered.
void TstLibraryScreen::failureBeforeAnyListKeepsTheSpinners()
{
    m_library.failing = QStringLiteral("playlists");
    m_library.failure = json(500, R"({"error":"Something broke."})");
    auto library = signedInLibrary();
    QVERIFY(settle(*library));
    QCOMPARE(library->error(), QStringLiteral("Something broke."));
    QVERIFY(!library->history()->loaded());
    QVERIFY(!library->mine()->loaded());
    QVERIFY(!library->playlistsLoaded());
}

void TstLibraryScreen::reloadsWhenAnotherUserSignsIn()
{
    LibraryScreen library(m_service.get(), m_session.get(), nullptr);
    QCOMPARE(m_server->requests.size(), 0); // signed out: nothing is asked for
    library.reload();
    QCOMPARE(m_server->requests.size(), 0);

    signIn("asha");
    QVERIFY(settle(library));
    // Signing in starts the one load of five lists.
    QCOMPARE(loadRequests(), 5);

    // Signing out keeps the lists for the prompt to hide; the same user again loads nothing.
    testing::await(m_session->_clear());
    QVERIFY(!m_session->signedIn());
    QCOMPARE(library.history()->cards()->rowCount(), 12);
    signIn("asha");
    QVERIFY(settle(library));
    // Still five: the same user signing in again triggers no new load.
    QCOMPARE(loadRequests(), 5);

    signIn("ravi");
    QVERIFY(settle(library));
    // A different user makes a second full load, five more requests.
    QCOMPARE(loadRequests(), 10);
}

// Each row names an action, its argument, the expected screen and a subset of its properties. An
// empty screen leaves the path unchecked.
void TstLibraryScreen::reloadsOnceWhenAPageItOpenedCloses_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("screen"); // empty: whatever the navigator opens channels with
    QTest::addColumn<QVariantMap>("properties");
    QTest::newRow("a video") << "video"
                             << ""
                             << "watch/WatchScreen.qml" << QVariantMap{};
    QTest::newRow("all of History")
        << "seeAll"
        << "history"
        << "screens/VideoListScreen.qml"
        << QVariantMap{{"title", "History"},
                       {"emptyText", "Videos you watch will appear here."},
                       {"emptyIcon", "history"},
                       {"libraryTab", "history"},
                       {"removable", false}};
    QTest::newRow("all of Watch later, which can drop videos")
        << "seeAll"
        << "watchlater"
        << "screens/VideoListScreen.qml"
        << QVariantMap{{"title", "Watch later"},
                       {"emptyText", "Save videos to watch when you have time."},
                       {"emptyIcon", "schedule"},
                       {"libraryTab", "watchlater"},
                       {"removable", true}};
    QTest::newRow("all of Liked videos")
        << "seeAll"
        << "liked"
        << "screens/VideoListScreen.qml"
        << QVariantMap{{"title", "Liked videos"},
                       {"emptyText", "Videos you like will appear here."},
                       {"emptyIcon", "thumb_up"},
                       {"libraryTab", "liked"},
                       {"removable", false}};
    QTest::newRow("all of My videos")
        << "seeAll"
        << "mine"
        << "library/FeedPage.qml" << QVariantMap{{"title", "My videos"}, {"tab", "mine"}};
    QTest::newRow("Live now") << "liveNow"
                              << ""
                              << "library/FeedPage.qml"
                              << QVariantMap{{"title", "Live now"}, {"tab", "live"}};
    QTest::newRow("a playlist") << "playlist"
                                << ""
                                << "library/PlaylistScreen.qml" << QVariantMap{};
    QTest::newRow("the studio") << "screen"
                                << "creator/StudioScreen.qml"
                                << "creator/StudioScreen.qml" << QVariantMap{};
    QTest::newRow("the family section") << "screen"
                                        << "family/VizarezevScreen.qml"
                                        << "family/VizarezevScreen.qml" << QVariantMap{};
    QTest::newRow("going live") << "screen"
                                << "creator/GoLiveScreen.qml"
                                << "creator/GoLiveScreen.qml" << QVariantMap{};
    QTest::newRow("the user's own channel") << "channel"
                                            << ""
                                            << "" << QVariantMap{};
}

void TstLibraryScreen::reloadsOnceWhenAPageItOpenedCloses()
{
    QFETCH(QString, action);
    QFETCH(QString, argument);
    QFETCH(QString, screen);
    QFETCH(QVariantMap, properties);
    auto library = signedInLibrary();
    QVERIFY(settle(*library));
    // Clearing both leaves only what this action and the page's closing cause.
    m_server->requests.clear();
    m_pushed.clear();

    if (action == QLatin1String("video")) {
        // cardAt counts from 0, so 3 is the fourth card, "Video 4", checked below.
        library->openVideo(library->history()->cards()->cardAt(3));
    } else if (action == QLatin1String("seeAll")) {
        library->seeAll(argument);
    } else if (action == QLatin1String("liveNow")) {
        library->openLiveNow();
    } else if (action == QLatin1String("playlist")) {
        // The card checked below is Cooking, the second of the listed tiles Road trips, Cooking
        // and Archive.
        library->openPlaylist(1);
    } else if (action == QLatin1String("screen")) {
        library->openScreen(argument);
    } else {
        library->viewChannel();
    }

    QCOMPARE(m_pushed.size(), 1);
    const Pushed pushed = m_pushed.first();
    if (!screen.isEmpty()) {
        QCOMPARE(pushed.screen, screen);
    }
    // Only the listed properties are compared; the page may receive more.
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        QCOMPARE(pushed.properties.value(it.key()), it.value());
    }
    if (action == QLatin1String("video")) {
        QCOMPARE(pushed.properties.value("card").value<VideoCard>().title,
                 QStringLiteral("Video 4"));
    } else if (action == QLatin1String("playlist")) {
        QCOMPARE(pushed.properties.value("playlist").value<Playlist>().name,
                 QStringLiteral("Cooking"));
    } else if (action == QLatin1String("channel")) {
        // Accepts the user's name under "owner", or under "heading" when "owner" is absent.
        QCOMPARE(pushed.properties.value("owner", pushed.properties.value("heading")).toString(),
                 QStringLiteral("asha"));
    }
    // Opening a page by itself never reloads.
    QCOMPARE(loadRequests(), 0); // nothing while the page is open

    // The closed id is not one this screen opened. qWait(0) lets queued events run, so a wrong
    // reload would already show in the count.
    Navigator::instance().screenClosed(pushed.id + 1000, {}); // another page: not ours
    QTest::qWait(0);
    QCOMPARE(loadRequests(), 0);
    Navigator::instance().screenClosed(pushed.id, {});
    // Closing our page starts one load of five lists.
    QTRY_COMPARE_WITH_TIMEOUT(loadRequests(), 5, testing::kWaitMs);
    QVERIFY(settle(*library));
    // Counted again after the load ends, to show the close caused exactly one reload.
    QCOMPARE(loadRequests(), 5);
}

void TstLibraryScreen::newPlaylistIsCreatedThenListed_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("created") << false;
    QTest::newRow("refused") << true;
}

void TstLibraryScreen::newPlaylistIsCreatedThenListed()
{
    QFETCH(bool, refused);
    auto library = signedInLibrary();
    QVERIFY(settle(*library));
    // Clearing here makes the POST the first recorded request.
    m_server->requests.clear();
    if (refused) {
        m_library.failing = QStringLiteral("create");
        m_library.failure = json(400, R"({"error":"Give the playlist a name."})");
    }
    QSignalSpy shown(&Messages::instance(), &Messages::shown);

    // settle after the await also waits out any reload the creation starts.
    testing::await(library->createPlaylist(QStringLiteral("Mix"), QStringLiteral("members")));
    QVERIFY(settle(*library));

    QCOMPARE(m_library.created, 1);
    const HttpRequest &create = m_server->requests.first();
    QCOMPARE(create.method, QByteArray("POST"));
    // Parsed and dumped again, so the whole body is compared, including the empty description.
    QCOMPARE(QByteArray::fromStdString(parseJsonObject(create.body).dump()),
             QByteArray(R"({"name":"Mix","visibility":"members","description":""})"));
    // Only a successful creation reloads the lists, all five.
    QCOMPARE(loadRequests(), refused ? 0 : 5);
    // A refusal shows the server's message once; a success shows nothing.
    QCOMPARE(shown.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(shown.first().first().toString(), QStringLiteral("Give the playlist a name."));
    }
}

QTEST_MAIN(TstLibraryScreen)
#include "tst_library_screen.moc"
