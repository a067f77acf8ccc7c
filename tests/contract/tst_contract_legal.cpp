// Contract tests of the local suite server: the rules status and acceptance, reports,
// and the legal pages.
#include "devserver_process.h"

#include "api/coerce.h"

#include <QTest>
#include <memory>

using namespace testing;
using videos::coerce::member;
using videos::coerce::str;

namespace {

// Every seeded account used here signs in with this password.
const QString kPassword = QStringLiteral("demo-password");

// True when any character lies in the Devanagari block U+0900 to U+097F. The tests use it to tell
// Hindi text from English.
bool hasDevanagari(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0900 && c.unicode() <= 0x097F; });
}

} // namespace

class TstContractLegal : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void status_data();
    void status();
    void legalPages();
    void acceptRefused_data();
    void acceptRefused();
    void acceptRecordsBothRuleSets();
    void report_data();
    void report();

private:
    // A client signed in as `user` (none for an empty name).
    std::unique_ptr<PlainClient> client(const QString &user);
    // The first video of a channel and, on its page, a comment by someone other than "demo".
    qint64 firstVideoOf(const QString &owner);

    DevServerProcess m_server;
    qint64 m_otherVideo = 0;
    qint64 m_ownVideo = 0;
    qint64 m_otherComment = 0;
};

// A failed sign-in only logs a warning and returns the client signed out, so the row's own status
// checks report the failure.
std::unique_ptr<PlainClient> TstContractLegal::client(const QString &user)
{
    auto c = std::make_unique<PlainClient>(m_server.baseUrl());
    if (!user.isEmpty()) {
        const int status = c->signIn(user, kPassword);
        if (status != 200) {
            qWarning() << "sign-in of" << user << "answered" << status;
        }
    }
    return c;
}

// Returns the id of the first item on the owner's channel page, or 0 when there is no non-empty
// items array.
qint64 TstContractLegal::firstVideoOf(const QString &owner)
{
    const Json page = PlainClient(m_server.baseUrl())
                          .get(QStringLiteral("/api/v1/videos/channel/") + owner)
                          .json();
    const Json &items = member(page, "items");
    return items.is_array() && !items.empty() ? videos::coerce::integer(member(items[0], "id")) : 0;
}

// Looks up ids once for all tests: a sangeet_sabha video to report, one of demo's own videos for
// the own_content row, and a comment not written by demo on the first.
void TstContractLegal::initTestCase()
{
    QVERIFY(m_server.start());
    m_otherVideo = firstVideoOf(QStringLiteral("sangeet_sabha"));
    m_ownVideo = firstVideoOf(QStringLiteral("demo"));
    // Both channels must have at least one video for the report rows to mean anything.
    QVERIFY(m_otherVideo > 0 && m_ownVideo > 0);
    const Json detail = PlainClient(m_server.baseUrl())
                            .get(QStringLiteral("/api/v1/videos/v/%1").arg(m_otherVideo))
                            .json();
    // If every comment is by demo, m_otherComment stays 0 and the comment row of report() is
    // skipped.
    for (const Json &comment : member(detail, "comments")) {
        if (str(member(comment, "owner")) != QLatin1String("demo")) {
            m_otherComment = videos::coerce::integer(member(comment, "id"));
            break;
        }
    }
}

void TstContractLegal::status_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<bool>("platformAccepted");
    QTest::addColumn<bool>("socialAccepted");
    QTest::addColumn<QString>("reason");

    QTest::newRow("guest, English") << QString() << "en" << false << false << QString();
    QTest::newRow("guest, Hindi") << QString() << "hi" << false << false << QString();
    QTest::newRow("demo has accepted") << "demo"
                                       << "en" << true << true << QString();
    // Depends on slot order: QTest runs slots in declaration order, and this row must see "other"
    // before acceptRecordsBothRuleSets records its acceptance.
    QTest::newRow("other has not, first time") << "other"
                                               << "hi" << false << false << "first";
}

void TstContractLegal::status()
{
    QFETCH(QString, user);
    QFETCH(QString, lang);
    QFETCH(bool, platformAccepted);
    QFETCH(bool, socialAccepted);
    QFETCH(QString, reason);

    const HttpAnswer answer = client(user)->get(QStringLiteral("/legal/api/status?lang=") + lang);
    QCOMPARE(answer.status, 200);
    const Json status = answer.json();
    const Json &platform = member(status, "platform");
    const Json &social = member(status, "social");
    // Only an exact JSON true counts as accepted; a missing or non-boolean value compares as
    // false.
    QCOMPARE(member(platform, "accepted") == Json(true), platformAccepted);
    QCOMPARE(member(social, "accepted") == Json(true), socialAccepted);
    if (!reason.isEmpty()) {
        QCOMPARE(str(member(platform, "reason")), reason);
    }

    const bool hindi = lang == QLatin1String("hi");
    // Both rule sets need at least 3 points and a non-empty accept_text. Their first point must
    // contain Devanagari exactly when lang is hi.
    for (const Json *rules : {&platform, &social}) {
        const Json &points = member(*rules, "points");
        QVERIFY(points.is_array() && points.size() >= 3);
        QCOMPARE(hasDevanagari(str(points[0])), hindi);
        QVERIFY(!str(member(*rules, "accept_text")).isEmpty());
    }
    QCOMPARE(hasDevanagari(str(member(platform, "privacy_text"))), hindi);
    // Each of the four links must point under /legal/.
    for (const char *key : {"guidelines", "terms", "privacy", "grievance"}) {
        QVERIFY2(str(member(member(status, "links"), key)).startsWith(QLatin1String("/legal/")),
                 key);
    }
    // Reason keys are non-empty strings, while their labels follow the requested language.
    const Json &reasons = member(status, "report_reasons");
    QVERIFY(reasons.is_array() && reasons.size() >= 3);
    for (const Json &item : reasons) {
        QVERIFY(member(item, "key").is_string() && !str(member(item, "key")).isEmpty());
        QCOMPARE(hasDevanagari(str(member(item, "label"))), hindi);
    }
}

void TstContractLegal::legalPages()
{
    // Asked without lang; only the links are used.
    const Json links = member(client({})->get(QStringLiteral("/legal/api/status")).json(), "links");
    // Exactly four links, one per legal page.
    QCOMPARE(links.size(), size_t(4));
    // Each linked page, fetched signed out, must answer 200 with HTML.
    for (const auto &[key, path] : links.items()) {
        const HttpAnswer page = client({})->get(str(path));
        QCOMPARE(page.status, 200);
        QVERIFY2(page.header("content-type").startsWith("text/html"), key.c_str());
    }
}

void TstContractLegal::acceptRefused_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // The signed-out row expects no code text at all. The others expect bad_kind, including a
    // form-style body sent as JSON, rather than a separate parse error code.
    QTest::newRow("signed out") << QString() << QByteArray(R"({"kind":"platform","lang":"en"})")
                                << 401 << QString();
    QTest::newRow("unknown kind") << "other" << QByteArray(R"({"kind":"everything","lang":"en"})")
                                  << 400 << "bad_kind";
    QTest::newRow("no kind") << "other" << QByteArray(R"({"lang":"en"})") << 400 << "bad_kind";
    QTest::newRow("not JSON") << "other" << QByteArray("kind=platform") << 400 << "bad_kind";
}

void TstContractLegal::acceptRefused()
{
    QFETCH(QString, user);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, code);

    // send posts the raw bytes as given, so bodies that are not JSON reach the server unchanged.
    const HttpAnswer answer =
        client(user)->send("POST", QStringLiteral("/legal/api/accept"), body, "application/json");
    QCOMPARE(answer.status, status);
    QCOMPARE(str(member(answer.json(), "code")), code);
    // Every refusal must carry error text.
    QVERIFY(!str(member(answer.json(), "error")).isEmpty());
}

// Changes server state for the rest of the run: "other" ends up having accepted both rule sets.
// This slot therefore runs after status() and checks first that nothing was accepted yet.
void TstContractLegal::acceptRecordsBothRuleSets()
{
    const auto other = client(QStringLiteral("other"));
    // Fetches the status again on every call, so each check sees the server's current record.
    const auto accepted = [&other](const char *kind) {
        return member(member(other->get(QStringLiteral("/legal/api/status?lang=en")).json(), kind),
                      "accepted") == Json(true);
    };
    QVERIFY(!accepted("platform") && !accepted("social"));

    QCOMPARE(other
                 ->postJson(QStringLiteral("/legal/api/accept"),
                            Json{{"kind", "platform"}, {"lang", "en"}})
                 .status,
             200);
    // Accepting the platform rules must leave the social rules unaccepted; the two sets are
    // recorded separately.
    QVERIFY(accepted("platform"));
    QVERIFY(!accepted("social"));

    // Acceptance given in Hindi must count just as one given in English.
    QCOMPARE(other
                 ->postJson(QStringLiteral("/legal/api/accept"),
                            Json{{"kind", "social"}, {"lang", "hi"}})
                 .status,
             200);
    QVERIFY(accepted("platform") && accepted("social"));
}

void TstContractLegal::report_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("target"); // "video", "own video", "comment", or a literal target id
    QTest::addColumn<QByteArray>(
        "patch"); // merged over a valid video report; null removes a member
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");

    // An empty patch leaves the base report unchanged.
    const QByteArray none = "{}";
    QTest::newRow("video") << "demo"
                           << "video" << none << 200 << QString();
    QTest::newRow("comment") << "demo"
                             << "comment" << QByteArray(R"({"kind":"video_comment"})") << 200
                             << QString();
    // A null in a merge patch removes the member, so this row sends a report with no note at all.
    QTest::newRow("without a note")
        << "demo"
        << "video" << QByteArray(R"({"note":null})") << 200 << QString();
    // 1000 characters is the longest note accepted; the next row shows that 1001 is refused with
    // bad_note.
    QTest::newRow("note of 1000 characters")
        << "demo"
        << "video" << QByteArray(R"({"note":")") + QByteArray(1000, 'n') + "\"}" << 200
        << QString();
    QTest::newRow("note of 1001 characters")
        << "demo"
        << "video" << QByteArray(R"({"note":")") + QByteArray(1001, 'n') + "\"}" << 400
        << "bad_note";
    QTest::newRow("signed out") << QString() << "video" << none << 401 << QString();
    QTest::newRow("no reason") << "demo"
                               << "video" << QByteArray(R"({"reason":null})") << 400
                               << "bad_reason";
    QTest::newRow("unknown reason")
        << "demo"
        << "video" << QByteArray(R"({"reason":"boring"})") << 400 << "bad_reason";
    QTest::newRow("unknown kind") << "demo"
                                  << "video" << QByteArray(R"({"kind":"channel"})") << 400
                                  << "bad_kind";
    // A numeric id sent as text must be refused, not converted.
    QTest::newRow("id as text") << "demo"
                                << "video" << QByteArray(R"({"target_id":"12"})") << 400
                                << "bad_target";
    // toLongLong turns the target "0" into id 0.
    QTest::newRow("id below one") << "demo"
                                  << "0" << none << 400 << "bad_target";
    QTest::newRow("owner not text")
        << "demo"
        << "video" << QByteArray(R"({"owner":[1]})") << 400 << "bad_report";
    // 99999999 is taken as an id that no seeded video or comment has.
    QTest::newRow("missing video") << "demo"
                                   << "99999999" << none << 404 << "not_found";
    QTest::newRow("missing comment")
        << "demo"
        << "99999999" << QByteArray(R"({"kind":"video_comment"})") << 404 << "not_found";
    QTest::newRow("own video") << "demo"
                               << "own video" << none << 400 << "own_content";
}

void TstContractLegal::report()
{
    QFETCH(QString, user);
    QFETCH(QString, target);
    QFETCH(QByteArray, patch);
    QFETCH(int, status);
    QFETCH(QString, code);

    // Named targets replace the parsed number; literal rows such as "0" or "99999999" keep it.
    qint64 id = target.toLongLong();
    if (target == QLatin1String("video")) {
        id = m_otherVideo;
    } else if (target == QLatin1String("own video")) {
        id = m_ownVideo;
    } else if (target == QLatin1String("comment")) {
        if (m_otherComment == 0) {
            // Marks the row as skipped rather than failed when initTestCase found no suitable
            // comment.
            QSKIP("the seeded video has no comment by another user");
        }
        id = m_otherComment;
    }
    // The base body is a valid report. For the own-video row it still names sangeet_sabha as
    // owner, so own_content must be judged from the target itself, not from the owner field.
    Json body{{"kind", "video"},  {"target_id", id},
              {"src", ""},        {"owner", "sangeet_sabha"},
              {"reason", "spam"}, {"note", "Posted three times today."}};
    // Applies the row's patch as a JSON merge patch: listed members are replaced and null removes
    // them. For example, {"reason":null} drops the reason, which leads to bad_reason.
    body.merge_patch(Json::parse(patch.toStdString()));

    const HttpAnswer answer = client(user)->postJson(QStringLiteral("/legal/api/report"), body);
    QCOMPARE(answer.status, status);
    // Success must carry ok true and a positive report_id. Failures compare the code only when the
    // row names one, and the signed-out row names none.
    if (status == 200) {
        QVERIFY(member(answer.json(), "ok") == Json(true));
        QVERIFY(videos::coerce::integer(member(answer.json(), "report_id")) > 0);
    } else if (!code.isEmpty()) {
        QCOMPARE(str(member(answer.json(), "code")), code);
    }
}

QTEST_GUILESS_MAIN(TstContractLegal)
#include "tst_contract_legal.moc"
