/*
 * Maps the videos API onto coroutine methods. Each one builds a path under /api/v1/videos plus a
 * query, form or JSON body, awaits one call on m_api, and turns the JSON answer into a result
 * type. count reads numeric members leniently, while requiredObject throws AnswerError when an
 * object the result needs is absent. Per-video calls send the card's src as the query through
 * _src.
 */
#include "videos_service.h"

#include "coerce.h"
#include "errors.h"

#include <cmath>

namespace videos {

using coerce::flag;
using coerce::member;

namespace {

TextPairs _src(const QString &src)
{
    // A one-pair list {"src": src}, used as the query by most calls that take a video id.
    return {{QStringLiteral("src"), src}};
}

QString videoPath(qint64 id, const char *action = nullptr)
{
    // videoPath(42, "like") gives "/api/v1/videos/v/42/like", and with no action
    // "/api/v1/videos/v/42". The action is appended without encoding.
    QString path = QStringLiteral("/api/v1/videos/v/") + QString::number(id);
    if (action) {
        path += QLatin1Char('/') + QLatin1String(action);
    }
    return path;
}

QString channelPath(const QString &owner)
{
    // The owner is one path segment whatever it holds ("/" included).
    return QStringLiteral("/api/v1/videos/channel/") +
           QString::fromLatin1(QUrl::toPercentEncoding(owner));
}

QString playlistPath(qint64 id, const QString &action = {})
{
    // The action is appended as given: playlistPath(7, "edit") gives ".../playlist/7/edit", and
    // playlistItem passes its caller's action through unchanged.
    QString path = QStringLiteral("/api/v1/videos/playlist/") + QString::number(id);
    if (!action.isEmpty()) {
        path += QLatin1Char('/') + action;
    }
    return path;
}

QStringList textList(const Json &list)
{
    QStringList texts;
    // Anything other than an array gives an empty list; each element goes through coerce::str.
    if (list.is_array()) {
        for (const Json &element : list) {
            texts.append(coerce::str(element));
        }
    }
    return texts;
}

Json cardRef(const VideoCard &card)
{
    // The video_id and src fields that identify a card in createPlaylist and playlistItem bodies.
    return Json{{"video_id", card.id}, {"src", ss(card.src)}};
}

} // namespace

VideosService::VideosService(Api *api, QObject *parent) : QObject(parent), m_api(api) {}

qint64 VideosService::count(const Json &answer, const char *key)
{
    const Json &value = member(answer, key);
    // A null value counts as 0, so a missing count does not fail the call.
    if (value.is_null()) {
        return 0;
    }
    if (value.is_number_integer()) {
        return coerce::integer(value);
    }
    if (value.is_number_float()) {
        // A float is truncated toward zero and clamped to ±9.2e18, just inside the qint64 range,
        // so the cast cannot overflow: 3.9 becomes 3, -2.5 becomes -2, and 1e30 becomes 9.2e18.
        const double d = std::trunc(value.get<double>());
        constexpr double limit = 9.2e18;
        return qint64(std::clamp(d, -limit, limit));
    }
    // Any other type, such as a string or a boolean, fails the whole call.
    throw AnswerError(std::string("\"") + key + "\" is not a number");
}

const Json &VideosService::requiredObject(const Json &answer, const char *key)
{
    // The returned reference points into `answer`, so callers use it at once, within the same
    // expression.
    const Json &value = member(answer, key);
    if (!value.is_object()) {
        throw AnswerError(std::string("the answer has no \"") + key + "\" object");
    }
    return value;
}

QCoro::Task<VideoPage> VideosService::feed(QString tab, QString q, QString category, int page)
{
    // Queries are named locals: g++ 12 rejects braced lists inside co_await operands.
    const TextPairs query{{QStringLiteral("tab"), tab},
                          {QStringLiteral("q"), q},
                          {QStringLiteral("category"), category},
                          {QStringLiteral("page"), QString::number(page)}};
    const Json answer = co_await m_api->get(QStringLiteral("/api/v1/videos/feed"), query);
    co_return VideoPage::fromJson(answer);
}

QCoro::Task<Json> VideosService::meta()
{
    co_return co_await m_api->get(QStringLiteral("/api/v1/videos/meta"));
}

QCoro::Task<VideoDetail> VideosService::video(qint64 id, QString src)
{
    const Json answer = co_await m_api->get(videoPath(id), _src(src));
    co_return VideoDetail::fromJson(answer);
}

QCoro::Task<LikeResult> VideosService::like(qint64 id, QString src)
{
    const Json answer = co_await m_api->postForm(videoPath(id, "like"), TextPairs(), _src(src));
    // Missing "likes" gives 0 through count, while "liked" goes through flag.
    co_return LikeResult{flag(member(answer, "liked")), count(answer, "likes")};
}

QCoro::Task<bool> VideosService::watchLater(VideoCard card)
{
    const Json answer =
        co_await m_api->postForm(videoPath(card.id, "watchlater"), TextPairs(), _src(card.src));
    co_return flag(member(answer, "added"));
}

QCoro::Task<Json> VideosService::progress(qint64 id, QString src, qint64 position)
{
    // The position goes as a form field, and src goes in the query.
    const TextPairs fields{{QStringLiteral("position"), QString::number(position)}};
    co_return co_await m_api->postForm(videoPath(id, "progress"), fields, _src(src));
}

QCoro::Task<Comment> VideosService::comment(qint64 id, QString src, QString text,
                                            std::optional<qint64> parentId)
{
    Json body{{"text", ss(text)}};
    // parent_id is sent only for a reply; a top-level comment omits the key.
    if (parentId) {
        body["parent_id"] = *parentId;
    }
    const Json answer = co_await m_api->postJson(videoPath(id, "comment"), body, _src(src));
    co_return Comment::fromJson(requiredObject(answer, "comment"));
}

QCoro::Task<ChannelPage> VideosService::channel(QString owner, QString src, int page)
{
    const TextPairs query{{QStringLiteral("src"), src},
                          {QStringLiteral("page"), QString::number(page)}};
    const Json answer = co_await m_api->get(channelPath(owner), query);
    // The channel object is required, and the page of videos is read from the same answer.
    co_return ChannelPage{ChannelInfo::fromJson(requiredObject(answer, "channel")),
                          VideoPage::fromJson(answer)};
}

QCoro::Task<SubscribeResult> VideosService::subscribe(QString owner)
{
    // Unlike the per-video calls, subscribing sends no src query and an empty form.
    const Json answer =
        co_await m_api->postForm(channelPath(owner) + QStringLiteral("/subscribe"), TextPairs());
    co_return SubscribeResult{flag(member(answer, "subscribed")), count(answer, "count")};
}

QCoro::Task<Notifications> VideosService::notifications()
{
    const Json answer = co_await m_api->get(QStringLiteral("/api/v1/videos/notifications"));
    // The unread count (0 when null) comes with the items of the same answer, read as a video
    // page.
    co_return Notifications{count(answer, "unread"), VideoPage::fromJson(answer).items};
}

QCoro::Task<Json> VideosService::notificationsSeen()
{
    co_return co_await m_api->postJson(QStringLiteral("/api/v1/videos/notifications/seen"),
                                       Json::object());
}

QCoro::Task<Json> VideosService::vizarezev()
{
    co_return co_await m_api->get(QStringLiteral("/api/v1/videos/vizarezev"));
}

QCoro::Task<QList<VideoCard>> VideosService::library(QString tab)
{
    const TextPairs query{{QStringLiteral("tab"), tab}};
    const Json answer = co_await m_api->get(QStringLiteral("/api/v1/videos/library"), query);
    co_return VideoPage::fromJson(answer).items;
}

QCoro::Task<QList<Playlist>> VideosService::playlists(std::optional<VideoCard> video)
{
    TextPairs query;
    // Without a card the query is empty; with one, its id and src are sent.
    if (video) {
        query = {{QStringLiteral("video"), QString::number(video->id)},
                 {QStringLiteral("src"), video->src}};
    }
    const Json answer = co_await m_api->get(QStringLiteral("/api/v1/videos/playlists"), query);
    co_return recordList<Playlist>(member(answer, "items"), "items");
}

QCoro::Task<PlaylistPage> VideosService::playlist(qint64 id)
{
    const Json answer = co_await m_api->get(playlistPath(id));
    co_return PlaylistPage{Playlist::fromJson(requiredObject(answer, "playlist")),
                           VideoPage::fromJson(answer).items};
}

QCoro::Task<Playlist> VideosService::createPlaylist(QString name, QString visibility,
                                                    std::optional<VideoCard> video)
{
    // The description always starts empty on create. A given card's video_id and src are merged
    // into the body, so the card goes in the same request.
    Json body{{"name", ss(name)}, {"visibility", ss(visibility)}, {"description", ""}};
    if (video) {
        body.update(cardRef(*video));
    }
    const Json answer = co_await m_api->postJson(QStringLiteral("/api/v1/videos/playlists"), body);
    co_return Playlist::fromJson(requiredObject(answer, "playlist"));
}

QCoro::Task<Playlist> VideosService::editPlaylist(qint64 id, QString description, QString name,
                                                  QString visibility)
{
    // Every edit sends all three fields, so an unchanged field must be passed with its current
    // value.
    const Json body{
        {"name", ss(name)}, {"description", ss(description)}, {"visibility", ss(visibility)}};
    const Json answer = co_await m_api->postJson(playlistPath(id, QStringLiteral("edit")), body);
    co_return Playlist::fromJson(requiredObject(answer, "playlist"));
}

QCoro::Task<Json> VideosService::deletePlaylist(qint64 id)
{
    co_return co_await m_api->postJson(playlistPath(id, QStringLiteral("delete")), Json::object());
}

QCoro::Task<QList<VideoCard>> VideosService::playlistItem(qint64 id, QString action, VideoCard card)
{
    const Json answer = co_await m_api->postJson(playlistPath(id, action), cardRef(card));
    co_return VideoPage::fromJson(answer).items;
}

QCoro::Task<VideoCard> VideosService::upload(UploadRequest r, QPointer<UploadProgress> progress)
{
    // The six text fields are always sent, empty ones included. The three flags are added as "1"
    // only when set and are otherwise left out.
    TextPairs fields{
        {QStringLiteral("title"), r.title},       {QStringLiteral("description"), r.description},
        {QStringLiteral("category"), r.category}, {QStringLiteral("visibility"), r.visibility},
        {QStringLiteral("tags"), r.tags},         {QStringLiteral("url"), r.url}};
    const QString one = QStringLiteral("1");
    if (r.isShort) {
        fields.append({QStringLiteral("is_short"), one});
    }
    if (r.aiMade) {
        fields.append({QStringLiteral("ai_made"), one});
    }
    if (r.isLive) {
        fields.append({QStringLiteral("is_live"), one});
    }
    UploadFiles files;
    // Each file part is added only when present, as video_file or poster_file, so an upload can
    // carry text fields alone.
    if (r.videoFile) {
        files.append({QStringLiteral("video_file"), *r.videoFile});
    }
    if (r.poster) {
        files.append({QStringLiteral("poster_file"), *r.poster});
    }
    const Json answer = co_await m_api->upload(fields, files, progress);
    // Fails with AnswerError unless the answer holds a "video" object.
    co_return VideoCard::fromJson(requiredObject(answer, "video"));
}

QCoro::Task<LiveStart> VideosService::startLive(QString category, QString title, QString visibility)
{
    const TextPairs fields{{QStringLiteral("title"), title},
                           {QStringLiteral("category"), category},
                           {QStringLiteral("visibility"), visibility}};
    const Json answer = co_await m_api->postForm(QStringLiteral("/api/v1/videos/live"), fields);
    // The video object is required, and share_path goes through coerce::str.
    co_return LiveStart{VideoCard::fromJson(requiredObject(answer, "video")),
                        coerce::str(member(answer, "share_path"))};
}

QCoro::Task<Json> VideosService::endLive(qint64 id, QString src)
{
    co_return co_await m_api->postForm(videoPath(id, "end-live"), TextPairs(), _src(src));
}

QCoro::Task<LiveTicket> VideosService::liveTicket(qint64 id, QString src)
{
    const Json answer = co_await m_api->get(videoPath(id, "live-token"), _src(src));
    co_return LiveTicket::fromJson(answer);
}

QCoro::Task<LiveInfo> VideosService::liveInfo()
{
    const Json answer = co_await m_api->get(QStringLiteral("/api/v1/videos/live/info"));
    // The lists of categories and visibilities are empty when the answer's member is not an array.
    co_return LiveInfo{flag(member(answer, "has_livekit")), textList(member(answer, "categories")),
                       textList(member(answer, "visibilities"))};
}

QCoro::Task<LivePoll> VideosService::livePoll(qint64 id, QString src, qint64 after)
{
    const TextPairs query{{QStringLiteral("src"), src},
                          {QStringLiteral("after"), QString::number(after)}};
    const Json answer = co_await m_api->get(videoPath(id, "live"), query);
    LivePoll poll{flag(member(answer, "live")), {}};
    // A non-array "comments" leaves messages empty; each element is parsed by LiveChat::fromJson
    // in order.
    if (const Json &lines = member(answer, "comments"); lines.is_array()) {
        for (const Json &line : lines) {
            poll.messages.append(LiveChat::fromJson(line));
        }
    }
    co_return poll;
}

} // namespace videos
