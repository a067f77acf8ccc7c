#pragma once

#include "live_engine.h"
#include "mesh_media.h"
#include "peer_allowance.h"

#include <QPointer>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>

class QWebSocket;

namespace videos {

// The peer-to-peer engine: the host sends to every viewer over its own peer connection;
// one WebSocket to the video server relays the offers, answers and candidates.
class MeshEngine : public LiveEngine
{
    Q_OBJECT
    Q_PROPERTY(bool rendererReady READ rendererReady NOTIFY changed)
    Q_PROPERTY(bool frontCamera READ frontCamera NOTIFY changed)
    Q_PROPERTY(bool showsVideo READ showsVideo NOTIFY changed)
    Q_PROPERTY(bool mirrored READ mirrored NOTIFY changed)

public:
    // `wsBase` is "ws://" or "wss://" and the server's authority; `defaultStun` the STUN
    // server used when the ticket names no ICE servers.
    MeshEngine(LiveTicket ticket, QString wsBase, QString defaultStun,
               std::unique_ptr<MeshMedia> media, QObject *parent = nullptr);
    ~MeshEngine() override;

    static Json peerConfiguration(const LiveTicket &ticket, const QString &defaultStun);

    QCoro::Task<> start() override;
    QCoro::Task<> goLive() override;
    QCoro::Task<> switchCamera() override;
    void toggleMic() override;
    void close() override;

    MeshMedia *media() const { return m_media.get(); }
    bool rendererReady() const { return m_rendererReady; }
    bool frontCamera() const { return m_frontCamera; }
    // The renderer is ready and has a stream to show.
    bool showsVideo() const { return m_rendererReady && m_shown != Shown::Nothing; }
    // The host's own picture from the front camera reads like a mirror.
    bool mirrored() const { return m_shown == Shown::Local && m_frontCamera; }
    Q_INVOKABLE void setVideoSink(videos::VideoSink *sink) { m_media->setVideoSink(sink); }

private:
    QCoro::Task<bool> connectSocket();
    void listen();
    void receive(const QString &text);
    QCoro::Task<> handle(Json message);
    QCoro::Task<> handleFromServer(QString type, Json message);
    QCoro::Task<> handleFromPeer(QString type, QString from, Json message);
    void send(Json message);
    MeshPeer *peer(const QString &id);
    MeshPeer *knownPeer(const QString &id) const;
    void closePeer(const QString &id);
    QCoro::Task<> offerTo(QString id);
    QCoro::Task<> answer(QString from, Json description);
    QCoro::Task<> applyAnswer(QString from, Json description);
    void applyCandidate(const QString &from, const Json &candidate);
    void peerLeft(const QString &id);
    void onSocketError();
    void onSocketClosed();
    enum class Shown { Nothing, Local, Remote };
    void show(Shown shown, MeshPeer *peer = nullptr);

    QString m_wsBase;
    Json m_configuration;
    std::unique_ptr<MeshMedia> m_media;
    PeerAllowance m_connections; // offers made or answered, per peer
    PeerAllowance m_signals;     // answers and candidates taken, per peer
    QWebSocket *m_socket = nullptr;
    std::map<QString, QPointer<MeshPeer>> m_peers;
    std::optional<QString> m_hostPeer;
    bool m_localStream = false;
    bool m_goingLive = false; // the capture is being opened
    bool m_rendererReady = false;
    bool m_frontCamera = true;
    Shown m_shown = Shown::Nothing;
    bool m_closed = false;
};

} // namespace videos
