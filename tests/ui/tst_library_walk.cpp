// A user's walk in a real window against the local suite server: Home → a channel → one
// of its videos → back → back → You (signing in from its prompt) → a playlist → back, with
// a screenshot of each page and the library loaded again when the playlist closes; then the
// account menu: the user's channel, and signing out after the question.
#include "app_window.h"
#include "devserver_process.h"
#include "store/session.h"
#include "waits.h"
#include "window_buttons.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

using namespace videos;

class TstLibraryWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void homeChannelVideoYouPlaylist();
    void cleanupTestCase();

private:
    QQuickItem *find(const QString &name) const { return testing::findShown(m_window, name); }
    QObject *controllerOf(const char *className) const
    {
        return testing::findController(m_window, className);
    }
    QString topScreen() const
    {
        QQuickItem *stack = find(QStringLiteral("navigator"));
        auto *top = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return top ? top->objectName() : QString();
    }
    // Waits for `screen` on top, slid fully in.
    bool shown(const QString &screen)
    {
        const auto say = qScopeGuard([&] {
            if (topScreen() != screen) {
                qWarning().noquote() << "on top:" << topScreen() << "instead of" << screen;
            }
        });
        return QTest::qWaitFor(
            [&] {
                QQuickItem *item = find(screen);
                QQuickItem *stack = find(QStringLiteral("navigator"));
                return topScreen() == screen && item && item->x() == 0 &&
                       !stack->property("busy").toBool();
            },
            testing::kWaitMs);
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre =
            target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    // Esc until `screen` is on top: a page that is still sliding in may not take it yet.
    bool back(const QString &screen)
    {
        for (int tries = 0; tries < 5; ++tries) {
            QTest::keyClick(m_window, Qt::Key_Escape);
            if (QTest::qWaitFor([&] { return topScreen() == screen; }, testing::kWaitMs / 5)) {
                return shown(screen);
            }
        }
        return shown(screen);
    }
    void typeText(const QString &text)
    {
        for (const QChar c : text) {
            QTest::keyClick(m_window, c.toLatin1());
        }
    }
    void screenshot(const QString &name)
    {
        // A fresh frame first: the grab shows what the window last drew.
        QSignalSpy drawn(m_window, &QQuickWindow::frameSwapped);
        m_window->update();
        QVERIFY(drawn.wait(testing::kWaitMs));
        const QString path =
            QDir::current().filePath(QStringLiteral("library_walk_%1.png").arg(name));
        QVERIFY(m_window->grabWindow().save(path));
        qInfo().noquote() << "screenshot" << path;
    }

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstLibraryWalk::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
}

void TstLibraryWalk::homeChannelVideoYouPlaylist()
{
    // Home: a channel from the first card's avatar.
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("feedGrid")) &&
                                 find(QStringLiteral("feedGrid"))->property("count").toInt() > 0,
                             testing::kWaitMs);
    screenshot(QStringLiteral("home"));
    QQuickItem *homeGrid = find(QStringLiteral("feedGrid"));
    QQuickItem *firstCard = nullptr;
    QMetaObject::invokeMethod(homeGrid, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, firstCard),
                              Q_ARG(int, 0));
    QVERIFY(firstCard);
    // As a tap on its avatar does.
    QMetaObject::invokeMethod(homeGrid->parentItem(), "channelOpened",
                              Q_ARG(QString, firstCard->property("owner").toString()),
                              Q_ARG(QString, firstCard->property("src").toString()));
    QVERIFY(shown(QStringLiteral("channelScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("channelTitle")), testing::kWaitMs);
    // Its banner and avatar are decoded to cover the boxes they are drawn in: sharp, and no
    // larger (one side as drawn, the other cropped).
    for (const QString &name : {QStringLiteral("banner"), QStringLiteral("avatar")}) {
        QQuickItem *picture = nullptr;
        QTRY_VERIFY2_WITH_TIMEOUT((picture = testing::findItem(m_window->contentItem(), name)) &&
                                      picture->property("status").toInt() == 1 /* Image.Ready */,
                                  qPrintable(name), testing::kWaitMs);
        const QSizeF box(std::ceil(picture->width()), std::ceil(picture->height()));
        const QSizeF decoded(picture->implicitWidth(), picture->implicitHeight());
        QVERIFY2(decoded.width() >= box.width() - 1 && decoded.height() >= box.height() - 1 &&
                     (decoded.width() <= box.width() + 1 || decoded.height() <= box.height() + 1),
                 qPrintable(QStringLiteral("%1: %2 x %3 decoded for %4 x %5")
                                .arg(name)
                                .arg(decoded.width())
                                .arg(decoded.height())
                                .arg(box.width())
                                .arg(box.height())));
    }
    screenshot(QStringLiteral("channel"));

    // One of the channel's videos, then back to the channel and back Home.
    QQuickItem *channelGrid = find(QStringLiteral("videoGrid"));
    QVERIFY(channelGrid);
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("channelScreen")) &&
                                 channelGrid->property("visible").toBool(),
                             testing::kWaitMs);
    channelGrid->forceActiveFocus();
    QTest::keyClick(m_window, Qt::Key_Return); // the grid's current card, as on Home
    QVERIFY(shown(QStringLiteral("watchScreen")));
    screenshot(QStringLiteral("video"));
    QVERIFY(back(QStringLiteral("channelScreen")));
    QVERIFY(back(QStringLiteral("homeShell")));

    // You: the library, then a playlist and back; the library loads again.
    QObject *shell = controllerOf("::HomeShell");
    QObject *library = controllerOf("::LibraryScreen");
    QVERIFY(shell && library);
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 4));
    // Signed out, the tab asks to sign in; the user does, and the library loads.
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("librarySignIn")), testing::kWaitMs);
    screenshot(QStringLiteral("you_signed_out"));
    click(find(QStringLiteral("librarySignIn")));
    QVERIFY(shown(QStringLiteral("loginScreen")));
    find(QStringLiteral("usernameField"))->forceActiveFocus();
    typeText(QStringLiteral("demo"));
    find(QStringLiteral("passwordField"))->forceActiveFocus();
    typeText(QStringLiteral("demo-password"));
    QTest::keyClick(m_window, Qt::Key_Return);
    QVERIFY(shown(QStringLiteral("homeShell")));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().signedIn(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(library->property("playlistsLoaded").toBool() &&
                                 !library->property("loading").toBool(),
                             testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("libraryHeader")), testing::kWaitMs);
    screenshot(QStringLiteral("you"));
    QQuickItem *tile = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(
        (tile =
             [this] {
                 QList<QQuickItem *> pending{m_window->contentItem()};
                 while (!pending.isEmpty()) {
                     QQuickItem *next = pending.takeFirst();
                     if (next->objectName().startsWith(QLatin1String("playlistTile_")) &&
                         next->isVisible()) {
                         return next;
                     }
                     pending.append(next->childItems());
                 }
                 return static_cast<QQuickItem *>(nullptr);
             }()),
        testing::kWaitMs);
    QQuickItem *page = find(QStringLiteral("libraryPage"));
    QVERIFY(page);
    // Scrolled to the tile, as a user would, then tapped.
    page->setProperty(
        "contentY",
        tile->mapToItem(page->property("contentItem").value<QQuickItem *>(), QPointF(0, 0)).y() -
            100);
    click(tile);
    QVERIFY(shown(QStringLiteral("playlistScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("playlistSize")), testing::kWaitMs);
    screenshot(QStringLiteral("playlist"));

    QSignalSpy loading(library, SIGNAL(loadingChanged()));
    QVERIFY(back(QStringLiteral("homeShell")));
    QTRY_VERIFY_WITH_TIMEOUT(loading.size() >= 2, testing::kWaitMs); // a load ran and ended
    QVERIFY(!library->property("loading").toBool());

    // The account menu in the app bar: the user's channel, then signing out after the question.
    QQuickItem *account = find(QStringLiteral("accountButton"));
    QVERIFY(account);
    click(account);
    QObject *menu = account->findChild<QObject *>(QStringLiteral("accountMenu"));
    QVERIFY(menu);
    QTRY_VERIFY_WITH_TIMEOUT(menu->property("opened").toBool(), testing::kWaitMs);
    QCOMPARE(find(QStringLiteral("accountName"))->property("text").toString(),
             Session::instance().username());
    screenshot(QStringLiteral("account_menu"));
    click(find(QStringLiteral("yourChannelItem")));
    QVERIFY(shown(QStringLiteral("channelScreen")));
    QVERIFY(back(QStringLiteral("homeShell")));
    click(account);
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("signOutItem")), testing::kWaitMs);
    click(find(QStringLiteral("signOutItem")));
    QTRY_VERIFY_WITH_TIMEOUT(find(QStringLiteral("confirmButton")), testing::kWaitMs);
    QVERIFY(Session::instance().signedIn()); // asked first
    click(find(QStringLiteral("confirmButton")));
    QTRY_VERIFY_WITH_TIMEOUT(!Session::instance().signedIn(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!account->isVisible(), testing::kWaitMs);
}

void TstLibraryWalk::cleanupTestCase()
{
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstLibraryWalk)
#include "tst_library_walk.moc"
