// Contract tests of the local suite server: the app registry and update package, app
// pages, versioned content, help and placements.
#include "devserver_process.h"

#include "api/coerce.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QMap>
#include <QSet>
#include <QTest>
#include <QUrl>

using namespace testing;
using videos::coerce::integer;
using videos::coerce::member;
using videos::coerce::str;

namespace {

// The build this test client claims. The server must offer an update above it, and content whose
// min_build it meets.
constexpr qint64 kClientBuild = 491512;

// True when any character lies in the Devanagari block U+0900–U+097F, taken as the mark of Hindi
// text.
bool hasDevanagari(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0900 && c.unicode() <= 0x097F; });
}

// Reads the unsigned little-endian 32-bit value at byte at, e.g. bytes 50 4B 05 06 give
// 0x06054b50. The top byte is widened to quint32 before the shift by 24, so that shift is done
// unsigned. at + 3 must be inside bytes; this function does not check it.
quint32 le32(const QByteArray &bytes, qsizetype at)
{
    return quint8(bytes[at]) | quint8(bytes[at + 1]) << 8 | quint8(bytes[at + 2]) << 16 |
           quint32(quint8(bytes[at + 3])) << 24;
}

} // namespace

class TstContractSuite : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registry();
    void updatePackage();
    void appPages();
    void unsafePaths_data();
    void unsafePaths();
    void content();
    void helpTopics();
    void helpAsk_data();
    void helpAsk();
    void helpTicket_data();
    void helpTicket();
    void placements_data();
    void placements();
    void placementsOfADay();
    // Last: it spends the help budget of this client.
    void helpRateLimit();

private:
    HttpAnswer get(const QString &path) { return m_client->get(path); }
    // The registry entry whose id is "videos", or a null Json when none matches.
    Json videosApp() const;

    DevServerProcess m_server;
    std::unique_ptr<PlainClient> m_client;
    // Fetched once in initTestCase and read by registry, updatePackage, appPages and videosApp.
    Json m_registry;
};

void TstContractSuite::initTestCase()
{
    // The placements test expects every position/type pair under "all". placementsOfADay starts
    // its own server with "day".
    QVERIFY(m_server.start({QStringLiteral("--placements"), QStringLiteral("all")}));
    m_client = std::make_unique<PlainClient>(m_server.baseUrl());
    const HttpAnswer answer = get(QStringLiteral("/static/vesk-apps.json?t=29000000"));
    QCOMPARE(answer.status, 200);
    m_registry = answer.json();
}

Json TstContractSuite::videosApp() const
{
    for (const Json &app : member(m_registry, "apps")) {
        if (str(member(app, "id")) == QLatin1String("videos")) {
            return app;
        }
    }
    return {};
}

void TstContractSuite::registry()
{
    const Json &apps = member(m_registry, "apps");
    // Exactly 21 apps; ids.size() below must also be 21, so no id repeats.
    QCOMPARE(apps.size(), size_t(21));
    const QSet<QString> sections{"general", "social", "business", "occult", "vaastu"};
    QSet<QString> ids, used;
    for (const Json &app : apps) {
        ids.insert(str(member(app, "id")));
        used.insert(str(member(app, "section")));
        // Every app must name one of the five known sections, and must have non-empty name, emoji,
        // web and about.
        QVERIFY(sections.contains(str(member(app, "section"))));
        for (const char *key : {"name", "emoji", "web", "about"}) {
            QVERIFY2(!str(member(app, key)).isEmpty(), key);
        }
        for (const char *key : {"about_t", "android", "windows"}) {
            // These keys may be absent/null, but when present they must be objects.
            QVERIFY2(member(app, key).is_null() || member(app, key).is_object(), key);
        }
    }
    QCOMPARE(ids.size(), 21);
    // Combined with the contains check above, all five sections are used and no other appears.
    QCOMPARE(used, sections);

    const Json windows = member(videosApp(), "windows");
    // The Windows entry must offer a build above kClientBuild, a non-zero size and a zip under the
    // server's own /static/, which updatePackage downloads.
    QVERIFY(integer(member(windows, "build")) > kClientBuild);
    QVERIFY(integer(member(windows, "size")) > 0);
    QVERIFY(
        str(member(windows, "zip")).startsWith(m_server.baseUrl() + QStringLiteral("/static/")));
}

void TstContractSuite::updatePackage()
{
    const Json windows = member(videosApp(), "windows");
    const QUrl zip(str(member(windows, "zip")));
    // Only the path is requested, since get() works relative to the server.
    const HttpAnswer answer = get(zip.path());
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body.size(), integer(member(windows, "size")));
    // The size and sha256 listed in the registry must match the downloaded bytes. toHex() gives
    // lowercase hex, so the registry must list it in lowercase.
    QCOMPARE(QString::fromLatin1(
                 QCryptographicHash::hash(answer.body, QCryptographicHash::Sha256).toHex()),
             str(member(windows, "sha256")));
    // A zip: local header first, end record last, and one top-level folder first in it.
    QVERIFY(answer.body.startsWith(QByteArray("PK\x03\x04", 4)));
    const QByteArray &b = answer.body;
    // With no archive comment, the end-of-central-directory record is the last 22 bytes, so its
    // signature sits at size - 22. This holds only for a comment-free zip.
    QCOMPARE(le32(b, b.size() - 22), 0x06054b50u);
    // The record ends with the 4-byte central directory offset and the 2-byte comment length, so
    // size - 6 reads the offset. E.g. size 1000: signature at 978, offset at 994.
    const quint32 centralAt = le32(b, b.size() - 6);
    QCOMPARE(le32(b, centralAt), 0x02014b50u);
    // In a central directory header, the name length is the 16-bit field at offset 28 and the name
    // starts at 46. The first entry's name must end in '/', making it a folder.
    const int nameLength = quint8(b[centralAt + 28]) | quint8(b[centralAt + 29]) << 8;
    QVERIFY(b.mid(centralAt + 46, nameLength).endsWith('/'));
    // The file name starts with the app id, as old packages are recognised by it.
    QVERIFY(zip.fileName().startsWith(QLatin1String("videos-")));
}

// Every app's web folder must serve HTML that contains the app's name, escaped the way HTML would
// write it.
void TstContractSuite::appPages()
{
    for (const Json &app : member(m_registry, "apps")) {
        const HttpAnswer page =
            get(QStringLiteral("/static/%1/?do=home&from=videos").arg(str(member(app, "web"))));
        QCOMPARE(page.status, 200);
        QVERIFY(page.header("content-type").startsWith("text/html"));
        QVERIFY(QString::fromUtf8(page.body).contains(str(member(app, "name")).toHtmlEscaped()));
    }
    QCOMPARE(get(QStringLiteral("/static/no-such-app/")).status, 404);
}

void TstContractSuite::unsafePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("dot-dot out of content")
        << "/static/app-content/videos/..%2F..%2F..%2Fdevserver.sqlite";
    QTest::newRow("dot-dot inside a segment")
        << "/static/app-content/videos/v1%2F..%2F..%2Fmanifest.json";
    QTest::newRow("absolute path") << "/static/app-content/videos/%2Fetc%2Fpasswd";
    QTest::newRow("back-slash") << "/static/app-content/videos/..%5C..%5Cdevserver.sqlite";
    QTest::newRow("hidden file") << "/static/app-content/videos/.manifest.json";
    QTest::newRow("too deep") << "/static/app-content/videos/a/b/c/manifest.json";
    QTest::newRow("package dot-dot") << "/static/updates/..%2F..%2Fdevserver.sqlite";
    QTest::newRow("package missing") << "/static/updates/videos-1.zip";
    QTest::newRow("image not listed") << "/static/places/..%2Fupdates";
}

void TstContractSuite::unsafePaths()
{
    // Each row must be refused with 404 or 400. The failure message shows the status that came
    // instead.
    QFETCH(QString, path);
    const HttpAnswer answer = get(path);
    QVERIFY2(answer.status == 404 || answer.status == 400,
             qPrintable(QString::number(answer.status)));
    // SQLite database files begin with "SQLite", so this checks the database's bytes were not
    // served.
    QVERIFY(!answer.body.startsWith("SQLite"));
}

void TstContractSuite::content()
{
    const HttpAnswer answer =
        get(QStringLiteral("/static/app-content/videos/manifest.json?t=29000000"));
    QCOMPARE(answer.status, 200);
    const Json files = member(answer.json(), "files");
    // The manifest lists exactly two files.
    QCOMPARE(files.size(), size_t(2));
    // The key names the file in a failure message.
    for (const auto &[key, entry] : files.items()) {
        QVERIFY(integer(member(entry, "v")) > kClientBuild);
        // Each file must be newer than this client, yet allowed for it.
        QVERIFY(integer(member(entry, "min_build")) <= kClientBuild);
        const HttpAnswer file =
            get(QStringLiteral("/static/app-content/videos/") + str(member(entry, "path")));
        QCOMPARE(file.status, 200);
        // The byte count in the manifest must match what is served, and the file must parse as a
        // non-empty JSON object.
        QCOMPARE(file.body.size(), integer(member(entry, "bytes")));
        QVERIFY2(!videos::parseJsonObject(file.body).empty(), key.c_str());
    }
}

void TstContractSuite::helpTopics()
{
    // A desktop's help says click, in both languages the server writes.
    const QRegularExpression touch(QStringLiteral("\\btap\\b|टैप"),
                                   QRegularExpression::CaseInsensitiveOption);
    const HttpAnswer hindi = get(QStringLiteral("/api/v1/help/app/videos?lang=hi"));
    QCOMPARE(hindi.status, 200);
    QVERIFY(hasDevanagari(QString::fromUtf8(hindi.body)));
    // Hindi help must contain Devanagari but neither touch word.
    QVERIFY(!QString::fromUtf8(hindi.body).contains(touch));

    const HttpAnswer answer = get(QStringLiteral("/api/v1/help/app/videos"));
    QCOMPARE(answer.status, 200);
    QVERIFY(!QString::fromUtf8(answer.body).contains(touch));
    const Json topics = member(answer.json(), "topics");
    // At least 8 topics, with "videos-app" first, and each topic must carry the listed text and
    // array members.
    QVERIFY(topics.is_array() && topics.size() >= 8);
    QCOMPARE(str(member(topics[0], "id")), QStringLiteral("videos-app"));
    for (const Json &topic : topics) {
        for (const char *key : {"id", "icon", "title", "summary", "purpose"}) {
            QVERIFY2(!str(member(topic, key)).isEmpty(), key);
        }
        for (const char *key : {"steps", "flow", "tips", "tags"}) {
            QVERIFY2(member(topic, key).is_array(), key);
        }
    }
    // An unknown app's help is 404.
    QCOMPARE(get(QStringLiteral("/api/v1/help/app/nothing")).status, 404);
    // The web Help Center that the help page links to.
    const HttpAnswer page = get(QStringLiteral("/help/"));
    QCOMPARE(page.status, 200);
    // The Help Center page must mention the first topic's id.
    QVERIFY(page.body.contains("videos-app"));
}

void TstContractSuite::helpAsk_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    // An empty source also means sources must be an empty array.
    QTest::addColumn<QString>("source"); // the id of the first source, empty when none is expected

    QTest::newRow("going live")
        << QByteArray(R"({"app":"videos","question":"How do I go live?","lang":"en"})") << 200
        << "upload-share-live";
    QTest::newRow("in Hindi")
        << QByteArray(R"({"app":"videos","question":"वीडियो की शिकायत कैसे करें","lang":"hi"})") << 200
        << "report-data";
    QTest::newRow("nothing known")
        << QByteArray(R"({"app":"videos","question":"qwzx plover","lang":"en"})") << 200
        << QString();
    QTest::newRow("empty question")
        << QByteArray(R"({"app":"videos","question":"   ","lang":"en"})") << 400 << QString();
    QTest::newRow("question not text")
        << QByteArray(R"({"app":"videos","question":{"a":1}})") << 400 << QString();
}

void TstContractSuite::helpAsk()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, source);

    const HttpAnswer answer =
        m_client->send("POST", QStringLiteral("/api/v1/help/ask"), body, "application/json");
    QCOMPARE(answer.status, status);
    // Error rows end here, once a non-empty error text is found.
    if (status != 200) {
        QVERIFY(!str(member(answer.json(), "error")).isEmpty());
        return;
    }
    const QString text = str(member(answer.json(), "answer"));
    // The answer must contain "**", and neither touch word.
    QVERIFY(text.contains(QLatin1String("**")));
    QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\btap\\b|टैप"),
                                               QRegularExpression::CaseInsensitiveOption)),
             qPrintable(text));
    const Json sources = member(answer.json(), "sources");
    QVERIFY(sources.is_array());
    if (source.isEmpty()) {
        QVERIFY(sources.empty());
    } else {
        QVERIFY(!sources.empty());
        QCOMPARE(str(member(sources[0], "id")), source);
        QVERIFY(!str(member(sources[0], "title")).isEmpty());
        // Only when a source is expected: Devanagari appears in the answer exactly when the
        // request asked for "hi".
        QCOMPARE(hasDevanagari(text), body.contains("\"hi\""));
    }
}

void TstContractSuite::helpTicket_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    QTest::newRow("made")
        << QByteArray(
               R"({"app":"videos","name":"Asha","contact":"asha@example.in","message":"Sound is low."})")
        << 200;
    // A contact of only spaces counts as none. The last row has no name and an empty message, and
    // is refused.
    QTest::newRow("no contact")
        << QByteArray(R"({"app":"videos","name":"Asha","contact":" ","message":"Sound is low."})")
        << 400;
    QTest::newRow("no message") << QByteArray(
                                       R"({"app":"videos","contact":"98200 00000","message":""})")
                                << 400;
}

void TstContractSuite::helpTicket()
{
    QFETCH(QByteArray, body);
    QFETCH(int, status);

    const HttpAnswer answer =
        m_client->send("POST", QStringLiteral("/api/v1/help/ticket"), body, "application/json");
    QCOMPARE(answer.status, status);
    // "ok" is true and a ticket_id is present only on success. Each error row must lack both.
    QCOMPARE(member(answer.json(), "ok") == Json(true), status == 200);
    QCOMPARE(str(member(answer.json(), "ticket_id")).isEmpty(), status != 200);
}

void TstContractSuite::placements_data()
{
    QTest::addColumn<QString>("lang");
    QTest::newRow("English") << "en";
    QTest::newRow("Hindi") << "hi";
}

void TstContractSuite::placements()
{
    QFETCH(QString, lang);
    const HttpAnswer answer =
        get(QStringLiteral("/api/v1/apps/placements?app=videos&lang=") + lang);
    QCOMPARE(answer.status, 200);
    QVERIFY(member(answer.json(), "ok") == Json(true));
    QSet<QString> seen, ids;
    QString image;
    const Json items = member(answer.json(), "items");
    for (const Json &item : items) {
        if (str(member(item, "type")) == QLatin1String("image")) {
            image = str(member(item, "src"));
        }
        // Each item is keyed "pos/type", e.g. "top/text". A text item's title is in Devanagari
        // exactly for "hi".
        seen.insert(str(member(item, "pos")) + QLatin1Char('/') + str(member(item, "type")));
        ids.insert(str(member(item, "id")));
        if (str(member(item, "type")) == QLatin1String("text")) {
            QCOMPARE(hasDevanagari(str(member(item, "title"))), lang == QLatin1String("hi"));
        }
    }
    // 3 positions × 8 types: all 24 pairs must appear.
    for (const char *pos : {"top", "bottom", "popup"}) {
        for (const char *type :
             {"text", "image", "video", "countdown", "buttons", "cards", "slider", "quote"}) {
            QVERIFY2(seen.contains(QLatin1String(pos) + QLatin1Char('/') + QLatin1String(type)),
                     type);
        }
    }
    // As many distinct ids as distinct pairs, e.g. 24 and 24.
    QCOMPARE(ids.size(), seen.size());

    // The last image item's src is fetched by its path and must be served as PNG.
    QCOMPARE(get(QUrl(image).path()).header("content-type"), QByteArray("image/png"));
    // An empty app name is refused with 400.
    QCOMPARE(get(QStringLiteral("/api/v1/apps/placements?app=&lang=en")).status, 400);
}

// By default the server sends what a real day brings: one strip with one placement and at
// most one popup, so a first start reaches sign-in at once.
void TstContractSuite::placementsOfADay()
{
    // Its own server, so the "day" option leaves the shared "all" server unchanged.
    DevServerProcess server;
    QVERIFY(server.start({QStringLiteral("--placements"), QStringLiteral("day")}));
    PlainClient client(server.baseUrl());
    const HttpAnswer answer =
        client.get(QStringLiteral("/api/v1/apps/placements?app=videos&lang=en"));
    QCOMPARE(answer.status, 200);
    QMap<QString, int> perPosition;
    const Json items = member(answer.json(), "items"); // a copy: the answer's JSON is a temporary
    QVERIFY(!items.empty());
    for (const Json &item : items) {
        ++perPosition[str(member(item, "pos"))];
    }
    // Exactly one placement across top and bottom, and no more than one popup.
    QCOMPARE(perPosition.value(QStringLiteral("top")) + perPosition.value(QStringLiteral("bottom")),
             1);
    QVERIFY(perPosition.value(QStringLiteral("popup")) <= 1);
}

void TstContractSuite::helpRateLimit()
{
    int status = 0;
    HttpAnswer answer;
    // Up to 21 searches, stopping at the first 429. answer keeps that last reply, so its code can
    // be checked.
    for (int i = 0; i < 21 && status != 429; ++i) {
        answer = get(QStringLiteral("/api/v1/help/search?q=live"));
        status = answer.status;
    }
    QCOMPARE(status, 429);
    QCOMPARE(str(member(answer.json(), "code")), QStringLiteral("rate_limited"));
}

QTEST_GUILESS_MAIN(TstContractSuite)
#include "tst_contract_suite.moc"
