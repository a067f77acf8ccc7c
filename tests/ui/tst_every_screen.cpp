// Every screen and sheet the app can go to, opened the way the app opens it, in a real
// window against the local suite server, one after another from Home. Each must come up,
// settle, and print no QML error or warning on the way: a page that fails to load only
// says so in the log, and a controller's request alone proves nothing.
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "components/now_playing.h"
#include "devserver_process.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>

using namespace videos;

namespace {

// Text of every warning, critical and fatal message printed since the current row began; opens()
// clears it before opening a screen and fails the row if anything landed here.
QStringList g_warnings;
// Handler that was in place before keepWarnings was installed; keepWarnings forwards every message
// to it, and cleanupTestCase puts it back.
QtMessageHandler g_previous = nullptr;

// Keeps the text of warning, critical and fatal messages in g_warnings, then passes every message
// on to the previous handler so the log still shows it. It is installed only at the end of
// initTestCase, so server start and login cannot fail a row.
void keepWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) {
        g_warnings << message;
    }
    g_previous(type, context, message);
}

} // namespace

// Members that the openers in kOpenings call are public, because those lambdas sit outside the
// class.
class TstEveryScreen : public QObject
{
    Q_OBJECT
public:
    // How a row opens its screen: what the app calls when the user asks for it.
    using Opener = void (*)(TstEveryScreen &);
    // One data row of opens(): its row name, the object name that must end up on top of the
    // navigator or as an opened sheet, and the call that opens it.
    struct Opening
    {
        const char *row;
        const char *shows; // the object name of the screen or sheet that must come up
        Opener open;
    };

    // Looks up the controller of the given QML class inside the window through
    // testing::findController.
    QObject *controllerOf(const char *className) const
    {
        return testing::findController(m_window, className);
    }
    // Calls `method` on the controller of `className`, with at most one argument, and fails the
    // row if the controller is missing or the call cannot be made. A failed check returns only
    // from this helper, so opens() still waits and reports what is on top.
    void invoke(const char *className, const char *method, QGenericArgument argument = {}) const
    {
        QObject *controller = controllerOf(className);
        QVERIFY2(controller, className);
        QVERIFY(QMetaObject::invokeMethod(controller, method, argument));
    }
    // Opens the watch page of `card`, then calls `method` of its controller once it loaded.
    void watchThen(const QVariant &card, const char *method);

    // Cards picked in initTestCase from the server's own feeds: an uploaded file, a live video and
    // one embedded from outside; the openers hand them to the navigator.
    VideoCard m_fileCard, m_liveCard, m_outsideCard;
    // Raw body of the server's legal status reply, handed to the rules screen as its status.
    QString m_rulesStatus;

private Q_SLOTS:
    void initTestCase();
    void opens_data();
    void opens();
    void cleanup();
    void cleanupTestCase();

private:
    // Finds a shown item by object name through testing::findShown.
    QQuickItem *find(const QString &name) const { return testing::findShown(m_window, name); }
    QString topScreen() const;
    bool sheetOpen(const QString &name) const;
    bool settled() const;
    void backHome();
    void screenshot(const QString &name);

    // Local suite server the app window talks to; started first in initTestCase.
    testing::DevServerProcess m_server;
    // Created by startAppWindow together with the window; deleted after it in cleanupTestCase.
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

namespace {

// Rows of opens(), in table order; each one opens from Home, because cleanup() goes back Home
// after every row. The five tab rows all expect homeShell on top, since picking a tab stays on the
// same shell.
const TstEveryScreen::Opening kOpenings[] = {
    {"Home", "homeShell",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "select", Q_ARG(int, 0)); }},
    {"Trending", "homeShell",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "select", Q_ARG(int, 1)); }},
    {"Shorts", "homeShell",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "select", Q_ARG(int, 2)); }},
    {"Subscriptions", "homeShell",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "select", Q_ARG(int, 3)); }},
    {"You", "homeShell",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "select", Q_ARG(int, 4)); }},
    {"sign-in", "loginScreen",
     [](TstEveryScreen &) {
         // Sign-in is pushed by its path onto the navigator, not through a controller.
         Navigator::instance().push(QStringLiteral("screens/LoginScreen.qml"));
     }},
    {"search", "searchScreen", [](TstEveryScreen &t) { t.invoke("::HomeShell", "openSearch"); }},
    {"notifications", "notificationsScreen",
     [](TstEveryScreen &t) { t.invoke("::HomeShell", "openNotifications"); }},
    {"upload", "uploadScreen", [](TstEveryScreen &t) { t.invoke("::HomeShell", "upload"); }},
    {"go live", "goLiveScreen",
     [](TstEveryScreen &t) {
         // Go live reaches its screen through the same upload call, given the "Go live" argument.
         t.invoke("::HomeShell", "upload", Q_ARG(QString, QStringLiteral("Go live")));
     }},
    {"channel", "channelScreen",
     [](TstEveryScreen &t) {
         // The channel of the uploaded card's owner, with the card's source passed along.
         Navigator::instance().openChannel(t.m_fileCard.owner, t.m_fileCard.src);
     }},
    {"video", "watchScreen",
     [](TstEveryScreen &t) { Navigator::instance().openVideo(QVariant::fromValue(t.m_fileCard)); }},
    {"outside video", "watchScreen",
     [](TstEveryScreen &t) {
         // The card whose embed field is "vimeo", found in initTestCase.
         Navigator::instance().openVideo(QVariant::fromValue(t.m_outsideCard));
     }},
    {"live video", "watchScreen",
     [](TstEveryScreen &t) { Navigator::instance().openVideo(QVariant::fromValue(t.m_liveCard)); }},
    {"save to playlist", "saveToPlaylistSheet",
     [](TstEveryScreen &t) { t.watchThen(QVariant::fromValue(t.m_fileCard), "saveToPlaylist"); }},
    {"report", "reportSheet",
     [](TstEveryScreen &t) { t.watchThen(QVariant::fromValue(t.m_fileCard), "reportVideo"); }},
    {"history", "videoListScreen",
     [](TstEveryScreen &t) {
         // History and watch later both land on videoListScreen; "mine" lands on a feedPage
         // instead.
         t.invoke("::LibraryScreen", "seeAll", Q_ARG(QString, QStringLiteral("history")));
     }},
    {"watch later", "videoListScreen",
     [](TstEveryScreen &t) {
         t.invoke("::LibraryScreen", "seeAll", Q_ARG(QString, QStringLiteral("watchlater")));
     }},
    {"my videos", "feedPage",
     [](TstEveryScreen &t) {
         t.invoke("::LibraryScreen", "seeAll", Q_ARG(QString, QStringLiteral("mine")));
     }},
    {"live now", "feedPage", [](TstEveryScreen &t) { t.invoke("::LibraryScreen", "openLiveNow"); }},
    {"playlist", "playlistScreen",
     [](TstEveryScreen &t) { t.invoke("::LibraryScreen", "openPlaylist", Q_ARG(int, 0)); }},
    {"new playlist", "playlistDialog",
     [](TstEveryScreen &t) { t.invoke("::LibraryScreen", "newPlaylist"); }},
    {"family", "vizarezevScreen",
     [](TstEveryScreen &t) {
         // These screens are pushed by path through the library controller's openScreen.
         t.invoke("::LibraryScreen", "openScreen",
                  Q_ARG(QString, QStringLiteral("family/VizarezevScreen.qml")));
     }},
    {"studio", "studioScreen",
     [](TstEveryScreen &t) {
         t.invoke("::LibraryScreen", "openScreen",
                  Q_ARG(QString, QStringLiteral("creator/StudioScreen.qml")));
     }},
    {"rules", "rulesScreen",
     [](TstEveryScreen &t) {
         // The rules screen gets the status fetched in initTestCase, with both needed flags set to
         // true.
         Navigator::instance().push(QStringLiteral("legal/RulesScreen.qml"),
                                    {{QStringLiteral("status"), t.m_rulesStatus},
                                     {QStringLiteral("platformNeeded"), true},
                                     {QStringLiteral("socialNeeded"), true}});
     }},
    {"apps", "veskAppsPage",
     [](TstEveryScreen &) { Navigator::instance().push(QStringLiteral("link/VeskAppsPage.qml")); }},
    {"help", "veskHelpPage",
     [](TstEveryScreen &) { Navigator::instance().push(QStringLiteral("link/VeskHelpPage.qml")); }},
};

} // namespace

// The watch page must be on top, its controller found and its detail property valid before
// `method` is called, so the call reaches a page that has loaded its video.
void TstEveryScreen::watchThen(const QVariant &card, const char *method)
{
    Navigator::instance().openVideo(card);
    QObject *watch = nullptr;
    // The whole condition is evaluated again on each try, so `watch` holds the controller found in
    // the passing try.
    QTRY_VERIFY_WITH_TIMEOUT(topScreen() == QLatin1String("watchScreen") &&
                                 (watch = controllerOf("::WatchScreen")) &&
                                 watch->property("detail").isValid(),
                             testing::kWaitMs);
    QVERIFY(QMetaObject::invokeMethod(watch, method));
}

// Object name of the navigator's currentItem, or an empty string when the navigator or its current
// item is missing.
QString TstEveryScreen::topScreen() const
{
    QQuickItem *stack = find(QStringLiteral("navigator"));
    auto *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
    return top ? top->objectName() : QString();
}

// True when any object under the window has this name and its opened property is true; sheets and
// dialogs are found this way because they are not on the navigator stack.
bool TstEveryScreen::sheetOpen(const QString &name) const
{
    return testing::findObject(m_window, [&name](QObject *object) {
               return object->objectName() == name && object->property("opened").toBool();
           }) != nullptr;
}

// Nothing is sliding and no spinner turns: what the screen loaded is drawn.
bool TstEveryScreen::settled() const
{
    // A busy navigator is still sliding a page in or out, so it does not count as settled.
    QQuickItem *stack = find(QStringLiteral("navigator"));
    if (!stack || stack->property("busy").toBool()) {
        return false;
    }
    // Breadth-first walk from the content item; a hidden item is skipped along with its children,
    // so a spinner on a hidden page does not hold the row.
    QList<QQuickItem *> pending{m_window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible()) {
            continue;
        }
        // Any visible, running busy indicator means something is still loading.
        if (item->inherits("QQuickBusyIndicator") && item->property("running").toBool()) {
            return false;
        }
        pending.append(item->childItems());
    }
    return true;
}

void TstEveryScreen::backHome()
{
    NowPlaying::instance().closePlayer(); // no mini player between rows
    // Home means homeShell is on top and the navigator has finished its transition.
    const auto home = [this] {
        return topScreen() == QLatin1String("homeShell") &&
               !find(QStringLiteral("navigator"))->property("busy").toBool();
    };
    // Up to ten Esc presses, each followed by a wait of a tenth of kWaitMs; the loop stops as soon
    // as Home is reached, so a row that went two levels deep needs two presses.
    for (int tries = 0; tries < 10 && !home(); ++tries) {
        QTest::keyClick(m_window, Qt::Key_Escape);
        if (QTest::qWaitFor(home, testing::kWaitMs / 10)) {
            break;
        }
    }
    // Fails with the name of the screen it got stuck on.
    QVERIFY2(home(), qPrintable(QStringLiteral("stuck on ") + topScreen()));
}

void TstEveryScreen::screenshot(const QString &name)
{
    // Asks for a new frame and waits until it has been swapped, so the grab shows the settled
    // screen rather than an older frame.
    QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
    m_window->update();
    QVERIFY(drawn.wait(testing::kWaitMs));
    QString file = name;
    // Spaces become underscores, so row "go live" gives every_screen_go_live.png in the working
    // directory.
    file.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QString path = QDir::current().filePath(QStringLiteral("every_screen_%1.png").arg(file));
    QVERIFY(m_window->grabWindow().save(path));
}

void TstEveryScreen::initTestCase()
{
    QVERIFY(m_server.start());
    testing::PlainClient client(m_server.baseUrl());
    // Fetched with a plain client before the app window starts.
    m_rulesStatus = QString::fromUtf8(client.get(QStringLiteral("/legal/api/status")).body);
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    m_window->requestActivate(); // Esc, the way back, is a shortcut of the active window
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Login is only tried once the session reports ready.
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    // Signs in as the demo user; the returned value is not used, and the sign-in is checked
    // through signedIn().
    const auto login = testing::await(
        Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")));
    Q_UNUSED(login);
    QVERIFY(Session::instance().signedIn());

    // One video of each kind from the server's own lists.
    VideosService &videos = *VideosApp::instance().videos();
    // Pages through the home feed, at most 20 pages, until both an uploaded card (src "up") and an
    // embedded one are found or the feed has no more. An id of 0 marks a slot still empty; a card
    // taken as the file card is not also checked for the outside slot.
    for (int page = 0; page < 20 && (m_fileCard.id == 0 || m_outsideCard.id == 0); ++page) {
        const VideoPage cards = testing::await(videos.feed(QStringLiteral("home"), {}, {}, page));
        for (const VideoCard &card : cards.items) {
            if (m_fileCard.id == 0 && card.src == QLatin1String("up")) {
                m_fileCard = card;
            } else if (m_outsideCard.id == 0 && card.embed == QLatin1String("vimeo")) {
                m_outsideCard = card;
            }
        }
        if (!cards.hasMore) {
            break;
        }
    }
    // The live card is simply the first card of the live feed.
    const VideoPage live = testing::await(videos.feed(QStringLiteral("live")));
    QVERIFY(!live.items.isEmpty());
    m_liveCard = live.items.first();
    QVERIFY(m_fileCard.id != 0 && m_outsideCard.id != 0);

    // Installed last, so only warnings printed while opening rows are collected.
    g_previous = qInstallMessageHandler(keepWarnings);
}

void TstEveryScreen::opens_data()
{
    // Each row carries only its index into kOpenings; the row is named by the table's row text.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(kOpenings)); ++i) {
        QTest::newRow(kOpenings[i].row) << i;
    }
}

void TstEveryScreen::opens()
{
    QFETCH(int, index);
    // Clears the warnings, opens the screen, waits until the expected name is on top or an opened
    // sheet, waits for settled(), grabs a screenshot and then fails on any warning printed along
    // the way. The first failure message carries the top screen and the printed warnings, since a
    // failed page load only shows in the log.
    const Opening &opening = kOpenings[index];
    g_warnings.clear();
    opening.open(*this);
    const QString shows = QString::fromLatin1(opening.shows);
    QTRY_VERIFY2_WITH_TIMEOUT(topScreen() == shows || sheetOpen(shows),
                              qPrintable(QStringLiteral("on top: %1; printed: %2")
                                             .arg(topScreen(), g_warnings.join(QLatin1Char('\n')))),
                              testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(), testing::kWaitMs);
    screenshot(QString::fromLatin1(opening.row));
    QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
}

void TstEveryScreen::cleanup()
{
    // Runs after every row, passed or failed, so the next row starts from Home with no player
    // open.
    backHome();
}

void TstEveryScreen::cleanupTestCase()
{
    // The handler is restored before the window is deleted, so teardown messages no longer reach
    // g_warnings.
    qInstallMessageHandler(g_previous);
    // The window goes before the engine that created it.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstEveryScreen)
#include "tst_every_screen.moc"
