// The watch page in a window against the local suite server: its two layouts, what the
// owner of a video is not offered, "Up next" taking the page's place, and a video that
// plays on an outside site.
#include "api/models.h"
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "components/now_playing.h"
#include "components/video_item.h"
#include "devserver_process.h"
#include "legal/browser_launcher.h"
#include "media/file_player.h"
#include "store/session.h"
#include "waits.h"
#include "watch/watch_screen.h"
#include "window_buttons.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace videos;

// One window, one engine and one local server serve every test, so each test assumes the navigator
// is back at depth 1 with no player open, and cleanup restores that after every test.
class TstWatchView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void layoutFollowsTheWidth_data();
    void layoutFollowsTheWidth();
    void ownerIsNotOfferedReportOrSubscribe();
    void upNextTakesThePagesPlace();
    void outsideVideoOpensInTheBrowser();
    void liveBroadcastTakesThePlayersPlace();
    void escapeKeepsACommentBeingWritten();
    void playerKeysWorkWithNothingClicked();
    void tabWalksThroughThePage();
    void backKeysLeave_data();
    void backKeysLeave();
    void backspaceInTheComposerEdits();
    void leavingWhilePlayingKeepsTheVideoInTheMiniPlayer();
    void aCoveringScreenLendsThePlayerToTheMiniPlayer();
    void leavingAPausedVideoStopsIt();
    void anotherVideoTakesTheMiniPlayersPlace();

private:
    // Opens the watch page of a video and waits until it shows its record.
    QQuickItem *open(qint64 id, const QString &src);
    // The navigator's currentItem, which is the watch page or whatever screen covers it.
    QQuickItem *topScreen() const;
    // Returns the first WatchScreen found among the page's children, or null when there is no
    // page.
    WatchScreen *controllerOf(QQuickItem *page) const;
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *stack() const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    // Tests that send key clicks call this first and fail at once if the window never becomes
    // active.
    void activate();
    // The page's player once it plays.
    FilePlayer *playingIn(QQuickItem *page);
    // Reads the FilePlayer from the controller property of the item named filePlayer, and returns
    // null when the page has no such item, as on a live broadcast page.
    static FilePlayer *playerIn(QQuickItem *page);
    // Searches every top-level window by object name and returns null while no window is named
    // miniPlayer.
    static QQuickWindow *miniWindow();

    // Started once in initTestCase; its base URL is what the app window talks to.
    testing::DevServerProcess m_server;
    // Both are filled in by startAppWindow.
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

// The server must be running before the window is given its base URL. Every helper here
// dereferences stack() without checking it, so the navigator item must exist before any test runs.
void TstWatchView::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(stack(), testing::kWaitMs);
}

// Runs after every test. It puts back the shared state the tests change: screens pushed above the
// root, the NowPlaying player, the browser opener and the window size.
void TstWatchView::cleanup()
{
    // Screens are closed one at a time because each close is addressed by the requestId of the
    // screen on top at that moment.
    while (depth() > 1) {
        const int before = depth();
        Navigator::instance().close(topScreen()->property("requestId").toInt());
        // The depth must drop before the next screen's requestId is read. If this wait fails,
        // cleanup returns, so the loop cannot spin forever.
        QTRY_COMPARE_WITH_TIMEOUT(depth(), before - 1, testing::kWaitMs);
    }
    // Ends a player that a test left in the mini player or on the page, so the next test starts
    // with hub.player() empty.
    videos::NowPlaying::instance().closePlayer();
    // The opener set in outsideVideoOpensInTheBrowser captures a list local to that test, so it is
    // replaced with an empty opener once the test ends.
    setBrowserOpener({});
    // layoutFollowsTheWidth shrinks the window. Every other test expects the 1280 px two-column
    // size.
    m_window->resize(1280, 720);
}

FilePlayer *TstWatchView::playerIn(QQuickItem *page)
{
    QQuickItem *view = page->findChild<QQuickItem *>(QStringLiteral("filePlayer"));
    return view ? view->property("controller").value<FilePlayer *>() : nullptr;
}

// A player counts as playing only when it is Ready, reports playing and has moved past 500 ms. A
// flag set before any frame has advanced is therefore not enough. Returns null when the page has
// no player or the wait times out.
FilePlayer *TstWatchView::playingIn(QQuickItem *page)
{
    FilePlayer *player = playerIn(page);
    const bool playing = player && QTest::qWaitFor(
                                       [player] {
                                           return player->status() == FilePlayer::Status::Ready &&
                                                  player->playing() && player->position() > 500;
                                       },
                                       testing::kWaitMs);
    return playing ? player : nullptr;
}

// Returns the first matching window.
QQuickWindow *TstWatchView::miniWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->objectName() == QLatin1String("miniPlayer")) {
            return qobject_cast<QQuickWindow *>(window);
        }
    }
    return nullptr;
}

QQuickItem *TstWatchView::topScreen() const
{
    return stack()->property("currentItem").value<QQuickItem *>();
}

WatchScreen *TstWatchView::controllerOf(QQuickItem *page) const
{
    return page ? page->findChild<WatchScreen *>() : nullptr;
}

// The card carries only the id and the src kind, such as "up", "ext" or "live"; the page fetches
// everything else. Returns null if either wait times out.
QQuickItem *TstWatchView::open(qint64 id, const QString &src)
{
    VideoCard card;
    card.id = id;
    card.src = src;
    Navigator::instance().openVideo(QVariant::fromValue(card));
    WatchScreen *controller = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                // Read again on every poll, because the top screen changes while the new page is
                // pushed. Requiring the id means an earlier watch page for another video, still on
                // top, does not satisfy the wait.
                controller = controllerOf(topScreen());
                return controller && controller->card().id == id &&
                       controller->view() == WatchScreen::View::Page;
            },
            testing::kWaitMs)) {
        return nullptr;
    }
    // The page builds its body and slides in.
    return QTest::qWaitFor([&] { return !stack()->property("busy").toBool(); }, testing::kWaitMs)
               ? topScreen()
               : nullptr;
}

// 1000 and 999 pin the switch to one column at exactly 1000 px of width.
void TstWatchView::layoutFollowsTheWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("beside");
    QTest::newRow("1000: two columns") << 1000 << true;
    QTest::newRow("999: one column") << 999 << false;
}

void TstWatchView::layoutFollowsTheWidth()
{
    QFETCH(int, width);
    QFETCH(bool, beside);
    // The window is resized before the page opens, so the page is built at that width.
    m_window->resize(width, 720);
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    // The page fills the whole window width.
    QCOMPARE(page->width(), width);
    QVERIFY(playerIn(page)); // a file plays inside the page
    QQuickItem *side = page->findChild<QQuickItem *>(QStringLiteral("upNextSide"));
    QQuickItem *below = page->findChild<QQuickItem *>(QStringLiteral("upNextBelow"));
    // Both up-next lists exist in either layout; only their visibility changes.
    QVERIFY(side && below);
    QCOMPARE(side->isVisible(), beside);
    QCOMPARE(below->isVisible(), !beside);
    if (beside) {
        // In two columns the side list has a fixed width of 400 at both tested widths.
        QCOMPARE(side->width(), 400.0);
    }
}

// Video 65 is demo's own upload, so the test runs logged in as demo. It then checks a video demo
// does not own for the opposite result.
void TstWatchView::ownerIsNotOfferedReportOrSubscribe()
{
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    QVERIFY(open(65, QStringLiteral("up"))); // demo's own upload, without comments
    QStringList names = testing::shownButtonNames(m_window);
    // On failure, prints every shown button name.
    QVERIFY2(names.contains(QStringLiteral("Share")), qPrintable(names.join(u',')));
    QVERIFY(!names.contains(QStringLiteral("Report")));
    QVERIFY(!names.contains(QStringLiteral("Subscribe")) &&
            !names.contains(QStringLiteral("Subscribed")));

    // Opened on top of 65's page. open() waits for id 9 specifically, so the old page cannot be
    // mistaken for the new one.
    QVERIFY(open(9, QStringLiteral("up")));
    names = testing::shownButtonNames(m_window);
    QVERIFY(names.contains(QStringLiteral("Report")));
    // Either label passes, because whether demo already follows this channel depends on the
    // server's data.
    QVERIFY(names.contains(QStringLiteral("Subscribe")) ||
            names.contains(QStringLiteral("Subscribed")));
    // Later tests expect to be logged out. The result of the logout is not checked.
    testing::await(Session::instance().logout());
}

// Opening a related video replaces the current watch page instead of pushing a new one. The depth
// stays 2, and one close returns to the screen under the first page.
void TstWatchView::upNextTakesThePagesPlace()
{
    QQuickItem *first = open(9, QStringLiteral("up"));
    QVERIFY(first);
    QCOMPARE(depth(), 2);
    // Requires the server to list at least one related card for video 9.
    const VideoCard next = controllerOf(first)->related()->cards().first();
    QVERIFY(QMetaObject::invokeMethod(first, "openRelated",
                                      Q_ARG(QVariant, QVariant::fromValue(next))));
    QTRY_VERIFY_WITH_TIMEOUT(controllerOf(topScreen()) &&
                                 controllerOf(topScreen())->card().id == next.id,
                             testing::kWaitMs);
    QCOMPARE(depth(), 2);
    Navigator::instance().close(topScreen()->property("requestId").toInt());
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1,
                              testing::kWaitMs); // back where the first video was opened
}

void TstWatchView::outsideVideoOpensInTheBrowser()
{
    QList<QUrl> opened;
    // Records each URL and reports success, so no real browser is started.
    setBrowserOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QVERIFY(open(68, QStringLiteral("ext"))); // a concert on YouTube
    // Waited for, because the outside video's page may add this button after open() returns.
    QTRY_VERIFY_WITH_TIMEOUT(
        testing::shownButtonNames(m_window).contains(QStringLiteral("Watch on YouTube")),
        testing::kWaitMs);
    // Among the button's text children, the last one whose text equals its name is taken as the
    // label, and its colour must be pure white.
    for (const auto &[name, button] : testing::shownButtons(m_window)) {
        if (name == QLatin1String("Watch on YouTube")) { // its label is white on the accent
            QQuickItem *label = nullptr;
            for (QQuickItem *text : button->findChildren<QQuickItem *>()) {
                if (text->inherits("QQuickText") && text->property("text").toString() == name) {
                    label = text;
                }
            }
            QVERIFY(label);
            QCOMPARE(label->property("color").value<QColor>(), QColor(Qt::white));
        }
    }
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Watch on YouTube")));
    // Exactly one URL per click.
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, testing::kWaitMs);
    // The URL must be a watch link on the public site with a v= query. Its value is not checked.
    QCOMPARE(opened.first().host(), QStringLiteral("www.youtube.com"));
    QVERIFY(opened.first().query().startsWith(QStringLiteral("v=")));
}

// Video 71 also has a play record, yet a live broadcast shows the live panel with a non-zero size.
// It creates no file player, neither in the page nor in NowPlaying.
void TstWatchView::liveBroadcastTakesThePlayersPlace()
{
    QQuickItem *page = open(71, QStringLiteral("live")); // live now, with a play record too
    QVERIFY(page);
    QQuickItem *live = page->findChild<QQuickItem *>(QStringLiteral("livePanel"));
    QVERIFY(live && live->isVisible());
    QVERIFY(live->width() > 0 && live->height() > 0);
    QVERIFY(!page->findChild<QQuickItem *>(QStringLiteral("filePlayer")));
    QVERIFY(!videos::NowPlaying::instance().player()); // nor anywhere else
}

// Escape works in two steps: the first only takes focus out of a composer that holds text, and the
// second leaves the page.
void TstWatchView::escapeKeepsACommentBeingWritten()
{
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    auto *composer = page->findChild<QQuickItem *>(QStringLiteral("composer"));
    QVERIFY(composer);
    m_window->requestActivate(); // key shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    composer->forceActiveFocus();
    // The range-for over a QByteArray visits exactly size() characters, so no terminating zero is
    // typed.
    for (const char c : QByteArrayLiteral("half a thought")) {
        QTest::keyClick(m_window, c);
    }
    QTest::keyClick(m_window, Qt::Key_Escape);
    // A fixed pause, because a correct result changes nothing that could be polled.
    QTest::qWait(100);
    QCOMPARE(depth(), 2); // still on the page, the text kept
    QCOMPARE(controllerOf(page)->composerText(), QStringLiteral("half a thought"));
    // The text is kept but focus has left the composer, so the next Escape reaches the page.
    QVERIFY(!composer->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape); // now it leaves
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, testing::kWaitMs);
}

// Key shortcuts and focus go to the active window.
void TstWatchView::activate()
{
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

// Space and K both toggle play and L moves forward, all without any item clicked first.
void TstWatchView::playerKeysWorkWithNothingClicked()
{
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    FilePlayer *player = playerIn(page);
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->status() == FilePlayer::Status::Ready && player->playing(),
                             testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_K);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), testing::kWaitMs);
    // The seek is checked only once the file is known to be longer than 5000 ms.
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 5000, testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_L);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= 9000, testing::kWaitMs);

    // Played to the end, Space starts it again from the beginning.
    player->seek(player->duration() - 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing() && player->position() >= player->duration() - 100,
                             testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Space);
    // Restarting from the end must land in the first half. For a 20000 ms file, any position under
    // 10000 passes.
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() < player->duration() / 2,
                             testing::kWaitMs);
}

namespace {

// The item shows at least in part inside the scrolling column that holds it.
bool inView(QQuickItem *item)
{
    for (QQuickItem *up = item->parentItem(); up; up = up->parentItem()) {
        if (up->inherits("QQuickFlickable")) {
            const QRectF shown =
                item->mapRectToItem(up, QRectF(0, 0, item->width(), item->height()));
            return shown.bottom() > 0 && shown.top() < up->height();
        }
    }
    return true;
}

} // namespace

// Focus starts on the player stage. Tab must reach the page's controls in a fixed order, each
// visible in the scrolled column and each button showing its focus ring.
void TstWatchView::tabWalksThroughThePage()
{
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    QQuickItem *stage = page->findChild<QQuickItem *>(QStringLiteral("playerStage"));
    QVERIFY(stage);
    QTRY_VERIFY_WITH_TIMEOUT(stage->hasActiveFocus(), testing::kWaitMs);

    // Each stop of the walk by its accessible name or object name, in order.
    QStringList stops;
    // At most 40 presses. If "Up next" is never reached, the loop ends and the order check below
    // fails, naming it.
    for (int i = 0; i < 40 && !stops.contains(QStringLiteral("Up next")); ++i) {
        QTest::keyClick(m_window, Qt::Key_Tab);
        QQuickItem *item = m_window->activeFocusItem();
        QVERIFY(item);
        QString name = item->objectName();
        // Buttons are named by their text. A child of the grid layout is named as an up-next card,
        // and an item with an open property is named as the description. Anything else keeps its
        // object name.
        if (item->inherits("QQuickAbstractButton")) {
            name = item->property("text").toString();
            QVERIFY2(item->property("visualFocus").toBool(), qPrintable(name)); // the ring shows
        } else if (item->parentItem() && item->parentItem()->inherits("QQuickGridLayout")) {
            name = QStringLiteral("Up next");
        } else if (item->property("open").isValid()) {
            name = QStringLiteral("description");
        }
        stops << name;
        QVERIFY2(inView(item), qPrintable(name + QStringLiteral(" is scrolled out of view")));
    }
    const QStringList wanted{QStringLiteral("Watch later"), QStringLiteral("Save"),
                             QStringLiteral("Share"),       QStringLiteral("channelLink"),
                             QStringLiteral("description"), QStringLiteral("composer"),
                             QStringLiteral("Up next")};
    // The wanted names must appear as a subsequence of stops: other stops may fall between them,
    // but each must come after the previous one. For example, with stops [Watch later, x, Save],
    // Save is found at 2, which is after 0.
    qsizetype at = -1;
    for (const QString &stop : wanted) {
        const qsizetype found = stops.indexOf(stop, at + 1);
        QVERIFY2(found > at, qPrintable(stop + QStringLiteral(" missing or out of order in ") +
                                        stops.join(u',')));
        at = found;
    }
    // Once Tab has moved past it, the stage no longer has focus.
    QVERIFY(!stage->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Backtab); // and back again
    QVERIFY(m_window->activeFocusItem() != nullptr);
}

void TstWatchView::backKeysLeave_data()
{
    // Stored as int so they fit plain columns; they are cast back to Qt::Key and modifiers when
    // sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier);
}

void TstWatchView::backKeysLeave()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QVERIFY(open(9, QStringLiteral("up")));
    activate();
    QCOMPARE(depth(), 2);
    QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, testing::kWaitMs);
}

// While the composer has focus, Backspace only edits. It leaves the text empty and even then does
// not go back.
void TstWatchView::backspaceInTheComposerEdits()
{
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    auto *composer = page->findChild<QQuickItem *>(QStringLiteral("composer"));
    QVERIFY(composer);
    composer->forceActiveFocus();
    for (const char c : QByteArrayLiteral("nice")) {
        QTest::keyClick(m_window, c);
    }
    QTest::keyClick(m_window, Qt::Key_Backspace);
    QTRY_COMPARE_WITH_TIMEOUT(controllerOf(page)->composerText(), QStringLiteral("nic"),
                              testing::kWaitMs);
    // Three more presses delete "nic" completely.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(m_window, Qt::Key_Backspace);
    }
    QTRY_COMPARE_WITH_TIMEOUT(controllerOf(page)->composerText(), QString(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Backspace); // an empty field still keeps the key
    // A fixed pause, because staying at depth 2 gives nothing to poll.
    QTest::qWait(200);
    QCOMPARE(depth(), 2);
}

QTEST_MAIN(TstWatchView)
#include "tst_watch_view.moc"

void TstWatchView::leavingWhilePlayingKeepsTheVideoInTheMiniPlayer()
{
    auto &hub = videos::NowPlaying::instance();
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    // QPointer turns to null if the player is destroyed, so a later comparison cannot touch a
    // deleted object.
    QPointer<FilePlayer> player = playingIn(page);
    QVERIFY(player);
    QVERIFY(!hub.mini());

    QTest::keyClick(m_window, Qt::Key_Escape); // back, while it plays
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(hub.mini(), testing::kWaitMs);
    // The pointer comparison proves it is the very same FilePlayer object.
    QCOMPARE(hub.player(), player.data()); // the same player: no second stream
    QVERIFY(m_window->isActive());         // the keyboard stays where the user is
    QTRY_VERIFY_WITH_TIMEOUT(miniWindow() && miniWindow()->isVisible(), testing::kWaitMs);
    auto *miniVideo = qobject_cast<videos::VideoItem *>(
        testing::findItem(miniWindow()->contentItem(), QStringLiteral("miniPlayerVideo")));
    QVERIFY(miniVideo);
    // The player now draws into the mini player's video sink, and a valid frame shows that
    // pictures arrive there.
    QCOMPARE(player->videoSink(), miniVideo->videoSink()); // the picture moved along
    QTRY_VERIFY_WITH_TIMEOUT(miniVideo->videoSink()->frame().isValid(), testing::kWaitMs);
    // It goes on playing from where it was, and its reports go on.
    const qint64 left = player->position();
    // The spy is created before the wait, so only reports made after leaving the page are counted.
    QSignalSpy reports(player.data(), &FilePlayer::progressReported);
    QTRY_VERIFY_WITH_TIMEOUT(!reports.isEmpty(), testing::kWaitMs);
    // The report's first argument is compared in seconds with a position in ms, allowing one
    // second of slack. For example, left = 4300 and a report of 4 give 4000 ≥ 3300.
    QVERIFY(reports.last().at(0).toLongLong() * 1000 >= left - 1000);
    QVERIFY(player->playing());

    // Back to the page: the page takes the same player over where it is.
    QQuickItem *back =
        testing::findItem(miniWindow()->contentItem(), QStringLiteral("miniPlayerBack"));
    QVERIFY(back);
    const qint64 before = player->position();
    // The mini player's buttons show only while the pointer hovers over it.
    QTest::mouseMove(miniWindow(), testing::centreOf(back)); // the buttons show on hover
    QTRY_VERIFY_WITH_TIMEOUT(back->isVisible(), testing::kWaitMs);
    QTest::mouseClick(miniWindow(), Qt::LeftButton, {}, testing::centreOf(back));
    // Clicking back pushes the page again, and that page holds the same player object.
    QTRY_VERIFY_WITH_TIMEOUT(depth() == 2 && playerIn(topScreen()) == player.data(),
                             testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!miniWindow()->isVisible(), testing::kWaitMs);
    QVERIFY(!hub.mini());
    QVERIFY(player->position() >= before);
    QVERIFY(player->playing());
    // Zero retries means the player was handed over without being reloaded.
    QCOMPARE(player->retries(), 0);
    testing::await(Session::instance().logout());
}

// A screen pushed over a playing watch page lends the player to the mini player, closing that
// screen gives it back, and the mini player's close button ends it.
void TstWatchView::aCoveringScreenLendsThePlayerToTheMiniPlayer()
{
    auto &hub = videos::NowPlaying::instance();
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    QPointer<FilePlayer> player = playingIn(page);
    QVERIFY(player);

    Navigator::instance().openChannel(QStringLiteral("demo"), QString());
    // The channel screen makes the depth 3.
    QTRY_VERIFY_WITH_TIMEOUT(depth() == 3 && hub.mini(), testing::kWaitMs);
    QCOMPARE(hub.player(), player.data());

    // Back on the page, the page has it again.
    Navigator::instance().close(topScreen()->property("requestId").toInt());
    QTRY_VERIFY_WITH_TIMEOUT(depth() == 2 && !hub.mini(), testing::kWaitMs);
    QCOMPARE(hub.player(), player.data());
    QCOMPARE(playerIn(page), player.data());
    QTRY_VERIFY_WITH_TIMEOUT(!miniWindow()->isVisible(), testing::kWaitMs);

    // The mini player's close button ends it for good.
    Navigator::instance().openChannel(QStringLiteral("demo"), QString());
    // The player goes back to the mini player when the channel screen covers the page a second
    // time.
    QTRY_VERIFY_WITH_TIMEOUT(hub.mini() && miniWindow()->isVisible(), testing::kWaitMs);
    QQuickItem *close =
        testing::findItem(miniWindow()->contentItem(), QStringLiteral("miniPlayerClose"));
    QVERIFY(close);
    QTest::mouseMove(miniWindow(), testing::centreOf(close)); // the buttons show on hover
    QTRY_VERIFY_WITH_TIMEOUT(close->isVisible(), testing::kWaitMs);
    QTest::mouseClick(miniWindow(), Qt::LeftButton, {}, testing::centreOf(close));
    // After the close button, the hub holds no player at all.
    QTRY_VERIFY_WITH_TIMEOUT(!hub.player() && !miniWindow()->isVisible(), testing::kWaitMs);
}

// A paused player is not moved into the mini player: leaving the page ends it and clears the hub.
void TstWatchView::leavingAPausedVideoStopsIt()
{
    auto &hub = videos::NowPlaying::instance();
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    FilePlayer *player = playingIn(page);
    QVERIFY(player);
    QTest::keyClick(m_window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!hub.player(), testing::kWaitMs);
    QVERIFY(!hub.mini());
}

// Only one player exists at a time. A new watch page replaces the one in the mini player, and the
// old player object is destroyed.
void TstWatchView::anotherVideoTakesTheMiniPlayersPlace()
{
    auto &hub = videos::NowPlaying::instance();
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    activate();
    QPointer<FilePlayer> first = playingIn(page);
    QVERIFY(first);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(depth() == 1 && hub.mini(), testing::kWaitMs);

    // One player at a time: the new page's video replaces the mini player's.
    QQuickItem *other = open(10, QStringLiteral("up"));
    QVERIFY(other);
    FilePlayer *second = playingIn(other);
    QVERIFY(second);
    QVERIFY(second != first.data());
    QCOMPARE(hub.player(), second);
    QVERIFY(!hub.mini());
    QTRY_VERIFY_WITH_TIMEOUT(!miniWindow()->isVisible(), testing::kWaitMs);
    // The first QPointer turns to null once the old player is deleted.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), testing::kWaitMs); // closed and let go
}
