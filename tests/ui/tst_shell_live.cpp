// The home shell against the local suite server, in a real window (offscreen): the grid
// fills, tabs switch, and language, theme and width change the open screen in place.
// Screenshots of each state are saved beside the test program.
#include "api/api.h"
#include "app/look.h"
#include "app/run_videos_app.h"
#include "app/videos_app.h"
#include "devserver_process.h"
#include "i18n/i18n.h"
#include "waits.h"
#include "window_buttons.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;

// One window and engine serve every slot, and QtTest runs the slots in the order they are
// declared, so each test starts from the state the one before it left. The tab, language, theme
// and width tests each put back what they changed so that this holds.
class TstShellLive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void homeGridFills();
    void switchingTabsKeepsEachList();
    void languageAndThemeChangeInPlace();
    void narrowWindowUsesTheBottomBar();
    void selectedTabAndMarkFollowTheLook_data();
    void selectedTabAndMarkFollowTheLook();
    void cleanupTestCase();

private:
    // findChild searches the window's QObject children by objectName and returns the first match,
    // or nullptr when none exists yet.
    QQuickItem *item(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    // The tests take the first feedGrid as the home list and the second as the Trending list, so
    // they depend on the order findChildren returns.
    QList<QQuickItem *> grids() const
    {
        return m_window->findChildren<QQuickItem *>(QStringLiteral("feedGrid"));
    }
    void shoot(const QString &name);

    // Started in initTestCase. Its base URL reaches the app through the environment, not through a
    // call.
    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

// The order matters. The server has to run and VIDEOS_SERVER_URL has to be set before
// runVideosApp, or the base URL check at the end would not see the server's address. A failed
// QVERIFY here skips every test.
void TstShellLive::initTestCase()
{
    QVERIFY(m_server.start());
    qputenv("VIDEOS_SERVER_URL", m_server.baseUrl().toUtf8());
    installLook();
    m_engine = new QQmlEngine;
    m_window = new QQuickWindow;
    // 1280 is wide enough for the navigation rail, which narrowWindowUsesTheBottomBar checks for
    // first.
    m_window->resize(1280, 720);
    QVERIFY(runVideosApp(*m_engine, *m_window));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    // The shell is created after the window is exposed, so the test polls for it instead of
    // checking once.
    QTRY_VERIFY_WITH_TIMEOUT(item("homeShell"), testing::kWaitMs);
    QCOMPARE(VideosApp::instance().api()->baseUrl(), m_server.baseUrl());
}

// Saves shell-<name>.png in the test program's directory. A null grab or a failed save fails the
// calling test.
void TstShellLive::shoot(const QString &name)
{
    QTest::qWait(300); // thumbnails and the theme animation
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/shell-%1.png").arg(name)));
}

void TstShellLive::homeGridFills()
{
    // The grid and the chips fill from the server's replies, so both counts are polled. The
    // thresholds are minimums the suite server's listing has to meet.
    QTRY_VERIFY_WITH_TIMEOUT(!grids().isEmpty() && grids().first()->property("count").toInt() >= 12,
                             testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(item("categoryChips") &&
                                 item("categoryChips")->property("count").toInt() > 8,
                             testing::kWaitMs);
    QCOMPARE(item("appTitle")->property("text").toString(), QStringLiteral("Videos · Home"));
    shoot(QStringLiteral("home-dark-en"));
}

void TstShellLive::switchingTabsKeepsEachList()
{
    // select on the shell's controller is called by name with an index. Index 1 is Trending and
    // index 0 is Home, as the titles checked after each call show.
    QObject *shell = item("homeShell")->property("controller").value<QObject *>();
    QVERIFY(shell);
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 1));
    QTRY_COMPARE_WITH_TIMEOUT(item("appTitle")->property("text").toString(),
                              QStringLiteral("Videos · Trending"), testing::kWaitMs);
    // Two grids at once means Trending's list was added while Home's stayed alive.
    QTRY_VERIFY_WITH_TIMEOUT(grids().size() >= 2 && grids().at(1)->property("count").toInt() > 0,
                             testing::kWaitMs);
    const int homeCount = grids().first()->property("count").toInt();
    QMetaObject::invokeMethod(shell, "select", Q_ARG(int, 0));
    // Compared straight away, with no wait. A reload after switching back would show a different
    // count at this point.
    QCOMPARE(grids().first()->property("count").toInt(), homeCount); // kept, not reloaded
}

void TstShellLive::languageAndThemeChangeInPlace()
{
    QQuickItem *shell = item("homeShell");
    // Only the title is checked to confirm the language change.
    I18n::instance().setLang(QStringLiteral("hi"));
    QTRY_COMPARE_WITH_TIMEOUT(item("appTitle")->property("text").toString(),
                              QStringLiteral("वीडियो · होम"), testing::kWaitMs);
    VideosApp::instance().toggleTheme();
    shoot(QStringLiteral("home-light-hi"));
    // The same pointer shows the shell was not rebuilt by the language or theme change.
    QCOMPARE(item("homeShell"), shell); // the same screen, re-translated and re-styled
    // The second toggleTheme undoes the first, so the next tests see the theme they started with.
    I18n::instance().setLang(QStringLiteral("en"));
    VideosApp::instance().toggleTheme();
    QTRY_COMPARE_WITH_TIMEOUT(item("appTitle")->property("text").toString(),
                              QStringLiteral("Videos · Home"), testing::kWaitMs);
}

void TstShellLive::narrowWindowUsesTheBottomBar()
{
    QVERIFY(item("navigationRail")->isVisible());
    // The layout switches between 799 and 800 pixels: 799 shows the bottom bar and hides the rail,
    // and 800 brings the rail back.
    m_window->resize(799, 720);
    QTRY_VERIFY_WITH_TIMEOUT(item("bottomBar")->isVisible(), testing::kWaitMs);
    QVERIFY(!item("navigationRail")->isVisible());
    // In the narrow layout the title drops the " · Home" part.
    QCOMPARE(item("appTitle")->property("text").toString(), QStringLiteral("Videos"));
    shoot(QStringLiteral("home-narrow"));
    m_window->resize(800, 720);
    QTRY_VERIFY_WITH_TIMEOUT(item("navigationRail")->isVisible(), testing::kWaitMs);
}

void TstShellLive::selectedTabAndMarkFollowTheLook_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<double>("indicator");
    // Expected alpha of the selected pill: 0.18 beside the rail at 1280, 0.20 on the bottom bar at
    // 799.
    QTest::newRow("rail") << 1280 << 0.18;
    QTest::newRow("bottom bar") << 799 << 0.20;
}

// The selected destination: its pill in the accent at the look's opacity for the rail or
// the bar, its label extra bold; the application mark glows in the accent.
void TstShellLive::selectedTabAndMarkFollowTheLook()
{
    QFETCH(int, width);
    QFETCH(double, indicator);
    m_window->resize(width, 720);
    // Uses the same 800-pixel cut-off to decide which bar must be showing before the check goes
    // on.
    QTRY_VERIFY_WITH_TIMEOUT(item(width >= 800 ? "navigationRail" : "bottomBar")->isVisible(),
                             testing::kWaitMs);

    QList<QQuickItem *> marked;
    for (QQuickItem *pill :
         testing::allShown(m_window->contentItem(), QStringLiteral("destinationIndicator"))) {
        // Unselected indicators are fully transparent, so exactly one pill with alpha above zero
        // means exactly one destination is selected.
        if (pill->property("color").value<QColor>().alpha() > 0) {
            marked.append(pill);
        }
    }
    QCOMPARE(marked.size(), 1);
    const QColor pill = marked.first()->property("color").value<QColor>();
    // Allows 0.01 of rounding in the alpha. On failure the message gives the actual alpha.
    QVERIFY2(qAbs(pill.alphaF() - indicator) < 0.01, qPrintable(QString::number(pill.alphaF())));
    QQuickItem *label = nullptr;
    // Finds the label among the pill's siblings under the same parent. If more than one matches,
    // the last one wins.
    for (QQuickItem *sibling : marked.first()->parentItem()->childItems()) {
        if (sibling->objectName() == QLatin1String("destinationLabel")) {
            label = sibling;
        }
    }
    QVERIFY(label);
    QCOMPARE(label->property("font").value<QFont>().weight(), QFont::ExtraBold);

    QQuickItem *mark = item("appMark");
    QVERIFY(mark);
    bool glows = false;
    // The mark glows when any child has a positive blur and a colour that is not transparent.
    for (QQuickItem *child : mark->childItems()) {
        glows = glows || (child->property("blur").toReal() > 0 &&
                          child->property("color").value<QColor>().alpha() > 0);
    }
    QVERIFY(glows);
    shoot(QStringLiteral("selected-%1").arg(width));
    // Each data row resizes from 1280, and this restores it for the next row and the later tests.
    m_window->resize(1280, 720);
}

void TstShellLive::cleanupTestCase()
{
    // The window is deleted before the engine its items came from.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstShellLive)
#include "tst_shell_live.moc"
