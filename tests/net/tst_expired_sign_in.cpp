// One rule for an expired sign-in, whichever screen's request hears it: a 401 to the
// credentials held signs the user out silently, and the screen still says what the server
// said; any other refusal leaves the sign-in alone.
#include "api/api.h"
#include "api/videos_service.h"
#include "app/messages.h"
#include "app/videos_app.h"
#include "await.h"
#include "legal/rules_screen.h"
#include "live/live_panel.h"
#include "loopback_server.h"
#include "report/report_sheet.h"
#include "store/session.h"
#include "waits.h"
#include "watch/watch_screen.h"

#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <memory>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;

namespace {

// Every refused path answers with this text, and each row checks that the screen shows it, whether
// the status is 401 or 403.
const QString kRefusal = QStringLiteral("Your session has ended.");

// Video 71 marked live; the watch-page, live-ticket and end-live paths in the table all contain
// /v/71 for this id.
VideoCard liveCard()
{
    return VideoCard::fromJson(Json{{"id", 71}, {"src", "live"}});
}

// A screen's request, started: the screen, and what it shows once the answer is in (empty
// while it waits).
struct Started
{
    // Keeps the screen alive for the row; the `shown` lambdas also capture this pointer, so the
    // screen outlives whichever copy goes first.
    std::shared_ptr<QObject> screen;
    // Polled by the test: an empty result means the answer is not in yet, and any text is what the
    // screen ended up showing.
    std::function<QString()> shown;
};
using Request = std::function<Started(QSignalSpy &messages)>;

// Reads the first argument of the most recent `shown` emission as text, or empty when nothing has
// been emitted yet, so a caller that polls it keeps waiting.
QString lastMessage(const QSignalSpy &messages)
{
    return messages.isEmpty() ? QString() : messages.last().first().toString();
}

// The status says the platform rules are not yet accepted, and both boxes are ticked, so
// `accept()` has something to send.
Started acceptRules(QSignalSpy &)
{
    auto rules = std::make_shared<RulesController>(VideosApp::instance().api());
    rules->setStatus(QStringLiteral(R"({"platform": {"accepted": false}})"));
    rules->setPlatformNeeded(true);
    rules->setProperty("platformTicked", true);
    rules->setProperty("privacyTicked", true);
    rules->accept();
    // Stays empty while `saving()` is true, so the test waits until the save has ended before it
    // reads `error()`.
    return {rules, [rules] { return rules->saving() ? QString() : rules->error(); }};
}

// A spam report on video 9; like the rules screen, the error counts only once `sending()` is
// false.
Started sendReport(QSignalSpy &)
{
    auto sheet = std::make_shared<ReportSheet>(VideosApp::instance().api());
    sheet->setProperty("kind", QStringLiteral("video"));
    sheet->setProperty("targetId", 9);
    sheet->setReason(QStringLiteral("spam"));
    sheet->send();
    return {sheet, [sheet] { return sheet->sending() ? QString() : sheet->error(); }};
}

// `error()` stays empty until the detail request fails, so it serves directly as the "still
// waiting" signal.
Started loadWatchPage(QSignalSpy &)
{
    auto page = std::make_shared<WatchScreen>(VideosApp::instance().videos(), nullptr);
    page->setCard(QVariant::fromValue(liveCard()));
    page->load();
    return {page, [page] { return page->error(); }};
}

// Shared setup for the two live-panel requests: the panel gets the shared service and the shared
// API's base URL, and shows card 71.
std::shared_ptr<LivePanel> livePanel()
{
    auto panel = std::make_shared<LivePanel>(VideosApp::instance().videos(),
                                             QUrl(VideosApp::instance().api()->baseUrl()));
    panel->setCard(QVariant::fromValue(liveCard()));
    return panel;
}

// While the status text holds the hourglass the ticket is still on its way, so it counts as empty;
// any other status text is the outcome.
Started fetchLiveTicket(QSignalSpy &)
{
    auto panel = livePanel();
    panel->open();
    return {panel, [panel] {
                const QString status = panel->statusText();
                return status.contains(QStringLiteral("⏳")) ? QString() : status;
            }};
}

// The panel shows this outcome through `Messages`, not through its own fields, so the result is
// the last message the spy caught.
Started endLive(QSignalSpy &messages)
{
    auto panel = livePanel();
    // Stands in for the user: the confirmation the panel asks for is answered "yes" at once, so
    // `askToEndLive()` goes on to send the request.
    QObject::connect(panel.get(), &LivePanel::endLiveAsked, panel.get(),
                     [raw = panel.get()] { raw->answerEndLive(true); });
    panel->askToEndLive();
    // Captures the spy by reference; this is valid because the spy and `Started` both live in the
    // same test function for the whole row.
    return {panel, [&messages] { return lastMessage(messages); }};
}

} // namespace

// Registers the `std::function` alias so that a QTest data column can hold it.
Q_DECLARE_METATYPE(Request)

class TstExpiredSignIn : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void refusalOfARequest_data();
    void refusalOfARequest();

private:
    // One server serves all rows; its handler reads the two fields below, and each row sets them
    // before it starts its request.
    testing::LoopbackServer m_server;
    QByteArray m_refusedPath;
    int m_refusedStatus = 0;
};

void TstExpiredSignIn::initTestCase()
{
    // This must run before the shared API is first created, because that is when the variable is
    // read.
    qputenv("VIDEOS_SERVER_URL", m_server.baseUrl().toUtf8()); // before the shared Api exists
    // Only the row's own path gets the refusal; every other request gets 404, so no other request
    // can produce the refusal text.
    m_server.handler = [this](const HttpRequest &request) {
        if (request.rawPath == m_refusedPath) {
            return testing::json(m_refusedStatus, R"({"error": ")" + kRefusal.toUtf8() + R"("})");
        }
        return testing::json(404, "{}");
    };
    // Sets up the shared session before any row signs in.
    testing::await(Session::instance().init());
}

void TstExpiredSignIn::refusalOfARequest_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    // Each entry pairs a row name with the function that starts the request and the path that
    // request must hit.
    const QList<std::tuple<const char *, Request, QByteArray>> requests{
        {"rules accept", acceptRules, "/legal/api/accept"},
        {"report send", sendReport, "/legal/api/report"},
        {"watch page detail", loadWatchPage, "/api/v1/videos/v/71"},
        {"live ticket", fetchLiveTicket, "/api/v1/videos/v/71/live-token"},
        {"end live", endLive, "/api/v1/videos/v/71/end-live"},
    };
    // Each of the five requests runs once with 401 and once with 403, giving ten rows with names
    // such as "live ticket, 403".
    for (const auto &[name, request, path] : requests) {
        for (const int status : {401, 403}) {
            QTest::addRow("%s, %d", name, status) << request << path << status;
        }
    }
}

void TstExpiredSignIn::refusalOfARequest()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    // These fields are set before the request starts, because the server handler reads them while
    // answering.
    m_refusedPath = path;
    m_refusedStatus = status;
    Session &session = Session::instance();
    // Signs in directly with a made-up token and no server round trip, so every row starts signed
    // in even when an earlier 401 row signed the user out.
    testing::await(session._accept(Json{{"token", "tok-demo"}, {"user", {{"username", "demo"}}}}));
    QVERIFY(session.signedIn());
    // The spy is created before the request starts, so a message shown quickly (as end-live does)
    // is not missed.
    QSignalSpy messages(&Messages::instance(), &Messages::shown);

    const Started started = request(messages);
    QTRY_VERIFY_WITH_TIMEOUT(!started.shown().isEmpty(), testing::kWaitMs);
    QVERIFY2(started.shown().contains(kRefusal), qPrintable(started.shown()));
    // Proves the request actually reached its own path, so the shown text came from this refusal.
    QVERIFY(std::any_of(m_server.requests.cbegin(), m_server.requests.cend(),
                        [&](const HttpRequest &r) { return r.rawPath == path; }));
    // A 401 signs the user out; a 403 leaves the sign-in as it was.
    QCOMPARE(session.signedIn(), status != 401);
}

QTEST_MAIN(TstExpiredSignIn)
#include "tst_expired_sign_in.moc"
