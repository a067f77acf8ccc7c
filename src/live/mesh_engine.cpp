#include "mesh_engine.h"

#include "api/coerce.h"
#include "candidate_json.h"
#include "stream_watchdog.h"
#include "utils/signal_wait.h"

#include <QWebSocket>
#include <limits>

namespace videos {

namespace {

// A handshake that never completes must not leave the panel connecting for ever.
constexpr int kConnectTimeoutMs = 15000;

const QString kUnreachable = QStringLiteral("Could not reach the live server.");
const QString kDropped = QStringLiteral("The connection to the live stream dropped.");

// What one peer may make us do: a viewer joins and a host offers a few times at most within
// this window, and a connection gathers a few dozen candidates; more is a flood, dropped.
constexpr qint64 kAllowanceWindowMs = 10000;
constexpr int kConnectionsPerWindow = 3;
constexpr int kSignalsPerWindow = 64;

Json descriptionJson(const SessionDescription &description)
{
    return Json{{"sdp", ss(description.sdp)}, {"type", ss(description.type)}};
}

SessionDescription descriptionOf(const Json &object)
{
    return {coerce::str(coerce::member(object, "type")),
            coerce::str(coerce::member(object, "sdp"))};
}

QString idOf(const Json &message, const char *key)
{
    return coerce::str(coerce::member(message, key));
}

} // namespace

MeshEngine::MeshEngine(LiveTicket ticket, QString wsBase, QString defaultStun,
                       std::unique_ptr<MeshMedia> media, QObject *parent)
    : LiveEngine(std::move(ticket), parent), m_wsBase(std::move(wsBase)),
      m_configuration(peerConfiguration(this->ticket(), defaultStun)), m_media(std::move(media)),
      m_connections(kConnectionsPerWindow, kAllowanceWindowMs),
      m_signals(kSignalsPerWindow, kAllowanceWindowMs)
{
    // A viewer whose picture stopped leaves and joins again, and the host answers with a new
    // connection: the relay announces a join only once while the viewer stays joined.
    new StreamWatchdog(this, m_media.get(), [this] {
        send(Json{{"type", "video-leave"}});
        send(Json{{"type", "video-join"}});
    });
}

MeshEngine::~MeshEngine()
{
    close();
}

Json MeshEngine::peerConfiguration(const LiveTicket &ticket, const QString &defaultStun)
{
    Json servers = Json::array();
    for (const Json &server : ticket.iceServers) {
        servers.push_back(server);
    }
    if (servers.empty()) {
        servers.push_back(Json{{"urls", ss(defaultStun)}});
    }
    return Json{{"iceServers", std::move(servers)}};
}

QCoro::Task<> MeshEngine::start()
{
    QPointer<MeshEngine> self(this);
    m_media->initRenderer();
    m_rendererReady = true;
    Q_EMIT changed();
    const bool connected = co_await connectSocket();
    if (!self || m_closed) {
        co_return;
    }
    if (!connected) {
        set(State::Failed, kUnreachable);
        co_return;
    }
    listen();
}

QCoro::Task<bool> MeshEngine::connectSocket()
{
    const QUrl url(m_wsBase + ticket().wsPath);
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("ws") && url.scheme() != QLatin1String("wss"))) {
        co_return false;
    }
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // Heard from the start: the server's first message can come before this task resumes.
    connect(m_socket, &QWebSocket::textMessageReceived, this, &MeshEngine::receive);
    QTimer::singleShot(kConnectTimeoutMs, m_socket, [socket = m_socket] {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            socket->abort();
        }
    });
    const QPointer<QWebSocket> socket(m_socket);
    socket->open(url);
    co_await waitForSignal(socket.data(), &QWebSocket::stateChanged,
                           [](QAbstractSocket::SocketState state) {
                               return state == QAbstractSocket::ConnectedState ||
                                      state == QAbstractSocket::UnconnectedState;
                           });
    co_return socket && socket->state() == QAbstractSocket::ConnectedState;
}

void MeshEngine::listen()
{
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &MeshEngine::onSocketError);
    connect(m_socket, &QWebSocket::disconnected, this, &MeshEngine::onSocketClosed);
}

void MeshEngine::onSocketError()
{
    if (!m_closed) {
        set(State::Failed, kUnreachable);
    }
}

void MeshEngine::onSocketClosed()
{
    if (!m_closed && state() != State::Ended) {
        set(State::Failed, kDropped);
    }
}

void MeshEngine::receive(const QString &text)
{
    std::optional<Json> message = readJsonObject(text.toUtf8());
    if (message && !m_closed) {
        handle(std::move(*message)); // runs to its first wait; the next message does not wait
    }
}

QCoro::Task<> MeshEngine::handle(Json message)
{
    const QString type = coerce::str(coerce::member(message, "type"));
    // The relay adds "from" to what one peer says to another; only the server's own
    // messages come without it, so a peer cannot speak for the server.
    if (message.contains("from")) {
        co_await handleFromPeer(type, idOf(message, "from"), message);
    } else {
        co_await handleFromServer(type, message);
    }
}

QCoro::Task<> MeshEngine::handleFromServer(QString type, Json message)
{
    if (type == QLatin1String("welcome")) {
        if (isHost()) {
            set(State::Ready,
                QStringLiteral("Your camera and mic go live when you press Go live."));
        } else {
            send(Json{{"type", "video-join"}});
            set(State::Waiting, QStringLiteral("Waiting for the host to start…"));
        }
    } else if (type == QLatin1String("presence")) {
        const std::optional<qint64> count = coerce::wholeNumber(coerce::member(message, "count"), 0,
                                                                std::numeric_limits<int>::max());
        setPeople(count ? int(*count) : people().value_or(0));
    } else if (type == QLatin1String("video-peers")) {
        const Json &peers = coerce::member(message, "peers");
        if (isHost() && m_localStream && peers.is_array()) {
            QPointer<MeshEngine> self(this);
            for (const Json &id : peers) {
                co_await offerTo(coerce::str(id));
                if (!self || m_closed) {
                    co_return;
                }
            }
        }
    } else if (type == QLatin1String("video-join")) {
        if (isHost() && m_localStream) {
            co_await offerTo(idOf(message, "peer_id"));
        }
    } else if (type == QLatin1String("video-left") || type == QLatin1String("peer-left")) {
        peerLeft(idOf(message, "peer_id"));
    }
}

QCoro::Task<> MeshEngine::handleFromPeer(QString type, QString from, Json message)
{
    if (from.isEmpty()) {
        co_return;
    }
    if (type == QLatin1String("rtc-offer")) {
        // The relay lets only the host offer to a viewer.
        const Json &description = coerce::member(message, "sdp");
        if (!isHost() && description.is_object() && m_connections.take(from)) {
            co_await answer(from, description);
        }
    } else if (type == QLatin1String("rtc-answer")) {
        co_await applyAnswer(from, coerce::member(message, "sdp"));
    } else if (type == QLatin1String("rtc-ice")) {
        applyCandidate(from, coerce::member(message, "cand"));
    }
}

void MeshEngine::send(Json message)
{
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState) {
        m_socket->sendTextMessage(qs(message.dump(-1, ' ', false, Json::error_handler_t::replace)));
    }
}

MeshPeer *MeshEngine::peer(const QString &id)
{
    if (const auto found = m_peers.find(id); found != m_peers.end() && found->second) {
        return found->second;
    }
    MeshPeer *made = m_media->createPeer(m_configuration, isHost()).release();
    made->setParent(this);
    m_peers[id] = made;
    connect(made, &MeshPeer::localCandidate, this, [this, id](const IceCandidate &candidate) {
        if (!candidate.candidate.isEmpty()) {
            send(Json{{"type", "rtc-ice"}, {"to", ss(id)}, {"cand", candidateJson(candidate)}});
        }
    });
    if (!isHost()) {
        connect(made, &MeshPeer::remoteStream, this, [this, id, made] {
            if (!m_closed) {
                m_hostPeer = id;
                show(Shown::Remote, made);
                set(State::Watching, QString());
            }
        });
    }
    return made;
}

void MeshEngine::closePeer(const QString &id)
{
    const auto found = m_peers.find(id);
    if (found == m_peers.end()) {
        return;
    }
    if (MeshPeer *gone = found->second) {
        gone->disconnect(this);
        gone->close();
        gone->deleteLater(); // a task of the peer may still be on its way
    }
    m_peers.erase(found);
}

QCoro::Task<> MeshEngine::offerTo(QString id)
{
    if (id.isEmpty() || !m_connections.take(id)) {
        co_return; // a viewer joining again and again gets no more offers for a while
    }
    QPointer<MeshEngine> self(this);
    closePeer(id);
    QPointer<MeshPeer> connection(peer(id));
    try {
        const SessionDescription offer = co_await connection->offer();
        if (self && !m_closed && connection) {
            send(Json{{"type", "rtc-offer"}, {"to", ss(id)}, {"sdp", descriptionJson(offer)}});
        }
    } catch (...) {
        // The stack refused: this viewer gets no offer until it joins again.
    }
}

QCoro::Task<> MeshEngine::answer(QString from, Json description)
{
    QPointer<MeshEngine> self(this);
    closePeer(from);
    QPointer<MeshPeer> connection(peer(from));
    try {
        const SessionDescription answer = co_await connection->answer(descriptionOf(description));
        if (self && !m_closed && connection) {
            send(Json{{"type", "rtc-answer"}, {"to", ss(from)}, {"sdp", descriptionJson(answer)}});
        }
    } catch (...) {
        // An offer the stack cannot take is ignored.
    }
}

QCoro::Task<> MeshEngine::applyAnswer(QString from, Json description)
{
    MeshPeer *known = knownPeer(from);
    if (!known || !description.is_object() || !m_signals.take(from)) {
        co_return;
    }
    QPointer<MeshPeer> connection(known);
    try {
        co_await connection->setRemoteDescription(descriptionOf(description));
    } catch (...) {
        // A rejected answer is ignored.
    }
}

void MeshEngine::applyCandidate(const QString &from, const Json &candidate)
{
    MeshPeer *known = knownPeer(from);
    if (known && candidate.is_object() && m_signals.take(from)) {
        known->addIceCandidate(candidateFromJson(candidate));
    }
}

// Answers and candidates count only from a peer we hold a connection with: one the server
// announced to the host, or the host that offered to this viewer.
MeshPeer *MeshEngine::knownPeer(const QString &id) const
{
    const auto found = m_peers.find(id);
    return found != m_peers.end() ? found->second.data() : nullptr;
}

void MeshEngine::show(Shown shown, MeshPeer *peer)
{
    m_shown = shown;
    switch (shown) {
    case Shown::Nothing:
        m_media->clearRenderer();
        break;
    case Shown::Local:
        m_media->showLocal();
        break;
    case Shown::Remote:
        m_media->showRemote(peer);
        break;
    }
}

void MeshEngine::peerLeft(const QString &id)
{
    closePeer(id);
    m_connections.forget(id);
    m_signals.forget(id);
    if (!isHost() && m_hostPeer == id) {
        m_hostPeer.reset();
        show(Shown::Nothing);
        set(State::Waiting,
            QStringLiteral("The host stepped away — waiting for them to come back…"));
    }
}

QCoro::Task<> MeshEngine::goLive()
{
    // Marked before the capture opens: a second press meanwhile must not open it again.
    if (!isHost() || m_localStream || m_goingLive || m_closed) {
        co_return;
    }
    m_goingLive = true;
    QPointer<MeshEngine> self(this);
    bool opened = true;
    try {
        co_await m_media->openCapture();
    } catch (...) {
        opened = false;
    }
    if (!self || m_closed) {
        co_return;
    }
    m_goingLive = false;
    if (!opened) {
        set(State::Failed, QStringLiteral("Camera/mic permission is needed to broadcast."));
        co_return;
    }
    m_localStream = true;
    show(Shown::Local);
    set(State::Broadcasting, QString());
    send(Json{{"type", "video-join"}});
}

void MeshEngine::stopSending()
{
    if (!m_localStream) {
        return;
    }
    send(Json{{"type", "video-leave"}});
    while (!m_peers.empty()) {
        closePeer(m_peers.begin()->first);
    }
    m_media->stopCapture();
    m_localStream = false;
    show(Shown::Nothing);
}

QCoro::Task<> MeshEngine::switchCamera()
{
    if (!m_localStream || m_closed) {
        co_return;
    }
    QPointer<MeshEngine> self(this);
    try {
        co_await m_media->switchCamera();
    } catch (...) {
        co_return; // one camera, or it would not switch: the flag stays
    }
    if (self && !m_closed) {
        m_frontCamera = !m_frontCamera;
        Q_EMIT changed();
    }
}

void MeshEngine::toggleMic()
{
    m_media->setMicEnabled(!micOn());
    setMicOn(!micOn());
}

void MeshEngine::close()
{
    if (m_closed) {
        return;
    }
    m_closed = true;
    stopSending();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
    }
    while (!m_peers.empty()) {
        closePeer(m_peers.begin()->first);
    }
    show(Shown::Nothing);
    if (m_rendererReady) {
        m_media->releaseRenderer();
    }
}

} // namespace videos
