// The channel, list, notifications and family pages on the real root against the local
// suite server, as a user reaches and leaves them. Screenshots are saved beside the
// test program.
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "devserver_process.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;

// One window against the suite server serves every test; cleanup pops back to the root page after
// each. ownChannelHasNoSubscribeButton signs in as demo and later tests only check that the
// session is signed in, so they rely on the slots running in declaration order.
class TstBrowsePages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void channelOfAnother();
    void channelThatDoesNotExist();
    void ownChannelHasNoSubscribeButton();
    void bellOpensNotificationsAndClearsTheBadge();
    void watchLaterListRemovesACard();
    void familyTopicOpensTheUploadScreen();

private:
    // Looked up by object name on each call; it is null until the shell is built, which
    // initTestCase waits for.
    QQuickItem *stack() const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    // Depth counts the root page, so the root alone gives 1; cleanup pops until that value is
    // reached.
    int depth() const { return stack()->property("depth").toInt(); }
    // The stack takes no input while a page slides in or out.
    bool busy() const { return stack()->property("busy").toBool(); }
    QQuickItem *topScreen() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    // A shown item of the page on top by its object name, searched through the visual tree
    // (the cells and rows that views make are no QObject children of the page).
    QQuickItem *shown(const char *name) const
    {
        // With no page on top the queue starts empty and the search gives null; a hidden item is
        // skipped together with everything under it.
        QList<QQuickItem *> pending;
        if (QQuickItem *page = topScreen()) {
            pending.append(page);
        }
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (!item->isVisible()) {
                continue;
            }
            if (item->objectName() == QLatin1String(name)) {
                return item;
            }
            pending.append(item->childItems());
        }
        return nullptr;
    }
    // True once the top page carries that object name and the stack has stopped moving; false
    // after kWaitMs.
    bool waitForScreen(const char *name)
    {
        return QTest::qWaitFor(
            [&] {
                return topScreen() && topScreen()->objectName() == QLatin1String(name) && !busy();
            },
            testing::kWaitMs);
    }
    // Esc leaves the page on top.
    bool leave()
    {
        // Succeeds only when exactly one page has gone and the stack is idle again.
        const int before = depth();
        QTest::keyClick(m_window, Qt::Key_Escape);
        return QTest::qWaitFor([&] { return depth() == before - 1 && !busy(); }, testing::kWaitMs);
    }
    void shoot(const QString &name);

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstBrowsePages::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
    // The session must be ready before the tests read or change its sign-in state.
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(stack(), testing::kWaitMs);
}

// Pages are closed one at a time through the Navigator by each page's requestId, each close waited
// for before the next, so a test that failed midway still leaves only the root page.
void TstBrowsePages::cleanup()
{
    while (depth() > 1) {
        const int before = depth();
        Navigator::instance().close(topScreen()->property("requestId").toInt());
        QTRY_COMPARE_WITH_TIMEOUT(depth(), before - 1, testing::kWaitMs);
    }
}

void TstBrowsePages::shoot(const QString &name)
{
    // A fixed pause before grabbing, so thumbnails have time to appear in the picture.
    QTest::qWait(300); // thumbnails
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    // Saved as browse-<name>.png in the test program's directory; a failed save fails the test.
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/browse-%1.png").arg(name)));
}

void TstBrowsePages::channelOfAnother()
{
    Navigator::instance().openChannel(QStringLiteral("khel_khabar"), QStringLiteral("up"));
    QVERIFY(waitForScreen("channelScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("handleLine"), testing::kWaitMs);
    // Only the start of the handle line is fixed; what follows the separator is not checked.
    QVERIFY(shown("handleLine")->property("text").toString().startsWith("@khel_khabar · "));
    QCOMPARE(shown("channelName")->property("text").toString(), QStringLiteral("Khel Khabar"));
    QVERIFY(shown("subscribeButton"));
    // Both the video grid and the feed grid must be shown, and the feed must hold at least one
    // entry.
    QTRY_VERIFY_WITH_TIMEOUT(shown("videoGrid") && shown("feedGrid")->property("count").toInt() > 0,
                             testing::kWaitMs);
    shoot(QStringLiteral("channel"));
    QVERIFY(leave());
}

void TstBrowsePages::channelThatDoesNotExist()
{
    Navigator::instance().openChannel(QStringLiteral("nobody here"), QString());
    QVERIFY(waitForScreen("channelScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("emptyMessage"), testing::kWaitMs);
    // An unknown handle shows the empty message, while the title falls back to the handle that was
    // asked for.
    QCOMPARE(shown("emptyMessage")->property("text").toString(),
             QStringLiteral("This channel does not exist."));
    QCOMPARE(shown("channelTitle")->property("text").toString(), QStringLiteral("nobody here"));
    QVERIFY(leave());
}

void TstBrowsePages::ownChannelHasNoSubscribeButton()
{
    // The session stays signed in as demo after this test; the watch-later and family tests depend
    // on it.
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    Navigator::instance().openChannel(QStringLiteral("demo"), QString());
    QVERIFY(waitForScreen("channelScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("handleLine"), testing::kWaitMs);
    // Checked only after the handle line is shown, so a missing button means the page left it out,
    // not that the page was still loading.
    QVERIFY(!shown("subscribeButton"));
    QVERIFY(leave());
}

void TstBrowsePages::bellOpensNotificationsAndClearsTheBadge()
{
    // The badge must first show unread notifications, so its clearing later is a change this test
    // caused.
    QTRY_VERIFY_WITH_TIMEOUT(m_window->findChild<QQuickItem *>("unreadBadge")->isVisible(),
                             testing::kWaitMs);
    // The button names are taken beforehand, so a failed click or wait prints what was on screen.
    const QStringList buttons = testing::shownButtonNames(m_window);
    QVERIFY2(testing::clickButton(m_window, QStringLiteral("Notifications")),
             qPrintable(buttons.join(u',')));
    QVERIFY2(waitForScreen("notificationsScreen"), qPrintable(buttons.join(u',')));
    QTRY_VERIFY_WITH_TIMEOUT(shown("notificationList") &&
                                 shown("notificationList")->property("count").toInt() > 0,
                             testing::kWaitMs);
    shoot(QStringLiteral("notifications"));
    QVERIFY(leave());
    // After visiting the list and leaving it, the badge is hidden again.
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<QQuickItem *>("unreadBadge")->isVisible(),
                             testing::kWaitMs);
}

void TstBrowsePages::watchLaterListRemovesACard()
{
    QVERIFY(Session::instance().signedIn());
    // The generic list screen is pushed with the watch-later tab and removable set, which gives
    // its cards remove buttons.
    Navigator::instance().push(QStringLiteral("screens/VideoListScreen.qml"),
                               {{QStringLiteral("title"), QStringLiteral("Watch later")},
                                {QStringLiteral("emptyText"), QStringLiteral("Nothing")},
                                {QStringLiteral("emptyIcon"), QStringLiteral("schedule")},
                                {QStringLiteral("libraryTab"), QStringLiteral("watchlater")},
                                {QStringLiteral("removable"), true}});
    QVERIFY(waitForScreen("videoListScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("feedGrid") && shown("feedGrid")->property("count").toInt() > 0,
                             testing::kWaitMs);
    // The count is taken once the first load has filled the grid.
    const int before = shown("feedGrid")->property("count").toInt();
    QTRY_VERIFY_WITH_TIMEOUT(shown("removeButton"), testing::kWaitMs);
    // clickButton presses the first "Remove" that its last-in-first-out walk meets, not
    // necessarily the first card's.
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Remove")));
    // When the grid is no longer shown, 0 is used, so removing the only card (before is 1) also
    // passes.
    QTRY_COMPARE_WITH_TIMEOUT(shown("feedGrid") ? shown("feedGrid")->property("count").toInt() : 0,
                              before - 1, testing::kWaitMs);
    QVERIFY(leave());
}

void TstBrowsePages::familyTopicOpensTheUploadScreen()
{
    QVERIFY(Session::instance().signedIn());
    Navigator::instance().push(QStringLiteral("family/VizarezevScreen.qml"));
    QVERIFY(waitForScreen("vizarezevScreen"));
    QTRY_VERIFY_WITH_TIMEOUT(shown("summaryLine"), testing::kWaitMs);
    QVERIFY(shown("summaryLine")->property("text").toString().contains("people in the family"));
    QVERIFY(shown("familyStrip"));
    // Topics of one video each share a row, rather than a page-wide strip holding one card.
    const QList<QQuickItem *> strips =
        testing::allShown(topScreen(), QStringLiteral("familyStrip"));
    QVERIFY(strips.size() >= 2);
    // Equal scene y and a larger x for the second strip put the two side by side in one row.
    QCOMPARE(strips[0]->mapToScene(QPointF()).y(), strips[1]->mapToScene(QPointF()).y());
    QVERIFY(strips[1]->mapToScene(QPointF()).x() > strips[0]->mapToScene(QPointF()).x());
    shoot(QStringLiteral("family"));
    // The microphone before "Record for the grandchildren" is drawn whole: its left third
    // holds ink, not the dark page.
    QQuickItem *emoji = shown("recordEmoji");
    QVERIFY(emoji);
    const QImage window = m_window->grabWindow();
    // The emoji's left third in window coordinates, widened to whole pixels.
    const QRect left =
        emoji->mapRectToScene(QRectF(0, 0, emoji->width() / 3, emoji->height())).toAlignedRect();
    int inked = 0;
    for (int y = left.top(); y <= left.bottom(); ++y) {
        for (int x = left.left(); x <= left.right(); ++x) {
            // The grabbed image is in device pixels, so each window point is scaled by the ratio:
            // at ratio 2, point (10, 20) is read at (20, 40). A pixel with lightness over 90
            // counts as ink.
            inked += window.pixelColor(QPoint(x, y) * window.devicePixelRatio()).lightness() > 90;
        }
    }
    // More than 5 inked pixels pass; the count is printed on failure.
    QVERIFY2(inked > 5, qPrintable(QString::number(inked)));
    QVERIFY2(testing::clickButton(m_window, QStringLiteral("🍲 Recipes")),
             qPrintable(testing::shownButtonNames(m_window).join(u',')));
    // Three pages: the root, the family screen and the upload screen the topic opened.
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 3, testing::kWaitMs);
    QVERIFY(leave());
    // Leaving the upload screen shows the family screen again, and a second Esc returns to the
    // root.
    QVERIFY(waitForScreen("vizarezevScreen"));
    QVERIFY(leave());
}

QTEST_MAIN(TstBrowsePages)
#include "tst_browse_pages.moc"
