// The maker's placements: which are shown where, the day in India's time, closing across
// restarts, the fetch and the stored copy, answers of the wrong shape, the link schemes,
// the countdown text and the colours.
#include "await.h"
#include "legal/browser_launcher.h"
#include "link/vesk_places.h"
#include "loopback_server.h"
#include "store/preferences.h"
#include "waits.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Checks VeskPlaces in two ways: its static helpers get parsed JSON directly, while fetching,
// storing and closing go through a Fixture. Each Fixture run() builds a fresh VeskPlaces on the
// same preferences, documents store, network client and server address, and reads the time from
// the Fixture's now field. Fetch tests put a LoopbackServer in front that answers with a canned
// reply and records each request it gets. Link tests swap the browser opener for a recorder, and
// cleanup resets it after every test.
QList<Json> parsedList(const char *text)
{
    return VeskPlaces::list(Json::parse(text));
}

// Reads ids through idOf, so numeric and boolean ids come back in their text form.
QStringList idsOf(const QList<Json> &placements)
{
    QStringList ids;
    for (const Json &placement : placements) {
        ids << VeskPlaces::idOf(placement);
    }
    return ids;
}

// Ids of built views; a view without an id key gives an empty string.
QStringList idsOf(const QVariantList &views)
{
    QStringList ids;
    for (const QVariant &view : views) {
        ids << view.toMap().value(QStringLiteral("id")).toString();
    }
    return ids;
}

// An unparsable text yields an invalid QDateTime, so every literal passed here must be well
// formed.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

// A 200 JSON reply by default; rows vary only the status and body, and the cut-off row sets
// cutMidBody afterwards.
HttpResponse answer(const QByteArray &body, int status = 200)
{
    return HttpResponse{status, body, "application/json", {}, false};
}

// One store, one client and a clock the test moves; each `run()` is a new start.
const QString kEnglish = QStringLiteral("placements.en.json");

struct Fixture
{
    // Members are built in declaration order, so dir exists before prefs takes a path inside it,
    // and prefs exists before docs is built on it; reordering the fields would break that.
    explicit Fixture(QString base = QStringLiteral("http://127.0.0.1:9"))
        : prefs(dir.filePath(QStringLiteral("settings.ini"))), docs(prefs),
          serverBase(std::move(base))
    {
    }
    // Each call is a new start on the same stores. The clock lambda reads now on every call, so a
    // test that moves f.now is seen by a running instance. The lambda also holds this, so no
    // VeskPlaces may outlive its Fixture.
    std::unique_ptr<VeskPlaces> run()
    {
        return std::make_unique<VeskPlaces>(prefs, &client, serverBase, [this] { return now; });
    }
    QTemporaryDir dir;
    Preferences prefs;
    VeskDocs docs;
    QNetworkAccessManager client;
    QString serverBase;
    // 06:00 UTC is 11:30 in India.
    QDateTime now = utc("2026-12-17T06:00:00Z");
};

} // namespace

Q_DECLARE_METATYPE(testing::HttpResponse)

namespace {

// One top placement with a text id and one popup with the number 7, which the fetch test expects
// back as the id "7".
const QByteArray kTwo = R"({"ok":true,"items":[
  {"id":"a","pos":"top","type":"quote","text":"Hello"},
  {"id":7,"pos":"popup","title":"Seven"}]})";

} // namespace

class TstVeskPlaces : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after every test function, so the recording opener set in linkSchemes does not carry
    // over into later tests.
    void cleanup() { setBrowserOpener({}); }
    void selectionByPosition_data();
    void selectionByPosition();
    void dayInIndiaAtMidnight_data();
    void dayInIndiaAtMidnight();
    void closedStaysForTheDayAcrossRestarts();
    void fetchAppliesStoresAndShowsStoredFirst();
    void wrongAnswersLeaveWhatWasShown_data();
    void wrongAnswersLeaveWhatWasShown();
    void manyItemsAndHugeTextsAreBounded();
    void storedPlacementsAreReadSafely_data();
    void storedPlacementsAreReadSafely();
    void linkSchemes_data();
    void linkSchemes();
    void countdown_data();
    void countdown();
    void colours_data();
    void colours();
    void entriesOfButtonsAndCards();
};

void TstVeskPlaces::selectionByPosition_data()
{
    QTest::addColumn<QByteArray>("items");
    QTest::addColumn<QStringList>("closed");
    QTest::addColumn<QStringList>("top");
    QTest::addColumn<QStringList>("bottom");
    QTest::addColumn<QStringList>("popups");

    // Only exact lower-case top, bottom and popup are placed; side, a missing pos, "TOP", a
    // numeric pos and the non-object entries appear in no list.
    const QByteArray mixed = R"([
      {"id":"t1","pos":"top"},{"id":"p1","pos":"popup"},{"id":"b1","pos":"bottom"},
      {"id":"t2","pos":"top"},{"id":"p2","pos":"popup"},{"id":"x","pos":"side"},
      {"id":"n"},{"id":"u","pos":"TOP"},{"id":"num","pos":3},"text",5,null,[1]])";
    QTest::newRow("in order, unknown positions never shown")
        << mixed << QStringList{} << QStringList{"t1", "t2"} << QStringList{"b1"}
        << QStringList{"p1", "p2"};
    // Closing p1 leaves p2 as the only popup, and closing t2 removes it from top.
    QTest::newRow("closing the first popup brings the second")
        << mixed << QStringList{"p1", "t2"} << QStringList{"t1"} << QStringList{"b1"}
        << QStringList{"p2"};
    // The id 12 is closed through its text "12"; true becomes "true" and a missing id becomes the
    // empty string, and both of those still show.
    QTest::newRow("ids by their text form")
        << QByteArray(R"([{"id":12,"pos":"top"},{"id":true,"pos":"top"},{"pos":"top"}])")
        << QStringList{"12"} << QStringList{"true", ""} << QStringList{} << QStringList{};
    // A single object instead of a list gives nothing anywhere.
    QTest::newRow("not a list") << QByteArray(R"({"id":"a","pos":"top"})") << QStringList{}
                                << QStringList{} << QStringList{} << QStringList{};
}

void TstVeskPlaces::selectionByPosition()
{
    QFETCH(QByteArray, items);
    QFETCH(QStringList, closed);
    QFETCH(QStringList, top);
    QFETCH(QStringList, bottom);
    QFETCH(QStringList, popups);
    const VeskPlaces::Shown shown =
        VeskPlaces::select(VeskPlaces::list(Json::parse(items.constData())),
                           QSet<QString>(closed.cbegin(), closed.cend()));
    QCOMPARE(idsOf(shown.top), top);
    QCOMPARE(idsOf(shown.bottom), bottom);
    QCOMPARE(idsOf(shown.popups), popups);
}

void TstVeskPlaces::dayInIndiaAtMidnight_data()
{
    QTest::addColumn<QDateTime>("at");
    QTest::addColumn<QString>("day");
    // India is UTC+5:30, so the day turns at 18:30 UTC: 18:29:59 UTC is still 23:59:59 on the 16th
    // there.
    QTest::newRow("a second before midnight in India")
        << utc("2026-12-16T18:29:59Z") << "2026-12-16";
    QTest::newRow("midnight in India") << utc("2026-12-16T18:30:00Z") << "2026-12-17";
    QTest::newRow("UTC midnight is morning in India")
        << utc("2026-12-17T00:00:00Z") << "2026-12-17";
    QTest::newRow("the year turns") << utc("2026-12-31T18:30:00Z") << "2027-01-01";
    // 18:45 UTC on the 28th is 00:15 in India, and 2028 has a 29 February.
    QTest::newRow("a leap day") << utc("2028-02-28T18:45:00Z") << "2028-02-29";
    // 23:59 at UTC-5 is 04:59 UTC, which is 10:29 on the 17th in India.
    QTest::newRow("given in another zone")
        << QDateTime::fromString(QStringLiteral("2026-12-16T23:59:00-05:00"), Qt::ISODate)
        << "2026-12-17";
}

void TstVeskPlaces::dayInIndiaAtMidnight()
{
    QFETCH(QDateTime, at);
    QFETCH(QString, day);
    QCOMPARE(VeskPlaces::dayOf(at), day);
}

void TstVeskPlaces::closedStaysForTheDayAcrossRestarts()
{
    Fixture f;
    // Seeds the English list in the preferences before the first start.
    f.prefs.setString(QStringLiteral("vesk.places.en"),
                      QStringLiteral(R"([{"id":"a","pos":"top"},{"id":"b","pos":"top"}])"));
    f.now = utc("2026-12-17T18:20:00Z"); // 23:50 in India
    {
        auto places = f.run();
        places->start();
        QCOMPARE(idsOf(places->top()), (QStringList{"a", "b"}));
        QSignalSpy changed(places.get(), &VeskPlaces::changed);
        // close emits changed exactly once and hides the id straight away.
        places->close(QStringLiteral("a"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(idsOf(places->top()), QStringList{"b"});
        f.now = utc("2026-12-17T18:31:00Z"); // the next day: hidden for the rest of the run
        QCOMPARE(idsOf(places->top()), QStringList{"b"});
    }
    // A new run reads the marker written on the 17th in India and keeps a hidden.
    f.now = utc("2026-12-17T18:29:00Z"); // 23:59 the same day
    {
        auto places = f.run();
        places->start();
        QCOMPARE(places->closed(), QSet<QString>{"a"});
        QCOMPARE(idsOf(places->top()), QStringList{"b"});
    }
    // At 00:00 in India the marker names the previous day, so the new run starts with nothing
    // closed.
    f.now = utc("2026-12-17T18:30:00Z"); // 00:00 the next day
    {
        auto places = f.run();
        places->start();
        QVERIFY(places->closed().isEmpty());
        QCOMPARE(idsOf(places->top()), (QStringList{"a", "b"}));
    }
    // The marker is kept.
    QCOMPARE(f.prefs.getString(QStringLiteral("vesk.places.closed.a")),
             std::optional<QString>(QStringLiteral("2026-12-17")));
}

void TstVeskPlaces::fetchAppliesStoresAndShowsStoredFirst()
{
    LoopbackServer server;
    server.respondWith(answer(kTwo));
    Fixture f(server.baseUrl());
    f.prefs.setString(QStringLiteral("app_lang"), QStringLiteral("hi"));
    {
        auto places = f.run();
        places->start();
        places->start(); // once per run
        // The fetch is asynchronous, so the check retries until the reply has been applied.
        QTRY_COMPARE_WITH_TIMEOUT(idsOf(places->top()), QStringList{"a"}, testing::kWaitMs);
        QCOMPARE(places->popup().toMap().value(QStringLiteral("id")).toString(),
                 QStringLiteral("7"));
        // Two starts send only one request.
        QCOMPARE(server.requests.size(), 1);
        const HttpRequest &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.target, QByteArray("/api/v1/apps/placements?app=videos&lang=hi"));
        // The placements request must carry no cookie header.
        QVERIFY(!request.hasHeader("cookie"));
    }
    // Stored in a file of its own, not among the preferences.
    QTRY_VERIFY_WITH_TIMEOUT(f.docs.read(QStringLiteral("placements.hi.json"), 1000),
                             testing::kWaitMs);
    QVERIFY(!f.prefs.getString(QStringLiteral("vesk.places.hi")));
    // The next start shows the stored copy before (and without) the server.
    server.respondWith(answer("{}", 503));
    auto places = f.run();
    places->start();
    // Checked without waiting, right after start: the stored copy is shown before any reply.
    QCOMPARE(idsOf(places->top()), QStringList{"a"});
    // start still asks the server once; the 503 it gets is checked through the refresh below.
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 2, testing::kWaitMs);
    // A failed refresh resolves false and leaves the shown list as it was.
    QVERIFY(!testing::await(places->refresh(QStringLiteral("hi"))));
    QCOMPARE(idsOf(places->top()), QStringList{"a"});
    // The language is part of the request, query-encoded.
    QVERIFY(!testing::await(places->refresh(QStringLiteral("a&b=c"))));
    QCOMPARE(server.requests.last().target,
             QByteArray("/api/v1/apps/placements?app=videos&lang=a%26b%3Dc"));
}

void TstVeskPlaces::wrongAnswersLeaveWhatWasShown_data()
{
    QTest::addColumn<HttpResponse>("reply");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QStringList>("top");

    const QStringList kept{"old"};
    // A 500 is refused even though its body holds valid placements.
    QTest::newRow("status 500 with placements") << answer(kTwo, 500) << false << kept;
    QTest::newRow("status 204") << answer("", 204) << false << kept;
    QTest::newRow("ok false") << answer(R"({"ok":false,"items":[]})") << false << kept;
    // ok must be the boolean true; the text "true" does not count.
    QTest::newRow("ok as text") << answer(R"({"ok":"true","items":[]})") << false << kept;
    QTest::newRow("no ok") << answer(R"({"items":[]})") << false << kept;
    QTest::newRow("a list") << answer(R"([{"id":"x","pos":"top"}])") << false << kept;
    QTest::newRow("html") << answer("<html>portal</html>") << false << kept;
    QTest::newRow("bad utf-8") << answer(
                                      "{\"ok\":true,\"items\":[{\"id\":\"\xff\",\"pos\":\"top\"}]}")
                               << false << kept;
    // 5,000 nested brackets are refused as a whole rather than read.
    QTest::newRow("deeply nested")
        << answer("{\"ok\":true,\"items\":" + QByteArray(5000, '[') + QByteArray(5000, ']') + "}")
        << false << kept;
    HttpResponse cut = answer(kTwo);
    cut.cutMidBody = true;
    QTest::newRow("cut off") << cut << false << kept;
    // The text alone is kFetchLimits.maxBytes long, so the body is past the limit.
    QTest::newRow("past the size limit")
        << answer(R"({"ok":true,"items":[{"id":"big","pos":"top","text":")" +
                  QByteArray(VeskPlaces::kFetchLimits.maxBytes, 'x') + "\"}]}")
        << false << kept;
    // With ok true the reply is applied even when items is not a list, and the old placement is
    // gone.
    QTest::newRow("items not a list")
        << answer(R"({"ok":true,"items":{"id":"x"}})") << true << QStringList{};
    // Non-object items are skipped, and the rest of the reply is still applied.
    QTest::newRow("items of the wrong kind skipped")
        << answer(R"({"ok":true,"items":[1,"x",null,{"id":"new","pos":"top"}]})") << true
        << QStringList{"new"};
}

void TstVeskPlaces::wrongAnswersLeaveWhatWasShown()
{
    QFETCH(HttpResponse, reply);
    QFETCH(bool, applied);
    QFETCH(QStringList, top);
    LoopbackServer server;
    server.respondWith(reply);
    Fixture f(server.baseUrl());
    // Seeded through the preferences; rows with applied false must find this same text in the
    // documents store after the refresh.
    const QString stored = QStringLiteral(R"([{"id":"old","pos":"top"}])");
    f.prefs.setString(QStringLiteral("vesk.places.en"), stored);
    auto places = f.run();
    places->start();
    QCOMPARE(testing::await(places->refresh(QStringLiteral("en"))), applied);
    QCOMPARE(idsOf(places->top()), top);
    if (!applied) {
        QCOMPARE(f.docs.read(kEnglish, 1000), std::optional(stored.toUtf8()));
    }
}

void TstVeskPlaces::manyItemsAndHugeTextsAreBounded()
{
    // One bottom placement with a 500,000-character title, then 5,000 button placements
    // alternating popup (even i) and top (odd i), the first with 3,001 buttons.
    QByteArray body = R"({"ok":true,"items":[{"id":"long","pos":"bottom","title":")" +
                      QByteArray(500000, 'w') + R"("})";
    for (int i = 0; i < 5000; ++i) {
        body += R"(,{"id":)" + QByteArray::number(i) + R"(,"pos":")" + (i % 2 ? "top" : "popup") +
                R"(","type":"buttons","items":[)";
        if (i == 0) {
            for (int b = 0; b < 3000; ++b) {
                body += R"({"label":"b","url":"https://x.example/"},)";
            }
        }
        body += R"({"label":"last"}]})";
    }
    body += "]}";
    // The body stays under the byte limit, so the caps, not the size check, are what is tested.
    QVERIFY(body.size() < VeskPlaces::kFetchLimits.maxBytes);
    LoopbackServer server;
    server.respondWith(answer(body));
    Fixture f(server.baseUrl());
    auto places = f.run();
    QVERIFY(testing::await(places->refresh(QStringLiteral("en"))));
    // The first of each list: "long", then 99 of the 5,000.
    QCOMPARE(places->items().size(), VeskPlaces::kMaxEntries);
    // The 99 after "long" are i from 0 to 98, and the odd ones among them number 49.
    QCOMPARE(places->top().size(), 49);
    const QVariantMap first = places->popup().toMap();
    // The first popup is i = 0, whose 3,001 buttons are cut to kMaxEntries.
    QCOMPARE(first.value(QStringLiteral("entries")).toList().size(), VeskPlaces::kMaxEntries);
    const QString title =
        places->bottom().first().toMap().value(QStringLiteral("title")).toString();
    // The title is cut to kMaxTextChars and ended with the ellipsis U+2026, hence one character
    // more.
    QCOMPARE(title.size(), VeskPlaces::kMaxTextChars + 1);
    QVERIFY(title.endsWith(QChar(0x2026)));
}

void TstVeskPlaces::storedPlacementsAreReadSafely_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("shown"); // top placements at the start

    // A stored copy in the reply's own form and a bare list are both read.
    QTest::newRow("as the server sent them") << kTwo << 1;
    QTest::newRow("an earlier build's list") << QByteArray(R"([{"id":"a","pos":"top"}])") << 1;
    QTest::newRow("nested 100,000 deep")
        << QByteArray(R"({"ok":true,"items":)") + QByteArray(100000, '[') +
               QByteArray(100000, ']') + "}"
        << 0;
    // 45,000 top placements and a trailing empty object; only kMaxEntries of them are shown.
    QByteArray many = "[";
    for (int i = 0; i < 45000; ++i) {
        many += R"({"id":)" + QByteArray::number(i) + R"(,"pos":"top"},)";
    }
    many += "{}]";
    QTest::newRow("45,000 placements") << many << VeskPlaces::kMaxEntries;
    // Valid JSON padded with spaces past kFetchLimits.maxBytes is not read at all.
    QTest::newRow("past the size limit")
        << kTwo + QByteArray(VeskPlaces::kFetchLimits.maxBytes, ' ') << 0;
}

void TstVeskPlaces::storedPlacementsAreReadSafely()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, shown);
    Fixture f;
    // Written to the documents store directly, with no preference set.
    QVERIFY(testing::await(f.docs.write(kEnglish, stored)));
    auto places = f.run();
    places->start();
    // The check retries, so loading the stored copy may finish after start returns.
    QTRY_COMPARE_WITH_TIMEOUT(places->top().size(), shown, testing::kWaitMs);
    // Reading the stored copy must not write a copy of it into the preferences.
    QVERIFY(!QFileInfo::exists(f.prefs.filePath()) ||
            !f.prefs.getString(QStringLiteral("vesk.places.en")));
}

void TstVeskPlaces::linkSchemes_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("opened"); // empty: nothing opened

    QTest::newRow("https") << "https://tambir.example/hub/"
                           << "https://tambir.example/hub/";
    // Surrounding spaces and line breaks are trimmed, and the scheme is lowercased.
    QTest::newRow("http, trimmed") << "  http://tambir.example/x \n"
                                   << "http://tambir.example/x";
    QTest::newRow("scheme in capitals") << "HTTPS://tambir.example/"
                                        << "https://tambir.example/";
    QTest::newRow("tel") << "tel:+912012345678"
                         << "tel:+912012345678";
    QTest::newRow("mailto") << "mailto:help@tambir.example"
                            << "mailto:help@tambir.example";
    // Of these rows, only http and https with a host, tel with a number and mailto open anything.
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("custom scheme") << "tambir://open?app=chat"
                                   << "";
    QTest::newRow("intent") << "intent://x#Intent;end"
                            << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "";
    QTest::newRow("no scheme") << "tambir.example/hub"
                               << "";
    QTest::newRow("web without a host") << "https:///path"
                                        << "";
    QTest::newRow("tel without a number") << "tel:"
                                          << "";
    QTest::newRow("unparsable") << "http://exa mple.com/"
                                << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TstVeskPlaces::linkSchemes()
{
    QFETCH(QString, link);
    QFETCH(QString, opened);
    QStringList seen;
    // The recorder reports success, so the result of open depends only on whether it passed the
    // address on.
    setBrowserOpener([&seen](const QUrl &url) {
        seen << url.toString();
        return true;
    });
    Fixture f;
    auto places = f.run();
    QCOMPARE(places->open(link), !opened.isEmpty());
    QCOMPARE(seen, opened.isEmpty() ? QStringList{} : QStringList{opened});
}

void TstVeskPlaces::countdown_data()
{
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("text");

    // Now is 2026-12-17 11:30 in India.
    QTest::newRow("a minute ago") << "2026-12-17T11:29"
                                  << "over";
    // 13:00 less 11:30 is 1h 30m, and hours and minutes are shown even when zero.
    QTest::newRow("90 minutes ahead") << "2026-12-17T13:00"
                                      << "1h 30m";
    // Exactly now gives 0h 0m, not the fallback, so only a past time counts as over.
    QTest::newRow("exactly now") << "2026-12-17T11:30"
                                 << "0h 0m";
    // From the 17th at 11:30 to the 19th at 16:37 is 2 days, 5 hours and 7 minutes; days appear
    // only when there is at least one.
    QTest::newRow("days ahead") << "2026-12-19T16:37"
                                << "2d 5h 7m";
    QTest::newRow("one day exactly") << "2026-12-18T11:30"
                                     << "1d 0h 0m";
    // 07:00 UTC is 12:30 in India, one hour ahead; the times without a zone are read as India
    // time.
    QTest::newRow("with its own zone") << "2026-12-17T07:00:00Z"
                                       << "1h 0m";
    // Any time that cannot be read gives the fallback text.
    QTest::newRow("not a time") << "soon"
                                << "over";
    QTest::newRow("empty") << ""
                           << "over";
    QTest::newRow("month 13") << "2026-13-01T10:00"
                              << "over";
    QTest::newRow("long ago") << "1900-01-01T00:00"
                              << "over";
}

void TstVeskPlaces::countdown()
{
    QFETCH(QString, until);
    QFETCH(QString, text);
    // now is passed in as 06:00 UTC, which is 11:30 in India.
    QCOMPARE(VeskPlaces::countdownText(until, QStringLiteral("over"), utc("2026-12-17T06:00:00Z")),
             text);
}

void TstVeskPlaces::colours_data()
{
    QTest::addColumn<QByteArray>("placement");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<QColor>("bg2");
    QTest::addColumn<QColor>("ink");

    const QColor none;
    // Hex digits are read in either case.
    QTest::newRow("mixed case, two colours")
        << QByteArray(R"({"bg1":"#aAbBcC","bg2":"#000001","color":"#102030"})") << true
        << QColor(0, 0, 1) << QColor(0x10, 0x20, 0x30);
    // A bad bg2 leaves bg1 to frame the placement alone, and a bad color gives white ink.
    QTest::newRow("bg2 invalid: bg1 alone, white ink")
        << QByteArray(R"({"bg1":"#AABBCC","bg2":"red","color":"#12345"})") << true
        << QColor(0xAA, 0xBB, 0xCC) << QColor(Qt::white);
    // Without a valid bg1 nothing is framed, and even the valid color is not used.
    QTest::newRow("five digits") << QByteArray(R"({"bg1":"#abcde","color":"#102030"})") << false
                                 << none << none;
    QTest::newRow("no hash") << QByteArray(R"({"bg1":"abcdef"})") << false << none << none;
    // The value must be exactly a hash and six digits: a trailing line break or a number fails.
    QTest::newRow("trailing line break")
        << QByteArray(R"({"bg1":"#abcdef\n"})") << false << none << none;
    QTest::newRow("a number") << QByteArray(R"({"bg1":123456})") << false << none << none;
}

void TstVeskPlaces::colours()
{
    QFETCH(QByteArray, placement);
    QFETCH(bool, framed);
    QFETCH(QColor, bg2);
    QFETCH(QColor, ink);
    const QVariantMap view = VeskPlaces::view(Json::parse(placement.constData()));
    QCOMPARE(view.value(QStringLiteral("framed")).toBool(), framed);
    QCOMPARE(view.value(QStringLiteral("bg2")).value<QColor>(), bg2);
    QCOMPARE(view.value(QStringLiteral("ink")).value<QColor>(), ink);
}

void TstVeskPlaces::entriesOfButtonsAndCards()
{
    const QList<Json> placements = parsedList(R"([
      {"id":1,"type":"buttons","items":[{"label":"Go","url":"https://a.example/"},
        {"label":"","url":"https://b.example/"},{"url":"x"},{"label":" ","kind":"ghost"},3]},
      {"id":2,"type":"cards","items":[{"img":"https://a.example/1.png","title":" T "},
        {"img":"file:///etc/passwd","icon":"📅","text":"t"}]},
      {"id":3,"type":"image","src":" file:///home/u/x.png ","title":" Hi "},
      {"id":4,"type":"marquee","title":" Hi ","text":"Body"}])");
    QCOMPARE(placements.size(), 4);

    const QVariantList buttons = VeskPlaces::view(placements[0]).value("entries").toList();
    // Buttons with an empty or missing label and the number entry are dropped; a label of a single
    // space is kept.
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0].toMap().value("label").toString(), QStringLiteral("Go"));
    QCOMPARE(buttons[0].toMap().value("ghost").toBool(), false);
    QCOMPARE(buttons[1].toMap().value("label").toString(), QStringLiteral(" "));
    QCOMPARE(buttons[1].toMap().value("url").toString(), QString());
    // kind ghost sets ghost, and a button without a url gets an empty one.
    QCOMPARE(buttons[1].toMap().value("ghost").toBool(), true);

    const QVariantList cards = VeskPlaces::view(placements[1]).value("entries").toList();
    QCOMPARE(cards.size(), 2);
    // Card titles are kept untrimmed, while card images from a file address are cleared.
    QCOMPARE(cards[0].toMap().value("title").toString(), QStringLiteral(" T "));
    QCOMPARE(cards[0].toMap().value("img").toString(), QStringLiteral("https://a.example/1.png"));
    QCOMPARE(cards[1].toMap().value("img").toString(), QString()); // pictures from the web only

    const QVariantMap image = VeskPlaces::view(placements[2]);
    QCOMPARE(image.value("layout").toString(), QStringLiteral("image"));
    // An image from a file address is cleared, with or without surrounding spaces.
    QCOMPARE(image.value("src").toString(), QString());
    const QVariantMap text = VeskPlaces::view(placements[3]);
    // marquee gets the text layout, and its title is trimmed.
    QCOMPARE(text.value("layout").toString(), QStringLiteral("text"));
    QCOMPARE(text.value("title").toString(), QStringLiteral("Hi"));
}

QTEST_GUILESS_MAIN(TstVeskPlaces)
#include "tst_vesk_places.moc"
