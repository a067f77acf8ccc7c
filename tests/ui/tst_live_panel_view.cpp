// The live panel on the watch page, in a real window against the local suite server, with
// an engine the test drives: what a viewer and a host see in each state, the End live
// question and its answers, leaving the page while broadcasting, and the chat arriving
// in the comments. Screenshots of each state are saved beside the test program.
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "devserver_process.h"
#include "fake_live_engine.h"
#include "live/live_panel.h"
#include "store/session.h"
#include "waits.h"
#include "watch/watch_screen.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace videos;
using testing::FakeLiveEngine;

class TstLivePanelView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs initTestCase once, then each test function in declaration order with cleanup
    // after each, then cleanupTestCase; all of them share one window, one server session and the
    // engine factory installed in initTestCase.
    void initTestCase();
    void cleanup();
    void cleanupTestCase();
    void viewerSeesEachState();
    void chatLinesJoinTheComments();
    void hostControlsFollowTheEngine();
    void endLiveAsksFirst();
    void goLiveFlagStartsTheBroadcast();

private:
    // Searches the whole window by objectName and returns null until the QML has built the
    // navigator; initTestCase waits for it, because topScreen and depth dereference the result
    // without a check.
    QQuickItem *stack() const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    QQuickItem *topScreen() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *item(const QString &name) const
    {
        // Looks only inside the screen on top, so an item of the same name on a screen lower in
        // the stack is never matched.
        return topScreen() ? testing::findItem(topScreen(), name) : nullptr;
    }
    bool shown(const QString &name) const
    {
        // A missing item counts as not shown, so each negative check below passes whether the item
        // is hidden or absent.
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Dereferences the item unchecked, so the name must exist on the top screen when this is
    // called.
    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    // Opens the watch page of a live card and waits for the panel's engine.
    FakeLiveEngine *openLive(const VideoCard &card, bool goLive = false);
    // The demo's live stream, of another channel.
    VideoCard demoStream()
    {
        // Fetches the card again on every call, so each test gets a fresh copy from the server.
        return testing::await(VideosApp::instance().videos()->video(71, QStringLiteral("live")))
            .video;
    }
    // A new stream of the signed-in user.
    VideoCard startStream(const QString &title);
    bool streamIsLive(const VideoCard &card);
    // Found only under the top screen, so it is null once the watch page has gone; callers
    // dereference it directly and must call it while the page is on top.
    QObject *endDialog() const
    {
        return topScreen()->findChild<QObject *>(QStringLiteral("endLiveDialog"));
    }
    // Returns false instead of failing, so a missing or hidden button shows up as a failed QVERIFY
    // at the call site.
    bool clickInDialog(const QString &objectName);
    void signIn();
    void shoot(const QString &name);

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // QPointer, so an engine that the panel destroys reads as null instead of dangling; openLive
    // and the retry check detect a new engine by this list growing.
    QList<QPointer<FakeLiveEngine>> m_engines;
};

void TstLivePanelView::initTestCase()
{
    // Set before m_server.start() so that it is already in place when the server starts; at 500 ms
    // the demo stream produces chat well within the wait used in chatLinesJoinTheComments.
    qputenv("VIDEOS_DEVSERVER_DEMO_CHAT_MS", "500"); // the demo streams chat quickly
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    // stack() may still be null right after the window starts, and every helper needs it.
    QTRY_VERIFY_WITH_TIMEOUT(stack(), testing::kWaitMs);
    // Every live panel now gets a FakeLiveEngine; the list keeps only a non-owning pointer and
    // ownership goes back to the caller through the unique_ptr.
    liveEngines() = [this](const LiveTicket &ticket, const QString &) {
        auto engine = std::make_unique<FakeLiveEngine>(ticket);
        m_engines.append(engine.get());
        return engine;
    };
}

void TstLivePanelView::cleanup()
{
    // Closes the top screen one at a time and waits for the depth to drop before closing the next,
    // so each close targets the screen whose requestId was read; depth 1 is the root screen.
    while (depth() > 1) {
        const int before = depth();
        Navigator::instance().close(topScreen()->property("requestId").toInt());
        QTRY_COMPARE_WITH_TIMEOUT(depth(), before - 1, testing::kWaitMs);
    }
    // Empties the list so that counts in the next test, such as the expected size of 2 after a
    // retry, start from zero.
    m_engines.clear();
}

void TstLivePanelView::cleanupTestCase()
{
    // The factory captures this, so it is cleared before the window goes and no panel can reach
    // the test object afterwards.
    liveEngines() = nullptr;
    // The window is deleted before the engine that loaded its QML.
    delete m_window;
    delete m_engine;
}

void TstLivePanelView::signIn()
{
    // Logs in only when needed, so later tests reuse the session that an earlier test opened.
    if (Session::instance().username() != QLatin1String("demo")) {
        QVERIFY(testing::await(Session::instance().login(QStringLiteral("demo"),
                                                         QStringLiteral("demo-password")))
                    .ok);
    }
}

void TstLivePanelView::shoot(const QString &name)
{
    // A fixed pause instead of waiting for a frame; the file lands beside the test executable, one
    // per state name.
    QTest::qWait(300); // the look settles
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/live-panel-%1.png").arg(name)));
}

FakeLiveEngine *TstLivePanelView::openLive(const VideoCard &card, bool goLive)
{
    // Counted before the push, so the wait below accepts only an engine created for this page.
    const int before = m_engines.size();
    Navigator::instance().push(
        QStringLiteral("watch/WatchScreen.qml"),
        {{QStringLiteral("card"), QVariant::fromValue(card)}, {QStringLiteral("goLive"), goLive}});
    const bool ready = QTest::qWaitFor(
        [&] {
            // Ready once a new engine exists, has not been destroyed, and the navigator has
            // finished its transition; on timeout it returns null for the caller's QVERIFY.
            return m_engines.size() > before && m_engines.last() &&
                   !stack()->property("busy").toBool();
        },
        testing::kWaitMs);
    return ready ? m_engines.last().data() : nullptr;
}

VideoCard TstLivePanelView::startStream(const QString &title)
{
    // The stream belongs to the signed-in user, so the panel that opens it acts as host.
    return testing::await(VideosApp::instance().videos()->startLive(QStringLiteral("Other"), title,
                                                                    QStringLiteral("public")))
        .video;
}

bool TstLivePanelView::streamIsLive(const VideoCard &card)
{
    // Asks the server directly, so the checks below reflect the server's state rather than the
    // panel's.
    const LivePoll poll =
        testing::await(VideosApp::instance().videos()->livePoll(card.id, card.src, 0));
    return poll.live;
}

bool TstLivePanelView::clickInDialog(const QString &objectName)
{
    // The buttons sit in the dialog's footer; the click goes to their centre in window
    // coordinates, as a user's would.
    auto *footer = endDialog()->property("footer").value<QQuickItem *>();
    QQuickItem *button = footer ? testing::findItem(footer, objectName) : nullptr;
    if (!button || !button->isVisible()) {
        return false;
    }
    QTest::mouseClick(
        m_window, Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    return true;
}

void TstLivePanelView::viewerSeesEachState()
{
    // The demo stream belongs to another channel, so this panel is a viewer's.
    FakeLiveEngine *engine = openLive(demoStream());
    QVERIFY(engine);
    QQuickItem *stage = item(QStringLiteral("liveStage"));
    QTRY_VERIFY_WITH_TIMEOUT(stage->width() > 400, testing::kWaitMs);
    // A 16:9 stage: for example, a width of 800 gives a height of 450.
    QCOMPARE(stage->height(), stage->width() * 9 / 16);
    QCOMPARE(engine->starts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(text(QStringLiteral("liveStatus")),
                              QStringLiteral("Connecting to the live stream…"), testing::kWaitMs);
    QVERIFY(shown(QStringLiteral("liveStatus")));
    QVERIFY(!shown(QStringLiteral("liveBadges")));
    QVERIFY(!shown(QStringLiteral("hostControls")));
    QVERIFY(!shown(QStringLiteral("retryButton")));

    // Checked right after set() with no wait, so the panel's bindings must follow the engine's
    // state synchronously.
    engine->set(LiveState::Watching, QString());
    QVERIFY(shown(QStringLiteral("liveBadge")));
    QCOMPARE(text(QStringLiteral("liveBadge")), QStringLiteral("LIVE"));
    QVERIFY(!shown(QStringLiteral("viewersBadge"))); // nobody else watching yet
    QVERIFY(!shown(QStringLiteral("liveStatus")));   // no message to show
    // Three viewers change the badge to "👁 3 watching".
    engine->setViewers(3);
    QVERIFY(shown(QStringLiteral("viewersBadge")));
    QCOMPARE(text(QStringLiteral("viewersBadge")), QStringLiteral("👁 3 watching"));
    QVERIFY(!shown(QStringLiteral("hostControls"))); // a viewer has none
    shoot(QStringLiteral("viewer"));

    engine->set(LiveState::Failed, QStringLiteral("The connection to the live stream dropped."));
    QVERIFY(!shown(QStringLiteral("liveBadges")));
    QCOMPARE(text(QStringLiteral("liveStatus")),
             QStringLiteral("The connection to the live stream dropped."));
    QVERIFY(shown(QStringLiteral("retryButton")));
    shoot(QStringLiteral("failed"));
    // Tracks whether the failed engine is destroyed once the retry runs.
    const QPointer<FakeLiveEngine> failed(engine);
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Try again")));
    QTRY_COMPARE_WITH_TIMEOUT(m_engines.size(), 2, testing::kWaitMs);
    QVERIFY(!failed); // closed and let go before the new one came
    QTRY_COMPARE_WITH_TIMEOUT(m_engines.last()->starts, 1, testing::kWaitMs);
    QVERIFY(!shown(QStringLiteral("retryButton")));
}

void TstLivePanelView::chatLinesJoinTheComments()
{
    QVERIFY(openLive(demoStream()));
    // Reaches the page's C++ object to read the comment model directly.
    auto *watch = topScreen()->findChild<WatchScreen *>();
    QVERIFY(watch);
    const int before = watch->comments()->rowCount();
    // The demo stream says something every half second; the page polls every five.
    QTRY_VERIFY_WITH_TIMEOUT(watch->comments()->rowCount() > before, testing::kWaitMs);
}

void TstLivePanelView::hostControlsFollowTheEngine()
{
    signIn();
    const VideoCard card = startStream(QStringLiteral("Morning raga"));
    FakeLiveEngine *engine = openLive(card);
    QVERIFY(engine);
    // Opening the user's own stream makes this engine the host's.
    QVERIFY(engine->isHost());

    engine->set(LiveState::Ready,
                QStringLiteral("Your camera and mic go live when you press Go live."));
    QVERIFY(shown(QStringLiteral("hostControls")));
    // Lets the layout finish, so the list of shown buttons matches the new state.
    QVERIFY(QQuickTest::qWaitForPolish(item(QStringLiteral("hostControls"))));
    QStringList names = testing::shownButtonNames(m_window);
    QVERIFY2(names.contains(QStringLiteral("Go live")) &&
                 names.contains(QStringLiteral("End live")),
             qPrintable(names.join(u',')));
    QVERIFY(!names.contains(QStringLiteral("Mute mic")));
    QCOMPARE(engine->goLives, 0); // opened by hand, it waits for the click
    shoot(QStringLiteral("host-ready"));
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Go live")));
    QTRY_COMPARE_WITH_TIMEOUT(engine->goLives, 1, testing::kWaitMs);

    engine->set(LiveState::Broadcasting, QString());
    QVERIFY(QQuickTest::qWaitForPolish(item(QStringLiteral("hostControls"))));
    names = testing::shownButtonNames(m_window);
    QVERIFY(!names.contains(QStringLiteral("Go live")));
    QVERIFY2(names.contains(QStringLiteral("Mute mic")) &&
                 names.contains(QStringLiteral("Flip camera")) &&
                 names.contains(QStringLiteral("End live")),
             qPrintable(names.join(u',')));
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Mute mic")));
    // The click goes through the panel to the engine, and the label and icon then follow the
    // engine's mic state.
    QTRY_VERIFY_WITH_TIMEOUT(!engine->micOn(), testing::kWaitMs);
    QVERIFY(testing::shownButtonNames(m_window).contains(QStringLiteral("Unmute mic")));
    QCOMPARE(item(QStringLiteral("micButton"))->property("iconName").toString(),
             QStringLiteral("mic_off"));
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Flip camera")));
    // Only the count matters; the fake records each request to switch the camera.
    QTRY_COMPARE_WITH_TIMEOUT(engine->cameraSwitches, 1, testing::kWaitMs);
    engine->setViewers(12);
    shoot(QStringLiteral("host-broadcasting"));
}

void TstLivePanelView::endLiveAsksFirst()
{
    signIn();
    const VideoCard card = startStream(QStringLiteral("Evening ghazal"));
    FakeLiveEngine *engine = openLive(card);
    QVERIFY(engine);
    engine->set(LiveState::Broadcasting, QString());
    QVERIFY(QQuickTest::qWaitForPolish(item(QStringLiteral("hostControls"))));
    m_window->requestActivate(); // key shortcuts go to the active window
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // The depth with the watch page on top; every "kept" branch below must leave it unchanged.
    const int pageDepth = depth();

    // The panel's own button asks; keeping the stream changes nothing.
    QVERIFY(testing::clickButton(m_window, QStringLiteral("End live")));
    QTRY_VERIFY_WITH_TIMEOUT(endDialog()->property("opened").toBool(), testing::kWaitMs);
    QCOMPARE(endDialog()->property("title").toString(), QStringLiteral("End live"));
    QCOMPARE(endDialog()->property("text").toString(),
             QStringLiteral("End the live stream for everyone?"));
    shoot(QStringLiteral("end-dialog"));
    QVERIFY(clickInDialog(QStringLiteral("cancelButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!endDialog()->property("visible").toBool(), testing::kWaitMs);
    QCOMPARE(engine->state(), LiveState::Broadcasting);
    QVERIFY(shown(QStringLiteral("hostControls")));
    QVERIFY(streamIsLive(card));

    // Leaving asks too; the dialog closed by its key counts as keeping the stream.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(endDialog()->property("opened").toBool(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!endDialog()->property("visible").toBool(), testing::kWaitMs);
    // A short grace period, so that a close arriving late would still show up in the depth check.
    QTest::qWait(200);
    QCOMPARE(depth(), pageDepth);
    QVERIFY(streamIsLive(card));

    // So does a video of "Up next", which would take the page's place.
    QQuickItem *page = topScreen();
    // Called as the Up next list would call it; the page must ask before it can be replaced.
    QVERIFY(QMetaObject::invokeMethod(page, "openRelated",
                                      Q_ARG(QVariant, QVariant::fromValue(demoStream()))));
    QTRY_VERIFY_WITH_TIMEOUT(endDialog()->property("opened").toBool(), testing::kWaitMs);
    QVERIFY(clickInDialog(QStringLiteral("cancelButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!endDialog()->property("visible").toBool(), testing::kWaitMs);
    QTest::qWait(200);
    QCOMPARE(topScreen(), page);

    // Ending it for everyone ends it on the server, then the page goes.
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(endDialog()->property("opened").toBool(), testing::kWaitMs);
    // The panel destroys the engine when the page closes, so a guarded pointer is the only way to
    // observe that.
    QPointer<FakeLiveEngine> ending(engine);
    QVERIFY(clickInDialog(QStringLiteral("confirmButton")));
    // Confirming ends the stream on the server and pops the page.
    QTRY_COMPARE_WITH_TIMEOUT(depth(), pageDepth - 1, testing::kWaitMs);
    QVERIFY(!streamIsLive(card));
    QTRY_VERIFY_WITH_TIMEOUT(!ending, testing::kWaitMs); // the panel went and took the engine
}

void TstLivePanelView::goLiveFlagStartsTheBroadcast()
{
    signIn();
    const VideoCard card = startStream(QStringLiteral("Kirtan night"));
    FakeLiveEngine *engine = openLive(card, true);
    QVERIFY(engine);
    // A long delay keeps the engine starting, so the button state seen below is the one shown
    // while it is still starting.
    engine->goLiveDelayMs = 30000; // the camera takes its time; the test does not wait for it
    // Setting Ready twice still gives exactly one go-live request, so the flag acts only once.
    engine->set(LiveState::Ready, QString());
    engine->set(LiveState::Ready, QString());
    QCOMPARE(engine->goLives, 1); // once, without a click
    // No Go live button to press a second time while the camera opens.
    QVERIFY(QQuickTest::qWaitForPolish(item(QStringLiteral("hostControls"))));
    const QStringList names = testing::shownButtonNames(m_window);
    QVERIFY2(!names.contains(QStringLiteral("Go live")) &&
                 names.contains(QStringLiteral("End live")),
             qPrintable(names.join(u',')));
}

QTEST_MAIN(TstLivePanelView)
#include "tst_live_panel_view.moc"
