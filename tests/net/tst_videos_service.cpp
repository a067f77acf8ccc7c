// Every operation of the video service against a loopback server: the request it sends
// (method, path, query, body) and how the answer becomes its result.
#include "api/errors.h"
#include "api/videos_service.h"
#include "loopback_server.h"

#include "await.h"
#include <QNetworkAccessManager>
#include <QTest>

using namespace videos;
using testing::HttpRequest;
using testing::HttpResponse;
using testing::LoopbackServer;

using Call = std::function<QString(VideosService &)>;
using Pairs = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(Call)

namespace {

// Joins card ids with commas in list order, so an empty list gives an empty string and a row can
// check both which cards were read and their order.
QString ids(const QList<VideoCard> &cards)
{
    QStringList list;
    for (const VideoCard &card : cards) {
        list << QString::number(card.id);
    }
    return list.join(QLatin1Char(','));
}

// Spells a flag as "yes" or "no" so a flag can sit in the same result string as numbers and
// titles.
QString yes(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// Builds a card with only id and src set; the rows show the id going into the path and the src
// into the query or body.
VideoCard card(qint64 id, const char *src)
{
    VideoCard c;
    c.id = id;
    c.src = QString::fromLatin1(src);
    return c;
}

// What the server received as a body, in a form a table can hold.
QString bodyText(const HttpRequest &r)
{
    // The content-type prefix picks the rendering; parameters after the type, such as a charset or
    // the multipart boundary, do not change the choice.
    const QByteArray type = r.header("content-type");
    if (type.startsWith("application/json")) {
        // The JSON body is parsed and dumped again, so the table compares the dumped text rather
        // than the raw bytes the client wrote.
        return QStringLiteral("json ") +
               QString::fromStdString(Json::parse(r.body.toStdString()).dump());
    }
    if (type.startsWith("application/x-www-form-urlencoded")) {
        // A form-encoded body with no fields still gives "form " with a trailing space, which is
        // how the like, watch later, subscribe and end live rows tell an empty form post from a
        // bodiless one.
        QStringList fields;
        for (const auto &[key, value] : testing::parseForm(r.body)) {
            fields << key + QLatin1Char('=') + value;
        }
        return QStringLiteral("form ") + fields.join(QLatin1Char('&'));
    }
    if (type.startsWith("multipart/form-data")) {
        QStringList parts;
        // Each part is written as name, then "[filename]" only when the part carries a file name,
        // then "=" and its body; parts are joined with ';' in the order they arrived.
        for (const auto &part : testing::parseMultipart(type, r.body)) {
            parts << QString::fromUtf8(part.name) +
                         (part.hasFileName
                              ? QStringLiteral("[%1]").arg(QString::fromUtf8(part.fileName))
                              : QString()) +
                         QLatin1Char('=') + QString::fromUtf8(part.body);
        }
        return QStringLiteral("multipart ") + parts.join(QLatin1Char(';'));
    }
    // Any other type with an empty body gives an empty string, which is what every GET row
    // expects.
    return r.body.isEmpty() ? QString() : QStringLiteral("raw ") + QString::fromUtf8(r.body);
}

} // namespace

class TstVideosService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void operations_data();
    void operations();
    void invalidAnswers_data();
    void invalidAnswers();
    void errorsReachTheCaller();

private:
    // One network manager serves the Api built in each test, while each test creates its own
    // server and service.
    QNetworkAccessManager m_client;
};

// Each row pairs one service call with the canned answer, the request the server must see, and the
// text the call's result is reduced to.
void TstVideosService::operations_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Pairs>("query");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("result");

    // Runs a task to completion through testing::await and hands back its value.
    const auto w = [](auto task) { return testing::await(std::move(task)); };
    // For calls whose result is a Json value, the dumped text becomes the row's result.
    const auto raw = [w](auto task) { return QString::fromStdString(w(std::move(task)).dump()); };

    // With only a tab given, feed sends the tab and page=0 and no q or category.
    QTest::newRow("feed defaults") << Call([w](VideosService &s) {
        const VideoPage p = w(s.feed("home"));
        return ids(p.items) + ' ' + yes(p.hasMore);
    }) << QByteArray(R"({"items":[{"id":1},{"id":2}],"has_more":true})")
                                   << QByteArray("GET") << QByteArray("/api/v1/videos/feed")
                                   << Pairs{{"tab", "home"}, {"page", "0"}} << QString()
                                   << "1,2 yes";
    // Query pairs are compared as decoded values, so the space and the '&' inside the search and
    // category must each stay within a single value. With no empty_reason in the answer the row
    // would read "-".
    QTest::newRow("feed search") << Call([w](VideosService &s) {
        return w(s.feed("home", "bhajan live", "Bhajans & Kirtan", 2)).emptyReason.value_or("-");
    }) << QByteArray(R"({"items":[],"empty_reason":"none"})")
                                 << QByteArray("GET") << QByteArray("/api/v1/videos/feed")
                                 << Pairs{{"tab", "home"},
                                          {"q", "bhajan live"},
                                          {"category", "Bhajans & Kirtan"},
                                          {"page", "2"}}
                                 << QString() << "none";
    // meta returns the answer as raw Json, so the result equals the answer text.
    QTest::newRow("meta") << Call([raw](VideosService &s) { return raw(s.meta()); })
                          << QByteArray(R"({"categories":["Music","Other"]})") << QByteArray("GET")
                          << QByteArray("/api/v1/videos/meta") << Pairs{} << QString()
                          << R"({"categories":["Music","Other"]})";
    // The video id goes into the path and the src into the query; play.type comes from a separate
    // object in the answer.
    QTest::newRow("video") << Call([w](VideosService &s) {
        const VideoDetail d = w(s.video(9, "up"));
        return QString::number(d.video.id) + ' ' + d.video.title + ' ' + d.play.type;
    }) << QByteArray(R"({"video":{"id":9,"title":"Raga"},"play":{"type":"youtube","id":"x"}})")
                           << QByteArray("GET") << QByteArray("/api/v1/videos/v/9")
                           << Pairs{{"src", "up"}} << QString() << "9 Raga youtube";
    // like posts with a form content type but no fields, and its result carries both the new flag
    // and the count.
    QTest::newRow("like") << Call([w](VideosService &s) {
        const LikeResult r = w(s.like(9, "up"));
        return yes(r.liked) + ' ' + QString::number(r.likes);
    }) << QByteArray(R"({"liked":true,"likes":5})")
                          << QByteArray("POST") << QByteArray("/api/v1/videos/v/9/like")
                          << Pairs{{"src", "up"}} << QStringLiteral("form ") << "yes 5";
    // watchLater takes a card: id 4 lands in the path and src "ext" in the query; "added":false
    // comes back as "no".
    QTest::newRow("watch later") << Call([w](VideosService &s) {
        return yes(w(s.watchLater(card(4, "ext"))));
    }) << QByteArray(R"({"added":false})")
                                 << QByteArray("POST")
                                 << QByteArray("/api/v1/videos/v/4/watchlater")
                                 << Pairs{{"src", "ext"}} << QStringLiteral("form ") << "no";
    // progress sends the position as a form field while src stays in the query.
    QTest::newRow("progress") << Call([raw](VideosService &s) {
        return raw(s.progress(9, "up", 42));
    }) << QByteArray(R"({"ok":true})")
                              << QByteArray("POST") << QByteArray("/api/v1/videos/v/9/progress")
                              << Pairs{{"src", "up"}} << "form position=42"
                              << R"({"ok":true})";
    // Without a parent, the JSON body holds only the text, with no parent_id member.
    QTest::newRow("comment") << Call([w](VideosService &s) {
        const Comment c = w(s.comment(9, "up", "Nice"));
        return QString::number(c.id) + ' ' + c.text;
    }) << QByteArray(R"({"comment":{"id":3,"text":"Nice"}})")
                             << QByteArray("POST") << QByteArray("/api/v1/videos/v/9/comment")
                             << Pairs{{"src", "up"}} << R"(json {"text":"Nice"})"
                             << "3 Nice";
    // Passing a parent id adds parent_id after text in the body; the answer only needs the
    // comment's id.
    QTest::newRow("reply") << Call([w](VideosService &s) {
        return QString::number(w(s.comment(9, "up", "Re", 3)).id);
    }) << QByteArray(R"({"comment":{"id":4}})")
                           << QByteArray("POST") << QByteArray("/api/v1/videos/v/9/comment")
                           << Pairs{{"src", "up"}} << R"(json {"text":"Re","parent_id":3})"
                           << "4";
    // The owner is percent-encoded into one path segment: the space becomes %20 and the slash %2F,
    // so "/2" is not read as another segment. The query sends src before page.
    QTest::newRow("channel") << Call([w](VideosService &s) {
        const ChannelPage p = w(s.channel("Asha Rao/2", "up", 1));
        return p.channel.owner + ' ' + QString::number(p.channel.subscribers) + ' ' +
               ids(p.page.items);
    }) << QByteArray(R"({"channel":{"owner":"Asha Rao/2","subscribers":10},"items":[{"id":1}]})")
                             << QByteArray("GET")
                             << QByteArray("/api/v1/videos/channel/Asha%20Rao%2F2")
                             << Pairs{{"src", "up"}, {"page", "1"}} << QString()
                             << "Asha Rao/2 10 1";
    // subscribe sends no query, only the encoded owner in the path and an empty form body.
    QTest::newRow("subscribe") << Call([w](VideosService &s) {
        const SubscribeResult r = w(s.subscribe("Asha Rao/2"));
        return yes(r.subscribed) + ' ' + QString::number(r.count);
    }) << QByteArray(R"({"subscribed":true,"count":11})")
                               << QByteArray("POST")
                               << QByteArray("/api/v1/videos/channel/Asha%20Rao%2F2/subscribe")
                               << Pairs{} << QStringLiteral("form ") << "yes 11";
    // With no unread member, unread reads as 0, and each item's "new" member becomes isNew.
    QTest::newRow("notifications without unread") << Call([w](VideosService &s) {
        const Notifications n = w(s.notifications());
        return QString::number(n.unread) + ' ' + ids(n.items) + ' ' + yes(n.items.first().isNew);
    }) << QByteArray(R"({"items":[{"id":1,"new":true}]})")
                                                  << QByteArray("GET")
                                                  << QByteArray("/api/v1/videos/notifications")
                                                  << Pairs{} << QString() << "0 1 yes";
    // A fractional unread count is truncated, so 2.9 gives 2, not 3.
    QTest::newRow("notifications unread truncated")
        << Call([w](VideosService &s) { return QString::number(w(s.notifications()).unread); })
        << QByteArray(R"({"unread":2.9})") << QByteArray("GET")
        << QByteArray("/api/v1/videos/notifications") << Pairs{} << QString() << "2";
    // notificationsSeen posts a JSON body of "{}" rather than an empty form.
    QTest::newRow("notifications seen")
        << Call([raw](VideosService &s) { return raw(s.notificationsSeen()); }) << QByteArray("{}")
        << QByteArray("POST") << QByteArray("/api/v1/videos/notifications/seen") << Pairs{}
        << "json {}"
        << "{}";
    QTest::newRow("vizarezev") << Call([raw](VideosService &s) { return raw(s.vizarezev()); })
                               << QByteArray(R"({"groups":[]})") << QByteArray("GET")
                               << QByteArray("/api/v1/videos/vizarezev") << Pairs{} << QString()
                               << R"({"groups":[]})";
    // library sends the tab as its only query value and returns the list of cards.
    QTest::newRow("library") << Call([w](VideosService &s) { return ids(w(s.library("history"))); })
                             << QByteArray(R"({"items":[{"id":5},{"id":6}]})") << QByteArray("GET")
                             << QByteArray("/api/v1/videos/library") << Pairs{{"tab", "history"}}
                             << QString() << "5,6";
    // A playlist without visibility in the answer reads as "private".
    QTest::newRow("playlists without video")
        << Call([w](VideosService &s) {
               const QList<Playlist> lists = w(s.playlists());
               return lists.first().name + ' ' + lists.first().visibility;
           })
        << QByteArray(R"({"items":[{"id":1,"name":"Mix"}]})") << QByteArray("GET")
        << QByteArray("/api/v1/videos/playlists") << Pairs{} << QString() << "Mix private";
    // Given a card, playlists adds video then src to the query, and each item's has_video becomes
    // hasVideo.
    QTest::newRow("playlists with video")
        << Call([w](VideosService &s) {
               return yes(w(s.playlists(card(4, "ext"))).first().hasVideo);
           })
        << QByteArray(R"({"items":[{"id":1,"has_video":true}]})") << QByteArray("GET")
        << QByteArray("/api/v1/videos/playlists") << Pairs{{"video", "4"}, {"src", "ext"}}
        << QString() << "yes";
    // An answer without items gives an empty list instead of failing.
    QTest::newRow("playlists absent items")
        << Call([w](VideosService &s) { return QString::number(w(s.playlists()).size()); })
        << QByteArray("{}") << QByteArray("GET") << QByteArray("/api/v1/videos/playlists")
        << Pairs{} << QString() << "0";
    QTest::newRow("playlist") << Call([w](VideosService &s) {
        const PlaylistPage p = w(s.playlist(5));
        return p.playlist.name + ' ' + ids(p.items);
    }) << QByteArray(R"({"playlist":{"id":5,"name":"Mix"},"items":[{"id":1},{"id":2}]})")
                              << QByteArray("GET") << QByteArray("/api/v1/videos/playlist/5")
                              << Pairs{} << QString() << "Mix 1,2";
    // createPlaylist always sends description, even when empty, and reads the new id from the
    // nested playlist object.
    QTest::newRow("create playlist")
        << Call([w](VideosService &s) {
               return QString::number(w(s.createPlaylist("Mix", "public")).id);
           })
        << QByteArray(R"({"playlist":{"id":6}})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/playlists") << Pairs{}
        << R"(json {"name":"Mix","visibility":"public","description":""})"
        << "6";
    // A card adds video_id and src after the three fixed members.
    QTest::newRow("create playlist with video")
        << Call([w](VideosService &s) {
               return QString::number(w(s.createPlaylist("Mix", "private", card(4, "ext"))).id);
           })
        << QByteArray(R"({"playlist":{"id":7}})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/playlists") << Pairs{}
        << R"(json {"name":"Mix","visibility":"private","description":"","video_id":4,"src":"ext"})"
        << "7";
    // editPlaylist takes id, description, name, visibility in that order, but the body lists name
    // first; the row passes "About" then "New" to catch swapped arguments.
    QTest::newRow("edit playlist")
        << Call([w](VideosService &s) {
               return w(s.editPlaylist(5, "About", "New", "unlisted")).name;
           })
        << QByteArray(R"({"playlist":{"id":5,"name":"New"}})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/playlist/5/edit") << Pairs{}
        << R"(json {"name":"New","description":"About","visibility":"unlisted"})"
        << "New";
    // deletePlaylist posts a JSON "{}" body and returns the raw answer.
    QTest::newRow("delete playlist")
        << Call([raw](VideosService &s) { return raw(s.deletePlaylist(5)); }) << QByteArray("{}")
        << QByteArray("POST") << QByteArray("/api/v1/videos/playlist/5/delete") << Pairs{}
        << "json {}"
        << "{}";
    // The second argument becomes the last path segment, the card goes into the JSON body, and the
    // answer's items come back in the server's order.
    QTest::newRow("playlist item")
        << Call([w](VideosService &s) { return ids(w(s.playlistItem(5, "up", card(4, "ext")))); })
        << QByteArray(R"({"items":[{"id":4},{"id":1}]})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/playlist/5/up") << Pairs{}
        << R"(json {"video_id":4,"src":"ext"})"
        << "4,1";
    // Upload fields go out in a fixed order: title, description, category, visibility, tags and
    // url are sent even when empty, while the flags and files are left out when unset.
    QTest::newRow("upload a link")
        << Call([w](VideosService &s) {
               UploadRequest r;
               r.category = "Music";
               r.title = "Link";
               r.visibility = "public";
               r.url = "https://www.youtube.com/watch?v=x";
               return QString::number(w(s.upload(r)).id);
           })
        << QByteArray(R"({"video":{"id":77}})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/upload") << Pairs{}
        << "multipart title=Link;description=;category=Music;visibility=public;tags=;"
           "url=https://www.youtube.com/watch?v=x"
        << "77";
    // Each set flag is sent as "1", in the order is_short, ai_made, is_live, whatever order they
    // were set in; the files come last with their file names.
    QTest::newRow("upload a file with everything")
        << Call([w](VideosService &s) {
               UploadRequest r;
               r.category = "Other";
               r.title = "Clip";
               r.visibility = "private";
               r.description = "D";
               r.tags = "a,b";
               r.isShort = r.isLive = r.aiMade = true;
               r.videoFile = UploadFile::fromBytes("c.mp4", "MP4");
               r.poster = UploadFile::fromBytes("p.png", "PNG");
               return w(s.upload(r)).title;
           })
        << QByteArray(R"({"video":{"id":78,"title":"Clip"}})") << QByteArray("POST")
        << QByteArray("/api/v1/videos/upload") << Pairs{}
        << "multipart title=Clip;description=D;category=Other;visibility=private;tags=a,b;url=;"
           "is_short=1;ai_made=1;is_live=1;video_file[c.mp4]=MP4;poster_file[p.png]=PNG"
        << "Clip";
    // startLive takes category, title, visibility in that order, but the form lists title first;
    // the space in the title is compared after decoding.
    QTest::newRow("start live") << Call([w](VideosService &s) {
        const LiveStart l = w(s.startLive("Music", "Evening aarti", "public"));
        return QString::number(l.video.id) + ' ' + l.sharePath;
    }) << QByteArray(R"({"video":{"id":8},"share_path":"/videos/watch/8"})")
                                << QByteArray("POST") << QByteArray("/api/v1/videos/live")
                                << Pairs{}
                                << "form title=Evening aarti&category=Music&visibility=public"
                                << "8 /videos/watch/8";
    // endLive posts a form with no fields and src in the query.
    QTest::newRow("end live") << Call([raw](VideosService &s) { return raw(s.endLive(8, "up")); })
                              << QByteArray("{}") << QByteArray("POST")
                              << QByteArray("/api/v1/videos/v/8/end-live") << Pairs{{"src", "up"}}
                              << QStringLiteral("form ") << "{}";
    // liveTicket is a GET to live-token; ws_path keeps its own query string as plain text.
    QTest::newRow("live ticket") << Call([w](VideosService &s) {
        const LiveTicket t = w(s.liveTicket(8, "up"));
        return t.mode + ' ' + t.role + ' ' + t.wsPath;
    }) << QByteArray(R"({"mode":"mesh","role":"host","ws_path":"/ws/live/8?k=1"})")
                                 << QByteArray("GET") << QByteArray("/api/v1/videos/v/8/live-token")
                                 << Pairs{{"src", "up"}} << QString() << "mesh host /ws/live/8?k=1";
    // A non-string category such as 5 is turned into the text "5" rather than dropped or rejected.
    QTest::newRow("live info") << Call([w](VideosService &s) {
        const LiveInfo i = w(s.liveInfo());
        return yes(i.hasLivekit) + ' ' + i.categories.join(',') + ' ' + i.visibilities.join(',');
    }) << QByteArray(R"({"has_livekit":true,"categories":["Music",5],"visibilities":["public"]})")
                               << QByteArray("GET") << QByteArray("/api/v1/videos/live/info")
                               << Pairs{} << QString() << "yes Music,5 public";
    // The third argument is sent as "after", and the answer's comments member becomes the messages
    // list.
    QTest::newRow("live poll") << Call([w](VideosService &s) {
        const LivePoll p = w(s.livePoll(8, "up", 12));
        const LiveChat &c = p.messages.first();
        return yes(p.live) + QStringLiteral(" %1:%2:%3").arg(c.id).arg(c.name, c.text);
    }) << QByteArray(R"({"live":true,"comments":[{"id":"13","name":"a","text":"hi"}]})")
                               << QByteArray("GET") << QByteArray("/api/v1/videos/v/8/live")
                               << Pairs{{"src", "up"}, {"after", "12"}} << QString()
                               << "yes 13:a:hi";
}

void TstVideosService::operations()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(Pairs, query);
    QFETCH(QString, body);
    QFETCH(QString, result);

    LoopbackServer server;
    // Every request to this server gets the same 200 JSON answer, so only the request itself tells
    // the operations apart.
    server.respondWith(HttpResponse{200, answer, "application/json", {}, false});
    Api api(server.baseUrl(), &m_client);
    VideosService service(&api);
    QCOMPARE(call(service), result);
    // Exactly one request per operation, so a call that sent an extra or repeated request fails
    // here.
    QCOMPARE(server.requests.size(), 1);
    const HttpRequest &r = server.requests.first();
    QCOMPARE(r.method, method);
    QCOMPARE(r.rawPath, path);
    // The query is compared as an ordered list of pairs, so the order of the parameters matters as
    // well as their values.
    QCOMPARE(r.query, query);
    QCOMPARE(bodyText(r), body);
}

void TstVideosService::invalidAnswers_data()
{
    QTest::addColumn<Call>("call");
    QTest::addColumn<QByteArray>("answer");
    // The awaited value is thrown away and an empty string returned only to fit the Call type,
    // since every row here must throw before returning.
    const auto w = [](auto task) {
        testing::await(std::move(task));
        return QString();
    };
    // A count sent as text is rejected with AnswerError rather than converted, unlike the
    // fractional unread count that is truncated.
    QTest::newRow("likes as text") << Call([w](VideosService &s) { return w(s.like(1, "")); })
                                   << QByteArray(R"({"liked":true,"likes":"5"})");
    QTest::newRow("count as text") << Call([w](VideosService &s) { return w(s.subscribe("o")); })
                                   << QByteArray(R"({"subscribed":true,"count":"11"})");
    // A boolean unread is rejected, though a missing unread reads as 0.
    QTest::newRow("unread as flag") << Call([w](VideosService &s) { return w(s.notifications()); })
                                    << QByteArray(R"({"unread":true})");
    // An answer without the comment object fails the call, even though the request itself
    // succeeded.
    QTest::newRow("comment missing")
        << Call([w](VideosService &s) { return w(s.comment(1, "", "x")); })
        << QByteArray(R"({"ok":true})");
    QTest::newRow("channel missing")
        << Call([w](VideosService &s) { return w(s.channel("o", "", 0)); })
        << QByteArray(R"({"items":[]})");
    QTest::newRow("playlist missing") << Call([w](VideosService &s) { return w(s.playlist(1)); })
                                      << QByteArray(R"({"items":[]})");
    // The created playlist must be an object; an array in its place fails.
    QTest::newRow("created playlist is a list")
        << Call([w](VideosService &s) { return w(s.createPlaylist("a", "public")); })
        << QByteArray(R"({"playlist":[]})");
    // upload with a default request still reaches the server; the failure comes from the missing
    // video in the answer.
    QTest::newRow("uploaded video missing")
        << Call([w](VideosService &s) { return w(s.upload({})); }) << QByteArray("{}");
    QTest::newRow("live video missing")
        << Call([w](VideosService &s) { return w(s.startLive("", "", "")); })
        << QByteArray(R"({"share_path":"/x"})");
    QTest::newRow("detail without video")
        << Call([w](VideosService &s) { return w(s.video(1, "")); })
        << QByteArray(R"({"play":{}})");
    // One non-object item fails the whole feed rather than being skipped.
    QTest::newRow("feed item not an object")
        << Call([w](VideosService &s) { return w(s.feed("home")); })
        << QByteArray(R"({"items":[{"id":1},"two"]})");
    QTest::newRow("playlists item not an object")
        << Call([w](VideosService &s) { return w(s.playlists()); })
        << QByteArray(R"({"items":[3]})");
}

void TstVideosService::invalidAnswers()
{
    QFETCH(Call, call);
    QFETCH(QByteArray, answer);
    LoopbackServer server;
    server.respondWith(HttpResponse{200, answer, "application/json", {}, false});
    Api api(server.baseUrl(), &m_client);
    VideosService service(&api);
    // The answer checks run after the HTTP exchange succeeds, so a 200 status does not keep
    // AnswerError from reaching the caller.
    QVERIFY_THROWS_EXCEPTION(AnswerError, call(service));
}

void TstVideosService::errorsReachTheCaller()
{
    LoopbackServer server;
    // The "error" member of a failed answer becomes the exception's message, and the status is
    // kept.
    server.respondWith(
        HttpResponse{401, R"({"error":"Sign in first"})", "application/json", {}, false});
    Api api(server.baseUrl(), &m_client);
    VideosService service(&api);
    try {
        testing::await(service.feed(QStringLiteral("subscriptions")));
        QFAIL("no exception");
    } catch (const ApiException &e) {
        QCOMPARE(e.status(), 401);
        QCOMPARE(e.message(), QStringLiteral("Sign in first"));
    }
    // One request after a 401 shows the failure is passed on without a retry.
    QCOMPARE(server.requests.size(), 1); // no retry
}

QTEST_GUILESS_MAIN(TstVideosService)
#include "tst_videos_service.moc"
