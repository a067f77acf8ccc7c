// The help centre: reading topic documents, the stored topics and their fallbacks, search,
// answers with emphasis and sources, and the page's questions and tickets against a
// loopback help server.
#include "await.h"
#include "hostile_server.h"
#include "legal/browser_launcher.h"
#include "link/vesk_help.h"
#include "link/vesk_help_page.h"
#include "loopback_server.h"
#include "store/preferences.h"
#include "waits.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HostileAnswer;
using testing::HostileServer;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Where earlier builds kept the topics, and where they are now.
const QString kStoredKey = QStringLiteral("vesk.help.topics");
// The document name in VeskDocs where a refresh stores the topics it received.
const QString kStoredDoc = QStringLiteral("help.json");
const QString kNowhere = QStringLiteral("http://127.0.0.1:9"); // nothing listens there

// A topic without an "id" shows as "?", so it fails a comparison instead of quietly vanishing from
// the list.
QStringList idsOf(const QList<HelpTopic> &topics)
{
    QStringList ids;
    for (const HelpTopic &topic : topics) {
        ids << QString::fromStdString(topic.value("id", std::string("?")));
    }
    return ids;
}

// Reads the "id" of each map-shaped view the page hands out; a view without one gives an empty
// string.
QStringList idsOf(const QVariantList &views)
{
    QStringList ids;
    for (const QVariant &view : views) {
        ids << view.toMap().value(QStringLiteral("id")).toString();
    }
    return ids;
}

// A complete JSON response with the given status; the final false keeps the body from being cut
// mid-way.
HttpResponse answer(int status, const QByteArray &body)
{
    return HttpResponse{status, body, "application/json", {}, false};
}

// Topics with words spread over the fields that search looks in, and one it does not.
const QByteArray kTopics = R"({"topics":[
  {"id":"a","title":"Upload a Video","summary":"From the computer","tags":["publish"]},
  {"id":"b","title":"Going live","purpose":"Stream with CHAT","steps":["Click Go live"]},
  {"id":"c","title":"Playlists","flow":["upload"],"tips":["video"]},
  {"id":"d","title":"Share","steps":["Copy the video link"],"tags":["upload"]}
]})";

// Members are built in declaration order, whatever the initializer list says: `dir` exists before
// `prefs` takes a path inside it, and `prefs` and `client` exist before `docs` and `help` are
// given them. They are destroyed in reverse, so `page` goes before the `help` it points at. By
// default the base is `kNowhere`, so every network request fails.
struct Fixture
{
    explicit Fixture(const QString &base = kNowhere)
        : prefs(dir.filePath(QStringLiteral("settings.ini"))), docs(prefs),
          help(prefs, &client, base)
    {
        // The page reads topics and sends questions through `help`, so it is wired in before any
        // test calls it.
        page.setHelp(&help);
    }
    QTemporaryDir dir;
    Preferences prefs;
    VeskDocs docs;
    QNetworkAccessManager client;
    VeskHelp help;
    VeskHelpPage page;
};

// The chat is newest first, so index 0 is the latest question; on an empty chat this gives an
// empty map.
QVariantMap firstChat(const VeskHelpPage &page)
{
    return page.chat().value(0).toMap();
}

} // namespace

// Lets HttpResponse be a data column read back with QFETCH.
Q_DECLARE_METATYPE(HttpResponse)

class TstVeskHelp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentsAreReadTolerantly_data();
    void documentsAreReadTolerantly();
    void storedTopicsFallBackToTheBuiltInOnes_data();
    void storedTopicsFallBackToTheBuiltInOnes();
    void refreshStoresOnlyTopicsItGot_data();
    void refreshStoresOnlyTopicsItGot();
    void search_data();
    void search();
    void emphasis_data();
    void emphasis();
    void pageShowsStoredTopicsThenTheServers();
    void pageWithoutNetworkIsOffline();
    void questionsAndTheirAnswers_data();
    void questionsAndTheirAnswers();
    void oneQuestionAtATime();
    void sourceOpensItsTopic();
    void tickets_data();
    void tickets();
    void helpCenterOpensInTheBrowser();
    void refreshEndsAtItsTimeOut();
};

// Topics count only when they come from a "topics" array in an object or from a bare top-level
// array; any other document, or any fault in it, yields no topics at all.
void TstVeskHelp::documentsAreReadTolerantly_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("ids");

    const QStringList none;
    // Members other than "topics", such as "app", are ignored.
    QTest::newRow("object") << QByteArray(R"({"topics":[{"id":"a"},{"id":"b"}],"app":"x"})")
                            << QStringList{"a", "b"};
    // Leading white space before a bare array is accepted.
    QTest::newRow("array alone") << QByteArray(" \n[{\"id\":\"a\"}]") << QStringList{"a"};
    // Entries that are not objects are skipped one by one; the objects that remain keep their
    // order.
    QTest::newRow("non-objects dropped")
        << QByteArray(R"({"topics":[1,{"id":"a"},"b",null,[],{"id":"c"}]})")
        << QStringList{"a", "c"};
    QTest::newRow("topics is an object") << QByteArray(R"({"topics":{"id":"a"}})") << none;
    QTest::newRow("no topics") << QByteArray(R"({"items":[{"id":"a"}]})") << none;
    QTest::newRow("text") << QByteArray(R"("topics")") << none;
    QTest::newRow("html") << QByteArray("<html>oops</html>") << none;
    QTest::newRow("empty") << QByteArray() << none;
    // A complete array followed by more text is rejected whole rather than read up to its end.
    QTest::newRow("array with members after it")
        << QByteArray(R"([{"id":"a"}],"topics":[{"id":"x"}])") << none;
    QTest::newRow("cut") << QByteArray(R"({"topics":[{"id":"a"})") << none;
    // A single invalid UTF-8 byte inside a string rejects the whole document.
    QTest::newRow("bad utf-8") << QByteArray("{\"topics\":[{\"id\":\"\xff\"}]}") << none;
    // 5000 nested empty arrays inside an otherwise well-formed object still yield no topics.
    QTest::newRow("nested too deep")
        << QByteArray(R"({"topics":[)") + QByteArray(5000, '[') + QByteArray(5000, ']') + "]}"
        << none;
}

void TstVeskHelp::documentsAreReadTolerantly()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, ids);
    QCOMPARE(idsOf(veskHelpDecode(document)), ids);
}

void TstVeskHelp::storedTopicsFallBackToTheBuiltInOnes_data()
{
    QTest::addColumn<QString>("stored");  // "-": nothing stored
    QTest::addColumn<QStringList>("ids"); // empty: the built-in ones

    // With nothing usable stored, `ids` stays empty and the test expects the eight built-in
    // topics.
    QTest::newRow("nothing stored") << "-" << QStringList();
    QTest::newRow("malformed") << "[{\"id\":" << QStringList();
    QTest::newRow("empty list") << "[]" << QStringList();
    QTest::newRow("only non-objects") << "[1,2]" << QStringList();
    QTest::newRow("stored topics") << R"([{"id":"x"},{"id":"y"}])" << QStringList{"x", "y"};
}

void TstVeskHelp::storedTopicsFallBackToTheBuiltInOnes()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ids);
    Fixture f;
    if (stored != QLatin1String("-")) {
        // Only rows with something to store write it under the preference key.
        QVERIFY(f.prefs.setString(kStoredKey, stored));
    }
    const QList<HelpTopic> topics = testing::await(f.help.saved());
    if (!ids.isEmpty()) {
        QCOMPARE(idsOf(topics), ids);
        return;
    }
    // The eight built-in topics, in this order.
    QCOMPARE(idsOf(topics),
             (QStringList{"videos-app", "upload-share-live", "spiritual-page", "share-suite",
                          "vizarezev", "report-data", "install-connect", "hub"}));
    for (const HelpTopic &topic : topics) {
        // Each of the eight built-in topics must carry all thirteen keys.
        for (const char *key : {"id", "icon", "title", "summary", "purpose", "steps", "flow",
                                "tips", "tags", "cat", "route", "who", "related"}) {
            QVERIFY2(topic.contains(key), key);
        }
    }
}

void TstVeskHelp::refreshStoresOnlyTopicsItGot_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A row with no expected ids means refresh yields nothing and the previously stored document
    // is left as it was.
    QTest::addColumn<QStringList>("ids"); // empty: none, and the old copy stays

    QTest::newRow("object") << 200 << kTopics << QStringList{"a", "b", "c", "d"};
    QTest::newRow("array") << 200 << QByteArray(R"([{"id":"z"}])") << QStringList{"z"};
    // An empty list counts as receiving nothing, so it does not replace the stored copy.
    QTest::newRow("empty list") << 200 << QByteArray(R"({"topics":[]})") << QStringList();
    QTest::newRow("only non-objects") << 200 << QByteArray("[1,\"a\"]") << QStringList();
    QTest::newRow("not json") << 200 << QByteArray("<html>") << QStringList();
    // A 500 status is refused even though its body holds valid topics, so the status is checked as
    // well as the body.
    QTest::newRow("server error") << 500 << kTopics << QStringList();
    QTest::newRow("too many") << 429 << QByteArray(R"({"error":"slow down"})") << QStringList();
    // Parsed away from the window's thread; the first ones kept.
    const QStringList many(kVeskMaxHelpTopics, QStringLiteral("w"));
    QTest::newRow("thousands of topics")
        << 200
        << QByteArray("{\"topics\":[") +
               QByteArray("{\"id\":\"w\",\"title\":\"t\"},").repeated(20000) + "{\"id\":\"end\"}]}"
        << many;
    // kTopics followed by `maxBytes` spaces overshoots the limit by the size of kTopics; the
    // spaces alone would still parse, so only the size check refuses it.
    QTest::newRow("past the size limit")
        << 200 << kTopics + QByteArray(VeskHelp::kTopicsLimits.maxBytes, ' ') << QStringList();
}

void TstVeskHelp::refreshStoresOnlyTopicsItGot()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, ids);
    LoopbackServer server;
    server.respondWith(answer(status, body));
    // The trailing slash on the base must not double up in the request path checked below.
    Fixture f(server.baseUrl() + QStringLiteral("/"));
    const QByteArray old = R"([{"id":"old"}])";
    // An old copy is written first so the failing rows can show it survives.
    QVERIFY(testing::await(f.docs.write(kStoredDoc, old)));

    const std::optional<QList<HelpTopic>> fresh = testing::await(f.help.refresh());
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(server.requests[0].method, QByteArray("GET"));
    QCOMPARE(server.requests[0].target, QByteArray("/api/v1/help/app/videos"));
    // Topic requests go out without cookies.
    QVERIFY(!server.requests[0].hasHeader("cookie"));

    if (ids.isEmpty()) {
        QVERIFY(!fresh);
        // A limit of 100 is well above the old document's size, so any difference would be in its
        // content.
        QCOMPARE(f.docs.read(kStoredDoc, 100), std::optional<QByteArray>(old));
        return;
    }
    QVERIFY(fresh);
    QCOMPARE(idsOf(*fresh), ids);
    // After a successful refresh, `saved()` returns the new topics.
    QCOMPARE(idsOf(testing::await(f.help.saved())), ids); // stored for the next time
    // The topics go to their own document, and the preferences file is never created.
    QVERIFY(!QFileInfo::exists(f.prefs.filePath()));      // in a file of its own
}

// Query words are split on white space, matched regardless of case, and each one must appear in
// the title, summary, purpose, steps or tags of the same topic; flow and tips are not searched. An
// open topic comes first only if it passes the filter.
void TstVeskHelp::search_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("openId");
    QTest::addColumn<QStringList>("ids");

    QTest::newRow("nothing") << ""
                             << "" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("white space") << " \t "
                                 << "" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("title, any case") << "VIDEO"
                                     << "" << QStringList{"a", "d"};
    // "upload" is in a's title and d's tags; c has it only in flow, so c is not shown.
    QTest::newRow("tags count, flow and tips do not") << "upload"
                                                      << "" << QStringList{"a", "d"};
    QTest::newRow("two words in different fields") << "upload  computer"
                                                   << "" << QStringList{"a"};
    QTest::newRow("purpose and steps") << "chat click"
                                       << "" << QStringList{"b"};
    // b has "live" and d has "share", but no topic has both, so nothing is shown.
    QTest::newRow("one word missing") << "live share"
                                      << "" << QStringList();
    // Absent fields are not turned into the text "null" and then matched.
    QTest::newRow("absent fields add no words") << "null"
                                                << "" << QStringList();
    // The open topic c moves to the front, and the rest keep their document order.
    QTest::newRow("open topic first") << ""
                                      << "c" << QStringList{"c", "a", "b", "d"};
    QTest::newRow("open topic filtered out") << "upload"
                                             << "b" << QStringList{"a", "d"};
}

void TstVeskHelp::search()
{
    QFETCH(QString, query);
    QFETCH(QString, openId);
    QFETCH(QStringList, ids);
    // An empty `openId` means no topic is open.
    const std::optional<QString> open =
        openId.isEmpty() ? std::nullopt : std::optional<QString>(openId);
    QCOMPARE(idsOf(veskHelpShown(veskHelpDecode(kTopics), query, open)), ids);
}

// Pairs of "**" switch bold on and off. A mark left open, or an empty pair, drops its marks and
// leaves the text plain. Styling escapes the text of every run, wraps bold runs in <b>, and turns
// line breaks into <br>.
void TstVeskHelp::emphasis_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("plain"); // the runs joined: no marks left
    QTest::addColumn<QStringList>("bold");
    QTest::addColumn<QString>("styled");

    QTest::newRow("none") << "Just text"
                          << "Just text" << QStringList() << "Just text";
    QTest::newRow("two bold words") << "**Upload** a file, then **Share**"
                                    << "Upload a file, then Share" << QStringList{"Upload", "Share"}
                                    << "<b>Upload</b> a file, then <b>Share</b>";
    QTest::newRow("mark left open") << "a **b"
                                    << "a b" << QStringList() << "a b";
    QTest::newRow("empty emphasis") << "x****y"
                                    << "xy" << QStringList() << "xy";
    // The server's markup stays text: <, > and & are escaped even inside a bold run, so the only
    // tags in the result are the ones styling adds.
    QTest::newRow("server markup is text") << "<img src=x> & **<i>y</i>**"
                                           << "<img src=x> & <i>y</i>" << QStringList{"<i>y</i>"}
                                           << "&lt;img src=x&gt; &amp; <b>&lt;i&gt;y&lt;/i&gt;</b>";
    QTest::newRow("lines") << "**T** — p\n1. s"
                           << "T — p\n1. s" << QStringList{"T"} << "<b>T</b> — p<br>1. s";
}

// Joining the runs must give the text with every mark removed, and the bold runs must be exactly
// the emphasised words.
void TstVeskHelp::emphasis()
{
    QFETCH(QString, text);
    QFETCH(QString, plain);
    QFETCH(QStringList, bold);
    QFETCH(QString, styled);
    const QList<TextRun> runs = veskEmphasisRuns(text);
    QString joined;
    QStringList boldRuns;
    for (const TextRun &run : runs) {
        joined += run.text;
        if (run.bold) {
            boldRuns << run.text;
        }
    }
    QCOMPARE(joined, plain);
    QCOMPARE(boldRuns, bold);
    QCOMPARE(veskStyledText(runs), styled);
}

// Loading shows the stored topics at once, then replaces them with the server's once its refresh
// succeeds.
void TstVeskHelp::pageShowsStoredTopicsThenTheServers()
{
    LoopbackServer server;
    server.respondWith(answer(200, kTopics));
    Fixture f(server.baseUrl());
    // The topics are stored under the preference key, not in the document.
    QVERIFY(f.prefs.setString(kStoredKey, QStringLiteral(R"([{"id":"old","title":"Old"}])")));

    f.page.load();
    QCOMPARE(idsOf(f.page.topics()), QStringList{"old"}); // at once, before the server answers
    QTRY_COMPARE_WITH_TIMEOUT(idsOf(f.page.topics()), (QStringList{"a", "b", "c", "d"}),
                              testing::kWaitMs);
    QVERIFY(!f.page.offline());

    const QVariantMap b = f.page.topics().at(1).toMap();
    QCOMPARE(b.value("icon").toString(), QStringLiteral("📘")); // no icon of its own
    QCOMPARE(b.value("purpose").toString(), QStringLiteral("Stream with CHAT"));
    // A list appears only for a list field that has entries; b's "purpose" is a string and shows
    // as text, while its steps are numbered "1. ".
    const QVariantList lists = b.value("lists").toList();
    QCOMPARE(lists.size(), 1); // only "steps" has entries
    QCOMPARE(lists[0].toMap().value("heading").toString(), QStringLiteral("Steps"));
    QCOMPARE(lists[0].toMap().value("lines").toStringList(), QStringList{"1. Click Go live"});
    // c has both flow and tips; its second list holds the tips, each marked with "• ".
    const QVariantMap c = f.page.topics().at(2).toMap();
    QCOMPARE(c.value("lists").toList().at(1).toMap().value("lines").toStringList(),
             QStringList{"• video"});

    // Setting the query filters again at once, with no wait.
    f.page.setQuery(QStringLiteral("upload computer"));
    QCOMPARE(idsOf(f.page.topics()), QStringList{"a"});
}

void TstVeskHelp::pageWithoutNetworkIsOffline()
{
    LoopbackServer server;
    server.respondWith(answer(200, R"({"topics":[]})"));
    // Nothing listening, and a server that answers with an empty topic list, both leave the page
    // offline with the built-in topics.
    for (const QString &base : {kNowhere, server.baseUrl()}) {
        Fixture f(base);
        QSignalSpy changes(&f.page, &VeskHelpPage::changed);
        f.page.load();
        // The page is checked only after it has emitted `changed` twice.
        QTRY_COMPARE_WITH_TIMEOUT(changes.size(), 2, testing::kWaitMs);
        QVERIFY(f.page.offline());
        QCOMPARE(f.page.topics().size(), 8); // the built-in ones
        // A failed or empty refresh stores no document.
        QVERIFY(!f.docs.read(kStoredDoc, VeskHelp::kTopicsLimits.maxBytes));
    }
}

void TstVeskHelp::questionsAndTheirAnswers_data()
{
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("sources");

    // The text shown when an answer cannot be read at all.
    const QString offline = QStringLiteral("No internet — showing the help saved on this device.");
    const HttpResponse none = answer(200, "{}");
    // Sources that are not objects are dropped, and the numeric id 7 is shown as "7".
    QTest::newRow("answer with emphasis and sources")
        << answer(200, R"({"ok":true,"answer":"**Go live** — tap Start","sources":[
             {"id":"b","title":"Going live"},"junk",{"id":7,"title":"Seven"}]})")
        << true << "<b>Go live</b> — tap Start" << QStringList{"b", "7"};
    // A 429 whose body has no answer shows the fixed rate-limit text.
    QTest::newRow("too many requests")
        << answer(429, R"({"error":"Too many requests"})") << true
        << "Too many requests — please try again later." << QStringList();
    // A 500 whose body carries an answer shows that answer rather than an error.
    QTest::newRow("server error with an answer is shown")
        << answer(500, R"({"answer":"down for a moment"})") << true << "down for a moment"
        << QStringList();
    // An object without an answer shows empty text rather than the offline text, and "sources"
    // that is not a list gives no sources.
    QTest::newRow("object without answer")
        << answer(200, R"({"ok":true,"sources":{}})") << true << "" << QStringList();
    // A non-string answer is shown as its text, "42"; a string "sources" is ignored.
    QTest::newRow("answer of another kind")
        << answer(200, R"({"answer":42,"sources":"b"})") << true << "42" << QStringList();
    // A top-level list counts as unreadable even with status 200.
    QTest::newRow("a list") << answer(200, R"([{"answer":"x"}])") << true << offline
                            << QStringList();
    QTest::newRow("html") << answer(502, "<html>bad gateway</html>") << true << offline
                          << QStringList();
    HttpResponse cut = answer(200, R"({"answer":"this is cut somewhere in the middle"})");
    cut.cutMidBody = true;
    QTest::newRow("cut body") << cut << true << offline << QStringList();
    QTest::newRow("no connection") << none << false << offline << QStringList();
    // 400000 copies of "**x** " make a body of about 2.4 MB.
    QTest::newRow("huge answer") << answer(200, "{\"answer\":\"" +
                                                    QByteArray("**x** ").repeated(400000) + "\"}")
                                 << true << "" << QStringList();
}

void TstVeskHelp::questionsAndTheirAnswers()
{
    QFETCH(HttpResponse, response);
    QFETCH(bool, reachable);
    QFETCH(QString, shown);
    QFETCH(QStringList, sources);
    LoopbackServer server;
    // A GET gets a 404; any other method gets the row's response.
    server.handler = [&response](const HttpRequest &request) {
        return request.method == "GET" ? answer(404, "{}") : response;
    };
    Fixture f(reachable ? server.baseUrl() : kNowhere);

    // A question that is only white space is refused and adds nothing to the chat.
    QVERIFY(!f.page.ask(QStringLiteral("  \n ")));
    QVERIFY(f.page.chat().isEmpty());
    // The question is trimmed before it is shown and sent.
    QVERIFY(f.page.ask(QStringLiteral("  How do I go live?  ")));
    QVERIFY(f.page.sending());
    QCOMPARE(firstChat(f.page).value("question").toString(), QStringLiteral("How do I go live?"));
    // The new entry is marked as waiting until the request ends.
    QVERIFY(firstChat(f.page).value("waiting").toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!f.page.sending(), testing::kWaitMs);

    const QVariantMap chat = firstChat(f.page);
    QVERIFY(!chat.value("waiting").toBool());
    if (QByteArray(QTest::currentDataTag()) == "huge answer") {
        // Cut to a size the window lays out at once, still without marks.
        QVERIFY(chat.value("answer").toString().size() < 3 * VeskHelpPage::kMaxShownChars);
        QVERIFY(!chat.value("answer").toString().contains(QStringLiteral("**")));
    } else {
        QCOMPARE(chat.value("answer").toString(), shown);
    }
    QStringList sourceIds;
    for (const QVariant &source : chat.value("sources").toList()) {
        sourceIds << source.toMap().value("id").toString();
    }
    QCOMPARE(sourceIds, sources);

    // Only reachable rows have a request to inspect.
    if (reachable) {
        QCOMPARE(server.requests.size(), 1);
        const HttpRequest &sent = server.requests[0];
        QCOMPARE(sent.target, QByteArray("/api/v1/help/ask"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        QVERIFY(!sent.hasHeader("cookie"));
        const Json wanted{{"app", "videos"}, {"question", "How do I go live?"}, {"lang", "en"}};
        // The body must match Json::dump byte for byte, so key order and spacing matter as well as
        // the values.
        QCOMPARE(sent.body, QByteArray::fromStdString(wanted.dump()));
    }
}

void TstVeskHelp::oneQuestionAtATime()
{
    LoopbackServer server;
    server.respondWith(answer(200, R"({"answer":"first"})"));
    Fixture f(server.baseUrl());
    QVERIFY(f.page.ask(QStringLiteral("one")));
    // A second question is refused while the first is under way, not queued: the server sees two
    // requests in all.
    QVERIFY(!f.page.ask(QStringLiteral("two"))); // one is under way
    QTRY_VERIFY_WITH_TIMEOUT(!f.page.sending(), testing::kWaitMs);
    server.respondWith(answer(200, R"({"answer":"second"})"));
    QVERIFY(f.page.ask(QStringLiteral("two")));
    QTRY_VERIFY_WITH_TIMEOUT(!f.page.sending(), testing::kWaitMs);

    QCOMPARE(server.requests.size(), 2);
    const QVariantList chat = f.page.chat(); // newest first
    QCOMPARE(chat.size(), 2);
    QCOMPARE(chat[0].toMap().value("question").toString(), QStringLiteral("two"));
    QCOMPARE(chat[0].toMap().value("answer").toString(), QStringLiteral("second"));
    QCOMPARE(chat[1].toMap().value("answer").toString(), QStringLiteral("first"));

    // A page closed while its question is under way drops the answer.
    auto closing = std::make_unique<VeskHelpPage>();
    closing->setHelp(&f.help);
    QVERIFY(closing->ask(QStringLiteral("three")));
    closing.reset();
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 3, testing::kWaitMs);
}

void TstVeskHelp::sourceOpensItsTopic()
{
    Fixture f;
    // The stored topics are read while offline, so the order and search results rest on kTopics
    // alone.
    QVERIFY(f.prefs.setString(kStoredKey, QString::fromUtf8(kTopics)));
    f.page.load();
    QTRY_VERIFY_WITH_TIMEOUT(f.page.offline(), testing::kWaitMs);
    f.page.setQuery(QStringLiteral("upload"));
    QCOMPARE(idsOf(f.page.topics()), (QStringList{"a", "d"}));
    QVERIFY(!f.page.topics().at(0).toMap().value("expanded").toBool());

    // Opening a source clears the query, shows every topic with c first, and expands it.
    f.page.openSource(QStringLiteral("c"));
    QCOMPARE(f.page.query(), QString());
    QCOMPARE(idsOf(f.page.topics()), (QStringList{"c", "a", "b", "d"}));
    const QVariantMap open = f.page.topics().at(0).toMap();
    QVERIFY(open.value("expanded").toBool());
    // The open copy gets a key of its own, made from its id and "#open".
    QCOMPARE(open.value("key").toString(), QStringLiteral("c#open"));

    // Toggling collapses the open topic, and toggling another topic expands it where it stands.
    f.page.toggle(QStringLiteral("c"));
    QVERIFY(!f.page.topics().at(0).toMap().value("expanded").toBool());
    f.page.toggle(QStringLiteral("a"));
    QVERIFY(f.page.topics().at(1).toMap().value("expanded").toBool());
}

void TstVeskHelp::tickets_data()
{
    // Each field is trimmed. Message and contact are required, and name is optional.
    QTest::addColumn<QStringList>("fields"); // name, contact, message
    QTest::addColumn<HttpResponse>("response");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("said");

    const QStringList filled{" Asha ", " asha@example.com ", " It does not play. "};
    const QString unsent = QStringLiteral("Could not send — please try again.");
    const QString incomplete =
        QStringLiteral("Please write your message and a phone number or email.");
    const HttpResponse ok = answer(200, R"({"ok":true,"ticket_id":"TK-000042"})");
    QTest::newRow("sent") << filled << ok << true
                          << "Thank you — we will reply on your phone or email. Ticket no. "
                             "TK-000042";
    // A numeric ticket id is shown as its digits.
    QTest::newRow("numeric ticket id")
        << filled << answer(200, R"({"ok":true,"ticket_id":42})") << true
        << "Thank you — we will reply on your phone or email. Ticket no. 42";
    QTest::newRow("no contact") << QStringList{"Asha", "  ", "It does not play."} << ok << true
                                << incomplete;
    QTest::newRow("no message") << QStringList{"Asha", "98765", "\n"} << ok << true << incomplete;
    QTest::newRow("no name is fine") << QStringList{"", "98765", "Hi"} << ok << true
                                     << "Thank you — we will reply on your phone or email. "
                                        "Ticket no. TK-000042";
    QTest::newRow("too many") << filled << answer(429, R"({"ok":false})") << true
                              << "Too many requests — please try again later.";
    // "ok" must be the boolean true; the string "true" counts as a failure.
    QTest::newRow("ok is not true") << filled << answer(200, R"({"ok":"true"})") << true << unsent;
    QTest::newRow("refused") << filled << answer(400, R"({"ok":false,"error":"x"})") << true
                             << unsent;
    QTest::newRow("not json") << filled << answer(200, "thanks") << true << unsent;
    QTest::newRow("no connection") << filled << ok << false << unsent;
}

void TstVeskHelp::tickets()
{
    QFETCH(QStringList, fields);
    QFETCH(HttpResponse, response);
    QFETCH(bool, reachable);
    QFETCH(QString, said);
    LoopbackServer server;
    server.respondWith(response);
    Fixture f(reachable ? server.baseUrl() : kNowhere);
    QSignalSpy messages(&f.page, &VeskHelpPage::message);

    f.page.sendTicket(fields[0], fields[1], fields[2]);
    QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, testing::kWaitMs);
    QCOMPARE(messages[0][0].toString(), said);

    // Rows that fail validation have messages starting with "Please" and send nothing; unreachable
    // rows reach no server.
    const bool validated = said.startsWith(QStringLiteral("Please"));
    QCOMPARE(server.requests.size(), reachable && !validated ? 1 : 0);
    if (server.requests.size() == 1) {
        const HttpRequest &sent = server.requests[0];
        QCOMPARE(sent.target, QByteArray("/api/v1/help/ticket"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        const Json wanted{{"app", "videos"},
                          {"name", fields[0].trimmed().toStdString()},
                          {"contact", fields[1].trimmed().toStdString()},
                          {"message", fields[2].trimmed().toStdString()}};
        QCOMPARE(sent.body, QByteArray::fromStdString(wanted.dump()));
    }
}

void TstVeskHelp::helpCenterOpensInTheBrowser()
{
    QList<QUrl> opened;
    // The opener is replaced with one that records each URL, and it is reset afterwards so later
    // tests do not use it.
    setBrowserOpener([&opened](const QUrl &url) {
        opened << url;
        return true;
    });
    Fixture f(QStringLiteral("http://127.0.0.1:8480/"));
    f.page.openHelpCenter();
    setBrowserOpener({});
    QCOMPARE(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:8480/help/"))});
}

void TstVeskHelp::refreshEndsAtItsTimeOut()
{
    // Never silent for long: only a limit on the whole exchange ends it.
    HostileServer server;
    HostileAnswer trickle = HostileAnswer::ok(kTopics, kTopics.size());
    // Sending the topics with 500 ms pauses keeps the server from ever going silent for long.
    trickle.trickleMs = 500;
    server.answer("/api/v1/help/", trickle);
    Fixture f(server.baseUrl());
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!testing::await(f.help.refresh()));
    // The 5 s slack above the topics time-out catches a refresh that waits for the trickle to
    // finish.
    QVERIFY(clock.elapsed() < VeskHelp::kTopicsLimits.timeoutMs + 5000);
    // The refresh is not retried after being cut.
    QCOMPARE(server.requestCount("/api/v1/help/"), 1);
}

QTEST_GUILESS_MAIN(TstVeskHelp)
#include "tst_vesk_help.moc"
