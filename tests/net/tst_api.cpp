// The HTTP client against a real server on loopback: URLs and queries on the wire,
// answers and errors, the session cookie's reach, multipart framing and streaming.
#include "api/api.h"
#include "api/errors.h"
#include "loopback_server.h"
#include "process_memory.h"

#include "await.h"
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

namespace {

// Peak resident memory of this process, in bytes.
qint64 peakRss()
{
    // Asks for VmHWM, which in Linux's process status is the peak resident set. A peak never
    // falls, so a difference of two readings shows only growth above the earlier peak.
    return testing::processMemoryBytes(QStringLiteral("self"), "VmHWM");
}

} // namespace

// Each test builds its own Api and, where it needs the wire, its own LoopbackServer on loopback.
// Only the network manager is shared.
class TstApi : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void abs_data();
    void abs();
    void uri_data();
    void uri();
    void queryReachesTheServer();
    void decode_data();
    void decode();
    void wideAnswers_data();
    void wideAnswers();
    void transportFailuresAreNotApiExceptions_data();
    void transportFailuresAreNotApiExceptions();
    void cookieRule_data();
    void cookieRule();
    void cookieOnTheWire();
    void refusalEndsOnlyTheSignInItWasSentWith_data();
    void refusalEndsOnlyTheSignInItWasSentWith();
    void cookieDoesNotFollowRedirectElsewhere();
    void serverCookiesAreNotKept();
    void bodies();
    void multipartFraming();
    void uploadOfMissingFileFails();
    void uploadStreamsFromDisk();

private:
    // Shared by every Api built in these tests. Any state a QNetworkAccessManager keeps, such as
    // its cookie jar, lasts from one test to the next.
    QNetworkAccessManager m_client;
};

// Empty stays empty. Relative paths are joined to the base with exactly one slash, whether or not
// they start with one. Absolute http and https URLs pass through unchanged.
void TstApi::abs_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("leading slash") << "/media/t.jpg"
                                   << "https://videos.example/media/t.jpg";
    QTest::newRow("no leading slash") << "media/t.jpg"
                                      << "https://videos.example/media/t.jpg";
    QTest::newRow("https unchanged") << "https://cdn.example/t.jpg"
                                     << "https://cdn.example/t.jpg";
    QTest::newRow("http unchanged") << "http://cdn.example/t.jpg"
                                    << "http://cdn.example/t.jpg";
}

void TstApi::abs()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const Api api(QStringLiteral("https://videos.example/"), &m_client); // trailing slash dropped
    QCOMPARE(api.abs(path), expected);
}

// Empty values are dropped from both the map and the URL. A map value replaces the URL's value of
// the same name but keeps the URL's order, so "?page=1&tab=x" with page=2 gives "?page=2&tab=x".
// An empty map value does not remove the URL's value, so q=old survives. Space becomes '+', while
// '+', '&', '/' and 'ñ' are percent-encoded, the last as its two UTF-8 bytes.
void TstApi::uri_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<TextPairs>("query");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty values dropped")
        << "/api/v1/videos/feed"
        << TextPairs{{"tab", "home"}, {"q", ""}, {"category", ""}, {"page", "0"}}
        << "https://v.example/api/v1/videos/feed?tab=home&page=0";
    QTest::newRow("map wins over the url")
        << "/api/v1/videos/feed?page=1&tab=x" << TextPairs{{"page", "2"}}
        << "https://v.example/api/v1/videos/feed?page=2&tab=x";
    QTest::newRow("nothing left keeps the url")
        << "/a/b" << TextPairs{{"q", ""}} << "https://v.example/a/b";
    QTest::newRow("url's own empty value dropped")
        << "/a?x=&y=1" << TextPairs{} << "https://v.example/a?y=1";
    QTest::newRow("map empties a url parameter")
        << "/a?q=old" << TextPairs{{"q", ""}} << "https://v.example/a?q=old";
    QTest::newRow("standard encoding") << "/s" << TextPairs{{"q", "c++ & rock/roll ñ"}}
                                       << "https://v.example/s?q=c%2B%2B+%26+rock%2Froll+%C3%B1";
}

void TstApi::uri()
{
    QFETCH(QString, path);
    QFETCH(TextPairs, query);
    QFETCH(QString, expected);
    const Api api(QStringLiteral("https://v.example"), &m_client);
    // toEncoded gives the percent-encoded form, so the comparison also checks the encoding.
    QCOMPARE(QString::fromLatin1(api._uri(path, query).toEncoded()), expected);
}

// The same rules, seen from the server side. The URL's page=3 is replaced by the map's page=0 and
// keeps first place; the empty category is dropped. Non-ASCII text and '&' in a value must reach
// the server intact, and with no token no cookie header is sent.
void TstApi::queryReachesTheServer()
{
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    testing::await(
        api.get(QStringLiteral("/api/v1/videos/feed?page=3"),
                {{"tab", "home"}, {"q", "rāga & tala"}, {"category", ""}, {"page", "0"}}));
    QCOMPARE(server.requests.size(), 1);
    const HttpRequest &r = server.requests.first();
    QCOMPARE(r.method, QByteArray("GET"));
    QCOMPARE(r.rawPath, QByteArray("/api/v1/videos/feed"));
    QCOMPARE(r.query, (QList<QPair<QString, QString>>{
                          {"page", "0"}, {"tab", "home"}, {"q", "rāga & tala"}}));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
    QVERIFY(!r.hasHeader("cookie"));
}

// The rows cover two paths. On success, any body that is not a JSON object fails. On error, the
// message is the "error" value if it is non-empty, else "detail", else "Something went wrong
// (status)."; a non-text error and code are written as JSON, so 42 and 7 give "42|7".
void TstApi::decode_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // The object as JSON; "!message|code" for an ApiException; "~" for a transport failure.
    QTest::addColumn<QString>("expected");

    QTest::newRow("object") << 200 << QByteArray(R"({"a":[1,"x"]})") << R"({"a":[1,"x"]})";
    // An empty or whitespace-only success body decodes to an empty object, not a failure.
    QTest::newRow("empty 200") << 200 << QByteArray() << "{}";
    QTest::newRow("blank 204") << 204 << QByteArray(" \r\n\t") << "{}";
    // With a repeated key the last value wins; wideAnswers checks where such a key ends up.
    QTest::newRow("repeated key") << 200 << QByteArray(R"({"a":1,"b":2,"a":3})")
                                  << R"({"a":3,"b":2})";
    // Success with a body that is no object is a failed request, not an empty result.
    QTest::newRow("list 200") << 200 << QByteArray("[1,2]") << "~";
    QTest::newRow("portal page 200")
        << 200 << QByteArray("<html>Sign in to the Wi-Fi</html>") << "~";
    QTest::newRow("cut body 200") << 200 << QByteArray(R"({"items":[{"id":1},{"id")") << "~";
    QTest::newRow("text 200") << 200 << QByteArray(R"("ok")") << "~";
    QTest::newRow("not utf-8 200") << 200 << QByteArray("{\"a\":\"\xff\xfe\"}") << "~";
    // An object opened and followed by 100000 '[' must end as a failed request of the transport
    // kind.
    QTest::newRow("deep nesting") << 200 << QByteArray(R"({"a":)") + QByteArray(100000, '[') << "~";
    QTest::newRow("detail only") << 500 << QByteArray(R"({"detail":"Database down"})")
                                 << "!Database down|";
    QTest::newRow("html error") << 500 << QByteArray("<html>Bad gateway</html>")
                                << "!Something went wrong (500).|";
    QTest::newRow("error beats detail")
        << 400 << QByteArray(R"({"error":"Too long","detail":"x"})") << "!Too long|";
    QTest::newRow("rules code") << 403
                                << QByteArray(
                                       R"({"error":"Accept the rules","code":"accept_rules"})")
                                << "!Accept the rules|accept_rules";
    QTest::newRow("non-text error") << 422 << QByteArray(R"({"error":42,"code":7})") << "!42|7";
    QTest::newRow("null error falls through")
        << 400 << QByteArray(R"({"error":null,"detail":"D"})") << "!D|";
    QTest::newRow("empty error falls through")
        << 404 << QByteArray(R"({"error":""})") << "!Something went wrong (404).|";
    QTest::newRow("401 list body") << 401 << QByteArray("[]") << "!Something went wrong (401).|";
    QTest::newRow("not utf-8 error")
        << 502 << QByteArray("\xff\xfe") << "!Something went wrong (502).|";
}

void TstApi::decode()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    LoopbackServer server;
    // The fields are status, body, content type, extra headers, and whether to cut the body
    // mid-way.
    server.respondWith(HttpResponse{status, body, "application/json", {}, false});
    Api api(server.baseUrl(), &m_client);
    // Exactly one of the three outcomes must match the expected text. A success body that cannot
    // be used must come back as NetworkError with ProtocolFailure, not as an ApiException.
    try {
        const Json object = testing::await(api.get(QStringLiteral("/x")));
        QCOMPARE(QString::fromStdString(object.dump()), expected);
    } catch (const ApiException &e) {
        QVERIFY2(expected.startsWith(QLatin1Char('!')), qPrintable(e.message()));
        QCOMPARE(e.status(), status);
        // For example, "!Accept the rules|accept_rules" expects that message and code; "Database
        // down|" expects an empty code.
        QCOMPARE(e.message() + QLatin1Char('|') + e.code(), expected.mid(1));
    } catch (const NetworkError &e) {
        QVERIFY2(expected == QLatin1String("~"), qPrintable(e.message()));
        QCOMPARE(e.code(), QNetworkReply::ProtocolFailure);
    }
}

void TstApi::wideAnswers_data()
{
    QTest::addColumn<int>("members");
    // Under and over the size that is decoded away from the event loop's thread.
    QTest::newRow("small") << 2000;
    QTest::newRow("1.3 MB") << 120000;
}

// The body is built by hand, so both sizes exercise the same repeated-key and ordering rules
// whether or not decoding leaves the event loop's thread.
void TstApi::wideAnswers()
{
    // One object of `members` members, whose keys repeat a few times near the end.
    QFETCH(int, members);
    QByteArray body = "{\"items\":[],";
    for (int i = 0; i < members; ++i) {
        body += "\"m" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    }
    body += R"("m0":"again","m7":"again","has_more":true})";
    LoopbackServer server;
    server.respondWith(HttpResponse{200, body, "application/json", {}, false});
    Api api(server.baseUrl(), &m_client);
    const Json object = testing::await(api.get(QStringLiteral("/api/v1/videos/feed")));

    const auto text = [](const Json &value) { return QString::fromStdString(value.dump()); };
    // The members plus "items" and "has_more"; the repeated m0 and m7 add no members. With 2000
    // members, that is 2002.
    QCOMPARE(object.size(), size_t(members) + 2);
    auto it = object.begin();
    QCOMPARE(it.key(), std::string("items"));
    QCOMPARE((++it).key(), std::string("m0"));        // a repeated key keeps its first place...
    QCOMPARE(text(it.value()), QString("\"again\"")); // ...and takes the last value
    QCOMPARE(text(object["m7"]), QString("\"again\""));
    // A key that is not repeated keeps its own value; with 2000 members, "m1999" is 1999.
    QCOMPARE(text(object["m" + std::to_string(members - 1)]), QString::number(members - 1));
    // The object keeps insertion order, so the body's final key must come last.
    QCOMPARE(object.get_ref<const Json::object_t &>().back().first, std::string("has_more"));
}

void TstApi::transportFailuresAreNotApiExceptions_data()
{
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<bool>("cut");
    QTest::newRow("nothing listening") << false << false;
    QTest::newRow("cut mid-body") << true << true;
}

// A port with nothing listening, and a body cut part way, must both raise NetworkError with a real
// error code. Neither may be wrapped into ApiException.
void TstApi::transportFailuresAreNotApiExceptions()
{
    QFETCH(bool, serverUp);
    QFETCH(bool, cut);
    QString base;
    auto server = std::make_unique<LoopbackServer>();
    server->respondWith(HttpResponse{200,
                                     QByteArray(R"({"items":[)") + QByteArray(4000, ' ') + "]}",
                                     "application/json",
                                     {},
                                     cut});
    // The URL is read before the server is destroyed, so the Api targets a port that no longer
    // listens.
    base = server->baseUrl();
    if (!serverUp) {
        server.reset(); // the port is closed now
    }
    Api api(base, &m_client);
    bool networkError = false;
    try {
        testing::await(api.get(QStringLiteral("/feed")));
    } catch (const NetworkError &e) {
        networkError = e.code() != QNetworkReply::NoError;
    } catch (const ApiException &) {
        QFAIL("a transport failure was wrapped into ApiException");
    }
    QVERIFY(networkError);
}

void TstApi::cookieRule_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("cookie");
    QTest::newRow("https own origin")
        << "https://v.example" << true << "https://v.example/api" << true;
    QTest::newRow("signed out") << "https://v.example" << false << "https://v.example/api" << false;
    QTest::newRow("other host") << "https://v.example" << true << "https://cdn.example/t.jpg"
                                << false;
    QTest::newRow("other port") << "https://v.example" << true << "https://v.example:8443/api"
                                << false;
    QTest::newRow("downgraded scheme")
        << "https://v.example" << true << "http://v.example/api" << false;
    QTest::newRow("plain http elsewhere")
        << "http://v.example" << true << "http://v.example/api" << false;
    QTest::newRow("plain http loopback")
        << "http://127.0.0.1:8480" << true << "http://127.0.0.1:8480/a" << true;
    QTest::newRow("plain http localhost")
        << "http://localhost:8480" << true << "http://localhost:8480/a" << true;
    QTest::newRow("ipv6 loopback") << "http://[::1]:8480" << true << "http://[::1]:8480/a" << true;
}

void TstApi::cookieRule()
{
    QFETCH(QString, base);
    QFETCH(bool, signedIn);
    QFETCH(QString, target);
    QFETCH(bool, cookie);
    Api api(base, &m_client);
    if (signedIn) {
        api.token = QStringLiteral("tok123");
    }
    // Accept always comes first; a Cookie header follows only when the rule allows it, so the list
    // has one or two entries.
    const HeaderList headers = api._headers(QUrl(target));
    QCOMPARE(headers.first(), (QPair<QByteArray, QByteArray>("Accept", "application/json")));
    QCOMPARE(headers.size(), cookie ? 2 : 1);
    if (cookie) {
        // The cookie is built as name=token, with "vesk_session" as the name when none is set.
        QCOMPARE(headers.last(), (QPair<QByteArray, QByteArray>("Cookie", "vesk_session=tok123")));
    }
}

// A custom cookieName replaces the default on both GET and POST. Once the token is reset, the next
// request carries no cookie at all.
void TstApi::cookieOnTheWire()
{
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    api.token = QStringLiteral("s3cr3t");
    api.cookieName = QStringLiteral("other_session");
    testing::await(api.get(QStringLiteral("/api/v1/auth/me")));
    testing::await(
        api.postJson(QStringLiteral("/api/v1/videos/notifications/seen"), Json::object()));
    api.token.reset();
    testing::await(api.get(QStringLiteral("/api/v1/auth/me")));
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(server.requests[0].header("cookie"), QByteArray("other_session=s3cr3t"));
    QCOMPARE(server.requests[1].header("cookie"), QByteArray("other_session=s3cr3t"));
    QVERIFY(!server.requests[2].hasHeader("cookie"));
}

// A 401 ends the sign-in only if the token held when the answer arrives is the one the request
// went out with. An empty string stands for no token.
void TstApi::refusalEndsOnlyTheSignInItWasSentWith_data()
{
    QTest::addColumn<QString>("sent"); // empty: no token
    QTest::addColumn<QString>("heldWhenAnswered");
    QTest::addColumn<bool>("endsSignIn");
    QTest::newRow("same sign-in") << "a"
                                  << "a" << true;
    QTest::newRow("sent signed out, signed in meanwhile") << ""
                                                          << "b" << false;
    QTest::newRow("another user meanwhile") << "a"
                                            << "b" << false;
    QTest::newRow("signed out meanwhile") << "a"
                                          << "" << false;
}

void TstApi::refusalEndsOnlyTheSignInItWasSentWith()
{
    QFETCH(QString, sent);
    QFETCH(QString, heldWhenAnswered);
    QFETCH(bool, endsSignIn);
    // Maps empty text to nullopt, so the "" rows mean signed out rather than an empty token.
    const auto tokenOf = [](const QString &text) {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    };
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    api.token = tokenOf(sent);
    // The credentials change while the request is on its way.
    server.handler = [&](const testing::HttpRequest &) {
        api.token = tokenOf(heldWhenAnswered);
        return HttpResponse{401, R"({"error":"Sign in"})", "application/json", {}, false};
    };
    try {
        testing::await(api.get(QStringLiteral("/api/v1/videos/feed")));
        // Reaching this line means the 401 produced a value instead of an ApiException.
        QFAIL("a 401 was taken as an answer");
    } catch (const ApiException &e) {
        QCOMPARE(e.status(), 401);
        QCOMPARE(e.endsSignIn(), endsSignIn);
    }
}

// While signed in, a redirect to another origin must fail with NetworkError before the other
// server receives anything. Signed out, the same kind of redirect is followed and carries no
// cookie.
void TstApi::cookieDoesNotFollowRedirectElsewhere()
{
    LoopbackServer elsewhere;
    LoopbackServer server;
    server.respondWith(HttpResponse{
        302, {}, {}, {{"Location", elsewhere.baseUrl().toLatin1() + "/steal"}}, false});
    Api api(server.baseUrl(), &m_client);
    api.token = QStringLiteral("s3cr3t");
    QVERIFY_THROWS_EXCEPTION(NetworkError,
                             testing::await(api.get(QStringLiteral("/api/v1/auth/me"))));
    QVERIFY(elsewhere.requests.isEmpty());

    // Without a session the redirect is followed as usual.
    api.token.reset();
    testing::await(api.get(QStringLiteral("/api/v1/videos/meta")));
    QCOMPARE(elsewhere.requests.size(), 1);
    QVERIFY(!elsewhere.requests.first().hasHeader("cookie"));
}

// A Set-Cookie in the first answer must not be stored by the shared manager and sent back on the
// second request.
void TstApi::serverCookiesAreNotKept()
{
    LoopbackServer server;
    server.respondWith(
        HttpResponse{200, "{}", "application/json", {{"Set-Cookie", "tracker=1; Path=/"}}, false});
    Api api(server.baseUrl(), &m_client);
    testing::await(api.get(QStringLiteral("/a")));
    testing::await(api.get(QStringLiteral("/b")));
    QVERIFY(!server.requests[1].hasHeader("cookie"));
}

// Three bodies. JSON with non-ASCII text and quotes survives the trip, with its extra query
// parameter. Form values containing space, '&' and '=' come back intact after parsing. An empty
// form sends a zero-byte body.
void TstApi::bodies()
{
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    testing::await(api.postJson(QStringLiteral("/j"),
                                Json{{"text", "नमस्ते \"q\""}, {"parent_id", 5}}, {{"src", "up"}}));
    testing::await(api.postForm(QStringLiteral("/f"), {{"position", "42"}, {"note", "a b&c=d"}}));
    testing::await(api.postForm(QStringLiteral("/e"), {}));

    const HttpRequest &json = server.requests[0];
    QCOMPARE(json.method, QByteArray("POST"));
    QCOMPARE(json.header("content-type"), QByteArray("application/json"));
    QCOMPARE(json.query, (QList<QPair<QString, QString>>{{"src", "up"}}));
    QVERIFY(Json::parse(json.body.toStdString()) ==
            (Json{{"text", "नमस्ते \"q\""}, {"parent_id", 5}}));

    const HttpRequest &form = server.requests[1];
    QCOMPARE(form.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(testing::parseForm(form.body),
             (QList<QPair<QString, QString>>{{"position", "42"}, {"note", "a b&c=d"}}));
    QCOMPARE(server.requests[2].bodySize, 0);
}

// The file's bytes hold CRLF followed by "--", which looks like a boundary line, so the framing
// must keep them as body. A file part with neither path nor bytes is left out. The remaining parts
// keep their order, and an empty text value is still sent as a part.
void TstApi::multipartFraming()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("clip.webm"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("WEBM-BYTES\r\n--not-a-boundary");
    file.close();

    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    api.token = QStringLiteral("t");
    testing::await(
        api.upload({{"title", "Raga \"Yaman\""}, {"description", ""}, {"is_short", "1"}},
                   {{"video_file", UploadFile::fromPath(QStringLiteral("clip.webm"), path)},
                    {"skipped", UploadFile{QStringLiteral("none"), {}, {}}},
                    {"poster_file", UploadFile::fromBytes(QStringLiteral("pöster.png"), "PNG")}}));
    const HttpRequest &r = server.requests.first();
    QCOMPARE(r.method, QByteArray("POST"));
    QCOMPARE(r.rawPath, QByteArray("/api/v1/videos/upload"));
    // Upload uses a fixed path and sends the session cookie like any other request to its own
    // origin.
    QCOMPARE(r.header("cookie"), QByteArray("vesk_session=t"));
    QVERIFY(r.header("content-type").startsWith("multipart/form-data; boundary="));

    const auto parts = testing::parseMultipart(r.header("content-type"), r.body);
    QStringList names;
    for (const auto &part : parts) {
        names << QString::fromUtf8(part.name);
    }
    QCOMPARE(names, QStringList({"title", "description", "is_short", "video_file", "poster_file"}));
    QCOMPARE(parts[0].body, QByteArray("Raga \"Yaman\""));
    QVERIFY(!parts[0].hasFileName);
    QCOMPARE(parts[1].body, QByteArray());
    QCOMPARE(parts[3].fileName, QByteArray("clip.webm"));
    // A file part read from a path is sent as application/octet-stream.
    QCOMPARE(parts[3].headers.value("content-type"), QByteArray("application/octet-stream"));
    QCOMPARE(parts[3].body, QByteArray("WEBM-BYTES\r\n--not-a-boundary"));
    // The non-ASCII file name arrives as its UTF-8 bytes, as the test parser reports it.
    QCOMPARE(parts[4].fileName, QByteArray("pöster.png"));
    QCOMPARE(parts[4].body, QByteArray("PNG"));
}

// A missing file must raise LocalFileError before anything is sent, so the server sees no request.
void TstApi::uploadOfMissingFileFails()
{
    LoopbackServer server;
    Api api(server.baseUrl(), &m_client);
    QVERIFY_THROWS_EXCEPTION(
        LocalFileError,
        testing::await(
            api.upload({}, {{"video_file", UploadFile::fromPath("x.mp4", "/nonexistent/x.mp4")}})));
    QVERIFY(server.requests.isEmpty());
}

void TstApi::uploadStreamsFromDisk()
{
    // A 1 GiB sparse file: reading it costs no disk, holding it would cost 1 GiB.
    constexpr qint64 size = qint64(1) << 30;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.mp4"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(size));
    file.close();

    LoopbackServer server;
    // The server stays in this process, so it must not keep the body; holding the gigabyte would
    // raise the same peak being measured.
    server.keepBodies = false;
    Api api(server.baseUrl(), &m_client);
    const qint64 before = peakRss();
    testing::await(
        api.upload({{"title", "big"}}, {{"video_file", UploadFile::fromPath("big.mp4", path)}}));
    const qint64 growth = peakRss() - before;
    QCOMPARE(server.requests.size(), 1);
    // Larger than the file, since the multipart headers and the title part add bytes around it.
    QVERIFY(server.requests.first().bodySize > size);
    // Growth must stay far below the 1 GiB file, which the upload can only manage by streaming the
    // file rather than holding it in memory.
    QVERIFY2(growth < 128 * 1024 * 1024,
             qPrintable(QStringLiteral("peak memory grew by %1 MiB").arg(growth >> 20)));
}

QTEST_GUILESS_MAIN(TstApi)
#include "tst_api.moc"
