/*
 * Each message is a struct with defaulted equality, so decoded values can be compared whole.
 * Request and Response are variants of what the client sends and what it receives. The enums'
 * explicit numbers are the ones cast onto the wire, so renumbering them changes what is sent.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

// The signalling messages of a LiveKit room as plain values, and their binary form. Only
// what this client uses is kept; unknown fields and message kinds are skipped.
namespace videos::sfu {

// Marks which of the two peer connections a trickled candidate belongs to; decoding maps any
// number but 1 to Publisher.
enum class Target { Publisher = 0, Subscriber = 1 };
// Decoding turns a number outside 0..2 into Data.
enum class TrackKind { Audio = 0, Video = 1, Data = 2 };
// Decoding casts this number with no range check, so a TrackSource may hold a value not listed
// here.
enum class TrackSource { Unknown = 0, Camera = 1, Microphone = 2 };

struct Track
{
    QString sid;
    TrackKind kind = TrackKind::Audio;
    QString name;
    bool muted = false;
    QString mid;
    bool operator==(const Track &) const = default;
};

struct Participant
{
    // Decoding turns a number outside 0..3 into Joined.
    enum class State { Joining = 0, Joined = 1, Active = 2, Disconnected = 3 };
    QString sid;
    QString identity;
    State state = State::Joining;
    // These are kept in the order the server listed them.
    QList<Track> tracks;
    bool operator==(const Participant &) const = default;
};

struct IceServer
{
    QStringList urls;
    QString username;
    QString credential;
    bool operator==(const IceServer &) const = default;
};

struct Join
{
    QString room;
    Participant participant;
    QList<Participant> others;
    QString serverVersion;
    QList<IceServer> iceServers;
    bool subscriberPrimary = false;
    int pingTimeout = 0;  // seconds
    int pingInterval = 0; // seconds
    bool operator==(const Join &) const = default;
};

struct Offer
{
    QString sdp;
    // The id is copied unchanged in both directions and is 0 when the wire leaves it out.
    quint32 id = 0;
    bool operator==(const Offer &) const = default;
};

struct Answer
{
    QString sdp;
    quint32 id = 0;
    bool operator==(const Answer &) const = default;
};

struct Trickle
{
    QString candidateInit; // JSON: candidate, sdpMid, sdpMLineIndex
    Target target = Target::Publisher;
    bool operator==(const Trickle &) const = default;
};

struct AddTrack
{
    QString cid;
    QString name;
    TrackKind kind = TrackKind::Audio;
    TrackSource source = TrackSource::Unknown;
    quint32 width = 0;
    quint32 height = 0;
    bool operator==(const AddTrack &) const = default;
};

struct Mute
{
    QString sid;
    bool muted = false;
    bool operator==(const Mute &) const = default;
};

struct Leave
{
    bool canReconnect = false;
    int reason = 0; // 1: the client left
    int action = 0; // 0: disconnect
    bool operator==(const Leave &) const = default;
};

struct Ping
{
    qint64 timestamp = 0;
    bool operator==(const Ping &) const = default;
};

struct Pong
{
    // lastPingTimestamp echoes a sent Ping's timestamp; timestamp is 0 when the frame arrived as a
    // plain pong.
    qint64 lastPingTimestamp = 0;
    qint64 timestamp = 0;
    bool operator==(const Pong &) const = default;
};

struct ParticipantUpdate
{
    QList<Participant> participants;
    bool operator==(const ParticipantUpdate &) const = default;
};

struct TrackPublished
{
    QString cid;
    Track track;
    bool operator==(const TrackPublished &) const = default;
};

struct TrackUnpublished
{
    QString trackSid;
    bool operator==(const TrackUnpublished &) const = default;
};

// A well-formed message of a kind this client does not use.
struct Other
{
    bool operator==(const Other &) const = default;
};

using Request = std::variant<Offer, Answer, Trickle, AddTrack, Mute, Leave, Ping>;
using Response = std::variant<Join, Answer, Offer, Trickle, ParticipantUpdate, TrackPublished,
                              Leave, Mute, TrackUnpublished, Pong, Other>;

// Every alternative maps to exactly one oneof field, so encoding always yields a frame.
QByteArray encodeRequest(const Request &request);
QByteArray encodeResponse(const Response &response);
// None for a frame that is not a well-formed message.
std::optional<Request> decodeRequest(const QByteArray &frame);
// Only unparseable bytes give none here; a well-formed response of an unused kind, or an empty
// one, decodes to Other.
std::optional<Response> decodeResponse(const QByteArray &frame);

} // namespace videos::sfu
