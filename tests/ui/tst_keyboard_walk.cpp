// The app driven by the keyboard alone, against the local suite server in an offscreen
// window: Tab walks the shell in reading order with a ring on every stop, the arrow keys
// move through the grid and Enter opens a video, whose player answers its keys; Esc goes
// back, and leaves Search from its back button too.
#include "api/models.h"
#include "app_window.h"
#include "devserver_process.h"
#include "waits.h"

#include <QAbstractItemModel>
#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace videos;

class TstKeyboardWalk : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void tabWalksTheShellInReadingOrder();
    void gridToVideoAndBack();
    void escLeavesSearch_data();
    void escLeavesSearch();
    void escLeavesSignInFromItsField();
    void cleanup();
    void cleanupTestCase();

private:
    // Item that currently has active focus in the window.
    QQuickItem *focused() const { return m_window->activeFocusItem(); }
    QQuickItem *find(const char *name) const
    {
        return m_window->findChild<QQuickItem *>(QString::fromLatin1(name));
    }
    QQuickItem *videoGrid() const;
    QObject *player() const;
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, key, modifiers);
    }
    bool tabUntil(const std::function<bool(QQuickItem *)> &reached, int most = 60);

    testing::DevServerProcess m_server;
    QQmlEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
};

namespace {

// What a screen reader would call the item: its object name, or its accessible name.
QString stopName(QQuickItem *item)
{
    // A null item prints as <nothing> in failure messages.
    if (!item) {
        return QStringLiteral("<nothing>");
    }
    if (!item->objectName().isEmpty()) {
        return item->objectName();
    }
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// A focus ring shown on the item or inside it (the grid rings its current card).
bool ringShown(QQuickItem *item)
{
    // Depth-first walk (takeLast) over the item and all its descendants, looking for a visible
    // item named focusRing.
    QList<QQuickItem *> pending{item};
    while (!pending.isEmpty()) {
        QQuickItem *next = pending.takeLast();
        if (next->objectName() == QLatin1String("focusRing") && next->isVisible()) {
            return true;
        }
        pending.append(next->childItems());
    }
    return false;
}

// True when `item` is `container` or lies anywhere below it; a null item gives false.
bool inside(QQuickItem *item, QQuickItem *container)
{
    for (; item; item = item->parentItem()) {
        if (item == container) {
            return true;
        }
    }
    return false;
}

} // namespace

void TstKeyboardWalk::initTestCase()
{
    QVERIFY(m_server.start());
    QVERIFY(testing::startAppWindow(m_server.baseUrl(), QSize(1280, 800), m_engine, m_window));
    m_window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(m_window));
    // Waits for the grid, at least four cards and more than one category chip before any test
    // presses a key.
    QTRY_VERIFY_WITH_TIMEOUT(videoGrid() && videoGrid()->isVisible(), testing::kWaitMs);
    QQuickItem *view = find("feedGrid");
    QTRY_VERIFY_WITH_TIMEOUT(view->property("count").toInt() >= 4, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(find("categoryChips")->property("count").toInt() > 1,
                             testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), videoGrid(),
                              testing::kWaitMs); // the shown tab takes the keyboard at start
}

// The grid is the parent of the view named feedGrid; it is what takes focus and rings its current
// card.
QQuickItem *TstKeyboardWalk::videoGrid() const
{
    QQuickItem *view = find("feedGrid");
    return view ? view->parentItem() : nullptr;
}

// Controller of the file player view, whose playing, position and playbackRate properties the
// tests read.
QObject *TstKeyboardWalk::player() const
{
    QQuickItem *view = find("filePlayer");
    return view ? view->property("controller").value<QObject *>() : nullptr;
}

bool TstKeyboardWalk::tabUntil(const std::function<bool(QQuickItem *)> &reached, int most)
{
    // Checks before the first press, so nothing is pressed if focus is already there; gives up
    // after `most` presses.
    for (int i = 0; i < most && !reached(focused()); ++i) {
        press(Qt::Key_Tab);
    }
    return reached(focused());
}

void TstKeyboardWalk::tabWalksTheShellInReadingOrder()
{
    // Tab stops in order: header buttons, the five tabs, the All chip, each further category chip,
    // then the grid. Stops without an object name, such as tabs and chips, are matched by
    // accessible name.
    QStringList expected{QStringLiteral("goLiveButton"),
                         QStringLiteral("uploadButton"),
                         QStringLiteral("veskHelpButton"),
                         QStringLiteral("veskAppsIcon"),
                         QStringLiteral("searchButton"),
                         QStringLiteral("languageButton"),
                         QStringLiteral("themeButton"),
                         QStringLiteral("signInButton"),
                         QStringLiteral("Home"),
                         QStringLiteral("Trending"),
                         QStringLiteral("Shorts"),
                         QStringLiteral("Subscriptions"),
                         QStringLiteral("You"),
                         QStringLiteral("All")};
    // The first model entry is left out, All being listed above.
    for (const QVariant &category : find("categoryChips")->property("model").toList().mid(1)) {
        expected << category.toString();
    }
    expected << QStringLiteral("videoGrid");

    QStringList walked;
    // Stops at the grid, or after five presses more than there are expected stops, so a focus loop
    // cannot spin forever; every stop must show a ring.
    for (int i = 0; i < expected.size() + 5 &&
                    (walked.isEmpty() || walked.last() != QLatin1String("videoGrid"));
         ++i) {
        press(Qt::Key_Tab);
        walked << stopName(focused());
        QVERIFY2(ringShown(focused()), qPrintable(QStringLiteral("no ring on ") + walked.last()));
    }
    QCOMPARE(walked, expected);

    // Back the other way: the last chip, then the grid again.
    press(Qt::Key_Tab, Qt::ShiftModifier);
    // Shift+Tab from the grid lands on the last chip, the second to last expected stop.
    QCOMPARE(stopName(focused()), expected.at(expected.size() - 2));
    press(Qt::Key_Tab);
    QCOMPARE(focused(), videoGrid());
}

void TstKeyboardWalk::gridToVideoAndBack()
{
    QVERIFY(tabUntil([this](QQuickItem *item) { return item == videoGrid(); }));
    QQuickItem *view = find("feedGrid");
    auto *cards = view->property("model").value<QAbstractItemModel *>();
    QVERIFY(cards);
    const int columns = videoGrid()->property("columns").toInt();
    QVERIFY(columns >= 1);

    // The arrows move the current card.
    view->setProperty("currentIndex", 0);
    press(Qt::Key_Right);
    QCOMPARE(view->property("currentIndex").toInt(), columns > 1 ? 1 : 0);
    press(Qt::Key_Left);
    QCOMPARE(view->property("currentIndex").toInt(), 0);
    press(Qt::Key_Down);
    QCOMPARE(view->property("currentIndex").toInt(), columns);
    press(Qt::Key_Up);
    QCOMPARE(view->property("currentIndex").toInt(), 0);

    // To the first video that plays in the app's own player (not live).
    const int isLive = cards->roleNames().key("isLive");
    int target = 0;
    while (target < cards->rowCount() && cards->index(target, 0).data(isLive).toBool()) {
        ++target;
    }
    QVERIFY(target < cards->rowCount());
    // Right in a grid with several columns, Down in a single column, where each row holds one
    // card.
    for (int i = 0; i < target; ++i) {
        press(columns > 1 ? Qt::Key_Right : Qt::Key_Down);
    }
    QCOMPARE(view->property("currentIndex").toInt(), target);
    QVERIFY(ringShown(videoGrid()));
    // Title kept to check that the watch page opened this very card.
    const QString title = cards->index(target, 0).data(cards->roleNames().key("title")).toString();

    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(find("watchScreen") && find("watchScreen")->isVisible(),
                             testing::kWaitMs);
    QCOMPARE(find("watchScreen")->property("card").value<VideoCard>().title, title);
    // Up to 30000 ms for playback to start.
    QTRY_VERIFY_WITH_TIMEOUT(player() && player()->property("playing").toBool(), 30000);
    QObject *playback = player();

    // The keyboard reaches the player, which answers its keys.
    QQuickItem *box = find("playerBox");
    QVERIFY(box);
    // Tab until focus sits somewhere inside the player box.
    QVERIFY2(tabUntil([box](QQuickItem *item) { return inside(item, box); }),
             qPrintable(QStringLiteral("Tab never reached the player; stopped on ") +
                        stopName(focused())));
    // Space pauses, a second Space resumes.
    press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(!playback->property("playing").toBool(), testing::kWaitMs);
    press(Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(playback->property("playing").toBool(), testing::kWaitMs);
    // L must move the position at least 8000 ms past where it was; J must bring it back below that
    // mark.
    const qint64 before = playback->property("position").toLongLong();
    press(Qt::Key_L);
    QTRY_VERIFY_WITH_TIMEOUT(playback->property("position").toLongLong() >= before + 8000,
                             testing::kWaitMs);
    press(Qt::Key_J);
    QTRY_VERIFY_WITH_TIMEOUT(playback->property("position").toLongLong() < before + 8000,
                             testing::kWaitMs);

    // The speed from its menu: Tab to its button, Enter, Down to 1.5×, Enter.
    QVERIFY2(
        tabUntil([](QQuickItem *item) { return stopName(item) == QLatin1String("Playback speed"); },
                 30),
        qPrintable(QStringLiteral("Tab never reached the speed button; stopped on ") +
                   stopName(focused())));
    press(Qt::Key_Return);
    // Down at most eight times until the 1.5× entry has focus.
    for (int i = 0; i < 8 && stopName(focused()) != QStringLiteral("1.5×"); ++i) {
        press(Qt::Key_Down);
    }
    QCOMPARE(stopName(focused()), QStringLiteral("1.5×"));
    press(Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(playback->property("playbackRate").toDouble(), 1.5, testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        inside(focused(), box),
        testing::kWaitMs); // the menu has closed, the player has the keyboard again

    // Back home, to the same card, still under the keyboard.
    press(Qt::Key_Escape);
    // The watch page is gone, the grid has focus again and the same card is still current.
    QTRY_VERIFY_WITH_TIMEOUT(!find("watchScreen"), testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), videoGrid(), testing::kWaitMs);
    QCOMPARE(view->property("currentIndex").toInt(), target);
}

void TstKeyboardWalk::escLeavesSearch_data()
{
    // Esc from the search field itself, and from its Back button, reached by Shift+Tab from the
    // field.
    QTest::addColumn<bool>("fromBackButton");
    QTest::newRow("from the field") << false;
    QTest::newRow("from the back button") << true;
}

void TstKeyboardWalk::escLeavesSearch()
{
    QFETCH(bool, fromBackButton);

    // Ctrl+F opens Search with focus on its field.
    press(Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(find("searchField") && find("searchField")->hasActiveFocus(),
                             testing::kWaitMs);
    if (fromBackButton) {
        press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(stopName(focused()), QStringLiteral("Back"));
        QVERIFY(ringShown(focused()));
    }
    press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!find("searchField"), testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(focused(), videoGrid(), testing::kWaitMs);
}

void TstKeyboardWalk::escLeavesSignInFromItsField()
{
    // One letter is typed first, so the field is not empty when Esc leaves sign-in.
    QVERIFY(tabUntil([](QQuickItem *item) { return stopName(item) == "signInButton"; }));
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(find("usernameField") && find("usernameField")->hasActiveFocus(),
                             testing::kWaitMs);
    press(Qt::Key_D);
    press(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!find("loginScreen"), testing::kWaitMs);
}

// Whatever a failed step left open, Esc closes it, so the next test starts at Home.
void TstKeyboardWalk::cleanup()
{
    // Counts how many of the watch page, the search field and the sign-in screen are open.
    const auto open = [this] {
        return int(find("watchScreen") != nullptr) + int(find("searchField") != nullptr) +
               int(find("loginScreen") != nullptr);
    };
    // Up to three Esc presses, stopping early when one press closes nothing within kWaitMs.
    for (int i = 0; i < 3 && open() > 0; ++i) {
        const int before = open();
        press(Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return open() < before; }, testing::kWaitMs)) {
            break;
        }
    }
}

void TstKeyboardWalk::cleanupTestCase()
{
    // The window goes before the engine.
    delete m_window;
    delete m_engine;
}

QTEST_MAIN(TstKeyboardWalk)
#include "tst_keyboard_walk.moc"
