// The rules acceptance: when the screen is asked for, what it shows and needs before it
// accepts, what it sends, and which legal pages leave the app.
#include "api/api.h"
#include "api/errors.h"
#include "app/navigator.h"
#include "await.h"
#include "legal/browser_launcher.h"
#include "legal/rules_screen.h"
#include "legal/vesk_legal.h"
#include "loopback_server.h"
#include "waits.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::json;
using testing::LoopbackServer;

namespace {

// Answers every screen the Navigator is asked to open, and remembers what was asked.
struct ScreenAnswerer
{
    // Each screen pushed while this object lives is closed with the same copied answer, so one
    // answer drives every screen a case opens.
    explicit ScreenAnswerer(QVariant answer)
    {
        Navigator::instance().attachStack(); // this stands in for the window's stack
        connection = QObject::connect(
            &Navigator::instance(), &Navigator::pushRequested,
            [this, answer](int id, const QString &screen, const QVariantMap &properties) {
                screens.append(screen);
                lastProperties = properties;
                // After the opener has started waiting for it.
                QTimer::singleShot(
                    0, [id, answer] { Navigator::instance().screenClosed(id, answer); });
            });
    }
    // The lambda captures this, and the Navigator is a singleton that outlives each case, so the
    // connection is cut here before a later push could reach a destroyed answerer.
    ~ScreenAnswerer() { QObject::disconnect(connection); }

    QMetaObject::Connection connection;
    QStringList screens;
    QVariantMap lastProperties;
};

} // namespace

class TstRules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ensureRules_data();
    void ensureRules();
    void pageGoneBeforeTheStatusCame();
    void isRulesError_data();
    void isRulesError();
    void ready_data();
    void ready();
    void titleAndIntro_data();
    void titleAndIntro();
    void contentOfTheStatus();
    void legalPages_data();
    void legalPages();
    void browserTakesOnlyWebAddresses_data();
    void browserTakesOnlyWebAddresses();
    void accept_data();
    void accept();

private:
    QNetworkAccessManager m_client;
};

void TstRules::ensureRules_data()
{
    // A status of 0 makes ensureRules below destroy the server after the Api has taken its
    // address, so the request finds no listener.
    QTest::addColumn<int>("status"); // 0: the server is unreachable
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("social");
    QTest::addColumn<QVariant>("answer"); // what the screen closes with
    QTest::addColumn<QString>(
        "asked"); // "": no screen; else which rules: "platform", "social", "both"
    QTest::addColumn<bool>("result");

    // Only the platform rules are accepted here, so a posting check still needs the social rules.
    const QByteArray platformOnly = R"({"platform":{"accepted":true}})";
    // The social value is the string "true", not a JSON boolean; the row "text true is not
    // accepted" expects it to count as not accepted.
    const QByteArray none = R"({"platform":{"accepted":false},"social":{"accepted":"true"}})";
    const QByteArray all = R"({"platform":{"accepted":true},"social":{"accepted":true}})";
    // A failed or unreachable status check returns true without showing a screen, whatever answer
    // the screen would give.
    QTest::newRow("status fails") << 500 << QByteArray("{}") << true << QVariant(true) << ""
                                  << true;
    QTest::newRow("unreachable") << 0 << QByteArray() << true << QVariant(true) << "" << true;
    // The answer false would fail the check if a screen were shown, so a true result also proves
    // no screen was opened.
    QTest::newRow("all accepted") << 200 << all << true << QVariant(false) << "" << true;
    QTest::newRow("social missing, posting")
        << 200 << platformOnly << true << QVariant(true) << "social" << true;
    // With social false only the platform rules are looked at, so platformOnly needs no screen and
    // the answer is never used.
    QTest::newRow("start-up check never asks social")
        << 200 << platformOnly << false << QVariant(false) << "" << true;
    QTest::newRow("start-up check, platform")
        << 200 << none << false << QVariant(true) << "platform" << true;
    QTest::newRow("text true is not accepted")
        << 200 << none << true << QVariant(true) << "both" << true;
    // An empty status object counts as nothing accepted; closing with false ("not now") or with an
    // invalid QVariant (back) makes ensureRules return false.
    QTest::newRow("not now") << 200 << QByteArray("{}") << true << QVariant(false) << "both"
                             << false;
    QTest::newRow("back action") << 200 << QByteArray("{}") << true << QVariant() << "both"
                                 << false;
}

void TstRules::ensureRules()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, social);
    QFETCH(QVariant, answer);
    QFETCH(QString, asked);
    QFETCH(bool, result);

    // The server is held through a pointer so it can be destroyed for the unreachable row while
    // the Api keeps its address.
    auto server = std::make_unique<LoopbackServer>();
    server->respondWith(json(status, body));
    Api api(server->baseUrl(), &m_client);
    if (status == 0) {
        server.reset();
    }
    ScreenAnswerer screens(answer);

    QObject page;
    // The page is the object the check runs for; it lives through the whole await here, unlike in
    // pageGoneBeforeTheStatusCame.
    QCOMPARE(testing::await(videos::ensureRules(&page, &api, social)), result);

    // Exactly one status request is made per check, with the language sent as the lang query
    // value.
    if (server) {
        QCOMPARE(server->requests.size(), 1);
        QCOMPARE(server->requests.first().rawPath, QByteArray("/legal/api/status"));
        QCOMPARE(server->requests.first().query, (QList<QPair<QString, QString>>{{"lang", "en"}}));
    }
    QCOMPARE(screens.screens, asked.isEmpty()
                                  ? QStringList()
                                  : QStringList{QStringLiteral("legal/RulesScreen.qml")});
    if (!asked.isEmpty()) {
        // "social" turns off platformNeeded, "platform" turns off socialNeeded, and "both" sets
        // both flags; for example, the row "start-up check, platform" expects platformNeeded true
        // and socialNeeded false.
        QCOMPARE(screens.lastProperties.value("platformNeeded").toBool(), asked != "social");
        QCOMPARE(screens.lastProperties.value("socialNeeded").toBool(), asked != "platform");
        // The status reaches the screen as JSON text; both sides are parsed and dumped again so
        // spacing and key order do not matter.
        QCOMPARE(parseJsonObject(screens.lastProperties.value("status").toString().toUtf8()).dump(),
                 parseJsonObject(body).dump());
    }
}

// The check must notice that its page was destroyed while the request was pending, and then return
// false without opening a screen.
void TstRules::pageGoneBeforeTheStatusCame()
{
    LoopbackServer server;
    server.respondWith(json(200, "{}"));
    Api api(server.baseUrl(), &m_client);
    ScreenAnswerer screens(QVariant(true));
    auto page = std::make_unique<QObject>();

    // The task starts and sends its request before it is awaited; the request count below shows
    // that it still reached the server.
    QCoro::Task<bool> asking = videos::ensureRules(page.get(), &api);
    page.reset(); // the user left the page while the status was on its way

    // Even though the screen would answer true, no screen opens once the page is gone, so the
    // result is false.
    QCOMPARE(testing::await(std::move(asking)), false);
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(screens.screens.isEmpty());
}

void TstRules::isRulesError_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("expected");
    // Only the exact lower-case code "accept_rules" marks a rules error; the HTTP status and
    // message stay fixed, so only the code decides.
    QTest::newRow("rules") << "accept_rules" << true;
    QTest::newRow("no code") << "" << false;
    QTest::newRow("another code") << "forbidden" << false;
    QTest::newRow("case matters") << "ACCEPT_RULES" << false;
}

void TstRules::isRulesError()
{
    QFETCH(QString, code);
    QFETCH(bool, expected);
    QCOMPARE(videos::isRulesError(ApiException(403, QStringLiteral("No"), code)), expected);
}

void TstRules::ready_data()
{
    QTest::addColumn<bool>("platformNeeded");
    QTest::addColumn<bool>("socialNeeded");
    QTest::addColumn<QString>("ticked"); // boxes ticked: p(latform), r (privacy), s(ocial)
    QTest::addColumn<bool>("ready");

    // The platform rules need two boxes (platform and privacy) and the social rules need one; for
    // example, "both" with "ps" lacks privacy and is not ready.
    QTest::newRow("both, none") << true << true << "" << false;
    QTest::newRow("both, two of three") << true << true << "pr" << false;
    QTest::newRow("both, no privacy") << true << true << "ps" << false;
    QTest::newRow("both, all three") << true << true << "prs" << true;
    QTest::newRow("platform, both boxes") << true << false << "pr" << true;
    QTest::newRow("platform, no privacy") << true << false << "p" << false;
    QTest::newRow("social, ticked") << false << true << "s" << true;
    QTest::newRow("social, not ticked") << false << true << "pr" << false;
    // With nothing needed no box is required, so the screen is ready at once.
    QTest::newRow("nothing asked") << false << false << "" << true;
}

void TstRules::ready()
{
    QFETCH(bool, platformNeeded);
    QFETCH(bool, socialNeeded);
    QFETCH(QString, ticked);
    QFETCH(bool, ready);

    // No server is started for this address; these checks read only state the controller derives
    // locally.
    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    RulesController screen(&api);
    screen.setPlatformNeeded(platformNeeded);
    screen.setSocialNeeded(socialNeeded);
    // The ticks are set by property name, as the screen's QML would set them, and not through C++
    // setters.
    screen.setProperty("platformTicked", ticked.contains('p'));
    screen.setProperty("privacyTicked", ticked.contains('r'));
    screen.setProperty("socialTicked", ticked.contains('s'));
    QCOMPARE(screen.ready(), ready);
}

void TstRules::titleAndIntro_data()
{
    QTest::addColumn<bool>("platformNeeded");
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("intro");

    const QString first =
        "Before you continue, please read the rules that apply to everyone on this platform.";
    // The title depends only on platformNeeded, and the intro on the platform reason in the
    // status.
    QTest::newRow("changed")
        << true << QByteArray(R"({"platform":{"reason":"changed"}})")
        << "Please read and accept our rules"
        << "Our rules have been updated. Please read them and accept to continue.";
    QTest::newRow("reminder")
        << true << QByteArray(R"({"platform":{"reason":"reminder"}})")
        << "Please read and accept our rules"
        << "Every three months we remind everyone of the platform's rules, as the law "
           "requires. Please read and accept to continue.";
    QTest::newRow("first") << true << QByteArray(R"({"platform":{"reason":"first"}})")
                           << "Please read and accept our rules" << first;
    // A missing platform object or reason gives the same intro as the "first" reason.
    QTest::newRow("no platform object")
        << true << QByteArray("{}") << "Please read and accept our rules" << first;
    // Without the platform rules the title becomes the posting one, while the intro still falls
    // back to the first-time text.
    QTest::newRow("posting only") << false << QByteArray("{}") << "Before you post" << first;
}

void TstRules::titleAndIntro()
{
    QFETCH(bool, platformNeeded);
    QFETCH(QByteArray, status);
    QFETCH(QString, title);
    QFETCH(QString, intro);

    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    RulesController screen(&api);
    // The status is set before platformNeeded, so title and intro are read only after both inputs
    // are in place.
    screen.setStatus(QString::fromUtf8(status));
    screen.setPlatformNeeded(platformNeeded);
    QCOMPARE(screen.title(), title);
    QCOMPARE(screen.intro(), intro);
}

void TstRules::contentOfTheStatus()
{
    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    RulesController screen(&api);
    // Malformed parts are mixed in on purpose: a number inside the points list, and a social
    // points value that is a string rather than a list.
    screen.setStatus(
        QString::fromUtf8(R"({"platform":{"points":["Be kind",7],"accept_text":"I agree"},
                                          "social":{"points":"not a list","accept_text":"I will post well"}})"));
    // Non-string entries in a points list are turned into text, so the number 7 becomes "7".
    QCOMPARE(screen.platformPoints(), (QStringList{"Be kind", "7"}));
    // A points value that is not a list gives no points at all, not one point.
    QCOMPARE(screen.socialPoints(), QStringList());
    QCOMPARE(screen.platformAcceptText(), QStringLiteral("I agree"));
    QCOMPARE(screen.privacyText(), QString()); // absent: an empty label
    QCOMPARE(screen.socialAcceptText(), QStringLiteral("I will post well"));
}

void TstRules::legalPages_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("opened"); // "": nothing leaves the app

    // Site paths are joined to the Api base with or without a leading slash, full http(s)
    // addresses are kept as they are, and any other scheme is treated as a site path.
    const QByteArray links = R"j({"links":{"guidelines":"/legal/guidelines","terms":"legal/terms",
        "privacy":"https://policies.example/privacy","grievance":"javascript:alert(1)"}})j";
    QTest::newRow("site path") << links << "guidelines"
                               << "http://127.0.0.1:9/legal/guidelines";
    QTest::newRow("path without slash") << links << "terms"
                                        << "http://127.0.0.1:9/legal/terms";
    QTest::newRow("full address") << links << "privacy"
                                  << "https://policies.example/privacy";
    // The javascript value is not opened as its own scheme; it becomes a path under the base
    // address.
    QTest::newRow("other scheme stays on the site") << links << "grievance"
                                                    << "http://127.0.0.1:9/javascript:alert(1)";
    // With no links object in the status, every key, privacy and grievance alike, falls back to
    // the guidelines page on the site.
    QTest::newRow("no links: guidelines") << QByteArray("{}") << "privacy"
                                          << "http://127.0.0.1:9/legal/guidelines";
    QTest::newRow("no links, grievance") << QByteArray("{}") << "grievance"
                                         << "http://127.0.0.1:9/legal/guidelines";
}

void TstRules::legalPages()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, key);
    QFETCH(QString, opened);

    QStringList seen;
    // The opener is swapped for a recorder, so no real browser starts and each address handed out
    // is captured.
    setBrowserOpener([&seen](const QUrl &url) {
        seen.append(url.toString());
        return true;
    });
    Api api(QStringLiteral("http://127.0.0.1:9"), &m_client);
    RulesController screen(&api);
    screen.setStatus(QString::fromUtf8(status));
    screen.openLink(key);
    // The default opener is restored before the comparison, so a failing QCOMPARE cannot leave the
    // recorder in place for later cases.
    setBrowserOpener({});
    // Each key opens exactly one address; the empty opened value, meaning nothing leaves the app,
    // is not used by the current rows.
    QCOMPARE(seen, opened.isEmpty() ? QStringList() : QStringList{opened});
}

void TstRules::browserTakesOnlyWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://videos.example/legal/terms" << true;
    // The scheme is compared without regard to case, so "HTTP" is still accepted.
    QTest::newRow("http, any case") << "HTTP://127.0.0.1:8480/legal/terms" << true;
    // Only http and https with a host pass; file, javascript and mailto addresses, a missing host
    // and the empty string all return false before the opener is called.
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("script") << "javascript:alert(1)" << false;
    QTest::newRow("mail") << "mailto:grievance@tambir.in" << false;
    QTest::newRow("no host") << "http:///legal" << false;
    QTest::newRow("empty") << "" << false;
}

void TstRules::browserTakesOnlyWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, opened);
    int seen = 0;
    setBrowserOpener([&seen](const QUrl &) {
        ++seen;
        return true;
    });
    // The return value and the opener's call count must agree: one call when accepted, none when
    // refused.
    QCOMPARE(openInBrowser(address), opened);
    setBrowserOpener({});
    QCOMPARE(seen, opened ? 1 : 0);
}

void TstRules::accept_data()
{
    QTest::addColumn<bool>("platformNeeded");
    QTest::addColumn<bool>("socialNeeded");
    // The handler compares this number with the count of recorded requests; since failAt 1 fails
    // the first request, the current request is already in that count when the handler runs, and 0
    // never matches.
    QTest::addColumn<int>("failAt");       // 1-based request that fails; 0: none
    QTest::addColumn<int>("failStatus");   // 0: the connection drops
    QTest::addColumn<QStringList>("sent"); // the kinds that reached the server, in order
    QTest::addColumn<QString>("error");

    const QStringList both{"platform", "social"};
    QTest::newRow("both") << true << true << 0 << 0 << both << "";
    QTest::newRow("social only") << false << true << 0 << 0 << QStringList{"social"} << "";
    QTest::newRow("platform only") << true << false << 0 << 0 << QStringList{"platform"} << "";
    // A refusal of the second request still leaves both kinds recorded; the server's error text
    // becomes the screen's error.
    QTest::newRow("server refuses the second")
        << true << true << 2 << 400 << both << "Unknown kind of rules.";
    // When the first request fails, the social rules are never sent: the kinds go one after
    // another and stop at the first failure.
    QTest::newRow("server refuses the first")
        << true << true << 1 << 500 << QStringList{"platform"} << "Unknown kind of rules.";
    // A dropped connection gives a generic message instead of the body's error text, because the
    // body never arrives whole.
    QTest::newRow("connection drops")
        << true << true << 1 << 0 << QStringList{"platform"} << "Something went wrong — try again.";
}

void TstRules::accept()
{
    QFETCH(bool, platformNeeded);
    QFETCH(bool, socialNeeded);
    QFETCH(int, failAt);
    QFETCH(int, failStatus);
    QFETCH(QStringList, sent);
    QFETCH(QString, error);

    LoopbackServer server;
    // Every request before or after the failing one gets a plain success body.
    server.handler = [&server, failAt, failStatus](const HttpRequest &) {
        if (server.requests.size() != failAt) {
            return json(200, R"({"ok":true})");
        }
        HttpResponse failure = json(failStatus, R"({"error":"Unknown kind of rules."})");
        // Status 0 stands for a dropped connection: the response starts as a 200 and is cut
        // partway through its body.
        failure.cutMidBody = failStatus == 0;
        failure.status = failStatus == 0 ? 200 : failStatus;
        return failure;
    };
    Api api(server.baseUrl(), &m_client);
    RulesController screen(&api);
    screen.setPlatformNeeded(platformNeeded);
    screen.setSocialNeeded(socialNeeded);
    QSignalSpy accepted(&screen, &RulesController::accepted);

    // The first accept comes before any box is ticked, so the screen is not ready; saving stays
    // false and the server gets nothing.
    screen.accept(); // not ready: nothing is sent
    QVERIFY(!screen.saving());
    screen.setProperty("platformTicked", true);
    screen.setProperty("privacyTicked", true);
    // All three boxes are ticked whatever is needed, so each row is ready and only the needed
    // flags decide what is sent.
    screen.setProperty("socialTicked", true);
    screen.accept();
    // Saving becomes true at once, inside accept, before any answer has arrived.
    QVERIFY(screen.saving());
    QTRY_VERIFY_WITH_TIMEOUT(!screen.saving(), testing::kWaitMs);

    QStringList kinds;
    for (const HttpRequest &request : server.requests) {
        QCOMPARE(request.rawPath, QByteArray("/legal/api/accept"));
        const Json body = parseJsonObject(request.body);
        // Each accept body carries the language "en" and the kind of rules it accepts, one kind
        // per request.
        QCOMPARE(QString::fromStdString(body.value("lang", "")), QStringLiteral("en"));
        kinds.append(QString::fromStdString(body.value("kind", "")));
    }
    QCOMPARE(kinds, sent);
    QCOMPARE(screen.error(), error);
    // The accepted signal fires once, and only when every needed kind was saved without error.
    QCOMPARE(accepted.size(), error.isEmpty() ? 1 : 0);
}

QTEST_GUILESS_MAIN(TstRules)
#include "tst_rules.moc"
