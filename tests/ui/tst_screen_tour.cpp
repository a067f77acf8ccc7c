// Every screen of the app, opened as a user opens it against the local suite server, in
// English, Hindi and Tamil, at 1600 and 900 px: each must load without a QML error or
// warning, and its title is the title bar's own (19 px, spacing 1.2). Screenshots of every
// stop are saved beside the test program (tour-<language>-<width>-<screen>.png).
#include "app/navigator.h"
#include "app_window.h"
#include "await.h"
#include "devserver_process.h"
#include "i18n/i18n.h"
#include "store/session.h"
#include "waits.h"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <functional>

using namespace videos;

namespace {

// QML problems gathered by watchQmlMessages since visit last cleared them.
QStringList qmlProblems;
// The handler that was in place before watchQmlMessages; every message is passed on to it so the
// log still gets it, and cleanupTestCase puts it back.
QtMessageHandler previousHandler = nullptr;

// QML errors and warnings (a failed binding, an unknown property, a missing file) reach
// the log only; here they fail the screen that caused them.
void watchQmlMessages(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // A message counts as coming from QML when its category is qml or js, or when its text names a
    // .qml location.
    const bool fromQml = qstrcmp(context.category, "qml") == 0 ||
                         qstrcmp(context.category, "js") == 0 ||
                         text.contains(QLatin1String(".qml:"));
    // Debug and info messages are ignored; warnings and worse from QML are kept.
    if (type != QtDebugMsg && type != QtInfoMsg && fromQml) {
        qmlProblems.append(text);
    }
    previousHandler(type, context, text);
}

struct Stop
{
    const char *name;
    std::function<void()> open; // pushes one screen, or shows a tab of the shell
    // False for tabs of the shell: they change no stack depth, so visit neither checks their title
    // nor closes them.
    bool pushes = true;
    bool titled = true; // its title bar shows a title (the search page shows its field)
};

} // namespace

class TstScreenTour : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void everyScreenOpensCleanly_data();
    void everyScreenOpensCleanly();
    void cleanupTestCase();

private:
    // The page stack, found by its objectName on each call.
    QQuickItem *stack() const
    {
        return m_window->findChild<QQuickItem *>(QStringLiteral("navigator"));
    }
    int depth() const { return stack()->property("depth").toInt(); }
    QQuickItem *topScreen() const { return stack()->property("currentItem").value<QQuickItem *>(); }
    // The stack is settled when no push or pop transition is running.
    bool settled() const { return !stack()->property("busy").toBool(); }
    QObject *shell() const;
    QVariant firstCard() const;
    void visit(const Stop &stop, const QString &prefix);
    void checkTitle(QQuickItem *page, const char *name);
    void shoot(const QString &name);
    void closeTop();

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

// The server and window start first, then the session must be ready and the stack must show a
// screen before logging in as demo.
void TstScreenTour::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1600, 1000), m_engine, m_window));
    QTRY_VERIFY_WITH_TIMEOUT(Session::instance().ready(), testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(stack() && topScreen(), testing::kWaitMs);
    QVERIFY(testing::await(
                Session::instance().login(QStringLiteral("demo"), QStringLiteral("demo-password")))
                .ok);
    // Installed last, so messages from startup and login are not counted against any screen.
    previousHandler = qInstallMessageHandler(watchQmlMessages);
}

void TstScreenTour::cleanupTestCase()
{
    // The handler is put back before the window is deleted, and the language is reset to English.
    qInstallMessageHandler(previousHandler);
    I18n::instance().setLang(QStringLiteral("en"));
    delete m_window;
    delete m_engine;
}

QObject *TstScreenTour::shell() const
{
    auto *home = m_window->findChild<QQuickItem *>(QStringLiteral("homeShell"));
    // The shell's controller, or null while the home shell item does not exist yet; callers poll
    // it.
    return home ? home->property("controller").value<QObject *>() : nullptr;
}

// The first card of the home feed, as the feed hands it to the watch page.
QVariant TstScreenTour::firstCard() const
{
    auto *grid = m_window->findChild<QQuickItem *>(QStringLiteral("feedGrid"));
    QObject *model = grid ? grid->property("model").value<QObject *>() : nullptr;
    QVariant card;
    if (model) {
        // Calls cardAt(0) on the feed grid's model; the card stays null when there is no grid or
        // model yet, and the test polls until it is not.
        QMetaObject::invokeMethod(model, "cardAt", Q_RETURN_ARG(QVariant, card), Q_ARG(int, 0));
    }
    return card;
}

void TstScreenTour::everyScreenOpensCleanly_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("width");
    // Six rows, three languages by two widths, named like "hi-900".
    for (const char *lang : {"en", "hi", "ta"}) {
        for (int width : {1600, 900}) {
            QTest::addRow("%s-%d", lang, width) << QString::fromLatin1(lang) << width;
        }
    }
}

void TstScreenTour::everyScreenOpensCleanly()
{
    QFETCH(QString, lang);
    QFETCH(int, width);
    I18n::instance().setLang(lang);
    // Only the width changes per row; the height stays 1000.
    m_window->resize(width, 1000);
    QTRY_VERIFY_WITH_TIMEOUT(shell(), testing::kWaitMs);
    // The watch stop needs a real card from the feed, so the feed must have loaded first.
    QTRY_VERIFY_WITH_TIMEOUT(!firstCard().isNull(), testing::kWaitMs);
    const QVariant card = firstCard();

    // Returns a closure that pushes later; the properties are captured by value so each stop keeps
    // its own.
    const auto push = [](const char *screen, const QVariantMap &properties = {}) {
        return [=] { Navigator::instance().push(QString::fromLatin1(screen), properties); };
    };
    // Returns a closure that selects a shell tab by index, looking the shell up again when it
    // runs.
    const auto tab = [this](int index) {
        return [=, this] { QMetaObject::invokeMethod(shell(), "select", Q_ARG(int, index)); };
    };
    QObject *library = m_window->findChild<QQuickItem *>(QStringLiteral("libraryTab"))
                           ->property("controller")
                           .value<QObject *>();
    QVERIFY(library);
    // The playlist stop opens playlist 0, so the library's playlists must be loaded before the
    // tour starts.
    QTRY_VERIFY_WITH_TIMEOUT(library->property("playlistsLoaded").toBool(), testing::kWaitMs);
    // Tour order: the home and library tabs first, then pushed screens, each closed again before
    // the next opens; search is pushed but not titled, and the live-now, watch-later and playlist
    // stops open through the library controller.
    const std::vector<Stop> stops{
        {"home", tab(0), false},
        {"library", tab(4), false},
        {"search",
         push("screens/SearchScreen.qml", {{QStringLiteral("query"), QStringLiteral("a")}}), true,
         false},
        {"sign-in", push("screens/LoginScreen.qml")},
        {"notifications", push("screens/NotificationsScreen.qml")},
        {"channel",
         push("screens/ChannelScreen.qml", {{QStringLiteral("owner"), QStringLiteral("demo")}})},
        {"watch", push("watch/WatchScreen.qml", {{QStringLiteral("card"), card}})},
        {"live-now", [library] { QMetaObject::invokeMethod(library, "openLiveNow"); }},
        {"watch-later",
         [library] {
             QMetaObject::invokeMethod(library, "seeAll",
                                       Q_ARG(QString, QStringLiteral("watchlater")));
         }},
        {"playlist",
         [library] { QMetaObject::invokeMethod(library, "openPlaylist", Q_ARG(int, 0)); }},
        {"family", push("family/VizarezevScreen.qml")},
        {"upload", push("creator/UploadScreen.qml")},
        {"studio", push("creator/StudioScreen.qml")},
        {"go-live", push("creator/GoLiveScreen.qml")},
        {"rules", push("legal/RulesScreen.qml", {{QStringLiteral("status"), QStringLiteral("{}")},
                                                 {QStringLiteral("platformNeeded"), true},
                                                 {QStringLiteral("socialNeeded"), true}})},
        {"help", push("link/VeskHelpPage.qml")},
        {"apps", push("link/VeskAppsPage.qml")},
    };
    // Row prefix such as "ta-1600", giving files like tour-ta-1600-watch.png.
    const QString prefix = QStringLiteral("%1-%2").arg(lang).arg(width);
    for (const Stop &stop : stops) {
        visit(stop, prefix);
        // The tour stops at the first failed screen so later stops do not open on an unsettled
        // stack.
        if (QTest::currentTestFailed()) {
            return;
        }
    }
}

void TstScreenTour::visit(const Stop &stop, const QString &prefix)
{
    // Cleared so only problems raised while this stop opens are charged to it.
    qmlProblems.clear();
    QQuickItem *page = nullptr;
    const int before = depth();
    stop.open();
    if (stop.pushes) {
        // Exactly one page must be added and its transition finished before its top screen is
        // taken.
        QTRY_VERIFY_WITH_TIMEOUT(depth() == before + 1 && settled(), testing::kWaitMs);
        page = topScreen();
    }
    // The screenshot is taken before the QML check, so a failing screen still leaves a picture.
    shoot(prefix + QLatin1Char('-') + QLatin1String(stop.name));
    QVERIFY2(qmlProblems.isEmpty(), qPrintable(QLatin1String(stop.name) + QStringLiteral(": ") +
                                               qmlProblems.join(QStringLiteral("\n"))));
    if (page && stop.titled) {
        checkTitle(page, stop.name);
    }
    // Only pushed pages are closed; tabs are left shown.
    if (page) {
        closeTop();
    }
}

// The page's title: the first shown text of its title bar that is not an icon.
void TstScreenTour::checkTitle(QQuickItem *page, const char *name)
{
    auto *bar = page->property("header").value<QQuickItem *>();
    QVERIFY2(bar, name);
    QQuickItem *title = nullptr;
    QList<QQuickItem *> pending{bar};
    // Breadth-first from the header: invisible items are skipped together with their children, and
    // the first visible Text item with non-empty text not set in the Material Icons font is taken
    // as the title.
    while (!pending.isEmpty() && !title) {
        QQuickItem *item = pending.takeFirst();
        if (!item->isVisible()) {
            continue;
        }
        const QFont font = item->property("font").value<QFont>();
        if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty() &&
            font.family() != QLatin1String("Material Icons")) {
            title = item;
        }
        pending.append(item->childItems());
    }
    QVERIFY2(title, name);
    const QFont font = title->property("font").value<QFont>();
    // The title must match the title bar's own font: 19 px with 1.2 letter spacing; the failure
    // message gives the text and the size and spacing it has.
    QVERIFY2(font.pixelSize() == 19 && qFuzzyCompare(font.letterSpacing(), 1.2),
             qPrintable(QStringLiteral("%1: \"%2\" is %3 px, spacing %4")
                            .arg(QLatin1String(name), title->property("text").toString())
                            .arg(font.pixelSize())
                            .arg(font.letterSpacing())));
}

void TstScreenTour::shoot(const QString &name)
{
    QTest::qWait(400); // thumbnails and answers: a picture to look at, not a condition
    const QImage image = m_window->grabWindow();
    QVERIFY(!image.isNull());
    // Saved beside the test program as tour-<name>.png.
    QVERIFY(image.save(QCoreApplication::applicationDirPath() +
                       QStringLiteral("/tour-%1.png").arg(name)));
}

void TstScreenTour::closeTop()
{
    const int before = depth();
    // Closes the top page through the Navigator by its requestId, then waits for one page fewer
    // and a settled stack.
    Navigator::instance().close(topScreen()->property("requestId").toInt());
    QTRY_VERIFY_WITH_TIMEOUT(depth() == before - 1 && settled(), testing::kWaitMs);
}

QTEST_MAIN(TstScreenTour)
#include "tst_screen_tour.moc"
