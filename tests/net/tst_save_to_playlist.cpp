// Saving a video to playlists: the sheet's state against a loopback server (what each
// tick sends, busy rows, failures, new playlists), and the sheet and the playlist dialog
// on the real root as a user drives them.
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "i18n/i18n.h"
#include "library/playlist_dialog.h"
#include "library/playlist_visibility.h"
#include "library/save_to_playlist.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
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

// Reads a recorded request's body as a JSON object, for comparison with the expected fields.
Json bodyOf(const HttpRequest &r)
{
    return parseJsonObject(r.body);
}
// Compares JSON by its dumped text, so a mismatch shows up as a readable string in the test log.
QString text(const Json &json)
{
    return qs(json.dump());
}

// The dialog's answer as one line: "name | visibility", or "none".
QString described(const std::optional<PlaylistChoice> &choice)
{
    return choice ? choice->name + QStringLiteral(" | ") + choice->visibility
                  : QStringLiteral("none");
}

// Each character is sent as one Latin-1 key click, so only text that Latin-1 can hold can be typed
// this way.
void typeText(QWindow *window, const QString &text)
{
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
}

const QString kUnreachable = QString::fromLatin1(kUnreachableMessage);

// The card's id 42 and source "yt" are what the sheet sends as video and src in its list query and
// change bodies.
VideoCard testCard()
{
    VideoCard card;
    card.id = 42;
    card.src = QStringLiteral("yt");
    return card;
}

// The user's playlists as the server keeps them. Adding and removing change what it
// lists next; a new playlist already holds the video it was created with.
struct PlaylistServer
{
    // One playlist as the server stores it; hasVideo says whether the test card is in it, and
    // watchLater marks the list the sheet leaves out.
    struct Entry
    {
        qint64 id;
        std::string name;
        std::string visibility;
        qint64 count;
        bool hasVideo;
        bool watchLater = false;
    };
    // The Watch later list (id 1) is never shown by the sheet; Road trips (id 7) starts with the
    // video, while 8 and 9 start without it.
    QList<Entry> lists{{1, "Watch later", "private", 4, false, true},
                       {7, "Road trips", "private", 3, true},
                       {8, "Cooking", "public", 0, false},
                       {9, "Family", "members", 1, false}};
    // When set, the list request returns this response as is; the failure tests use it to break
    // the first load.
    std::optional<HttpResponse> listAnswer;   // instead of the list
    std::optional<HttpResponse> changeAnswer; // instead of every add, remove and create
    bool keepsItems = false;                  // says yes to add and remove but changes nothing

    // Routes by method and path: a GET of the list, a POST of the list path to create, and a POST
    // under playlist/ to add or remove; anything else gets an empty object.
    HttpResponse answer(const HttpRequest &r)
    {
        const QByteArray path = r.rawPath;
        if (r.method == "GET" && path == "/api/v1/videos/playlists") {
            return listAnswer.value_or(json(200, listed()));
        }
        if (r.method == "POST" && path == "/api/v1/videos/playlists") {
            return changeAnswer.value_or(create(bodyOf(r)));
        }
        if (r.method == "POST" && path.startsWith("/api/v1/videos/playlist/")) {
            // The path is split at slashes, so "/api/v1/videos/playlist/8/add" gives seven parts,
            // the id at index 5 and the action at index 6.
            return changeAnswer.value_or(change(path.split('/')));
        }
        return json(200, "{}");
    }

    Json entryJson(const Entry &e) const
    {
        return Json{
            {"id", e.id},       {"name", e.name},          {"visibility", e.visibility},
            {"count", e.count}, {"has_video", e.hasVideo}, {"is_watch_later", e.watchLater}};
    }

    QByteArray listed() const
    {
        Json items = Json::array();
        for (const Entry &e : lists) {
            items.push_back(entryJson(e));
        }
        return QByteArray::fromStdString(Json{{"items", items}}.dump());
    }

    HttpResponse create(const Json &body)
    {
        // The new id is one past the last entry's id, so with the starting lists (1, 7, 8, 9) the
        // first created playlist gets 10; it holds the video, with count 1, only when the body
        // names a video_id.
        lists.append(Entry{lists.last().id + 1, body.value("name", ""),
                           body.value("visibility", ""), body.contains("video_id") ? 1 : 0,
                           body.contains("video_id")});
        return json(200,
                    QByteArray::fromStdString(Json{{"playlist", entryJson(lists.last())}}.dump()));
    }

    // path: "", "api", "v1", "videos", "playlist", id, action
    HttpResponse change(const QList<QByteArray> &path)
    {
        for (Entry &e : lists) {
            // A path of any other length, or a list that keeps its items, changes no entry, yet
            // the reply still reports success.
            if (path.size() == 7 && e.id == path[5].toLongLong() && !keepsItems) {
                const bool add = path[6] == "add";
                // The count moves only when the state flips: adding to a list that already has the
                // video adds 0, and removing from Road trips takes 3 to 2.
                e.count += add == e.hasVideo ? 0 : add ? 1 : -1;
                e.hasVideo = add;
            }
        }
        // The change reply carries no updated list, so the sheet has to reload to see the new
        // state.
        return json(200, R"({"items":[]})");
    }
};

// A row as the sheet shows it: "name | subtitle | lock or globe | ticked or not".
QStringList shownRows(PlaylistRows &rows)
{
    QStringList shown;
    // Rows are read through the model's roles, as the view would read them, and not from the
    // sheet's own data.
    for (int row = 0; row < rows.rowCount(); ++row) {
        const QModelIndex at = rows.index(row);
        shown << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(at.data(PlaylistRows::NameRole).toString(),
                          at.data(PlaylistRows::SubtitleRole).toString(),
                          at.data(PlaylistRows::LockedRole).toBool() ? QStringLiteral("lock")
                                                                     : QStringLiteral("globe"),
                          at.data(PlaylistRows::HasVideoRole).toBool() ? QStringLiteral("ticked")
                                                                       : QStringLiteral("-"));
    }
    return shown;
}

bool hasVideo(PlaylistRows &rows, qint64 id)
{
    // A playlist that is not in the rows counts as not holding the video.
    return rows.find(id) && rows.find(id)->hasVideo;
}

int countOf(const QList<HttpRequest> &requests, const QByteArray &method,
            const QByteArray &pathStart = {})
{
    // With the default empty pathStart, every request with the given method counts.
    return int(std::count_if(requests.cbegin(), requests.cend(), [&](const HttpRequest &r) {
        return r.method == method && r.rawPath.startsWith(pathStart);
    }));
}

} // namespace

class TstSaveToPlaylist : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void listsThePlaylistsWithoutWatchLater();
    void tickAsksTheServerThenShowsItsAnswer_data();
    void tickAsksTheServerThenShowsItsAnswer();
    void rowStaysBusyUntilItsReloadEnds();
    void failuresShowAMessageAndKeepTheSheet_data();
    void failuresShowAMessageAndKeepTheSheet();
    void nothingIsShownOnceTheSheetIsGone();
    void newPlaylistIsListedTicked();
    void visibilityLabels_data();
    void visibilityLabels();
    void dialogAnswers_data();
    void dialogAnswers();
    void dialogStartsFromItsInputs_data();
    void dialogStartsFromItsInputs();
    void sheetOnTheRoot();
    void cleanupTestCase();

private:
    // A sheet's controller on the shared service, loaded.
    std::unique_ptr<SaveToPlaylist> loadedSheet()
    {
        // Each sheet runs on the app's shared videos service with no parent; the returned pointer
        // is its only owner, so resetting it destroys the sheet.
        auto sheet = std::make_unique<SaveToPlaylist>(VideosApp::instance().videos(), nullptr);
        sheet->setCard(QVariant::fromValue(testCard()));
        // Loading is asynchronous: right after load() the sheet is not yet loaded, as
        // listsThePlaylistsWithoutWatchLater checks.
        sheet->load();
        return sheet;
    }
    // Opens the playlist dialog; its answer lands in m_answer.
    void ask(PlaylistQuestion question = {})
    {
        // The coroutine runs at once and is not awaited; it writes into m_answer when the dialog
        // closes, so tests poll m_answer instead of blocking here.
        [](std::optional<QString> *answer, PlaylistQuestion question) -> QCoro::Task<> {
            *answer = described(co_await askPlaylist(question));
        }(&m_answer, question);
    }
    void signIn()
    {
        // Hands the session a server-style answer with a user, so it counts as signed in without
        // any request.
        testing::await(Session::instance()._accept(Json{{"user", {{"username", "tester"}}}}));
    }
    // List rows have no object parent, so items are looked up along the visual tree.
    // The requests of the sheet; the root asks for other things meanwhile.
    QList<HttpRequest> asked() const
    {
        // Only playlist paths are kept, and of those the GETs with no query are dropped, since
        // those come from the library and not from the sheet's own list request, which carries
        // video and src.
        QList<HttpRequest> requests = m_server.requests;
        // The library behind the sheet lists playlists too, without a video.
        requests.removeIf([](const HttpRequest &r) {
            return !r.rawPath.startsWith("/api/v1/videos/playlist") ||
                   (r.method == "GET" && r.query.isEmpty());
        });
        return requests;
    }
    QQuickItem *item(const QString &objectName) const
    {
        // Searches the items under the window's content, where list rows sit even though they have
        // no QObject parent.
        return testing::findItem(m_window->contentItem(), objectName);
    }
    QObject *popup(const char *objectName) const
    {
        // Popups such as the dialog and the sheet are found as QObject children of the window by
        // object name; null means the popup is closed.
        return m_window->findChild<QObject *>(QString::fromLatin1(objectName));
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        // The click lands in the target's centre, mapped to scene coordinates, because the mouse
        // events go to the window.
        const QPoint centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre);
    }

    testing::LoopbackServer m_server;
    PlaylistServer m_playlists;
    // The dialog's answer as written by described(); it stays empty until the dialog closes.
    std::optional<QString> m_answer;
    std::optional<QVariant> m_sheetResult;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstSaveToPlaylist::initTestCase()
{
    // The handler reaches the playlists through this, so the fresh PlaylistServer that init
    // assigns each time is picked up without setting the handler again.
    m_server.handler = [this](const HttpRequest &r) { return m_playlists.answer(r); };
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1000, 700), m_engine, m_window));
    // The root window signs in or out at start-up; cases start only after the session reports
    // ready.
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
}

void TstSaveToPlaylist::init()
{
    // Each case starts from the four default playlists, no overrides and no recorded requests, so
    // changes made in one case do not leak into the next.
    m_playlists = PlaylistServer{};
    m_server.requests.clear();
    m_answer.reset();
    m_sheetResult.reset();
    // Labels and messages are compared as English text, so the language is set back to "en" before
    // every case.
    I18n::instance().setLang(QStringLiteral("en"));
}

void TstSaveToPlaylist::cleanup()
{
    // A failed case may leave its dialog or sheet open over the next one.
    for (int tries = 0; tries < 3 && (popup("playlistDialog") || popup("saveToPlaylistSheet"));
         ++tries) {
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTest::qWait(300);
    }
}

void TstSaveToPlaylist::listsThePlaylistsWithoutWatchLater()
{
    // An extra list with a visibility outside the label table shows that such a value is shown as
    // it stands.
    m_playlists.lists.append({12, "Archive", "unlisted", 2, false});
    auto sheet = loadedSheet();
    QVERIFY(!sheet->loaded());
    QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);

    // Each subtitle is the count and the short visibility label; only private lists show the lock,
    // and Watch later (id 1) is missing from the rows.
    QCOMPARE(shownRows(*sheet->rows()),
             QStringList({
                 QStringLiteral("Road trips | 3 · Private | lock | ticked"),
                 QStringLiteral("Cooking | 0 · Public | globe | -"),
                 QStringLiteral("Family | 1 · Members | globe | -"),
                 QStringLiteral("Archive | 2 · unlisted | globe | -"),
             }));
    // The sheet's own list request names the video and its source, so the server can report
    // has_video for each playlist.
    const HttpRequest listed = asked().last();
    QCOMPARE(listed.rawPath, QByteArray("/api/v1/videos/playlists"));
    QCOMPARE(listed.query, (QList<QPair<QString, QString>>{{"video", "42"}, {"src", "yt"}}));
}

void TstSaveToPlaylist::tickAsksTheServerThenShowsItsAnswer_data()
{
    QTest::addColumn<qint64>("playlist");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("serverKeepsItems");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<bool>("shownTicked");
    QTest::newRow("tick adds") << qint64(8) << true << false
                               << QByteArray("/api/v1/videos/playlist/8/add") << true;
    QTest::newRow("untick removes")
        << qint64(7) << false << false << QByteArray("/api/v1/videos/playlist/7/remove") << false;
    // The list keeps its items here, so the add succeeds but the reload still reports no video,
    // and the row shows what the server listed rather than the click.
    QTest::newRow("the server's list wins over the click")
        << qint64(8) << true << true << QByteArray("/api/v1/videos/playlist/8/add") << false;
}

void TstSaveToPlaylist::tickAsksTheServerThenShowsItsAnswer()
{
    QFETCH(qint64, playlist);
    QFETCH(bool, ticked);
    QFETCH(bool, serverKeepsItems);
    QFETCH(QByteArray, path);
    QFETCH(bool, shownTicked);
    m_playlists.keepsItems = serverKeepsItems;
    auto sheet = loadedSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);
    // Requests from the first load are cleared, so the two counted below belong to this tick
    // alone.
    m_server.requests.clear();

    sheet->toggle(playlist, ticked);
    // The row turns busy at once, inside toggle, before any answer arrives.
    QVERIFY(sheet->rows()->isBusy(playlist));
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->rows()->isBusy(playlist), testing::kWaitMs);

    const QList<HttpRequest> requests = asked();
    // A tick sends one change and then one reload of the list; the change body names the video and
    // its source.
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].method, QByteArray("POST"));
    QCOMPARE(requests[0].rawPath, path);
    QCOMPARE(text(bodyOf(requests[0])), text(Json{{"video_id", 42}, {"src", "yt"}}));
    QCOMPARE(requests[1].rawPath, QByteArray("/api/v1/videos/playlists"));
    QCOMPARE(hasVideo(*sheet->rows(), playlist), shownTicked);
}

void TstSaveToPlaylist::rowStaysBusyUntilItsReloadEnds()
{
    auto sheet = loadedSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);
    m_server.requests.clear();
    // While the reload that follows the change is asked for, the row is still busy and
    // a second tick of it goes nowhere.
    std::optional<bool> busyDuringReload;
    // The handler sees the reload's GET while it is still being answered, records whether row 7 is
    // busy then, and tries a second tick at that moment.
    m_server.handler = [&](const HttpRequest &r) {
        if (r.method == "GET" && !busyDuringReload) {
            busyDuringReload = sheet->rows()->isBusy(7);
            sheet->toggle(7, true);
        }
        return m_playlists.answer(r);
    };
    // The untick of Road trips is followed at once by a tick while the change is pending; both
    // that tick and the one during the reload must be ignored.
    sheet->toggle(7, false);
    sheet->toggle(7, true); // the row is disabled: ignored
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->rows()->isBusy(7), testing::kWaitMs);
    // The normal handler is put back before the assertions, so a failure cannot leave a handler
    // that uses this case's local variables.
    m_server.handler = [this](const HttpRequest &r) { return m_playlists.answer(r); };
    QVERIFY(busyDuringReload.value_or(false));
    // Only the first untick reached the server, and the row ends without the video.
    QCOMPARE(countOf(asked(), "POST"), 1);
    QVERIFY(!hasVideo(*sheet->rows(), 7));

    // Different playlists change side by side, each with its own busy mark.
    sheet->toggle(8, true);
    sheet->toggle(9, true);
    QVERIFY(sheet->rows()->isBusy(8) && sheet->rows()->isBusy(9));
    QTRY_VERIFY_WITH_TIMEOUT(!sheet->rows()->isBusy(8) && !sheet->rows()->isBusy(9),
                             testing::kWaitMs);
    QVERIFY(hasVideo(*sheet->rows(), 8) && hasVideo(*sheet->rows(), 9));
    QCOMPARE(countOf(asked(), "POST"), 3);
}

void TstSaveToPlaylist::failuresShowAMessageAndKeepTheSheet_data()
{
    QTest::addColumn<QString>("step"); // what fails: "load", "tick" or "create"
    QTest::addColumn<int>("status");   // 0: the connection is cut
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("signedOut");
    QTest::newRow("tick refused") << "tick" << 404
                                  << QByteArray(R"({"error":"This playlist is not available."})")
                                  << "This playlist is not available." << false;
    QTest::newRow("tick after the sign-in ended")
        << "tick" << 401 << QByteArray(R"({"error":"Sign in first."})") << "Sign in first." << true;
    QTest::newRow("tick, connection cut")
        << "tick" << 0 << QByteArray(R"({"items":[]})") << kUnreachable << false;
    QTest::newRow("create refused")
        << "create" << 400 << QByteArray(R"({"error":"Give the playlist a name."})")
        << "Give the playlist a name." << false;
    QTest::newRow("first load, odd answer")
        << "load" << 200 << QByteArray(R"({"items":"none"})") << kUnreachable << false;
    QTest::newRow("first load after the sign-in ended")
        << "load" << 401 << QByteArray(R"({"detail":"Not signed in."})") << "Not signed in."
        << true;
}

void TstSaveToPlaylist::failuresShowAMessageAndKeepTheSheet()
{
    QFETCH(QString, step);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(bool, signedOut);
    signIn();
    QVERIFY(Session::instance().signedIn());
    // Status 0 sets the last field, which cuts the body mid-way, as in a dropped connection.
    const HttpResponse failure{status, body, "application/json", {}, status == 0};
    QSignalSpy shown(&Messages::instance(), &Messages::shown);

    if (step == QLatin1String("load")) {
        // For the load step, the failure replaces the list answer before the sheet is made, so the
        // very first load fails.
        m_playlists.listAnswer = failure;
    }
    auto sheet = loadedSheet();
    if (step == QLatin1String("load")) {
        QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, testing::kWaitMs);
        // After a failed load the sheet stays unloaded, so its spinner keeps showing; no rows
        // appear.
        QVERIFY(!sheet->loaded()); // the spinner stays
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);
        const QStringList before = shownRows(*sheet->rows());
        // For tick and create, the failure is set only after a good load, so the change itself
        // fails against known rows.
        m_playlists.changeAnswer = failure;
        m_server.requests.clear();
        if (step == QLatin1String("tick")) {
            sheet->toggle(8, true);
            QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, testing::kWaitMs);
            // A failed tick frees its row again, so the user can retry it.
            QVERIFY(!sheet->rows()->isBusy(8));
        } else {
            testing::await(sheet->create(QStringLiteral("Mix"), QStringLiteral("private")));
        }
        QCOMPARE(shownRows(*sheet->rows()), before);
        // A failed change or create leaves the rows as they were and triggers no reload.
        QCOMPARE(countOf(asked(), "GET"), 0); // no reload after a failure
    }
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.first().first().toString(), message);
    // A 401 signs the session out, as the signedOut column says; every other failure keeps it
    // signed in.
    QCOMPARE(Session::instance().signedIn(), !signedOut);
}

void TstSaveToPlaylist::nothingIsShownOnceTheSheetIsGone()
{
    signIn();
    auto sheet = loadedSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);
    m_playlists.changeAnswer = json(401, R"({"error":"Sign in first."})");
    m_server.requests.clear();
    QSignalSpy shown(&Messages::instance(), &Messages::shown);
    QStringList answered; // paths, for the root hears other answers meanwhile
    // The client's finished signal shows that the reply really arrived, so the case can wait for
    // the answer to a sheet that no longer exists.
    const auto hearing =
        connect(VideosApp::instance().api()->client(), &QNetworkAccessManager::finished, this,
                [&answered](QNetworkReply *reply) { answered << reply->url().path(); });
    const auto stopHearing = qScopeGuard([hearing] { disconnect(hearing); });

    sheet->toggle(8, true);
    // The change is still in flight when the sheet is destroyed; its 401 answer must then show no
    // message and leave the session signed in.
    sheet.reset(); // the sheet was closed while the change was on its way
    QTRY_VERIFY_WITH_TIMEOUT(answered.contains(QStringLiteral("/api/v1/videos/playlist/8/add")),
                             testing::kWaitMs);
    // Only the add was sent; no reload follows once the sheet is gone.
    QCOMPARE(asked().size(), 1);
    QCOMPARE(shown.size(), 0);
    QVERIFY(Session::instance().signedIn());
}

void TstSaveToPlaylist::newPlaylistIsListedTicked()
{
    auto sheet = loadedSheet();
    QTRY_VERIFY_WITH_TIMEOUT(sheet->loaded(), testing::kWaitMs);
    m_server.requests.clear();

    testing::await(sheet->create(QStringLiteral("Road trip"), QStringLiteral("members")));

    const QList<HttpRequest> requests = asked();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests[0].rawPath, QByteArray("/api/v1/videos/playlists"));
    // The create body carries the name, the visibility, an empty description, and the video with
    // its source, so the new playlist starts out holding it.
    QCOMPARE(text(bodyOf(requests[0])), text(Json{{"name", "Road trip"},
                                                  {"visibility", "members"},
                                                  {"description", ""},
                                                  {"video_id", 42},
                                                  {"src", "yt"}}));
    QCOMPARE(requests[1].method, QByteArray("GET"));
    // After the reload, the new list comes last with a count of 1 and the video ticked; members
    // visibility gives the globe.
    QCOMPARE(shownRows(*sheet->rows()).last(),
             QStringLiteral("Road trip | 1 · Members | globe | ticked"));
}

void TstSaveToPlaylist::visibilityLabels_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("shortLabel");
    QTest::newRow("private") << "private" << QString::fromUtf8("Private — only you") << "Private";
    QTest::newRow("members") << "members" << QString::fromUtf8("Members — signed-in users only")
                             << "Members";
    QTest::newRow("public") << "public" << QString::fromUtf8("Public — anyone can watch")
                            << "Public";
    // A value missing from the table is returned unchanged as both the long and the short label.
    QTest::newRow("not in the table") << "unlisted"
                                      << "unlisted"
                                      << "unlisted";
}

void TstSaveToPlaylist::visibilityLabels()
{
    QFETCH(QString, value);
    QFETCH(QString, label);
    QFETCH(QString, shortLabel);
    QCOMPARE(visibilityLabel(value), label);
    QCOMPARE(visibilityShortLabel(value), shortLabel);
    // The dialog's choices come in this order; dialogAnswers counts its Down presses from the
    // first of them.
    QCOMPARE(playlistVisibilities(), QStringList({"private", "members", "public"}));
}

void TstSaveToPlaylist::dialogAnswers_data()
{
    QTest::addColumn<QString>("typed");
    // Down presses move through the drop-down in the order private, members, public, so 1 picks
    // members and 2 picks public.
    QTest::addColumn<int>("downPresses"); // in the drop-down, from "Private"
    QTest::addColumn<QString>("action");  // "save", "enter", "cancel", "escape"
    QTest::addColumn<bool>("staysOpen");
    QTest::addColumn<QString>("name"); // empty: no answer
    QTest::addColumn<QString>("visibility");
    QTest::newRow("save trims the name") << "  Road trip  " << 2 << "save" << false << "Road trip"
                                         << "public";
    QTest::newRow("enter saves") << "Mix" << 1 << "enter" << false << "Mix"
                                 << "members";
    // A name of only spaces trims to nothing, so Save leaves the dialog open and gives no answer.
    QTest::newRow("only spaces: save does nothing") << "   " << 0 << "save" << true << ""
                                                    << "";
    QTest::newRow("cancel") << "Mix" << 0 << "cancel" << false << ""
                            << "";
    QTest::newRow("escape") << "Mix" << 0 << "escape" << false << ""
                            << "";
    // The name field accepts at most 140 characters, so 150 typed keys give 140 'a's.
    QTest::newRow("typing stops at 140") << QString(150, QLatin1Char('a')) << 0 << "save" << false
                                         << QString(140, QLatin1Char('a')) << "private";
}

void TstSaveToPlaylist::dialogAnswers()
{
    QFETCH(QString, typed);
    QFETCH(int, downPresses);
    QFETCH(QString, action);
    QFETCH(bool, staysOpen);
    QFETCH(QString, name);
    QFETCH(QString, visibility);
    ask();

    // The dialog gives the name field focus as it opens; typing before that focus would be lost.
    QTRY_VERIFY_WITH_TIMEOUT(
        item("playlistNameField") && item("playlistNameField")->hasActiveFocus(), testing::kWaitMs);
    typeText(m_window, typed);
    if (downPresses > 0) {
        // One Tab moves focus from the name field to the visibility box, where the Down keys take
        // effect.
        QTest::keyClick(m_window, Qt::Key_Tab);
        QVERIFY(item("visibilityBox")->hasActiveFocus());
        for (int i = 0; i < downPresses; ++i) {
            QTest::keyClick(m_window, Qt::Key_Down);
        }
    }
    if (action == QLatin1String("save")) {
        click(item("saveButton"));
    } else if (action == QLatin1String("cancel")) {
        click(item("cancelButton"));
    } else if (action == QLatin1String("enter")) {
        // Return saves only from the name field, so focus goes back there after the drop-down was
        // used.
        item("playlistNameField")->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Return);
    } else {
        QTest::keyClick(m_window, Qt::Key_Escape);
    }
    if (staysOpen) {
        QTest::qWait(100);
        QVERIFY(!m_answer);
        QVERIFY(popup("playlistDialog")->property("visible").toBool());
        QCOMPARE(item("playlistNameField")->property("text").toString(),
                 typed); // nothing typed is lost
        // The open dialog is then closed with Escape, so the answer checked below is "none".
        QTest::keyClick(m_window, Qt::Key_Escape);
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_answer.has_value(), testing::kWaitMs);
    // A closed dialog with no choice gives "none"; otherwise the trimmed name and the chosen
    // visibility.
    QCOMPARE(*m_answer, name.isEmpty() ? QStringLiteral("none") : name + " | " + visibility);
    QTRY_VERIFY_WITH_TIMEOUT(!popup("playlistDialog"), testing::kWaitMs);
}

void TstSaveToPlaylist::dialogStartsFromItsInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<QString>("shown"); // in the drop-down
    QTest::addColumn<QString>("saved"); // the visibility saved unchanged
    QTest::newRow("defaults") << ""
                              << "New playlist"
                              << "private" << QString::fromUtf8("Private — only you") << "private";
    QTest::newRow("editing") << "Road trips"
                             << "Edit playlist"
                             << "public" << QString::fromUtf8("Public — anyone can watch")
                             << "public";
    QTest::newRow("a visibility not in the table is kept") << "Old"
                                                           << "Edit playlist"
                                                           << "unlisted"
                                                           << "unlisted"
                                                           << "unlisted";
    // An empty visibility opens on Private and saves "private", while an unknown one is shown and
    // saved unchanged.
    QTest::newRow("no visibility is private")
        << "Old"
        << "Edit playlist"
        << "" << QString::fromUtf8("Private — only you") << "private";
}

void TstSaveToPlaylist::dialogStartsFromItsInputs()
{
    QFETCH(QString, name);
    QFETCH(QString, title);
    QFETCH(QString, visibility);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    ask(PlaylistQuestion{name, title, visibility});

    QTRY_VERIFY_WITH_TIMEOUT(
        item("playlistNameField") && item("playlistNameField")->hasActiveFocus(), testing::kWaitMs);
    QCOMPARE(item("playlistNameField")->property("text").toString(), name);
    QCOMPARE(popup("playlistDialog")->property("title").toString(), title);
    QCOMPARE(item("visibilityBox")->property("displayText").toString(), shown);
    // An empty name would keep Save from closing the dialog, so a name is typed first.
    if (name.isEmpty()) {
        typeText(m_window, QStringLiteral("Mix"));
    }
    click(item("saveButton"));
    QTRY_VERIFY_WITH_TIMEOUT(m_answer.has_value(), testing::kWaitMs);
    QCOMPARE(*m_answer, (name.isEmpty() ? QStringLiteral("Mix") : name) + " | " + saved);
}

void TstSaveToPlaylist::sheetOnTheRoot()
{
    const QVariantMap properties{{QStringLiteral("card"), QVariant::fromValue(testCard())}};
    // The sheet is opened through the Navigator as the app does; the coroutine stores what the
    // sheet closes with, and the case goes on without waiting.
    [](std::optional<QVariant> *closed, QVariantMap properties) -> QCoro::Task<> {
        *closed = co_await Navigator::instance().openSheet(
            QString::fromLatin1("library/SaveToPlaylistSheet.qml"), properties);
    }(&m_sheetResult, properties);
    QVERIFY(popup("saveToPlaylistSheet"));
    // Right after opening, the list has not arrived, so only the spinner shows.
    QVERIFY(item("playlistsSpinner")->isVisible()); // nothing has arrived yet

    QTRY_VERIFY_WITH_TIMEOUT(item("playlistRow_8") && item("playlistList")->isVisible(),
                             testing::kWaitMs);
    QVERIFY(!item("playlistsSpinner")->isVisible());
    QVERIFY(!item("playlistRow_1")); // Watch later
    // The click waits until the sheet is fully opened, so it does not land while the sheet is
    // still moving into place.
    QTRY_VERIFY_WITH_TIMEOUT(popup("saveToPlaylistSheet")->property("opened").toBool(),
                             testing::kWaitMs);
    click(item("playlistRow_8"));
    QTRY_VERIFY_WITH_TIMEOUT(
        testing::findItem(item("playlistRow_8"), "playlistTick")->property("checked").toBool(),
        testing::kWaitMs);
    // The tick sends the add and then the reload, so the add is the second-to-last request.
    QCOMPARE(asked().at(asked().size() - 2).rawPath, QByteArray("/api/v1/videos/playlist/8/add"));

    click(item("newPlaylistRow"));
    QTRY_VERIFY_WITH_TIMEOUT(
        item("playlistNameField") && item("playlistNameField")->hasActiveFocus(), testing::kWaitMs);
    typeText(m_window, QStringLiteral("Road trip"));
    click(item("saveButton"));
    // The new playlist gets id 10, one past the last starting id 9, so its row is named
    // playlistRow_10.
    QTRY_VERIFY_WITH_TIMEOUT(item("playlistRow_10"), testing::kWaitMs);
    QVERIFY(
        testing::findItem(item("playlistRow_10"), "playlistTick")->property("checked").toBool());
    // The create request comes just before its reload, so it is also the second-to-last one.
    QCOMPARE(bodyOf(asked().at(asked().size() - 2)).value("name", ""), "Road trip");

    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(m_sheetResult.has_value(), testing::kWaitMs);
    // Closing the sheet with Escape gives an invalid QVariant, meaning no choice was made.
    QVERIFY(!m_sheetResult->isValid());
    QTRY_VERIFY_WITH_TIMEOUT(!popup("saveToPlaylistSheet"), testing::kWaitMs);
}

void TstSaveToPlaylist::cleanupTestCase()
{
    // The window is deleted before the engine that created its QML.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstSaveToPlaylist)
#include "tst_save_to_playlist.moc"
