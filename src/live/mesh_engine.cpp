#include "mesh_engine.h"

#include "api/coerce.h"
#include "utils/signal_wait.h"

#include <QWebSocket>

namespace videos {

namespace {

// A handshake that never completes must not leave the panel connecting for ever.
constexpr int kConnectTimeoutMs = 15000;

const QString kUnreachable = QStringLiteral("Could not reach the live server.");
const QString kDropped = QStringLiteral("The connection to the live stream dropped.");

Json descriptionJson(const SessionDescription &description)
{
    return Json{{"sdp", ss(description.sdp)}, {"type", ss(description.type)}};
}

SessionDescription descriptionOf(const Json &object)
{
    return {coerce::str(coerce::member(object, "type")),
            coerce::str(coerce::member(object, "sdp"))};
}

Json candidateJson(const IceCandidate &candidate)
{
    Json json{{"candidate", ss(candidate.candidate)}};
    json["sdpMid"] = candidate.sdpMid ? Json(ss(*candidate.sdpMid)) : Json(nullptr);
    json["sdpMLineIndex"] =
        candidate.sdpMLineIndex ? Json(*candidate.sdpMLineIndex) : Json(nullptr);
    return json;
}

IceCandidate candidateOf(const Json &object)
{
    const Json &index = coerce::member(object, "sdpMLineIndex");
    return {coerce::str(coerce::member(object, "candidate")),
            coerce::nullableText(coerce::member(object, "sdpMid")),
            index.is_number() ? std::optional<int>(index.get<int>()) : std::nullopt};
}

QString idOf(const Json &message, const char *key)
{
    return coerce::str(coerce::member(message, key));
}

} // namespace

MeshEngine::MeshEngine(LiveTicket ticket, QString wsBase, QString defaultStun,
                       std::unique_ptr<MeshMedia> media, QObject *parent)
    : LiveEngine(std::move(ticket), parent), m_wsBase(std::move(wsBase)),
      m_configuration(peerConfiguration(this->ticket(), defaultStun)), m_media(std::move(media))
{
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
    if (type == QLatin1String("welcome")) {
        if (isHost()) {
            set(State::Ready,
                QStringLiteral("Your camera and mic go live when you press Go live."));
        } else {
            send(Json{{"type", "video-join"}});
            set(State::Waiting, QStringLiteral("Waiting for the host to start…"));
        }
    } else if (type == QLatin1String("presence")) {
        const Json &count = coerce::member(message, "count");
        setPeople(count.is_number() ? int(coerce::integer(count)) : people().value_or(0));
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
    } else if (type == QLatin1String("rtc-offer")) {
        if (!isHost()) {
            co_await answer(idOf(message, "from"), coerce::member(message, "sdp"));
        }
    } else if (type == QLatin1String("rtc-answer")) {
        co_await applyAnswer(idOf(message, "from"), coerce::member(message, "sdp"));
    } else if (type == QLatin1String("rtc-ice")) {
        applyCandidate(idOf(message, "from"), coerce::member(message, "cand"));
    } else if (type == QLatin1String("video-left") || type == QLatin1String("peer-left")) {
        peerLeft(idOf(message, "peer_id"));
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
    const auto found = m_peers.find(from);
    if (found == m_peers.end() || !found->second || !description.is_object()) {
        co_return;
    }
    try {
        co_await found->second->setRemoteDescription(descriptionOf(description));
    } catch (...) {
        // A rejected answer is ignored.
    }
}

void MeshEngine::applyCandidate(const QString &from, const Json &candidate)
{
    const auto found = m_peers.find(from);
    if (found != m_peers.end() && found->second && candidate.is_object()) {
        found->second->addIceCandidate(candidateOf(candidate));
    }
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
    if (!isHost() && m_hostPeer == id) {
        m_hostPeer.reset();
        show(Shown::Nothing);
        set(State::Waiting,
            QStringLiteral("The host stepped away — waiting for them to come back…"));
    }
}

QCoro::Task<> MeshEngine::goLive()
{
    if (!isHost() || m_localStream || m_closed) {
        co_return;
    }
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
    if (!opened) {
        set(State::Failed, QStringLiteral("Camera/mic permission is needed to broadcast."));
        co_return;
    }
    m_localStream = true;
    show(Shown::Local);
    set(State::Broadcasting, QString());
    send(Json{{"type", "video-join"}});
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
    if (isHost() && m_localStream) {
        send(Json{{"type", "video-leave"}});
    }
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
    }
    while (!m_peers.empty()) {
        closePeer(m_peers.begin()->first);
    }
    if (m_localStream) {
        m_media->stopCapture();
        m_localStream = false;
    }
    show(Shown::Nothing);
    if (m_rendererReady) {
        m_media->releaseRenderer();
    }
}

} // namespace videos
