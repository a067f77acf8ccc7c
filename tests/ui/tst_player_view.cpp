// The player's view on real media in a window: start-up beside the window, controls,
// keyboard, full screen and the fallback. Screenshots are saved beside the test program.
#include "app/look.h"
#include "devserver_process.h"
#include "media/file_player.h"
#include "media/media_framework.h"
#include "waits.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QStyleHints>
#include <QTest>
#include <QThread>
#include <gst/gst.h>

using videos::FilePlayer;

// Each slot builds its own window and player view through load(), and cleanup() destroys both
// after every slot, so slots share only the dev server and the QML engine made in initTestCase().
class TstPlayerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    // First: it needs a process in which GStreamer has not started yet.
    void mediaFrameworkStartsBesideTheWindow();
    // The first slot to play real media after mediaFrameworkStartsBesideTheWindow(); only that
    // slot may find GStreamer not yet started.
    void controlsAndKeys();
    void keysWorkAfterAControlWasUsed_data();
    void keysWorkAfterAControlWasUsed();
    void speedMenuByKeyboard();
    void clickOnThePicturePlaysAndPauses();
    void spaceAfterTheEndPlaysAgain();
    void fullScreenAndBack();
    void fullScreenBarKeepsItsMargins();
    void fallbackWhenTheFileCannotOpen();
    // Runs after every test slot, including ones that failed part way.
    void cleanup();

private:
    // Creates a new 800 x 450 window holding one FilePlayer view whose source is a path on the dev
    // server; returns null when the component cannot be created.
    QQuickItem *load(const QString &path);
    // load(), then the player once it has opened; null when it did not.
    FilePlayer *openReady(const QString &path);
    // The player answers its keys: M mutes or unmutes.
    void keysReachThePlayer(FilePlayer *player);
    // The player object the QML view exposes as its "controller" property; needs a view made by
    // load().
    FilePlayer *controller() const;
    QStringList buttonNames() const;
    void click(const QString &name);
    // The default point (-1, -1) stands for the item's centre; only its x is checked.
    void clickItem(const QString &objectName, QPointF at = {-1, -1});
    QQuickItem *find(const QString &objectName) const;
    QQuickItem *stage() const { return find(QStringLiteral("playerStage")); }
    void shoot(const QString &name);
    // The video item draws a picture: the top left quarter of it, where no control lies, is
    // not one flat colour (the demo media print their clock there).
    bool pictureShown() const;

    // Serves the demo media that every slot loads by path.
    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    // Replaced on each load() and reset in cleanup(); owns the window.
    std::unique_ptr<QQuickWindow> m_window;
    // Not owned by the window as a QObject, so cleanup() deletes it by hand.
    QQuickItem *m_view = nullptr;
};

// Runs once: the server and the engine live for all slots, and the engine, parented to the test
// object, is freed with it.
void TstPlayerView::initTestCase()
{
    QVERIFY(m_server.start());
    videos::installLook();
    m_engine = new QQmlEngine(this);
    // Lets the inline component's "import Videos" be looked up among the resources.
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

QQuickItem *TstPlayerView::load(const QString &path)
{
    // Assigning a new window destroys any window left from an earlier load().
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 450);
    // The component is created in two steps so the view already has its source, parent and size
    // when its completion runs.
    QQmlComponent component(m_engine);
    component.setData("import QtQuick\nimport Videos\nFilePlayer { }", QUrl());
    auto *view = qobject_cast<QQuickItem *>(component.beginCreate(m_engine->rootContext()));
    // On a QML error the errors are printed and callers see null.
    if (!view) {
        qWarning() << component.errors();
        return nullptr;
    }
    // The base URL plus the path, e.g. "/media/demo-ball.mp4".
    view->setProperty("source", QUrl(m_server.baseUrl() + path));
    view->setParentItem(m_window->contentItem());
    view->setSize(QSizeF(800, 450));
    component.completeCreate();
    m_window->show();
    m_view = view;
    return view;
}

// Waits up to kWaitMs for the player's status to reach Ready.
FilePlayer *TstPlayerView::openReady(const QString &path)
{
    if (!load(path)) {
        return nullptr;
    }
    FilePlayer *player = controller();
    // A missing controller or a timeout both give null, which callers turn into a failed QVERIFY.
    const bool ready =
        player &&
        QTest::qWaitFor([player] { return player->status() == FilePlayer::Status::Ready; },
                        testing::kWaitMs);
    return ready ? player : nullptr;
}

// Reads the mute state first so the check holds either way: one M press must flip it.
void TstPlayerView::keysReachThePlayer(FilePlayer *player)
{
    const bool muted = player->muted();
    QTest::keyClick(m_window.get(), Qt::Key_M);
    QTRY_COMPARE_WITH_TIMEOUT(player->muted(), !muted, testing::kWaitMs);
}

FilePlayer *TstPlayerView::controller() const
{
    return m_view->property("controller").value<FilePlayer *>();
}

QStringList TstPlayerView::buttonNames() const
{
    return testing::shownButtonNames(m_window.get());
}

void TstPlayerView::click(const QString &name)
{
    QVERIFY2(testing::clickButton(m_window.get(), name),
             qPrintable(QStringLiteral("no button named ") + name));
}

// Searches only the view's QObject children, so items outside the view are not found.
QQuickItem *TstPlayerView::find(const QString &objectName) const
{
    return m_view->findChild<QQuickItem *>(objectName);
}

// Clicks an item by its object name, at its centre unless told where.
void TstPlayerView::clickItem(const QString &objectName, QPointF at)
{
    // A hidden or missing item fails the slot with its name as the message.
    QQuickItem *item = find(objectName);
    QVERIFY2(item && item->isVisible(), qPrintable(objectName));
    if (at.x() < 0) {
        // E.g. an 800 x 450 item is clicked at its local (400, 225).
        at = QPointF(item->width() / 2, item->height() / 2);
    }
    // Mapped to scene coordinates, which are the window's, as the mouse event needs.
    QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, item->mapToScene(at).toPoint());
}

void TstPlayerView::shoot(const QString &name)
{
    // Lets the controls finish fading before the grab.
    QTest::qWait(300); // the controls' fade
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    // Saved as player-<name>.png in the test program's folder.
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/player-%1.png").arg(name)));
}

// Grabs the window, cuts out the top left quarter of the painted video rectangle and samples every
// fourth pixel in each direction against the first; any difference counts as a picture. An 800 x
// 450 painted rect gives a 400 x 225 area, about 100 x 57 samples.
bool TstPlayerView::pictureShown() const
{
    auto *video = find(QStringLiteral("playerVideo"));
    // A missing or hidden video item never counts as showing a picture.
    if (!video || !video->isVisible()) {
        return false;
    }
    const QRectF painted = video->property("paintedRect").toRectF();
    const QRectF quarter(painted.topLeft(), painted.size() / 2);
    const QRect area = video->mapRectToScene(quarter).toRect();
    const QImage image = m_window->grabWindow().copy(area);
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            if (image.pixel(x, y) != image.pixel(0, 0)) {
                return true;
            }
        }
    }
    return false;
}

// The view goes before the window; the pointer is cleared because the next slot sets it only
// through load().
void TstPlayerView::cleanup()
{
    delete m_view;
    m_view = nullptr;
    m_window.reset();
}

// Plays, pauses by Space, toggles mute by M, seeks by L and Left, resumes by K and picks a speed
// from the menu.
void TstPlayerView::controlsAndKeys()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    // A position above 500 ms shows playback really advanced.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 500, testing::kWaitMs);
    QVERIFY(player->playing());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    shoot(QStringLiteral("playing"));

    // Keys go to the view only once it has active focus.
    m_view->forceActiveFocus();

    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), testing::kWaitMs);
    const QStringList paused = buttonNames();
    for (const QString &name : {QStringLiteral("Play"), QStringLiteral("Playback speed"),
                                QStringLiteral("Mute"), QStringLiteral("Full screen")}) {
        QVERIFY2(paused.contains(name), qPrintable(paused.join(u',')));
    }
    // An empty string in the list would mean an unnamed button.
    QVERIFY(!paused.contains(QString())); // every button has a name
    shoot(QStringLiteral("paused"));
    QVERIFY(pictureShown()); // the last frame stays while paused

    QTest::keyClick(m_window.get(), Qt::Key_M);
    QTRY_VERIFY_WITH_TIMEOUT(player->muted(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonNames().contains(QStringLiteral("Unmute")), testing::kWaitMs);
    QTest::keyClick(m_window.get(), Qt::Key_M);
    // The second M must bring the volume back to full.
    QTRY_COMPARE_WITH_TIMEOUT(player->volume(), 1.0, testing::kWaitMs);

    const qint64 before = player->position();
    QTest::keyClick(m_window.get(), Qt::Key_L);
    // L jumps at least 9 s ahead: from 1000 ms it must reach 10000 ms or more.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= before + 9000, testing::kWaitMs);
    QVERIFY(pictureShown()); // and after a seek while paused
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    // After Left, the position must be back to at most 6 s past the start point, e.g. 7000 ms from
    // 1000.
    QTRY_VERIFY_WITH_TIMEOUT(player->position() <= before + 6000, testing::kWaitMs);
    QTest::keyClick(m_window.get(), Qt::Key_K);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), testing::kWaitMs);

    click(QStringLiteral("Playback speed"));
    // The speed choices appear as buttons once the menu is open.
    QTRY_VERIFY_WITH_TIMEOUT(buttonNames().contains(QStringLiteral("1.5×")), testing::kWaitMs);
    shoot(QStringLiteral("speed-menu"));
    click(QStringLiteral("1.5×"));
    QTRY_COMPARE_WITH_TIMEOUT(player->playbackRate(), 1.5, testing::kWaitMs);
}

void TstPlayerView::fullScreenAndBack()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-circular.webm"));
    QVERIFY(player);
    m_view->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_F);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->property("fullScreen").toBool(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonNames().contains(QStringLiteral("Exit full screen")),
                             testing::kWaitMs);
    // Full screen keeps the same player, which stays Ready.
    QVERIFY(player->status() == FilePlayer::Status::Ready); // the same playback goes on
    shoot(QStringLiteral("fullscreen"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_view->property("fullScreen").toBool(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(buttonNames().contains(QStringLiteral("Full screen")),
                             testing::kWaitMs);
}

// The startup hook is held on a semaphore so the slot can look at the view while the framework is
// still starting; runs counts how often the hook is called.
void TstPlayerView::mediaFrameworkStartsBesideTheWindow()
{
    // Only true if no earlier slot started GStreamer, hence this slot's place in the list.
    QVERIFY(!gst_is_initialized());
    QSemaphore gate;
    QThread *startedOn = nullptr;
    QAtomicInt runs = 0;
    videos::MediaFramework::instance().setStartup([&] {
        runs.ref();
        startedOn = QThread::currentThread();
        // Blocks the startup thread until gate.release() below.
        gate.acquire();
        gst_init(nullptr, nullptr);
    });

    QVERIFY(load(QStringLiteral("/media/demo-ball.mp4")));
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // The window goes on drawing the player's spinner while the framework starts; nothing
    // on this thread has started GStreamer meanwhile (the video output would).
    QTRY_VERIFY_WITH_TIMEOUT(startedOn != nullptr, testing::kWaitMs);
    // The hook must run off the test's thread, which drives the window.
    QVERIFY(startedOn != QThread::currentThread());
    // Gives the window time to draw while the startup is still blocked.
    QTest::qWait(200);
    QQuickItem *spinner = find(QStringLiteral("playerSpinner"));
    QVERIFY(spinner && spinner->isVisible());
    QCOMPARE(controller()->status(), FilePlayer::Status::Opening);
    QVERIFY(!gst_is_initialized());
    shoot(QStringLiteral("starting"));

    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(controller()->status(), FilePlayer::Status::Ready, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(controller()->position() > 500, testing::kWaitMs);
    QVERIFY(!spinner->isVisible());
    // A second start() after the framework is up must not call the hook again, so runs stays 1.
    videos::MediaFramework::instance().start(); // the next player finds it started
    QTest::qWait(100);
    QCOMPARE(runs.loadRelaxed(), 1);
}

// Each row either clicks buttons in order or clicks an item by object name at (30, 5); then the
// keys must still reach the player.
void TstPlayerView::keysWorkAfterAControlWasUsed_data()
{
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("item");
    QTest::newRow("speed menu") << QStringList{QStringLiteral("Playback speed"),
                                               QStringLiteral("1.5×")}
                                << QString();
    QTest::newRow("mute") << QStringList{QStringLiteral("Mute")} << QString();
    QTest::newRow("centre button") << QStringList{QStringLiteral("Pause")} << QString();
    QTest::newRow("full screen twice")
        << QStringList{QStringLiteral("Full screen"), QStringLiteral("Exit full screen")}
        << QString();
    // An empty button list means only the item is clicked.
    QTest::newRow("scrub bar") << QStringList() << QStringLiteral("scrubBar");
    QTest::newRow("picture") << QStringList() << QStringLiteral("playerPicture");
}

void TstPlayerView::keysWorkAfterAControlWasUsed()
{
    QFETCH(QStringList, buttons);
    QFETCH(QString, item);
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    for (const QString &name : buttons) {
        // Inside the 800 x 450 window, so the move lands on the view.
        QTest::mouseMove(m_window.get(), QPoint(400, 300)); // the controls show on a move
        QTRY_VERIFY2_WITH_TIMEOUT(buttonNames().contains(name),
                                  qPrintable(buttonNames().join(u',')), testing::kWaitMs);
        click(name);
    }
    if (!item.isEmpty()) {
        clickItem(item, QPointF(30, 5));
    }
    // After any control, focus must come back to the stage.
    QTRY_VERIFY_WITH_TIMEOUT(stage()->hasActiveFocus(), testing::kWaitMs);
    keysReachThePlayer(player);
}

// Tab to the speed button, Enter, Down to 1.5×, Enter: the player has the keys again at
// once, so Esc right after the choice is the page's, not the closing menu's.
void TstPlayerView::speedMenuByKeyboard()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_view->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(m_window->activeFocusItem()->property("label").toString(),
                              QStringLiteral("Playback speed"), testing::kWaitMs);
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // At most eight Down presses, stopping as soon as the focused entry reads 1.5×.
    for (int i = 0; i < 8 && m_window->activeFocusItem()->property("text").toString() !=
                                 QStringLiteral("1.5×");
         ++i) {
        QTest::keyClick(m_window.get(), Qt::Key_Down);
    }
    QCOMPARE(m_window->activeFocusItem()->property("text").toString(), QStringLiteral("1.5×"));
    QTest::keyClick(m_window.get(), Qt::Key_Return);
    // Checked without waiting: the rate is set by the time Return is handled.
    QCOMPARE(player->playbackRate(), 1.5);
    QVERIFY(stage()->hasActiveFocus()); // at once, not after a fade
    keysReachThePlayer(player);
}

void TstPlayerView::clickOnThePicturePlaysAndPauses()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), testing::kWaitMs);
    // With the controls faded out, as a desktop player: the click pauses, it does not only
    // bring the controls back.
    QTRY_VERIFY_WITH_TIMEOUT(!player->property("controlsShown").toBool(), testing::kWaitMs);
    // Away from the centre button and the control bar.
    clickItem(QStringLiteral("playerPicture"), QPointF(120, 120));
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing(), testing::kWaitMs);
    const qint64 pausedAt = player->position();
    // The wait exceeds the double click interval so the two clicks are not taken as one double
    // click; the last check shows full screen was not entered.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    clickItem(QStringLiteral("playerPicture"), QPointF(120, 120));
    QTRY_VERIFY_WITH_TIMEOUT(player->playing(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > pausedAt + 300, testing::kWaitMs);
    QVERIFY(!m_view->property("fullScreen").toBool());
}

void TstPlayerView::spaceAfterTheEndPlaysAgain()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    QTRY_VERIFY_WITH_TIMEOUT(player->duration() > 5000, testing::kWaitMs);
    m_view->forceActiveFocus();
    // One second before the end, so playback reaches the end and stops.
    player->seek(player->duration() - 1000);
    QTRY_VERIFY_WITH_TIMEOUT(!player->playing() && player->position() >= player->duration() - 100,
                             testing::kWaitMs);

    QTest::keyClick(m_window.get(), Qt::Key_Space);
    // Space at the end starts again from the beginning: past 300 ms but still in the first half.
    QTRY_VERIFY_WITH_TIMEOUT(player->playing() && player->position() > 300 &&
                                 player->position() < player->duration() / 2,
                             testing::kWaitMs);
}

void TstPlayerView::fullScreenBarKeepsItsMargins()
{
    FilePlayer *player = openReady(QStringLiteral("/media/demo-ball.mp4"));
    QVERIFY(player);
    m_view->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_F);
    QTRY_VERIFY_WITH_TIMEOUT(m_view->property("fullScreen").toBool(), testing::kWaitMs);
    QQuickItem *box = stage();
    QQuickItem *bar = find(QStringLiteral("playerControlBar"));
    QVERIFY(box && bar);
    // The screen need not be 16:9 (the test screen is 4:3): the bar still sits on its
    // bottom edge, 10 from the left and 6 from the right, 4 above the bottom.
    QTRY_COMPARE_WITH_TIMEOUT(box->size(), m_window->contentItem()->size(), testing::kWaitMs);
    // The bar's rectangle in the stage's coordinates, so the margins are measured from the stage's
    // edges.
    const QRectF barRect = bar->mapRectToItem(box, QRectF(0, 0, bar->width(), bar->height()));
    QCOMPARE(barRect.left(), 10.0);
    QCOMPARE(barRect.right(), box->width() - 6);
    QCOMPARE(barRect.bottom(), box->height() - 4);
    shoot(QStringLiteral("fullscreen-bar"));
}

// A path the server does not have must end in Failed and offer the browser fallback button.
void TstPlayerView::fallbackWhenTheFileCannotOpen()
{
    QVERIFY(load(QStringLiteral("/media/missing.webm")));
    // Uses load(), not openReady(), since this player never becomes Ready.
    QTRY_COMPARE_WITH_TIMEOUT(controller()->status(), FilePlayer::Status::Failed, testing::kWaitMs);
    QTRY_VERIFY2_WITH_TIMEOUT(buttonNames().contains(QStringLiteral("Watch in browser")),
                              qPrintable(buttonNames().join(u',')), testing::kWaitMs);
    shoot(QStringLiteral("failed"));
}

QTEST_MAIN(TstPlayerView)
#include "tst_player_view.moc"
