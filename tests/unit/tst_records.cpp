// The coercion rules and the records read from server answers.
#include "api/coerce.h"
#include "api/errors.h"
#include "api/live_ticket.h"
#include "api/models.h"

#include <QTest>
#include <QTimeZone>

using namespace videos;

namespace {
// Shorthand for parsing the fixed JSON literals in the tests below.
Json parse(const char *text)
{
    return Json::parse(text);
}
} // namespace

class TstRecords : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void integerRule_data();
    void integerRule();
    void wholeNumberRule_data();
    void wholeNumberRule();
    void textRule_data();
    void textRule();
    void flagRule_data();
    void flagRule();
    void timeRule_data();
    void timeRule();
    void jsonObjectParsing_data();
    void jsonObjectParsing();
    void videoCardDefaults();
    void videoCardChannelFallsBackToOwner();
    void videoPageAndDetail();
    void nestedValueOfWrongKindFails_data();
    void nestedValueOfWrongKindFails();
    void playExternalUrl_data();
    void playExternalUrl();
    void playlistAndChannel();
    void commentRepliesRecursive();
    void liveTicketAndChat();
};

// The integer rule accepts JSON integers and decimal integer text; every row that gives 0 shows
// another form that is refused rather than converted.
void TstRecords::integerRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("number 7") << QByteArray("7") << qint64(7);
    QTest::newRow("text 7") << QByteArray("\"7\"") << qint64(7);
    QTest::newRow("negative text") << QByteArray("\"-12\"") << qint64(-12);
    // 7.0 is a JSON float, and floats give 0 even when they are whole.
    QTest::newRow("number 7.0") << QByteArray("7.0") << qint64(0);
    QTest::newRow("views 1500.0") << QByteArray("1500.0") << qint64(0);
    QTest::newRow("text 7.5") << QByteArray("\"7.5\"") << qint64(0);
    QTest::newRow("empty text") << QByteArray("\"\"") << qint64(0);
    QTest::newRow("null") << QByteArray("null") << qint64(0);
    QTest::newRow("true") << QByteArray("true") << qint64(0);
    QTest::newRow("list") << QByteArray("[1]") << qint64(0);
    // Only decimal digits are read from text, so "0x10" gives 0, not 16.
    QTest::newRow("hex text") << QByteArray("\"0x10\"") << qint64(0);
    // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so getting it back proves
    // the value never passes through floating point.
    QTest::newRow("big integer") << QByteArray("9007199254740993") << qint64(9007199254740993LL);
    // A number too large for 64 bits gives 0 rather than wrapping or saturating, and the text form
    // on the next row does the same.
    QTest::newRow("beyond 64 bits") << QByteArray("123456789012345678901234567890") << qint64(0);
    QTest::newRow("text beyond 64 bits") << QByteArray("\"99999999999999999999\"") << qint64(0);
}

void TstRecords::integerRule()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QCOMPARE(coerce::integer(Json::parse(value.toStdString())), expected);
}

// wholeNumber is called with bounds 0 and 65535 and returns an optional; value_or(-1) turns a
// missing result into the -1 code.
void TstRecords::wholeNumberRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<qint64>("expected"); // -1: none
    QTest::newRow("in range") << QByteArray("7") << qint64(7);
    QTest::newRow("lowest") << QByteArray("0") << qint64(0);
    // Both bounds are inclusive: 65535 passes and 65536 does not.
    QTest::newRow("highest") << QByteArray("65535") << qint64(65535);
    QTest::newRow("above") << QByteArray("65536") << qint64(-1);
    QTest::newRow("negative") << QByteArray("-5") << qint64(-1);
    // Floats are refused whether they are huge (1e300) or whole (7.0), unlike str, which keeps 7.0
    // as text.
    QTest::newRow("huge float") << QByteArray("1e300") << qint64(-1);
    QTest::newRow("whole float") << QByteArray("7.0") << qint64(-1);
    // 18446744073709551615 is 2^64 − 1, which fits no signed 64-bit value and lies far above the
    // bound.
    QTest::newRow("beyond 64 bits") << QByteArray("18446744073709551615") << qint64(-1);
    // Unlike the integer rule, wholeNumber refuses the text "7".
    QTest::newRow("text") << QByteArray("\"7\"") << qint64(-1);
    QTest::newRow("null") << QByteArray("null") << qint64(-1);
}

void TstRecords::wholeNumberRule()
{
    QFETCH(QByteArray, value);
    QFETCH(qint64, expected);
    QCOMPARE(coerce::wholeNumber(Json::parse(value.toStdString()), 0, 65535).value_or(-1),
             expected);
}

// str turns null into an empty string and renders numbers and booleans as their JSON text.
void TstRecords::textRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null") << QByteArray("null") << QString();
    QTest::newRow("text") << QByteArray("\"héllo\"") << QStringLiteral("héllo");
    QTest::newRow("integer") << QByteArray("42") << QStringLiteral("42");
    QTest::newRow("float") << QByteArray("1.5") << QStringLiteral("1.5");
    // A whole float keeps its written form "7.0" instead of being shortened to "7".
    QTest::newRow("whole float") << QByteArray("7.0") << QStringLiteral("7.0");
    QTest::newRow("true") << QByteArray("true") << QStringLiteral("true");
    QTest::newRow("false") << QByteArray("false") << QStringLiteral("false");
}

void TstRecords::textRule()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(coerce::str(Json::parse(value.toStdString())), expected);
}

// Only the JSON literal true counts as true; 1 and the text "true" give false.
void TstRecords::flagRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("true") << QByteArray("true") << true;
    QTest::newRow("false") << QByteArray("false") << false;
    QTest::newRow("number 1") << QByteArray("1") << false;
    QTest::newRow("text true") << QByteArray("\"true\"") << false;
    QTest::newRow("null") << QByteArray("null") << false;
}

void TstRecords::flagRule()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, expected);
    QCOMPARE(coerce::flag(Json::parse(value.toStdString())), expected);
}

void TstRecords::timeRule_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expected");
    QTest::addColumn<int>("timeSpec"); // Qt::TimeSpec the result must keep

    // Each row names the expected instant and the Qt::TimeSpec the parsed value must carry,
    // because the same instant can come back in different specs.
    const QDate d(2024, 3, 5);
    // A 'T' time with no zone is read as UTC.
    QTest::newRow("T without zone is UTC")
        << QByteArray("\"2024-03-05T10:20:30\"") << true << QDateTime(d, QTime(10, 20, 30), Qt::UTC)
        << int(Qt::UTC);
    QTest::newRow("Z") << QByteArray("\"2024-03-05T10:20:30Z\"") << true
                       << QDateTime(d, QTime(10, 20, 30), Qt::UTC) << int(Qt::UTC);
    // Six fraction digits, .123456, keep their milliseconds, so 123 ms is compared.
    QTest::newRow("fraction") << QByteArray("\"2024-03-05T10:20:30.123456Z\"") << true
                              << QDateTime(d, QTime(10, 20, 30, 123), Qt::UTC) << int(Qt::UTC);
    // +05:30 is 5 × 3600 + 30 × 60 = 19800 seconds, and the result keeps that offset instead of
    // being converted to UTC.
    QTest::newRow("offset keeps its offset")
        << QByteArray("\"2024-03-05T10:20:30+05:30\"") << true
        << QDateTime(d, QTime(10, 20, 30), QTimeZone(19800)) << int(Qt::OffsetFromUTC);
    // -0800 without a colon is −8 × 3600 = −28800 seconds.
    QTest::newRow("offset without colon")
        << QByteArray("\"2024-03-05T10:20:30-0800\"") << true
        << QDateTime(d, QTime(10, 20, 30), QTimeZone(-28800)) << int(Qt::OffsetFromUTC);
    // A space between date and time means local time, unlike the 'T' form.
    QTest::newRow("space is local time") << QByteArray("\"2024-03-05 10:20:30\"") << true
                                         << QDateTime(d, QTime(10, 20, 30)) << int(Qt::LocalTime);
    // A bare date is local midnight.
    QTest::newRow("date only is local")
        << QByteArray("\"2024-03-05\"") << true << QDateTime(d, QTime(0, 0)) << int(Qt::LocalTime);
    // Seconds may be left out; the T form without a zone is still UTC.
    QTest::newRow("minutes only") << QByteArray("\"2024-03-05T10:20\"") << true
                                  << QDateTime(d, QTime(10, 20), Qt::UTC) << int(Qt::UTC);
    // One fraction digit is tenths: .5 is 500 ms.
    QTest::newRow("short fraction")
        << QByteArray("\"2024-03-05T10:20:30.5Z\"") << true
        << QDateTime(d, QTime(10, 20, 30, 500), Qt::UTC) << int(Qt::UTC);
    // An offset must have minutes; "+05" alone makes the whole value invalid.
    QTest::newRow("hour-only offset")
        << QByteArray("\"2024-03-05T10:20:30+05\"") << false << QDateTime() << 0;
    // The whole text must match, so a valid time followed by extra words is rejected.
    QTest::newRow("trailing text")
        << QByteArray("\"2024-03-05T10:20:30Z now\"") << false << QDateTime() << 0;
    QTest::newRow("dangling colon")
        << QByteArray("\"2024-03-05T10:\"") << false << QDateTime() << 0;
    QTest::newRow("garbage") << QByteArray("\"yesterday\"") << false << QDateTime() << 0;
    // The text is well formed but February has no 30th, so it is rejected.
    QTest::newRow("impossible date")
        << QByteArray("\"2024-02-30T10:00:00\"") << false << QDateTime() << 0;
    QTest::newRow("null") << QByteArray("null") << false << QDateTime() << 0;
    // A JSON number is not read as an epoch time; only text is parsed.
    QTest::newRow("number") << QByteArray("1700000000") << false << QDateTime() << 0;
    QTest::newRow("empty") << QByteArray("\"\"") << false << QDateTime() << 0;
}

void TstRecords::timeRule()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expected);
    QFETCH(int, timeSpec);
    const auto parsed = coerce::time(Json::parse(value.toStdString()));
    QCOMPARE(parsed.has_value(), valid);
    if (valid) {
        // Instants are compared in milliseconds first, then the spec separately, since QDateTime
        // values in different specs can still be the same moment.
        QCOMPARE(parsed->toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
        QCOMPARE(int(parsed->timeSpec()), timeSpec);
    }
}

// parseJsonObject returns the parsed object, or an empty object for anything that is not a valid
// JSON object.
void TstRecords::jsonObjectParsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("object") << QByteArray(R"({"a":1})") << QByteArray(R"({"a":1})");
    // A valid JSON list is still not an object, so it also gives {}.
    QTest::newRow("list") << QByteArray("[1,2]") << QByteArray("{}");
    QTest::newRow("empty") << QByteArray() << QByteArray("{}");
    QTest::newRow("html") << QByteArray("<html>Bad gateway</html>") << QByteArray("{}");
    QTest::newRow("truncated") << QByteArray(R"({"a":)") << QByteArray("{}");
    // The byte \xe9 is Latin-1, not valid UTF-8, and that makes the whole parse fail.
    QTest::newRow("latin-1 in a string") << QByteArray("{\"a\":\"caf\xe9\"}") << QByteArray("{}");
    // 1e999 is beyond the range of a double, so the answer is rejected as a whole.
    QTest::newRow("huge number") << QByteArray(R"({"a":1e999})") << QByteArray("{}");
    // 5000 nested lists are refused while the 100 on the next row pass, so the nesting limit lies
    // between these two depths.
    QTest::newRow("too deep") << QByteArray(R"({"a":)") + QByteArray(5000, '[') +
                                     QByteArray(5000, ']') + "}"
                              << QByteArray("{}");
    QTest::newRow("deep but allowed")
        << QByteArray(R"({"a":)") + QByteArray(100, '[') + QByteArray(100, ']') + "}"
        << QByteArray(R"({"a":)") + QByteArray(100, '[') + QByteArray(100, ']') + "}";
}

void TstRecords::jsonObjectParsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, expected);
    // Compact dump output is compared byte for byte, so the accepted rows list their expected text
    // in the same compact form.
    QCOMPARE(QByteArray::fromStdString(parseJsonObject(bytes).dump()), expected);
}

void TstRecords::videoCardDefaults()
{
    // "42" as text becomes id 42, an empty title becomes "Untitled", is_short 1 is false under the
    // flag rule, and a null likes gives no value.
    const VideoCard card =
        VideoCard::fromJson(parse(R"({"id":"42","title":"","is_short":1,"likes":null})"));
    QCOMPARE(card.id, 42);
    QCOMPARE(card.title, QStringLiteral("Untitled"));
    QCOMPARE(card.channel, QString());
    QCOMPARE(card.views, 0);
    QVERIFY(!card.likes.has_value());
    QVERIFY(!card.createdAt.has_value());
    QVERIFY(!card.duration.has_value());
    QVERIFY(!card.isShort && !card.isLive && !card.aiMade && !card.isNew);

    const VideoCard full =
        VideoCard::fromJson(parse(R"({"id":7,"src":"up","title":"Raga","channel":"Asha",
        "owner":"asha","thumb":"/t/7.jpg","embed":"native","category":"Music","visibility":"public",
        "duration":"1:02:03","views":1500,"likes":"12","created_at":"2024-01-01T00:00:00Z",
        "is_short":true,"is_live":true,"ai_made":true,"resume":30,"new":true,"kind":"video"})"));
    QCOMPARE(full.src, QStringLiteral("up"));
    QCOMPARE(full.channel, QStringLiteral("Asha"));
    QCOMPARE(full.embed, QStringLiteral("native"));
    // The duration stays as the text "1:02:03" and is not turned into seconds.
    QCOMPARE(full.duration.value(), QStringLiteral("1:02:03"));
    QCOMPARE(full.views, 1500);
    // likes given as the text "12" is read as 12 through the integer rule.
    QCOMPARE(full.likes.value(), 12);
    QCOMPARE(full.createdAt->toUTC(), QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    QVERIFY(full.isShort && full.isLive && full.aiMade && full.isNew);
    QCOMPARE(full.resume, 30);
}

void TstRecords::videoCardChannelFallsBackToOwner()
{
    // An empty or missing channel name falls back to the owner, and ChannelInfo applies the same
    // fallback to its name.
    QCOMPARE(VideoCard::fromJson(parse(R"({"channel":"","owner":"ravi"})")).channel,
             QStringLiteral("ravi"));
    QCOMPARE(VideoCard::fromJson(parse(R"({"owner":"ravi"})")).channel, QStringLiteral("ravi"));
    QCOMPARE(ChannelInfo::fromJson(parse(R"({"name":"","owner":"ravi"})")).name,
             QStringLiteral("ravi"));
}

void TstRecords::videoPageAndDetail()
{
    const VideoPage page =
        VideoPage::fromJson(parse(R"({"items":[{"id":1},{"id":2}],"has_more":true,
        "empty_reason":"no_subscriptions"})"));
    QCOMPARE(page.items.size(), 2);
    QCOMPARE(page.items[1].id, 2);
    QVERIFY(page.hasMore);
    QCOMPARE(page.emptyReason.value(), QStringLiteral("no_subscriptions"));
    // A null items list is accepted, and a missing empty_reason gives no value.
    QVERIFY(!VideoPage::fromJson(parse(R"({"items":null})")).emptyReason.has_value());

    // description and tags are read from inside "video", the other fields from the top level; with
    // no "play" key the default is a file, is_owner 1 is false, resume "40" is 40, and the channel
    // name falls back to owner "o".
    const VideoDetail detail =
        VideoDetail::fromJson(parse(R"({"video":{"id":9,"description":"About",
        "tags":"a, b"},"share_path":"/videos/watch/9","liked":true,"is_owner":1,"in_watch_later":true,
        "resume":"40","channel":{"owner":"o","subscribers":3,"subscribed":true},
        "comments":[{"id":1,"text":"hi"}],"related":[{"id":2}]})"));
    QCOMPARE(detail.video.id, 9);
    QCOMPARE(detail.description, QStringLiteral("About"));
    QCOMPARE(detail.tags, QStringLiteral("a, b"));
    QCOMPARE(detail.sharePath, QStringLiteral("/videos/watch/9"));
    QVERIFY(detail.play.isFile());
    QVERIFY(detail.liked);
    QVERIFY(!detail.isOwner);
    QVERIFY(detail.inWatchLater);
    QCOMPARE(detail.resume, 40);
    QCOMPARE(detail.channel.name, QStringLiteral("o"));
    QVERIFY(detail.channel.subscribed);
    QCOMPARE(detail.comments.size(), 1);
    QCOMPARE(detail.related.size(), 1);

    // null play and null channel are treated like missing keys: a file play and an empty channel.
    const VideoDetail bare =
        VideoDetail::fromJson(parse(R"({"video":{},"play":null,"channel":null})"));
    QVERIFY(bare.play.isFile());
    QCOMPARE(bare.channel.owner, QString());
    QVERIFY(bare.comments.isEmpty() && bare.related.isEmpty());
}

// Each row puts a required or nested value of the wrong JSON kind, or leaves out "video", and
// parsing must throw AnswerError rather than fill in defaults as it does for null.
void TstRecords::nestedValueOfWrongKindFails_data()
{
    QTest::addColumn<QByteArray>("detail");
    QTest::newRow("no video") << QByteArray(R"({"play":{}})");
    QTest::newRow("video is a list") << QByteArray(R"({"video":[]})");
    QTest::newRow("play is text") << QByteArray(R"({"video":{},"play":"file"})");
    QTest::newRow("channel is a number") << QByteArray(R"({"video":{},"channel":5})");
    QTest::newRow("related element not an object")
        << QByteArray(R"({"video":{},"related":[{"id":1},2]})");
    QTest::newRow("comments not a list") << QByteArray(R"({"video":{},"comments":{"id":1}})");
    QTest::newRow("reply element not an object")
        << QByteArray(R"({"video":{},"comments":[{"id":1,"replies":["x"]}]})");
}

void TstRecords::nestedValueOfWrongKindFails()
{
    QFETCH(QByteArray, detail);
    QVERIFY_THROWS_EXCEPTION(AnswerError, VideoDetail::fromJson(Json::parse(detail.toStdString())));
}

void TstRecords::playExternalUrl_data()
{
    QTest::addColumn<QByteArray>("play");
    QTest::addColumn<bool>("isFile");
    QTest::addColumn<QString>("external"); // "-" for none
    // "-" in the external column means externalUrl() gives no value; a file with a url returns
    // that url.
    QTest::newRow("empty is a file") << QByteArray("{}") << true << QStringLiteral("-");
    QTest::newRow("file with url")
        << QByteArray(R"({"type":"file","url":"/m/1.mp4"})") << true << QStringLiteral("/m/1.mp4");
    // A YouTube id builds the watch address and the url field is ignored; without an id there is
    // no external address even when a url is present.
    QTest::newRow("youtube") << QByteArray(R"({"type":"youtube","id":"dQw4w9WgXcQ","url":"x"})")
                             << false
                             << QStringLiteral("https://www.youtube.com/watch?v=dQw4w9WgXcQ");
    QTest::newRow("youtube without id")
        << QByteArray(R"({"type":"youtube","url":"https://y/1"})") << false << QStringLiteral("-");
    // A Vimeo id builds vimeo.com/<id>, and without one there is none.
    QTest::newRow("vimeo") << QByteArray(R"({"type":"vimeo","id":"76979871"})") << false
                           << QStringLiteral("https://vimeo.com/76979871");
    QTest::newRow("vimeo without id")
        << QByteArray(R"({"type":"vimeo"})") << false << QStringLiteral("-");
    // For other types, embed_url is preferred over url, and url is used only when there is no
    // embed_url.
    QTest::newRow("embed wins over url")
        << QByteArray(R"({"type":"embed","url":"https://a/p","embed_url":"https://a/e"})") << false
        << QStringLiteral("https://a/e");
    QTest::newRow("other with url only") << QByteArray(R"({"type":"page","url":"https://a/p"})")
                                         << false << QStringLiteral("https://a/p");
}

void TstRecords::playExternalUrl()
{
    QFETCH(QByteArray, play);
    QFETCH(bool, isFile);
    QFETCH(QString, external);
    const Play p = Play::fromJson(Json::parse(play.toStdString()));
    QCOMPARE(p.isFile(), isFile);
    QCOMPARE(p.externalUrl().value_or(QStringLiteral("-")), external);
}

void TstRecords::playlistAndChannel()
{
    // count given as "4" is read as 4, and an empty visibility becomes "private".
    const Playlist list =
        Playlist::fromJson(parse(R"({"id":3,"count":"4","name":"Mix","visibility":"",
        "is_watch_later":true,"has_video":true})"));
    QCOMPARE(list.id, 3);
    QCOMPARE(list.count, 4);
    QCOMPARE(list.visibility, QStringLiteral("private"));
    QVERIFY(list.isWatchLater && list.hasVideo);

    const ChannelInfo channel =
        ChannelInfo::fromJson(parse(R"({"owner":"o","name":"Chan","about":"A",
        "avatar":"/a.png","banner":"/b.png","subscribers":10,"subscribed":false,"is_me":true})"));
    // copyWith returns a new ChannelInfo with the new subscribed flag and count and every other
    // field copied; nullopt keeps the flag as it was.
    const ChannelInfo subscribed = channel.copyWith(true, 11);
    QVERIFY(subscribed.subscribed);
    QCOMPARE(subscribed.subscribers, 11);
    QCOMPARE(subscribed.name, QStringLiteral("Chan"));
    QCOMPARE(subscribed.banner, QStringLiteral("/b.png"));
    QVERIFY(subscribed.isMe);
    const ChannelInfo onlyCount = channel.copyWith(std::nullopt, 12);
    QVERIFY(!onlyCount.subscribed);
    QCOMPARE(onlyCount.subscribers, 12);
    QCOMPARE(channel.subscribers, 10); // the original is untouched
}

void TstRecords::commentRepliesRecursive()
{
    // Replies are parsed at every depth, and the space-separated created_at is local time under
    // the time rule.
    const Comment c =
        Comment::fromJson(parse(R"({"id":1,"name":"A","owner":"a","text":"t","likes":2,
        "pinned":true,"created_at":"2024-01-01 08:00:00","replies":[{"id":2,"replies":[{"id":3}]}]})"));
    QVERIFY(c.pinned);
    QCOMPARE(c.createdAt->timeSpec(), Qt::LocalTime);
    QCOMPARE(c.replies.size(), 1);
    QCOMPARE(c.replies[0].replies[0].id, 3);
}

void TstRecords::liveTicketAndChat()
{
    // Without a role the ticket is a viewer, and the text "turn" in the ice list is dropped,
    // leaving the two object entries.
    const LiveTicket viewer =
        LiveTicket::fromJson(parse(R"({"mode":"SFU","ice":[{"urls":"stun:x"},"turn",
        {"urls":"stun:y"}]})"));
    QCOMPARE(viewer.role, QStringLiteral("viewer"));
    QVERIFY(!viewer.isHost());
    QCOMPARE(viewer.iceServers.size(), size_t(2));
    QCOMPARE(viewer.iceServers[1]["urls"].get<std::string>(), std::string("stun:y"));

    // role "host" makes isHost() true, and the error "ended" makes ended() true.
    const LiveTicket ended =
        LiveTicket::fromJson(parse(R"({"mode":"sfu","role":"host","error":"ended"})"));
    QVERIFY(ended.isHost());
    QVERIFY(ended.ended());

    // A text id "17" is read as 17, and a missing id gives 0.
    QCOMPARE(LiveChat::fromJson(parse(R"({"id":"17","name":"n","text":"t"})")).id, 17);
    QCOMPARE(LiveChat::fromJson(parse(R"({"name":"n"})")).id, 0);
}

QTEST_GUILESS_MAIN(TstRecords)
#include "tst_records.moc"
