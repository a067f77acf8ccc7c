/*
 * Converts between the plain signalling values of sfu_signal.h and the generated protobuf
 * messages, in both directions, for requests and for responses. Encoding visits the variant, fills
 * the one matching oneof field of a SignalRequest or SignalResponse through the small put helpers,
 * and serializes it to bytes. Decoding parses the bytes, switches on which oneof field is set, and
 * rebuilds a value through the take helpers. Strings cross as UTF-8 through bytes() and text().
 * Enum values are cast straight to wire numbers when encoding and range-checked when decoding. No
 * state is kept between calls, so each function can be used on its own.
 */
#include "sfu_signal.h"

#include "live/sfu/sfu_signal.pb.h"

#include <string>

namespace videos::sfu {

namespace {

namespace w = wire;

// QString::toStdString yields UTF-8, which is what protobuf string fields carry; text() is the
// inverse conversion.
std::string bytes(const QString &text)
{
    return text.toStdString();
}

QString text(const std::string &bytes)
{
    return QString::fromStdString(bytes);
}

// Enumerations keep unknown values on the wire; ours know only the listed ones.
TrackKind kindOf(int value)
{
    // Negative numbers and numbers above 2 become Data: kindOf(1) gives Video, kindOf(7) gives
    // Data, so no TrackKind outside the three listed is ever produced here.
    return value >= 0 && value <= 2 ? TrackKind(value) : TrackKind::Data;
}

Participant::State stateOf(int value)
{
    // Uses the same guard for the four participant states, but unknown values fall back to Joined
    // rather than to the first state: stateOf(-1) and stateOf(9) both give Joined.
    return value >= 0 && value <= 3 ? Participant::State(value) : Participant::State::Joined;
}

// The casts keep the number, so TrackKind's values go out unchanged as the wire's TrackType; the
// reverse direction in take() goes through kindOf instead.
void put(const Track &track, w::TrackInfo *out)
{
    out->set_sid(bytes(track.sid));
    out->set_type(w::TrackType(track.kind));
    out->set_name(bytes(track.name));
    out->set_muted(track.muted);
    out->set_mid(bytes(track.mid));
}

Track take(const w::TrackInfo &in)
{
    // The brace order follows Track's fields: sid, kind, name, muted, mid.
    return {text(in.sid()), kindOf(in.type()), text(in.name()), in.muted(), text(in.mid())};
}

void put(const Participant &participant, w::ParticipantInfo *out)
{
    out->set_sid(bytes(participant.sid));
    out->set_identity(bytes(participant.identity));
    out->set_state(w::ParticipantInfo_State(participant.state));
    for (const Track &track : participant.tracks) {
        put(track, out->add_tracks());
    }
}

Participant take(const w::ParticipantInfo &in)
{
    // Tracks start empty and are appended in wire order, so the list keeps the server's order.
    Participant participant{text(in.sid()), text(in.identity()), stateOf(in.state()), {}};
    for (const w::TrackInfo &track : in.tracks()) {
        participant.tracks.append(take(track));
    }
    return participant;
}

void put(const Leave &leave, w::LeaveRequest *out)
{
    out->set_can_reconnect(leave.canReconnect);
    out->set_reason(leave.reason);
    out->set_action(leave.action);
}

Leave take(const w::LeaveRequest &in)
{
    // reason and action are copied as plain ints with no range check, unlike kinds and states.
    return {in.can_reconnect(), in.reason(), in.action()};
}

void put(const Trickle &trickle, w::TrickleRequest *out)
{
    out->set_candidate_init(bytes(trickle.candidateInit));
    // Target's values 0 and 1 are sent directly as the wire's SignalTarget numbers.
    out->set_target(w::SignalTarget(trickle.target));
}

Trickle take(const w::TrickleRequest &in)
{
    // Any target other than SUBSCRIBER, including an unknown number, is read as Publisher.
    return {text(in.candidate_init()),
            in.target() == w::SUBSCRIBER ? Target::Subscriber : Target::Publisher};
}

// Offers and answers share one wire message. The type string, "offer" or "answer", is written by
// the callers below but never read back; decoding knows the kind from which oneof field is set.
void put(const QString &type, const QString &sdp, quint32 id, w::SessionDescription *out)
{
    out->set_type(bytes(type));
    out->set_sdp(bytes(sdp));
    out->set_id(id);
}

template <typename Message> QByteArray serialized(const Message &message)
{
    std::string out;
    message.SerializeToString(&out);
    // The size is passed explicitly, so bytes after an embedded zero are kept.
    return QByteArray(out.data(), qsizetype(out.size()));
}

template <typename Message> bool parse(Message &message, const QByteArray &frame)
{
    // Returns true only when the bytes form a well-formed message; unknown fields do not make it
    // fail.
    return message.ParseFromArray(frame.constData(), int(frame.size()));
}

} // namespace

QByteArray encodeRequest(const Request &request)
{
    // Only one oneof field is set per request, the one matching the variant's alternative; each
    // mutable_ call both selects that field and returns it for filling.
    w::SignalRequest out;
    std::visit(
        [&out](const auto &m) {
            using M = std::decay_t<decltype(m)>;
            if constexpr (std::is_same_v<M, Offer>) {
                put(QStringLiteral("offer"), m.sdp, m.id, out.mutable_offer());
            } else if constexpr (std::is_same_v<M, Answer>) {
                put(QStringLiteral("answer"), m.sdp, m.id, out.mutable_answer());
            } else if constexpr (std::is_same_v<M, Trickle>) {
                put(m, out.mutable_trickle());
            } else if constexpr (std::is_same_v<M, AddTrack>) {
                w::AddTrackRequest *add = out.mutable_add_track();
                add->set_cid(bytes(m.cid));
                add->set_name(bytes(m.name));
                add->set_type(w::TrackType(m.kind));
                add->set_source(w::TrackSource(m.source));
                add->set_width(m.width);
                add->set_height(m.height);
            } else if constexpr (std::is_same_v<M, Mute>) {
                out.mutable_mute()->set_sid(bytes(m.sid));
                out.mutable_mute()->set_muted(m.muted);
            } else if constexpr (std::is_same_v<M, Leave>) {
                put(m, out.mutable_leave());
            } else if constexpr (std::is_same_v<M, Ping>) {
                // A Ping is always sent in the plain ping field, never as ping_req.
                out.set_ping(m.timestamp);
            }
        },
        request);
    return serialized(out);
}

std::optional<Request> decodeRequest(const QByteArray &frame)
{
    w::SignalRequest in;
    if (!parse(in, frame)) {
        return std::nullopt;
    }
    // Each oneof case rebuilds the matching alternative. A parsed but empty message falls through
    // to the end and gives nullopt, the same as bytes that do not parse.
    switch (in.message_case()) {
    case w::SignalRequest::kOffer:
        return Offer{text(in.offer().sdp()), in.offer().id()};
    case w::SignalRequest::kAnswer:
        return Answer{text(in.answer().sdp()), in.answer().id()};
    case w::SignalRequest::kTrickle:
        return take(in.trickle());
    case w::SignalRequest::kAddTrack: {
        const w::AddTrackRequest &add = in.add_track();
        return AddTrack{text(add.cid()),           text(add.name()), kindOf(add.type()),
                        TrackSource(add.source()), add.width(),      add.height()};
    }
    case w::SignalRequest::kMute:
        return Mute{text(in.mute().sid()), in.mute().muted()};
    case w::SignalRequest::kLeave:
        return take(in.leave());
    case w::SignalRequest::kPing:
        return Ping{in.ping()};
    case w::SignalRequest::kPingReq:
        // Both ping forms decode to the same Ping, keeping only the timestamp, so re-encoding one
        // always comes out in the plain ping form.
        return Ping{in.ping_req().timestamp()};
    case w::SignalRequest::MESSAGE_NOT_SET:
        break;
    }
    return std::nullopt;
}

QByteArray encodeResponse(const Response &response)
{
    w::SignalResponse out;
    std::visit(
        [&out](const auto &m) {
            using M = std::decay_t<decltype(m)>;
            // This mirrors the kJoin branch of decodeResponse field for field, so encoding a Join
            // with listed enum values and decoding it again gives a Join equal under the defaulted
            // operator==.
            if constexpr (std::is_same_v<M, Join>) {
                w::JoinResponse *join = out.mutable_join();
                join->mutable_room()->set_name(bytes(m.room));
                put(m.participant, join->mutable_participant());
                for (const Participant &other : m.others) {
                    put(other, join->add_other_participants());
                }
                join->set_server_version(bytes(m.serverVersion));
                for (const IceServer &server : m.iceServers) {
                    w::ICEServer *ice = join->add_ice_servers();
                    for (const QString &url : server.urls) {
                        ice->add_urls(bytes(url));
                    }
                    ice->set_username(bytes(server.username));
                    ice->set_credential(bytes(server.credential));
                }
                join->set_subscriber_primary(m.subscriberPrimary);
                join->set_ping_timeout(m.pingTimeout);
                join->set_ping_interval(m.pingInterval);
            } else if constexpr (std::is_same_v<M, Answer>) {
                put(QStringLiteral("answer"), m.sdp, m.id, out.mutable_answer());
            } else if constexpr (std::is_same_v<M, Offer>) {
                put(QStringLiteral("offer"), m.sdp, m.id, out.mutable_offer());
            } else if constexpr (std::is_same_v<M, Trickle>) {
                put(m, out.mutable_trickle());
            } else if constexpr (std::is_same_v<M, ParticipantUpdate>) {
                // Set even when empty: an update with nobody in it is still an update.
                w::ParticipantUpdate *update = out.mutable_update();
                for (const Participant &participant : m.participants) {
                    put(participant, update->add_participants());
                }
            } else if constexpr (std::is_same_v<M, TrackPublished>) {
                out.mutable_track_published()->set_cid(bytes(m.cid));
                put(m.track, out.mutable_track_published()->mutable_track());
            } else if constexpr (std::is_same_v<M, Leave>) {
                put(m, out.mutable_leave());
            } else if constexpr (std::is_same_v<M, Mute>) {
                out.mutable_mute()->set_sid(bytes(m.sid));
                out.mutable_mute()->set_muted(m.muted);
            } else if constexpr (std::is_same_v<M, TrackUnpublished>) {
                out.mutable_track_unpublished()->set_track_sid(bytes(m.trackSid));
            } else if constexpr (std::is_same_v<M, Pong>) {
                // Both timestamps go into pong_resp, and decoding that case restores both.
                out.mutable_pong_resp()->set_last_ping_timestamp(m.lastPingTimestamp);
                out.mutable_pong_resp()->set_timestamp(m.timestamp);
            }
        },
        response);
    return serialized(out);
}

std::optional<Response> decodeResponse(const QByteArray &frame)
{
    w::SignalResponse in;
    if (!parse(in, frame)) {
        return std::nullopt;
    }
    // Unlike decodeRequest, a frame that parses never yields nullopt here. Kinds this client
    // ignores and empty messages become Other, so only bytes that fail to parse give nullopt.
    switch (in.message_case()) {
    case w::SignalResponse::kJoin: {
        const w::JoinResponse &j = in.join();
        Join join;
        join.room = text(j.room().name());
        join.participant = take(j.participant());
        for (const w::ParticipantInfo &other : j.other_participants()) {
            join.others.append(take(other));
        }
        join.serverVersion = text(j.server_version());
        for (const w::ICEServer &ice : j.ice_servers()) {
            // urls starts empty in the brace initializer and is filled from the repeated field
            // below.
            IceServer server{{}, text(ice.username()), text(ice.credential())};
            for (const std::string &url : ice.urls()) {
                server.urls.append(text(url));
            }
            join.iceServers.append(server);
        }
        join.subscriberPrimary = j.subscriber_primary();
        join.pingTimeout = j.ping_timeout();
        join.pingInterval = j.ping_interval();
        return join;
    }
    case w::SignalResponse::kAnswer:
        return Answer{text(in.answer().sdp()), in.answer().id()};
    case w::SignalResponse::kOffer:
        return Offer{text(in.offer().sdp()), in.offer().id()};
    case w::SignalResponse::kTrickle:
        return take(in.trickle());
    case w::SignalResponse::kUpdate: {
        ParticipantUpdate update;
        for (const w::ParticipantInfo &participant : in.update().participants()) {
            update.participants.append(take(participant));
        }
        return update;
    }
    case w::SignalResponse::kTrackPublished:
        return TrackPublished{text(in.track_published().cid()), take(in.track_published().track())};
    case w::SignalResponse::kLeave:
        return take(in.leave());
    case w::SignalResponse::kMute:
        return Mute{text(in.mute().sid()), in.mute().muted()};
    case w::SignalResponse::kTrackUnpublished:
        return TrackUnpublished{text(in.track_unpublished().track_sid())};
    case w::SignalResponse::kPong:
        // The plain pong field carries a single number, taken as the last ping's timestamp; the
        // server timestamp stays 0.
        return Pong{in.pong(), 0};
    case w::SignalResponse::kPongResp:
        return Pong{in.pong_resp().last_ping_timestamp(), in.pong_resp().timestamp()};
    // Track-subscribed notices are not used by this client and, like an empty message, decode to
    // Other.
    case w::SignalResponse::kTrackSubscribed:
    case w::SignalResponse::MESSAGE_NOT_SET:
        break;
    }
    return Other{};
}

} // namespace videos::sfu
