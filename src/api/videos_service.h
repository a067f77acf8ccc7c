#pragma once

#include "api.h"
#include "api/live_ticket.h"
#include "models.h"

#include <QCoroTask>
#include <QStringList>

namespace videos {

struct LikeResult
{
    bool liked = false;
    qint64 likes = 0;
};

struct ChannelPage
{
    ChannelInfo channel;
    VideoPage page;
};

struct SubscribeResult
{
    bool subscribed = false;
    qint64 count = 0;
};

struct Notifications
{
    qint64 unread = 0;
    QList<VideoCard> items;
};

struct PlaylistPage
{
    Playlist playlist;
    QList<VideoCard> items;
};

struct LiveStart
{
    VideoCard video;
    QString sharePath;
};

struct LiveInfo
{
    bool hasLivekit = false;
    QStringList categories;
    QStringList visibilities;
};

struct LivePoll
{
    bool live = false;
    QList<LiveChat> messages;
};

// What a creator publishes: a file (with an optional poster) or a link in `url`.
struct UploadRequest
{
    QString category;
    QString title;
    std::optional<UploadFile> videoFile;
    QString visibility;
    QString description;
    QString tags;
    QString url;
    bool isShort = false;
    bool isLive = false;
    bool aiMade = false;
    std::optional<UploadFile> poster;
};

// The video server's operations: one request each, no state besides the Api, no
// retries, no caching. Failures reach the caller unchanged.
class VideosService : public QObject
{
    Q_OBJECT
public:
    explicit VideosService(Api *api, QObject *parent = nullptr);
    Api *api() const { return m_api; }

    // Browsing and watching
    QCoro::Task<VideoPage> feed(QString tab, QString q = {}, QString category = {}, int page = 0);
    QCoro::Task<Json> meta();
    QCoro::Task<VideoDetail> video(qint64 id, QString src);
    QCoro::Task<LikeResult> like(qint64 id, QString src);
    QCoro::Task<bool> watchLater(VideoCard card);
    QCoro::Task<Json> progress(qint64 id, QString src, qint64 position);
    QCoro::Task<Comment> comment(qint64 id, QString src, QString text,
                                 std::optional<qint64> parentId = std::nullopt);
    QCoro::Task<ChannelPage> channel(QString owner, QString src, int page);
    QCoro::Task<SubscribeResult> subscribe(QString owner);
    QCoro::Task<Notifications> notifications();
    QCoro::Task<Json> notificationsSeen();
    QCoro::Task<Json> vizarezev();

    // Library and playlists
    QCoro::Task<QList<VideoCard>> library(QString tab);
    QCoro::Task<QList<Playlist>> playlists(std::optional<VideoCard> video = std::nullopt);
    QCoro::Task<PlaylistPage> playlist(qint64 id);
    QCoro::Task<Playlist> createPlaylist(QString name, QString visibility,
                                         std::optional<VideoCard> video = std::nullopt);
    QCoro::Task<Playlist> editPlaylist(qint64 id, QString description, QString name,
                                       QString visibility);
    QCoro::Task<Json> deletePlaylist(qint64 id);
    QCoro::Task<QList<VideoCard>> playlistItem(qint64 id, QString action, VideoCard card);

    // Creating and live
    QCoro::Task<VideoCard> upload(UploadRequest request, QPointer<UploadProgress> progress = {});
    QCoro::Task<LiveStart> startLive(QString category, QString title, QString visibility);
    QCoro::Task<Json> endLive(qint64 id, QString src);
    QCoro::Task<LiveTicket> liveTicket(qint64 id, QString src);
    QCoro::Task<LiveInfo> liveInfo();
    QCoro::Task<LivePoll> livePoll(qint64 id, QString src, qint64 after);

    // A count member: absent or null is 0, a number is truncated, anything else fails.
    static qint64 count(const Json &answer, const char *key);
    // A nested object that must be present.
    static const Json &requiredObject(const Json &answer, const char *key);

private:
    Api *m_api;
};

} // namespace videos
