// The suite's app list: the built-in list, reading and checking registry documents, the
// stored copy, and fetching at most once per run unless forced.
#include "await.h"
#include "hostile_server.h"
#include "link/vesk_registry.h"
#include "link/vesk_update.h"
#include "loopback_server.h"
#include "store/preferences.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HostileAnswer;
using testing::HostileServer;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Two apps in the document's own order, neither of them this program.
const QByteArray kTwoApps = R"({"apps":[
  {"id":"chat","name":"Chat","section":"social","web":"chat-web","about":"Talk"},
  {"id":"kundli","name":"Kundli","section":"nonsense","windows":{"build":7,"zip":"z","size":1}}
],"extra":1})";

// Tests VeskRegistry, which holds the suite's app list. It starts from a built-in list, applies
// registry documents only when they check out whole, reads a stored copy through ensure, and
// through refresh fetches the document at most once per run unless forced. Fixture builds a fresh
// preferences file, document store and registry in a temporary folder, and by default aims at a
// port where nothing listens. version counts applied documents, so 0 means the built-in list and
// each accepted apply or fetch adds one. LoopbackServer records requests, HostileServer serves
// crafted bodies, and testing::await runs each coroutine to its end.
QStringList idsOf(const QList<VeskApp> &apps)
{
    QStringList ids;
    for (const VeskApp &app : apps) {
        ids << app.id;
    }
    return ids;
}

struct Fixture
{
    // Members are built in declaration order: dir comes first, so prefs can take a path inside it,
    // and client exists before registry takes its address.
    explicit Fixture(const QString &base = QStringLiteral("http://127.0.0.1:9"))
        : prefs(dir.filePath(QStringLiteral("settings.ini"))), docs(prefs),
          registry(prefs, &client, base)
    {
    }
    // The stored copy, as the fetch wrote it.
    QByteArray stored(const QString &name = QStringLiteral("registry.json")) const
    {
        // The copy is read through the same size limit the fetch uses; "(none)" marks a copy that
        // is missing or cannot be read.
        return docs.read(name, VeskRegistry::kFetchLimits.maxBytes).value_or("(none)");
    }
    QTemporaryDir dir;
    Preferences prefs;
    VeskDocs docs;
    QNetworkAccessManager client;
    VeskRegistry registry;
};

// A registry whose own row offers a newer build.
const QByteArray kOffering = R"({"apps":[{"id":"chat"},{"id":"videos","windows":
  {"build":999999,"zip":"https://suite.example/videos-2.zip","size":10}}]})";

// `apps` with `padding` spaces after it: as big as wanted, still a valid registry.
QByteArray padded(const QByteArray &apps, qsizetype padding)
{
    // With padding equal to the limit, the result is kTwoApps.size() bytes over it; with the limit
    // minus kTwoApps.size(), it is exactly at the limit.
    return apps + QByteArray(padding, ' ');
}

HttpResponse registryAnswer(const QByteArray &body = kTwoApps, int status = 200)
{
    return HttpResponse{status, body, "application/json", {}, false};
}

} // namespace

class TstVeskRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void builtInListStandsInWithoutStoreOrNetwork();
    void documentsAreCheckedWhole_data();
    void documentsAreCheckedWhole();
    void appsAreReadWithTheirFallbacks();
    void fetchAppliesStoresAndIsNotRepeated();
    void failedFetchIsRetriedOnlyWhenForced();
    void concurrentRefreshesShareOneFetch();
    void storedCopyIsInForceBeforeTheFetch();
    void hostileDocumentsAreReadSafely_data();
    void hostileDocumentsAreReadSafely();
    void oversizedRegistryIsNeitherAppliedNorStored();
    void offersComeOnlyFromASecureRegistry_data();
    void offersComeOnlyFromASecureRegistry();
};

void TstVeskRegistry::builtInListStandsInWithoutStoreOrNetwork()
{
    Fixture f; // nothing listens on port 9
    // There is neither a stored copy nor a server, so ensure leaves the built-in list, refresh
    // reports failure and version stays 0.
    testing::await(f.registry.ensure());
    QVERIFY(!testing::await(f.registry.refresh()));
    QCOMPARE(f.registry.version(), 0);

    const std::optional<VeskApp> self = f.registry.appById(ownVeskId());
    QVERIFY(self);
    QCOMPARE(self->name, QStringLiteral("Videos"));
    QVERIFY(!self->windows); // a built-in row never offers an update

    QList<VeskApp> others = f.registry.apps();
    others.removeIf([](const VeskApp &app) { return app.id == ownVeskId(); });
    // The built-in list holds 21 rows, this program's and 20 others, and veskBySection places each
    // of the others in one of five sections, in this order.
    QCOMPARE(others.size(), 20);
    int grouped = 0;
    QStringList sections;
    for (const VeskSectionApps &entry : veskBySection(others)) {
        grouped += int(entry.apps.size());
        sections << entry.section.id;
    }
    QCOMPARE(grouped, 20);
    QCOMPARE(sections, (QStringList{"general", "social", "business", "occult", "vaastu"}));
}

void TstVeskRegistry::documentsAreCheckedWhole_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QStringList>("applied"); // empty: refused

    const QStringList refused;
    // When a document lacks this program's row, the row is appended after the others; when the row
    // is present, it stays where the document put it.
    QTest::newRow("two apps, own row added at the end")
        << kTwoApps << QStringList{"chat", "kundli", "videos"};
    QTest::newRow("own row kept where it is")
        << QByteArray(R"({"apps":[{"id":"videos"},{"id":"chat"}]})")
        << QStringList{"videos", "chat"};
    // A document needs at least two apps; a field of the wrong kind refuses the whole document,
    // while null counts as absent.
    QTest::newRow("one app") << QByteArray(R"({"apps":[{"id":"chat"}]})") << refused;
    QTest::newRow("no apps") << QByteArray(R"({"apps":[]})") << refused;
    QTest::newRow("windows is text")
        << QByteArray(R"({"apps":[{"id":"a"},{"id":"b","windows":"x"}]})") << refused;
    QTest::newRow("windows is a number")
        << QByteArray(R"({"apps":[{"id":"a"},{"id":"b","windows":3}]})") << refused;
    QTest::newRow("about_t is a list")
        << QByteArray(R"({"apps":[{"id":"a"},{"id":"b","about_t":[]}]})") << refused;
    QTest::newRow("android is true")
        << QByteArray(R"({"apps":[{"id":"a"},{"id":"b","android":true}]})") << refused;
    QTest::newRow("an app is text") << QByteArray(R"({"apps":[{"id":"a"},"b"]})") << refused;
    QTest::newRow("apps is an object") << QByteArray(R"({"apps":{"id":"a"}})") << refused;
    QTest::newRow("a list") << QByteArray(R"([{"id":"a"},{"id":"b"}])") << refused;
    QTest::newRow("not json") << QByteArray("<html>") << refused;
    QTest::newRow("nulls are nothing")
        << QByteArray(R"({"apps":[{"id":"a","windows":null,"about_t":null},{"id":"b"}]})")
        << QStringList{"a", "b", "videos"};
}

void TstVeskRegistry::documentsAreCheckedWhole()
{
    QFETCH(QByteArray, document);
    QFETCH(QStringList, applied);

    Fixture f;
    // A first document brings version to 1, so a refused document can be seen leaving both the
    // list and the version as they were.
    QVERIFY(f.registry.apply(kTwoApps));
    const QStringList before = idsOf(f.registry.apps());

    QCOMPARE(f.registry.apply(document), !applied.isEmpty());
    QCOMPARE(idsOf(f.registry.apps()), applied.isEmpty() ? before : applied);
    // An accepted second document moves version to 2.
    QCOMPARE(f.registry.version(), applied.isEmpty() ? 1 : 2);
}

void TstVeskRegistry::appsAreReadWithTheirFallbacks()
{
    Fixture f(QStringLiteral("http://suite.example"));
    // Values of the wrong kind are turned into text, and a section that is unknown or null falls
    // back to the built-in row's section for that id, or else to general.
    QVERIFY(f.registry.apply(R"({"apps":[
      {"id":"chat","name":"Chat","section":"social","web":"chat-web","about":"Talk",
       "about_t":{"hi":"बात","mr":5}},
      {"id":"kundli","name":"Kundli","section":"nonsense"},
      {"id":"newapp","emoji":null,"section":null},
      {"id":42,"name":true,"scheme":1.5}
    ]})"));
    const QList<VeskApp> &apps = f.registry.apps();
    QCOMPARE(apps.size(), 5);

    // The address is the base, then /static/, then the web folder, or the id when web is missing.
    QCOMPARE(apps[0].webUrl(f.registry.serverBase()),
             QStringLiteral("http://suite.example/static/chat-web/"));
    QCOMPARE(apps[0].aboutT.value(QStringLiteral("hi")), QStringLiteral("बात"));
    // A number inside about_t is kept as its text.
    QCOMPARE(apps[0].aboutT.value(QStringLiteral("mr")), QStringLiteral("5"));
    QCOMPARE(apps[1].section, QStringLiteral("occult")); // the built-in row's
    QCOMPARE(apps[2].section, QStringLiteral("general"));
    QCOMPARE(apps[2].name, QStringLiteral("null"));
    QCOMPARE(apps[2].emoji, QString());
    QCOMPARE(apps[2].about, QString());
    QCOMPARE(apps[2].webUrl(f.registry.serverBase()),
             QStringLiteral("http://suite.example/static/newapp/"));
    // An id, name or scheme given as a number or boolean reads back as its JSON text.
    QCOMPARE(apps[3].id, QStringLiteral("42"));
    QCOMPARE(apps[3].name, QStringLiteral("true"));
    QCOMPARE(apps[3].scheme, QStringLiteral("1.5"));
    QCOMPARE(apps[3].package, QStringLiteral("null"));
    // Four rows came from the document; this program's own row is appended as the fifth.
    QCOMPARE(apps[4].id, ownVeskId());
    QCOMPARE(f.registry.appById(QStringLiteral("kundli"))->name, QStringLiteral("Kundli"));
    QVERIFY(!f.registry.appById(QStringLiteral("missing")));
}

void TstVeskRegistry::fetchAppliesStoresAndIsNotRepeated()
{
    LoopbackServer server;
    server.handler = [](const HttpRequest &) { return registryAnswer(); };
    // The base ends in a slash, yet the request path checked below has only a single one.
    Fixture f(server.baseUrl() + QStringLiteral("/")); // the setting may end in "/"

    // The query value t is the minute since the epoch, so it must fall between the minutes read on
    // either side of the fetch.
    const qint64 minuteBefore = QDateTime::currentMSecsSinceEpoch() / 60000;
    QVERIFY(testing::await(f.registry.refresh()));
    const qint64 minuteAfter = QDateTime::currentMSecsSinceEpoch() / 60000;
    QCOMPARE(server.requests.size(), 1);
    const HttpRequest &request = server.requests.first();
    QCOMPARE(request.method, QByteArray("GET"));
    QCOMPARE(request.rawPath, QByteArray("/static/vesk-apps.json"));
    QCOMPARE(request.query.size(), 1);
    QCOMPARE(request.query[0].first, QStringLiteral("t"));
    const qint64 minute = request.query[0].second.toLongLong();
    QVERIFY(minute >= minuteBefore && minute <= minuteAfter);
    // The fetch carries no cookie and no authorization header.
    QVERIFY(!request.hasHeader("cookie"));
    QVERIFY(!request.hasHeader("authorization"));

    QCOMPARE(f.registry.version(), 1);
    // The stored copy is the body byte for byte and lives in its own file, so the preferences file
    // is never created.
    QCOMPARE(f.stored(), kTwoApps);
    QVERIFY(!QFileInfo::exists(f.prefs.filePath())); // not in the preferences

    // An unforced refresh reuses this run's result without a request; a forced refresh fetches
    // again and applies a second time.
    QVERIFY(testing::await(f.registry.refresh())); // the run's answer, no request
    QCOMPARE(server.requests.size(), 1);
    QVERIFY(testing::await(f.registry.refresh(true)));
    QCOMPARE(server.requests.size(), 2);
    QCOMPARE(f.registry.version(), 2);
}

void TstVeskRegistry::failedFetchIsRetriedOnlyWhenForced()
{
    LoopbackServer server;
    int status = 500;
    QByteArray body = kTwoApps;
    server.handler = [&](const HttpRequest &) { return registryAnswer(body, status); };
    Fixture f(server.baseUrl());
    // A copy stored beforehand lets the test check that failed fetches leave it as it was.
    QVERIFY(testing::await(f.docs.write(QStringLiteral("registry.json"), "kept")));

    QVERIFY(!testing::await(f.registry.refresh()));
    // The second failure comes from the run's remembered result, not from a new request.
    QVERIFY(!testing::await(f.registry.refresh()));
    QCOMPARE(server.requests.size(), 1);

    // A document that does not check out is neither applied nor stored.
    status = 200;
    body = R"({"apps":[{"id":"only"}]})";
    // Even with status 200, a one-app document is refused, and so are bytes that are not text;
    // version stays 0 and the stored copy still reads "kept".
    QVERIFY(!testing::await(f.registry.refresh(true)));
    QCOMPARE(server.requests.size(), 2);
    body = "\xff\xfe not text";
    QVERIFY(!testing::await(f.registry.refresh(true)));
    QCOMPARE(f.registry.version(), 0);
    QCOMPARE(f.stored(), QByteArray("kept"));

    body = kTwoApps;
    QVERIFY(testing::await(f.registry.refresh(true)));
    // Each forced refresh made one request, four in all, and only the last one succeeds.
    QCOMPARE(server.requests.size(), 4);
}

void TstVeskRegistry::concurrentRefreshesShareOneFetch()
{
    LoopbackServer server;
    server.handler = [](const HttpRequest &) { return registryAnswer(); };
    Fixture f(server.baseUrl());

    // Both tasks are started before either is awaited, so the second refresh finds the first one's
    // fetch under way and shares it: one request and one apply.
    auto both = [&]() -> QCoro::Task<bool> {
        QCoro::Task<bool> first = f.registry.refresh();
        QCoro::Task<bool> second = f.registry.refresh();
        const bool a = co_await std::move(first);
        const bool b = co_await std::move(second);
        co_return a &&b;
    };
    QVERIFY(testing::await(both()));
    QCOMPARE(server.requests.size(), 1);
    QCOMPARE(f.registry.version(), 1);
}

void TstVeskRegistry::storedCopyIsInForceBeforeTheFetch()
{
    LoopbackServer server;
    server.handler = [](const HttpRequest &) {
        return registryAnswer(R"({"apps":[{"id":"mail"},{"id":"notes"},{"id":"videos"}]})");
    };
    Fixture f(server.baseUrl());
    // Where earlier builds kept it: moved to its own file at the first read.
    QVERIFY(f.prefs.setString(QStringLiteral("vesk.registry"), QString::fromUtf8(kTwoApps)));

    // ensure moves the old preference value into the stored copy, applies it as version 1 and
    // deletes the preference key.
    testing::await(f.registry.ensure());
    QCOMPARE(idsOf(f.registry.apps()), (QStringList{"chat", "kundli", "videos"}));
    QCOMPARE(f.registry.version(), 1);
    QVERIFY(!f.prefs.getString(QStringLiteral("vesk.registry")));

    // The read starts one fetch in the background; its list then replaces the stored one.
    QTRY_COMPARE_WITH_TIMEOUT(f.registry.version(), 2, 20000);
    QCOMPARE(idsOf(f.registry.apps()), (QStringList{"mail", "notes", "videos"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.stored().startsWith(R"({"apps":[{"id":"mail"})"), 20000);
    // A second ensure reads nothing again, and the background fetch already counts as this run's,
    // so an unforced refresh makes no further request.
    testing::await(f.registry.ensure()); // read once per run
    QVERIFY(testing::await(f.registry.refresh()));
    QCOMPARE(server.requests.size(), 1);
}

void TstVeskRegistry::hostileDocumentsAreReadSafely_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("firstName"); // empty: refused

    const int deep = 100000;
    // A name nested 100,000 arrays deep must refuse the document without harm to the reader; one
    // app with 80,000 extra members is accepted and keeps its name.
    QTest::newRow("a name nested 100,000 deep")
        << QByteArray(R"({"apps":[{"id":"a","name":)") + QByteArray(deep, '[') +
               QByteArray(deep, ']') + R"(},{"id":"b"}]})"
        << QString();
    QByteArray wide = R"({"apps":[{"id":"a","name":"Wide")";
    for (int i = 0; i < 80000; ++i) {
        wide += ",\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    wide += R"(},{"id":"b"}]})";
    QTest::newRow("80,000 members in one app") << wide << QStringLiteral("Wide");
}

void TstVeskRegistry::hostileDocumentsAreReadSafely()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, firstName);
    HostileServer server;
    server.answer("/static/", HostileAnswer::ok(document, document.size()));
    Fixture f(server.baseUrl());

    QCOMPARE(testing::await(f.registry.refresh()), !firstName.isEmpty());
    // On refusal the built-in list stays, and its first row is named Videos.
    QCOMPARE(f.registry.apps().first().name,
             firstName.isEmpty() ? QStringLiteral("Videos") : firstName);
    // The stored copy reads the same way at the next start.
    Fixture next(QStringLiteral("http://127.0.0.1:9"));
    QVERIFY(QDir().mkpath(next.docs.folder()));
    // When the document was refused, no file exists, the copy fails and the next start stays at
    // version 0.
    QFile::copy(f.docs.path(QStringLiteral("registry.json")),
                next.docs.path(QStringLiteral("registry.json")));
    testing::await(next.registry.ensure());
    QCOMPARE(next.registry.version(), firstName.isEmpty() ? 0 : 1);
}

void TstVeskRegistry::oversizedRegistryIsNeitherAppliedNorStored()
{
    HostileServer server;
    // This answer declares no length and runs to a total of 2^40 bytes.
    HostileAnswer endless = HostileAnswer::ok(kTwoApps + QByteArray(4096, ' '), -1);
    endless.total = qint64(1) << 40;
    server.answer("/static/endless", endless);
    const QByteArray big = padded(kTwoApps, VeskRegistry::kFetchLimits.maxBytes);
    // At maxBytes spaces after kTwoApps, the body is kTwoApps.size() bytes over the limit:
    // refused, not stored, and the preferences file is never made.
    server.answer("/static/", HostileAnswer::ok(big, big.size()));
    Fixture f(server.baseUrl());
    QVERIFY(!testing::await(f.registry.refresh()));
    QCOMPARE(f.registry.version(), 0);
    QCOMPARE(f.stored(), QByteArray("(none)"));
    QVERIFY(!QFileInfo::exists(f.prefs.filePath()));

    // Just within the limit it is a registry like any other.
    const QByteArray fits = padded(kTwoApps, VeskRegistry::kFetchLimits.maxBytes - kTwoApps.size());
    server.answer("/static/", HostileAnswer::ok(fits, fits.size()));
    QVERIFY(testing::await(f.registry.refresh(true)));
    // The stored copy is exactly maxBytes long, so a body at the limit itself is allowed.
    QCOMPARE(f.stored().size(), VeskRegistry::kFetchLimits.maxBytes);
}

void TstVeskRegistry::offersComeOnlyFromASecureRegistry_data()
{
    QTest::addColumn<QString>("base"); // empty: the loopback server itself
    QTest::addColumn<bool>("offered");
    // The loopback server's own base is plain http to this machine and brings an offer; plain http
    // from another host does not.
    QTest::newRow("from this machine") << QString() << true;
    QTest::newRow("plain http from another host") << "http://suite.example" << false;
}

void TstVeskRegistry::offersComeOnlyFromASecureRegistry()
{
    QFETCH(QString, base);
    QFETCH(bool, offered);
    HostileServer server;
    server.answer("/static/", HostileAnswer::ok(kOffering, kOffering.size()));
    Fixture f(base.isEmpty() ? server.baseUrl() : base);
    // Another host is reached through a proxy on this machine, as a network on the way would.
    f.client.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                    quint16(QUrl(server.baseUrl()).port())));
    QVERIFY(testing::await(f.registry.refresh()));
    // The proxy carries the other host's request to the same server, so each row fetches exactly
    // once.
    QCOMPARE(server.requestCount("/static/"), 1);
    const auto offerIn = [](const VeskRegistry &registry) {
        // The offer is judged against this build's number, while kOffering's row names build
        // 999999.
        return veskOffer(*registry.appById(ownVeskId()), kOwnVeskBuild).has_value();
    };
    QCOMPARE(offerIn(f.registry), offered);

    // The stored copy keeps how it came: the next start offers no more than this one.
    Fixture next;
    QVERIFY(QDir().mkpath(next.docs.folder()));
    // QFile::copy fails without effect for any file the first fixture did not write.
    for (const QString &name :
         {QStringLiteral("registry.json"), QStringLiteral("registry.plain.json")}) {
        QFile::copy(f.docs.path(name), next.docs.path(name));
    }
    testing::await(next.registry.ensure());
    QCOMPARE(next.registry.version(), 1);
    // The next start reads only the copies and still reaches the same offer decision.
    QCOMPARE(offerIn(next.registry), offered);
}

QTEST_GUILESS_MAIN(TstVeskRegistry)
#include "tst_vesk_registry.moc"
