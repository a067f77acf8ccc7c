/*
 * Declares the server's records as Q_GADGET value types whose members are exposed as constant
 * meta-object properties, readable without QObject. Optional members are reached through accessors
 * that turn none into an empty string, 0 or an invalid QDateTime, because the properties carry
 * plain types. recordList is the shared reader of list members, and the closing metatype
 * declarations let the records and their lists travel inside QVariant.
 */
#pragma once

#include "errors.h"
#include "json.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <optional>

// The server's records. Each is an immutable value read by fromJson, which never fails
// on missing or oddly typed members; it throws AnswerError only where a nested value of
// the wrong kind makes the whole answer invalid.
namespace videos {

// Also read as the nested video of a VideoDetail.
struct VideoCard
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString src MEMBER src CONSTANT)
    Q_PROPERTY(QString title MEMBER title CONSTANT)
    Q_PROPERTY(QString channel MEMBER channel CONSTANT)
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)
    Q_PROPERTY(QString thumb MEMBER thumb CONSTANT)
    Q_PROPERTY(QString embed MEMBER embed CONSTANT)
    Q_PROPERTY(QString category MEMBER category CONSTANT)
    Q_PROPERTY(QString visibility MEMBER visibility CONSTANT)
    Q_PROPERTY(QString duration READ durationText CONSTANT)
    Q_PROPERTY(qint64 views MEMBER views CONSTANT)
    Q_PROPERTY(bool hasLikes READ hasLikes CONSTANT)
    Q_PROPERTY(qint64 likes READ likeCount CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAtOrInvalid CONSTANT)
    Q_PROPERTY(bool isShort MEMBER isShort CONSTANT)
    Q_PROPERTY(bool isLive MEMBER isLive CONSTANT)
    Q_PROPERTY(bool aiMade MEMBER aiMade CONSTANT)
    Q_PROPERTY(qint64 resume MEMBER resume CONSTANT)
    Q_PROPERTY(bool isNew MEMBER isNew CONSTANT)
public:
    // 0 when absent; integer turns a non-numeric id into 0 as well.
    qint64 id = 0;
    QString src;
    // Matches the fallback fromJson uses for an absent or empty title, so a default record reads
    // the same.
    QString title = QStringLiteral("Untitled");
    QString channel;
    QString owner;
    QString thumb;
    QString embed;
    QString category;
    QString visibility;
    // None when the server sent null; the duration property shows "" both for that and for an
    // empty text.
    std::optional<QString> duration;
    qint64 views = 0;
    // None when absent or null, so a missing count differs from 0; hasLikes and likeCount expose
    // the two halves.
    std::optional<qint64> likes;
    // None when absent or not readable as a time; the property then gives an invalid QDateTime.
    std::optional<QDateTime> createdAt;
    bool isShort = false;
    bool isLive = false;
    bool aiMade = false;
    qint64 resume = 0;
    bool isNew = false;

    static VideoCard fromJson(const Json &json);

    QString durationText() const { return duration.value_or(QString()); }
    bool hasLikes() const { return likes.has_value(); }
    qint64 likeCount() const { return likes.value_or(0); }
    QDateTime createdAtOrInvalid() const { return createdAt.value_or(QDateTime()); }
};

struct VideoPage
{
    // Nested record types are spelled with videos:: so the property's type name matches the name
    // given to Q_DECLARE_METATYPE below.
    Q_GADGET
    Q_PROPERTY(QList<videos::VideoCard> items MEMBER items CONSTANT)
    Q_PROPERTY(bool hasMore MEMBER hasMore CONSTANT)
    Q_PROPERTY(QString emptyReason READ emptyReasonText CONSTANT)
public:
    QList<VideoCard> items;
    // True only when the server sent JSON true.
    bool hasMore = false;
    std::optional<QString> emptyReason;

    static VideoPage fromJson(const Json &json);
    QString emptyReasonText() const { return emptyReason.value_or(QString()); }
};

struct Play
{
    Q_GADGET
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(QString url READ urlText CONSTANT)
    Q_PROPERTY(QString id READ idText CONSTANT)
    Q_PROPERTY(QString embedUrl READ embedUrlText CONSTANT)
    Q_PROPERTY(bool isFile READ isFile CONSTANT)
    Q_PROPERTY(QString externalUrl READ externalUrlText CONSTANT)
public:
    // Same default fromJson uses, so a default Play counts as a file.
    QString type = QStringLiteral("file");
    std::optional<QString> url;
    std::optional<QString> id;
    std::optional<QString> embedUrl;

    static Play fromJson(const Json &json);

    // An exact, case-sensitive match: "File" is not a file.
    bool isFile() const { return type == QLatin1String("file"); }
    // Where the video is opened outside the application, if anywhere.
    std::optional<QString> externalUrl() const;

    QString urlText() const { return url.value_or(QString()); }
    QString idText() const { return id.value_or(QString()); }
    QString embedUrlText() const { return embedUrl.value_or(QString()); }
    // Recomputed on each read from type, id, embedUrl and url.
    QString externalUrlText() const { return externalUrl().value_or(QString()); }
};

struct Comment
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)
    Q_PROPERTY(QString text MEMBER text CONSTANT)
    Q_PROPERTY(qint64 likes MEMBER likes CONSTANT)
    Q_PROPERTY(bool pinned MEMBER pinned CONSTANT)
    Q_PROPERTY(QDateTime createdAt READ createdAtOrInvalid CONSTANT)
    Q_PROPERTY(QList<videos::Comment> replies MEMBER replies CONSTANT)
public:
    qint64 id = 0;
    QString name;
    QString owner;
    QString text;
    qint64 likes = 0;
    bool pinned = false;
    std::optional<QDateTime> createdAt;
    // Nested replies of the same type, read recursively by fromJson.
    QList<Comment> replies;

    static Comment fromJson(const Json &json);
    QDateTime createdAtOrInvalid() const { return createdAt.value_or(QDateTime()); }
};

struct ChannelInfo
{
    Q_GADGET
    Q_PROPERTY(QString owner MEMBER owner CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString about MEMBER about CONSTANT)
    Q_PROPERTY(QString avatar MEMBER avatar CONSTANT)
    Q_PROPERTY(QString banner MEMBER banner CONSTANT)
    Q_PROPERTY(qint64 subscribers MEMBER subscribers CONSTANT)
    Q_PROPERTY(bool subscribed MEMBER subscribed CONSTANT)
    Q_PROPERTY(bool isMe MEMBER isMe CONSTANT)
public:
    QString owner;
    QString name;
    QString about;
    QString avatar;
    QString banner;
    qint64 subscribers = 0;
    bool subscribed = false;
    bool isMe = false;

    static ChannelInfo fromJson(const Json &json);
    // Both default to none, so copyWith() alone gives an identical copy.
    ChannelInfo copyWith(std::optional<bool> subscribed = std::nullopt,
                         std::optional<qint64> subscribers = std::nullopt) const;
};

struct VideoDetail
{
    Q_GADGET
    Q_PROPERTY(videos::VideoCard video MEMBER video CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString tags MEMBER tags CONSTANT)
    Q_PROPERTY(QString sharePath MEMBER sharePath CONSTANT)
    Q_PROPERTY(videos::Play play MEMBER play CONSTANT)
    Q_PROPERTY(bool liked MEMBER liked CONSTANT)
    Q_PROPERTY(bool isOwner MEMBER isOwner CONSTANT)
    Q_PROPERTY(bool inWatchLater MEMBER inWatchLater CONSTANT)
    Q_PROPERTY(qint64 resume MEMBER resume CONSTANT)
    Q_PROPERTY(videos::ChannelInfo channel MEMBER channel CONSTANT)
    Q_PROPERTY(QList<videos::Comment> comments MEMBER comments CONSTANT)
    Q_PROPERTY(QList<videos::VideoCard> related MEMBER related CONSTANT)
public:
    // Read from the answer's "video" member, which must be an object or the whole detail is
    // refused.
    VideoCard video;
    QString description;
    QString tags;
    QString sharePath;
    // Holds defaults (type "file", no URLs) when the answer has no "play" object.
    Play play;
    bool liked = false;
    bool isOwner = false;
    bool inWatchLater = false;
    qint64 resume = 0;
    // Holds empty texts and zeros when the answer has no "channel" object.
    ChannelInfo channel;
    QList<Comment> comments;
    QList<VideoCard> related;

    static VideoDetail fromJson(const Json &json);
};

struct Playlist
{
    Q_GADGET
    Q_PROPERTY(qint64 id MEMBER id CONSTANT)
    Q_PROPERTY(qint64 count MEMBER count CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString visibility MEMBER visibility CONSTANT)
    Q_PROPERTY(QString thumb MEMBER thumb CONSTANT)
    Q_PROPERTY(bool isWatchLater MEMBER isWatchLater CONSTANT)
    Q_PROPERTY(bool hasVideo MEMBER hasVideo CONSTANT)
public:
    qint64 id = 0;
    qint64 count = 0;
    QString name;
    QString description;
    // Matches the fallback fromJson uses for an absent or empty visibility.
    QString visibility = QStringLiteral("private");
    QString thumb;
    bool isWatchLater = false;
    bool hasVideo = false;

    static Playlist fromJson(const Json &json);
};

// Reads a list member element by element, in order. Absent or null gives an empty list;
// a list element that is not an object (or a member that is not a list) is an error of
// the answer.
template <typename Record> QList<Record> recordList(const Json &list, const char *what)
{
    QList<Record> records;
    // Absent and null both arrive as null, since member reads an absent member as null.
    if (list.is_null()) {
        return records;
    }
    if (!list.is_array()) {
        throw AnswerError(std::string("\"") + what + "\" is not a list");
    }
    // Reserved from the element count, so appending never regrows the list.
    records.reserve(qsizetype(list.size()));
    for (const Json &element : list) {
        // The first bad element throws, so a partly read list is never returned.
        if (!element.is_object()) {
            throw AnswerError(std::string("an element of \"") + what + "\" is not an object");
        }
        // Record::fromJson may itself throw, e.g. Comment on a bad "replies" list, and that error
        // passes through here too.
        records.append(Record::fromJson(element));
    }
    return records;
}

} // namespace videos

// Needed so QVariant and the list-typed properties above can hold these records.
Q_DECLARE_METATYPE(videos::VideoCard)
Q_DECLARE_METATYPE(videos::VideoPage)
Q_DECLARE_METATYPE(videos::Play)
Q_DECLARE_METATYPE(videos::Comment)
Q_DECLARE_METATYPE(videos::ChannelInfo)
Q_DECLARE_METATYPE(videos::VideoDetail)
Q_DECLARE_METATYPE(videos::Playlist)
