// Server text is shown as typed on every screen that shows it: the whole app in a window
// against a loopback server whose titles, names and categories carry markup with a picture
// on another host. Drawn as markup, that picture would be fetched by every viewer.
#include "api/models.h"
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "loopback_server.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

// A failed check inside the helper ends the test function too.
#define EXPECT_SHOWN_AS_TYPED(text)                                                                \
    do {                                                                                           \
        expectShownAsTyped(text);                                                                  \
        if (QTest::currentTestFailed()) {                                                          \
            return;                                                                                \
        }                                                                                          \
    } while (false)

// Each test function leaves the app where the next one starts: saveSheet uses the watch page
// watchPage opened and then closes it, and playlistScreen uses the library tab that library
// selected.
class TstServerTextView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void homeChipsAndCards();
    void watchPage();
    void saveSheet();
    void library();
    void playlistScreen();
    void cleanup();
    void cleanupTestCase();

private:
    // Bold markup followed by an img tag pointing at the picture host's /p.png; this exact string
    // must appear as a text item's text, and the host must see no request.
    QByteArray marked(const char *what) const;
    Json card() const;
    Json playlist() const;
    HttpResponse answer(const HttpRequest &request) const;
    QObject *controllerOf(const char *className) const;
    // The shown text items that read `text` exactly, through the whole visual tree (sheets
    // and menus live in the window's overlay).
    int shownWith(const QString &text) const;
    // Waits until `text` is shown and the window has drawn it, then checks that nothing
    // asked the picture's host for anything.
    void expectShownAsTyped(const QString &text);
    QStringList pictureRequests() const;

    LoopbackServer m_server;
    LoopbackServer m_pictureHost; // the host an uploader chose
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    QStringList m_qmlWarnings;
};

QByteArray TstServerTextView::marked(const char *what) const
{
    return QByteArray("<b>") + what + "</b><img src='" + m_pictureHost.baseUrl().toUtf8() +
           "/p.png'>";
}

// Video 5, whose title, channel and category all carry markup.
Json TstServerTextView::card() const
{
    return Json{{"id", 5},
                {"src", "up"},
                {"title", marked("title").toStdString()},
                {"channel", marked("channel").toStdString()},
                {"owner", "maker"},
                {"category", marked("category").toStdString()},
                {"views", 3}};
}

// Playlist 7, the one playlist with one video, with a marked name.
Json TstServerTextView::playlist() const
{
    return Json{{"id", 7},
                {"count", 1},
                {"name", marked("playlist").toStdString()},
                {"visibility", "public"}};
}

// Routes by raw path; each answer the screens read carries marked text, and any other path gets
// 404 with an empty object.
HttpResponse TstServerTextView::answer(const HttpRequest &request) const
{
    const QByteArray path = request.rawPath;
    Json body;
    // Login and the session check get the same token and the user demo.
    if (path == "/api/v1/auth/login" || path == "/api/v1/auth/me") {
        body = Json{{"token", "tok"}, {"user", {{"username", "demo"}}}};
    } else if (path == "/api/v1/videos/meta") {
        // The only category is marked, so the home chips show it.
        body = Json{{"categories", Json::array({marked("category").toStdString()})}};
    } else if (path == "/api/v1/videos/feed" || path == "/api/v1/videos/library") {
        body = Json{{"items", Json::array({card()})}, {"has_more", false}};
    } else if (path == "/api/v1/videos/v/5") {
        Json video = card();
        video["description"] = marked("description").toStdString();
        body = Json{{"video", video},
                    {"play", {{"type", "youtube"}, {"id", "abc"}}},
                    {"channel", {{"owner", "maker"}, {"name", marked("channel").toStdString()}}},
                    {"comments", Json::array({Json{{"id", 1},
                                                   {"name", marked("commenter").toStdString()},
                                                   {"owner", "someone"},
                                                   {"text", marked("comment").toStdString()}}})},
                    {"related", Json::array({card()})}};
    } else if (path == "/api/v1/videos/playlists") {
        body = Json{{"items", Json::array({playlist()})}};
    } else if (path == "/api/v1/videos/playlist/7") {
        body = Json{{"playlist", playlist()}, {"items", Json::array({card()})}};
    } else if (path == "/legal/api/status") {
        // Both platform and social rules are reported accepted.
        body = Json{{"platform", {{"accepted", true}}}, {"social", {{"accepted", true}}}};
    } else {
        return testing::json(404, "{}");
    }
    return testing::json(200, QByteArray::fromStdString(body.dump()));
}

void TstServerTextView::initTestCase()
{
    m_server.handler = [this](const HttpRequest &request) { return answer(request); };
    // The picture host answers every request with an empty png body; only its request log matters.
    m_pictureHost.handler = [](const HttpRequest &) {
        return HttpResponse{200, QByteArray(), "image/png", {}, false};
    };
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    QVERIFY(
        testing::await(Session::instance().login(QStringLiteral("demo"), QStringLiteral("pw"))).ok);
}

void TstServerTextView::init()
{
    // Cleared before each test function so any request is charged to the screens under test.
    m_pictureHost.requests.clear(); // each screen answers for its own
}

QObject *TstServerTextView::controllerOf(const char *className) const
{
    return testing::findController(m_window, className);
}

int TstServerTextView::shownWith(const QString &text) const
{
    // Breadth-first over the visual tree, skipping invisible subtrees, counting Text items whose
    // text equals the raw string exactly; equal text alone does not prove plain drawing, which the
    // picture-host check decides.
    int found = 0;
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible()) {
            continue;
        }
        if (item->inherits("QQuickText") && item->property("text").toString() == text) {
            ++found;
        }
        pending.append(item->childItems());
    }
    return found;
}

QStringList TstServerTextView::pictureRequests() const
{
    QStringList paths;
    for (const HttpRequest &request : m_pictureHost.requests) {
        // Request targets, used only in failure messages.
        paths << QString::fromUtf8(request.target);
    }
    return paths;
}

void TstServerTextView::expectShownAsTyped(const QString &text)
{
    QTRY_VERIFY2_WITH_TIMEOUT(shownWith(text) > 0, qPrintable(text), testing::kWaitMs);
    // A text drawn as markup starts fetching its pictures when it is laid out for a frame.
    QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
    // Forces three frames and waits for each to be swapped, giving a markup text time to start
    // fetching its picture before the host's log is checked.
    for (int frame = 0; frame < 3; ++frame) {
        m_window->update();
        QVERIFY(drawn.wait(testing::kWaitMs));
    }
    QVERIFY2(m_pictureHost.requests.isEmpty(), qPrintable(pictureRequests().join(u' ')));
}

void TstServerTextView::homeChipsAndCards()
{
    // The home tab is shown from the start, with the category chip and the video card.
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("category")));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("title")));
}

void TstServerTextView::watchPage()
{
    Navigator::instance().push(
        QStringLiteral("watch/WatchScreen.qml"),
        {{QStringLiteral("card"), QVariant::fromValue(VideoCard::fromJson(card()))}});
    QObject *watch = nullptr;
    // The watch controller must exist and its view must be 2, noted as Page, before replying.
    QTRY_VERIFY_WITH_TIMEOUT((watch = controllerOf("::WatchScreen")) &&
                                 watch->property("view").toInt() == 2 /* Page */,
                             testing::kWaitMs);
    // Replying to comment 0 makes the sheet show "Replying to " followed by the commenter's marked
    // name.
    QMetaObject::invokeMethod(watch, "replyTo", Q_ARG(int, 0));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("title"))); // the bar's title and the page's
    // The marked title must appear at least twice: in the bar and on the page.
    QTRY_VERIFY_WITH_TIMEOUT(shownWith(QString::fromUtf8(marked("title"))) >= 2, testing::kWaitMs);
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("channel")));
    EXPECT_SHOWN_AS_TYPED(QStringLiteral("Replying to ") + QString::fromUtf8(marked("commenter")));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("commenter")));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("comment")));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("description")));
    // The stats line is built with the category in it, so it is awaited before being checked as
    // shown.
    QTRY_VERIFY_WITH_TIMEOUT(
        watch->property("statsLine").toString().contains(QString::fromUtf8(marked("category"))),
        testing::kWaitMs);
    EXPECT_SHOWN_AS_TYPED(watch->property("statsLine").toString());
}

void TstServerTextView::saveSheet()
{
    QObject *watch = controllerOf("::WatchScreen");
    QVERIFY(watch);
    QMetaObject::invokeMethod(watch, "saveToPlaylist");
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("playlist")));
    // Escape closes the save sheet; its playlist text must disappear before the watch page is
    // closed by its requestId.
    QTest::keyClick(m_window, Qt::Key_Escape); // the sheet
    QTRY_COMPARE_WITH_TIMEOUT(shownWith(QString::fromUtf8(marked("playlist"))), 0,
                              testing::kWaitMs);
    QQuickItem *stack = testing::findShown(m_window, QStringLiteral("navigator"));
    QVERIFY(stack);
    auto *page = stack->property("currentItem").value<QQuickItem *>();
    QVERIFY(page);
    Navigator::instance().close(page->property("requestId").toInt());
    QTRY_VERIFY_WITH_TIMEOUT(!controllerOf("::WatchScreen"), testing::kWaitMs);
}

void TstServerTextView::library()
{
    QObject *shell = controllerOf("::HomeShell");
    QVERIFY(shell);
    // Tab 4 of the shell shows the library, with the marked playlist and video title.
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 4));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("playlist")));
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("title")));
}

void TstServerTextView::playlistScreen()
{
    QObject *library = controllerOf("::LibraryScreen");
    QVERIFY(library);
    QMetaObject::invokeMethod(library, "openPlaylist", Q_ARG(int, 0));
    QTRY_VERIFY_WITH_TIMEOUT(controllerOf("::PlaylistScreen"), testing::kWaitMs);
    // The bar's title, the video's title and its line of channel and views.
    QTRY_VERIFY_WITH_TIMEOUT(shownWith(QString::fromUtf8(marked("playlist"))) >= 1,
                             testing::kWaitMs);
    EXPECT_SHOWN_AS_TYPED(QString::fromUtf8(marked("title")));
    QObject *playlist = controllerOf("::PlaylistScreen");
    QVERIFY(playlist);
    QQuickItem *row = nullptr;
    // Searches the visible tree for the row beginning with the marked channel name and " · ",
    // which carries the channel and views line.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QList<QQuickItem *> pending{m_window->contentItem()};
            while (!pending.isEmpty()) {
                QQuickItem *item = pending.takeFirst();
                if (item->isVisible() && item->inherits("QQuickText") &&
                    item->property("text").toString().startsWith(
                        QString::fromUtf8(marked("channel")) + QStringLiteral(" · "))) {
                    row = item;
                    return true;
                }
                pending.append(item->childItems());
            }
            return false;
        }(),
        testing::kWaitMs);
    EXPECT_SHOWN_AS_TYPED(row->property("text").toString());
}

void TstServerTextView::cleanup()
{
    // Fails a test function if any QML warning was gathered in m_qmlWarnings.
    QVERIFY2(m_qmlWarnings.isEmpty(), qPrintable(m_qmlWarnings.join(u'\n')));
}

void TstServerTextView::cleanupTestCase()
{
    // A request of our own to the picture's host, after everything the screens asked for.
    QNetworkAccessManager network;
    // A request of the test's own, made after every screen was checked, proves the host was
    // logging: the list must hold only "/last", so nothing reached it since the last init.
    std::unique_ptr<QNetworkReply> last(
        network.get(QNetworkRequest(QUrl(m_pictureHost.baseUrl() + QStringLiteral("/last")))));
    QTRY_VERIFY_WITH_TIMEOUT(last->isFinished(), testing::kWaitMs);
    QCOMPARE(pictureRequests(), QStringList{QStringLiteral("/last")});
    // The window goes before the engine it was built from.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstServerTextView)
#include "tst_server_text_view.moc"
