// The watch page's flows against the local suite server: loading, the sign-in gate, the
// server's refusals, the like guard, sharing and comments.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/navigator.h"
#include "app/videos_app.h"
#include "await.h"
#include "devserver_process.h"
#include "store/session.h"
#include "waits.h"
#include "watch/watch_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace videos;
using testing::DevServerProcess;
using testing::PlainClient;

namespace {

// Builds a card that carries only an id and a src, with every other field left at its default.
// Such a card is enough for the screen to load its detail from the server.
VideoCard cardOf(qint64 id, const QString &src)
{
    VideoCard card;
    card.id = id;
    card.src = src;
    return card;
}

const VideoCard kFileVideo = cardOf(9, QStringLiteral("up")); // three comments, one with a reply

// A server toggle of the page as the user sees it and taps it.
struct Toggle
{
    // Reads the toggle's current state from the screen.
    std::function<bool(const WatchScreen &)> isOn;
    // Fires the toggle. The new state shows only after the server answers, so callers poll isOn
    // with QTRY.
    std::function<void(WatchScreen &)> tap;
};

} // namespace

// Registering Toggle lets QTest hold it in a data column, through addColumn<Toggle> and QFETCH.
Q_DECLARE_METATYPE(Toggle)

class TstWatchScreen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void loads();
    void loadFailures_data();
    void loadFailures();
    void signedOutActionWaitsForSignIn_data();
    void signedOutActionWaitsForSignIn();
    void signInFromAToggleKeepsWhatTheUserHad_data();
    void signInFromAToggleKeepsWhatTheUserHad();
    void unauthorizedClearsTheSignIn();
    void rulesRefusal_data();
    void rulesRefusal();
    void likeWhileBusyDoesNothing();
    void shareLink();
    void saveOpensTheSheetForTheVideo();
    void commentsAndReplies();
    void sendingFailureKeepsTheComposer();

private:
    // The screens the Navigator is asked for, answered by `answer`.
    void answerScreens(std::function<QVariant(const QString &)> answer);
    void signIn(const QString &user);
    void setFaults(const QString &faults);
    std::unique_ptr<WatchScreen> loadedScreen(const VideoCard &card);
    QStringList messages() const;

    // One server process serves the whole test case. initTestCase starts it and the destructor
    // kills it.
    DevServerProcess m_server;
    // Every screen path pushed or requested as a sheet, in order. init clears it, so QTRY_COMPARE
    // on it matches exactly the screens the current test opened.
    QStringList m_screens;
    // The properties of the most recent push or sheet request.
    QVariantMap m_lastProperties;
    // The value a requested screen closes with, set by each test. When it is null the screen
    // closes with an invalid QVariant; init resets it.
    std::function<QVariant(const QString &)> m_answer;
    // Recreated in init, so each test function sees only the messages shown while it ran.
    std::unique_ptr<QSignalSpy> m_messages;
};

void TstWatchScreen::initTestCase()
{
    // The server starts before anything else, because its base URL must be known before the shared
    // Api is built.
    QVERIFY(m_server.start());
    qputenv("VIDEOS_SERVER_URL", m_server.baseUrl().toUtf8()); // before the shared Api exists
    Navigator::instance().attachStack(); // this test stands in for the window's stack
    // Pushes and sheets share one handler. It records the path and properties, then closes the
    // screen with m_answer's value.
    const auto answer = [this](int id, const QString &screen, const QVariantMap &properties) {
        m_screens << screen;
        m_lastProperties = properties;
        // After the opener has started waiting for it.
        QTimer::singleShot(0, this, [this, id, screen] {
            // m_answer is read when the timer fires, so a value set just before a tap is the one
            // used. It may itself sign in through nested event loops before it returns.
            Navigator::instance().screenClosed(id, m_answer ? m_answer(screen) : QVariant());
        });
    };
    connect(&Navigator::instance(), &Navigator::pushRequested, this, answer);
    connect(&Navigator::instance(), &Navigator::sheetRequested, this, answer);
    // Session init is awaited, so its stored state is loaded before the first signIn compares
    // usernames.
    testing::await(Session::instance().init());
}

void TstWatchScreen::init()
{
    m_screens.clear();
    m_answer = nullptr;
    m_messages = std::make_unique<QSignalSpy>(&Messages::instance(), &Messages::shown);
    // Every test starts signed in as "demo"; signIn sends nothing when that user is already signed
    // in.
    signIn(QStringLiteral("demo"));
}

void TstWatchScreen::cleanup()
{
    // Runs after every test function, failed ones included, so faults set during a test never
    // carry over into the next.
    setFaults(QString());
}

void TstWatchScreen::signIn(const QString &user)
{
    // Logs out and in only when the user differs, so "demo" to "other" means a logout and then a
    // login. An empty user means staying signed out after the logout.
    if (Session::instance().username() != user) {
        testing::await(Session::instance().logout());
        if (!user.isEmpty()) {
            QVERIFY(testing::await(Session::instance().login(user, QStringLiteral("demo-password")))
                        .ok);
        }
    }
}

void TstWatchScreen::setFaults(const QString &faults)
{
    // A new PlainClient with no cookie posts to the admin path, apart from the app's own signed-in
    // session.
    PlainClient client(m_server.baseUrl());
    QCOMPARE(
        client.postJson(QStringLiteral("/__admin/faults"), Json{{"faults", faults.toStdString()}})
            .status,
        200);
}

std::unique_ptr<WatchScreen> TstWatchScreen::loadedScreen(const VideoCard &card)
{
    // Each call makes a new, parentless screen that the returned pointer owns.
    auto screen = std::make_unique<WatchScreen>(VideosApp::instance().videos(), nullptr);
    screen->setCard(QVariant::fromValue(card));
    screen->load();
    // Waits until the view leaves Loading, which means either the page or the error. On a timeout
    // it returns null, and callers check for that with QVERIFY.
    if (!QTest::qWaitFor([&] { return screen->view() != WatchScreen::View::Loading; },
                         testing::kWaitMs)) {
        return nullptr;
    }
    return screen;
}

QStringList TstWatchScreen::messages() const
{
    QStringList shown;
    // Each spy entry is the argument list of one shown signal, and its first argument is the text.
    for (const QList<QVariant> &signal : *m_messages) {
        shown << signal.first().toString();
    }
    return shown;
}

void TstWatchScreen::loads()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    QCOMPARE(screen->view(), WatchScreen::View::Page);
    QVERIFY(screen->detail()->play.isFile());
    QVERIFY(!screen->isLive());
    QCOMPARE(screen->channelValue().value<ChannelInfo>().owner, QStringLiteral("bhakti_dhara"));
    // The list holds one row per top-level comment of the detail.
    QCOMPARE(screen->comments()->comments().size(), screen->detail()->comments.size());
    // For the file video, three top-level comments plus one reply give a total of 4 against 3
    // rows.
    QVERIFY(screen->comments()->total() >
            int(screen->comments()->comments().size())); // replies count
    QVERIFY(screen->related()->rowCount() > 0);
    QVERIFY(screen->statsLine().contains(QStringLiteral(" · ")));

    // A card with src "live" loads as a live video.
    const auto live = loadedScreen(cardOf(71, QStringLiteral("live")));
    QVERIFY(live);
    QVERIFY(live->isLive());
}

void TstWatchScreen::loadFailures_data()
{
    QTest::addColumn<QString>("faults");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("error");
    // An unknown id passes the server's own wording through to the page.
    QTest::newRow("unknown video: the server's words")
        << QString() << qint64(999999) << QStringLiteral("This video is not available.");
    // A malformed or cut-off body gives the generic connection text instead.
    QTest::newRow("garbage answer")
        << QStringLiteral("body=malformed") << qint64(9)
        << QStringLiteral("Could not reach the server. Check your internet connection.");
    QTest::newRow("cut mid-body")
        << QStringLiteral("cut") << qint64(9)
        << QStringLiteral("Could not reach the server. Check your internet connection.");
    // The expected error is left empty here, so only its presence is checked for a 500.
    QTest::newRow("server error with a message")
        << QStringLiteral("status=500") << qint64(9) << QString();
}

void TstWatchScreen::loadFailures()
{
    QFETCH(QString, faults);
    QFETCH(qint64, id);
    QFETCH(QString, error);
    setFaults(faults);
    const auto screen = loadedScreen(cardOf(id, QStringLiteral("up")));
    QVERIFY(screen);
    QCOMPARE(screen->view(), WatchScreen::View::Error);
    QVERIFY(!screen->error().isEmpty());
    // An empty expected error means any non-empty text passes.
    if (!error.isEmpty()) {
        QCOMPARE(screen->error(), error);
    }
}

void TstWatchScreen::signedOutActionWaitsForSignIn_data()
{
    QTest::addColumn<bool>("signsIn");
    QTest::newRow("closes the sign-in: nothing runs") << false;
    QTest::newRow("signs in: the action runs") << true;
}

void TstWatchScreen::signedOutActionWaitsForSignIn()
{
    QFETCH(bool, signsIn);
    // The test runs as a guest, so the toggle must first ask for a sign-in.
    signIn(QString());
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    const bool before = screen->inWatchLater();
    // When signsIn is set, the callback signs in as "demo" before the login screen closes. The
    // pending action then runs as that user.
    m_answer = [&](const QString &) {
        if (signsIn) {
            signIn(QStringLiteral("demo"));
        }
        return QVariant();
    };
    screen->toggleWatchLater();
    // Exactly one screen is pushed: the login screen, and nothing after it.
    QTRY_COMPARE_WITH_TIMEOUT(m_screens, QStringList{QStringLiteral("screens/LoginScreen.qml")},
                              testing::kWaitMs);
    if (signsIn) {
        QTRY_COMPARE_WITH_TIMEOUT(screen->inWatchLater(), !before, testing::kWaitMs);
        // The watch-later change is announced with exactly one message.
        QTRY_VERIFY_WITH_TIMEOUT(messages().size() == 1, testing::kWaitMs);
        screen->toggleWatchLater(); // and back, for the other tests
        QTRY_COMPARE_WITH_TIMEOUT(screen->inWatchLater(), before, testing::kWaitMs);
    } else {
        // Nothing observable should happen, so the test waits a fixed time and then checks that
        // the state and messages are unchanged.
        QTest::qWait(300);
        QCOMPARE(screen->inWatchLater(), before);
        QVERIFY(messages().isEmpty());
    }
}

void TstWatchScreen::signInFromAToggleKeepsWhatTheUserHad_data()
{
    QTest::addColumn<Toggle>("toggle");
    // Const member function pointers convert into the std::function fields and are called on the
    // screen passed in.
    QTest::newRow("like") << Toggle{&WatchScreen::liked, &WatchScreen::toggleLike};
    QTest::newRow("watch later") << Toggle{&WatchScreen::inWatchLater,
                                           &WatchScreen::toggleWatchLater};
    QTest::newRow("subscribe") << Toggle{
        [](const WatchScreen &screen) {
            return screen.channelValue().value<ChannelInfo>().subscribed;
        },
        &WatchScreen::toggleSubscription};
}

void TstWatchScreen::signInFromAToggleKeepsWhatTheUserHad()
{
    QFETCH(Toggle, toggle);
    const auto asUser = loadedScreen(kFileVideo);
    QVERIFY(asUser);
    // The toggle is first turned on as "demo", so the guest's tap below would turn it off if it
    // were sent as a plain flip.
    const bool wasOn = toggle.isOn(*asUser);
    if (!wasOn) {
        toggle.tap(*asUser);
        QTRY_VERIFY_WITH_TIMEOUT(toggle.isOn(*asUser), testing::kWaitMs);
    }
    // Runs when the function ends, even after a failed check returns early. It reloads as "demo"
    // and taps again only if the server's state now differs from wasOn.
    const auto restore = qScopeGuard([&] {
        signIn(QStringLiteral("demo"));
        const auto screen = loadedScreen(kFileVideo);
        if (screen && toggle.isOn(*screen) != wasOn) {
            toggle.tap(*screen);
            QTRY_COMPARE_WITH_TIMEOUT(toggle.isOn(*screen), wasOn, testing::kWaitMs);
        }
    });
    // Drops the message from turning the toggle on, so the final check sees only what the guest's
    // tap produced.
    m_messages->clear();

    signIn(QString());
    const auto asGuest = loadedScreen(kFileVideo);
    QVERIFY(asGuest);
    // A guest sees the toggle off even though the server has it on for "demo".
    QVERIFY(!toggle.isOn(*asGuest));
    // Closing the login screen signs in as "demo", who already has the toggle on.
    m_answer = [&](const QString &) {
        signIn(QStringLiteral("demo"));
        return QVariant();
    };
    toggle.tap(*asGuest);
    QTRY_COMPARE_WITH_TIMEOUT(m_screens, QStringList{QStringLiteral("screens/LoginScreen.qml")},
                              testing::kWaitMs);
    // After the sign-in the guest's screen shows on, because it takes the server's state rather
    // than flipping it off.
    QTRY_VERIFY_WITH_TIMEOUT(toggle.isOn(*asGuest), testing::kWaitMs);

    // The server still has it on, and the page said nothing of a change.
    const auto reloaded = loadedScreen(kFileVideo);
    QVERIFY(reloaded);
    QVERIFY(toggle.isOn(*reloaded));
    QVERIFY(toggle.isOn(*asGuest));
    QCOMPARE(messages(), QStringList());
}

void TstWatchScreen::unauthorizedClearsTheSignIn()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    // From here on the server answers with 401.
    setFaults(QStringLiteral("401"));
    screen->toggleSubscription();
    // A refused request signs the session out; the next init signs "demo" back in, because the
    // username then differs.
    QTRY_VERIFY_WITH_TIMEOUT(!Session::instance().signedIn(), testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 1, testing::kWaitMs);
    QVERIFY(!messages().first().isEmpty());
    QVERIFY(m_screens.isEmpty()); // the refusal is told, not a sign-in pushed
}

void TstWatchScreen::rulesRefusal_data()
{
    QTest::addColumn<QVariant>("accepts");
    QTest::addColumn<QStringList>("shown");
    // An accepting answer yields one message. An invalid QVariant, as in the declined row, closes
    // the rules screen with nothing shown.
    QTest::newRow("accepted") << QVariant(true)
                              << QStringList{QStringLiteral("Thank you. Please try again.")};
    QTest::newRow("turned down") << QVariant() << QStringList{};
}

void TstWatchScreen::rulesRefusal()
{
    QFETCH(QVariant, accepts);
    QFETCH(QStringList, shown);
    // "other" is a different user, so init's "demo" session is replaced for this test.
    signIn(QStringLiteral("other")); // has not accepted the rules
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    // Captured by reference, so the value returned is the row's answer.
    m_answer = [&](const QString &) { return accepts; };
    screen->setComposerText(QStringLiteral("  Lovely!  "));
    screen->sendComment();
    QTRY_COMPARE_WITH_TIMEOUT(m_screens, QStringList{QStringLiteral("legal/RulesScreen.qml")},
                              testing::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), testing::kWaitMs);
    // A short wait lets any late message arrive before the list is compared.
    QTest::qWait(100);
    QCOMPARE(messages(), shown);
    QCOMPARE(screen->composerText(),
             QStringLiteral("  Lovely!  ")); // nothing the user typed is lost
    // No comment was added locally while the rules were declined or pending.
    QCOMPARE(screen->comments()->comments().size(), screen->detail()->comments.size());
}

void TstWatchScreen::likeWhileBusyDoesNothing()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    const qint64 likes = screen->likeCount();
    const bool liked = screen->liked();
    // The added latency keeps the first request in flight long enough to see the busy state.
    setFaults(QStringLiteral("latency=400"));
    screen->toggleLike();
    QTRY_VERIFY_WITH_TIMEOUT(screen->likeBusy(), testing::kWaitMs);
    screen->toggleLike();             // would undo the first if it were sent
    QCOMPARE(screen->liked(), liked); // nothing changes before the server answers
    QTRY_VERIFY_WITH_TIMEOUT(!screen->likeBusy(), testing::kWaitMs);
    QCOMPARE(screen->liked(), !liked);
    // The count moves by one toward the new state, so not liked with 10 likes becomes liked with
    // 11.
    QCOMPARE(screen->likeCount(), liked ? likes - 1 : likes + 1);
    // Without latency, the third toggle puts the server back where the test found it.
    setFaults(QString());
    screen->toggleLike();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->likeBusy(), testing::kWaitMs);
    QCOMPARE(screen->liked(), liked);
}

void TstWatchScreen::shareLink()
{
    WatchScreen unloaded(VideosApp::instance().videos(), nullptr);
    unloaded.setCard(QVariant::fromValue(cardOf(42, QStringLiteral("up"))));
    // An unloaded screen builds the link from the card's id alone, so id 42 gives the base URL
    // plus "/videos/watch/42".
    QCOMPARE(unloaded.shareLink(), m_server.baseUrl() + QStringLiteral("/videos/watch/42"));

    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    // Once loaded, the link uses the detail's share path.
    QCOMPARE(screen->shareLink(), m_server.baseUrl() + screen->detail()->sharePath);
    screen->share();
    QCOMPARE(QGuiApplication::clipboard()->text(), screen->shareLink());
    QCOMPARE(messages(),
             QStringList{QStringLiteral("Link copied — paste it in WhatsApp, email or anywhere.")});
}

void TstWatchScreen::saveOpensTheSheetForTheVideo()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    screen->saveToPlaylist();
    QTRY_COMPARE_WITH_TIMEOUT(m_screens,
                              QStringList{QStringLiteral("library/SaveToPlaylistSheet.qml")},
                              testing::kWaitMs);
    // The sheet is handed the card for this video through its "card" property.
    QCOMPARE(m_lastProperties.value(QStringLiteral("card")).value<VideoCard>().id, kFileVideo.id);
    QTest::qWait(50); // the sheet closes; nothing is left waiting
    QVERIFY(messages().isEmpty());
}

void TstWatchScreen::commentsAndReplies()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    // A reference into the screen's list, valid while the screen lives.
    CommentList &comments = *screen->comments();
    const int total = comments.total();

    screen->setComposerText(QStringLiteral("   "));
    screen->sendComment(); // only spaces: nothing is sent
    // Text of spaces only never puts the screen into the sending state.
    QVERIFY(!screen->sending());

    screen->setComposerText(QStringLiteral("  A new thought  "));
    screen->sendComment();
    screen->sendComment(); // in flight: ignored
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), testing::kWaitMs);
    // The text is trimmed and the new comment goes first in the list, as the user's own.
    QCOMPARE(comments.comments().first().text, QStringLiteral("A new thought"));
    QCOMPARE(comments.comments().first().owner, QStringLiteral("demo"));
    // One more, not two, which shows the second send was dropped.
    QCOMPARE(comments.total(), total + 1);
    QCOMPARE(screen->composerText(), QString());
    QVERIFY(!comments.data(comments.index(0), CommentList::CanReportRole).toBool()); // one's own

    // A reply goes under its comment, even after live chat replaced the list's entries.
    const int targetRow = 1;
    // The id is kept because rows can move; the reply is found by id afterwards.
    const qint64 targetId = comments.comments().at(1).id;
    screen->replyTo(targetRow);
    QVERIFY(screen->replying());
    screen->onLiveChat({LiveChat{900001, QStringLiteral("Chat"), QStringLiteral("hi")}});
    screen->setComposerText(QStringLiteral("Agreed"));
    screen->sendComment();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), testing::kWaitMs);
    QVERIFY(!screen->replying());
    // The target is found by id, not by row, since the live-chat entries changed the list.
    const auto target = std::find_if(comments.comments().cbegin(), comments.comments().cend(),
                                     [&](const Comment &c) { return c.id == targetId; });
    QVERIFY(target != comments.comments().cend());
    QCOMPARE(target->replies.last().text, QStringLiteral("Agreed"));
    // Locally the total is three more: the new comment, the chat entry and the reply.
    QCOMPARE(comments.total(), total + 3);

    // What the server now holds.
    const auto reloaded = loadedScreen(kFileVideo);
    QVERIFY(reloaded);
    // The server holds only the new comment and the reply, two more than at the start.
    QCOMPARE(reloaded->comments()->total(), total + 2);
}

void TstWatchScreen::sendingFailureKeepsTheComposer()
{
    const auto screen = loadedScreen(kFileVideo);
    QVERIFY(screen);
    // Replying to row 0 sets the reply target, which must survive the failed send.
    screen->replyTo(0);
    screen->setComposerText(QStringLiteral("Will it go?"));
    // The server now answers with status 500, so the send fails.
    setFaults(QStringLiteral("status=500"));
    screen->sendComment();
    QTRY_VERIFY_WITH_TIMEOUT(!screen->sending(), testing::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(messages().size(), 1, testing::kWaitMs);
    // After the failure the typed text stays in the composer, and the reply target is still set.
    QCOMPARE(screen->composerText(), QStringLiteral("Will it go?"));
    QVERIFY(screen->replying());
}

QTEST_MAIN(TstWatchScreen)
#include "tst_watch_screen.moc"
