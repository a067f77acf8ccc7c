/*
 * Passes WebRTC signalling between websockets grouped into rooms by video id. A new socket is kept
 * only if its path and ticket redeem to a grant for a live native stream; it then becomes a Peer
 * in m_peers, gets a welcome, and its room gets a presence count. receive routes peer-addressed
 * offers, answers and ICE through deliver, and mesh joins and leaves through joinVideo and
 * leaveVideo. Rooms have no storage of their own: room() finds them by scanning m_peers, which
 * disconnects and endRoom shrink.
 */
#include "signalling_relay.h"

#include "api/coerce.h"
#include "live_tickets.h"
#include "server_context.h"

#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>

Q_LOGGING_CATEGORY(lcRelay, "devserver.live.relay", QtInfoMsg)

namespace devserver {

using videos::Json;
namespace coerce = videos::coerce;

namespace {

const QString kSocketPath = QStringLiteral("/ws/live");
const QString kTicketKey = QStringLiteral("ticket");
// Session descriptions are a few kilobytes; nothing the relay carries comes near this.
constexpr quint64 kMaxMessageBytes = 256 * 1024;
// The only message types a peer may address to another peer.
const QStringList kPeerTypes{QStringLiteral("rtc-offer"), QStringLiteral("rtc-answer"),
                             QStringLiteral("rtc-ice")};

void send(QWebSocket *socket, const Json &message)
{
    socket->sendTextMessage(QString::fromStdString(message.dump()));
}

bool streamIsLive(const ServerContext &context, qint64 videoId)
{
    // Live only when is_live is 1 on a native-embed video; a missing row yields a null value,
    // which toInt turns into 0.
    return context.db()
               .scalar(
                   QStringLiteral("SELECT is_live FROM videos WHERE id = ? AND embed = 'native'"),
                   {videoId})
               .toInt() == 1;
}

} // namespace

SignallingRelay::SignallingRelay(ServerContext &context, QWebSocketServer *server)
    : QObject(server), m_context(context)
{
    connect(server, &QWebSocketServer::newConnection, this, [this, server] {
        // Drains every pending connection, since one signal may stand for several.
        while (QWebSocket *socket = server->nextPendingConnection()) {
            accept(socket);
        }
    });
}

QString SignallingRelay::socketPath(const QString &secret)
{
    QUrlQuery query;
    query.addQueryItem(kTicketKey, secret);
    // The secret is percent-encoded so any character survives the query; accept reads it back with
    // FullyDecoded.
    return kSocketPath + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

void SignallingRelay::endRoom(qint64 videoId)
{
    // room() returns a separate list, so removing entries from m_peers inside this loop does not
    // disturb it.
    for (QWebSocket *socket : room(videoId)) {
        // Removing first means the later disconnected signal finds no entry in leave() and sends
        // no notices.
        m_peers.remove(socket); // the room is gone: no leave notices within it
        socket->close(QWebSocketProtocol::CloseCodeNormal,
                      QStringLiteral("The live stream has ended."));
    }
    qCInfo(lcRelay).noquote() << "room" << videoId << "ended";
}

void SignallingRelay::accept(QWebSocket *socket)
{
    // Connected before the checks so refused sockets are deleted as well.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    const QUrl url = socket->requestUrl();
    const auto grant =
        url.path() == kSocketPath
            ? redeemLiveTicket(m_context,
                               QUrlQuery(url).queryItemValue(kTicketKey, QUrl::FullyDecoded))
            : std::nullopt;
    if (!grant || !streamIsLive(m_context, grant->videoId)) {
        qCInfo(lcRelay) << "refused a signalling socket without a valid ticket";
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                      QStringLiteral("Unknown or used ticket."));
        return;
    }
    // The message size limit applies only to accepted sockets.
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    // Ids run p1, p2, … for the relay's lifetime and are never reused.
    const Peer peer{QStringLiteral("p%1").arg(m_nextPeer++), grant->videoId,
                    grant->role == QLatin1String("host")};
    m_peers.insert(socket, peer);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &text) { receive(socket, text); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { leave(socket); });
    qCInfo(lcRelay).noquote() << "peer" << peer.id << "joined room" << peer.videoId << "as"
                              << (peer.host ? "host" : "viewer");
    send(socket, Json{{"type", "welcome"},
                      {"peer_id", peer.id.toStdString()},
                      {"role", peer.host ? "host" : "viewer"}});
    // Sent after the insert, so the count includes the newcomer.
    sendPresence(peer.videoId);
}

void SignallingRelay::receive(QWebSocket *socket, const QString &text)
{
    // Refused sockets and those endRoom removed are ignored.
    if (!m_peers.contains(socket)) {
        return;
    }
    Json message = videos::parseJsonObject(text.toUtf8());
    const QString type = coerce::str(coerce::member(message, "type"));
    if (const Json &to = coerce::member(message, "to"); !to.is_null()) {
        // Only what one peer says to another passes; welcome, presence, the peer lists and
        // leave notices come from the relay alone, so no peer can speak for it.
        if (kPeerTypes.contains(type)) {
            deliver(socket, coerce::str(to), std::move(message));
        }
    } else if (type == QLatin1String("video-join")) {
        joinVideo(socket);
    } else if (type == QLatin1String("video-leave")) {
        leaveVideo(socket);
    }
    // Anything else is not ours to relay.
}

void SignallingRelay::deliver(QWebSocket *sender, const QString &to, Json message)
{
    const Peer &from = m_peers[sender];
    for (QWebSocket *socket : room(from.videoId)) {
        const Peer &target = m_peers[socket];
        // Only sockets in the sender's own room are searched, so ids in other rooms cannot be
        // reached.
        if (target.id != to || socket == sender) {
            continue;
        }
        // The mesh has the host at its centre: a viewer talks to a host only, so no viewer
        // can pose as the broadcaster to another viewer.
        if (!from.host && !target.host) {
            // Viewer-to-viewer messages are dropped without reply.
            return;
        }
        // The relay sets "from" itself, replacing any value the sender put there.
        message["from"] = from.id.toStdString();
        send(socket, message);
        return;
    }
}

void SignallingRelay::joinVideo(QWebSocket *socket)
{
    Peer &peer = m_peers[socket];
    if (peer.joined) {
        return; // announced once: a repeated join would only make the host offer again
    }
    peer.joined = true;
    // Only the host gets the list of peers already joined, so it can make an offer to each.
    if (peer.host) {
        Json others = Json::array();
        for (QWebSocket *other : room(peer.videoId)) {
            if (other != socket && m_peers[other].joined) {
                others.push_back(m_peers[other].id.toStdString());
            }
        }
        send(socket, Json{{"type", "video-peers"}, {"peers", others}});
    }
    // Every other socket in the room hears the join, joined to the mesh or not.
    broadcast(peer.videoId, Json{{"type", "video-join"}, {"peer_id", peer.id.toStdString()}},
              socket);
}

void SignallingRelay::leaveVideo(QWebSocket *socket)
{
    Peer &peer = m_peers[socket];
    if (!peer.joined) {
        return;
    }
    peer.joined = false;
    broadcast(peer.videoId, Json{{"type", "video-left"}, {"peer_id", peer.id.toStdString()}},
              socket);
}

void SignallingRelay::leave(QWebSocket *socket)
{
    // Called on every disconnect, including sockets endRoom already removed, which stop here.
    const auto found = m_peers.constFind(socket);
    if (found == m_peers.constEnd()) {
        return;
    }
    const Peer peer = *found;
    m_peers.erase(found);
    qCInfo(lcRelay).noquote() << "peer" << peer.id << "left room" << peer.videoId;
    broadcast(peer.videoId, Json{{"type", "peer-left"}, {"peer_id", peer.id.toStdString()}});
    sendPresence(peer.videoId);
}

void SignallingRelay::broadcast(qint64 videoId, const Json &message, const QWebSocket *except)
{
    for (QWebSocket *socket : room(videoId)) {
        if (socket != except) {
            send(socket, message);
        }
    }
}

void SignallingRelay::sendPresence(qint64 videoId)
{
    const QList<QWebSocket *> members = room(videoId);
    // The count covers every socket in the room, joined to the mesh or not.
    const Json message{{"type", "presence"}, {"count", members.size()}};
    for (QWebSocket *socket : members) {
        send(socket, message);
    }
}

QList<QWebSocket *> SignallingRelay::room(qint64 videoId) const
{
    QList<QWebSocket *> members;
    // Linear scan of all peers; the order follows the hash, not arrival.
    for (auto it = m_peers.constBegin(); it != m_peers.constEnd(); ++it) {
        if (it->videoId == videoId) {
            members.append(it.key());
        }
    }
    return members;
}

} // namespace devserver
