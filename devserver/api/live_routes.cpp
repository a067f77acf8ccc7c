/*
 * Registers the HTTP routes for native live streams: starting and ending one, giving a host or
 * viewer what it needs to join the stream's media room, polling its chat, and listing the form
 * choices for a new stream. registerLiveRoutes first creates the ticket and chat tables and the
 * signalling relay and starts the demo chat, then binds handlers that hold the context by
 * reference, so the context must outlive the router. The per-stream handlers share streamFor,
 * which yields either the stream or a ready refusal. Joining returns a signed room token when a
 * media server is enabled, and otherwise a one-use ticket for the mesh signalling socket.
 */
#include "api/catalogue.h"
#include "api/coerce.h"
#include "api/routes.h"
#include "json_rows.h"
#include "legal_rules.h"
#include "live_chat.h"
#include "live_tickets.h"
#include "room_tokens.h"
#include "seed/pictures.h"
#include "signalling_relay.h"

#include <QUuid>
#include <QWebSocketServer>
#include <variant>

namespace devserver {

namespace {

// Streams are watched live: "private" makes no sense for them.
QStringList liveVisibilities()
{
    QStringList list = videoVisibilities();
    list.removeAll(QStringLiteral("private"));
    return list;
}

// Checked after simplified(), so runs of inner whitespace count as one character and edge
// whitespace not at all.
constexpr int kMaxTitleLength = 100;
const char *const kStunServer = "stun:stun.l.google.com:19302";

Json textList(const QStringList &texts)
{
    Json list = Json::array();
    for (const QString &text : texts) {
        list.push_back(utf8(text));
    }
    return list;
}

QString sharePath(qint64 videoId)
{
    return QStringLiteral("/videos/watch/%1").arg(videoId);
}
// Both join modes use this room name; video 42 gives "video-42".
QString roomName(qint64 videoId)
{
    return QStringLiteral("video-%1").arg(videoId);
}

struct LiveStream
{
    qint64 id = 0;
    qint64 ownerId = 0;
    bool live = false;
};

// The native live stream a request names, if the requester may see it; otherwise the answer
// that refuses it.
std::variant<LiveStream, Response> streamFor(const ServerContext &context, const Request &request,
                                             const Params &params)
{
    // Only native videos match, so an id of any other embed gets the same 404 as an unknown one.
    const auto row =
        context.db().one(QStringLiteral("SELECT id, owner_id, is_live, visibility FROM videos "
                                        "WHERE id = ? AND embed = 'native'"),
                         {idParam(params, "id")});
    if (!row) {
        return Response::error(404, QStringLiteral("This live stream does not exist."),
                               QStringLiteral("not_found"));
    }
    // Only "members" needs a signed-in requester here; every other visibility passes this check.
    if (row->value(QStringLiteral("visibility")).toString() == QLatin1String("members") &&
        !context.currentUser(request)) {
        return Response::error(401, QStringLiteral("Please sign in to watch this live stream."));
    }
    return LiveStream{row->value(QStringLiteral("id")).toLongLong(),
                      row->value(QStringLiteral("owner_id")).toLongLong(),
                      row->value(QStringLiteral("is_live")).toInt() == 1};
}

Json cardOf(const ServerContext &context, qint64 videoId)
{
    const auto row =
        context.db().one(videoCardSelect() + QStringLiteral(" WHERE v.id = ?"), {videoId});
    // An id with no card row yields an empty object instead of failing the response.
    return row ? videoCardJson(*row) : Json::object();
}

Response startLive(ServerContext &context, const Request &request, const User &user)
{
    if (!hasAcceptedRules(context, user)) {
        return rulesRefusal();
    }
    const QString title = request.formValue(QStringLiteral("title")).simplified();
    // The checks run in order: rules, title, category, visibility. An empty category defaults to
    // "Other", but an empty visibility is not defaulted and is refused.
    QString category = request.formValue(QStringLiteral("category")).trimmed();
    const QString visibility = request.formValue(QStringLiteral("visibility")).trimmed();
    if (title.isEmpty()) {
        return Response::error(400, QStringLiteral("Give your stream a title."),
                               QStringLiteral("title_required"));
    }
    if (title.size() > kMaxTitleLength) {
        return Response::error(400, QStringLiteral("The title is too long."),
                               QStringLiteral("title_too_long"));
    }
    if (category.isEmpty()) {
        category = QStringLiteral("Other");
    }
    if (!videoCategories().contains(category)) {
        return Response::error(400, QStringLiteral("Choose a category from the list."),
                               QStringLiteral("bad_category"));
    }
    if (!liveVisibilities().contains(visibility)) {
        return Response::error(400, QStringLiteral("Choose who can watch the stream."),
                               QStringLiteral("bad_visibility"));
    }
    // The row starts live, and created_at is what endLive later measures the duration from.
    const qint64 id = context.db().run(
        QStringLiteral("INSERT INTO videos (owner_id, title, category, visibility, src, embed, "
                       "play_type, is_live, "
                       "created_at) VALUES (?, ?, ?, ?, 'live', 'native', 'live', 1, ?)"),
        {user.id, title, category, visibility, nowText()});
    if (id <= 0) {
        return Response::error(500, QStringLiteral("The live stream could not be created."));
    }
    // A failed drawing leaves the stream without a thumbnail and does not fail the request.
    const QString thumb = QStringLiteral("thumbs/live-%1.jpg").arg(id);
    if (drawThumbnail(context.mediaDir() + QLatin1Char('/') + thumb,
                      QStringLiteral("● LIVE  ") + title, QColor(0xFF3D5A))) {
        context.db().run(QStringLiteral("UPDATE videos SET thumb = ? WHERE id = ?"),
                         {QStringLiteral("/media/") + thumb, id});
    }
    return Response::json(
        Json{{"video", cardOf(context, id)}, {"share_path", utf8(sharePath(id))}});
}

Response endLive(ServerContext &context, SignallingRelay &relay, const Request &request,
                 const Params &params, const User &user)
{
    auto found = streamFor(context, request, params);
    if (auto *refusal = std::get_if<Response>(&found)) {
        return *refusal;
    }
    const LiveStream stream = std::get<LiveStream>(found);
    if (stream.ownerId != user.id) {
        return Response::error(403, QStringLiteral("Only the host can end this live stream."),
                               QStringLiteral("not_host"));
    }
    // Ending a stream that has already ended changes nothing and still answers ok. The duration is
    // the seconds from created_at to now, floored at 0: a stream created at 10:00:00 and ended at
    // 10:45:30 gets 2730.
    if (stream.live) {
        // The stream's length becomes the recording's duration.
        context.db().run(
            QStringLiteral(
                "UPDATE videos SET is_live = 0, duration_s = MAX(0, CAST(strftime('%s', 'now') "
                "AS INTEGER) - CAST(strftime('%s', created_at) AS INTEGER)) WHERE id = ?"),
            {stream.id});
        // The relay room is ended only after the row is marked not live.
        relay.endRoom(stream.id);
    }
    return Response::json(
        Json{{"ok", true}, {"live", false}, {"video", cardOf(context, stream.id)}});
}

// Everyone in a media-server room needs an identity of their own: the account, or a
// fresh one for each signed-out viewer.
QString roomIdentity(const std::optional<User> &user)
{
    if (user) {
        return QStringLiteral("user-%1").arg(user->id);
    }
    // A guest gets 16 hex digits from a new random UUID on every call, so repeated requests from
    // one signed-out viewer get different identities.
    return QStringLiteral("guest-") +
           QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().left(16));
}

Response liveTicket(ServerContext &context, const MediaServer &mediaServer, const Request &request,
                    const Params &params)
{
    auto found = streamFor(context, request, params);
    if (auto *refusal = std::get_if<Response>(&found)) {
        return *refusal;
    }
    const LiveStream stream = std::get<LiveStream>(found);
    const auto user = context.currentUser(request);
    // Only the signed-in owner is host; everyone else, signed in or not, is a viewer.
    const bool host = user && user->id == stream.ownerId;
    const char *role = host ? "host" : "viewer";
    // An ended stream still answers with a normal JSON reply, carrying an empty mode and "ended"
    // so the client can tell it apart from a refusal.
    if (!stream.live) {
        return Response::json(Json{
            {"mode", ""}, {"role", role}, {"room", utf8(roomName(stream.id))}, {"error", "ended"}});
    }
    if (mediaServer.enabled()) {
        // A guest's display name is empty, and the host flag goes into the signed grant.
        const RoomGrant grant{roomIdentity(user), user ? user->displayName : QString(),
                              roomName(stream.id), host};
        return Response::json(Json{
            {"mode", "sfu"},
            {"role", role},
            {"room", utf8(grant.room)},
            {"url", utf8(mediaServer.url)},
            {"token", utf8(signRoomToken(mediaServer, grant))},
        });
    }
    // A guest's ticket is stored with user id 0; the returned secret is embedded in the socket
    // path, and ICE is given a single STUN server.
    const QString secret = issueLiveTicket(
        context, LiveTicketGrant{stream.id, user ? user->id : 0, QString::fromLatin1(role)});
    return Response::json(Json{
        {"mode", "mesh"},
        {"role", role},
        {"room", utf8(roomName(stream.id))},
        {"ws_path", utf8(SignallingRelay::socketPath(secret))},
        {"ice", Json::array({Json{{"urls", kStunServer}}})},
    });
}

Response livePoll(ServerContext &context, const Request &request, const Params &params)
{
    auto found = streamFor(context, request, params);
    if (auto *refusal = std::get_if<Response>(&found)) {
        return *refusal;
    }
    const LiveStream stream = std::get<LiveStream>(found);
    // An unparsable or negative `after` becomes 0, which returns the stream's first batch of
    // lines.
    const qint64 after =
        std::max<qint64>(0, request.queryValue(QStringLiteral("after")).toLongLong());
    Json comments = Json::array();
    for (const LiveChatLine &line : liveChatAfter(context, stream.id, after)) {
        comments.push_back(
            Json{{"id", line.id}, {"name", utf8(line.name)}, {"text", utf8(line.text)}});
    }
    // Lines are returned even after the stream has ended, with `live` false beside them.
    return Response::json(Json{{"live", stream.live}, {"comments", comments}});
}

} // namespace

void registerLiveRoutes(Router &router, ServerContext &context, QWebSocketServer *webSockets,
                        const MediaServer &mediaServer)
{
    createLiveTicketTable(context);
    const bool fresh = createLiveChatTables(context);
    auto *relay = new SignallingRelay(context, webSockets);
    // The demo timer is parented to the web socket server, so it lives as long as that object
    // does.
    startDemoChat(context, webSockets, fresh);

    router.add(
        "POST", QStringLiteral("/api/v1/videos/live"),
        signedIn(context, [&context](const Request &request, const Params &, const User &user) {
            return startLive(context, request, user);
        }));
    router.add("POST", QStringLiteral("/api/v1/videos/v/{id}/end-live"),
               signedIn(context, [&context, relay](const Request &request, const Params &params,
                                                   const User &user) {
                   return endLive(context, *relay, request, params, user);
               }));
    router.add("GET", QStringLiteral("/api/v1/videos/v/{id}/live-token"),
               [&context, mediaServer](const Request &request, const Params &params) {
                   return liveTicket(context, mediaServer, request, params);
               });
    router.add("GET", QStringLiteral("/api/v1/videos/v/{id}/live"),
               [&context](const Request &request, const Params &params) {
                   return livePoll(context, request, params);
               });
    router.add("GET", QStringLiteral("/api/v1/videos/live/info"),
               [livekit = mediaServer.enabled()](const Request &, const Params &) {
                   return Response::json(Json{{"has_livekit", livekit},
                                              {"categories", textList(videoCategories())},
                                              {"visibilities", textList(liveVisibilities())}});
               });
}

} // namespace devserver
