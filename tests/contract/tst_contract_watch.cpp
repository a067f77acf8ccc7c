// Contract of the local suite server: the watch page, its toggles, comments, channels,
// notifications, uploads and media with ranges.
#include "devserver_process.h"

#include <QHttpMultiPart>
#include <QTest>

using namespace testing;
using videos::Json;

class TstContractWatch : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void playShapes_data();
    void playShapes();
    void togglesPersist_data();
    void togglesPersist();
    void progressBecomesResume();
    void commentsAndReplies();
    void channelAndSubscribe();
    void notificationsAndSeen();
    void mediaRanges_data();
    void mediaRanges();
    void mediaRevalidates_data();
    void mediaRevalidates();
    void uploadsBecomeVideos_data();
    void uploadsBecomeVideos();

private:
    // The first card of a feed query whose card satisfies `pick`.
    Json findCard(const std::function<bool(const Json &)> &pick);
    // Builds a multipart/form-data body by hand and writes the matching Content-Type, with its
    // boundary, to contentType. The boundary must not occur inside any value or the file bytes.
    QByteArray multipart(const QList<QPair<QByteArray, QByteArray>> &fields,
                         const QByteArray &fileField, const QByteArray &fileName,
                         const QByteArray &fileBytes, QByteArray *contentType);

    DevServerProcess m_server;
    // Signed in once in initTestCase and shared by every test, so likes, history and subscriptions
    // left by one test are seen by later ones.
    std::unique_ptr<PlainClient> m_demo;
};

void TstContractWatch::initTestCase()
{
    QVERIFY(m_server.start());
    m_demo = std::make_unique<PlainClient>(m_server.baseUrl());
    QCOMPARE(m_demo->signIn(QStringLiteral("demo"), QStringLiteral("demo-password")), 200);
}

// Walks pages 0 to 19 of the home feed and stops early when has_more is false. Returns null Json
// when no card matches; callers check is_object().
Json TstContractWatch::findCard(const std::function<bool(const Json &)> &pick)
{
    for (int page = 0; page < 20; ++page) {
        const Json json =
            m_demo->get(QStringLiteral("/api/v1/videos/feed?tab=home&page=%1").arg(page)).json();
        for (const Json &card : json["items"]) {
            if (pick(card)) {
                return card;
            }
        }
        if (!json["has_more"].get<bool>()) {
            break;
        }
    }
    return Json();
}

void TstContractWatch::playShapes_data()
{
    // embed is matched against the card's "embed" value, and an empty one picks an uploaded file.
    // type is the play type the detail must report.
    QTest::addColumn<QString>("embed");
    QTest::addColumn<QString>("type");
    QTest::newRow("uploaded file") << ""
                                   << "file";
    QTest::newRow("youtube") << "youtube"
                             << "youtube";
    QTest::newRow("vimeo") << "vimeo"
                           << "vimeo";
    QTest::newRow("embedded page") << "embed"
                                   << "embed";
    QTest::newRow("native live") << "native"
                                 << "native";
}

void TstContractWatch::playShapes()
{
    QFETCH(QString, embed);
    QFETCH(QString, type);
    const Json card =
        findCard([&](const Json &c) { return c["embed"] == Json(embed.toStdString()); });
    QVERIFY(card.is_object());
    // The card's id and src are passed together to the detail request.
    const HttpAnswer answer =
        m_demo->get(QStringLiteral("/api/v1/videos/v/%1?src=%2")
                        .arg(card["id"].get<qint64>())
                        .arg(QString::fromStdString(card["src"].get<std::string>())));
    QCOMPARE(answer.status, 200);
    const Json detail = answer.json();
    QCOMPARE_JSON(detail["video"]["id"], card["id"]);
    QVERIFY(detail["video"].contains("description") && detail["video"].contains("tags"));
    QCOMPARE_JSON(detail["play"]["type"], Json(type.toStdString()));
    QVERIFY(detail["channel"]["owner"].is_string());
    QVERIFY(detail["comments"].is_array() && detail["related"].is_array());
    QVERIFY(detail["share_path"].get<std::string>().starts_with("/videos/watch/"));
    if (type == QLatin1String("file")) {
        const QString url = QString::fromStdString(detail["play"]["url"].get<std::string>());
        QVERIFY(url.startsWith(m_server.baseUrl() + QStringLiteral("/media/")));
        // A file's play URL must lie under /media/ on this server. Its path, with the base URL cut
        // off, must answer a Range request with 206.
        QCOMPARE(m_demo->get(url.mid(m_server.baseUrl().size()), {{"Range", "bytes=0-15"}}).status,
                 206);
    } else if (type == QLatin1String("youtube") || type == QLatin1String("vimeo")) {
        QVERIFY(!detail["play"]["id"].get<std::string>().empty());
    } else if (type == QLatin1String("embed")) {
        // An embedded page must be played from an https URL.
        QVERIFY(detail["play"]["embed_url"].get<std::string>().starts_with("https://"));
    }
}

void TstContractWatch::togglesPersist_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("member");
    // action is posted. member is read from the toggle's answer and detailMember from the video
    // detail; watch later answers "added", but the detail calls it "in_watch_later".
    QTest::addColumn<QString>("detailMember");
    QTest::newRow("like") << "like"
                          << "liked"
                          << "liked";
    QTest::newRow("watch later") << "watchlater"
                                 << "added"
                                 << "in_watch_later";
}

void TstContractWatch::togglesPersist()
{
    QFETCH(QString, action);
    QFETCH(QString, member);
    QFETCH(QString, detailMember);
    const Json card = findCard([](const Json &c) { return c["src"] == Json("up"); });
    const QString path = QStringLiteral("/api/v1/videos/v/%1").arg(card["id"].get<qint64>());
    // Starts from whatever state earlier tests left.
    const bool before = m_demo->get(path).json()[detailMember.toStdString()].get<bool>();
    // Toggles twice, e.g. false then true then false, so the video ends as it began. Each answer
    // and the detail must agree after each step.
    for (bool expected : {!before, before}) {
        const HttpAnswer answer = m_demo->postForm(path + QLatin1Char('/') + action, {});
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.json()[member.toStdString()].get<bool>(), expected);
        QCOMPARE(m_demo->get(path).json()[detailMember.toStdString()].get<bool>(), expected);
        if (action == QLatin1String("like")) {
            QVERIFY(answer.json()["likes"].is_number_integer());
        }
    }
    // A fresh client that never signed in is refused with 401.
    QCOMPARE(PlainClient(m_server.baseUrl()).postForm(path + QLatin1Char('/') + action, {}).status,
             401);
}

void TstContractWatch::progressBecomesResume()
{
    const Json card = findCard([](const Json &c) { return c["src"] == Json("up"); });
    const QString path = QStringLiteral("/api/v1/videos/v/%1").arg(card["id"].get<qint64>());
    // Position 17 must come back as the detail's resume, and the video must lead the history list
    // with the same resume.
    QCOMPARE(m_demo->postForm(path + QStringLiteral("/progress"), {{"position", "17"}}).status,
             200);
    QCOMPARE_JSON(m_demo->get(path).json()["resume"], Json(17));
    const Json history = m_demo->get(QStringLiteral("/api/v1/videos/library?tab=history")).json();
    QCOMPARE_JSON(history["items"][0]["id"], card["id"]);
    QCOMPARE_JSON(history["items"][0]["resume"], Json(17));
}

void TstContractWatch::commentsAndReplies()
{
    const Json card = findCard([](const Json &c) { return c["src"] == Json("up"); });
    const QString path = QStringLiteral("/api/v1/videos/v/%1").arg(card["id"].get<qint64>());
    const HttpAnswer top =
        m_demo->postJson(path + QStringLiteral("/comment"), Json{{"text", "  नमस्ते, lovely!  "}});
    QCOMPARE(top.status, 200);
    const Json comment = top.json()["comment"];
    QCOMPARE_JSON(comment["text"], Json("नमस्ते, lovely!"));
    QCOMPARE_JSON(comment["owner"], Json("demo"));
    // A reply names its parent by parent_id and must be the last entry in that comment's replies.
    const HttpAnswer reply =
        m_demo->postJson(path + QStringLiteral("/comment"),
                         Json{{"text", "Thank you"}, {"parent_id", comment["id"]}});
    QCOMPARE(reply.status, 200);
    const Json detail = m_demo->get(path).json();
    bool found = false;
    for (const Json &c : detail["comments"]) {
        if (c["id"] == comment["id"]) {
            found = true;
            QCOMPARE_JSON(c["replies"].back()["text"], Json("Thank you"));
        }
    }
    QVERIFY(found);
    // Text that is blank after trimming is refused, as is a parent_id no comment has.
    QCOMPARE(m_demo->postJson(path + QStringLiteral("/comment"), Json{{"text", "   "}}).status,
             400);
    QCOMPARE(m_demo
                 ->postJson(path + QStringLiteral("/comment"),
                            Json{{"text", "x"}, {"parent_id", 999999}})
                 .status,
             400);
}

void TstContractWatch::channelAndSubscribe()
{
    const HttpAnswer page =
        m_demo->get(QStringLiteral("/api/v1/videos/channel/hasya_kendra?src=up&page=0"));
    QCOMPARE(page.status, 200);
    const Json channel = page.json()["channel"];
    QCOMPARE_JSON(channel["name"], Json("Hasya Kendra"));
    QVERIFY(!page.json()["items"].empty());
    const qint64 before = channel["subscribers"].get<qint64>();
    const Json on =
        m_demo->postForm(QStringLiteral("/api/v1/videos/channel/hasya_kendra/subscribe"), {})
            .json();
    // The first call must flip "subscribed" and add one to the count. The second must bring the
    // count back to what it was.
    QCOMPARE_JSON(
        on, (Json{{"subscribed", !channel["subscribed"].get<bool>()}, {"count", before + 1}}));
    const Json off =
        m_demo->postForm(QStringLiteral("/api/v1/videos/channel/hasya_kendra/subscribe"), {})
            .json();
    QCOMPARE_JSON(off["count"], Json(before));
    // A name with an encoded slash and space is 404.
    QCOMPARE(m_demo->get(QStringLiteral("/api/v1/videos/channel/no%2Fsuch%20one")).status, 404);
}

void TstContractWatch::notificationsAndSeen()
{
    const Json before = m_demo->get(QStringLiteral("/api/v1/videos/notifications")).json();
    // Needs at least one unread notification to begin with. Marking all seen sets unread to 0 but
    // keeps every item.
    QVERIFY(before["unread"].get<qint64>() > 0);
    QVERIFY(before["items"][0].contains("new"));
    QCOMPARE(m_demo->postJson(QStringLiteral("/api/v1/videos/notifications/seen"), Json::object())
                 .status,
             200);
    const Json after = m_demo->get(QStringLiteral("/api/v1/videos/notifications")).json();
    QCOMPARE_JSON(after["unread"], Json(0));
    QCOMPARE(after["items"].size(), before["items"].size());
}

void TstContractWatch::mediaRanges_data()
{
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    // Other negative values mean the file size plus the value, and positive values are exact byte
    // counts.
    QTest::addColumn<qint64>("length"); // -1: the whole file
    QTest::newRow("whole") << QByteArray() << 200 << qint64(-1);
    QTest::newRow("first bytes") << QByteArray("bytes=0-99") << 206 << qint64(100);
    QTest::newRow("open end") << QByteArray("bytes=1000-") << 206 << qint64(-1000);
    QTest::newRow("suffix") << QByteArray("bytes=-500") << 206 << qint64(500);
    QTest::newRow("beyond the end") << QByteArray("bytes=999999999-") << 416 << qint64(0);
}

void TstContractWatch::mediaRanges()
{
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    QFETCH(qint64, length);
    const QString path = QStringLiteral("/media/demo-circular.webm");
    // A plain GET first gives the file's full size.
    const qint64 size = m_demo->get(path).body.size();
    QVERIFY(size > 100000);
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!range.isEmpty()) {
        headers.append({"Range", range});
    }
    const HttpAnswer answer = m_demo->get(path, headers);
    QCOMPARE(answer.status, status);
    if (status == 416) {
        QCOMPARE(answer.header("Content-Range"), "bytes */" + QByteArray::number(size));
        return;
    }
    // E.g. size 200000: whole gives 200000, "bytes=1000-" (-1000) gives 199000, "bytes=-500" gives
    // 500 and "bytes=0-99" gives 100.
    const qint64 expected = length == -1 ? size : length < 0 ? size + length : length;
    QCOMPARE(qint64(answer.body.size()), expected);
    QCOMPARE(answer.header("Accept-Ranges"), QByteArray("bytes"));
    if (status == 206) {
        QVERIFY(answer.header("Content-Range").endsWith("/" + QByteArray::number(size)));
    }
    // An encoded path out of /media is 404.
    QCOMPARE(m_demo->get(QStringLiteral("/media/..%2Fdevserver.sqlite")).status, 404);
}

QByteArray TstContractWatch::multipart(const QList<QPair<QByteArray, QByteArray>> &fields,
                                       const QByteArray &fileField, const QByteArray &fileName,
                                       const QByteArray &fileBytes, QByteArray *contentType)
{
    const QByteArray boundary = "----contract-boundary-42";
    QByteArray body;
    for (const auto &[name, value] : fields) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name +
                "\"\r\n\r\n" + value + "\r\n";
    }
    if (!fileField.isEmpty()) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + fileField +
                "\"; filename=\"" + fileName +
                "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + fileBytes + "\r\n";
    }
    // The closing boundary ends in "--". The content type is written even when there is no file
    // part.
    body += "--" + boundary + "--\r\n";
    *contentType = "multipart/form-data; boundary=" + boundary;
    return body;
}

void TstContractWatch::mediaRevalidates_data()
{
    // Tokens: ETAG and DATE stand for what the first answer named.
    QTest::addColumn<QByteArray>("ifNoneMatch");
    QTest::addColumn<QByteArray>("ifModifiedSince");
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<int>("status");
    QTest::newRow("same tag") << QByteArray("ETAG") << QByteArray() << QByteArray() << 304;
    // A weak form of the same tag, listed after another tag, still matches.
    QTest::newRow("same tag among others")
        << QByteArray("\"x\", W/ETAG") << QByteArray() << QByteArray() << 304;
    QTest::newRow("another tag") << QByteArray("\"0-0\"") << QByteArray() << QByteArray() << 200;
    QTest::newRow("same date") << QByteArray() << QByteArray("DATE") << QByteArray() << 304;
    QTest::newRow("older date") << QByteArray() << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT")
                                << QByteArray() << 200;
    // An unreadable date is ignored, so the whole file is sent.
    QTest::newRow("unreadable date")
        << QByteArray() << QByteArray("yesterday") << QByteArray() << 200;
    // A tag that doesn't match wins over a matching date.
    QTest::newRow("tag decides over date")
        << QByteArray("\"0-0\"") << QByteArray("DATE") << QByteArray() << 200;
    // A matching tag answers 304 even when a Range is asked, not 206.
    QTest::newRow("same tag, with a range")
        << QByteArray("ETAG") << QByteArray() << QByteArray("bytes=0-9") << 304;
}

void TstContractWatch::mediaRevalidates()
{
    QFETCH(QByteArray, ifNoneMatch);
    QFETCH(QByteArray, ifModifiedSince);
    QFETCH(QByteArray, range);
    QFETCH(int, status);
    const QString path = QStringLiteral("/media/thumbs/v9.jpg");
    const HttpAnswer first = m_demo->get(path);
    QCOMPARE(first.status, 200);
    const QByteArray etag = first.header("ETag");
    const QByteArray date = first.header("Last-Modified");
    QVERIFY(etag.startsWith('"') && etag.endsWith('"'));
    QVERIFY(date.endsWith(" GMT"));
    QList<QPair<QByteArray, QByteArray>> headers;
    if (!ifNoneMatch.isEmpty()) {
        // Copies the const value before replace(), which changes in place. The tokens become the
        // real ETag and Last-Modified of the first answer.
        headers.append({"If-None-Match", QByteArray(ifNoneMatch).replace("ETAG", etag)});
    }
    if (!ifModifiedSince.isEmpty()) {
        headers.append({"If-Modified-Since", QByteArray(ifModifiedSince).replace("DATE", date)});
    }
    if (!range.isEmpty()) {
        headers.append({"Range", range});
    }
    const HttpAnswer again = m_demo->get(path, headers);
    QCOMPARE(again.status, status);
    // Every answer, 304 or 200, repeats the same ETag.
    QCOMPARE(again.header("ETag"), etag);
    if (status == 304) {
        // A 304 has no body but does carry Cache-Control. A 200 must repeat the first answer's
        // bytes.
        QVERIFY(again.body.isEmpty());
        QVERIFY(!again.header("Cache-Control").isEmpty());
    } else {
        QCOMPARE(again.body, first.body);
    }
}

void TstContractWatch::uploadsBecomeVideos_data()
{
    QTest::addColumn<QByteArray>("url");
    QTest::addColumn<QByteArray>("fileName");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("playType");
    QTest::addColumn<bool>("described"); // sends a description and tags
    // A path-like file name is still accepted, but must not show in the play URL (checked below).
    QTest::newRow("a file, named like a path")
        << QByteArray() << QByteArray("../../etc/passwd.webm") << 200 << "file" << true;
    QTest::newRow("a file, no description or tags")
        << QByteArray() << QByteArray("clip.webm") << 200 << "file" << false;
    QTest::newRow("a youtube link") << QByteArray("https://www.youtube.com/watch?v=abc123")
                                    << QByteArray() << 200 << "youtube" << true;
    QTest::newRow("a plain page") << QByteArray("https://example.org/film") << QByteArray() << 200
                                  << "embed" << true;
    QTest::newRow("a link, no description or tags")
        << QByteArray("https://example.org/film") << QByteArray() << 200 << "embed" << false;
    // A javascript: link and an upload with neither link nor file are refused with 400.
    QTest::newRow("a script link")
        << QByteArray("javascript:alert(1)") << QByteArray() << 400 << "" << true;
    QTest::newRow("nothing to publish") << QByteArray() << QByteArray() << 400 << "" << true;
}

void TstContractWatch::uploadsBecomeVideos()
{
    QFETCH(QByteArray, url);
    QFETCH(QByteArray, fileName);
    QFETCH(int, status);
    QFETCH(QString, playType);
    QFETCH(bool, described);
    // The real media of the demo, so the upload plays.
    const QByteArray media = fileName.isEmpty()
                                 ? QByteArray()
                                 : m_demo->get(QStringLiteral("/media/demo-circular.webm")).body;
    // The url field is sent even when empty. is_short "1" must come back as true.
    QList<QPair<QByteArray, QByteArray>> fields{{"title", "Contract upload"},
                                                {"category", "Other"},
                                                {"visibility", "public"},
                                                {"url", url},
                                                {"is_short", "1"}};
    if (described) {
        fields << QPair<QByteArray, QByteArray>{"description", "d"}
               << QPair<QByteArray, QByteArray>{"tags", "t"};
    }
    QByteArray contentType;
    // A file part named "video_file" goes in only when the row gives a file name.
    const QByteArray body =
        multipart(fields, fileName.isEmpty() ? QByteArray() : QByteArray("video_file"), fileName,
                  media, &contentType);
    const HttpAnswer answer =
        m_demo->send("POST", QStringLiteral("/api/v1/videos/upload"), body, contentType);
    QCOMPARE(answer.status, status);
    if (status != 200) {
        return;
    }
    const Json video = answer.json()["video"];
    QCOMPARE_JSON(video["title"], Json("Contract upload"));
    QCOMPARE_JSON(video["is_short"], Json(true));
    const Json detail =
        m_demo->get(QStringLiteral("/api/v1/videos/v/%1").arg(video["id"].get<qint64>())).json();
    QCOMPARE_JSON(detail["play"]["type"], Json(playType.toStdString()));
    QCOMPARE_JSON(detail["is_owner"], Json(true));
    // The description is empty when none was sent.
    QCOMPARE_JSON(detail["video"]["description"], Json(described ? "d" : ""));
    if (playType == QLatin1String("file")) {
        // The play path, with the base URL cut off, must not carry the given name, and must serve
        // exactly the bytes uploaded.
        const QString played = QString::fromStdString(detail["play"]["url"].get<std::string>())
                                   .mid(m_server.baseUrl().size());
        QVERIFY(!played.contains(QLatin1String("passwd")));
        QCOMPARE(m_demo->get(played).body, media);
    }
    const Json mine = m_demo->get(QStringLiteral("/api/v1/videos/feed?tab=mine&page=0")).json();
    // A new upload must come first in the user's own feed.
    QCOMPARE_JSON(mine["items"][0]["id"], video["id"]);
}

QTEST_GUILESS_MAIN(TstContractWatch)
#include "tst_contract_watch.moc"
