#pragma once

#include "http_types.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTcpServer>
#include <functional>
#include <memory>

class QFile;
class QTcpSocket;
class QWebSocketServer;

namespace devserver {

// HTTP/1.1 and WebSocket on one loopback port. Request bodies are read as they arrive
// (large ones straight to a spool file), files are answered from disk in chunks, and an
// upgrade request is handed to the WebSocket server. A connection holds at most a small
// read buffer, so a client that sends while its answer is pending is held back by TCP;
// a request that stalls on the way in, or a connection left idle, is closed.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Dispatch = std::function<Response(const Request &)>;

    HttpServer(QString spoolDir, qint64 maxBodyBytes, QObject *parent = nullptr);
    ~HttpServer() override;

    bool listen(quint16 port);
    quint16 port() const { return m_server.serverPort(); }
    void setDispatch(Dispatch dispatch) { m_dispatch = std::move(dispatch); }
    void setMaxBodyBytes(qint64 bytes) { m_maxBodyBytes = bytes; }
    // How long a request head may take from its first byte, and how long its body may
    // pause; how long a connection may sit between requests.
    void setTimeouts(int readMs, int idleMs);
    QWebSocketServer *webSockets() const { return m_webSockets; }

private:
    struct Connection;
    void onReadyRead(QTcpSocket *socket);
    bool readHead(QTcpSocket *socket, Connection &c);
    void readBody(QTcpSocket *socket, Connection &c);
    void handle(QTcpSocket *socket, Connection &c);
    void send(QTcpSocket *socket, Connection &c, const Response &response);
    void pumpFile(QTcpSocket *socket, Connection &c);
    void finishExchange(QTcpSocket *socket, Connection &c);
    void refuse(QTcpSocket *socket, int status, const QString &message);
    // Reads and drops the rest of a refused body, then closes.
    void drain(QTcpSocket *socket, Connection &c);
    void onTimeout(QTcpSocket *socket);
    void removeStaleSpool();

    QTcpServer m_server;
    QWebSocketServer *m_webSockets;
    QString m_spoolDir;
    qint64 m_maxBodyBytes;
    int m_readTimeoutMs = 30000;
    int m_idleTimeoutMs = 60000;
    Dispatch m_dispatch;
    QHash<QTcpSocket *, std::shared_ptr<Connection>> m_connections;
};

} // namespace devserver
