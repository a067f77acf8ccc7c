/*
 * Builds each record declared in models.h from one server object through the coerce helpers, so
 * absent or oddly typed scalar members fall back to defaults. Only shape problems throw
 * AnswerError: a detail answer without a "video" object, a "play" or "channel" that is neither
 * null nor an object, and list members that recordList rejects. VideoDetail reuses the card, play,
 * channel and comment readers.
 */
#include "models.h"

#include "coerce.h"

#include <QUrl>

namespace videos {

using namespace coerce;

namespace {

// Empty text counts as absent: a title of "" or null reads as "Untitled".
QString textOr(const Json &value, const QString &fallback)
{
    QString text = str(value);
    return text.isEmpty() ? fallback : text;
}

// A nested object that may be absent or null; any other kind is an invalid answer.
const Json &optionalObject(const Json &object, const char *key)
{
    const Json &value = member(object, key);
    if (!value.is_null() && !value.is_object()) {
        throw AnswerError(std::string("\"") + key + "\" is not an object");
    }
    return value;
}

} // namespace

VideoCard VideoCard::fromJson(const Json &json)
{
    // Members only helps while the reads below keep the server's member order; reordering them
    // gives up the one-comparison look-ups.
    Members m(json);
    VideoCard c;
    c.id = integer(m["id"]);
    c.src = str(m["src"]);
    c.title = textOr(m["title"], QStringLiteral("Untitled"));
    c.channel = str(m["channel"]);
    c.owner = str(m["owner"]);
    // An empty channel name falls back to the owner.
    if (c.channel.isEmpty()) {
        c.channel = c.owner;
    }
    c.thumb = str(m["thumb"]);
    c.embed = str(m["embed"]);
    c.category = str(m["category"]);
    c.visibility = str(m["visibility"]);
    c.duration = nullableText(m["duration"]);
    c.views = integer(m["views"]);
    // Null or absent stays none so it differs from 0; any other value goes through integer, so
    // "12" gives 12 and "x" gives 0.
    if (const Json &likes = m["likes"]; !likes.is_null()) {
        c.likes = integer(likes);
    }
    c.createdAt = time(m["created_at"]);
    c.isShort = flag(m["is_short"]);
    c.isLive = flag(m["is_live"]);
    c.aiMade = flag(m["ai_made"]);
    c.resume = integer(m["resume"]);
    c.isNew = flag(m["new"]);
    return c;
}

VideoPage VideoPage::fromJson(const Json &json)
{
    VideoPage p;
    // A non-list "items" or a non-object element throws AnswerError out of this reader.
    p.items = recordList<VideoCard>(member(json, "items"), "items");
    p.hasMore = flag(member(json, "has_more"));
    p.emptyReason = nullableText(member(json, "empty_reason"));
    return p;
}

Play Play::fromJson(const Json &json)
{
    Play p;
    p.type = textOr(member(json, "type"), QStringLiteral("file"));
    p.url = nullableText(member(json, "url"));
    p.id = nullableText(member(json, "id"));
    p.embedUrl = nullableText(member(json, "embed_url"));
    return p;
}

std::optional<QString> Play::externalUrl() const
{
    if (type == QLatin1String("youtube")) {
        if (!id) {
            return std::nullopt;
        }
        // The id is percent-encoded so a '/' or '?' in it cannot change the path or query: "a b"
        // becomes "a%20b".
        return QStringLiteral("https://www.youtube.com/watch?v=") +
               QString::fromLatin1(QUrl::toPercentEncoding(*id));
    }
    if (type == QLatin1String("vimeo")) {
        if (!id) {
            return std::nullopt;
        }
        return QStringLiteral("https://vimeo.com/") +
               QString::fromLatin1(QUrl::toPercentEncoding(*id));
    }
    // Every other type, "file" included, gives the embed URL when present, even an empty one, else
    // the plain URL, which may be none.
    return embedUrl ? embedUrl : url;
}

Comment Comment::fromJson(const Json &json)
{
    Comment c;
    c.id = integer(member(json, "id"));
    c.name = str(member(json, "name"));
    c.owner = str(member(json, "owner"));
    c.text = str(member(json, "text"));
    c.likes = integer(member(json, "likes"));
    c.pinned = flag(member(json, "pinned"));
    c.createdAt = time(member(json, "created_at"));
    // Replies go through this same reader, so nested replies are read to any depth the parser
    // allowed.
    c.replies = recordList<Comment>(member(json, "replies"), "replies");
    return c;
}

ChannelInfo ChannelInfo::fromJson(const Json &json)
{
    ChannelInfo c;
    c.owner = str(member(json, "owner"));
    c.name = textOr(member(json, "name"), c.owner);
    c.about = str(member(json, "about"));
    c.avatar = str(member(json, "avatar"));
    c.banner = str(member(json, "banner"));
    c.subscribers = integer(member(json, "subscribers"));
    c.subscribed = flag(member(json, "subscribed"));
    c.isMe = flag(member(json, "is_me"));
    return c;
}

// Arguments left unset keep the current values: copyWith(true) changes only subscribed.
ChannelInfo ChannelInfo::copyWith(std::optional<bool> newSubscribed,
                                  std::optional<qint64> newSubscribers) const
{
    ChannelInfo c = *this;
    c.subscribed = newSubscribed.value_or(subscribed);
    c.subscribers = newSubscribers.value_or(subscribers);
    return c;
}

VideoDetail VideoDetail::fromJson(const Json &json)
{
    const Json &video = member(json, "video");
    if (!video.is_object()) {
        throw AnswerError("the answer has no \"video\" object");
    }
    VideoDetail d;
    d.video = VideoCard::fromJson(video);
    // Description and tags come from the nested video object, which VideoCard::fromJson does not
    // read.
    d.description = str(member(video, "description"));
    d.tags = str(member(video, "tags"));
    d.sharePath = str(member(json, "share_path"));
    // An absent or null "play" reaches Play::fromJson as null, whose members all read as null, so
    // the defaults apply with type "file".
    d.play = Play::fromJson(optionalObject(json, "play"));
    d.liked = flag(member(json, "liked"));
    d.isOwner = flag(member(json, "is_owner"));
    d.inWatchLater = flag(member(json, "in_watch_later"));
    d.resume = integer(member(json, "resume"));
    d.channel = ChannelInfo::fromJson(optionalObject(json, "channel"));
    d.comments = recordList<Comment>(member(json, "comments"), "comments");
    d.related = recordList<VideoCard>(member(json, "related"), "related");
    return d;
}

Playlist Playlist::fromJson(const Json &json)
{
    Playlist p;
    p.id = integer(member(json, "id"));
    p.count = integer(member(json, "count"));
    p.name = str(member(json, "name"));
    p.description = str(member(json, "description"));
    p.visibility = textOr(member(json, "visibility"), QStringLiteral("private"));
    p.thumb = str(member(json, "thumb"));
    p.isWatchLater = flag(member(json, "is_watch_later"));
    p.hasVideo = flag(member(json, "has_video"));
    return p;
}

} // namespace videos
