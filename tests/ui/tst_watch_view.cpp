// The watch page in a window against the local suite server: its two layouts, what the
// owner of a video is not offered, "Up next" taking the page's place, and a video that
// plays on an outside site.
#include "app_window.h"
#include "api/models.h"
#include "app/navigator.h"
#include "components/file_player.h"
#include "await.h"
#include "devserver_process.h"
#include "legal/browser_launcher.h"
#include "store/session.h"
#include "watch/watch_screen.h"
#include "window_buttons.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;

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

private:
    // Opens the watch page of a video and waits until it shows its record.
    QQuickItem *open(qint64 id, const QString &src);
    QQuickItem *topScreen() const;
    WatchScreen *controllerOf(QQuickItem *page) const;
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *stack() const { return m_window->findChild<QQuickItem *>(QStringLiteral("navigator")); }

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstWatchView::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 720), m_engine, m_window));
    QTRY_VERIFY(Session::instance().ready());
    QTRY_VERIFY(stack());
}

void TstWatchView::cleanup()
{
    while (depth() > 1) {
        const int before = depth();
        Navigator::instance().close(topScreen()->property("requestId").toInt());
        QTRY_COMPARE(depth(), before - 1);
    }
    setBrowserOpener({});
    m_window->resize(1280, 720);
}

QQuickItem *TstWatchView::topScreen() const { return stack()->property("currentItem").value<QQuickItem *>(); }

WatchScreen *TstWatchView::controllerOf(QQuickItem *page) const { return page ? page->findChild<WatchScreen *>() : nullptr; }

QQuickItem *TstWatchView::open(qint64 id, const QString &src)
{
    VideoCard card;
    card.id = id;
    card.src = src;
    Navigator::instance().openVideo(QVariant::fromValue(card));
    WatchScreen *controller = nullptr;
    if (!QTest::qWaitFor([&] {
            controller = controllerOf(topScreen());
            return controller && controller->card().id == id && controller->view() == WatchScreen::View::Page;
        }, 10000)) {
        return nullptr;
    }
    // The page builds its body and slides in.
    return QTest::qWaitFor([&] { return !stack()->property("busy").toBool(); }, 5000) ? topScreen() : nullptr;
}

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
    m_window->resize(width, 720);
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    QCOMPARE(page->width(), width);
    QVERIFY(page->findChild<FilePlayer *>()); // a file plays inside the page
    QQuickItem *side = page->findChild<QQuickItem *>(QStringLiteral("upNextSide"));
    QQuickItem *below = page->findChild<QQuickItem *>(QStringLiteral("upNextBelow"));
    QVERIFY(side && below);
    QCOMPARE(side->isVisible(), beside);
    QCOMPARE(below->isVisible(), !beside);
    if (beside) {
        QCOMPARE(side->width(), 400.0);
    }
}

void TstWatchView::ownerIsNotOfferedReportOrSubscribe()
{
    QVERIFY(testing::await(Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password"))).ok);
    QVERIFY(open(65, QStringLiteral("up"))); // demo's own upload, without comments
    QStringList names = testing::shownButtonNames(m_window);
    QVERIFY2(names.contains(QStringLiteral("Share")), qPrintable(names.join(u',')));
    QVERIFY(!names.contains(QStringLiteral("Report")));
    QVERIFY(!names.contains(QStringLiteral("Subscribe")) && !names.contains(QStringLiteral("Subscribed")));

    QVERIFY(open(9, QStringLiteral("up")));
    names = testing::shownButtonNames(m_window);
    QVERIFY(names.contains(QStringLiteral("Report")));
    QVERIFY(names.contains(QStringLiteral("Subscribe")) || names.contains(QStringLiteral("Subscribed")));
    testing::await(Session::instance().logout());
}

void TstWatchView::upNextTakesThePagesPlace()
{
    QQuickItem *first = open(9, QStringLiteral("up"));
    QVERIFY(first);
    QCOMPARE(depth(), 2);
    const VideoCard next = controllerOf(first)->related()->cards().first();
    QVERIFY(QMetaObject::invokeMethod(first, "openRelated", Q_ARG(QVariant, QVariant::fromValue(next))));
    QTRY_VERIFY(controllerOf(topScreen()) && controllerOf(topScreen())->card().id == next.id);
    QCOMPARE(depth(), 2);
    Navigator::instance().close(topScreen()->property("requestId").toInt());
    QTRY_COMPARE(depth(), 1); // back where the first video was opened
}

void TstWatchView::outsideVideoOpensInTheBrowser()
{
    QList<QUrl> opened;
    setBrowserOpener([&](const QUrl &url) {
        opened << url;
        return true;
    });
    QVERIFY(open(68, QStringLiteral("ext"))); // a concert on YouTube
    QTRY_VERIFY(testing::shownButtonNames(m_window).contains(QStringLiteral("Watch on YouTube")));
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Watch on YouTube")));
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(opened.first().host(), QStringLiteral("www.youtube.com"));
    QVERIFY(opened.first().query().startsWith(QStringLiteral("v=")));
}

void TstWatchView::liveBroadcastTakesThePlayersPlace()
{
    QQuickItem *page = open(71, QStringLiteral("live")); // live now, with a play record too
    QVERIFY(page);
    QQuickItem *live = page->findChild<QQuickItem *>(QStringLiteral("livePanel"));
    QVERIFY(live && live->isVisible());
    QVERIFY(live->width() > 0 && live->height() > 0);
    QVERIFY(!page->findChild<FilePlayer *>());
}

void TstWatchView::escapeKeepsACommentBeingWritten()
{
    QQuickItem *page = open(9, QStringLiteral("up"));
    QVERIFY(page);
    auto *composer = page->findChild<QQuickItem *>(QStringLiteral("composer"));
    QVERIFY(composer);
    m_window->requestActivate(); // key shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    composer->forceActiveFocus();
    for (const char c : QByteArrayLiteral("half a thought")) {
        QTest::keyClick(m_window, c);
    }
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTest::qWait(100);
    QCOMPARE(depth(), 2); // still on the page, the text kept
    QCOMPARE(controllerOf(page)->composerText(), QStringLiteral("half a thought"));
    QVERIFY(!composer->hasActiveFocus());
    QTest::keyClick(m_window, Qt::Key_Escape); // now it leaves
    QTRY_COMPARE(depth(), 1);
}

QTEST_MAIN(TstWatchView)
#include "tst_watch_view.moc"
