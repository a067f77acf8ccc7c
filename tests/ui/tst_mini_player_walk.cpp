// The mini player's walk in a real window, as a user drives it: a video plays, Esc lends it
// to the mini player, which is closed; then Upload, Choose video, and a double click on a
// folder of the file dialog. Then the hand-overs: the mini player back to the page, a
// screen pushed over the playing page and closed again, the page left and opened again
// from a list, the player closed while a page holds it. Built with the sanitizers, this is where
// heap faults of those hand-overs show; in every build each step must leave one player, drawn where
// it is said to be.
#include "api/videos_service.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "app_window.h"
#include "await.h"
#include "components/now_playing.h"
#include "devserver_process.h"
#include "media/file_player.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;

class TstMiniPlayerWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playMiniCloseThenUploadsFileDialog();
    void handOvers();
    void cleanupTestCase();

private:
    QQuickItem *find(const QString &name) const { return testing::findShown(m_window, name); }
    QString topScreen() const
    {
        QQuickItem *stack = find(QStringLiteral("navigator"));
        auto *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return top ? top->objectName() : QString();
    }
    bool shown(const QString &screen) const
    {
        return QTest::qWaitFor(
            [&] {
                QQuickItem *stack = find(QStringLiteral("navigator"));
                return topScreen() == screen && !stack->property("busy").toBool();
            },
            testing::kWaitMs);
    }
    QQuickWindow *miniWindow() const
    {
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->objectName() == QLatin1String("miniPlayer")) {
                return qobject_cast<QQuickWindow *>(window);
            }
        }
        return nullptr;
    }
    static bool playing()
    {
        FilePlayer *player = NowPlaying::instance().player();
        return player && player->playing() && player->position() > 0;
    }
    void click(QQuickWindow *window, QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(window, Qt::LeftButton, {}, testing::centreOf(item));
    }
    void playFileVideo();
    void escToMini();

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    VideoCard m_card;
};

void TstMiniPlayerWalk::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    testing::await(
        Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")));
    QVERIFY(Session::instance().signedIn());
    const VideoPage home =
        testing::await(VideosApp::instance().videos()->feed(QStringLiteral("home")));
    for (const VideoCard &card : home.items) {
        if (card.src == QLatin1String("up")) {
            m_card = card;
            break;
        }
    }
    QVERIFY(m_card.id != 0);
    QVERIFY(shown(QStringLiteral("homeShell")));
}

void TstMiniPlayerWalk::playFileVideo()
{
    Navigator::instance().openVideo(QVariant::fromValue(m_card));
    QVERIFY(shown(QStringLiteral("watchScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(playing(), testing::kWaitMs);
    QVERIFY(!NowPlaying::instance().mini());
}

void TstMiniPlayerWalk::escToMini()
{
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(shown(QStringLiteral("homeShell")));
    QTRY_VERIFY_WITH_TIMEOUT(NowPlaying::instance().mini() && miniWindow() &&
                                 miniWindow()->isVisible(),
                             testing::kWaitMs);
    QVERIFY(QTest::qWaitForWindowExposed(miniWindow()));
}

void TstMiniPlayerWalk::playMiniCloseThenUploadsFileDialog()
{
    playFileVideo();
    escToMini();
    QTRY_VERIFY_WITH_TIMEOUT(playing(), testing::kWaitMs); // the same stream, still going

    // Put over the floating buttons, the mini player leaves them clear: they step up.
    QQuickWindow *mini = miniWindow();
    const auto onScreen = [](QQuickItem *item) {
        return QRect(item->mapToGlobal(QPointF(0, 0)).toPoint(), item->size().toSize());
    };
    QQuickItem *upload = find(QStringLiteral("uploadButton"));
    QQuickItem *goLive = find(QStringLiteral("goLiveButton"));
    const QRect resting = onScreen(upload);
    mini->setPosition(resting.center() - QPoint(mini->width() / 2, mini->height() / 2));
    QTRY_COMPARE_WITH_TIMEOUT(mini->position(),
                              resting.center() - QPoint(mini->width() / 2, mini->height() / 2),
                              testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!mini->geometry().intersects(onScreen(upload)) &&
                                 !mini->geometry().intersects(onScreen(goLive)),
                             testing::kWaitMs);

    // Closed from its own button: no player is left.
    QTest::mouseMove(mini, QPoint(mini->width() / 2, mini->height() / 2)); // shows its buttons
    QQuickItem *close = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((close = testing::findShown(mini, QStringLiteral("miniPlayerClose"))),
                             testing::kWaitMs);
    click(mini, close);
    QTRY_VERIFY_WITH_TIMEOUT(!NowPlaying::instance().player() && !mini->isVisible(),
                             testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(onScreen(upload), resting, testing::kWaitMs);

    // Upload, Choose video, and into a folder by a double click.
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("holiday")));
    click(m_window, find(QStringLiteral("uploadButton")));
    QVERIFY(shown(QStringLiteral("uploadScreen")));
    QObject *picker =
        find(QStringLiteral("uploadScreen"))->findChild<QObject *>(QStringLiteral("filePicker"));
    QVERIFY(picker);
    QVERIFY(picker->setProperty("currentFolder", QUrl::fromLocalFile(folder.path())));
    click(m_window, find(QStringLiteral("chooseVideoButton")));
    QQuickItem *subfolder = nullptr;
    const auto folderRow = [&]() -> QQuickItem * {
        QList<QQuickItem *> pending{m_window->contentItem()};
        while (!pending.isEmpty()) {
            QQuickItem *item = pending.takeFirst();
            if (item->isVisible() && item->inherits("QQuickFileDialogDelegate") &&
                item->property("file").toUrl().fileName() == QLatin1String("holiday")) {
                return item;
            }
            pending.append(item->childItems());
        }
        return nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT((subfolder = folderRow()), testing::kWaitMs);
    QTest::mouseDClick(m_window, Qt::LeftButton, {}, testing::centreOf(subfolder));
    QTRY_COMPARE_WITH_TIMEOUT(picker->property("currentFolder").toUrl().fileName(),
                              QStringLiteral("holiday"), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape); // the dialog
    QTRY_VERIFY_WITH_TIMEOUT(!picker->property("visible").toBool(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape); // the upload screen
    QVERIFY(shown(QStringLiteral("homeShell")));
}

void TstMiniPlayerWalk::handOvers()
{
    // The mini player back to the page: the page takes the same player.
    playFileVideo();
    FilePlayer *player = NowPlaying::instance().player();
    escToMini();
    QCOMPARE(NowPlaying::instance().player(), player);
    click(miniWindow(),
          testing::findItem(miniWindow()->contentItem(), QStringLiteral("miniPlayerBack")));
    QVERIFY(shown(QStringLiteral("watchScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(!NowPlaying::instance().mini(), testing::kWaitMs);
    QCOMPARE(NowPlaying::instance().player(), player);

    // A screen over the playing page lends it to the mini player; closing it brings it back.
    Navigator::instance().openChannel(m_card.owner, m_card.src);
    QVERIFY(shown(QStringLiteral("channelScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(NowPlaying::instance().mini(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(shown(QStringLiteral("watchScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(!NowPlaying::instance().mini(), testing::kWaitMs);
    QCOMPARE(NowPlaying::instance().player(), player);
    QTRY_VERIFY_WITH_TIMEOUT(playing(), testing::kWaitMs);

    // Leaving the playing page lends the player to the mini player; the page of that video,
    // opened again from a list, takes it back; closing it while the page holds it.
    QObject *watch = find(QStringLiteral("watchScreen"));
    QVERIFY(QMetaObject::invokeMethod(watch, "leave"));
    QVERIFY(shown(QStringLiteral("homeShell")));
    QTRY_VERIFY_WITH_TIMEOUT(NowPlaying::instance().mini(), testing::kWaitMs);
    Navigator::instance().openVideo(QVariant::fromValue(m_card));
    QVERIFY(shown(QStringLiteral("watchScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(!NowPlaying::instance().mini(), testing::kWaitMs);
    QCOMPARE(NowPlaying::instance().player(), player);
    NowPlaying::instance().closePlayer();
    QTRY_VERIFY_WITH_TIMEOUT(!NowPlaying::instance().player(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QVERIFY(shown(QStringLiteral("homeShell")));
}

void TstMiniPlayerWalk::cleanupTestCase()
{
    NowPlaying::instance().closePlayer();
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstMiniPlayerWalk)
#include "tst_mini_player_walk.moc"
