// Contract tests of the local suite server: starting and ending live streams, tickets and chat.
#include "devserver_process.h"
#include "waits.h"

#include "api/coerce.h"

#include <QDateTime>
#include <QMessageAuthenticationCode>
#include <QTest>

using namespace testing;
namespace coerce = videos::coerce;

namespace {

// One password shared by every seeded account that client() signs in.
const QString kPassword = QStringLiteral("demo-password");

// For example, streamPath(42, "live") gives "/api/v1/videos/v/42/live".
QString streamPath(qint64 id, const char *tail)
{
    return QStringLiteral("/api/v1/videos/v/%1/%2").arg(id).arg(QLatin1String(tail));
}

// Json values compared as their text, which QTest can print.
QString dump(const Json &value)
{
    // Compact text form, so true, null and arrays compare exactly and print when they differ.
    return QString::fromStdString(value.dump());
}

// Returns the ids of the "comments" array in the server's order. Ordering checks and lookups of
// one posted comment use it.
QList<qint64> chatIds(const Json &answer)
{
    QList<qint64> ids;
    for (const Json &line : coerce::member(answer, "comments")) {
        ids.append(coerce::integer(coerce::member(line, "id")));
    }
    return ids;
}

} // namespace

// Slots run in declaration order and share server state. chatPostedOnStream must run while
// m_public is live, endLive then ends m_public, and endedStream checks the result.
// mediaServerTickets starts its own server.
class TstContractLive : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void info();
    void startLive_data();
    void startLive();
    void ticket_data();
    void ticket();
    void ticketSecretsDiffer();
    void chatGrowsAndHonoursAfter();
    void chatPostedOnStream();
    void notAStream_data();
    void notAStream();
    void endLive_data();
    void endLive();
    void endedStream();
    void mediaServerTickets();

private:
    // Returns a cached client per user name, with the empty name meaning a guest. Reusing clients
    // keeps each user's session across tests.
    PlainClient &client(const QString &who);
    qint64 start(const QString &visibility);

    DevServerProcess m_server;
    QHash<QString, PlainClient *> m_clients;
    // Ids of the demo user's public and members-only streams, started in initTestCase. m_seeded is
    // the stream from the server's seed data.
    qint64 m_public = 0;
    qint64 m_members = 0;
    qint64 m_seeded = 0;
};

PlainClient &TstContractLive::client(const QString &who)
{
    if (!m_clients.contains(who)) {
        auto *c = new PlainClient(m_server.baseUrl());
        // A guest client is never signed in. The sign-in status is not checked here; initTestCase
        // checks the demo cookie.
        if (!who.isEmpty()) {
            c->signIn(who, kPassword);
        }
        m_clients.insert(who, c);
    }
    return *m_clients.value(who);
}

// Starts a live stream as the demo user and returns the id of the "video" member of the answer.
qint64 TstContractLive::start(const QString &visibility)
{
    const HttpAnswer answer =
        client(QStringLiteral("demo"))
            .postForm(QStringLiteral("/api/v1/videos/live"),
                      {{QStringLiteral("title"), QStringLiteral("Sunday kirtan")},
                       {QStringLiteral("category"), QStringLiteral("Music")},
                       {QStringLiteral("visibility"), visibility}});
    return coerce::integer(coerce::member(coerce::member(answer.json(), "video"), "id"));
}

void TstContractLive::initTestCase()
{
    // The seeded stream's demo chat writes a line this often, so growth shows within a test.
    qputenv("VIDEOS_DEVSERVER_DEMO_CHAT_MS", "300");
    // Started after the environment variable is set, so the server process can see the chat
    // interval.
    QVERIFY(m_server.start());
    QCOMPARE(client(QStringLiteral("demo")).cookie().isEmpty(), false);
    // Two streams by the demo user: m_public serves the open tests, m_members the members-only
    // ticket row.
    m_public = start(QStringLiteral("public"));
    m_members = start(QStringLiteral("members"));
    QVERIFY(m_public > 0 && m_members > 0);
    // Cards that are native and not owned by demo exclude both streams just started, leaving the
    // seeded stream. If several match, the last one wins.
    const Json feed = client({}).get(QStringLiteral("/api/v1/videos/feed?tab=live&page=0")).json();
    for (const Json &card : coerce::member(feed, "items")) {
        if (coerce::str(coerce::member(card, "embed")) == QLatin1String("native") &&
            coerce::str(coerce::member(card, "owner")) != QLatin1String("demo")) {
            m_seeded = coerce::integer(coerce::member(card, "id"));
        }
    }
    QVERIFY2(m_seeded > 0, "the seeded live-now stream is listed");
}

void TstContractLive::info()
{
    const HttpAnswer answer = client({}).get(QStringLiteral("/api/v1/videos/live/info"));
    QCOMPARE(answer.status, 200);
    const Json json = answer.json();
    // The default server has no media server. The visibilities list must match exactly, in order.
    QCOMPARE(dump(coerce::member(json, "has_livekit")), dump(Json(false)));
    QCOMPARE(dump(coerce::member(json, "visibilities")),
             dump(Json::parse(R"(["public","members","unlisted"])")));
    const Json &categories = coerce::member(json, "categories");
    // "Other" must be offered because startLive falls back to it when the category is empty.
    QVERIFY(std::find(categories.begin(), categories.end(), Json("Other")) != categories.end());
}

void TstContractLive::startLive_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("visibility");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    // Success rows check trimming and the empty-category default. Failure rows name the error code
    // that must come back.
    QTest::newRow("started") << "demo"
                             << "  Evening raga  "
                             << "Music"
                             << "unlisted" << 200 << "";
    QTest::newRow("no category is Other") << "demo"
                                          << "Chai and chat"
                                          << ""
                                          << "public" << 200 << "";
    QTest::newRow("blank title") << "demo"
                                 << "   "
                                 << "Music"
                                 << "public" << 400 << "title_required";
    QTest::newRow("unknown visibility") << "demo"
                                        << "Raga"
                                        << "Music"
                                        << "everyone" << 400 << "bad_visibility";
    // SQL-looking text must be rejected as an unknown category, so categories are checked against
    // a fixed list.
    QTest::newRow("unknown category") << "demo"
                                      << "Raga"
                                      << "'; DROP TABLE videos; --"
                                      << "public" << 400 << "bad_category";
    QTest::newRow("signed out") << ""
                                << "Raga"
                                << "Music"
                                << "public" << 401 << "";
    // The "other" account may view streams but has not accepted the rules, so starting one is
    // refused with 403.
    QTest::newRow("rules not accepted") << "other"
                                        << "Raga"
                                        << "Music"
                                        << "public" << 403 << "accept_rules";
}

void TstContractLive::startLive()
{
    QFETCH(QString, who);
    QFETCH(QString, title);
    QFETCH(QString, category);
    QFETCH(QString, visibility);
    QFETCH(int, status);
    QFETCH(QString, code);
    const HttpAnswer answer = client(who).postForm(QStringLiteral("/api/v1/videos/live"),
                                                   {{QStringLiteral("title"), title},
                                                    {QStringLiteral("category"), category},
                                                    {QStringLiteral("visibility"), visibility}});
    QCOMPARE(answer.status, status);
    const Json json = answer.json();
    // Each refusal must carry the expected code and a non-empty error message. The "signed out"
    // row expects an empty code.
    if (status != 200) {
        QCOMPARE(coerce::str(coerce::member(json, "code")), code);
        QVERIFY(!coerce::str(coerce::member(json, "error")).isEmpty());
        return;
    }
    const Json &video = coerce::member(json, "video");
    const qint64 id = coerce::integer(coerce::member(video, "id"));
    QVERIFY(id > 0);
    // "  Evening raga  " must come back as "Evening raga".
    QCOMPARE(coerce::str(coerce::member(video, "title")), title.trimmed());
    QCOMPARE(coerce::str(coerce::member(video, "category")),
             category.isEmpty() ? QStringLiteral("Other") : category);
    QCOMPARE(coerce::str(coerce::member(video, "visibility")), visibility);
    // The src "live" and the "native" embed mark a stream card, the same markers initTestCase and
    // notAStream filter on.
    QCOMPARE(coerce::str(coerce::member(video, "src")), QStringLiteral("live"));
    QCOMPARE(coerce::str(coerce::member(video, "embed")), QStringLiteral("native"));
    QCOMPARE(dump(coerce::member(video, "is_live")), dump(Json(true)));
    QCOMPARE(coerce::str(coerce::member(video, "owner")), QStringLiteral("demo"));
    QCOMPARE(coerce::str(coerce::member(json, "share_path")),
             QStringLiteral("/videos/watch/%1").arg(id));
}

void TstContractLive::ticket_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("membersOnly");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("role");
    // The owner gets the host role and anyone else is a viewer. A members-only stream admits any
    // signed-in user but answers 401 to a guest.
    QTest::newRow("owner hosts") << "demo" << false << 200 << "host";
    QTest::newRow("another user views") << "other" << false << 200 << "viewer";
    QTest::newRow("a guest views") << "" << false << 200 << "viewer";
    QTest::newRow("members stream, member") << "other" << true << 200 << "viewer";
    QTest::newRow("members stream, guest") << "" << true << 401 << "";
}

void TstContractLive::ticket()
{
    QFETCH(QString, who);
    QFETCH(bool, membersOnly);
    QFETCH(int, status);
    QFETCH(QString, role);
    const qint64 id = membersOnly ? m_members : m_public;
    const HttpAnswer answer =
        client(who).get(streamPath(id, "live-token") + QStringLiteral("?src=live"));
    QCOMPARE(answer.status, status);
    if (status != 200) {
        return;
    }
    const Json json = answer.json();
    // Without a media server, tickets use mesh mode in a room named video-<id>, with a relative
    // socket path, a null error and exactly one STUN entry.
    QCOMPARE(coerce::str(coerce::member(json, "mode")), QStringLiteral("mesh"));
    QCOMPARE(coerce::str(coerce::member(json, "role")), role);
    QCOMPARE(coerce::str(coerce::member(json, "room")), QStringLiteral("video-%1").arg(id));
    QVERIFY(coerce::str(coerce::member(json, "ws_path")).startsWith(QLatin1Char('/')));
    QCOMPARE(dump(coerce::member(json, "error")), dump(Json()));
    const Json &ice = coerce::member(json, "ice");
    QCOMPARE(ice.size(), size_t(1));
    QVERIFY(coerce::str(coerce::member(ice.at(0), "urls")).startsWith(QLatin1String("stun:")));
}

void TstContractLive::ticketSecretsDiffer()
{
    // Each call fetches a new guest ticket without the src parameter.
    const auto path = [this] {
        return coerce::str(
            coerce::member(client({}).get(streamPath(m_public, "live-token")).json(), "ws_path"));
    };
    const QString first = path();
    QVERIFY(!first.isEmpty());
    // Two tickets for the same stream must carry different ws_path values, so each ticket gets its
    // own secret.
    QVERIFY(first != path());
}

void TstContractLive::chatGrowsAndHonoursAfter()
{
    const Json all =
        client({}).get(streamPath(m_seeded, "live") + QStringLiteral("?src=live&after=0")).json();
    QCOMPARE(dump(coerce::member(all, "live")), dump(Json(true)));
    const QList<qint64> ids = chatIds(all);
    // Needs at least six seeded lines, with ids strictly increasing.
    QVERIFY2(ids.size() >= 6, "the seeded chat lines");
    for (qsizetype i = 1; i < ids.size(); ++i) {
        QVERIFY(ids[i] > ids[i - 1]);
    }
    const Json &line = coerce::member(all, "comments").at(0);
    QVERIFY(!coerce::str(coerce::member(line, "name")).isEmpty());
    QVERIFY(!coerce::str(coerce::member(line, "text")).isEmpty());

    // With six ids, index 3 is the fourth id. Everything returned must be newer, so "after"
    // excludes the given id.
    const qint64 middle = ids[ids.size() / 2];
    const QList<qint64> later =
        chatIds(client({})
                    .get(streamPath(m_seeded, "live") + QStringLiteral("?after=%1").arg(middle))
                    .json());
    QVERIFY(!later.isEmpty());
    for (const qint64 id : later) {
        QVERIFY(id > middle);
    }
    // The demo chat keeps writing while the stream is live.
    const qint64 last = ids.last();
    // Polls until a line newer than the last one seen appears, relying on the 300 ms chat interval
    // set in initTestCase.
    QTRY_VERIFY_WITH_TIMEOUT(
        !chatIds(client({})
                     .get(streamPath(m_seeded, "live") + QStringLiteral("?after=%1").arg(last))
                     .json())
             .isEmpty(),
        testing::kWaitMs);
}

void TstContractLive::chatPostedOnStream()
{
    // Posted by the host while m_public is still live, before endLive runs.
    const HttpAnswer posted =
        client(QStringLiteral("demo"))
            .postJson(streamPath(m_public, "comment") + QStringLiteral("?src=live"),
                      Json{{"text", "Namaste, everyone!"}});
    QCOMPARE(posted.status, 200);
    const qint64 commentId =
        coerce::integer(coerce::member(coerce::member(posted.json(), "comment"), "id"));
    const Json poll =
        client({}).get(streamPath(m_public, "live") + QStringLiteral("?after=0")).json();
    // The chat line carries the comment's id, so the poster's page shows it once.
    QVERIFY(chatIds(poll).contains(commentId));
}

void TstContractLive::notAStream_data()
{
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("stream");
    QTest::newRow("ticket, unknown id") << "live-token" << false;
    QTest::newRow("poll, unknown id") << "live" << false;
    QTest::newRow("ticket, uploaded video") << "live-token" << true;
    QTest::newRow("poll, uploaded video") << "live" << true;
}

void TstContractLive::notAStream()
{
    QFETCH(QString, tail);
    QFETCH(bool, stream);
    // Assumes 987654 is not a video id on the server.
    qint64 id = 987654;
    if (stream) {
        const Json feed =
            client({}).get(QStringLiteral("/api/v1/videos/feed?tab=home&page=0")).json();
        // Keeps the last non-native card in the home feed as an uploaded video. If there is none,
        // the row falls back to the unknown id.
        for (const Json &card : coerce::member(feed, "items")) {
            if (coerce::str(coerce::member(card, "embed")) != QLatin1String("native")) {
                id = coerce::integer(coerce::member(card, "id"));
            }
        }
    }
    const HttpAnswer answer = client({}).get(streamPath(id, tail.toUtf8().constData()));
    QCOMPARE(answer.status, 404);
}

void TstContractLive::endLive_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<bool>("unknown");
    QTest::addColumn<int>("status");
    // Rows run in order, so the refused ends hit a live stream. The second end by the host must
    // also answer 200.
    QTest::newRow("signed out") << "" << false << 401;
    QTest::newRow("not the host") << "other" << false << 403;
    QTest::newRow("unknown stream") << "demo" << true << 404;
    QTest::newRow("host ends") << "demo" << false << 200;
    QTest::newRow("ending again is harmless") << "demo" << false << 200;
}

void TstContractLive::endLive()
{
    QFETCH(QString, who);
    QFETCH(bool, unknown);
    QFETCH(int, status);
    const HttpAnswer answer =
        client(who).postForm(streamPath(unknown ? 987654 : m_public, "end-live"), {});
    QCOMPARE(answer.status, status);
    // After each row a guest poll checks the live flag: still live after a refusal, and ended
    // after any 200.
    const bool live =
        coerce::flag(coerce::member(client({}).get(streamPath(m_public, "live")).json(), "live"));
    QCOMPARE(live, status != 200); // refused ends leave the stream running
}

void TstContractLive::endedStream()
{
    // Both the host and a guest get the "ended" error, an empty mode and a null socket path.
    for (const QString &who : {QStringLiteral("demo"), QString()}) {
        const Json ticket = client(who).get(streamPath(m_public, "live-token")).json();
        QCOMPARE(coerce::str(coerce::member(ticket, "error")), QStringLiteral("ended"));
        QCOMPARE(coerce::str(coerce::member(ticket, "mode")), QString());
        QCOMPARE(dump(coerce::member(ticket, "ws_path")), dump(Json()));
    }
    const Json poll =
        client({}).get(streamPath(m_public, "live") + QStringLiteral("?after=0")).json();
    QCOMPARE(dump(coerce::member(poll, "live")), dump(Json(false)));
    QVERIFY2(!chatIds(poll).isEmpty(), "the chat stays readable after the end");
    // The ended stream keeps its card, no longer live.
    const HttpAnswer again =
        client(QStringLiteral("demo")).postForm(streamPath(m_public, "end-live"), {});
    QCOMPARE(dump(coerce::member(coerce::member(again.json(), "video"), "is_live")),
             dump(Json(false)));
}

// With a media server, tickets carry its address and a room token signed with its secret:
// every participant a distinct identity, publishing for the host alone.
void TstContractLive::mediaServerTickets()
{
    const QByteArray secret = "contract-secret-contract-secret-!";
    // Set only around this server's start and unset right after, so the secret does not stay in
    // the test process's environment.
    qputenv("VIDEOS_LIVEKIT_SECRET", secret);
    DevServerProcess server;
    const bool started =
        server.start({QStringLiteral("--livekit-url"), QStringLiteral("ws://127.0.0.1:9"),
                      QStringLiteral("--livekit-key"), QStringLiteral("key-1")});
    qunsetenv("VIDEOS_LIVEKIT_SECRET");
    QVERIFY(started);
    PlainClient host(server.baseUrl()), guest(server.baseUrl());
    QCOMPARE(host.signIn(QStringLiteral("demo"), kPassword), 200);
    QCOMPARE(dump(coerce::member(guest.get(QStringLiteral("/api/v1/videos/live/info")).json(),
                                 "has_livekit")),
             dump(Json(true)));
    const qint64 id = coerce::integer(coerce::member(
        coerce::member(host.postForm(QStringLiteral("/api/v1/videos/live"),
                                     {{QStringLiteral("title"), QStringLiteral("Through the SFU")},
                                      {QStringLiteral("category"), QStringLiteral("Music")},
                                      {QStringLiteral("visibility"), QStringLiteral("public")}})
                           .json(),
                       "video"),
        "id"));
    QVERIFY(id > 0);
    QStringList identities;
    // The guest is asked twice so the test can show that two tickets for one guest still get
    // distinct identities.
    for (PlainClient *who : {&host, &guest, &guest}) {
        const Json ticket = who->get(streamPath(id, "live-token")).json();
        const bool isHost = who == &host;
        QCOMPARE(coerce::str(coerce::member(ticket, "mode")), QStringLiteral("sfu"));
        QCOMPARE(coerce::str(coerce::member(ticket, "role")),
                 isHost ? QStringLiteral("host") : QStringLiteral("viewer"));
        QCOMPARE(coerce::str(coerce::member(ticket, "url")), QStringLiteral("ws://127.0.0.1:9"));
        QVERIFY(!ticket.contains("ws_path"));
        // The token has three dot-separated parts: header, claims and signature.
        const QList<QByteArray> parts =
            coerce::str(coerce::member(ticket, "token")).toLatin1().split('.');
        QCOMPARE(parts.size(), 3);
        // The signature must equal HMAC-SHA256 of "header.claims" with the secret, compared after
        // base64url decoding.
        const QByteArray signature = QMessageAuthenticationCode::hash(
            parts[0] + '.' + parts[1], secret, QCryptographicHash::Sha256);
        QCOMPARE(QByteArray::fromBase64(parts[2], QByteArray::Base64UrlEncoding), signature);
        const auto decoded = [](const QByteArray &part) {
            return videos::parseJsonObject(
                QByteArray::fromBase64(part, QByteArray::Base64UrlEncoding));
        };
        QCOMPARE(coerce::str(coerce::member(decoded(parts[0]), "alg")), QStringLiteral("HS256"));
        const Json claims = decoded(parts[1]);
        // The issuer is the key passed on the command line, and the expiry must lie in the future.
        QCOMPARE(coerce::str(coerce::member(claims, "iss")), QStringLiteral("key-1"));
        QVERIFY(coerce::integer(coerce::member(claims, "exp")) >
                QDateTime::currentSecsSinceEpoch());
        const Json &video = coerce::member(claims, "video");
        QCOMPARE(coerce::str(coerce::member(video, "room")), QStringLiteral("video-%1").arg(id));
        QCOMPARE(dump(coerce::member(video, "roomJoin")), dump(Json(true)));
        QCOMPARE(dump(coerce::member(video, "canSubscribe")), dump(Json(true)));
        // Every participant may join and subscribe, but only the host may publish.
        QCOMPARE(dump(coerce::member(video, "canPublish")), dump(Json(isHost)));
        identities << coerce::str(coerce::member(claims, "sub"));
    }
    // The three tickets must carry three distinct subjects.
    QCOMPARE(QSet<QString>(identities.begin(), identities.end()).size(), 3);
}

QTEST_GUILESS_MAIN(TstContractLive)
#include "tst_contract_live.moc"
