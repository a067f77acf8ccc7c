#pragma once

#include "api/json.h"

#include <QHash>
#include <QObject>
#include <QString>

class QWebSocket;
class QWebSocketServer;

namespace devserver {

class ServerContext;

// Relays the signalling of mesh live streams between the sockets of one room. Which room a
// socket joins, and as host or viewer, comes only from the ticket named in its path.
class SignallingRelay : public QObject
{
    Q_OBJECT
public:
    SignallingRelay(ServerContext &context, QWebSocketServer *server);

    // The socket path (with query) that redeems a ticket's secret.
    static QString socketPath(const QString &secret);
    // Closes every socket of a stream that has ended; they learn it at once, not from the
    // next chat poll.
    void endRoom(qint64 videoId);

private:
    struct Peer
    {
        QString id;
        qint64 videoId = 0;
        bool host = false;
        bool joined = false; // sent "video-join" and not "video-leave" since
    };

    void accept(QWebSocket *socket);
    void receive(QWebSocket *socket, const QString &text);
    void deliver(QWebSocket *sender, const QString &to, videos::Json message);
    void joinVideo(QWebSocket *socket);
    void leaveVideo(QWebSocket *socket);
    void leave(QWebSocket *socket);
    void broadcast(qint64 videoId, const videos::Json &message, const QWebSocket *except = nullptr);
    void sendPresence(qint64 videoId);
    QList<QWebSocket *> room(qint64 videoId) const;

    ServerContext &m_context;
    QHash<QWebSocket *, Peer> m_peers;
    quint64 m_nextPeer = 1;
};

} // namespace devserver
