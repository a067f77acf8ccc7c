// The player's view on real media in a window: controls, keyboard, full screen and the
// fallback. Screenshots are saved beside the test program.
#include "app/look.h"
#include "components/file_player.h"
#include "devserver_process.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using videos::FilePlayer;

class TstPlayerView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controlsAndKeys();
    void fullScreenAndBack();
    void fallbackWhenTheFileCannotOpen();
    void cleanup();

private:
    QQuickItem *load(const QString &path);
    FilePlayer *controller() const;
    QStringList buttonNames() const;
    void click(const QString &name);
    void shoot(const QString &name);

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
};

void TstPlayerView::initTestCase()
{
    QVERIFY(m_server.start());
    videos::installLook();
    m_engine = new QQmlEngine(this);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
}

QQuickItem *TstPlayerView::load(const QString &path)
{
    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(800, 450);
    QQmlComponent component(m_engine);
    component.setData("import QtQuick\nimport Videos\nFilePlayer { }", QUrl());
    auto *view = qobject_cast<QQuickItem *>(component.beginCreate(m_engine->rootContext()));
    if (!view) {
        qWarning() << component.errors();
        return nullptr;
    }
    view->setProperty("source", QUrl(m_server.baseUrl() + path));
    view->setParentItem(m_window->contentItem());
    view->setSize(QSizeF(800, 450));
    component.completeCreate();
    m_window->show();
    m_view = view;
    return view;
}

FilePlayer *TstPlayerView::controller() const
{
    return m_view->property("controller").value<FilePlayer *>();
}

QStringList TstPlayerView::buttonNames() const { return testing::shownButtonNames(m_window.get()); }

void TstPlayerView::click(const QString &name)
{
    QVERIFY2(testing::clickButton(m_window.get(), name), qPrintable(QStringLiteral("no button named ") + name));
}

void TstPlayerView::shoot(const QString &name)
{
    QTest::qWait(300); // the controls' fade
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() + QStringLiteral("/player-%1.png").arg(name)));
}

void TstPlayerView::cleanup()
{
    delete m_view;
    m_view = nullptr;
    m_window.reset();
}

void TstPlayerView::controlsAndKeys()
{
    QVERIFY(load(QStringLiteral("/media/demo-ball.mp4")));
    FilePlayer *player = controller();
    QVERIFY(player);
    QTRY_COMPARE_WITH_TIMEOUT(player->status(), FilePlayer::Status::Ready, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() > 500, 10000);
    QVERIFY(player->playing());
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    shoot(QStringLiteral("playing"));

    m_view->forceActiveFocus();

    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(!player->playing());
    const QStringList paused = buttonNames();
    for (const QString &name : {QStringLiteral("Play"), QStringLiteral("Playback speed"),
                                QStringLiteral("Mute"), QStringLiteral("Full screen")}) {
        QVERIFY2(paused.contains(name), qPrintable(paused.join(u',')));
    }
    QVERIFY(!paused.contains(QString())); // every button has a name
    shoot(QStringLiteral("paused"));

    QTest::keyClick(m_window.get(), Qt::Key_M);
    QTRY_VERIFY(player->muted());
    QTRY_VERIFY(buttonNames().contains(QStringLiteral("Unmute")));
    QTest::keyClick(m_window.get(), Qt::Key_M);
    QTRY_COMPARE(player->volume(), 1.0);

    const qint64 before = player->position();
    QTest::keyClick(m_window.get(), Qt::Key_L);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() >= before + 9000, 5000);
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(player->position() <= before + 6000, 5000);
    QTest::keyClick(m_window.get(), Qt::Key_K);
    QTRY_VERIFY(player->playing());

    click(QStringLiteral("Playback speed"));
    QTRY_VERIFY(buttonNames().contains(QStringLiteral("1.5×")));
    shoot(QStringLiteral("speed-menu"));
    click(QStringLiteral("1.5×"));
    QTRY_COMPARE(player->playbackRate(), 1.5);
}

void TstPlayerView::fullScreenAndBack()
{
    QVERIFY(load(QStringLiteral("/media/demo-circular.webm")));
    FilePlayer *player = controller();
    QTRY_COMPARE_WITH_TIMEOUT(player->status(), FilePlayer::Status::Ready, 20000);
    m_view->forceActiveFocus();
    QTest::keyClick(m_window.get(), Qt::Key_F);
    QTRY_VERIFY(m_view->property("fullScreen").toBool());
    QTRY_VERIFY(buttonNames().contains(QStringLiteral("Exit full screen")));
    QVERIFY(player->status() == FilePlayer::Status::Ready); // the same playback goes on
    shoot(QStringLiteral("fullscreen"));
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    QTRY_VERIFY(!m_view->property("fullScreen").toBool());
    QTRY_VERIFY(buttonNames().contains(QStringLiteral("Full screen")));
}

void TstPlayerView::fallbackWhenTheFileCannotOpen()
{
    QVERIFY(load(QStringLiteral("/media/missing.webm")));
    QTRY_COMPARE_WITH_TIMEOUT(controller()->status(), FilePlayer::Status::Failed, 20000);
    QTRY_VERIFY2(buttonNames().contains(QStringLiteral("Watch in browser")), qPrintable(buttonNames().join(u',')));
    shoot(QStringLiteral("failed"));
}

QTEST_MAIN(TstPlayerView)
#include "tst_player_view.moc"
