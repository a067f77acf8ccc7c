// The creator screens in a real window against the local suite server, as a user drives
// them: the studio with its numbers, chart, CSV copy and empty and failed states, and the
// go-live screen from its hint to the stream's watch page. Screenshots of each state are
// saved beside the test program.
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "creator/go_live_screen.h"
#include "creator/studio_screen.h"
#include "creator/upload_screen.h"
#include "creator/views_chart.h"
#include "devserver_process.h"
#include "store/session.h"
#include "waits.h"
#include "watch/watch_screen.h"
#include "window_buttons.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;
using testing::PlainClient;

// One window against the suite server serves every test. Each test signs in as the user it needs,
// and cleanup clears injected faults and pops back to the root page.
class TstCreatorView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void studioShowsTheChannel();
    void studioEmptyAndFailed();
    void goLiveStartsTheStream();
    void uploadPublishesALink();
    void cleanupTestCase();

private:
    QQuickItem *stack() const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    QQuickItem *topScreen() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    int depth() const { return stack()->property("depth").toInt(); }
    // The shown screen's items of that name, through the visual tree (rows made by a
    // Repeater are not the screen's QObject children).
    QList<QQuickItem *> items(const QString &name) const
    {
        // Breadth first from the top page with no visibility filter, so hidden items are found
        // too; it needs a page on top, which item() checks before calling.
        QList<QQuickItem *> found;
        QList<QQuickItem *> pending{topScreen()};
        while (!pending.isEmpty()) {
            QQuickItem *next = pending.takeFirst();
            if (next->objectName() == name) {
                found << next;
            }
            pending << next->childItems();
        }
        return found;
    }
    QQuickItem *item(const QString &name) const
    {
        // The first match in breadth-first order; null when no page is on top or nothing has that
        // name.
        const QList<QQuickItem *> found = topScreen() ? items(name) : QList<QQuickItem *>();
        return found.isEmpty() ? nullptr : found.first();
    }
    // Pushes a screen and waits until it is on top and has stopped moving.
    QQuickItem *open(const QString &screen);
    // Searches the top page's QObject children recursively for the first object of that type; null
    // when no page is on top.
    template <typename Controller> Controller *controller() const
    {
        return topScreen() ? topScreen()->findChild<Controller *>() : nullptr;
    }
    void signIn(const QString &user);
    void setFaults(const QString &faults);
    void shoot(const QString &name);

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

void TstCreatorView::initTestCase()
{
    QVERIFY(m_server.start());
    // The account without uploads has accepted the platform's rules, so signing in as it
    // opens nothing over the screens under test.
    PlainClient other(m_server.baseUrl());
    QCOMPARE(other.signIn(QStringLiteral("other"), QStringLiteral("demo-password")), 200);
    QCOMPARE(other
                 .postJson(QStringLiteral("/legal/api/accept"),
                           Json{{"kind", "platform"}, {"lang", "en"}})
                 .status,
             200);
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(stack(), testing::kWaitMs);
}

void TstCreatorView::cleanup()
{
    // Faults are cleared first, so a 503 set by a failed test does not reach the next one.
    setFaults(QString());
    while (depth() > 1) {
        const int before = depth();
        Navigator::instance().close(topScreen()->property("requestId").toInt());
        QTRY_COMPARE_WITH_TIMEOUT(depth(), before - 1, testing::kWaitMs);
    }
}

void TstCreatorView::cleanupTestCase()
{
    delete m_window;
    delete m_engine;
}

void TstCreatorView::signIn(const QString &user)
{
    // Nothing happens when that user is already signed in; otherwise the current session is logged
    // out, with the result ignored, and the user signs in with the shared password.
    if (Session::instance().username() != user) {
        testing::await(Session::instance().logout());
        QVERIFY(
            testing::await(Session::instance().login(user, QStringLiteral("demo-password"))).ok);
    }
}

void TstCreatorView::setFaults(const QString &faults)
{
    // A fresh client posts the fault string to the server's admin endpoint; an empty string clears
    // the faults, "status=503" makes requests fail.
    PlainClient client(m_server.baseUrl());
    QCOMPARE(
        client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", faults.toStdString()}})
            .status,
        200);
}

QQuickItem *TstCreatorView::open(const QString &screen)
{
    const int before = depth();
    Navigator::instance().push(screen);
    // Null unless the stack grows by exactly one page and stops moving within kWaitMs.
    if (!QTest::qWaitFor(
            [&] { return depth() == before + 1 && !stack()->property("busy").toBool(); },
            testing::kWaitMs)) {
        return nullptr;
    }
    return topScreen();
}

void TstCreatorView::shoot(const QString &name)
{
    // A fixed pause so images and the look settle before the grab, saved as creator-<name>.png
    // beside the test program.
    QTest::qWait(300); // images and the look settle
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/creator-%1.png").arg(name)));
}

void TstCreatorView::studioShowsTheChannel()
{
    signIn(QStringLiteral("demo"));
    QVERIFY(open(QStringLiteral("creator/StudioScreen.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(controller<StudioScreen>() &&
                                 controller<StudioScreen>()->view() == StudioScreen::View::Page,
                             testing::kWaitMs);
    StudioScreen *studio = controller<StudioScreen>();
    // One row per video the controller holds, waited for because rows are made as the list
    // arrives.
    QTRY_COMPARE_WITH_TIMEOUT(items(QStringLiteral("studioVideoRow")).size(),
                              int(studio->videos().size()), testing::kWaitMs);
    QVERIFY(!studio->videos().isEmpty());
    // The studio shows exactly five statistic values.
    QCOMPARE(items(QStringLiteral("statValue")).size(), 5);

    auto *chart = qobject_cast<ViewsChart *>(item(QStringLiteral("viewsChart")));
    QVERIFY(chart);
    // Thirty bars, the chart spanning more than 300 pixels at the chart's fixed row height.
    QCOMPARE(chart->bars().size(), 30);
    QVERIFY(chart->width() > 300);
    QCOMPARE(chart->height(), ViewsChart::kRowHeight);
    // Hovering the last bar names its day and count.
    const QRectF last = chart->barRect(29);
    QTest::mouseMove(m_window, chart->mapToScene(last.center()).toPoint());
    QTRY_COMPARE_WITH_TIMEOUT(chart->hoveredIndex(), 29, testing::kWaitMs);
    const QVariantMap bar = chart->bars().last().toMap();
    // The hover text is the bar's day, a colon and space, then the bar's text, taken from the last
    // bar's map.
    QCOMPARE(chart->hoveredText(),
             bar.value("day").toString() + ": " + bar.value("text").toString());
    shoot(QStringLiteral("studio"));

    // The clipboard is cleared first, so CSV left by an earlier run cannot satisfy the check.
    QGuiApplication::clipboard()->clear();
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Copy CSV")));
    // The copy starts with a header of eight column names and a newline.
    QTRY_VERIFY_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text().startsWith(
            QStringLiteral("Title,Category,Visibility,Views,Likes,Comments,Duration,Created\n")),
        testing::kWaitMs);

    // A row opens its video; back comes to the studio.
    QQuickItem *row = items(QStringLiteral("studioVideoRow")).first();
    QTest::mouseClick(m_window, Qt::LeftButton, {},
                      row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint());
    QTRY_VERIFY_WITH_TIMEOUT(controller<WatchScreen>(), testing::kWaitMs);
    // Esc is sent only once the stack is idle, since a moving stack takes no input.
    QTRY_VERIFY_WITH_TIMEOUT(!stack()->property("busy").toBool(), testing::kWaitMs);
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(controller<StudioScreen>(), testing::kWaitMs);
}

void TstCreatorView::studioEmptyAndFailed()
{
    signIn(QStringLiteral("other")); // has uploaded nothing
    QVERIFY(open(QStringLiteral("creator/StudioScreen.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(controller<StudioScreen>() &&
                                 controller<StudioScreen>()->view() == StudioScreen::View::Page,
                             testing::kWaitMs);
    QVERIFY(controller<StudioScreen>()->videos().isEmpty());
    // item() does not filter on visibility, so the comments panel is found while hidden.
    QVERIFY(!item(QStringLiteral("recentComments"))->isVisible());
    shoot(QStringLiteral("studio-empty"));
    QTest::keyClick(m_window, Qt::Key_Escape);
    QTRY_COMPARE_WITH_TIMEOUT(depth(), 1, testing::kWaitMs);

    // With every request failing, the studio opens into its error view.
    setFaults(QStringLiteral("status=503"));
    QVERIFY(open(QStringLiteral("creator/StudioScreen.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(controller<StudioScreen>() &&
                                 controller<StudioScreen>()->view() == StudioScreen::View::Error,
                             testing::kWaitMs);
    QQuickItem *error = item(QStringLiteral("studioError"));
    QVERIFY(error && error->isVisible());
    QVERIFY(!controller<StudioScreen>()->error().isEmpty());
    shoot(QStringLiteral("studio-error"));
}

void TstCreatorView::goLiveStartsTheStream()
{
    signIn(QStringLiteral("demo"));
    QVERIFY(open(QStringLiteral("creator/GoLiveScreen.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("modeHint")) &&
                                 item(QStringLiteral("modeHint"))->isVisible(),
                             testing::kWaitMs);
    QVERIFY(item(QStringLiteral("modeHintText"))
                ->property("text")
                .toString()
                .startsWith(QStringLiteral("ℹ Peer-to-peer mode")));
    QQuickItem *field = item(QStringLiteral("streamTitleField"));
    // The title field holds focus once the screen has opened.
    QTRY_VERIFY_WITH_TIMEOUT(field->hasActiveFocus(), testing::kWaitMs);

    // Start with no title: the form says what is missing.
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Start streaming")));
    QQuickItem *error = item(QStringLiteral("goLiveError"));
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), testing::kWaitMs);
    // Starting with an empty title leaves the screen open and shows this message.
    QCOMPARE(error->property("text").toString(), QStringLiteral("Give your stream a title."));
    shoot(QStringLiteral("go-live-error"));

    // Key clicks go to whichever item has focus, so focus is put back on the field before typing.
    field->forceActiveFocus();
    // The title is plain ASCII, so toLatin1 gives each character's key.
    for (const QChar c : QStringLiteral("Evening satsang")) {
        QTest::keyClick(m_window, c.toLatin1());
    }
    QCOMPARE(controller<GoLiveScreen>()->title(), QStringLiteral("Evening satsang"));
    shoot(QStringLiteral("go-live"));
    const int before = depth();
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Start streaming")));
    // The watch page must show a card with the typed title.
    QTRY_VERIFY_WITH_TIMEOUT(controller<WatchScreen>() && controller<WatchScreen>()->card().title ==
                                                              QStringLiteral("Evening satsang"),
                             testing::kWaitMs);
    QCOMPARE(depth(), before); // the watch page took the go-live screen's place
    // The page on top carries goLive set, and the stream then has to report itself live.
    QCOMPARE(topScreen()->property("goLive").toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(controller<WatchScreen>()->isLive(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!stack()->property("busy").toBool(), testing::kWaitMs);
    shoot(QStringLiteral("go-live-watch"));
}

void TstCreatorView::uploadPublishesALink()
{
    signIn(QStringLiteral("demo"));
    QVERIFY(open(QStringLiteral("creator/UploadScreen.qml")));
    QTRY_VERIFY_WITH_TIMEOUT(controller<UploadScreen>() &&
                                 controller<UploadScreen>()->categories().size() > 1,
                             testing::kWaitMs); // the server's categories are in
    // Before switching to a link, the screen offers choosing a video file.
    QVERIFY(item(QStringLiteral("chooseVideoButton"))->isVisible());
    shoot(QStringLiteral("upload"));

    // Switches the form to a link; on failure the shown button names are printed, separated by
    // '|'.
    QVERIFY2(testing::clickButton(m_window, QStringLiteral("Paste a link")),
             qPrintable(testing::shownButtonNames(m_window).join(QLatin1Char('|'))));
    QTRY_VERIFY_WITH_TIMEOUT(item(QStringLiteral("linkField"))->isVisible(), testing::kWaitMs);
    QVERIFY(!item(QStringLiteral("chooseVideoButton"))->isVisible());
    QQuickItem *scroller = item(QStringLiteral("uploadScroller"));
    // Scrolls so the bottom of the content is in view: contentHeight 1500 and height 800 give
    // contentY 700. Publish must be on screen, since clickButton clicks at its centre in window
    // coordinates.
    const auto toTheEnd = [scroller] {
        scroller->setProperty("contentY",
                              scroller->property("contentHeight").toReal() - scroller->height());
    };
    toTheEnd();
    // Publishing with no link leaves the screen open with an error line.
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Publish")));
    QQuickItem *error = item(QStringLiteral("errorLine"));
    QTRY_VERIFY_WITH_TIMEOUT(error->isVisible(), testing::kWaitMs);
    QCOMPARE(error->property("text").toString(),
             QStringLiteral("Paste a YouTube, Vimeo or video link."));
    shoot(QStringLiteral("upload-error"));

    // Back to the top before filling in the form; the fields are focused with forceActiveFocus
    // rather than clicked.
    scroller->setProperty("contentY", 0);
    const auto type = [this](const QString &field, const QString &text) {
        item(field)->forceActiveFocus();
        for (const QChar c : text) {
            QTest::keyClick(m_window, c.toLatin1());
        }
    };
    type(QStringLiteral("linkField"), QStringLiteral("https://youtu.be/abc"));
    type(QStringLiteral("titleField"), QStringLiteral("A link to keep"));
    // The controller's link follows what was typed in the field.
    QCOMPARE(controller<UploadScreen>()->link(), QStringLiteral("https://youtu.be/abc"));
    shoot(QStringLiteral("upload-link"));
    // Scrolled to the end again so Publish is in view for the click.
    toTheEnd();
    const int before = depth();
    QVERIFY(testing::clickButton(m_window, QStringLiteral("Publish")));
    QTRY_VERIFY_WITH_TIMEOUT(controller<WatchScreen>() && controller<WatchScreen>()->card().title ==
                                                              QStringLiteral("A link to keep"),
                             testing::kWaitMs);
    QCOMPARE(depth(), before); // the watch page took the upload screen's place
    // The stack must be idle before the screenshot of the watch page.
    QTRY_VERIFY_WITH_TIMEOUT(!stack()->property("busy").toBool(), testing::kWaitMs);
    shoot(QStringLiteral("upload-watch"));
}

QTEST_MAIN(TstCreatorView)
#include "tst_creator_view.moc"
